// The socket control with the TCP protocol: the states through listen, connect, accept and close;
// streams whole and in order however the network cuts them; Close only after all data, never after
// an Error; send progress and completion; the platform's error numbers.
#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <random>

#include "platform/Dispatch.h"
#include "platform/net/NetErrors.h"
#include "platform/net/SocketForms.h"
#include "tests/net/NetFixture.h"

namespace zrv::net::testing {
namespace {

// Members go away in reverse order, so keep_ drops the ConnectionRequest handlers before accepted,
// the vector they push into, is destroyed. A new member that a handler uses belongs above keep_
// for the same reason.
class TcpSocketTest : public NetTest {
 protected:
  // A listening control on a port the system chose, which accepts every request with a new
  // control (kept in accepted).
  Ref<Winsock> listen() {
    auto l = make<Winsock>();
    // Port 0 lets the system choose, so callers have to read LocalPort() after Listen() to learn
    // where to connect.
    l->setLocalPort(0);
    l->Listen();
    // Accept has to run inside this handler, because a request still unaccepted when its event
    // ends is refused. Pushing the new control into accepted also keeps it alive after the handler
    // returns.
    keep_.emplace_back(l->ConnectionRequest.connect([this](int32_t id) {
      auto s = make<Winsock>();
      s->Accept(id);
      accepted.push_back(s);
    }));
    return l;
  }
  // A connected pair: client (connected by the control) and the server side it reached.
  std::pair<Ref<Winsock>, Ref<Winsock>> pair() {
    auto l = listen();
    auto c = make<Winsock>();
    c->Connect(Variant("127.0.0.1"), Variant(l->LocalPort()));
    // Reading the size after Connect misses nothing: the accepting handler runs only from the
    // loop, which first turns in the wait below. The wait needs both conditions, since the client
    // can be connected before the listener has raised its request.
    const size_t before = accepted.size();
    EXPECT_TRUE(waitFor([&] { return c->State() == sckConnected && accepted.size() > before; }));
    return {c, accepted.back()};
  }
  // A plain socket of the test connected to a listening control (the peer whose every step the
  // test controls), and the control that accepted it.
  std::pair<int, Ref<Winsock>> rawPeer() {
    auto l = listen();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(l->LocalPort()));
    // This blocking connect returns although the loop is not running, because the kernel completes
    // the handshake for a listening socket by itself. The control accepts only in the wait that
    // follows.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const size_t before = accepted.size();
    EXPECT_TRUE(waitFor([&] { return accepted.size() > before; }));
    // Holds the listener until the fixture is destroyed. The descriptor returned below belongs to
    // the test, which has to close it.
    listeners_.push_back(l);
    return {fd, accepted.back()};
  }

  std::vector<Ref<Winsock>> accepted;

 private:
  std::vector<ScopedConnection> keep_;
  std::vector<Ref<Winsock>> listeners_;
};

TEST_F(TcpSocketTest, StatesThroughListenConnectAcceptAndClose) {
  auto l = make<Winsock>();
  EXPECT_EQ(l->State(), sckClosed);
  l->setLocalPort(0);
  l->Listen();
  EXPECT_EQ(l->State(), sckListening);
  ASSERT_NE(l->LocalPort(), 0) << "the port the system chose";

  Ref<Winsock> server;
  std::vector<Ref<Winsock>> others;
  std::string requestFrom;
  int32_t requestPort = 0;
  // The first request fills server and later ones go to others, so the second client further down
  // cannot replace the control whose states are being checked.
  ScopedConnection onRequest = l->ConnectionRequest.connect([&](int32_t id) {
    if (server) {
      others.push_back(make<Winsock>());
      others.back()->Accept(id);
      return;
    }
    // While the event runs, the listener itself carries the address and port of the peer that is
    // asking. They are copied here and compared once the client's own port is known.
    requestFrom = l->RemoteHostIP();
    requestPort = l->RemotePort();
    server = make<Winsock>();
    EXPECT_EQ(server->State(), sckClosed);
    server->Accept(id);
    // Accept takes the control from closed to connected within the call, with no turn of the loop
    // in between.
    EXPECT_EQ(server->State(), sckConnected);
  });

  // By name: the lookup runs while the loop goes on, then the connection is made.
  auto client = make<Winsock>();
  EventLog clientLog(*client);
  client->Connect(Variant("localhost"), Variant(l->LocalPort()));
  // The state changes inside Connect, but the loop has not run yet, so the log must still be empty
  // on the next line.
  EXPECT_EQ(client->State(), sckResolvingHost);
  EXPECT_TRUE(clientLog.events.empty());
  ASSERT_TRUE(waitFor([&] { return client->State() == sckConnected && server != nullptr; }));
  EXPECT_EQ(clientLog.events, std::vector<std::string>{"Connect"});
  EXPECT_EQ(client->RemoteHostIP(), "127.0.0.1");
  EXPECT_EQ(client->RemotePort(), l->LocalPort());
  EXPECT_EQ(requestFrom, "127.0.0.1");
  // The client's port was picked by the system, so equality here shows that the listener reported
  // this very connection.
  EXPECT_EQ(requestPort, client->LocalPort());
  EXPECT_EQ(server->RemotePort(), client->LocalPort());
  EXPECT_EQ(server->LocalPort(), l->LocalPort()) << "an accepted connection's port is the listening one";
  EXPECT_EQ(l->State(), sckListening) << "the listener goes on listening";

  // By address: straight to connecting.
  auto second = make<Winsock>();
  second->Connect(Variant("127.0.0.1"), Variant(l->LocalPort()));
  // Both states are allowed because a connection within one machine may complete at once.
  EXPECT_TRUE(second->State() == sckConnecting || second->State() == sckConnected);
  ASSERT_TRUE(waitFor([&] { return second->State() == sckConnected; }));

  // Attached only after the connection stands, so this log holds nothing but what the client's
  // Close causes.
  EventLog serverLog(*server);
  client->Close();
  EXPECT_EQ(client->State(), sckClosed);
  ASSERT_TRUE(waitFor([&] { return serverLog.has("Close"); }));
  EXPECT_EQ(server->State(), sckClosing) << "the peer closed; the program has not";
  server->Close();
  EXPECT_EQ(server->State(), sckClosed);
  // A closed control connects again.
  client->Connect(Variant("127.0.0.1"), Variant(l->LocalPort()));
  ASSERT_TRUE(waitFor([&] { return client->State() == sckConnected; }));
  // The same log has followed this control through both connections, hence two.
  EXPECT_EQ(clientLog.count("Connect"), 2u);
  client->Close();
  l->Close();
  EXPECT_EQ(l->State(), sckClosed);
  // Gives a late Close event the chance to turn up before its absence is checked.
  drain();
  EXPECT_EQ(clientLog.count("Close"), 0u) << "a control closed by its program raises nothing";
}

TEST_F(TcpSocketTest, MisuseRaisesTheControlsErrors) {
  auto connected = pair();
  Ref<Winsock> client = connected.first;
  Ref<Winsock> server = connected.second;
  // A connected control refuses Connect, Listen and a new local port alike; the port has to be set
  // while it is closed.
  EXPECT_EQ(test::errorOf([&] { client->Connect(Variant("127.0.0.1"), Variant(1)); }), sck::InvalidOp);
  EXPECT_EQ(test::errorOf([&] { client->Listen(); }), sck::InvalidOp);
  EXPECT_EQ(test::errorOf([&] { client->setLocalPort(1234); }), sck::InvalidOp);
  auto idle = make<Winsock>();
  EXPECT_EQ(test::errorOf([&] { idle->SendData(Variant("x")); }), sck::BadState);
  // No request with this id is pending, and Accept reports that as a bad argument, not as a bad
  // state.
  EXPECT_EQ(test::errorOf([&] { idle->Accept(123456); }), sck::InvalidArg);
  auto l = listen();
  auto clash = make<Winsock>();
  clash->setLocalPort(l->LocalPort());
  EXPECT_EQ(test::errorOf([&] { clash->Listen(); }), sck::AddressInUse);
  // A failed Listen leaves the control closed, not in the error state.
  EXPECT_EQ(clash->State(), sckClosed);
}

// Sends text in pieces of the given sizes (0 stands for "yield here") and collects what arrives.
std::string sendInPieces(Winsock& from, Winsock& to, const std::string& text, const std::vector<size_t>& cuts,
                         const std::function<bool(const std::function<bool()>&)>& wait) {
  std::string got;
  ScopedConnection c = to.DataArrival.connect([&](int32_t total) {
    Variant v;
    to.GetData(v, Variant(8), Variant(total));
    EXPECT_EQ(static_cast<int32_t>(v.toString().size()), total) << "the count is what GetData can take";
    got += v.toString();
  });
  size_t at = 0;
  size_t k = 0;
  while (at < text.size()) {
    // The sizes are used in rotation: with {7, 13, 1, 4096} the fifth piece has 7 bytes again. A
    // zero uses up its turn without moving at, so a list of zeros alone would loop for ever.
    const size_t n = cuts[k++ % cuts.size()];
    if (n == 0) {
      EventLoop::current().yield();
      continue;
    }
    // substr cuts the last piece to what is left, so at may end beyond the text, which the loop
    // condition allows for.
    from.SendData(Variant(text.substr(at, n)));
    at += n;
  }
  // With >= surplus bytes end the wait too, and the caller's comparison then shows them.
  EXPECT_TRUE(wait([&] { return got.size() >= text.size(); }));
  return got;
}

TEST_F(TcpSocketTest, DataSplitOrCoalescedArrivesWholeAndInOrder) {
  auto connected = pair();
  Ref<Winsock> client = connected.first;
  Ref<Winsock> server = connected.second;
  // The fixed seed gives the same 3 MiB in every run. The bytes take arbitrary values, zero
  // included, so the data must pass through Variant and the strings unaltered.
  std::mt19937 rng(28);
  std::string text(3 << 20, '\0');
  for (auto& ch : text) ch = static_cast<char>(rng());
  // waitFor is a protected member of the fixture, which the free function sendInPieces cannot
  // call, so it is handed over as a function.
  const auto wait = [](const std::function<bool()>& f) { return waitFor(f); };
  struct Case {
    const char* name;
    std::vector<size_t> cuts;
  };
  // In the second case one rotation sends 3 bytes, yields, then sends 1 MiB; the third large piece
  // is trimmed to 1048567 bytes. The third case makes 3060 sends without a single yield, so all of
  // them are queued before the loop can deliver anything.
  const std::vector<Case> cases = {
      {"one piece", {text.size()}},
      {"single bytes then large", {1, 1, 1, 0, 1 << 20}},
      {"many small without yielding", {7, 13, 1, 4096}},
      {"odd sizes with yields", {65537, 0, 3, 0, 200000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sendInPieces(*client, *server, text, c.cuts, wait), text);
    // The other direction runs over the same connection, so every case after the first also starts
    // on a stream that has already been used.
    EXPECT_EQ(sendInPieces(*server, *client, text, c.cuts, wait), text);
  }
}

TEST_F(TcpSocketTest, CloseComesOnlyAfterEveryByteWentThroughDataArrival) {
  // Size 0 covers a peer that closes without sending; 6 MiB makes the peer and the control take
  // many turns.
  for (const size_t size : {size_t{0}, size_t{1}, size_t{100000}, size_t{6} << 20}) {
    SCOPED_TRACE(size);
    auto peer = rawPeer();
    const int fd = peer.first;
    Ref<Winsock> server = peer.second;
    std::string sent(size, 'k');
    // Puts a changing mark at every 997th byte, for example 0xE5 at 997 and 0xCA at 1994, so that
    // lost or swapped blocks do not pass as equal runs of 'k'.
    for (size_t i = 0; i < size; i += 997) sent[i] = static_cast<char>(i);
    EventLog log(*server);
    size_t at = 0;
    while (at < sent.size()) {  // the peer writes everything and closes at once
      // The reader runs on this same thread. A blocking send would stop for good once the buffers
      // were full, so the call returns at once and the yield below lets the control read.
      const ssize_t n = ::send(fd, sent.data() + at, sent.size() - at, MSG_DONTWAIT);
      if (n > 0) at += static_cast<size_t>(n);
      EventLoop::current().yield();
    }
    ::close(fd);
    ASSERT_TRUE(waitFor([&] { return log.has("Close"); }));
    EXPECT_EQ(log.received, sent);
    EXPECT_EQ(log.events.back(), "Close");
    EXPECT_EQ(log.count("Close"), 1u);
    EXPECT_EQ(server->State(), sckClosing);
    // A Close raised a second time would come from a later turn of the loop, so the count is taken
    // again after this.
    drain();
    EXPECT_EQ(log.count("Close"), 1u);
  }
}

TEST_F(TcpSocketTest, AnErrorEndsTheConnectionWithoutAClose) {
  auto peer = rawPeer();
  const int fd = peer.first;
  Ref<Winsock> server = peer.second;
  EventLog log(*server);
  ::send(fd, "before", 6, 0);
  // The data has to be taken before the reset, because a reset may discard bytes that were not yet
  // read.
  ASSERT_TRUE(waitFor([&] { return log.received == "before"; }));
  const linger hard{1, 0};  // closing with lingering off resets the connection
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(fd);
  ASSERT_TRUE(waitFor([&] { return log.has("Error 10054"); }));
  EXPECT_EQ(server->State(), sckError);
  drain(std::chrono::milliseconds(200));
  EXPECT_EQ(log.count("Close"), 0u);
  server->Close();
  EXPECT_EQ(server->State(), sckClosed);
}

TEST_F(TcpSocketTest, ARequestNotAcceptedDuringItsEventIsRefused) {
  auto l = make<Winsock>();
  l->setLocalPort(0);
  l->Listen();
  int requests = 0;
  ScopedConnection c = l->ConnectionRequest.connect([&](int32_t) { ++requests; });
  auto client = make<Winsock>();
  EventLog log(*client);
  client->Connect(Variant("127.0.0.1"), Variant(l->LocalPort()));
  // The refusal may reach the client as an orderly end or as a reset, so either event counts.
  ASSERT_TRUE(waitFor([&] { return log.has("Close") || log.has("Error 10054"); }));
  EXPECT_EQ(requests, 1);
}

TEST_F(TcpSocketTest, TheFirstSendProgressIsSeenAtTheFirstYieldAfterALargeSend) {
  auto peer = rawPeer();
  const int fd = peer.first;
  Ref<Winsock> server = peer.second;
  EventLog log(*server);
  std::string big(16u << 20, '\0');
  // Marks the start of each 4096-byte block with the low byte of its number: offset 8192 gets 2.
  // The marks repeat after 256 blocks, which is 1 MiB.
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i >> 12);
  server->SendData(Variant(big));
  EXPECT_TRUE(log.events.empty()) << "nothing is raised inside SendData";
  // A single yield has to be enough for the first Progress; a wait here would hide a later one.
  EventLoop::current().yield();
  ASSERT_FALSE(log.events.empty());
  EXPECT_EQ(log.events.front(), "Progress");
  EXPECT_GT(log.lastProgressRemaining, 0) << "16 MiB do not fit into the kernel's buffer at once";
  EXPECT_FALSE(log.has("Complete"));

  // The peer reads; the control goes on sending as the socket drains, then reports completion.
  std::string got;
  got.reserve(big.size());
  std::string buf(1 << 16, '\0');
  while (got.size() < big.size()) {
    // Must not block: the control fills this socket from the same thread, in the yield below.
    const ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n > 0) got.append(buf.data(), static_cast<size_t>(n));
    EventLoop::current().yield();
  }
  ASSERT_TRUE(waitFor([&] { return log.has("Complete"); }));
  EXPECT_EQ(got, big);
  EXPECT_EQ(log.events.back(), "Complete");
  EXPECT_EQ(log.count("Complete"), 1u);
  // Progress counts down to zero, and the last one comes before Complete.
  EXPECT_EQ(log.lastProgressRemaining, 0);
  ::close(fd);
}

TEST_F(TcpSocketTest, ConnectFailuresGiveThePlatformsNumbers) {
  struct Case {
    std::string host;
    int32_t port;
    int32_t number;
  };
  // The port from freePort() has been given up again, so connecting to it is refused. Names under
  // .invalid are reserved and never resolve. An empty host fails like an unknown one, through the
  // event and not as an error thrown by Connect.
  const std::vector<Case> cases = {
      {"127.0.0.1", freePort(), sck::ConnectionRefused},
      {"no-such-host.invalid", 80, sck::HostNotFound},
      {"", 80, sck::HostNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    auto s = make<Winsock>();
    EventLog log(*s);
    s->Connect(Variant(c.host), Variant(c.port));
    EXPECT_TRUE(log.events.empty());
    ASSERT_TRUE(waitFor([&] { return !log.events.empty(); }));
    EXPECT_EQ(log.events.front(), "Error " + std::to_string(c.number));
    EXPECT_EQ(s->State(), sckError);
    drain();
    EXPECT_EQ(log.events.size(), 1u) << "no Close after an Error";
    // The description travels with the number; the control can be used again after Close.
    s->Close();
    EXPECT_EQ(s->State(), sckClosed);
  }
  EXPECT_EQ(socketErrorText(sck::ConnectionRefused), "Connection is forcefully rejected");
}

TEST_F(TcpSocketTest, HandlersThatWaitSeeTheSameControlsLaterEventsNestedInside) {
  // A sender that sends from its Connect handler and waits there for SendComplete, as a queued
  // message connection does; the receiver waits inside DataArrival for more data.
  auto l = make<Winsock>();
  l->setLocalPort(0);
  l->Listen();
  auto client = make<Winsock>();
  auto server = make<Winsock>();
  std::string got;
  int depth = 0;
  int deepest = 0;
  // The first arrival takes "first|" at depth 1, posts the second send and waits. That wait runs
  // the loop, which sends and then calls this handler again at depth 2. The inner call appends
  // "second" and returns without waiting, which ends the outer wait.
  ScopedConnection onData = server->DataArrival.connect([&](int32_t) {
    ++depth;
    deepest = std::max(deepest, depth);
    got += server->takeText();
    if (depth == 1) {
      // Posted, not called directly, so the send happens from the loop while the handler is
      // already waiting.
      EventLoop::current().post([&] { client->SendData(Variant("second")); });
      waitFor([&] { return got.find("second") != std::string::npos; }, std::chrono::seconds(5));
    }
    --depth;
  });
  ScopedConnection onRequest = l->ConnectionRequest.connect([&](int32_t id) { server->Accept(id); });
  bool completeSeenInsideConnect = false;
  bool sendDone = false;
  ScopedConnection onComplete = client->SendComplete.connect([&] { sendDone = true; });
  ScopedConnection onConnect = client->ConnectEvent.connect([&] {
    client->SendData(Variant("first|"));
    // Here the handler has not returned, so SendComplete can only be seen if the loop delivers
    // events of a control whose handler is still active.
    completeSeenInsideConnect = waitFor([&] { return sendDone; }, std::chrono::seconds(5));
  });
  client->Connect(Variant("127.0.0.1"), Variant(l->LocalPort()));
  ASSERT_TRUE(waitFor([&] { return got == "first|second"; }));
  EXPECT_TRUE(completeSeenInsideConnect);
  EXPECT_EQ(deepest, 2) << "the second arrival ran inside the first one's wait";
}

TEST_F(TcpSocketTest, LateBoundHoldersGetTheEventsByTheirPlatformNames) {
  auto s = make<Winsock>();
  ObjectRef o = s;
  std::vector<std::string> seen;
  ScopedConnection onError = dispatch::connect(o, "Error", [&](std::span<Variant> args) {
    ASSERT_EQ(args.size(), 7u);
    seen.push_back(args[0].toString() + " " + args[1].toString());
    args[6].let(Variant(true));  // CancelDisplay, by reference
  });
  // Close names both an event and a method: connect finds the event here, while invoke below calls
  // the method.
  ScopedConnection onClose = dispatch::connect(o, "Close", [&](std::span<Variant>) { seen.emplace_back("Close"); });
  dispatch::invoke(o, "Connect", "127.0.0.1", freePort());
  ASSERT_TRUE(waitFor([&] { return !seen.empty(); }));
  drain();
  // Comparing the whole list also shows that no Close followed the error.
  EXPECT_EQ(seen, std::vector<std::string>{"10061 Connection is forcefully rejected"});
  EXPECT_EQ(dispatch::get(o, "State").toLong(), sckError);
  dispatch::invoke(o, "Close");
  EXPECT_EQ(dispatch::get(o, "State").toLong(), sckClosed);
}

TEST_F(TcpSocketTest, TheHiddenFormHoldsATcpControl) {
  auto form = make<frm_TCPSocket>();
  Ref<Winsock> s = form->sck_Socket();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Protocol(), sckTCPProtocol);
  EXPECT_EQ(s->Name(), "sck_Socket");
  s->setLocalPort(0);
  s->Listen();
  EXPECT_EQ(s->State(), sckListening);
  // The test still holds a reference, so the control outlives the form and its state can be read;
  // unloading closes the socket and does not wait for the last reference.
  form->unloadForm();
  EXPECT_EQ(s->State(), sckClosed);
}

TEST_F(TcpSocketTest, ALoopWaitingForDataWakesAtOnceWhenItComes) {
  auto peer = rawPeer();
  const int fd = peer.first;
  Ref<Winsock> server = peer.second;
  EventLog log(*server);
  ::send(fd, "x", 1, 0);
  // One wait of the loop (a slice is 10 ms) runs the read and, in the next pass, the event.
  const auto start = EventLoop::Clock::now();
  ASSERT_TRUE(waitFor([&] { return log.has("Data"); }));
  // The limit is far below the ten seconds waitFor allows, so a loop that noticed data only when
  // its wait ran out would fail here.
  EXPECT_LT(EventLoop::Clock::now() - start, std::chrono::seconds(1));
  ::close(fd);
}

}  // namespace
}  // namespace zrv::net::testing
