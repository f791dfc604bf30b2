// The HTTP tool's newer promises: the limit counts time without data (a slow trickle completes),
// a local file that cannot be written fails the download and keeps the old file, a second
// transfer started from a timer during the first, the progress detail texts in their order, the
// package window opened through the dialog bridge, and one tool per service.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/internet/cls_Internet.h"
#include "classlib/internet/cls_InternetHTTP.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "tests/classlib/internet/LoopbackServers.h"
#include "tests/support/MessageBoxRecorder.h"

namespace zrv::stavik {

// The package window as the dialog library's: records each member set, in order.
class frm_COMDownloadRecorder : public Object {
  ZRV_OBJECT(frm_COMDownloadRecorder)
 public:
  static std::vector<std::string>& steps() {
    static std::vector<std::string> s;
    return s;
  }
  static bool& answer() {
    static bool a = false;
    return a;
  }
  static ObjectRef& tag() {
    static ObjectRef t;
    return t;
  }
  void note(const char* member, const std::string& value) { steps().push_back(std::string(member) + "=" + value); }
  std::string get() const { return std::string(); }
  void setBaseDownload(const std::string& v) { note("vBaseDownload", v); }
  void setXMLFile(const std::string& v) { note("vXMLFile", v); }
  void setBaseExt(const std::string& v) { note("vBaseExt", v); }
  void setBaseIcon(const std::string& v) { note("vBaseIcon", v); }
  void setBaseLocal(const std::string& v) { note("vBaseLocal", v); }
  void setBaseVersion(const std::string& v) { note("vBaseVersion", v); }
  void setSubTitle(const std::string& v) { note("vSubTitle", v); }
  void setTitle(const std::string& v) { note("vTitle", v); }
  ObjectRef getTag() const { return tag(); }
  void setTag(const ObjectRef& v) {
    tag() = v;
    steps().push_back("vBaseInterfaceTag");
  }
  void SHOW(int16_t pModal) {
    steps().push_back("SHOW " + std::to_string(pModal));
    vOK = answer();
  }
  bool vOK = false;
};

ZRV_CLASS(frm_COMDownloadRecorder, "ZRV_TestForms", ClassKind::NotCreatable, "") {
  using R = frm_COMDownloadRecorder;
  c.prop("vBaseDownload", &R::get, &R::setBaseDownload);
  c.prop("vXMLFile", &R::get, &R::setXMLFile);
  c.prop("vBaseExt", &R::get, &R::setBaseExt);
  c.prop("vBaseIcon", &R::get, &R::setBaseIcon);
  c.prop("vBaseLocal", &R::get, &R::setBaseLocal);
  c.prop("vBaseVersion", &R::get, &R::setBaseVersion);
  c.propSet("vBaseInterfaceTag", &R::getTag, &R::setTag);
  c.prop("vSubTitle", &R::get, &R::setSubTitle);
  c.prop("vTitle", &R::get, &R::setTitle);
  c.method("SHOW", &R::SHOW, {"pModal"});
  c.field("vOK", &R::vOK);
}

namespace {

namespace fs = std::filesystem;
using testing::HttpServer;

ObjectRef makeRecorder() { return make<frm_COMDownloadRecorder>(); }

std::string readAll(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class HttpMore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp::folder().host + "inet-more-" + std::to_string(::getpid()) + "/";
    fs::create_directories(dir_);
    server_.put("/files/a.txt", "content of a");
  }
  void TearDown() override {
    ::chmod(dir_.c_str(), 0755);
    fs::remove_all(dir_);
  }
  std::string local(const std::string& leaf) const { return path::toWindows(dir_ + leaf); }

  HttpServer server_;
  std::string dir_;
  Ref<cls_InternetHTTP> http_ = make<cls_InternetHTTP>();
};

TEST_F(HttpMore, ATrickleLongerThanTheLimitCompletes) {
  EXPECT_TRUE(http_->DOWNLOADPART(server_.url("/trickle"), local("t"), "", "", false, nullptr, 0, 1.0));
  EXPECT_EQ(readAll(dir_ + "t"), HttpServer::trickleBody());
}

TEST_F(HttpMore, AnUnwritableTargetFailsAndKeepsTheOldFile) {
  fs::create_directories(dir_ + "locked");
  std::ofstream(dir_ + "locked/old.txt") << "old";
  ::chmod((dir_ + "locked").c_str(), 0555);
  if (::access((dir_ + "locked").c_str(), W_OK) == 0) {
    // Root writes anywhere: a target that is a folder cannot be replaced either.
    fs::create_directories(dir_ + "folder.txt");
    EXPECT_FALSE(http_->DOWNLOAD(server_.url("/files/a.txt"), local("folder.txt")));
    EXPECT_TRUE(fs::is_directory(dir_ + "folder.txt"));
  } else {
    EXPECT_FALSE(http_->DOWNLOAD(server_.url("/files/a.txt"), local("locked/old.txt")));
    EXPECT_FALSE(http_->DOWNLOADPART(server_.url("/files/a.txt"), local("locked/old.txt")));
    EXPECT_EQ(readAll(dir_ + "locked/old.txt"), "old");
  }
  EXPECT_FALSE(http_->DOWNLOAD(server_.url("/files/a.txt"), local("missing/folder/x.txt")));
  // No temporary file is left beside a target, whatever happened.
  EXPECT_TRUE(http_->DOWNLOAD(server_.url("/files/a.txt"), local("ok.txt")));
  EXPECT_FALSE(http_->DOWNLOAD(server_.url("/files/none.txt"), local("ok.txt")));
  EXPECT_EQ(readAll(dir_ + "ok.txt"), "content of a");
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".zrv-download-"), std::string::npos) << e.path();
}

TEST_F(HttpMore, ASecondTransferFromATimerDuringTheFirstCompletesToo) {
  std::string second;
  bool started = false;
  Timer timer(std::chrono::milliseconds(300), [&] {
    if (started) return;
    started = true;
    second = http_->DOWNLOADPARTDIRECT(server_.url("/files/a.txt"));
  });
  EXPECT_TRUE(http_->DOWNLOAD(server_.url("/trickle"), local("first")));
  EXPECT_TRUE(started);
  EXPECT_EQ(second, "content of a");
  EXPECT_EQ(readAll(dir_ + "first"), HttpServer::trickleBody());
}

TEST_F(HttpMore, ProgressShowsTheDetailTextsInOrder) {
  auto process = make<cls_Process>();
  std::vector<std::string> details;
  process->LEVELUPDATE.connect([&](const Ref<cls_ProcessLevel>& l) {
    if (details.empty() || details.back() != l->DETAILS) details.push_back(l->DETAILS);
  });
  ASSERT_TRUE(http_->DOWNLOAD(server_.url("/files/a.txt"), local("a"), "", "", false, process));
  std::vector<std::string> phases;
  for (const std::string& d : details)
    if (!d.empty() && d.rfind("Daten empfangen (", 0) != 0) phases.push_back(d);
  EXPECT_EQ(phases, (std::vector<std::string>{"Host gefunden", "Verbindung aufbauen...", "Verbunden",
                                              "Sende Anforderung...", "Anforderung gesendet"}));
  ASSERT_FALSE(details.empty());
  EXPECT_EQ(details.back(), "Daten empfangen (12)");
}

TEST_F(HttpMore, PackageWindowGetsItsMembersInOrderAndAnswersItsOK) {
  mdl_Dialog::hRegisterStandIn("frm_COMDownload", &makeRecorder);
  auto& steps = frm_COMDownloadRecorder::steps();
  steps.clear();
  frm_COMDownloadRecorder::answer() = true;
  EXPECT_TRUE(http_->PACKAGEDOWNLOADER("http://x/", "C:\\Pakete\\", "p.xml", "Titel", "zip"));
  EXPECT_EQ(steps, (std::vector<std::string>{"vBaseDownload=http://x/", "vXMLFile=p.xml", "vBaseExt=zip",
                                             "vBaseIcon=Ico\\20\\Computer\\Install\\Package Open.ico",
                                             "vBaseLocal=C:\\Pakete\\", "vBaseVersion=1.0",
                                             "vSubTitle=Liste der Pakete", "vTitle=Titel", "SHOW 1"}));
  steps.clear();
  frm_COMDownloadRecorder::answer() = false;
  auto tag = make<cls_Process>();  // any object stands for the interface tag
  EXPECT_FALSE(dispatch::invoke(http_, "PACKAGEDOWNLOADERINTERFACE", std::string("u"), std::string("l"),
                                std::string("x"), std::string("t"), std::string("e"), std::string("sub"),
                                std::string("icon.ico"), ObjectRef(tag))
                   .toBool());
  EXPECT_EQ(steps, (std::vector<std::string>{"vBaseDownload=u", "vXMLFile=x", "vBaseExt=e", "vBaseIcon=icon.ico",
                                             "vBaseLocal=l", "vBaseInterfaceTag", "vSubTitle=sub", "vTitle=t",
                                             "SHOW 1"}));
  EXPECT_TRUE(same(frm_COMDownloadRecorder::tag(), tag));
  frm_COMDownloadRecorder::tag().reset();

  // Without a form: False, after the bridge's message.
  mdl_Dialog::hRegisterStandIn("frm_COMDownload", nullptr);
  test::MessageBoxRecorder boxes;
  steps.clear();
  EXPECT_FALSE(http_->PACKAGEDOWNLOADER("http://x/", "C:\\x\\", "p.xml", "t", "zip"));
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(boxes.boxes.empty());
}

TEST(InternetServiceTools, HttpIsTheThreadsToolAndTheSameEachTime) {
  auto internet = mdl_Global::hInternet();
  EXPECT_TRUE(same(internet->HTTP(), internet->HTTP()));
  EXPECT_TRUE(same(dispatch::get(internet, "HTTP").toObject(), mdl_Global::hInternetHTTP()));
}

}  // namespace
}  // namespace zrv::stavik
