// The UDP engine on real sockets over 127.0.0.1: a server engine in a second process of this test
// program, and datagrams forged by socat and netcat from 127.0.0.2 and 127.0.0.3 that claim to come
// from 127.0.0.1. Ports come from the system (1024 and up), so no root is needed.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "classlib/internet/UDPDatagram.h"
#include "classlib/internet/cls_UDP.h"
#include "platform/EventLoop.h"

// POSIX leaves this declaration to the program. spawn passes it on, so a child sees variables set
// just before it starts.
extern char** environ;

namespace zrv::stavik {
namespace {

namespace dg = udp_datagram;

// A UDP port that was free a moment ago.
int32_t freeUdpPort() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // The zeroed port asks the system to choose one at bind; getsockname then reads the choice back.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Returns the child's pid, or -1 if it could not be started. The caller must pass the pid to
// waitChild, which also reaps the child.
pid_t spawn(const std::vector<std::string>& args, int stdinFd = -1) {
  std::vector<char*> argv;
  // The pointers lead into args, which therefore has to outlive the spawn call.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Applied in the child only, so this process keeps its own standard input.
  if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Runs the loop until the child ends; its exit code (-1 on a time-out).
int waitChild(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Running the loop between the polls, instead of blocking in waitpid, lets engines in this
    // process go on handling datagrams while the child runs.
    EventLoop::current().waitFor(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

// The receiving side of an engine: it logs each call of RECEIVE and answers with an echo, and two
// topics get special treatment.
class EchoPeer : public Object, public tmp_UDPNetwork {
  ZRV_OBJECT(EchoPeer)
 public:
  bool BUSY() override { return busy; }
  void letBUSY(bool v) override { busy = v; }
  ObjectRef NET() override { return net; }
  // An owning reference, so the tests reset net after SHUTDOWN; until then the peer keeps that
  // object alive.
  void setNET(const ObjectRef& v) override { net = v; }
  Variant RECEIVE(const std::string& pUser, const std::string& pHost, int32_t pPort, const std::string& pxTopic,
                  const Variant& pxContent) override {
    calls.push_back(pUser + "|" + pHost + "|" + std::to_string(pPort) + "|" + pxTopic + "|" + pxContent.toString());
    if (pxTopic == "quit") quit = true;
    // Packed, this is 1 + 1 + 3196 + 1 = 3199 characters, which dg::chunks cuts into 1500, 1500
    // and 199.
    if (pxTopic == "big") return Variant(std::string(3196, 'b'));
    return Variant("echo:" + pxContent.toString());
  }
  bool busy = false;
  bool quit = false;
  ObjectRef net;
  std::vector<std::string> calls;
};

}  // namespace

ZRV_CLASS(EchoPeer, "udp_tests", ClassKind::NotCreatable, "") {
  c.prop("BUSY", &EchoPeer::BUSY, &EchoPeer::letBUSY);
  c.propSet("NET", &EchoPeer::NET, &EchoPeer::setNET);
  // The parameter names must follow the order of RECEIVE's arguments.
  c.method("RECEIVE", &EchoPeer::RECEIVE, {"pUser", "pHost", "pPort", "pxTopic", "pxContent"});
  c.implements("tmp_UDPNetwork");
}

namespace {

// A server engine on the port in the environment, serving until a "quit" command (or 30 s).
Ref<cls_UDP> serverOn(int32_t port, const Ref<EchoPeer>& peer) {
  auto server = make<cls_UDP>();
  // The port is written before SETSERVER, and the peer is bound before ONLINE, so a receiver is in
  // place when the engine goes online.
  server->CONFIG()->SETTINGS()->SERVERPORT = port;
  server->CONFIG()->SETSERVER();
  server->BIND(peer);
  server->ONLINE = true;
  return server;
}

class UdpLoopback : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("ZRV_LOCAL_IP", "127.0.0.1", 1); }
};

// Not a test of its own: the body of the second process (skipped unless started as one).
TEST(UdpPeerProcess, Serve) {
  const char* port = std::getenv("ZRV_UDP_TEST_SERVER_PORT");
  if (!port) GTEST_SKIP() << "runs only as the peer process";
  ::setenv("ZRV_LOCAL_IP", "127.0.0.1", 1);
  auto peer = make<EchoPeer>();
  auto server = serverOn(std::atoi(port), peer);
  // A failure here ends the child with a nonzero exit code, which the parent sees through
  // waitChild.
  ASSERT_FALSE(server->CONFIG()->bindFailure());
  EventLoop::current().waitUntilTrue([&] { return peer->quit; }, EventLoop::Clock::now() + std::chrono::seconds(30));
  server->SHUTDOWN();
  peer->net.reset();
  // Tells a received quit from a wait that merely ran into the 30 second limit.
  EXPECT_TRUE(peer->quit);
}

TEST_F(UdpLoopback, TwoProcessesExchangeRequestsAndAnswers) {
  const int32_t port = freeUdpPort();
  // putenv keeps the pointer and makes no copy, so this string must live until unsetenv below.
  const std::string env = "ZRV_UDP_TEST_SERVER_PORT=" + std::to_string(port);
  ::putenv(const_cast<char*>(env.c_str()));
  // Starts this same test program again, with a filter that leaves only the serving body.
  const pid_t child = spawn({"/proc/self/exe", "--gtest_filter=UdpPeerProcess.Serve"});
  ::unsetenv("ZRV_UDP_TEST_SERVER_PORT");
  ASSERT_GT(child, 0);

  auto client = make<cls_UDP>();
  client->CONFIG()->SETTINGS()->CLIENTPORT = freeUdpPort();
  client->CONFIG()->SETCLIENT();
  client->CONFIG()->SETTINGS()->SERVERIP = "127.0.0.1";
  client->CONFIG()->SETTINGS()->SERVERPORT = port;
  client->CONFIG()->SETTINGS()->NOWARN = true;
  client->CONFIG()->TIMEOUT()->ABORT = 20;  // the peer process may still be starting
  client->ONLINE = true;
  EXPECT_EQ(client->REQUEST("Lookup", Variant("abc")).toString(), "echo:abc");
  EXPECT_EQ(client->REQUEST("big").toString(), std::string(3196, 'b'));
  // The content alone has 450 characters, so at a block size of 100 the request needs at least
  // five blocks.
  client->CONFIG()->TRANSMISSION()->BLOCKSIZE = 100;
  const std::string content(450, 'c');
  EXPECT_EQ(client->REQUEST("Lookup", Variant(content)).toString(), "echo:" + content);
  // Sent as a command, it returns Empty although RECEIVE gives back an echo.
  EXPECT_TRUE(client->REQUEST("quit", Variant(""), true).isEmpty());
  // The limit of 40 seconds exceeds the 30 the child allows itself, so a child without its quit
  // can still end and report failure.
  EXPECT_EQ(waitChild(child, std::chrono::seconds(40)), 0);
  client->SHUTDOWN();
}

TEST_F(UdpLoopback, ForgedDatagramsFromOtherAddressesAreIgnored) {
  if (::access("/usr/bin/socat", X_OK) != 0 || ::access("/usr/bin/nc", X_OK) != 0)
    GTEST_SKIP() << "socat and netcat-openbsd are needed (scripts/install-deps.sh)";
  const int32_t port = freeUdpPort();
  auto peer = make<EchoPeer>();
  auto server = serverOn(port, peer);
  // Used both in the payload and as the real source port, so that the ignored datagrams differ
  // from the accepted one in their source address, not their port.
  const int32_t claimed = freeUdpPort();
  const std::string block = "REQ:" + dg::packPayload(2, "Eve", "127.0.0.1", claimed, "T", Variant("forged"));
  const std::string command = "CMD:" + dg::packPayload(1, "Eve", "127.0.0.1", claimed, "T", Variant("forged"));

  // The ASSERT macros need a function returning void, and a failure leaves only this lambda, not
  // the test.
  const auto send = [&](const std::vector<std::string>& tool, const std::string& text) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // Written before a reader exists, which works because the text is far smaller than a pipe's
    // buffer. Closing the write end afterwards gives the tool its end of input.
    ASSERT_EQ(::write(pipeFds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(pipeFds[1]);
    const pid_t pid = spawn(tool, pipeFds[0]);
    ::close(pipeFds[0]);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitChild(pid, std::chrono::seconds(10)), 0);
    // Let the datagram arrive and be handled.
    EventLoop::current().waitFor(std::chrono::milliseconds(200));
    for (int i = 0; i < 20; ++i) EventLoop::current().waitFor(std::chrono::milliseconds(5));
  };
  const std::string to = "127.0.0.1:" + std::to_string(port);
  send({"socat", "-u", "-", "UDP4-SENDTO:" + to + ",bind=127.0.0.2:" + std::to_string(claimed)}, block);
  send({"socat", "-u", "-", "UDP4-SENDTO:" + to + ",bind=127.0.0.3:" + std::to_string(claimed)}, command);
  send({"nc", "-u", "-w1", "-s", "127.0.0.3", "-p", std::to_string(claimed), "127.0.0.1", std::to_string(port)}, block);
  EXPECT_TRUE(peer->calls.empty());
  // The ignored blocks must not leave a half-collected request behind either.
  EXPECT_EQ(server->requestCount(), 0);
  // The same command from the address and port it claims is taken.
  send({"socat", "-u", "-", "UDP4-SENDTO:" + to + ",bind=127.0.0.1:" + std::to_string(claimed)}, command);
  // Shows that the earlier silence came from the source address and not from a malformed text: the
  // same command now arrives exactly once.
  ASSERT_EQ(peer->calls.size(), 1U);
  EXPECT_EQ(peer->calls[0], "Eve|127.0.0.1|" + std::to_string(claimed) + "|T|forged");
  server->SHUTDOWN();
  peer->net.reset();
}

}  // namespace
}  // namespace zrv::stavik
