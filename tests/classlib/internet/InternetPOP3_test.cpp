// The POP3 client against a scripted peer that checks the exact command bytes and plays the
// awkward replies (chunked, never ending, refusing), and against Debian's dovecot-pop3d over a
// maildir fixture: login, listing, whole messages byte for byte, first lines, headers, bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "classlib/core/Services.h"
#include "classlib/internet/cls_InternetPOP3.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/TempFile.h"
#include "tests/classlib/internet/Pop3Servers.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik {
namespace {

using testing::Pop3Answer;
using testing::ScriptedPop3;
using Clock = std::chrono::steady_clock;

Pop3Answer say(std::string text) { return Pop3Answer{{std::move(text)}}; }

// A mailbox served by the scripted peer: the login anna/geheim, LIST and RETR/TOP of fixed messages
// (given as the raw block after the status line), and "+OK" to anything else.
ScriptedPop3::Script mailbox(std::map<std::string, std::string> blocks) {
  return [blocks](const std::string& line) -> Pop3Answer {
    if (line == "USER anna") return say("+OK\r\n");
    if (line.rfind("USER ", 0) == 0) return say("-ERR who?\r\n");
    if (line == "PASS geheim") return say("+OK Logged in.\r\n");
    if (line.rfind("PASS ", 0) == 0) return Pop3Answer{{"-ERR [AUTH] Authentication failed.\r\n"}, 0, true};
    if (line == "QUIT") return Pop3Answer{{"+OK Bye\r\n"}, 0, true};
    std::string key = line;
    if (key.rfind("TOP ", 0) == 0) key = "RETR " + key.substr(4, key.rfind(' ') - 4);
    const auto it = blocks.find(key);
    if (it != blocks.end()) return say("+OK\r\n" + it->second);
    if (line.rfind("RETR", 0) == 0 || line.rfind("TOP", 0) == 0) return say("-ERR no such message\r\n");
    return say("+OK\r\n");
  };
}

class Pop3Peer : public ::testing::Test {
 protected:
  Ref<cls_InternetPOP3> client_ = make<cls_InternetPOP3>();
};

TEST_F(Pop3Peer, LoginSendsCrLfCommandsAndLogsNoPassword) {
  ScriptedPop3 peer("+OK ready\r\n", mailbox({}));
  ASSERT_TRUE(client_->CONNECT("127.0.0.1", "anna", "geheim", peer.port(), 2));
  EXPECT_TRUE(client_->COMMAND("NOOP"));
  client_->DISCONNECT();
  EventLoop::current().waitForTrue([&] { return peer.sawClose(); }, std::chrono::seconds(5));
  EXPECT_EQ(peer.received(), "USER anna\r\nPASS geheim\r\nNOOP\r\nQUIT\r\n");
  EXPECT_EQ(client_->logText(),
            ">+OK ready\r\n\r\n< USER anna\r\n>+OK\r\n\r\n< PASS\r\n>+OK Logged in.\r\n\r\n< NOOP\r\n>+OK\r\n\r\n< QUIT");

  // DEBUGINFO shows that log through the dialog front.
  zrv::test::DialogUser::reset();
  client_->DEBUGINFO();
  const auto shown = zrv::test::DialogUser::last("frm_DialogText");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->DIALOG()->TITLE, "Info:");
  EXPECT_EQ(shown->TEXT()->TEXT, client_->logText());
}

TEST_F(Pop3Peer, RefusalsAndTriesEndTheLoginAndCloseTheConnection) {
  const struct {
    const char* what;
    std::string user, password;
    int32_t tries;
    std::string sent;
  } cases[] = {
      {"unknown user", "bert", "geheim", 3, "USER bert\r\nQUIT\r\n"},
      {"wrong password", "anna", "falsch", 3, "USER anna\r\nPASS falsch\r\n"},
      {"no tries", "anna", "geheim", 0, "QUIT\r\n"},
      {"line end in the user name", "anna\r\nDELE 1", "geheim", 3, "QUIT\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPop3 peer("+OK ready\r\n", mailbox({}));
    auto client = make<cls_InternetPOP3>();
    EXPECT_FALSE(client->CONNECT("127.0.0.1", c.user, c.password, peer.port(), 2, c.tries));
    EXPECT_TRUE(EventLoop::current().waitForTrue([&] { return peer.sawClose(); }, std::chrono::seconds(5)));
    const std::string sent = peer.received();
    // After a refused password the peer hangs up itself, so QUIT may or may not reach it.
    EXPECT_EQ(sent.substr(0, c.sent.size()), c.sent);
    if (c.sent.find("PASS") == std::string::npos) EXPECT_EQ(sent.find("PASS"), std::string::npos);
    EXPECT_FALSE(client->COMMAND("NOOP"));
  }
}

TEST_F(Pop3Peer, RepliesCompleteOnlyWithTheirLineEnd) {
  ScriptedPop3 peer("+OK ready\r\n", [](const std::string& line) -> Pop3Answer {
    if (line == "SPLIT") return Pop3Answer{{"+OK hal", "lo\r\n"}, 300};
    if (line == "HANG") return Pop3Answer{{"+OK but no line end"}};
    if (line == "NO") return say("-ERR nope\r\n");
    if (line == "BLOCK") return Pop3Answer{{"+OK\r\na\r\n", "..\r\n..b\r\n.", "\r\n"}, 200};
    return say("+OK\r\n");
  });
  ASSERT_TRUE(client_->CONNECT("127.0.0.1", "anna", "geheim", peer.port(), 1));
  EXPECT_TRUE(client_->COMMAND("SPLIT"));
  EXPECT_NE(client_->logText().find(">+OK hallo\r\n"), std::string::npos);
  EXPECT_FALSE(client_->COMMAND("NO"));
  std::string data = "untouched";
  EXPECT_FALSE(client_->REQUEST("NO", data));
  EXPECT_EQ(data, "untouched");
  // A stuffed lone dot is data, not the block's end; the real end arrives split.
  EXPECT_TRUE(client_->REQUEST("BLOCK", data));
  EXPECT_EQ(data, "a\r\n.\r\n.b\r\n.\r\n");

  const auto start = Clock::now();
  EXPECT_FALSE(client_->COMMAND("HANG"));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_FALSE(client_->REQUEST("HANG", data));

  // Commands that would smuggle a second command are not sent.
  const size_t before = peer.received().size();
  EXPECT_FALSE(client_->COMMAND("NOOP\r\nDELE 1"));
  EXPECT_FALSE(client_->REQUEST("LIST\nDELE 1", data));
  EXPECT_TRUE(client_->COMMAND("NOOP"));
  EXPECT_EQ(peer.received().substr(before), "NOOP\r\n");
}

TEST_F(Pop3Peer, MessagesHeadersAndBodies) {
  ScriptedPop3 peer("+OK ready\r\n",
                    mailbox({{"LIST", "3 1200\r\n7\r\n12  44 extra\r\n.\r\n"},
                             {"RETR 1", "Subject: a: b\r\nTo: x\r\n  y\r\nSubject: second\r\n"
                                        "X-Empty:\r\n: nameless\r\nno colon\r\n\r\nHi\r\n.\r\n"},
                             {"RETR 2", "Subject: only a header\r\n.\r\n"},
                             {"RETR 3", "Subject: s\r\n\r\n..dot\r\n\r\n.\r\n"}}));
  ASSERT_TRUE(client_->CONNECT("127.0.0.1", "anna", "geheim", peer.port(), 2));
  auto list = client_->MESSAGES();
  ASSERT_EQ(list->count(), 3);
  const struct {
    const char* name;
    int32_t size;
  } entries[] = {{"3", 1200}, {"7", 0}, {"12", 44}};
  for (int32_t i = 0; i < 3; ++i) {
    auto item = list->ITEM(i + 1);
    EXPECT_EQ(item->NAME(), entries[i].name);
    auto values = item->VALUES();
    ASSERT_EQ(values->count(), 5);
    // The value list keeps each value as its text, as it keeps every value.
    EXPECT_EQ(values->ITEM(1).toLong(), entries[i].size);
    EXPECT_EQ(values->ITEM(2).toString(), "Tada");
    EXPECT_EQ(values->ITEM(3).toLong(), 2);
    EXPECT_TRUE(values->ITEM(4).toBool());
    EXPECT_EQ(values->ITEM(5).toString(), "X");
  }
  EXPECT_EQ(client_->MESSAGES(true)->count(), 3);

  std::string header;
  ASSERT_TRUE(client_->HEADER("1", header));
  EXPECT_EQ(header, "Subject: a: b\r\nTo: x\r\n  y\r\nSubject: second\r\nX-Empty:\r\n: nameless\r\nno colon");
  auto fields = client_->HEADERPROPERTIES("1");
  EXPECT_EQ(fields->count(), 3);
  EXPECT_EQ(fields->PROPERTY("Subject").toString(), "second");
  EXPECT_EQ(fields->PROPERTY("To").toString(), "x y");
  EXPECT_EQ(fields->PROPERTY("X-Empty").toString(), "");

  std::string body;
  ASSERT_TRUE(client_->BODY("1", body));
  EXPECT_EQ(body, "Hi");
  body = "x";
  ASSERT_TRUE(client_->BODY("2", body));
  EXPECT_EQ(body, "");
  ASSERT_TRUE(client_->BODY("3", body));
  EXPECT_EQ(body, ".dot\r\n");
  EXPECT_FALSE(client_->BODY("9", body));
  EXPECT_EQ(client_->HEADERPROPERTIES("9")->count(), 0);
  EXPECT_FALSE(client_->HEADER("9", header));
}

TEST_F(Pop3Peer, AnEmptyListAndTheLogsBound) {
  ScriptedPop3 peer("+OK ready\r\n", mailbox({{"LIST", ".\r\n"}}));
  ASSERT_TRUE(client_->CONNECT("127.0.0.1", "anna", "geheim", peer.port(), 2));
  EXPECT_EQ(client_->MESSAGES()->count(), 0);
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(client_->COMMAND("NOOP " + std::to_string(i)));
  const std::string log = client_->logText();
  EXPECT_EQ(std::count(log.begin(), log.end(), '<'), 500);  // 1,000 entries: 500 commands, 500 answers
  EXPECT_EQ(log.substr(0, 10), "< NOOP 100");
  EXPECT_TRUE(log.ends_with("< NOOP 599\r\n>+OK\r\n"));
  // Without a connection the client sends nothing and answers False.
  client_->DISCONNECT();
  std::string data;
  EXPECT_FALSE(client_->COMMAND("NOOP"));
  EXPECT_FALSE(client_->REQUEST("LIST", data));
}

TEST_F(Pop3Peer, LateBoundMembers) {
  ScriptedPop3 peer("+OK ready\r\n", mailbox({{"RETR 1", "A: b\r\n\r\nbody\r\n.\r\n"}}));
  ObjectRef client = ClassRegistry::instance().create("ZRV_Stavik.cls_InternetPOP3");
  ASSERT_TRUE(dispatch::invoke(client, "CONNECT", std::string("127.0.0.1"), std::string("anna"), std::string("geheim"),
                               int32_t(peer.port()))
                  .toBool());
  Variant data;
  Variant args[] = {Variant("1"), Variant::ref(data)};
  EXPECT_TRUE(dispatch::call(client, "BODY", CallKind::Method, args).toBool());
  EXPECT_EQ(data.toString(), "body");
  EXPECT_TRUE(dispatch::get(client, "Socket").toObject() != nullptr);
}

// ---- against dovecot ----------------------------------------------------------------------------

std::string crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::vector<std::string> fixture() {
  std::string big = "Subject: big\nFrom: a@b\n\n";
  while (big.size() < 5 * 1024 * 1024) big += "Zeile " + std::to_string(big.size()) + " mit etwas Text, der die Nachricht f\xFCllt.\n";
  return {
      "Subject: dots\nFrom: anna@example.org\n\n.leading dot\n..two dots\n.\nend\n",
      "Subject: folded\n  continued\nTo: x@example.org,\n\ty@example.org\nX-Colon: a: b\n\nbody line\n",
      "Subject: no body\nFrom: anna@example.org\n",
      "Subject: 8bit\nContent-Type: text/plain; charset=iso-8859-1\n\n\xE4\xF6\xFC\xDF \x80 \xA9\n",
      big,
  };
}

class Pop3Dovecot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::Dovecot::available()) GTEST_SKIP() << "dovecot-pop3d is not installed";
    server_ = std::make_unique<testing::Dovecot>("/tmp/zrv-pop3-dovecot-" + std::to_string(::getpid()) + "/",
                                                 fixture());
    if (!server_->running()) GTEST_SKIP() << "dovecot did not start";
  }
  std::unique_ptr<testing::Dovecot> server_;
  Ref<cls_InternetPOP3> client_ = make<cls_InternetPOP3>();
};

TEST_F(Pop3Dovecot, WrongPasswordFailsAndCloses) {
  EXPECT_FALSE(client_->CONNECT("127.0.0.1", "anna", "falsch", server_->port(), 5));
  EXPECT_FALSE(client_->COMMAND("NOOP"));
  EXPECT_FALSE(client_->CONNECT("127.0.0.1", "anna", "geheim", server_->port(), 5, 0));
  EXPECT_TRUE(client_->CONNECT("127.0.0.1", "anna", "geheim", server_->port(), 5));
}

TEST_F(Pop3Dovecot, ListReceiveTopHeaderAndBodyMatchTheMaildir) {
  ASSERT_TRUE(client_->CONNECT("127.0.0.1", "anna", "geheim", server_->port(), 10));
  const std::vector<std::string> messages = fixture();
  auto list = client_->MESSAGES();
  ASSERT_EQ(list->count(), static_cast<int32_t>(messages.size()));
  std::vector<bool> found(messages.size());
  for (int32_t i = 1; i <= list->count(); ++i) {
    const std::string number = list->ITEM(i)->NAME();
    SCOPED_TRACE(number);
    std::string data;
    ASSERT_TRUE(client_->RECEIVE(number, data));
    ASSERT_TRUE(data.ends_with("\r\n.\r\n"));
    const std::string message = data.substr(0, data.size() - 3);
    const auto it = std::find_if(messages.begin(), messages.end(), [&](const std::string& m) { return crlf(m) == message; });
    ASSERT_NE(it, messages.end()) << message.substr(0, 200);
    const size_t k = static_cast<size_t>(it - messages.begin());
    found[k] = true;
    EXPECT_EQ(list->ITEM(i)->VALUES()->ITEM(1).toLong(), static_cast<int32_t>(message.size()));

    const std::string whole = crlf(messages[k]);
    const size_t cut = whole.find("\r\n\r\n");
    std::string header;
    ASSERT_TRUE(client_->HEADER(number, header));
    std::string body;
    ASSERT_TRUE(client_->BODY(number, body));
    if (cut == std::string::npos) {
      EXPECT_EQ(body, "");
    } else {
      EXPECT_EQ(header, whole.substr(0, cut));
      EXPECT_EQ(body + "\r\n", whole.substr(cut + 4));
    }
    std::string top;
    ASSERT_TRUE(client_->TOP(number, 0, top));
    EXPECT_EQ(top.substr(0, std::min(top.size(), whole.size()) - 3), whole.substr(0, std::min(top.size(), whole.size()) - 3));
  }
  EXPECT_EQ(std::count(found.begin(), found.end(), true), static_cast<long>(messages.size()));

  // The folded fixture's fields.
  for (int32_t i = 1; i <= list->count(); ++i) {
    auto fields = client_->HEADERPROPERTIES(list->ITEM(i)->NAME());
    if (fields->PROPERTY("Subject").toString() != "folded continued") continue;
    EXPECT_EQ(fields->PROPERTY("To").toString(), "x@example.org, y@example.org");
    EXPECT_EQ(fields->PROPERTY("X-Colon").toString(), "a: b");
    return;
  }
  ADD_FAILURE() << "the folded message's Subject was not joined";
}

}  // namespace
}  // namespace zrv::stavik
