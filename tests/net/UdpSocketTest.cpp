// The socket control with the UDP protocol: datagrams whole and in order, their real source, the
// destination that arrivals leave alone, creation by name and on the hidden form.
#include <arpa/inet.h>

#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/net/NetErrors.h"
#include "platform/net/SocketForms.h"
#include "tests/net/NetFixture.h"

namespace zrv::net::testing {
namespace {

class UdpSocketTest : public NetTest {};

TEST_F(UdpSocketTest, DatagramsArriveWholeInOrderWithTheirRealSource) {
  auto a = udp();
  auto b = udp();
  // Port 0 lets the system choose, and the local address is left out. LocalPort() gives the real
  // port afterwards.
  a->Bind(Variant(0), Variant::missing());
  b->Bind(Variant(0), Variant::missing());
  ASSERT_EQ(a->State(), sckOpen);
  ASSERT_NE(a->LocalPort(), 0);
  ASSERT_NE(a->LocalPort(), b->LocalPort());

  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // The empty datagram must still raise an event, with a total of 0. all holds each byte value
  // once, and 65507 is the largest payload over IPv4: 65535 less 20 bytes of IP header and 8 of
  // UDP header.
  const std::vector<std::string> payloads = {"", "x", "CNF:", all, std::string(65507, 'q'), "last"};

  struct Got {
    int32_t total;
    std::string data;
    std::string ip;
    int32_t port;
  };
  std::vector<Got> got;
  // The source has to be read inside the handler, since the next arrival replaces it. GetData
  // without type or length takes the whole datagram.
  ScopedConnection c = b->DataArrival.connect([&](int32_t total) {
    Variant v;
    b->GetData(v, Variant::missing(), Variant::missing());
    got.push_back({total, v.toString(), b->RemoteHostIP(), b->RemotePort()});
  });

  a->setRemoteHost("127.0.0.1");
  a->setRemotePort(b->LocalPort());
  for (const auto& p : payloads) a->SendData(Variant(p));
  EXPECT_TRUE(got.empty()) << "events come from the loop, never from inside a member";
  // One event for each payload: datagrams are not merged, even though all six were sent before the
  // loop ran.
  ASSERT_TRUE(waitFor([&] { return got.size() == payloads.size(); }));
  for (size_t i = 0; i < payloads.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].total, static_cast<int32_t>(payloads[i].size()));
    EXPECT_EQ(got[i].data, payloads[i]);
    EXPECT_EQ(got[i].ip, "127.0.0.1");
    EXPECT_EQ(got[i].port, a->LocalPort());
  }

  // A datagram from a third socket shows its own source; b's destination is still what b set.
  auto third = udp();
  third->Bind(Variant(0), Variant::missing());
  // The destination is set before third sends, so the arrival has a chance to overwrite it.
  b->setRemoteHost("127.0.0.1");
  b->setRemotePort(a->LocalPort());
  third->setRemoteHost("127.0.0.1");
  third->setRemotePort(b->LocalPort());
  third->SendData(Variant("from third"));
  ASSERT_TRUE(waitFor([&] { return got.size() == payloads.size() + 1; }));
  EXPECT_EQ(got.back().port, third->LocalPort());
  std::string reply;
  ScopedConnection c2 = a->DataArrival.connect([&](int32_t) { reply = a->takeText(); });
  // Goes to a only if the arrival from third left the destination alone; otherwise reply stays
  // empty and the wait below runs out.
  b->SendData(Variant("reply"));
  ASSERT_TRUE(waitFor([&] { return !reply.empty(); }));
  EXPECT_EQ(reply, "reply");
}

TEST_F(UdpSocketTest, DatagramsFromAnotherAddressShowThatAddress) {
  auto b = udp();
  b->Bind(Variant(0), Variant::missing());
  // A raw sender bound to 127.0.0.2, as a forged peer on the same machine would be.
  const int raw = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in me{};
  me.sin_family = AF_INET;
  ::inet_pton(AF_INET, "127.0.0.2", &me.sin_addr);
  ASSERT_EQ(::bind(raw, reinterpret_cast<sockaddr*>(&me), sizeof me), 0);
  socklen_t len = sizeof me;
  ::getsockname(raw, reinterpret_cast<sockaddr*>(&me), &len);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(b->LocalPort()));
  // Sent before the handler is connected; the event is raised only from the loop, which first runs
  // in the wait below.
  ASSERT_EQ(::sendto(raw, "REQ:x", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 5);
  std::string ip;
  int32_t port = 0;
  ScopedConnection c = b->DataArrival.connect([&](int32_t) {
    b->takeText();
    ip = b->RemoteHostIP();
    port = b->RemotePort();
  });
  ASSERT_TRUE(waitFor([&] { return !ip.empty(); }));
  ::close(raw);
  EXPECT_EQ(ip, "127.0.0.2");
  EXPECT_EQ(port, ntohs(me.sin_port));
}

TEST_F(UdpSocketTest, ADatagramItsHandlerDidNotTakeIsDroppedAndNotReportedAgain) {
  auto a = udp();
  auto b = udp();
  b->Bind(Variant(0), Variant::missing());
  std::vector<int32_t> totals;
  std::string taken;
  ScopedConnection c = b->DataArrival.connect([&](int32_t total) {
    totals.push_back(total);
    // The first datagram is left alone on purpose and only the second is taken.
    if (totals.size() == 2) taken = b->takeText();
  });
  a->setRemoteHost("127.0.0.1");
  a->setRemotePort(b->LocalPort());
  a->SendData(Variant("one"));
  a->SendData(Variant("second"));
  ASSERT_TRUE(waitFor([&] { return totals.size() == 2; }));
  drain();
  // The lengths of "one" and "second". Had the first been kept, it would be reported again or be
  // added to the second total, giving 9.
  EXPECT_EQ(totals, (std::vector<int32_t>{3, 6}));
  EXPECT_EQ(taken, "second");
  EXPECT_EQ(b->BytesReceived(), 0);
}

TEST_F(UdpSocketTest, ANamedDestinationIsLookedUpWithoutBlockingAndAnUnknownOneReportsAnError) {
  auto a = udp();
  auto b = udp();
  b->Bind(Variant(0), Variant::missing());
  std::string got;
  ScopedConnection c = b->DataArrival.connect([&](int32_t) { got += b->takeText(); });
  a->setRemoteHost("localhost");
  a->setRemotePort(b->LocalPort());
  a->SendData(Variant("1"));
  // Sent while the name given for the first datagram may still be in lookup, so both have to be
  // held and go out in the order of the calls.
  a->SendData(Variant("2"));
  ASSERT_TRUE(waitFor([&] { return got.size() == 2; }));
  EXPECT_EQ(got, "12");

  EventLog log(*a);
  a->setRemoteHost("nowhere.invalid");
  a->SendData(Variant("lost"));
  // SendData itself returns normally for an unknown name; the failure comes later as an event.
  ASSERT_TRUE(waitFor([&] { return log.has("Error 11001"); }));
}

TEST_F(UdpSocketTest, BindingRules) {
  auto a = udp();
  a->Bind(Variant(0), Variant::missing());
  auto b = udp();
  EXPECT_EQ(test::errorOf([&] { b->Bind(Variant(a->LocalPort()), Variant::missing()); }), sck::AddressInUse);
  // A failed Bind leaves b closed, so the two checks on b further down start from a closed
  // control.
  EXPECT_EQ(b->State(), sckClosed);
  EXPECT_EQ(test::errorOf([&] { a->setLocalPort(5000); }), sck::InvalidOp) << "only while closed";
  EXPECT_EQ(test::errorOf([&] { a->Bind(Variant(0), Variant::missing()); }), sck::InvalidOp);
  EXPECT_EQ(test::errorOf([&] { a->setProtocol(sckTCPProtocol); }), sck::InvalidOp);
  EXPECT_EQ(test::errorOf([&] { b->setLocalPort(70000); }), sck::InvalidPropertyValue);
  // One byte more than the largest datagram, refused in the call itself and not through an event.
  EXPECT_EQ(test::errorOf([&] { b->SendData(Variant(std::string(65508, 'x'))); }), sck::MsgTooBig);
  // Re-binding to another port: Close, a new LocalPort, Bind.
  const int32_t port = freePort(SOCK_DGRAM);
  a->Close();
  EXPECT_EQ(a->State(), sckClosed);
  a->setLocalPort(port);
  // With both arguments left out, Bind uses the LocalPort set just before.
  a->Bind(Variant::missing(), Variant::missing());
  EXPECT_EQ(a->LocalPort(), port);
}

TEST_F(UdpSocketTest, MadeByNameAndOnItsHiddenFormDrivenLateBound) {
  ObjectRef byName = ClassRegistry::instance().create("MSWinsockLib.Winsock");
  ASSERT_TRUE(byName);
  EXPECT_EQ(dispatch::get(byName, "State").toLong(), sckClosed);
  // A control made by name starts with TCP, so the test has to switch the protocol before it sends
  // datagrams.
  EXPECT_EQ(dispatch::get(byName, "Protocol").toLong(), sckTCPProtocol);
  EXPECT_EQ(dispatch::get(byName, "LocalIP").toString(), "127.0.0.1");

  auto form = make<frm_UDPSocket>();
  Ref<Winsock> sock = form->Socket();
  ASSERT_TRUE(sock);
  EXPECT_EQ(sock->Protocol(), sckUDPProtocol);
  EXPECT_FALSE(form->Visible());
  ObjectRef s = sock;
  dispatch::let(s, "LocalPort", Variant(0));
  dispatch::invoke(s, "Bind");
  const int32_t port = dispatch::get(s, "LocalPort").toLong();
  ASSERT_NE(port, 0);

  std::string got;
  std::string from;
  ScopedConnection c = dispatch::connect(s, "DataArrival", [&](std::span<Variant> args) {
    // The string is sized to the announced total, 7 for "TNX:abc", and passed by reference, so
    // GetData writes into text itself. The blanks would remain visible if nothing were written.
    std::string text(static_cast<size_t>(args[0].toLong()), ' ');
    std::vector<Variant> a{Variant::ref(text)};
    dispatch::call(s, "GetData", CallKind::Method, a);
    got = text;
    from = dispatch::get(s, "RemoteHostIP").toString();
  });
  dispatch::let(byName, "Protocol", Variant(1));
  dispatch::let(byName, "RemoteHost", Variant("127.0.0.1"));
  dispatch::let(byName, "RemotePort", Variant(port));
  // This control was never bound by the test; sending alone has to be enough.
  dispatch::invoke(byName, "SendData", "TNX:abc");
  ASSERT_TRUE(waitFor([&] { return !got.empty(); }));
  EXPECT_EQ(got, "TNX:abc");
  EXPECT_EQ(from, "127.0.0.1");

  // Unloading the form closes its socket.
  form->unloadForm();
  // The reference in sock keeps the control readable after its form is gone.
  EXPECT_EQ(sock->State(), sckClosed);
}

TEST_F(UdpSocketTest, LocalAddressComesFromTheEnvironmentWhenSet) {
  // The value comes from the fixture's localIP_. Each check makes a new control while the setting
  // it tests is in force.
  EXPECT_EQ(make<Winsock>()->LocalIP(), "127.0.0.1");
  {
    test::EnvScope other("ZRV_LOCAL_IP", "10.1.2.3");
    EXPECT_EQ(make<Winsock>()->LocalIP(), "10.1.2.3");
  }
  test::EnvScope none("ZRV_LOCAL_IP", nullptr);
  in_addr a{};
  // Without the variable the address depends on the machine, so only its form can be checked.
  EXPECT_TRUE(parseDottedAddress(make<Winsock>()->LocalIP(), a)) << "a dotted address of this machine";
}

}  // namespace
}  // namespace zrv::net::testing
