// The dialog library's download window fetches packages from a source folder into a flat store's
// root; only those signed by the machine's trusted key are placed there, and the pass that follows
// installs what it placed.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/comstore/StoreFixture.h"
#include "tests/classlib/internet/LoopbackServers.h"
#include "tests/support/DialogUser.h"
#include "tests/support/Minisign.h"

namespace zrv::stavik::storetest {

namespace {

// Fixture over a flat store, with the packages in a source folder of its own under a temporary
// directory. Two key pairs exist: a test may write the first into the registry as the machine's
// key, while the second plays a stranger. Answers for the download window are queued before the
// call that opens it, and the tests then read folders, registry, summary and report to see what
// got through.
class DownloaderTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // The keys are made by member initialisers, which cannot assert, so a missing minisign shows
    // up only here. A fatal failure in SetUp keeps the test body from running with unusable keys.
    ASSERT_TRUE(trusted.ok()) << "minisign is needed (scripts/install-deps.sh)";
    ASSERT_TRUE(other.ok());
    fs::create_directories(source());
    centre = flatStore();
    folders = centre->FOLDERS();
  }
  // DialogUser is used through static functions, so answers a test left unused would otherwise
  // wait for the windows of the next test.
  void TearDown() override {
    zrv::test::DialogUser::reset();
    StoreFixture::TearDown();
  }
  // Tests that want signatures accepted must call this before opening the window;
  // WithoutATrustedKeyNothingIsInstalled leaves it out on purpose.
  void trustKey(const std::string& line) const {
    reg::HKey key = 0;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, "Software\\Talvor\\Core\\Signature", key), reg::Success);
    reg::setString(key, "TrustedPublicKey", line);
    reg::closeKey(key);
  }
  // A package in the source folder and the index that lists it, with its signature beside it
  // when there is one.
  fs::path source() const { return temp.path() / "source"; }
  // The closing backslash belongs to the value: the window is expected to receive exactly this
  // string as vBaseDownload.
  std::string sourceFolder() const { return win(source()) + "\\"; }
  std::string indexFile() const { return win(source() / "index.xml"); }
  fs::path package(const std::string& file) {
    const fs::path p = putComponent(source(), file);
    listed_ += "<file NAME=\"" + file + "\"/>";
    writeText(source() / "index.xml", "<directory>" + listed_ + "</directory>");
    return p;
  }
  // The signature covers the file as it is at this moment, so bytes changed later no longer match
  // it. With legacy set, the signature is of the kind the store refuses even from the trusted key.
  void packageWithSignature(const std::string& file, const test::MinisignKey& key, bool legacy = false) {
    const fs::path p = package(file);
    ASSERT_TRUE(key.sign(p.string(), legacy));
  }
  // What the user does in the next download window: ticks every package, confirms and reads what
  // the window put together; pWindow sees the window first.
  void userTakesAll(std::function<void(const ObjectRef&)> pWindow = nullptr) {
    // Only queues the answer; it runs later, when the window opens. By then this function has
    // returned, which is why pWindow is captured by value and not by reference.
    zrv::test::DialogUser::answer([pWindow](forms::Form& form, cls_Connect&) {
      if (pWindow) pWindow(form.self());
      forms::TestDriver::clickAt(form.Name() + ".but_CheckAll", 40, 12);
      forms::TestDriver::keys("%o");
    });
    zrv::test::DialogUser::choose(ID_MessageSel_Yes);  // "Jetzt beginnen?"
  }
  // The summary the window showed last.
  static std::string summary() {
    // With no message shown the result is an empty string, so a test that searches it fails with a
    // plain mismatch instead of following a null block.
    const auto block = zrv::test::DialogUser::last("frm_DialogMessage");
    return block ? block->TEXT()->TEXT : std::string();
  }
  // Index entries gathered by package(). Each test gets a new fixture object, so the list starts
  // empty every time.
  std::string listed_;
  fs::path installed() const { return host(folders->CURRENT); }

  // Must stay declared above the two keys: members are constructed in declaration order, and both
  // keys take their folder from this one.
  test::TempFolder temp;
  test::MinisignKey trusted{temp.path().string(), "trusted"};
  test::MinisignKey other{temp.path().string(), "other"};
  Ref<cls_COMCenter> centre;
  Ref<cls_COMFolders> folders;
};

// One package for each way a signature can fail, plus one good one. Four of the five are refused
// (none, foreign key, legacy kind, changed content), which is the 4 in the summary, yet the call
// still returns true because the window was confirmed.
TEST_F(DownloaderTest, OnlyFilesSignedByTheTrustedKeyAreInstalled) {
  trustKey(trusted.publicKeyLine());
  packageWithSignature("good.WPU", trusted);
  package("unsigned.WPU");
  packageWithSignature("foreign.WPU", other);
  packageWithSignature("legacy.WPU", trusted, true);
  packageWithSignature("tampered.WPU", trusted);
  {
    // The stream is a temporary that closes at the end of the statement, so the extra bytes are on
    // disk before the window reads the package. The signature still describes the shorter file.
    std::ofstream(source() / "tampered.WPU", std::ios::app) << "appended after signing";
  }
  std::map<std::string, std::string> given;
  // The values are copied out while the window is open and compared after the call. Capturing the
  // map by reference works because the call that runs this handler ends before the map does.
  userTakesAll([&given](const ObjectRef& w) {
    for (const char* m : {"vBaseDownload", "vXMLFile", "vBaseExt", "vBaseIcon", "vBaseLocal", "vBaseVersion",
                          "vSubTitle", "vTitle"})
      given[m] = dispatch::get(w, m).toString();
  });
  EXPECT_TRUE(centre->OBJECTTOOL()->DOWNLOADER(sourceFolder(), indexFile(), "Komponenten"));
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{"good.WPU"});
  EXPECT_EQ(registeredFile(), (installed() / "good.WPU").string());
  // The window placed only what it could verify; the others never reached the store.
  for (const char* refused : {"unsigned.WPU", "foreign.WPU", "legacy.WPU", "tampered.WPU"})
    EXPECT_FALSE(fs::exists(root() / refused)) << refused;
  EXPECT_EQ(filesIn(host(folders->REMOVE)), std::vector<std::string>{});
  EXPECT_NE(summary().find("4 Pakete konnten NICHT heruntergeladen werden!"), std::string::npos) << summary();

  // What the window was given.
  EXPECT_EQ(given["vBaseDownload"], sourceFolder());
  EXPECT_EQ(given["vXMLFile"], indexFile());
  // The caller passed only the folder, the index and the title; extension, icon, version and
  // subtitle are filled in on the way to the window.
  EXPECT_EQ(given["vBaseExt"], "WPU");
  EXPECT_EQ(given["vBaseIcon"], "Ico\\20\\Computer\\Install\\Package Open.ico");
  EXPECT_EQ(given["vBaseLocal"], centre->PATH);
  EXPECT_EQ(given["vBaseVersion"], "1.0");
  EXPECT_EQ(given["vSubTitle"], "Liste der Pakete");
  EXPECT_EQ(given["vTitle"], "Komponenten");
}

TEST_F(DownloaderTest, WithoutATrustedKeyNothingIsInstalled) {
  packageWithSignature("good.WPU", trusted);
  userTakesAll();
  // True means that the user confirmed the window, not that a package was installed.
  EXPECT_TRUE(centre->OBJECTTOOL()->DOWNLOADER(sourceFolder(), indexFile(), "T"));
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{});
  EXPECT_EQ(filesIn(host(folders->INSTALL)), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(root() / "good.WPU"));
  EXPECT_NE(summary().find("1 Pakete konnten NICHT heruntergeladen werden!"), std::string::npos) << summary();
  // Both size checks are ASSERTs because the lines after them index the first report and its first
  // row.
  ASSERT_EQ(shownReports().size(), 1u);
  ASSERT_EQ(shownReports()[0].rows.size(), 1u);
  EXPECT_EQ(shownReports()[0].rows[0].icon, "warning");
  EXPECT_NE(shownReports()[0].rows[0].description.find("Kein vertrauensw\xFCrdiger Schl\xFCssel"), std::string::npos);
}

TEST_F(DownloaderTest, WithoutAutomaticInstallOrAConfirmedWindowNoPassRuns) {
  trustKey(trusted.publicKeyLine());
  packageWithSignature("good.WPU", trusted);
  auto tag = make<cls_AppUpdateTag>();
  ObjectRef givenTag;
  std::string subTitle, icon;
  userTakesAll([&](const ObjectRef& w) {
    givenTag = dispatch::get(w, "vBaseInterfaceTag").toObject();
    subTitle = dispatch::get(w, "vSubTitle").toString();
    icon = dispatch::get(w, "vBaseIcon").toString();
  });
  // The closing false switches off the pass that would follow, so the verified package stays in
  // the store's root. Subtitle, icon and tag now come from the caller instead of the defaults.
  EXPECT_TRUE(centre->OBJECTTOOL()->DOWNLOADERINTERFACE(sourceFolder(), indexFile(), "T", "Sub", "my.ico", tag, false));
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(root() / "good.WPU")) << "fetched, not installed";
  EXPECT_TRUE(same(givenTag, tag));
  EXPECT_EQ(subTitle, "Sub");
  EXPECT_EQ(icon, "my.ico");

  // The user leaves the window: it answers False and no pass runs.
  fs::remove(root() / "good.WPU");
  // Unloading the form leaves it unconfirmed. The package was deleted from the root just before,
  // so the second call does not start with a leftover of the first.
  zrv::test::DialogUser::answer([](forms::Form& form, cls_Connect&) { form.unloadForm(); });
  EXPECT_FALSE(centre->OBJECTTOOL()->DOWNLOADER(sourceFolder(), indexFile(), "T"));
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{});
}

// The key is trusted and a properly signed package exists, but the server is given no content, so
// the index is what fails. userTakesAll is not called, since only the question about going online
// needs an answer.
TEST_F(DownloaderTest, AFailedIndexDownloadEndsUnconfirmedAndInstallsNothing) {
  trustKey(trusted.publicKeyLine());
  packageWithSignature("good.WPU", trusted);
  testing::HttpServer server;
  zrv::test::DialogUser::choose(ID_MessageSel_Yes);  // "Jetzt im Internet nachsehen?"
  EXPECT_FALSE(centre->OBJECTTOOL()->DOWNLOADER(server.url("/packages/"), server.url("/packages/index.xml"), "T"));
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{});
  // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
  // summary starts with this sentence.
  EXPECT_EQ(summary().rfind("Die Verbindung zum Update-Server ist fehlgeschlagen.", 0), 0u) << summary();
}

}  // namespace
}  // namespace zrv::stavik::storetest
