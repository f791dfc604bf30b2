// The request/answer layer on loopback: a client and a server of one thread talking through their
// own transports (each wait runs the other side's handlers): requests, commands, packed values,
// BUSY, records left undone, server-to-client requests, time-outs, broken connections, refusals
// and arrival order.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "classlib/internet/cls_TCPClient.h"
#include "platform/EventLoop.h"
#include "platform/Error.h"
#include "tests/classlib/internet/LoopbackServers.h"

namespace zrv::stavik {
namespace {

int32_t freeRequestPort() {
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

// Runs the loop for the whole time (a single wait of the loop returns after one slice).
void settleRequests(int ms) { EventLoop::current().waitForTrue([] { return false; }, std::chrono::milliseconds(ms)); }

struct Exchange {
  Ref<cls_TCPServer> server = make<cls_TCPServer>();
  Ref<cls_TCPClient> client = make<cls_TCPClient>();
  std::vector<std::string> seen;  // "kind module/topic content" in PROCESS order
  std::vector<int32_t> errors;
  int undoneOffers = 0;  // offers the server's handler still leaves undone
  Variant serverAnswer;  // Empty: echo
  std::vector<ScopedConnection> links;

  Exchange() {
    server->letPORT(freeRequestPort());
    client->letPORT(freeRequestPort());
    client->SERVERIP = "127.0.0.1";
    client->SERVERPORT = server->PORT();
    client->TIMEOUT = 5;
    client->USER = "tester";
    links.emplace_back(server->PROCESSEvent.connect([this](bool& done, Variant& answer, Ref<cls_TCPServerMsg> m) {
      seen.push_back(std::string(m->REQUEST ? "request " : "command ") + m->MODULE + "/" + m->TOPIC + " " +
                     m->CONTENT.toString());
      if (undoneOffers > 0) {
        --undoneOffers;
        return;
      }
      done = true;
      answer = serverAnswer.isEmpty() ? Variant("re:" + m->CONTENT.toString()) : serverAnswer;
    }));
    links.emplace_back(client->ERROR.connect([this](int32_t n, std::string) { errors.push_back(n); }));
  }
  ~Exchange() {
    client->DEINIT();
    server->DEINIT();
  }
};

Error tcpErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return Error(0, "", "");
}

TEST(TCPRequests, RequestsAndCommandsAreServedWithPlainAndPackedValues) {
  Exchange x;
  EXPECT_EQ(x.client->REQUEST("Orders", "Lookup", Variant("hi")).toString(), "re:hi");
  x.client->COMMAND("Orders", "Store", Variant(int32_t{7}));
  EXPECT_EQ(x.client->REQUEST("Orders", "Again", Variant("a]b/c")).toString(), "re:a]b/c");
  x.serverAnswer = Variant(int32_t{42});
  const Variant packed = x.client->REQUEST("Orders", "Number", Variant(int32_t{42}));
  EXPECT_TRUE(packed.isString());
  EXPECT_EQ(packed.toString(), "42");
  EXPECT_EQ(x.seen, (std::vector<std::string>{"request Orders/Lookup hi", "command Orders/Store 7",
                                               "request Orders/Again a]b/c", "request Orders/Number 42"}));
  // Returned answers leave the store.
  EXPECT_EQ(x.client->answers()->count(), 0);
}

TEST(TCPRequests, BusyHoldsRecordsBackInArrivalOrderUntilProcessRuns) {
  Exchange x;
  x.server->BUSY = true;
  x.client->COMMAND("m", "one");
  x.client->COMMAND("m", "two");
  x.client->COMMAND("m", "three");
  ASSERT_TRUE(EventLoop::current().waitForTrue([&] { return x.server->requests()->count() == 3; },
                                               std::chrono::seconds(10)));
  x.client->RAISEERRORS = false;
  x.client->TIMEOUT = 0.3;
  EXPECT_TRUE(x.client->REQUEST("m", "held", Variant("q")).isEmpty());
  EXPECT_EQ(x.errors, (std::vector<int32_t>{ID_TCPError_Timeout}));
  EXPECT_TRUE(x.seen.empty());
  x.server->BUSY = false;
  x.server->PROCESS();
  EXPECT_EQ(x.seen, (std::vector<std::string>{"command m/one ", "command m/two ", "command m/three ",
                                               "request m/held q"}));
  // The late answer to the abandoned request is dropped, not stored.
  settleRequests(200);
  EXPECT_EQ(x.client->answers()->count(), 0);
}

TEST(TCPRequests, ARecordLeftUndoneIsOfferedAgainAndAnsweredOnce) {
  Exchange x;
  x.undoneOffers = 1;
  EXPECT_EQ(x.client->REQUEST("m", "t", Variant("x")).toString(), "re:x");
  EXPECT_EQ(x.seen, (std::vector<std::string>{"request m/t x", "request m/t x"}));
  settleRequests(100);
  EXPECT_EQ(x.client->answers()->count(), 0);
}

TEST(TCPRequests, TheServerAsksTheClientWhichAnswersFromItsProcess) {
  Exchange x;
  std::vector<std::string> asked;
  x.links.emplace_back(x.client->PROCESSEvent.connect([&](bool&, Variant& answer, Ref<cls_TCPServerMsg> m) {
    asked.push_back(m->USER + " " + std::to_string(m->PORT) + " " + m->CONTENT.toString());
    if (m->TOPIC == "array") answer = Variant(int32_t{5});
  }));
  EXPECT_EQ(x.server->REQUEST("Src", "127.0.0.1", x.client->PORT(), "plain", Variant("p")).toString(), "OK");
  EXPECT_EQ(x.server->REQUESTA("Src", "127.0.0.1", x.client->PORT(), "array", Variant("v")).toString(), "5");
  ASSERT_EQ(asked.size(), 2U);
  EXPECT_EQ(asked[0], "SERVER " + std::to_string(x.server->PORT()) + " p");
}

TEST(TCPRequests, FailuresAndRefusalsReachTheCaller) {
  Exchange x;
  x.client->TIMEOUT = 0.3;
  x.server->BUSY = true;
  Error e = tcpErrorOf([&] { x.client->REQUEST("m", "t"); });
  EXPECT_EQ(e.number(), 4001);
  EXPECT_EQ(e.source(), "NETCLIENT.REQUEST");
  EXPECT_EQ(e.description(), "Timeout while waiting for answer. Check server or set longer timeout.");

  testing::RefusingPort refusing;
  x.client->SERVERPORT = refusing.port();
  x.client->TIMEOUT = 5;
  e = tcpErrorOf([&] { x.client->REQUEST("m", "t"); });
  EXPECT_EQ(e.number(), 4002);
  EXPECT_EQ(e.description(), "Connection to server broke down while data transfer was in progress.");
  EXPECT_EQ(x.errors, (std::vector<int32_t>{ID_TCPError_Timeout, ID_TCPError_ConnectionBroke}));
  x.client->RAISEERRORS = false;
  EXPECT_TRUE(x.client->REQUESTA("m", "t", Variant("a")).isEmpty());

  e = tcpErrorOf([&] { x.server->REQUEST("m", "127.0.0.1", refusing.port(), "t"); });
  EXPECT_EQ(e.number(), 4000);
  EXPECT_EQ(e.source(), "NETCLIENT.REQUEST");

  struct Refusal {
    const char* module;
    const char* topic;
    bool command;
    const char* source;
  };
  for (const Refusal& r : {Refusal{"a/b", "t", false, "NETCLIENT.REQUEST"},
                           Refusal{"m", "x]", true, "NETCLIENT.COMMAND"}}) {
    const int32_t sent = x.client->SUBSYSTEM()->STATS()->SENDCOUNT;
    e = tcpErrorOf([&] {
      if (r.command)
        x.client->COMMAND(r.module, r.topic);
      else
        x.client->REQUEST(r.module, r.topic);
    });
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), r.source);
    EXPECT_EQ(e.description(), "User, module or topic contains '/' or ']'.");
    EXPECT_EQ(x.client->SUBSYSTEM()->STATS()->SENDCOUNT, sent);
  }
}

// ---- A server in a second process ----------------------------------------------------------------

// The server's handler, by topic: "seen" answers with what it handled since the last "seen" and
// forgets it; "undone-once" is left undone at its first offer; "number" answers 42; "ask" asks the
// client itself and answers with that answer; "nest" runs PROCESS inside the handler and notes how
// many records that run left queued; "hold" sets BUSY (from the next PROCESS run on) for the milliseconds in its content; "crash"
// ends the process at once; "quit" ends it in order. Everything else is echoed.
TEST(TcpPeerProcess, Serve) {
  const char* port = std::getenv("ZRV_TCP_TEST_SERVER_PORT");
  if (!port) GTEST_SKIP() << "runs only as the peer process";
  auto server = make<cls_TCPServer>();
  std::vector<std::string> seen;
  std::set<int32_t> offered;
  bool quit = false;
  auto holdUntil = EventLoop::Clock::now();
  ScopedConnection handler = server->PROCESSEvent.connect([&](bool& done, Variant& answer, Ref<cls_TCPServerMsg> m) {
    const std::string content = m->CONTENT.toString();
    done = true;
    answer = Variant("re:" + content);
    if (m->TOPIC == "seen") {
      std::string all;
      for (const auto& e : seen) all += (all.empty() ? "" : "|") + e;
      seen.clear();
      answer = Variant(all);
      return;
    }
    seen.push_back(m->TOPIC + ":" + content);
    if (m->TOPIC == "undone-once" && offered.insert(m->ID()).second) {
      done = false;
    } else if (m->TOPIC == "number") {
      answer = Variant(int32_t{42});
    } else if (m->TOPIC == "ask") {
      answer = Variant("asked:" + server->REQUEST("srv", m->IP, m->PORT, "question", Variant(content)).toString());
    } else if (m->TOPIC == "nest") {
      server->PROCESS();
      seen.push_back("left:" + std::to_string(server->requests()->count()));
    } else if (m->TOPIC == "hold") {
      server->BUSY = true;
      holdUntil = EventLoop::Clock::now() + std::chrono::milliseconds(std::atoi(content.c_str()));
    } else if (m->TOPIC == "crash") {
      ::_exit(3);
    } else if (m->TOPIC == "quit") {
      quit = true;
    }
  });
  server->letPORT(std::atoi(port));
  const auto end = EventLoop::Clock::now() + std::chrono::seconds(60);
  while (!quit && EventLoop::Clock::now() < end) {
    EventLoop::current().waitFor(std::chrono::milliseconds(10));
    if (server->BUSY && EventLoop::Clock::now() >= holdUntil) {
      server->BUSY = false;
      server->PROCESS();
    }
  }
  server->DEINIT();
  EXPECT_TRUE(quit);
}

// Whether something listens on the loopback port, from the kernel's table (a probe connection
// would be a client of its own).
bool tcpPeerListening(int32_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char want[32];
  std::snprintf(want, sizeof want, ":%04X 00000000:0000 0A", static_cast<unsigned>(port));
  while (std::getline(table, line))
    if (line.find(want) != std::string::npos) return true;
  return false;
}

// This test program started again as the server process on a free port; ended with the fixture.
struct ServerProcess {
  int32_t port = freeRequestPort();
  pid_t pid = -1;
  ServerProcess() {
    const std::string portText = std::to_string(port);
    ::setenv("ZRV_TCP_TEST_SERVER_PORT", portText.c_str(), 1);
    const char* argv[] = {"/proc/self/exe", "--gtest_filter=TcpPeerProcess.Serve", nullptr};
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) pid = -1;
    ::unsetenv("ZRV_TCP_TEST_SERVER_PORT");
  }
  // Runs the loop until the process has ended; its exit code, -1 when it did not end in time.
  int exitCode() {
    int status = 0;
    if (!EventLoop::current().waitForTrue([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                          std::chrono::seconds(30)))
      return -1;
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~ServerProcess() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

struct ClientOfProcess {
  ServerProcess server;
  Ref<cls_TCPClient> client = make<cls_TCPClient>();
  std::vector<int32_t> errors;
  std::vector<std::string> asked;  // the server's own requests, as the client's PROCESS saw them
  std::vector<ScopedConnection> links;
  ClientOfProcess() {
    client->letPORT(freeRequestPort());
    client->SERVERIP = "localhost";
    client->SERVERPORT = server.port;
    client->USER = "tester";
    links.emplace_back(client->ERROR.connect([this](int32_t n, std::string) { errors.push_back(n); }));
    links.emplace_back(client->PROCESSEvent.connect([this](bool&, Variant& answer, Ref<cls_TCPServerMsg> m) {
      asked.push_back(m->USER + " " + std::to_string(m->PORT) + " " + m->TOPIC);
      answer = Variant("client:" + m->CONTENT.toString());
    }));
    EXPECT_GT(server.pid, 0);
    EXPECT_TRUE(EventLoop::current().waitForTrue([&] { return tcpPeerListening(server.port); },
                                                 std::chrono::seconds(30)));
  }
  ~ClientOfProcess() { client->DEINIT(); }
};

TEST(TCPRequests, AServerInAnotherProcessServesRequestsCommandsAndItsOwnQuestions) {
  ClientOfProcess x;
  EXPECT_EQ(x.client->REQUEST("m", "echo", Variant("hi")).toString(), "re:hi");
  EXPECT_EQ(x.client->REQUEST("m", "number", Variant(int32_t{7})).toString(), "42");
  EXPECT_EQ(x.client->REQUEST("m", "ask", Variant("q")).toString(), "asked:client:q");
  EXPECT_EQ(x.asked, (std::vector<std::string>{"SERVER " + std::to_string(x.server.port) + " question"}));
  EXPECT_EQ(x.client->REQUEST("m", "undone-once", Variant("u")).toString(), "re:u");
  EXPECT_EQ(x.client->REQUEST("m", "seen").toString(), "echo:hi|number:7|ask:q|undone-once:u|undone-once:u");

  // Held back, then taken in arrival order; the nested run stops at its first undone record and
  // the outer run offers that one again after the records behind it.
  // BUSY counts from the server's next PROCESS run: the run that took "hold" goes on with whatever
  // comes while it sends the answer, so the next records wait until that run is surely over.
  EXPECT_EQ(x.client->REQUEST("m", "hold", Variant("1500")).toString(), "re:1500");
  settleRequests(300);
  x.client->COMMAND("m", "nest");
  x.client->COMMAND("m", "echo", Variant("a"));
  x.client->COMMAND("m", "undone-once", Variant("b"));
  x.client->COMMAND("m", "echo", Variant("c"));
  for (const char* refused : {"a/b", "x]"}) EXPECT_EQ(tcpErrorOf([&] { x.client->COMMAND(refused, "echo"); }).number(), 4000);
  EXPECT_EQ(x.client->REQUEST("m", "seen").toString(), "hold:1500|nest:|echo:a|undone-once:b|left:3|echo:c");
  EXPECT_EQ(x.client->REQUEST("m", "seen").toString(), "undone-once:b");
  EXPECT_TRUE(x.errors.empty());
  // One connection to the server's name carried everything.
  EXPECT_EQ(x.client->SUBSYSTEM()->SEND->CONNECTIONS->count(), 1);

  x.client->COMMAND("m", "quit");
  EXPECT_EQ(x.server.exitCode(), 0);
}

TEST(TCPRequests, AServerInAnotherProcessHeldBusyThenGoneGivesTheClientsErrors) {
  ClientOfProcess x;
  EXPECT_EQ(x.client->REQUEST("m", "hold", Variant("2000")).toString(), "re:2000");
  settleRequests(300);
  x.client->TIMEOUT = 0.3;
  Error e = tcpErrorOf([&] { x.client->REQUEST("m", "echo", Variant("late")); });
  EXPECT_EQ(e.number(), 4001);
  x.client->RAISEERRORS = false;
  EXPECT_TRUE(x.client->REQUEST("m", "echo", Variant("later")).isEmpty());
  EXPECT_TRUE(x.client->REQUESTA("m", "echo", Variant("array")).isEmpty());
  EXPECT_EQ(x.errors, (std::vector<int32_t>{ID_TCPError_Timeout, ID_TCPError_Timeout, ID_TCPError_Timeout}));
  x.client->TIMEOUT = 20;
  EXPECT_EQ(x.client->REQUEST("m", "echo", Variant("released")).toString(), "re:released");
  // The abandoned ones were served too, in the order they came, and their answers dropped.
  EXPECT_EQ(x.client->REQUEST("m", "seen").toString(), "hold:2000|echo:late|echo:later|echo:array|echo:released");
  EXPECT_EQ(x.client->answers()->count(), 0);

  x.client->COMMAND("m", "crash");
  EXPECT_EQ(x.server.exitCode(), 3);
  ASSERT_TRUE(EventLoop::current().waitForTrue(
      [&] { return x.client->SUBSYSTEM()->SEND->CONNECTIONS->count() == 0; }, std::chrono::seconds(10)));
  x.errors.clear();
  EXPECT_TRUE(x.client->REQUEST("m", "echo", Variant("gone")).isEmpty());
  x.client->RAISEERRORS = true;
  e = tcpErrorOf([&] { x.client->REQUEST("m", "echo", Variant("gone")); });
  EXPECT_EQ(e.number(), 4002);
  EXPECT_EQ(x.errors, (std::vector<int32_t>{ID_TCPError_ConnectionBroke, ID_TCPError_ConnectionBroke}));
}

}  // namespace
}  // namespace zrv::stavik
