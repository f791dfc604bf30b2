// The FTP client on the wire: a scripted peer checks the exact command bytes and plays odd replies
// (split greetings, multi-line replies, codes joined in one arrival, a 227 naming another host);
// pyftpdlib (ftp_server.py) serves every operation, byte-exact transfers, parallel jobs, refusals
// and a server that dies mid-download.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "classlib/data/cls_Collection.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "tests/classlib/internet/FtpPeers.h"
#include "tests/support/RecordingConsole.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;
using testing::PyFtpServer;
using testing::ScriptedFtpPeer;

std::string ftpReadHost(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::error_code ec;
  std::string s(static_cast<size_t>(fs::file_size(host, ec)), '\0');
  in.read(s.data(), static_cast<std::streamsize>(s.size()));
  return s;
}

void ftpWriteHost(const std::string& host, const std::string& content) {
  std::ofstream(host, std::ios::binary) << content;
}

std::string ftpNoise(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 977;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    s[i] = static_cast<char>(i < 256 ? i : (x >> 24));
  }
  return s;
}

Ref<zrv::test::RecordingConsole> ftpConsole(const Ref<cls_InternetFTP>& client) {
  auto console = make<zrv::test::RecordingConsole>();
  client->CONTROL()->letCONSOLE(console);
  return console;
}

// ---- scripted peer --------------------------------------------------------------------------------

TEST(FtpWirePeer, LoginSendsCrLfCommandsAndMasksThePassword) {
  ScriptedFtpPeer peer({
      {"", {"22", "0-Welcome\r\n220-second line\r\n", "220 Ready\r\n"}},
      {"USER anna", {"331 Password please\r\n"}},
      {"PASS s3cret", {"230 Logged in\r\n"}},
      {"NOOP", {"200 Fine\r\n"}},
  });
  auto client = make<cls_InternetFTP>();
  client->TIMEOUT = 5;
  auto console = ftpConsole(client);
  ASSERT_TRUE(client->CONNECT("127.0.0.1", "anna", "s3cret", peer.port()));
  auto control = client->CONTROL();
  EXPECT_FALSE(control->SENDCOMMAND("NOOP\r\nDELE x"));  // refused: nothing goes out
  EXPECT_TRUE(control->WAITCOMMAND("NOOP"));
  EXPECT_EQ(control->LASTCODE(), 200);
  // The socket's own log keeps commands of up to 20 characters, the password masked there too.
  auto socketLog = client->SOCKETS()->ITEM(Variant(int32_t{1}), true);
  ASSERT_TRUE(socketLog);
  EXPECT_NE(socketLog->logText().find("> PASS ********"), std::string::npos);
  EXPECT_EQ(socketLog->logText().find("s3cret"), std::string::npos);
  client->QUIT();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(peer.received(), "USER anna\r\nPASS s3cret\r\nNOOP\r\nQUIT\r\n");
  const std::string shown = console->text();
  EXPECT_NE(shown.find("< 220-Welcome"), std::string::npos);
  EXPECT_NE(shown.find("> PASS ********"), std::string::npos);
  EXPECT_EQ(shown.find("s3cret"), std::string::npos);
}

TEST(FtpWirePeer, CodesQueueInArrivalOrderAndAPassiveReplyGoesToThePeer) {
  ScriptedFtpPeer peer({
      {"", {"220 Ready\r\n"}},
      {"USER u", {"331 p\r\n"}},
      {"PASS p", {"230 ok\r\n"}},
      {"RETR x", {"150 Opening\r\n226 Done\r\n"}},
      {"PASV", {"227 Entering Passive Mode (10,9,8,7,4,1)\r\n"}},
  });
  auto client = make<cls_InternetFTP>();
  client->TIMEOUT = 5;
  auto console = ftpConsole(client);
  ASSERT_TRUE(client->CONNECT("127.0.0.1", "u", "p", peer.port()));
  auto control = client->CONTROL();
  ASSERT_TRUE(control->SENDCOMMAND("RETR x"));
  EXPECT_TRUE(control->WAITFORRESPONSE(150));  // the 150 that came joined with the 226 is seen
  EXPECT_TRUE(control->WAITFORRESPONSE(226));
  EXPECT_EQ(control->LASTCODE(), 226);

  // A job's child gets a data socket for its 227; the address is the control connection's peer,
  // not the host the reply names.
  auto queue = client->QUEUES()->CREATE();
  auto job = queue->CREATE();
  control->setPARENT(job);
  ASSERT_TRUE(control->SENDCOMMAND("PASV"));
  EventLoop::current().waitForTrue([&] { return job->Socket != nullptr; }, std::chrono::seconds(5));
  ASSERT_TRUE(job->Socket);
  EXPECT_EQ(job->Socket->DESCRIPTION, "Passive data channel for job " + std::to_string(job->ID));
  EXPECT_NE(console->text().find("[Creating socket for data stream]"), std::string::npos);
  control->setPARENT(nullptr);
}

// ---- pyftpdlib ------------------------------------------------------------------------------------

class FtpLive : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp::folder().host + "ftp-live-" + std::to_string(::getpid()) + "/";
    local_ = temp::folder().host + "ftp-local-" + std::to_string(::getpid()) + "/";
    fs::create_directories(root_);
    fs::create_directories(local_);
  }
  void TearDown() override {
    if (HasFailure() && console_ && getenv("FTP_TRACE")) fprintf(stderr, "%s\n", console_->text().c_str());
    client_.reset();
    server_.reset();
    fs::remove_all(root_);
    fs::remove_all(local_);
  }
  bool start(int perIp = 0, int rate = 0, const std::string& unlistable = "", double quitCloseDelay = 0) {
    server_ = std::make_unique<PyFtpServer>(root_, perIp, rate, unlistable, quitCloseDelay);
    if (!server_->running()) return false;
    client_ = make<cls_InternetFTP>();
    client_->TIMEOUT = 10;
    console_ = ftpConsole(client_);
    return true;
  }
  bool login(const std::string& user = "user", const std::string& password = "secret") {
    return client_->CONNECT("127.0.0.1", user, password, server_->port());
  }
  std::string local(const std::string& leaf) const { return path::toWindows(local_ + leaf); }

  std::string root_, local_;
  std::unique_ptr<PyFtpServer> server_;
  Ref<cls_InternetFTP> client_;
  Ref<zrv::test::RecordingConsole> console_;
};

#define FTP_START(...)                                             \
  if (!start(__VA_ARGS__)) GTEST_SKIP() << "pyftpdlib not available"; \
  static_cast<void>(0)

TEST_F(FtpLive, WrongPasswordIsRefusedAndTheConnectionStays) {
  FTP_START();
  EXPECT_FALSE(login("user", "wrong"));
  EXPECT_EQ(client_->CONTROL()->LASTCODE(), 530);
  EXPECT_TRUE(client_->CONTROL()->CONNECTED());
  ASSERT_TRUE(login());
  EXPECT_TRUE(client_->RECONNECT());  // connected: nothing to do
}

// RECONNECT logs in again with what the last CONNECT was given; a refused password stays
// refused, so it gives up after three tries.
TEST_F(FtpLive, ReconnectWithARefusedLoginTriesThreeTimesAndFails) {
  FTP_START();
  EXPECT_FALSE(login("user", "wrong"));
  client_->QUIT();
  ASSERT_FALSE(client_->CONTROL()->CONNECTED());
  const size_t before = console_->text().size();
  EXPECT_FALSE(client_->RECONNECT());
  const std::string tries = console_->text().substr(before);
  size_t logins = 0;
  for (size_t at = tries.find("> PASS "); at != std::string::npos; at = tries.find("> PASS ", at + 1)) ++logins;
  EXPECT_EQ(logins, 3u) << tries;
  EXPECT_EQ(client_->CONTROL()->LASTCODE(), 530);
  EXPECT_EQ(tries.find("wrong"), std::string::npos);  // the password never reaches the console
}

// Every QUIT ends the connection it finds, however often the client was connected again, without
// waiting for the server to close it (this one closes a second after its answer): a RECONNECT
// after it logs in anew and the connection works.
TEST_F(FtpLive, EveryQuitClosesAndEveryReconnectLogsInAgain) {
  FTP_START(0, 0, "", 1.0);
  ASSERT_TRUE(login());
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    client_->QUIT();
    EXPECT_FALSE(client_->CONTROL()->CONNECTED());
    const size_t before = console_->text().size();
    ASSERT_TRUE(client_->RECONNECT());
    EXPECT_NE(console_->text().find("> PASS ", before), std::string::npos);
    EXPECT_TRUE(client_->MAKEDIR("\\round" + std::to_string(round) + "\\"));
    EXPECT_TRUE(fs::is_directory(root_ + "round" + std::to_string(round)));
  }
}

TEST_F(FtpLive, TransfersAreByteExact) {
  FTP_START();
  ASSERT_TRUE(login());
  const std::pair<const char*, std::string> files[] = {
      {"empty.bin", ""}, {"bytes.bin", ftpNoise(256)}, {"big.bin", ftpNoise(64u << 20)}};
  for (const auto& [name, content] : files) {
    ftpWriteHost(local_ + name, content);
    ASSERT_TRUE(client_->UPLOAD(local(name), std::string("\\") + name)) << name;
    EXPECT_EQ(ftpReadHost(root_ + name), content) << name;
    ftpWriteHost(local_ + name, "old content");
    ASSERT_TRUE(client_->DOWNLOAD(std::string("\\") + name, local(name))) << name;
    EXPECT_TRUE(ftpReadHost(local_ + name) == content) << name;
  }
  // Every job handed its data socket back: the control channel stays, and the pooled children
  // (a download's existence check lists on a second one while the first holds the download).
  EXPECT_EQ(client_->QUEUES()->count(), 0);
  EXPECT_EQ(client_->SOCKETS()->count(), 1 + static_cast<int32_t>(client_->CONTROL()->children().size()));
  EXPECT_LE(client_->CONTROL()->children().size(), 2u);
}

// A large file goes out as it is read and a large download to disk as it comes; what the client
// reports is still that of the whole file: upload progress climbing to its size, one completion,
// the console's count of the bytes received. A small download still shows its text there.
TEST_F(FtpLive, StreamedTransfersReportTheWholeFile) {
  FTP_START();
  ASSERT_TRUE(login());
  const std::string content = ftpNoise((9u << 20) + 123);
  ftpWriteHost(local_ + "big.bin", content);
  std::vector<std::pair<int32_t, int32_t>> progress;  // current, maximum
  auto link = client_->PROGRESS.connect(
      [&](const Ref<cls_InternetFTPJob>&, const std::string& text, int32_t current, int32_t maximum, int32_t) {
        if (text == "Upload") progress.emplace_back(current, maximum);
      });
  ASSERT_TRUE(client_->UPLOAD(local("big.bin"), "\\big.bin"));
  EXPECT_TRUE(ftpReadHost(root_ + "big.bin") == content);
  ASSERT_FALSE(progress.empty());
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i].second, static_cast<int32_t>(content.size())) << i;
    if (i > 0) EXPECT_GE(progress[i].first, progress[i - 1].first) << i;
  }
  EXPECT_EQ(progress.back().first, static_cast<int32_t>(content.size()));
  const auto occurrences = [&](const std::string& what, std::string_view text) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // The data socket is the one that connected last before the STOR; its lines end with its end.
  const std::string shown = console_->text();
  const size_t stor = shown.find("> STOR /big.bin");
  ASSERT_NE(stor, std::string::npos);
  const size_t connected = shown.rfind(" connected", stor);
  const size_t named = shown.rfind("vSocket ", connected);
  ASSERT_NE(named, std::string::npos);
  const std::string data = shown.substr(named, connected - named);
  const size_t end = shown.find(data.substr(0, 8) + "terminate " + data.substr(8), stor);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(occurrences(data + " finished uploading", std::string_view(shown).substr(stor, end - stor)), 1u);

  ASSERT_TRUE(client_->DOWNLOAD("\\big.bin", local("copy.bin")));
  EXPECT_TRUE(ftpReadHost(local_ + "copy.bin") == content);
  EXPECT_EQ(occurrences("RECEIVED: " + std::to_string(content.size()) + " bytes", console_->text()), 1u);
  ftpWriteHost(root_ + "note.txt", "a short note");
  ASSERT_TRUE(client_->DOWNLOAD("\\note.txt", local("note.txt")));
  EXPECT_EQ(occurrences("RECEIVED: a short note", console_->text()), 1u);
}

// A file that shrinks while it goes out is not the file that was asked for: the upload fails and
// the client goes on working.
TEST_F(FtpLive, AnUploadWhoseFileShrinksWhileItGoesOutFails) {
  FTP_START();
  ASSERT_TRUE(login());
  const std::string content = ftpNoise(6u << 20);
  ftpWriteHost(local_ + "big.bin", content);
  bool cut = false;
  auto link = client_->PROGRESS.connect(
      [&](const Ref<cls_InternetFTPJob>&, const std::string& text, int32_t, int32_t, int32_t) {
        if (text == "Upload" && !cut) {
          cut = true;
          fs::resize_file(local_ + "big.bin", 1536u << 10);
        }
      });
  EXPECT_FALSE(client_->UPLOAD(local("big.bin"), "\\big.bin", false));
  EXPECT_TRUE(cut);
  link.disconnect();
  ftpWriteHost(local_ + "big.bin", content);
  ASSERT_TRUE(client_->UPLOAD(local("big.bin"), "\\big.bin"));
  EXPECT_TRUE(ftpReadHost(root_ + "big.bin") == content);
}

TEST_F(FtpLive, FolderOperationsListingsRenameAndModes) {
  FTP_START();
  ASSERT_TRUE(login());
  EXPECT_TRUE(client_->MAKEDIR("\\pub\\docs\\"));  // parent and child, made along the path
  EXPECT_FALSE(client_->MAKEDIR("\\pub\\", false));  // exists already
  EXPECT_TRUE(client_->ISPATH("\\pub\\docs\\"));
  EXPECT_FALSE(client_->ISPATH("\\nowhere\\"));
  ftpWriteHost(root_ + "pub/a.txt", "a");
  ftpWriteHost(root_ + "pub/b.dat", "bb");
  ftpWriteHost(root_ + "pub/docs/c.txt", "ccc");

  auto txt = client_->CONTENT("\\pub\\*.txt", false, true, true);
  ASSERT_TRUE(txt);
  EXPECT_EQ(txt->LIST(), "\\pub\\a.txt\r\n\\pub\\docs\\c.txt\r\n");
  auto relative = client_->CONTENT("\\pub\\*.*", false, true, false);
  EXPECT_TRUE(relative->EXISTS(Variant("\\docs\\c.txt")));
  EXPECT_TRUE(relative->EXISTS(Variant("\\b.dat")));
  auto folders = client_->CONTENT("\\*.*", true, true, true);
  EXPECT_EQ(folders->LIST(), "\\pub\\\r\n\\pub\\docs\\\r\n");
  auto serial = client_->CONTENTSERIAL("\\pub\\*.*", false, true);
  ASSERT_EQ(serial->count(), 3);
  EXPECT_EQ(serial->ITEM(Variant(int32_t{1}))->FILENAME(), "\\pub\\docs\\c.txt");  // deeper levels first
  EXPECT_EQ(serial->ITEM(Variant(int32_t{2}))->SIZE + serial->ITEM(Variant(int32_t{3}))->SIZE, 3);

  EXPECT_TRUE(client_->EXISTS("\\pub\\A.TXT"));  // names compare without regard to case
  EXPECT_FALSE(client_->EXISTS("\\pub\\zz.txt"));
  EXPECT_TRUE(client_->RENAME("\\pub\\a.txt", "\\pub\\renamed.txt"));
  EXPECT_TRUE(fs::exists(root_ + "pub/renamed.txt"));
  try {
    client_->RENAME("\\pub\\renamed.txt", "\\other\\x.txt");
    ADD_FAILURE() << "a rename into another folder must be refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.description(), "Renaming to target file \\other\\x.txt failed");
  }
  EXPECT_TRUE(fs::exists(root_ + "pub/renamed.txt"));

  EXPECT_TRUE(client_->CHMODE("\\pub\\renamed.txt", 640));
  EXPECT_EQ(client_->GETMODE("\\pub\\renamed.txt"), 640);
  EXPECT_TRUE(client_->CHMODE("\\pub\\docs\\", 750));
  EXPECT_EQ(client_->GETMODE("\\pub\\docs\\"), 750);  // the folder's own mode
  try {
    client_->GETMODE("\\pub\\none.txt");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.source(), "GETMOUDE");
  }

  auto kill = make<cls_Collection>();
  kill->add("\\pub\\b.dat");
  kill->add("\\pub\\missing.dat");
  kill->add("\\pub\\renamed.txt");
  EXPECT_EQ(client_->DELETELIST(kill), 2);
  EXPECT_EQ(kill->LIST("", "|", ""), "\\pub\\missing.dat");  // exactly the failures stay

  EXPECT_TRUE(client_->DELTREE("\\pub\\"));
  EXPECT_FALSE(fs::exists(root_ + "pub"));
  EXPECT_THROW(client_->DELTREE("\\pub\\"), Error);
}

// Every listing applies its name pattern as the local folder listing does, so names without a dot
// are listed by "*.*" as on the local side (a synchronisation would otherwise take them for
// deleted on the server).
TEST_F(FtpLive, ListingsMatchNamesAsTheLocalListingDoes) {
  FTP_START();
  ASSERT_TRUE(login());
  fs::create_directories(root_ + "dotless");
  for (const char* name : {"README", "abc", "a.txt", "Makefile.am"}) ftpWriteHost(root_ + "dotless/" + name, name);
  struct Case {
    const char* pattern;
    std::set<std::string> names;
  };
  const Case cases[] = {
      {"*.*", {"README", "abc", "a.txt", "Makefile.am"}},
      {"*", {"README", "abc", "a.txt", "Makefile.am"}},
      {"*.txt", {"a.txt"}},
      {"*.", {"README", "abc"}},
      {"readme.*", {"README"}},
      {"a*", {"abc", "a.txt"}},
  };
  auto leaves = [](const Ref<cls_InternetFTPFiles>& list) {
    std::set<std::string> out;
    for (int32_t i = 1; list && i <= list->count(); ++i) {
      const std::string name = list->ITEM(Variant(i))->FILENAME();
      out.insert(name.substr(name.rfind('\\') + 1));
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const std::string pattern = std::string("\\dotless\\") + c.pattern;
    // The local listing of the same folder gives the same names.
    std::set<std::string> local;
    auto localList = mdl_Global::hFile()->CONTENT(path::toWindows(root_ + "dotless/") + c.pattern);
    for (const std::string& p : localList->items()) local.insert(p.substr(p.rfind('\\') + 1));
    EXPECT_EQ(local, c.names);
    EXPECT_EQ(leaves(client_->CONTENTSERIAL(pattern)), c.names);
    EXPECT_EQ(leaves(client_->CONTENT(pattern)), c.names);
    auto files = make<cls_InternetFTPFiles>();
    auto folders = make<cls_InternetFTPFiles>();
    ASSERT_TRUE(client_->CONTENTFULL(folders, files, pattern));
    EXPECT_EQ(leaves(files), c.names);
  }
}

TEST_F(FtpLive, AFullListingKeepsItsResultAndNamesTheFoldersItCouldNotList) {
  FTP_START(0, 0, "/pub/docs");
  ASSERT_TRUE(login());
  fs::create_directories(root_ + "pub/docs");
  fs::create_directories(root_ + "pub/other");
  ftpWriteHost(root_ + "pub/a.txt", "a");
  ftpWriteHost(root_ + "pub/docs/c.txt", "c");
  ftpWriteHost(root_ + "pub/other/d.txt", "d");
  auto folders = make<cls_InternetFTPFiles>();
  auto files = make<cls_InternetFTPFiles>();
  // The refused folder still appears (its parent listed it) but holds nothing, and the call
  // succeeds as before; the refusal is told apart only through the failed listings.
  ASSERT_TRUE(client_->CONTENTFULL(folders, files, "\\pub\\*.*", true, false));
  EXPECT_EQ(folders->LIST(), "\\docs\\\r\n\\other\\\r\n");
  EXPECT_EQ(files->LIST(), "\\a.txt\r\n\\other\\d.txt\r\n");
  EXPECT_EQ(client_->vFailedListings(), std::vector<std::string>{"\\pub\\docs\\"});
  EXPECT_EQ(client_->QUEUES()->count(), 0);
  // The record is of the last call only.
  ASSERT_TRUE(client_->CONTENTFULL(folders, files, "\\pub\\other\\*.*", true, true));
  EXPECT_EQ(files->LIST(), "\\pub\\other\\d.txt\r\n");
  EXPECT_TRUE(client_->vFailedListings().empty());
}

TEST_F(FtpLive, TreeUploadRunsJobsSideBySideAndReusesChildren) {
  FTP_START();
  ASSERT_TRUE(login());
  fs::create_directories(local_ + "tree/x/y");
  for (int i = 0; i < 12; ++i) ftpWriteHost(local_ + "tree/x/f" + std::to_string(i) + ".txt", std::to_string(i));
  ftpWriteHost(local_ + "tree/x/y/deep.txt", "deep");
  auto failed = client_->UPLOADTREE(local("tree\\"), "\\up\\");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->count(), 0);
  EXPECT_EQ(ftpReadHost(root_ + "up/x/y/deep.txt"), "deep");
  EXPECT_EQ(ftpReadHost(root_ + "up/x/f11.txt"), "11");
  EXPECT_NE(console_->text().find("0 jobs left..."), std::string::npos);
  // The children stay logged in for the next jobs, within the socket budget.
  const int32_t pooled = static_cast<int32_t>(client_->CONTROL()->children().size());
  EXPECT_GE(pooled, 1);
  EXPECT_LE(pooled, client_->SOCKETMAX - 2);
  auto list = client_->CONTENT("\\up\\x\\*.txt");
  EXPECT_EQ(list->count(), 12);
  EXPECT_EQ(static_cast<int32_t>(client_->CONTROL()->children().size()), pooled);
}

TEST_F(FtpLive, RefusalsFailWithoutTouchingLocalFiles) {
  FTP_START();
  ASSERT_TRUE(login("reader", "read"));
  ftpWriteHost(local_ + "up.txt", "data");
  EXPECT_FALSE(client_->UPLOAD(local("up.txt"), "\\up.txt", false));  // no write rights
  EXPECT_FALSE(fs::exists(root_ + "up.txt"));
  try {
    client_->UPLOAD(local("none.txt"), "\\x.txt");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.description(), "Can't upload because local file " + local("none.txt") + " does not exist");
  }
  ftpWriteHost(local_ + "keep.txt", "old");
  EXPECT_FALSE(client_->DOWNLOAD("\\missing.txt", local("keep.txt"), false));
  EXPECT_EQ(ftpReadHost(local_ + "keep.txt"), "old");
}

TEST_F(FtpLive, PerAddressLimitRefusesChildrenWithoutDrainingTheBudget) {
  FTP_START(2);
  ASSERT_TRUE(login());
  ftpWriteHost(root_ + "a.txt", "a");
  // The main connection and one child fit; further children are refused by the server, and each
  // refused child leaves the table at once.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(client_->EXISTS("\\a.txt"));
  EXPECT_LE(client_->SOCKETS()->count(), 2);
}

TEST_F(FtpLive, ServerKilledMidDownloadLeavesTheOldFile) {
  FTP_START(0, 256 * 1024);
  ASSERT_TRUE(login());
  ftpWriteHost(root_ + "slow.bin", ftpNoise(4u << 20));
  ftpWriteHost(local_ + "slow.bin", "old");
  client_->TIMEOUT = 5;
  bool killed = false;
  auto link = client_->ACTION.connect([&](const Ref<cls_InternetFTPJob>&, const std::string& action,
                                          const std::string&, int32_t) {
    if (action == "Download" && !killed) {
      killed = true;
      EventLoop::current().post([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        server_->kill();
      });
    }
  });
  EXPECT_FALSE(client_->DOWNLOAD("\\slow.bin", local("slow.bin"), false));
  EXPECT_TRUE(killed);
  EXPECT_EQ(ftpReadHost(local_ + "slow.bin"), "old");
  for (const auto& e : fs::directory_iterator(local_)) EXPECT_EQ(e.path().filename().string().find(".ftp-"), 0u + std::string::npos);
}

TEST_F(FtpLive, BatchGathersAFolderAndCallsBack) {
  FTP_START();
  ASSERT_TRUE(login());
  fs::create_directories(root_ + "pub/sub");
  ftpWriteHost(root_ + "pub/a.txt", "a");
  ftpWriteHost(root_ + "pub/sub/b.txt", "b");
  auto batch = client_->ASYNC()->CONTENT("\\pub\\*.*", false, true, false);
  EXPECT_TRUE(batch->USED);
  EXPECT_EQ(batch->STEP, 1);
  EXPECT_EQ(batch->ID, 1);
  EventLoop::current().waitForTrue(
      [&] {
        client_->ASYNC()->EXECUTE();
        return batch->DONE;
      },
      std::chrono::seconds(30));
  ASSERT_TRUE(batch->DONE);
  auto files = std::dynamic_pointer_cast<cls_InternetFTPFiles>(batch->RESULT.toObject());
  ASSERT_TRUE(files);
  EXPECT_EQ(files->LIST(), "\\a.txt\r\n\\sub\\b.txt\r\n");
  EXPECT_TRUE(batch->USED);  // no handler: the place stays taken
  EXPECT_EQ(client_->ASYNC()->count(), 0);
}

}  // namespace
}  // namespace zrv::stavik
