// The UDP engine between engines of one thread on the in-memory network (UdpFakeNet.h): requests
// in blocks, answers in chunks, commands, collisions, recovery through a lossy relay, the source
// rule, and the resend, refresh, abort and give-up timings on a replaced clock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/internet/UDPDatagram.h"
#include "classlib/internet/cls_UDP.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/tools/cls_StringCode.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/internet/UdpFakeNet.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/DialogUser.h"

namespace zrv::testing {
ZRV_CLASS(FakeUdpControl, "udp_tests", ClassKind::NotCreatable, "") {
  c.prop("LocalPort", &FakeUdpControl::LocalPort, &FakeUdpControl::letLocalPort);
  c.field("LocalIP", &FakeUdpControl::LocalIP);
  c.field("RemoteHost", &FakeUdpControl::RemoteHost);
  c.field("RemotePort", &FakeUdpControl::RemotePort);
  c.field("RemoteHostIP", &FakeUdpControl::RemoteHostIP);
  c.field("State", &FakeUdpControl::State);
  c.method("Bind", &FakeUdpControl::Bind);
  c.method("Close", &FakeUdpControl::Close);
  c.method("SendData", &FakeUdpControl::SendData, {"pData"});
  c.method("GetData", &FakeUdpControl::GetData, {"pData"});
  c.event("DataArrival", &FakeUdpControl::DataArrival, {"bytesTotal"});
}
}  // namespace zrv::testing

namespace zrv::stavik {
namespace {

using testing::FakeUdpNet;
using testing::UdpDatagram;
namespace dg = udp_datagram;

// A program's handler: answers "echo:" + the content, or what the test sets; records every call.
class EchoHandler : public Object, public tmp_UDPNetwork {
  ZRV_OBJECT(EchoHandler)
 public:
  bool BUSY() override { return busy; }
  void letBUSY(bool v) override { busy = v; }
  ObjectRef NET() override { return net; }
  void setNET(const ObjectRef& v) override { net = v; }
  Variant RECEIVE(const std::string& pUser, const std::string& pHost, int32_t pPort, const std::string& pxTopic,
                  const Variant& pxContent) override {
    calls.push_back(pUser + "|" + pHost + "|" + std::to_string(pPort) + "|" + pxTopic + "|" + pxContent.toString());
    if (answer) return answer(pxTopic, pxContent.toString());
    return Variant("echo:" + pxContent.toString());
  }
  bool busy = false;
  ObjectRef net;
  std::vector<std::string> calls;
  std::function<Variant(const std::string&, const std::string&)> answer;
};

}  // namespace

ZRV_CLASS(EchoHandler, "udp_tests", ClassKind::NotCreatable, "") {
  c.prop("BUSY", &EchoHandler::BUSY, &EchoHandler::letBUSY);
  c.propSet("NET", &EchoHandler::NET, &EchoHandler::setNET);
  c.method("RECEIVE", &EchoHandler::RECEIVE, {"pUser", "pHost", "pPort", "pxTopic", "pxContent"});
  c.implements("tmp_UDPNetwork");
}

namespace {

// The tags of a list of datagram texts, with the sizes of chunk bodies ("TNX:1500").
std::vector<std::string> shape(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) {
    const std::string tag = t.substr(0, 4);
    if (tag == "TNX:") {
      out.push_back(tag + std::to_string(t.size() - 4));
    } else if (tag == "TDN:") {
      out.push_back(t);
    } else {
      out.push_back(tag);
    }
  }
  return out;
}

class UdpEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    udp_settings::setPortBase(20000);
    zrv::test::DialogUser::reset();
    server = make<cls_UDP>();
    client = make<cls_UDP>();
    // Distinct fixed ports whatever the random pick was.
    server->CONFIG()->SETTINGS()->SERVERPORT = 4200;
    server->CONFIG()->SETSERVER();
    client->CONFIG()->SETTINGS()->CLIENTPORT = 4300;
    client->CONFIG()->SETCLIENT();
    client->CONFIG()->SETTINGS()->SERVERIP = "127.0.0.1";
    client->CONFIG()->SETTINGS()->SERVERPORT = 4200;
    client->CONFIG()->SETTINGS()->USER = "Anna";
    handler = make<EchoHandler>();
    server->BIND(handler);
    server->ONLINE = true;
    client->ONLINE = true;
    FakeUdpNet::instance().traffic.clear();
  }
  void TearDown() override {
    // The handler and the engine hold each other until the program shuts the engine down.
    server->SHUTDOWN();
    client->SHUTDOWN();
    handler->net.reset();
    clock::resetSource();
    zrv::test::DialogUser::reset();
    udp_settings::setPortBase(120);
  }
  std::vector<std::string> clientSent() const { return FakeUdpNet::instance().sentFrom(4300); }
  std::vector<std::string> serverSent() const { return FakeUdpNet::instance().sentFrom(4200); }
  // A datagram from anywhere to the server.
  void forge(const std::string& fromIp, int32_t fromPort, const std::string& text, int32_t toPort = 4200) {
    FakeUdpNet::instance().send(UdpDatagram{fromIp, fromPort, "127.0.0.1", toPort, text});
    for (int i = 0; i < 20; ++i) EventLoop::current().yield();
  }
  // A clock that runs `speed` times faster than the real one (from a simulated second 0.5 before a
  // whole one), so waits of many seconds pass in a fraction of the time.
  void fastClock(double speed = 20) {
    const auto start = std::chrono::steady_clock::now();
    simulated = 0.5;
    clock::setSource(clock::Source{[this, start, speed] {
                                     const std::chrono::duration<double> real = std::chrono::steady_clock::now() - start;
                                     simulated = 0.5 + real.count() * speed;
                                     return Date{45000.0 + simulated / 86400.0};
                                   },
                                   {}});
  }

  testing::FakeUdpScope net;
  Ref<cls_UDP> server;
  Ref<cls_UDP> client;
  Ref<EchoHandler> handler;
  double simulated = 0;
};

TEST_F(UdpEngine, RequestAndAnswerWithTheirDatagrams) {
  EXPECT_EQ(client->REQUEST("Lookup", Variant("abc")).toString(), "echo:abc");
  EXPECT_EQ(handler->calls, (std::vector<std::string>{"Anna|127.0.0.1|4300|Lookup|abc"}));
  EXPECT_EQ(shape(clientSent()), (std::vector<std::string>{"REQ:", "CNF:", "CNF:"}));
  EXPECT_EQ(shape(serverSent()), (std::vector<std::string>{"CNF:", "TNX:11", "TDN:11"}));
  EXPECT_EQ(clientSent()[0], "REQ:" + dg::packPayload(1, "Anna", "127.0.0.1", 4300, "Lookup", Variant("abc")));
  EXPECT_FALSE(client->BUSY);
  EXPECT_EQ(server->requestCount(), 0);
  EXPECT_FALSE(handler->busy);
}

TEST_F(UdpEngine, BlocksAndChunksAtTheirBoundaries) {
  const struct {
    int32_t blockSize;
    size_t contentLength;
    std::vector<std::string> clientTags;  // the blocks only
  } cases[] = {
      {1000, 0, {"REQ:"}},
      {1000, 1000, {"REQ:"}},
      {1000, 1001, {"RPT:", "REQ:"}},
      {10, 25, {"RPT:", "RPT:", "REQ:"}},
  };
  for (const auto& c : cases) {
    FakeUdpNet::instance().traffic.clear();
    handler->calls.clear();
    client->CONFIG()->TRANSMISSION()->BLOCKSIZE = c.blockSize;
    const std::string content(c.contentLength, 'q');
    EXPECT_EQ(client->REQUEST("T", Variant(content)).toString(), "echo:" + content);
    std::vector<std::string> blocks;
    for (const auto& s : shape(clientSent()))
      if (s != "CNF:") blocks.push_back(s);
    EXPECT_EQ(blocks, c.clientTags) << c.contentLength;
    ASSERT_EQ(handler->calls.size(), 1U);
    EXPECT_EQ(handler->calls[0], "Anna|127.0.0.1|4300|T|" + content);
  }
  // Answer texts of 3200, 1500 and 1501 characters (the package adds three to the result text).
  const struct {
    size_t answerLength;
    std::vector<std::string> serverTags;
  } answers[] = {
      {3200, {"CNF:", "TNX:1500", "TNX:1500", "TNX:200", "TDN:3200"}},
      {1500, {"CNF:", "TNX:1500", "TDN:1500"}},
      {1501, {"CNF:", "TNX:1500", "TNX:1", "TDN:1501"}},
  };
  for (const auto& a : answers) {
    FakeUdpNet::instance().traffic.clear();
    const std::string result(a.answerLength - 3, 'r');
    handler->answer = [result](const std::string&, const std::string&) { return Variant(result); };
    EXPECT_EQ(client->REQUEST("T", Variant("x")).toString(), result);
    EXPECT_EQ(shape(serverSent()), a.serverTags);
  }
  client->CONFIG()->TRANSMISSION()->BLOCKSIZE = 0;
  EXPECT_EQ(client->REQUEST("T", Variant("x")).toString(), "ERROR:4000 Block size must be at least 1.");
  EXPECT_FALSE(client->BUSY);
}

TEST_F(UdpEngine, InternalTopicsAndTheEmptyAnswer) {
  // Nothing served for this host yet: a blank, as one chunk of one character.
  EXPECT_TRUE(client->REQUEST("~RESEND").isEmpty());
  EXPECT_EQ(shape(serverSent()), (std::vector<std::string>{"CNF:", "TNX:1", "TDN:1"}));
  EXPECT_EQ(serverSent()[1], "TNX: ");
  EXPECT_EQ(client->REQUEST("Q", Variant("one")).toString(), "echo:one");
  for (const char* topic : {"~RESEND", "~INCOME", "~RETURN"})
    EXPECT_EQ(client->REQUEST(topic).toString(), "echo:one") << topic;
  // ~REQUEST tells nothing while the debugger is off, and the last request once it is on.
  EXPECT_TRUE(client->REQUEST("~REQUEST").isEmpty());
  server->CONFIG()->SECURITY()->DEBUGGER = true;
  EXPECT_EQ(client->REQUEST("Q", Variant("two")).toString(), "echo:two");
  const Variant last = client->REQUEST("~REQUEST");
  EXPECT_EQ(dg::readPayload(last.toString()).content, "two");
  EXPECT_EQ(handler->calls.size(), 2U);  // internal topics never reach the handler
}

TEST_F(UdpEngine, CommandsIdentifiersAndCollisions) {
  // A command returns Empty at once, even with nobody listening, and is never confirmed.
  EXPECT_TRUE(client->REQUEST("Note", Variant(int32_t{42}), true, "127.0.0.1", 4999).isEmpty());
  EXPECT_TRUE(client->REQUEST("Note", Variant(int32_t{42}), true).isEmpty());
  EXPECT_EQ(handler->calls.back(), "Anna|127.0.0.1|4300|Note|42");
  // A command is handed over even while the handler holds the queue back.
  handler->busy = true;
  EXPECT_TRUE(client->REQUEST("Note", Variant("b"), true).isEmpty());
  EXPECT_EQ(handler->calls.back(), "Anna|127.0.0.1|4300|Note|b");
  handler->busy = false;

  // The identifier wraps above MAXID: the request carries 0, and 0 and 1 are always served.
  client->CONFIG()->TRANSMISSION()->MAXID = 5;
  client->OUTGOING()->ID = 5;
  server->CLIENTS()->byHost("127.0.0.1")->LASTID = 4000;
  FakeUdpNet::instance().traffic.clear();
  EXPECT_EQ(client->REQUEST("Q", Variant("w")).toString(), "echo:w");
  EXPECT_EQ(dg::readPayload(clientSent()[0].substr(4)).id, 0);
  EXPECT_EQ(client->REQUEST("Q", Variant("w1")).toString(), "echo:w1");

  // A served identifier again: COL:, the client moves on by 2 and sends the request again.
  client->OUTGOING()->ID = 1;
  server->CLIENTS()->byHost("127.0.0.1")->LASTID = 2;
  FakeUdpNet::instance().traffic.clear();
  handler->calls.clear();
  EXPECT_EQ(client->REQUEST("Q", Variant("c")).toString(), "echo:c");
  std::vector<int32_t> ids;
  for (const auto& t : clientSent())
    if (t.rfind("REQ:", 0) == 0) ids.push_back(dg::readPayload(t.substr(4)).id);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(shape(serverSent())[1], "COL:");
  EXPECT_EQ(handler->calls.size(), 1U);
}

TEST_F(UdpEngine, ForgedSourcesCountForNothing) {
  const std::string block = "REQ:" + dg::packPayload(7, "Eve", "127.0.0.1", 4300, "Q", Variant("x"));
  // Claims the client's address but comes from elsewhere: neither confirmed nor queued.
  for (const auto& [ip, port] : std::vector<std::pair<std::string, int32_t>>{{"127.0.0.2", 4300}, {"127.0.0.1", 4301}}) {
    FakeUdpNet::instance().traffic.clear();
    forge(ip, port, block);
    EXPECT_TRUE(serverSent().empty()) << ip << ":" << port;
    EXPECT_EQ(server->requestCount(), 0);
    EXPECT_TRUE(handler->calls.empty());
  }
  forge("127.0.0.3", 4300, "CMD:" + dg::packPayload(1, "Eve", "127.0.0.1", 4300, "Q", Variant("x")));
  EXPECT_TRUE(handler->calls.empty());
  // Replies from a peer the engine is not waiting on do nothing.
  forge("127.0.0.1", 4300, "TDN:0");
  EXPECT_TRUE(server->INCOME()->DATA.isEmpty());
  forge("127.0.0.1", 4300, "CNF:");
  EXPECT_FALSE(server->INCOME()->CONFIRM);
  // Relaxed for address translation: the same forged block is served.
  server->CONFIG()->SECURITY()->ANYSOURCE = true;
  fastClock();  // the answer goes to a client that waits for none: given up
  forge("127.0.0.2", 4300, block);
  EXPECT_EQ(handler->calls.size(), 1U);
}

TEST_F(UdpEngine, ReceiveSideSlotsAndTheirLifetime) {
  const auto block = [](const char* tag, int32_t id, const std::string& user, const std::string& content,
                        const std::string& topic = "") {
    return std::string(tag) + dg::packPayload(id, user, "127.0.0.1", 4300,
                                              topic.empty() ? "T" + std::to_string(id) : topic, Variant(content));
  };
  handler->busy = true;  // hold the queue so the slots can be seen
  // The blocks of one request share its identifier; a block under another one starts it anew.
  forge("127.0.0.1", 4300, block("RPT:", 4, "anna", "z"));
  forge("127.0.0.1", 4300, block("RPT:", 5, "anna", "a", "T3"));
  forge("127.0.0.1", 4300, block("RPT:", 5, "ANNA", "b", "T4"));
  forge("127.0.0.1", 4300, block("REQ:", 5, "Anna", "c"));
  ASSERT_EQ(server->requestCount(), 1);
  const dg::Payload joined = dg::readPayload(server->requestSlot(1)->REQUEST);
  EXPECT_EQ(joined.content, "abc");
  EXPECT_EQ(joined.id, 5);
  EXPECT_EQ(joined.topic, "T5");
  EXPECT_EQ(joined.user, "anna");
  EXPECT_TRUE(server->requestSlot(1)->DONE);
  // A complete slot takes no more blocks; they are confirmed and dropped.
  forge("127.0.0.1", 4300, block("REQ:", 6, "Anna", "d"));
  EXPECT_EQ(dg::readPayload(server->requestSlot(1)->REQUEST).content, "abc");
  EXPECT_EQ(shape(serverSent()), (std::vector<std::string>{"CNF:", "CNF:", "CNF:", "CNF:", "CNF:"}));
  // The busy handler stops serving and expiry alike.
  EXPECT_EQ(server->requestCount(), 1);

  // An unfinished request expires in the 1000th pass, its own datagram's pass counted.
  handler->busy = false;
  fastClock();  // nobody confirms the answer: the server gives it up after its waits
  forge("127.0.0.1", 4300, "XXX:");  // serves the complete slot
  EXPECT_EQ(server->requestCount(), 0);
  forge("127.0.0.1", 4300, block("RPT:", 9, "Bo", "z"));
  ASSERT_EQ(server->requestCount(), 1);
  EXPECT_EQ(server->requestSlot(1)->TIME, 999);
  for (int i = 0; i < 998; ++i) {
    FakeUdpNet::instance().send(UdpDatagram{"127.0.0.1", 4300, "127.0.0.1", 4200, "NOP:"});
    EventLoop::current().yield();
  }
  EXPECT_EQ(server->requestCount(), 1);
  forge("127.0.0.1", 4300, "NOP:");
  EXPECT_EQ(server->requestCount(), 0);

  // MAXREQUESTS limits the slots in use; above 2000 it counts as 2000.
  server->CONFIG()->TRANSMISSION()->MAXREQUESTS = 1;
  handler->busy = true;
  forge("127.0.0.1", 4300, block("RPT:", 9, "One", "z"));
  forge("127.0.0.1", 4300, block("RPT:", 9, "Two", "z"));
  EXPECT_EQ(server->requestCount(), 1);
}

TEST_F(UdpEngine, OfflineEnginesOnlyReadAndLog) {
  test::TempFolder state;
  ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  server->ONLINE = false;
  server->CONFIG()->SECURITY()->LOG = true;
  forge("127.0.0.1", 4300, "REQ:" + dg::packPayload(2, "A", "127.0.0.1", 4300, "T", Variant("x")));
  EXPECT_EQ(server->requestCount(), 0);
  EXPECT_EQ(server->OUTGOING()->count, 0);
  server->ONLINE = true;
  EXPECT_EQ(client->REQUEST("T", Variant("y")).toString(), "echo:y");
  const std::string path = dg::logPath("127.0.0.1");
  EXPECT_EQ(path, state.file("127.0.0.1.LOG"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  std::ifstream in(path, std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log.rfind("REC: REQ:", 0), 0U);
  EXPECT_NE(log.find("\r\nSND: CNF:\r\n"), std::string::npos);
  EXPECT_NE(log.find("SND: TDN:9\r\n"), std::string::npos);
  ::unsetenv("XDG_STATE_HOME");
}

TEST_F(UdpEngine, EncipheredOnBothEndsOrUnreadable) {
  for (auto e : {server, client}) e->CONFIG()->SECURITY()->CRYPT = true;
  EXPECT_EQ(client->REQUEST("T", Variant("secret")).toString(), "echo:secret");
  for (const auto& t : clientSent()) EXPECT_EQ(t.find("secret"), std::string::npos);
  EXPECT_EQ(cls_StringCode::decrypt(clientSent()[0], "qmtrlfavodh", false).substr(0, 4), "REQ:");
  // Another key on one side: the server finds no tag, and a client that does not warn gives up.
  server->CONFIG()->SECURITY()->KEY = "other";
  client->CONFIG()->SETTINGS()->NOWARN = true;
  client->CONFIG()->TIMEOUT()->ABORT = 2;
  fastClock();
  EXPECT_EQ(client->REQUEST("T", Variant("x")).toString(),
            "ERROR:4000 Timeout while waiting for answer. Check server or set longer timeout.");
  EXPECT_EQ(handler->calls.size(), 1U);
}

TEST_F(UdpEngine, SilentServerTimings) {
  fastClock();
  server->ONLINE = false;  // reads, confirms nothing
  client->CONFIG()->TIMEOUT()->RESEND = 2;
  client->CONFIG()->TIMEOUT()->ABORT = 7;
  client->CONFIG()->SETTINGS()->NOWARN = true;
  const double start = simulated;
  EXPECT_EQ(client->REQUEST("T", Variant("x")).toString(),
            "ERROR:4000 Timeout while waiting for answer. Check server or set longer timeout.");
  // Given up after ABORT counted seconds (the first may be short); all blocks again every time more
  // than RESEND seconds were counted: at 3 and 6.
  EXPECT_GE(simulated - start, 6.0);
  EXPECT_LT(simulated - start, 9.0);
  EXPECT_EQ(shape(clientSent()), (std::vector<std::string>{"REQ:", "REQ:", "REQ:"}));
  EXPECT_FALSE(client->BUSY);

  // A client that warns asks once ABORT seconds are counted; No closes the engine.
  client->CONFIG()->SETTINGS()->NOWARN = false;
  zrv::test::DialogUser::answerMessages(7);
  EXPECT_EQ(client->REQUEST("T", Variant("x")).toString(), "ERROR:4000 Double server access detected!");
  EXPECT_FALSE(client->socket());
  EXPECT_EQ(client->REQUEST("T", Variant("x")).toString().rfind("ERROR:", 0), 0U);
}

TEST_F(UdpEngine, RefreshRepeatsTheLastBlockWhileConfirmedButUnanswered) {
  fastClock();
  handler->busy = true;  // the server confirms the block but does not serve it yet
  client->CONFIG()->TIMEOUT()->REFRESH = 1;
  client->CONFIG()->TIMEOUT()->RESEND = 100;
  int blocks = 0;
  FakeUdpNet::instance().relay = [&](const UdpDatagram& d, const std::function<void(const UdpDatagram&)>& deliver) {
    if (d.text.rfind("REQ:", 0) == 0 && ++blocks == 3) handler->busy = false;
    deliver(d);
  };
  const double start = simulated;
  EXPECT_EQ(client->REQUEST("T", Variant("x")).toString(), "echo:x");
  // The last block again after more than REFRESH counted seconds, twice, before it was served.
  EXPECT_EQ(blocks, 3);
  EXPECT_GE(simulated - start, 3.0);
  EXPECT_EQ(handler->calls.size(), 1U);
}

TEST_F(UdpEngine, LossyRelayDrivesTheRecoveries) {
  // A chunk's confirmation lost once: the chunk comes twice, the length check fails, the client
  // asks with ~RESEND and gets the answer from the server's last answer.
  handler->answer = [](const std::string&, const std::string& c) { return Variant(std::string(3000, 'k') + c); };
  bool dropped = false;
  FakeUdpNet::instance().relay = [&](const UdpDatagram& d, const std::function<void(const UdpDatagram&)>& deliver) {
    if (!dropped && d.fromPort == 4300 && d.text == "CNF:") {
      dropped = true;
      return;
    }
    deliver(d);
  };
  fastClock();
  EXPECT_EQ(client->REQUEST("T", Variant("!")).toString(), std::string(3000, 'k') + "!");
  bool resent = false;
  for (const auto& t : clientSent())
    if (t.rfind("REQ:", 0) == 0 && dg::readPayload(t.substr(4)).topic == "~RESEND") resent = true;
  EXPECT_TRUE(resent);

  // The first block lost: all blocks go again once more than RESEND seconds were counted.
  FakeUdpNet::instance().traffic.clear();
  client->CONFIG()->TIMEOUT()->RESEND = 2;
  client->CONFIG()->TRANSMISSION()->BLOCKSIZE = 4;
  bool lost = false;
  FakeUdpNet::instance().relay = [&](const UdpDatagram& d, const std::function<void(const UdpDatagram&)>& deliver) {
    if (!lost && d.text.rfind("RPT:", 0) == 0) {
      lost = true;
      return;
    }
    deliver(d);
  };
  EXPECT_EQ(client->REQUEST("T", Variant("abcdefg")).toString(), std::string(3000, 'k') + "abcdefg");
  std::vector<std::string> blocks;
  for (const auto& s : shape(clientSent()))
    if (s == "RPT:" || s == "REQ:") blocks.push_back(s);
  EXPECT_EQ(blocks, (std::vector<std::string>{"RPT:", "RPT:", "REQ:"}));

  // Everything the server sends is lost: a client that does not warn gives up.
  FakeUdpNet::instance().relay = [](const UdpDatagram& d, const std::function<void(const UdpDatagram&)>& deliver) {
    if (d.fromPort != 4200) deliver(d);
  };
  client->CONFIG()->SETTINGS()->NOWARN = true;
  client->CONFIG()->TIMEOUT()->ABORT = 4;
  EXPECT_EQ(client->REQUEST("T", Variant("x")).toString(),
            "ERROR:4000 Timeout while waiting for answer. Check server or set longer timeout.");
}

TEST_F(UdpEngine, APeerThatRepliesAtOnceHasEveryBlockJoined) {
  // A peer played by the relay that replies the moment the server sends, as a peer on a fast
  // network does: the next block on each confirmation, CNF: on each chunk, and on the end datagram
  // CNF: and at once the first block of its next request. Its datagrams thus reach the server
  // while the server is still inside the send of its own reply.
  fastClock();
  const std::vector<std::string> contents = {"aaaaaaaaaa1aaaaaaaaa2aaaaaaaaa3aaaa", "bbbbbbbbbb1bbbbbbbbb2bb", "c"};
  std::vector<std::vector<std::string>> requests;
  for (size_t r = 0; r < contents.size(); ++r) {
    const auto parts = dg::blocks(contents[r], 10);
    std::vector<std::string> texts;
    for (size_t b = 0; b < parts.size(); ++b)
      texts.push_back((b + 1 == parts.size() ? "REQ:" : "RPT:") +
                      dg::packPayload(static_cast<int32_t>(r) + 2, "Pia", "127.0.0.1", 4400, "T", Variant(parts[b])));
    requests.push_back(texts);
  }
  size_t request = 0;
  size_t block = 0;
  std::string collected;
  std::vector<std::string> answers;
  const auto reply = [](const std::string& text) {
    FakeUdpNet::instance().send(UdpDatagram{"127.0.0.1", 4400, "127.0.0.1", 4200, text});
  };
  FakeUdpNet::instance().relay = [&](const UdpDatagram& d, const std::function<void(const UdpDatagram&)>& deliver) {
    deliver(d);
    if (d.fromPort != 4200 || d.toPort != 4400) return;
    const std::string tag = d.text.substr(0, 4);
    if (tag == "CNF:" && request < requests.size() && block + 1 < requests[request].size()) {
      reply(requests[request][++block]);
    } else if (tag == "TNX:") {
      collected += d.text.substr(4);
      reply("CNF:");
    } else if (tag == "TDN:") {
      answers.push_back(dg::answerValue(collected).toString());
      collected.clear();
      reply("CNF:");
      block = 0;
      if (++request < requests.size()) reply(requests[request][0]);
    }
  };
  reply(requests[0][0]);
  EventLoop::current().waitUntilTrue([&] { return answers.size() == requests.size(); },
                                     EventLoop::Clock::now() + std::chrono::seconds(10));
  EXPECT_EQ(answers, (std::vector<std::string>{"echo:" + contents[0], "echo:" + contents[1], "echo:" + contents[2]}));
  EXPECT_EQ(handler->calls, (std::vector<std::string>{"Pia|127.0.0.1|4400|T|" + contents[0],
                                                      "Pia|127.0.0.1|4400|T|" + contents[1],
                                                      "Pia|127.0.0.1|4400|T|" + contents[2]}));
  EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(UdpEngine, BlocksJoinExactlyAsTheyWereCut) {
  const struct {
    int32_t blockSize;
    std::string content;
    std::string received;
  } cases[] = {
      {3, "ab cd", "ab cd"},        // "ab " + "cd"
      {4, "abc  def", "abc  def"},  // "abc " + " def"
      {1, "a  b", "a  b"},
      // The ends of the whole text are trimmed as any single text in a package is.
      {3, " ab cd ", "ab cd"},
  };
  for (const auto& c : cases) {
    handler->calls.clear();
    client->CONFIG()->TRANSMISSION()->BLOCKSIZE = c.blockSize;
    EXPECT_EQ(client->REQUEST("T", Variant(c.content)).toString(), "echo:" + c.received) << c.content;
    ASSERT_EQ(handler->calls.size(), 1U);
    EXPECT_EQ(handler->calls[0], "Anna|127.0.0.1|4300|T|" + c.received);
  }
}

TEST_F(UdpEngine, ABlockSentAgainTakesItsOwnPlace) {
  // The second block, or its confirmation, lost once: the client sends every block again, and the
  // server must hold each of them once.
  fastClock();
  client->CONFIG()->TIMEOUT()->RESEND = 1;
  const std::string content = std::string(1000, 'a') + std::string(1000, 'b') + std::string(500, 'c');
  const struct {
    const char* lost;
    int32_t fromPort;
    const char* tag;
  } cases[] = {{"the second block", 4300, "RPT:"}, {"the second confirmation", 4200, "CNF:"}};
  for (const auto& c : cases) {
    handler->calls.clear();
    int seen = 0;
    FakeUdpNet::instance().relay = [&](const UdpDatagram& d, const std::function<void(const UdpDatagram&)>& deliver) {
      if (d.fromPort == c.fromPort && d.text.rfind(c.tag, 0) == 0 && ++seen == 2) return;
      deliver(d);
    };
    const std::string answer = client->REQUEST("T", Variant(content)).toString();
    EXPECT_EQ(answer.size(), content.size() + 5) << c.lost;
    EXPECT_TRUE(answer == "echo:" + content) << c.lost;
    ASSERT_EQ(handler->calls.size(), 1U) << c.lost;
    EXPECT_TRUE(handler->calls[0] == "Anna|127.0.0.1|4300|T|" + content) << c.lost;
    EXPECT_GT(seen, 2) << c.lost;
  }
}

TEST_F(UdpEngine, AServerThatConfirmsButNeverAnswersIsGivenUp) {
  // No handler bound: the server confirms and keeps every block but serves none, so the client
  // hears a sign of life after each block it sends again.
  server->setHANDLER(nullptr);
  fastClock();
  client->CONFIG()->TIMEOUT()->REFRESH = 1;
  client->CONFIG()->TIMEOUT()->ABORT = 4;
  // Past a minute the server falls silent, so a wait without end shows as a late end.
  FakeUdpNet::instance().relay = [&](const UdpDatagram& d, const std::function<void(const UdpDatagram&)>& deliver) {
    if (d.fromPort != 4200 || simulated < 60) deliver(d);
  };
  const struct {
    bool nowarn;
    std::string result;
  } cases[] = {
      {true, "ERROR:4000 Timeout while waiting for answer. Check server or set longer timeout."},
      {false, "ERROR:4000 Double server access detected!"},  // asked, and No
  };
  zrv::test::DialogUser::answerMessages(7);
  for (const auto& c : cases) {
    client->CONFIG()->SETTINGS()->NOWARN = c.nowarn;
    const double start = simulated;
    EXPECT_EQ(client->REQUEST("T", Variant("x")).toString(), c.result);
    EXPECT_LT(simulated - start, 7.0) << c.nowarn;
    EXPECT_FALSE(client->BUSY);
  }
}

TEST_F(UdpEngine, AnAnswerBeforeTheLastBlockIsConfirmedIsNotTaken) {
  // A late answer of an earlier request reaches the client while it sends the next one: before the
  // last block (which the server has not seen yet), or before the server confirmed it. The server
  // holds the request back until the client sends its last block again.
  fastClock();
  const std::string stale = dg::answerText(Variant("stale"));
  const struct {
    int32_t blockSize;
    const char* tag;  // the answer comes while this block of the request goes out
  } cases[] = {{1000, "REQ:"}, {3, "RPT:"}};
  for (const auto& c : cases) {
    client->CONFIG()->TRANSMISSION()->BLOCKSIZE = c.blockSize;
    handler->busy = true;
    bool sent = false;
    int lastBlocks = 0;
    FakeUdpNet::instance().relay = [&](const UdpDatagram& d, const std::function<void(const UdpDatagram&)>& deliver) {
      if (!sent && d.fromPort == 4300 && d.text.rfind(c.tag, 0) == 0) {
        sent = true;
        for (const std::string& text : {"TNX:" + stale, "TDN:" + std::to_string(stale.size())})
          FakeUdpNet::instance().deliver(UdpDatagram{"127.0.0.1", 4200, "127.0.0.1", 4300, text});
      }
      if (d.fromPort == 4300 && d.text.rfind("REQ:", 0) == 0 && ++lastBlocks == 2) handler->busy = false;
      deliver(d);
    };
    EXPECT_EQ(client->REQUEST("T", Variant("fresh")).toString(), "echo:fresh") << c.tag;
    EXPECT_TRUE(sent);
  }
}

TEST_F(UdpEngine, SettingsRebindAndRecordBindFailures) {
  auto* control = dynamic_cast<testing::FakeUdpControl*>(client->socket().get());
  ASSERT_TRUE(control);
  EXPECT_EQ(control->LocalPort(), 4300);
  client->CONFIG()->SETTINGS()->SERVERPORT = 4400;
  client->CONFIG()->SETSERVER();
  EXPECT_EQ(control->LocalPort(), 4400);
  EXPECT_EQ(client->CONFIG()->SETTINGS()->SERVERIP, "127.0.0.1");
  client->CONFIG()->SETCLIENT();
  EXPECT_EQ(control->LocalPort(), 4300);
  client->CONFIG()->SETTINGS()->SERVERPORT = 4200;

  // A failed bind raises nothing, but requests refuse at once until a bind succeeds.
  FakeUdpNet::instance().failBindPort = 4500;
  client->CONFIG()->SETTINGS()->letLOCALPORT(4500);
  EXPECT_EQ(client->REQUEST("T", Variant("x")).toString(), "ERROR:4000 Could not bind socket to port 4500");
  client->CONFIG()->SETCLIENT();
  EXPECT_EQ(client->REQUEST("T", Variant("x")).toString(), "echo:x");

  // The settings window, as a user fills it: aborted changes nothing; confirmed applies the role's
  // port.
  const auto typePort = [](forms::Form& form, const char* accessKey) {
    form.control<forms::TextBox>("txt_ClientPort").setText("4600");
    forms::TestDriver::keys(accessKey);  // the sidebar's OK or Abbruch by its access key
  };
  zrv::test::DialogUser::answer([&](forms::Form& form, cls_Connect&) { typePort(form, "%a"); });
  const int binds = control->binds;
  EXPECT_FALSE(client->CONFIG()->DIALOG());
  EXPECT_EQ(control->binds, binds);
  EXPECT_EQ(client->CONFIG()->SETTINGS()->CLIENTPORT, 4300);
  zrv::test::DialogUser::answer([&](forms::Form& form, cls_Connect&) { typePort(form, "%o"); });
  EXPECT_TRUE(client->CONFIG()->DIALOG());
  EXPECT_EQ(control->LocalPort(), 4600);

  // A file of a server-role tree does not switch the role on LOAD.
  test::TempFolder dir;
  auto saved = make<cls_UDPConfig>();
  saved->SETTINGS()->SERVER = true;
  saved->SETTINGS()->CLIENTPORT = 4700;
  saved->SETTINGS()->SERVERPORT = 4800;
  saved->SAVE(dir.file("s.cfg"));
  client->CONFIG()->LOAD(dir.file("s.cfg"));
  EXPECT_EQ(control->LocalPort(), 4700);
  client->CONFIG()->LOAD(dir.file("missing.cfg"));
  EXPECT_EQ(control->LocalPort(), 4700);
}

TEST_F(UdpEngine, BusyEngineRefusesASecondRequest) {
  // The handler asks the client engine again while the client waits for its own answer.
  handler->answer = [this](const std::string&, const std::string&) {
    return client->REQUEST("inner", Variant("x"));
  };
  EXPECT_EQ(client->REQUEST("outer", Variant("y")).toString(), "ERROR");
  const auto shown = zrv::test::DialogUser::last("frm_DialogMessage");
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->DIALOG()->PARAMETER.find("Critical.ico"), std::string::npos) << "an error message";
  EXPECT_EQ(shown->DIALOG()->TITLE, "Fehler");
}

}  // namespace
}  // namespace zrv::stavik
