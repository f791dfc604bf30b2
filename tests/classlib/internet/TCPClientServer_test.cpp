// The request/answer layer on loopback: a client and a server of one thread talking through their
// own transports (each wait runs the other side's handlers): requests, commands, packed values,
// BUSY, records left undone, server-to-client requests, time-outs, broken connections, refusals
// and arrival order.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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

}  // namespace
}  // namespace zrv::stavik
