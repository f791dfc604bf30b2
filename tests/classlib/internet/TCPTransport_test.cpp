// The TCP transport on loopback, one thread: two roots talking, a raw peer writing frames in any
// splits, the events of refused, oversize and port-0 messages, the refusals, AUTO and COLLECT.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "classlib/internet/cls_TCP.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/Error.h"
#include "tests/classlib/internet/LoopbackServers.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// A loopback port that was free a moment ago.
int32_t freeTcpPort() {
  // The address is left with port 0, so bind lets the kernel choose a free port and getsockname
  // reads back which one. The socket was not connected, so closing it leaves the port ready to be
  // bound again.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A plain client socket connected to a loopback port.
int rawTcpPeer(int32_t port) {
  // This connect blocks although the listener is served by the same thread. It returns all the
  // same, because the kernel completes the handshake for a listening socket before the program
  // accepts. The caller owns the descriptor and closes it.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "connect";
  return fd;
}

// Runs the loop for the whole time (a single wait of the loop returns after one slice).
void settleTcp(int ms) { EventLoop::current().waitForTrue([] { return false; }, std::chrono::milliseconds(ms)); }

// Both ends live on this thread, so nothing moves unless the loop runs. A test waits here, not
// with a sleep or a blocking call, and gets false when the condition has not come true within ten
// seconds.
bool waitTcp(const std::function<bool()>& done) {
  return EventLoop::current().waitForTrue(done, std::chrono::seconds(10));
}

std::vector<std::string> incomeTexts(cls_TCP& t) {
  std::vector<std::string> out;
  // Positions run from 1 to the count, and reading leaves the messages in place.
  for (int32_t i = 1; i <= t.INCOME()->count(); ++i) out.push_back(t.INCOME()->ITEM(Variant(i))->CONTENT.toString());
  return out;
}

// A receiving and a sending root with their events written down as text. The handlers keep `this`,
// so a pair must not be copied or moved. `links` is declared last and thus destroyed first: the
// handlers are disconnected before the lists they write to are gone.
struct TcpPair {
  Ref<cls_TCP> rx = make<cls_TCP>();
  Ref<cls_TCP> tx = make<cls_TCP>();
  int32_t port = freeTcpPort();
  std::vector<int32_t> received;
  std::vector<std::string> log;
  std::vector<ScopedConnection> links;
  TcpPair() {
    rx->RECEIVE->letPORT(port);
    links.emplace_back(rx->MessageReceived.connect([this](int32_t n) { received.push_back(n); }));
    for (cls_TCP* t : {rx.get(), tx.get()}) {
      // Captured by value below, since the handlers outlive this turn of the loop.
      const std::string side = t == rx.get() ? "rx " : "tx ";
      links.emplace_back(t->MessageUndeliverable.connect([this, side](Ref<cls_TCPMessage> m) {
        log.push_back(side + "undeliverable " + m->CONTENT.toString());
      }));
      links.emplace_back(t->ConnectionClosed.connect([this, side](int32_t) { log.push_back(side + "closed"); }));
      // The number comes before the description, so a test can compare an error by its beginning
      // and leave the wording open.
      links.emplace_back(t->ConnectionError.connect([this, side](Variant, std::string, int32_t, int32_t n, std::string d) {
        log.push_back(side + "error " + std::to_string(n) + ":" + d);
      }));
    }
  }
  ~TcpPair() {
    // DEINIT runs while the members still exist, so an event raised during it finds its handler
    // and the log intact.
    rx->DEINIT();
    tx->DEINIT();
  }
};

TEST(TCPTransport, MessagesTravelInOrderOverOneReusedConnection) {
  TcpPair p;
  // The three sends follow one another before the loop runs again, so the later two have to join a
  // connection that is still being made. The count of 1 below would be higher if each send had
  // opened its own.
  p.tx->SEND->MESSAGE("127.0.0.1", p.port, "0123456789");
  p.tx->SEND->MESSAGE("127.0.0.1", p.port, "");
  p.tx->SEND->MESSAGE("127.0.0.1", p.port, "a]b/[c");
  ASSERT_TRUE(waitTcp([&] { return p.rx->INCOME()->count() == 3; }));
  EXPECT_EQ(incomeTexts(*p.rx), (std::vector<std::string>{"0123456789", "", "a]b/[c"}));
  // One event for each message, the empty one included, even if several arrive in one read.
  EXPECT_EQ(p.received, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(p.tx->SEND->CONNECTIONS->count(), 1);
  EXPECT_EQ(p.tx->STATS()->SENDCOUNT, 3);
  // The closing sequences count as sent data: 10 + 0 + 6 bytes of content and 3 * 53 make 175.
  EXPECT_EQ(p.tx->STATS()->SENDDATA, 10 + 0 + 6 + 3 * 53);
  auto first = p.rx->INCOME()->ITEM(Variant(1));
  EXPECT_EQ(first->SOURCEIP, "127.0.0.1");
  EXPECT_EQ(first->DESTPORT, p.port);

  // A content holding the closing sequence is refused before anything is sent.
  try {
    p.tx->SEND->MESSAGE("127.0.0.1", p.port, "x" + tcp_wire::closingSequence());
    ADD_FAILURE() << "not refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), "NET.SEND");
    EXPECT_EQ(e.description(), "Content contains the closing sequence.");
  }
  // Still 3: the refused message did not enter the statistics.
  EXPECT_EQ(p.tx->STATS()->SENDCOUNT, 3);
}

TEST(TCPTransport, EveryPartNamesItsOwnerByName) {
  TcpPair p;
  p.tx->SEND->MESSAGE("127.0.0.1", p.port, "x");
  // One message has to travel first, or neither side would have a connection to serve as item 1
  // below.
  ASSERT_TRUE(waitTcp([&] { return p.rx->INCOME()->count() == 1; }));
  // The owner is not simply the next part up in the path: SEND.CONNECTIONS names the root, not
  // SEND, while a single connection names its collection.
  const struct {
    const char* part;
    ObjectRef object;
    ObjectRef owner;
  } parts[] = {
      {"SEND", p.tx->SEND, p.tx},
      {"RECEIVE", p.rx->RECEIVE, p.rx},
      {"SEND.CONNECTIONS", p.tx->SEND->CONNECTIONS, p.tx},
      {"SEND.CONNECTIONS item", p.tx->SEND->CONNECTIONS->ITEM(1), p.tx->SEND->CONNECTIONS},
      {"RECEIVE.CONNECTIONS item", p.rx->RECEIVE->CONNECTIONS->ITEM(1), p.rx->RECEIVE->CONNECTIONS},
  };
  for (const auto& c : parts) {
    // Stops with the part's name if an object is missing, before anything is asked of it.
    ASSERT_TRUE(c.object) << c.part;
    EXPECT_TRUE(same(dispatch::get(c.object, "hParent").toObject(), c.owner)) << c.part;
  }
  // Set by name to another root, it reads Nothing once that root has gone, and the side goes on
  // working without it.
  {
    // The inner block matters: `other` must lose its last reference at the brace. A part that kept
    // its parent alive would still name it afterwards.
    auto other = make<cls_TCP>();
    dispatch::set(p.tx->SEND, "hParent", other);
    EXPECT_TRUE(same(dispatch::get(p.tx->SEND, "hParent").toObject(), other));
    other->DEINIT();
  }
  EXPECT_TRUE(dispatch::get(p.tx->SEND, "hParent").toObject() == nullptr);
  p.tx->SEND->MESSAGE("127.0.0.1", p.port, "y");
  ASSERT_TRUE(waitTcp([&] { return p.rx->INCOME()->count() == 2; }));
}

TEST(TCPTransport, ARawPeerMayWriteFramesInAnySplitAndAutoOffWaitsForCollect) {
  TcpPair p;
  // With AUTO off the messages stay in the queue of their connection until COLLECT moves them to
  // INCOME.
  p.rx->AUTO = false;
  const std::string& seq = tcp_wire::closingSequence();
  const int fd = rawTcpPeer(p.port);
  // Three complete frames, the third of them empty because two sequences follow each other
  // directly, and the beginning of a fourth.
  const std::string oneWrite = "one" + seq + "two" + seq + seq + "thr";
  ASSERT_EQ(::write(fd, oneWrite.data(), oneWrite.size()), static_cast<ssize_t>(oneWrite.size()));
  // The connection count is asked first: until the listener has accepted, there is no item 1 whose
  // queue could be read.
  ASSERT_TRUE(waitTcp([&] { return p.rx->RECEIVE->CONNECTIONS->count() == 1 &&
                                   p.rx->RECEIVE->CONNECTIONS->ITEM(1)->QUEUE()->count() == 3; }));
  const std::string rest = "ee" + seq.substr(0, 30);
  ASSERT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  // That nothing arrives cannot be waited for as a condition, so the loop simply runs for a while.
  // The 30 bytes sent so far leave 23 of the sequence open, and the fourth message must not be
  // reported yet.
  settleTcp(100);
  EXPECT_EQ(p.rx->RECEIVE->CONNECTIONS->ITEM(1)->QUEUE()->count(), 3);
  const std::string end = seq.substr(30);
  ASSERT_EQ(::write(fd, end.data(), end.size()), static_cast<ssize_t>(end.size()));
  ASSERT_TRUE(waitTcp([&] { return p.rx->RECEIVE->CONNECTIONS->ITEM(1)->QUEUE()->count() == 4; }));
  // Four messages are waiting and none has been announced.
  EXPECT_TRUE(p.received.empty());
  EXPECT_EQ(p.rx->RECEIVE->COLLECT(), 4);
  EXPECT_EQ(incomeTexts(*p.rx), (std::vector<std::string>{"one", "two", "", "three"}));
  EXPECT_EQ(p.rx->RECEIVE->CONNECTIONS->ITEM(1)->QUEUE()->count(), 0);
  ::close(fd);
  ASSERT_TRUE(waitTcp([&] { return p.rx->RECEIVE->CONNECTIONS->count() == 0; }));
  // A peer that closes in the ordinary way causes the close event alone, without an error.
  EXPECT_EQ(p.log, (std::vector<std::string>{"rx closed"}));
}

TEST(TCPTransport, RefusedOversizeAndPortZeroMessagesReportAsTheyShould) {
  TcpPair p;
  // The limit is set on the receiver only, so the sender still lets the 1001 bytes below go out.
  p.rx->setMaxFrame(1000);
  testing::RefusingPort refusing;
  p.tx->SEND->MESSAGE("127.0.0.1", refusing.port(), "lost");
  ASSERT_TRUE(waitTcp([&] { return p.log.size() >= 2; }));
  // The order is part of the behaviour: first the message that was lost, then the close of its
  // connection, which has left the collection by then.
  EXPECT_EQ(p.log, (std::vector<std::string>{"tx undeliverable lost", "tx closed"}));
  EXPECT_EQ(p.tx->SEND->CONNECTIONS->count(), 0);

  p.log.clear();
  p.tx->SEND->MESSAGE("127.0.0.1", p.port, std::string(1001, 'x'));
  // The sender may notice the close too and add a line of its own, so the test waits for at least
  // two lines and compares only the first two.
  ASSERT_TRUE(waitTcp([&] { return p.log.size() >= 2; }));
  ASSERT_GE(p.log.size(), 2U);
  EXPECT_EQ(p.log[0].rfind("rx error 10040:", 0), 0U) << p.log[0];
  EXPECT_EQ(p.log[1], "rx closed");
  EXPECT_EQ(p.rx->INCOME()->count(), 0);

  p.tx->SEND->MESSAGE("127.0.0.1", 0, "never");
  settleTcp(50);
  // A message to port 0 is accepted without an error and stays queued. Its connection is found
  // under an empty address and port 0.
  auto con = p.tx->SEND->CONNECTIONS->FIND("", 0);
  ASSERT_NE(con, nullptr);
  EXPECT_EQ(con->QUEUE()->count(), 1);

  try {
    p.rx->RECEIVE->letPORT(0);
    ADD_FAILURE() << "port 0 taken";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 4000);
    // The source reads NET.SEND.INIT although the receiving side raised the error; code that tells
    // errors apart by source has to expect that.
    EXPECT_EQ(e.source(), "NET.SEND.INIT");
    EXPECT_EQ(e.description(), "Please specify port first");
  }
}

TEST(TCPTransport, FindMatchesThePeersAddressAndPortExactly) {
  TcpPair p;
  p.rx->AUTO = false;
  const int fd = rawTcpPeer(p.port);
  sockaddr_in a{};
  // The raw socket's own local port, chosen by the kernel at connect, is the remote port that the
  // listener sees.
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ASSERT_TRUE(waitTcp([&] { return p.rx->RECEIVE->CONNECTIONS->count() == 1; }));
  auto first = p.rx->RECEIVE->CONNECTIONS->ITEM(1);
  EXPECT_EQ(p.rx->RECEIVE->CONNECTIONS->FIND("127.0.0.1", ntohs(a.sin_port)), first);
  // FIND compares the address as text and does not look up names, so `localhost` misses a peer
  // known as 127.0.0.1.
  EXPECT_EQ(p.rx->RECEIVE->CONNECTIONS->FIND("localhost", ntohs(a.sin_port)), nullptr);
  ::close(fd);
}

TEST(TCPTransport, AHostNameKeepsToTheConnectionMadeForIt) {
  TcpPair p;
  p.tx->SEND->MESSAGE("localhost", p.port, "a");
  // The loop has not run since the first send, so no address is known for the name yet. The second
  // message can find the waiting connection only by the name it was made for.
  p.tx->SEND->MESSAGE("localhost", p.port, "b");  // the name may still be in its lookup
  ASSERT_TRUE(waitTcp([&] { return p.rx->INCOME()->count() == 2; }));
  p.tx->SEND->MESSAGE("localhost", p.port, "c");
  // Once connected, the same connection answers to the name and to the address it reached. A
  // second one would show in the two counts below, and could also let "d" overtake "c".
  p.tx->SEND->MESSAGE("127.0.0.1", p.port, "d");  // the address the name reached
  ASSERT_TRUE(waitTcp([&] { return p.rx->INCOME()->count() == 4; }));
  EXPECT_EQ(incomeTexts(*p.rx), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(p.tx->SEND->CONNECTIONS->count(), 1);
  EXPECT_EQ(p.rx->RECEIVE->CONNECTIONS->count(), 1);
}

// Two raw sockets sharing one local address and port, connected to the listening port through two
// different local addresses: to the listener both come from the same peer address and port.
TEST(TCPTransport, ASecondConnectionFromTheSamePeerReplacesTheFirst) {
  TcpPair p;
  p.rx->AUTO = false;
  const int32_t peerPort = freeTcpPort();
  auto peerFrom = [&](const char* to) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in me{};
    me.sin_family = AF_INET;
    me.sin_port = htons(static_cast<uint16_t>(peerPort));
    me.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me), 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(p.port));
    ::inet_pton(AF_INET, to, &a.sin_addr);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
  };
  const std::string frame = "first" + tcp_wire::closingSequence();
  const int first = peerFrom("127.0.0.1");
  ASSERT_EQ(::write(first, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  auto cons = p.rx->RECEIVE->CONNECTIONS;
  ASSERT_TRUE(waitTcp([&] { return cons->count() == 1 && cons->ITEM(1)->QUEUE()->count() == 1; }));
  const auto old = cons->ITEM(1);

  const int second = peerFrom("127.0.0.2");
  // The count is 1 before and after the exchange, so only a comparison with the earlier item shows
  // that it has taken place.
  ASSERT_TRUE(waitTcp([&] { return cons->count() == 1 && cons->ITEM(1) != old; }));
  EXPECT_EQ(cons->ITEM(1)->REMOTEPORT(), peerPort);
  EXPECT_EQ(cons->ITEM(1)->REMOTEIP(), "127.0.0.1");
  // The first connection went with its uncollected message, and without events.
  EXPECT_EQ(p.rx->RECEIVE->COLLECT(), 0);
  EXPECT_TRUE(p.log.empty());
  // Without blocking, recv gives -1 while the connection is open and 0 once the other end has
  // closed it. A blocking call would stop the loop that has to do the closing.
  char byte = 0;
  EXPECT_TRUE(waitTcp([&] { return ::recv(first, &byte, 1, MSG_DONTWAIT) == 0; }));  // closed by the listener
  const std::string next = "second" + tcp_wire::closingSequence();
  // The new connection must have stayed usable: removing the old one, known under the same address
  // and port, must not have taken the new one with it.
  ASSERT_EQ(::write(second, next.data(), next.size()), static_cast<ssize_t>(next.size()));
  ASSERT_TRUE(waitTcp([&] { return cons->ITEM(1)->QUEUE()->count() == 1; }));
  EXPECT_EQ(p.rx->RECEIVE->COLLECT(), 1);
  EXPECT_EQ(incomeTexts(*p.rx), (std::vector<std::string>{"second"}));
  ::close(first);
  ::close(second);
}

// ---- Debian's socat and netcat-openbsd as the other end ------------------------------------------

bool tcpToolsInstalled() { return ::access("/usr/bin/socat", X_OK) == 0 && ::access("/usr/bin/nc", X_OK) == 0; }

// A tool started with its standard input from a pipe (kept open for writing) or /dev/null, and its
// standard output into a file.
struct TcpTool {
  // -1 stands for no process, either because the start failed or because it has already been
  // reaped. `input` is -1 when there is no pipe to write to.
  pid_t pid = -1;
  int input = -1;
  TcpTool(const std::vector<std::string>& args, bool piped, const std::string& out = "/dev/null") {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the arguments by this null pointer. It does not search PATH, so
    // the first argument is a full path.
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Close-on-exec keeps the child from inheriting the pipe's write end, with which it would not
    // see the end of its own input. The copy that dup2 makes as descriptor 0 does not carry the
    // flag and survives the exec.
    if (piped && ::pipe2(fds, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    } else {
      posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    // The child has its own copy of the read end. Keeping this one open would hide from later
    // writes that the tool has gone.
    if (fds[0] >= 0) ::close(fds[0]);
    input = fds[1];
  }
  void write(const std::string& text) const {
    ASSERT_EQ(::write(input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void endInput() {
    // Closing the pipe is what tells the tool that its input has ended. The reset to -1 lets the
    // destructor call this again without closing a descriptor that has since been given to
    // something else.
    if (input >= 0) ::close(input);
    input = -1;
  }
  // Runs the loop until the tool has ended on its own.
  bool ended() {
    int status = 0;
    // WNOHANG only asks, so the loop goes on between the questions and the tool's connection is
    // served meanwhile.
    const bool done = waitTcp([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    // After reaping, the kernel may give the number to another process; the destructor must not
    // kill that one.
    if (done) pid = -1;
    return done;
  }
  ~TcpTool() {
    endInput();
    // A tool still running when a test ends early is killed and reaped, so it keeps no port and
    // leaves no zombie.
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// Whether something listens on the loopback port (the kernel's own table, so no probe connection
// takes the tool's one accept).
bool tcpListening(int32_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char want[16];
  std::snprintf(want, sizeof want, ":%04X 00000000:0000 0A", static_cast<unsigned>(port));
  while (std::getline(table, line))
    if (line.find(want) != std::string::npos) return true;
  return false;
}

TEST(TCPTransport, FramesWrittenBySocatAndNetcatArriveWhateverTheirSplits) {
  if (!tcpToolsInstalled()) GTEST_SKIP() << "socat and netcat-openbsd are needed (scripts/install-deps.sh)";
  const std::string& seq = tcp_wire::closingSequence();
  struct Case {
    const char* tool;
    std::vector<std::string> writes;  // each handed to the tool on its own, the loop run between
    std::vector<size_t> countsAfter;  // messages received after each write
    std::vector<std::string> texts;
    std::vector<std::string> log;  // prefixes of the events, the peer's close last
  };
  // In the first two rows the first write completes three messages and leaves "thr". The second
  // adds "ee" and 20 bytes of the sequence, so the count stays 3. The other 33 bytes complete
  // "three" as the fourth. In the fourth row "ok" is delivered although the oversize frame comes
  // in the same write.
  const std::vector<Case> cases = {
      // Several frames in one write, an empty content among them; a sequence split across writes,
      // reported once its end has come; the unfinished rest goes with the connection.
      {"socat", {"one" + seq + "two" + seq + seq + "thr", "ee" + seq.substr(0, 20), seq.substr(20) + "rest"},
       {3, 3, 4}, {"one", "two", "", "three"}, {"rx closed"}},
      {"nc", {"one" + seq + "two" + seq + seq + "thr", "ee" + seq.substr(0, 20), seq.substr(20) + "rest"},
       {3, 3, 4}, {"one", "two", "", "three"}, {"rx closed"}},
      {"nc", {seq}, {1}, {""}, {"rx closed"}},
      // A frame above the limit ends the connection before its end arrives.
      {"socat", {"ok" + seq + std::string(1500, 'x')}, {1}, {"ok"}, {"rx error 10040: ", "rx closed"}},
      {"nc", {std::string(1500, 'x') + seq}, {0}, {}, {"rx error 10040: ", "rx closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::to_string(c.writes.size()) + " writes");
    TcpPair p;
    p.rx->setMaxFrame(1000);
    const std::string port = std::to_string(p.port);
    // nc needs -N to shut its connection down when its input ends; socat with -u copies in one
    // direction and ends by itself.
    TcpTool tool(std::string(c.tool) == "socat"
                     ? std::vector<std::string>{"/usr/bin/socat", "-u", "STDIN", "TCP4:127.0.0.1:" + port}
                     : std::vector<std::string>{"/usr/bin/nc", "-N", "127.0.0.1", port},
                 true);
    ASSERT_GT(tool.pid, 0);
    for (size_t i = 0; i < c.writes.size(); ++i) {
      tool.write(c.writes[i]);
      // A refused frame ends the connection and not the count, hence the second condition. When a
      // write completes nothing the count is already reached and this returns at once, so the
      // settling after it is what gives those bytes time to arrive.
      waitTcp([&] { return p.rx->INCOME()->count() >= static_cast<int32_t>(c.countsAfter[i]) || !p.log.empty(); });
      settleTcp(100);  // anything more would come now
      EXPECT_EQ(p.rx->INCOME()->count(), static_cast<int32_t>(c.countsAfter[i])) << "after write " << i;
    }
    tool.endInput();
    EXPECT_TRUE(tool.ended());
    waitTcp([&] { return p.log.size() >= c.log.size(); });
    EXPECT_EQ(incomeTexts(*p.rx), c.texts);
    ASSERT_EQ(p.log.size(), c.log.size());
    // rfind with position 0 tests for a beginning, so the description behind an error number stays
    // open.
    for (size_t i = 0; i < c.log.size(); ++i) EXPECT_EQ(p.log[i].rfind(c.log[i], 0), 0U) << p.log[i];
    EXPECT_EQ(p.rx->RECEIVE->CONNECTIONS->count(), 0);
  }
}

TEST(TCPTransport, SocatAndNetcatListeningSeeExactlyTheFramesThenTheirPortRefuses) {
  if (!tcpToolsInstalled()) GTEST_SKIP() << "socat and netcat-openbsd are needed (scripts/install-deps.sh)";
  const std::string& seq = tcp_wire::closingSequence();
  for (const char* name : {"socat", "nc"}) {
    SCOPED_TRACE(name);
    TcpPair p;
    const int32_t port = freeTcpPort();
    const std::string ports = std::to_string(port);
    test::TempFolder dir;
    const std::string out = dir.file("wire");
    // The tool writes what it receives to a file, so the bytes on the wire can be compared
    // exactly. Its input is /dev/null.
    TcpTool listener(std::string(name) == "socat"
                         ? std::vector<std::string>{"/usr/bin/socat", "-u",
                                                    "TCP4-LISTEN:" + ports + ",bind=127.0.0.1,reuseaddr", "STDOUT"}
                         : std::vector<std::string>{"/usr/bin/nc", "-l", "127.0.0.1", ports},
                     false, out);
    ASSERT_GT(listener.pid, 0);
    // Sending before the tool listens would have the connection refused and the first message
    // reported as undeliverable.
    ASSERT_TRUE(waitTcp([&] { return tcpListening(port); }));
    p.tx->SEND->MESSAGE("127.0.0.1", port, "0123456789");
    p.tx->SEND->MESSAGE("127.0.0.1", port, "");
    p.tx->SEND->MESSAGE("127.0.0.1", port, "a]b");
    const std::string expected = "0123456789" + seq + seq + "a]b" + seq;
    // Reads the whole file anew at each call, since the tool is still writing to it.
    auto wire = [&] {
      std::ifstream in(out, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(waitTcp([&] { return wire().size() >= expected.size(); }));
    // The wait ends at 172 bytes or more, 13 of content and 3 * 53 of sequences; the exact
    // comparison then catches a byte too many.
    EXPECT_EQ(wire(), expected);
    EXPECT_EQ(p.tx->STATS()->SENDDATA, static_cast<double>(expected.size()));

    // The listener goes: the connection closes, and the port now refuses.
    ::kill(listener.pid, SIGTERM);
    ASSERT_TRUE(listener.ended());
    // The old connection must be gone before the next send, or "late" would join it instead of
    // trying the port again.
    ASSERT_TRUE(waitTcp([&] { return p.tx->SEND->CONNECTIONS->count() == 0; }));
    p.tx->SEND->MESSAGE("127.0.0.1", port, "late");
    ASSERT_TRUE(waitTcp([&] { return p.log.size() >= 3; }));
    // The first line belongs to the connection the tool ended, the other two to the new attempt
    // that was refused.
    EXPECT_EQ(p.log, (std::vector<std::string>{"tx closed", "tx undeliverable late", "tx closed"}));
    EXPECT_EQ(p.tx->SEND->CONNECTIONS->count(), 0);
  }
}

}  // namespace
}  // namespace zrv::stavik
