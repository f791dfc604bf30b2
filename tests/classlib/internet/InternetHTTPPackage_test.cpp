// The HTTP tool's newer promises: the limit counts time without data (a slow trickle completes),
// a local file that cannot be written fails the download and keeps the old file, a second
// transfer started from a timer during the first, the progress detail texts in their order, the
// package window opened through the dialog bridge, and one tool per service.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/internet/cls_Internet.h"
#include "classlib/internet/cls_InternetHTTP.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/internet/LoopbackServers.h"
#include "tests/support/DialogUser.h"
#include "tests/support/MessageBoxRecorder.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;
using testing::HttpServer;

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

TEST_F(HttpMore, PackageWindowGetsItsMembersAndAnswersItsOK) {
  // What the dialog library's package window was handed, seen when it shows; the user leaves it.
  std::map<std::string, std::string> given;
  ObjectRef givenTag;
  const auto look = [&] {
    zrv::test::DialogUser::answer([&](forms::Form& form, cls_Connect&) {
      const ObjectRef w = form.self();
      for (const char* m : {"vBaseDownload", "vXMLFile", "vBaseExt", "vBaseIcon", "vBaseLocal", "vBaseVersion",
                            "vSubTitle", "vTitle"})
        given[m] = dispatch::get(w, m).toString();
      givenTag = dispatch::get(w, "vBaseInterfaceTag").toObject();
      form.unloadForm();
    });
  };
  // A folder index that lists the one package the component folder holds.
  fs::create_directories(dir_ + "src");
  fs::create_directories(dir_ + "pkg");
  std::ofstream(dir_ + "src/p.xml") << "<directory><file NAME=\"a.zip\" DATE=\"2001-01-01\"/></directory>";
  std::ofstream(dir_ + "pkg/a.zip") << "installed";
  const std::string source = local("src/"), packages = local("pkg/"), index = local("src/p.xml");
  look();
  EXPECT_FALSE(http_->PACKAGEDOWNLOADER(source, packages, index, "Titel", "zip"));
  EXPECT_EQ(given, (std::map<std::string, std::string>{{"vBaseDownload", source}, {"vXMLFile", index},
                                                        {"vBaseExt", "zip"},
                                                        {"vBaseIcon", "Ico\\20\\Computer\\Install\\Package Open.ico"},
                                                        {"vBaseLocal", packages}, {"vBaseVersion", "1.0"},
                                                        {"vSubTitle", "Liste der Pakete"}, {"vTitle", "Titel"}}));
  EXPECT_FALSE(givenTag);

  auto tag = make<cls_Process>();  // any object stands for the interface tag
  look();
  EXPECT_FALSE(dispatch::invoke(http_, "PACKAGEDOWNLOADERINTERFACE", source, packages, index, std::string("t"),
                                std::string("zip"), std::string("sub"), std::string("icon.ico"), ObjectRef(tag))
                   .toBool());
  EXPECT_EQ(given["vSubTitle"], "sub");
  EXPECT_EQ(given["vBaseIcon"], "icon.ico");
  EXPECT_TRUE(same(givenTag, tag));

  // A finished run answers True: the user unticks the installed package, which is removed.
  zrv::test::DialogUser::answer([](forms::Form& form, cls_Connect&) {
    const auto items = form.control<forms::ListView>("lst_Packages").ListItemsObject();
    form.control<forms::ComboBox>("lst_Filter").setListIndex(3);  // every package
    if (items->Count() == 1) items->Item(Variant(int32_t{1}))->setChecked(false);
    forms::TestDriver::keys("%o");
  });
  zrv::test::DialogUser::choose(ID_MessageSel_Yes);  // "Jetzt beginnen?"
  EXPECT_TRUE(http_->PACKAGEDOWNLOADER(source, packages, index, "Titel", "zip"));
  EXPECT_FALSE(fs::exists(dir_ + "pkg/a.zip"));
}

TEST(InternetServiceTools, HttpIsTheThreadsToolAndTheSameEachTime) {
  auto internet = mdl_Global::hInternet();
  EXPECT_TRUE(same(internet->HTTP(), internet->HTTP()));
  EXPECT_TRUE(same(dispatch::get(internet, "HTTP").toObject(), mdl_Global::hInternetHTTP()));
}

}  // namespace
}  // namespace zrv::stavik
