// The TCP transport on loopback, one thread: two roots talking, a raw peer writing frames in any
// splits, the events of refused, oversize and port-0 messages, the refusals, AUTO and COLLECT.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "classlib/internet/cls_TCP.h"
#include "platform/EventLoop.h"
#include "platform/Error.h"
#include "tests/classlib/internet/LoopbackServers.h"

namespace zrv::stavik {
namespace {

// A loopback port that was free a moment ago.
int32_t freeTcpPort() {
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
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "connect";
  return fd;
}

bool waitTcp(const std::function<bool()>& done) {
  return EventLoop::current().waitForTrue(done, std::chrono::seconds(10));
}

std::vector<std::string> incomeTexts(cls_TCP& t) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= t.INCOME()->count(); ++i) out.push_back(t.INCOME()->ITEM(Variant(i))->CONTENT.toString());
  return out;
}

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
      const std::string side = t == rx.get() ? "rx " : "tx ";
      links.emplace_back(t->MessageUndeliverable.connect([this, side](Ref<cls_TCPMessage> m) {
        log.push_back(side + "undeliverable " + m->CONTENT.toString());
      }));
      links.emplace_back(t->ConnectionClosed.connect([this, side](int32_t) { log.push_back(side + "closed"); }));
      links.emplace_back(t->ConnectionError.connect([this, side](Variant, std::string, int32_t, int32_t n, std::string d) {
        log.push_back(side + "error " + std::to_string(n) + ":" + d);
      }));
    }
  }
  ~TcpPair() {
    rx->DEINIT();
    tx->DEINIT();
  }
};

TEST(TCPTransport, MessagesTravelInOrderOverOneReusedConnection) {
  TcpPair p;
  p.tx->SEND->MESSAGE("127.0.0.1", p.port, "0123456789");
  p.tx->SEND->MESSAGE("127.0.0.1", p.port, "");
  p.tx->SEND->MESSAGE("127.0.0.1", p.port, "a]b/[c");
  ASSERT_TRUE(waitTcp([&] { return p.rx->INCOME()->count() == 3; }));
  EXPECT_EQ(incomeTexts(*p.rx), (std::vector<std::string>{"0123456789", "", "a]b/[c"}));
  EXPECT_EQ(p.received, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(p.tx->SEND->CONNECTIONS->count(), 1);
  EXPECT_EQ(p.tx->STATS()->SENDCOUNT, 3);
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
  EXPECT_EQ(p.tx->STATS()->SENDCOUNT, 3);
}

TEST(TCPTransport, ARawPeerMayWriteFramesInAnySplitAndAutoOffWaitsForCollect) {
  TcpPair p;
  p.rx->AUTO = false;
  const std::string& seq = tcp_wire::closingSequence();
  const int fd = rawTcpPeer(p.port);
  const std::string oneWrite = "one" + seq + "two" + seq + seq + "thr";
  ASSERT_EQ(::write(fd, oneWrite.data(), oneWrite.size()), static_cast<ssize_t>(oneWrite.size()));
  ASSERT_TRUE(waitTcp([&] { return p.rx->RECEIVE->CONNECTIONS->count() == 1 &&
                                   p.rx->RECEIVE->CONNECTIONS->ITEM(1)->QUEUE()->count() == 3; }));
  const std::string rest = "ee" + seq.substr(0, 30);
  ASSERT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  EventLoop::current().waitFor(std::chrono::milliseconds(100));
  EXPECT_EQ(p.rx->RECEIVE->CONNECTIONS->ITEM(1)->QUEUE()->count(), 3);
  const std::string end = seq.substr(30);
  ASSERT_EQ(::write(fd, end.data(), end.size()), static_cast<ssize_t>(end.size()));
  ASSERT_TRUE(waitTcp([&] { return p.rx->RECEIVE->CONNECTIONS->ITEM(1)->QUEUE()->count() == 4; }));
  EXPECT_TRUE(p.received.empty());
  EXPECT_EQ(p.rx->RECEIVE->COLLECT(), 4);
  EXPECT_EQ(incomeTexts(*p.rx), (std::vector<std::string>{"one", "two", "", "three"}));
  EXPECT_EQ(p.rx->RECEIVE->CONNECTIONS->ITEM(1)->QUEUE()->count(), 0);
  ::close(fd);
  ASSERT_TRUE(waitTcp([&] { return p.rx->RECEIVE->CONNECTIONS->count() == 0; }));
  EXPECT_EQ(p.log, (std::vector<std::string>{"rx closed"}));
}

TEST(TCPTransport, RefusedOversizeAndPortZeroMessagesReportAsTheyShould) {
  TcpPair p;
  p.rx->setMaxFrame(1000);
  testing::RefusingPort refusing;
  p.tx->SEND->MESSAGE("127.0.0.1", refusing.port(), "lost");
  ASSERT_TRUE(waitTcp([&] { return p.log.size() >= 2; }));
  EXPECT_EQ(p.log, (std::vector<std::string>{"tx undeliverable lost", "tx closed"}));
  EXPECT_EQ(p.tx->SEND->CONNECTIONS->count(), 0);

  p.log.clear();
  p.tx->SEND->MESSAGE("127.0.0.1", p.port, std::string(1001, 'x'));
  ASSERT_TRUE(waitTcp([&] { return p.log.size() >= 2; }));
  ASSERT_GE(p.log.size(), 2U);
  EXPECT_EQ(p.log[0].rfind("rx error 10040:", 0), 0U) << p.log[0];
  EXPECT_EQ(p.log[1], "rx closed");
  EXPECT_EQ(p.rx->INCOME()->count(), 0);

  p.tx->SEND->MESSAGE("127.0.0.1", 0, "never");
  EventLoop::current().waitFor(std::chrono::milliseconds(50));
  auto con = p.tx->SEND->CONNECTIONS->FIND("", 0);
  ASSERT_NE(con, nullptr);
  EXPECT_EQ(con->QUEUE()->count(), 1);

  try {
    p.rx->RECEIVE->letPORT(0);
    ADD_FAILURE() << "port 0 taken";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), "NET.SEND.INIT");
    EXPECT_EQ(e.description(), "Please specify port first");
  }
}

TEST(TCPTransport, FindMatchesThePeersAddressAndPortExactly) {
  TcpPair p;
  p.rx->AUTO = false;
  const int fd = rawTcpPeer(p.port);
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ASSERT_TRUE(waitTcp([&] { return p.rx->RECEIVE->CONNECTIONS->count() == 1; }));
  auto first = p.rx->RECEIVE->CONNECTIONS->ITEM(1);
  EXPECT_EQ(p.rx->RECEIVE->CONNECTIONS->FIND("127.0.0.1", ntohs(a.sin_port)), first);
  EXPECT_EQ(p.rx->RECEIVE->CONNECTIONS->FIND("localhost", ntohs(a.sin_port)), nullptr);
  ::close(fd);
}

TEST(TCPTransport, AHostNameKeepsToTheConnectionMadeForIt) {
  TcpPair p;
  p.tx->SEND->MESSAGE("localhost", p.port, "a");
  p.tx->SEND->MESSAGE("localhost", p.port, "b");  // the name may still be in its lookup
  ASSERT_TRUE(waitTcp([&] { return p.rx->INCOME()->count() == 2; }));
  p.tx->SEND->MESSAGE("localhost", p.port, "c");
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
  ASSERT_TRUE(waitTcp([&] { return cons->count() == 1 && cons->ITEM(1) != old; }));
  EXPECT_EQ(cons->ITEM(1)->REMOTEPORT(), peerPort);
  EXPECT_EQ(cons->ITEM(1)->REMOTEIP(), "127.0.0.1");
  // The first connection went with its uncollected message, and without events.
  EXPECT_EQ(p.rx->RECEIVE->COLLECT(), 0);
  EXPECT_TRUE(p.log.empty());
  char byte = 0;
  EXPECT_TRUE(waitTcp([&] { return ::recv(first, &byte, 1, MSG_DONTWAIT) == 0; }));  // closed by the listener
  const std::string next = "second" + tcp_wire::closingSequence();
  ASSERT_EQ(::write(second, next.data(), next.size()), static_cast<ssize_t>(next.size()));
  ASSERT_TRUE(waitTcp([&] { return cons->ITEM(1)->QUEUE()->count() == 1; }));
  EXPECT_EQ(p.rx->RECEIVE->COLLECT(), 1);
  EXPECT_EQ(incomeTexts(*p.rx), (std::vector<std::string>{"second"}));
  ::close(first);
  ::close(second);
}

}  // namespace
}  // namespace zrv::stavik
