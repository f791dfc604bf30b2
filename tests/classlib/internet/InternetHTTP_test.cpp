// Downloads against real servers on loopback: files byte for byte over HTTP and FTP, passwords,
// the failures (404, refused, stalled, truncated, forbidden redirect, size limit, abort) answered
// False without touching the local file, restarts that never double content, the caller's timers
// running during the wait, and the record file reading an "HTTP://" name.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "classlib/app/cls_Process.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/cls_FileCompact.h"
#include "classlib/internet/cls_InternetHTTP.h"
#include "classlib/internet/frm_ResourceInternet.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "tests/classlib/internet/LoopbackServers.h"
#include "tests/support/MessageBoxRecorder.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;
using testing::FtpServer;
using testing::HttpServer;
using Clock = std::chrono::steady_clock;

std::string readHost(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeHost(const std::string& host, const std::string& content) {
  std::ofstream(host, std::ios::binary) << content;
}

std::string binaryBytes(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(i < 256 ? i : (x >> 16) & 0xFF);  // every byte value, then noise
  }
  return s;
}

const std::string kText = "Zeile eins\r\nZeile zwei mit \xE4\xF6\xFC \x80\r\n\r\nlast line without end";

class Transfer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp::folder().host + "inet-test-" + std::to_string(::getpid()) + "/";
    fs::create_directories(dir_);
    server_.put("/files/a.txt", kText);
    server_.put("/files/b.bin", binaryBytes(300 * 1024));
    server_.put("/files/empty.txt", "");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string local(const std::string& leaf) const { return path::toWindows(dir_ + leaf); }
  std::string host(const std::string& leaf) const { return dir_ + leaf; }
  std::string port() const { return std::to_string(server_.port()); }

  static std::set<std::string> urlTemps() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(temp::folder().host))
      if (e.path().filename().string().rfind("zrv-temp-url-", 0) == 0) names.insert(e.path().string());
    return names;
  }

  HttpServer server_;
  std::string dir_;
  Ref<cls_InternetHTTP> http_ = make<cls_InternetHTTP>();
};

TEST_F(Transfer, DownloadsFilesByteForByteUnderEveryAddressForm) {
  struct Case {
    std::string address;
    std::string expected;
  } cases[] = {
      {server_.url("/files/a.txt"), kText},
      {server_.url("/files/b.bin"), binaryBytes(300 * 1024)},
      {server_.url("/files/empty.txt"), ""},
      {"127.0.0.1:" + port() + "/files/a.txt", kText},       // no scheme: http:// in front
      {"HTTP://127.0.0.1:" + port() + "/files/a.txt", kText},  // scheme in capitals
      {server_.url("/redirect?/files/b.bin"), binaryBytes(300 * 1024)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    writeHost(host("out"), std::string(400 * 1024, '#'));  // an existing file is replaced whole
    EXPECT_TRUE(http_->DOWNLOAD(c.address, local("out")));
    EXPECT_EQ(readHost(host("out")), c.expected);
    EXPECT_TRUE(http_->DOWNLOADPART(c.address, local("part"), "", "", false, nullptr, 0, 0));
    EXPECT_EQ(readHost(host("part")), c.expected);
    EXPECT_EQ(http_->DOWNLOADPARTDIRECT(c.address), c.expected);
  }
}

TEST_F(Transfer, FailuresAnswerFalseAndLeaveTheLocalFileAlone) {
  server_.put("/files/mega.bin", binaryBytes(1024 * 1024));
  const testing::RefusingPort refusing;
  const std::string refused = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/files/a.txt";
  struct Case {
    const char* what;
    std::string address;
    int32_t abortAtSize;
  } cases[] = {
      {"404", server_.url("/files/missing.txt"), 0},
      {"refused connection", refused, 0},
      {"truncated answer", server_.url("/truncated"), 0},
      {"redirect to file:", server_.url("/redirect?file:///etc/passwd"), 0},
      {"redirect to another scheme", server_.url("/redirect?gopher://127.0.0.1/"), 0},
      {"address of another scheme", "file:///etc/passwd", 0},
      {"size limit", server_.url("/files/mega.bin"), 100},
      {"password needed", server_.url("/auth/a.txt"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeHost(host("keep"), "untouched");
    EXPECT_FALSE(http_->DOWNLOADPART(c.address, local("keep"), "", "", true, nullptr, c.abortAtSize, 0));
    EXPECT_EQ(http_->DOWNLOADPARTDIRECT(c.address, "", "", true, nullptr, c.abortAtSize), "");
    if (c.abortAtSize == 0) EXPECT_FALSE(http_->DOWNLOAD(c.address, local("keep")));
    EXPECT_EQ(readHost(host("keep")), "untouched");
  }
  // A broken transfer is tried four times in all; an answered error once.
  EXPECT_EQ(server_.hits("/truncated"), 3 * frm_ResourceInternet::kAttempts);
  EXPECT_EQ(server_.hits("/files/missing.txt"), 3);
}

TEST_F(Transfer, RestartAfterABrokenAnswerDeliversTheBodyOnce) {
  // Into a text, into a local file, and into the record file's download.
  EXPECT_EQ(http_->DOWNLOADPARTDIRECT(server_.url("/flaky")), HttpServer::flakyBody());
  EXPECT_TRUE(http_->DOWNLOAD(server_.url("/flaky"), local("flaky")));
  EXPECT_EQ(readHost(host("flaky")), HttpServer::flakyBody());
  auto f = make<cls_File>();
  ASSERT_TRUE(f->OPENURL(server_.url("/flaky"), 5));
  EXPECT_EQ(f->READALL(), HttpServer::flakyBody());
  f->CLOSEURL();
  EXPECT_EQ(server_.hits("/flaky"), 6);
}

TEST_F(Transfer, BasicAuthenticationSendsTheCredentialsAndChecksTheAnswer) {
  EXPECT_EQ(http_->DOWNLOADPARTDIRECT(server_.url("/auth/a.txt"), "user", "secret"), kText);
  EXPECT_EQ(http_->DOWNLOADPARTDIRECT(server_.url("/auth/a.txt"), "user", "wrong"), "");
  EXPECT_EQ(http_->DOWNLOADPARTDIRECT("http://user:secret@127.0.0.1:" + port() + "/auth/a.txt"), kText);
  EXPECT_TRUE(http_->DOWNLOAD(server_.url("/auth/b.bin"), local("b"), "user", "secret"));
  EXPECT_EQ(readHost(host("b")), binaryBytes(300 * 1024));
  // Credentials are not handed on to a redirect's target.
  server_.put("/files/plain.txt", "plain");
  EXPECT_EQ(http_->DOWNLOADPARTDIRECT(server_.url("/redirect?http://localhost:" + port() + "/files/plain.txt"),
                                      "user", "secret"),
            "plain");
  for (const HttpServer::Seen& s : server_.seen())
    if (s.target == "/files/plain.txt") EXPECT_EQ(s.authorization, "");
}

TEST_F(Transfer, HeaderSendsHeadAndAnswersNoHeaderLines) {
  EXPECT_EQ(http_->HEADER(server_.url("/files/a.txt")), "");
  ASSERT_FALSE(server_.seen().empty());
  EXPECT_EQ(server_.seen().back().method, "HEAD");
}

TEST_F(Transfer, StalledServerFailsAfterTheTimeLimitWhileTimersKeepTicking) {
  int ticks = 0;
  Timer timer(std::chrono::milliseconds(20), [&] { ++ticks; });
  const auto start = Clock::now();
  EXPECT_FALSE(http_->DOWNLOADPART(server_.url("/stall"), local("stall"), "", "", false, nullptr, 0, 1.0));
  const auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(8));
  EXPECT_GT(ticks, 5);
  EXPECT_FALSE(fs::exists(host("stall")));
  EXPECT_EQ(server_.hits("/stall"), 1);  // a stopped transfer is not restarted
}

TEST_F(Transfer, ProgressFollowsTheBytesAndItsAbortStopsTheTransfer) {
  auto process = make<cls_Process>();
  std::vector<std::string> started;
  process->LEVELSTART.connect([&](const Ref<cls_ProcessLevel>& l) { started.push_back(l->TEXT); });
  EXPECT_TRUE(http_->DOWNLOAD(server_.url("/files/b.bin"), local("b"), "", "", false, process));
  EXPECT_EQ(process->LEVEL()->MAX, 300 * 1024);
  EXPECT_EQ(process->LEVEL()->VALUE, 300 * 1024);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], "Download von b.bin");

  // The progress text never shows a password.
  http_->DOWNLOAD("http://user:secret@127.0.0.1:" + port(), local("x"), "", "", false, process);
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.back().find("secret"), std::string::npos) << started.back();

  Timer abortSoon(std::chrono::milliseconds(200), [&] { process->setABORT(true); });
  const auto start = Clock::now();
  EXPECT_FALSE(http_->DOWNLOADPART(server_.url("/stall"), local("s"), "", "", false, process, 0, 20));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
}

TEST_F(Transfer, FormAnswersFalseWithoutWaitingAndClearsContent) {
  auto form = make<frm_ResourceInternet>();
  form->CONTENT = "old";
  EXPECT_FALSE(form->DOWNLOAD(server_.url("/files/a.txt"), "", "", false, -1, "", 0));
  EXPECT_EQ(form->CONTENT, "");
  EXPECT_EQ(form->LIMITTIME, 10);
  EXPECT_TRUE(form->DOWNLOAD(server_.url("/files/a.txt"), "", "", true, -1, "", 0));
  EXPECT_EQ(form->CONTENT, kText);
}

TEST_F(Transfer, ServiceAndLateBoundMembers) {
  EXPECT_EQ(mdl_Global::hInternetHTTP(), mdl_Global::hInternetHTTP());
  const Variant got = dispatch::invoke(mdl_Global::hInternetHTTP(), "downloadpartdirect", server_.url("/files/a.txt"));
  EXPECT_EQ(got.toString(), kText);
  test::MessageBoxRecorder boxes;  // no package window: the bridge says so
  EXPECT_FALSE(http_->PACKAGEDOWNLOADER("http://x/", "C:\\x\\", "p.xml", "t", "zip"));
}

TEST_F(Transfer, RecordFileReadsAnAddressAndDeletesTheDownloadAtClose) {
  {
    auto writer = make<cls_File>();
    writer->OPENURL(local("data.rec"), 2);
    std::vector<Variant> values{Variant("Hallo Welt"), Variant(int32_t{4711}), Variant(2.5)};
    writer->STORE(values);
    writer->CLOSEURL();
  }
  server_.put("/files/data.rec", readHost(host("data.rec")));
  const auto before = urlTemps();

  auto f = make<cls_File>();
  ASSERT_TRUE(f->OPENURL("HTTP://127.0.0.1:" + port() + "/files/data.rec", 1));
  EXPECT_NE(urlTemps(), before);
  EXPECT_EQ(f->READFNC().toString(), "Hallo Welt");
  EXPECT_EQ(f->READFNC().toLong(), 4711);
  EXPECT_EQ(f->READFNC().toDouble(), 2.5);
  f->CLOSEURL();
  EXPECT_EQ(urlTemps(), before);

  for (const std::string& bad : {std::string("http://user:secret@127.0.0.1:" + port() + "/files/missing.rec"),
                                 std::string("HTTP://127.0.0.1:" + port() + "/truncated")}) {
    SCOPED_TRACE(bad);
    try {
      f->OPENURL(bad, 1);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 4000);
      EXPECT_EQ(e.source(), "FILE_OPEN_xxx");
      EXPECT_EQ(e.description(), "Can't get internet file");
    }
    EXPECT_FALSE(f->OPENURL(bad, 5, "", false));
    EXPECT_EQ(urlTemps(), before);
  }
}

TEST_F(Transfer, CompactFileReadsAnAddressThroughDownload) {
  {
    auto writer = make<cls_FileCompact>();
    writer->OPENURL(local("data.cmp"), 2);
    std::vector<Variant> values{Variant("  leading blanks"), Variant(int32_t{-7})};
    writer->STORE(values);
    writer->CLOSEURL();
  }
  server_.put("/files/data.cmp", readHost(host("data.cmp")));
  const auto before = urlTemps();
  auto f = make<cls_FileCompact>();
  ASSERT_TRUE(f->OPENURL("Http://127.0.0.1:" + port() + "/files/data.cmp", 1));
  EXPECT_EQ(f->READFNC().toString(), "  leading blanks");
  EXPECT_EQ(f->READFNC().toLong(), -7);
  f->CLOSEURL();
  EXPECT_EQ(urlTemps(), before);
  try {
    f->OPENURL("HTTP://127.0.0.1:" + port() + "/files/missing.cmp", 1);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.source(), "FILE_OPEN_xxx");
    EXPECT_EQ(e.description(), "Can't get internet file");
  }
  EXPECT_EQ(urlTemps(), before);
}

class FtpTransfer : public Transfer {
 protected:
  void SetUp() override {
    Transfer::SetUp();
    if (!FtpServer::available()) GTEST_SKIP() << "python3-pyftpdlib is not installed";
    writeHost(host("a.txt"), kText);
    writeHost(host("b.bin"), binaryBytes(300 * 1024));
    ftp_ = std::make_unique<FtpServer>(dir_);
    if (!ftp_->running()) GTEST_SKIP() << "the FTP server did not start";
  }
  void TearDown() override {
    ftp_.reset();
    Transfer::TearDown();
  }
  std::unique_ptr<FtpServer> ftp_;
};

TEST_F(FtpTransfer, DownloadsFilesByteForByteWithTheRightPassword) {
  EXPECT_EQ(http_->DOWNLOADPARTDIRECT(ftp_->url("", "a.txt"), "user", "secret"), kText);
  EXPECT_TRUE(http_->DOWNLOAD(ftp_->url("", "b.bin"), local("copy.bin"), "user", "secret"));
  EXPECT_EQ(readHost(host("copy.bin")), binaryBytes(300 * 1024));
  EXPECT_EQ(http_->DOWNLOADPARTDIRECT(ftp_->url("", "a.txt"), "user", "wrong"), "");
  EXPECT_EQ(http_->DOWNLOADPARTDIRECT(ftp_->url("", "missing.txt"), "user", "secret"), "");

  auto f = make<cls_File>();
  std::string address = ftp_->url("user:secret@", "a.txt");
  address.replace(0, 3, "FTP");
  ASSERT_TRUE(f->OPENURL(address, 5));
  EXPECT_EQ(f->READALL(), kText);
  f->CLOSEURL();
}

}  // namespace
}  // namespace zrv::stavik
