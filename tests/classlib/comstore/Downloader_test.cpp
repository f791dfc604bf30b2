// The download window fetches packages into a flat store's root; only those signed by the
// machine's trusted key are installed by the pass that follows.
#include <gtest/gtest.h>

#include <optional>

#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"
#include "tests/classlib/comstore/StoreFixture.h"
#include "tests/support/Minisign.h"

namespace zrv::stavik::storetest {

// The download window: nothing drawn; SHOW drops the files a test prepared into vBaseLocal, as a
// finished download does, and confirms.
class frm_COMDownloadProbe : public Object {
  ZRV_OBJECT(frm_COMDownloadProbe)
 public:
  std::string vBaseDownload;
  std::string vXMLFile;
  std::string vBaseExt;
  std::string vBaseIcon;
  std::string vBaseLocal;
  std::string vBaseVersion;
  ObjectRef vBaseInterfaceTag() const { return tag_; }
  void setvBaseInterfaceTag(const ObjectRef& pValue) { tag_ = pValue; }
  std::string vSubTitle;
  std::string vTitle;
  bool vOK = false;
  void SHOW(const Variant&) {
    if (failure()) throw *failure();
    for (const fs::path& file : drops()) fs::copy_file(file, fs::path(path::toHost(vBaseLocal)) / file.filename());
    vOK = !drops().empty();
    last() = selfAs<frm_COMDownloadProbe>();
  }
  void UNLOAD() {}

  static std::vector<fs::path>& drops() {
    static std::vector<fs::path> files;
    return files;
  }
  // When set, SHOW fails with it, as a window whose fetch failed and raised does.
  static std::optional<Error>& failure() {
    static std::optional<Error> e;
    return e;
  }
  static Ref<frm_COMDownloadProbe>& last() {
    static Ref<frm_COMDownloadProbe> form;
    return form;
  }

 private:
  ObjectRef tag_;
};

ZRV_CLASS(frm_COMDownloadProbe, "ZRV_StoreTests", ClassKind::NotCreatable, "") {
  using C = frm_COMDownloadProbe;
  c.field("vBaseDownload", &C::vBaseDownload);
  c.field("vXMLFile", &C::vXMLFile);
  c.field("vBaseExt", &C::vBaseExt);
  c.field("vBaseIcon", &C::vBaseIcon);
  c.field("vBaseLocal", &C::vBaseLocal);
  c.field("vBaseVersion", &C::vBaseVersion);
  c.propSet("vBaseInterfaceTag", &C::vBaseInterfaceTag, &C::setvBaseInterfaceTag);
  c.field("vSubTitle", &C::vSubTitle);
  c.field("vTitle", &C::vTitle);
  c.field("vOK", &C::vOK);
  c.method("SHOW", &C::SHOW, {"pModal"});
  c.method("UNLOAD", &C::UNLOAD);
}

namespace {

class DownloaderTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    ASSERT_TRUE(trusted.ok()) << "minisign is needed (scripts/install-deps.sh)";
    ASSERT_TRUE(other.ok());
    mdl_Dialog::hRegisterStandIn("frm_COMDownload", +[]() -> ObjectRef { return make<frm_COMDownloadProbe>(); });
    frm_COMDownloadProbe::drops().clear();
    frm_COMDownloadProbe::last() = nullptr;
    frm_COMDownloadProbe::failure().reset();
    centre = flatStore();
    folders = centre->FOLDERS();
  }
  void TearDown() override {
    mdl_Dialog::hRegisterStandIn("frm_COMDownload", nullptr);
    frm_COMDownloadProbe::drops().clear();
    frm_COMDownloadProbe::last() = nullptr;
    frm_COMDownloadProbe::failure().reset();
    StoreFixture::TearDown();
  }
  void trustKey(const std::string& line) const {
    reg::HKey key = 0;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, "Software\\Talvor\\Core\\Signature", key), reg::Success);
    reg::setString(key, "TrustedPublicKey", line);
    reg::closeKey(key);
  }
  // A package prepared for the window to drop, with its signature beside it when there is one.
  fs::path package(const std::string& file) {
    const fs::path p = putComponent(temp.path(), file);
    frm_COMDownloadProbe::drops().push_back(p);
    return p;
  }
  void packageWithSignature(const std::string& file, const test::MinisignKey& key, bool legacy = false) {
    const fs::path p = package(file);
    ASSERT_TRUE(key.sign(p.string(), legacy));
    frm_COMDownloadProbe::drops().push_back(p.string() + ".minisig");
  }
  fs::path installed() const { return host(folders->CURRENT); }

  test::TempFolder temp;
  test::MinisignKey trusted{temp.path().string(), "trusted"};
  test::MinisignKey other{temp.path().string(), "other"};
  Ref<cls_COMCenter> centre;
  Ref<cls_COMFolders> folders;
};

TEST_F(DownloaderTest, OnlyFilesSignedByTheTrustedKeyAreInstalled) {
  trustKey(trusted.publicKeyLine());
  packageWithSignature("good.WPU", trusted);
  package("unsigned.WPU");
  packageWithSignature("foreign.WPU", other);
  packageWithSignature("legacy.WPU", trusted, true);
  packageWithSignature("tampered.WPU", trusted);
  {
    std::ofstream(temp.path() / "tampered.WPU", std::ios::app) << "appended after signing";
  }
  EXPECT_TRUE(centre->OBJECTTOOL()->DOWNLOADER("http://example.invalid/packages/", "index.xml", "Komponenten"));
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{"good.WPU"});
  EXPECT_EQ(registeredFile(), (installed() / "good.WPU").string());
  for (const char* kept : {"unsigned.WPU", "foreign.WPU", "legacy.WPU", "tampered.WPU"})
    EXPECT_TRUE(fs::exists(root() / kept)) << kept << " stays where it was fetched to";
  EXPECT_EQ(filesIn(host(folders->REMOVE)), std::vector<std::string>{});
  std::vector<std::string> refused;
  for (const ShownReport& r : shownReports())
    for (const ShownRow& row : r.rows) {
      EXPECT_EQ(row.icon, "error");
      EXPECT_EQ(row.description.rfind("Signaturpr\xFC" "fung fehlgeschlagen: ", 0), 0u) << row.description;
      refused.push_back(row.text);
    }
  std::sort(refused.begin(), refused.end());
  EXPECT_EQ(refused, (std::vector<std::string>{"foreign.WPU", "legacy.WPU", "tampered.WPU", "unsigned.WPU"}));

  // What the window was given.
  const Ref<frm_COMDownloadProbe> form = frm_COMDownloadProbe::last();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->vBaseDownload, "http://example.invalid/packages/");
  EXPECT_EQ(form->vXMLFile, "index.xml");
  EXPECT_EQ(form->vBaseExt, "WPU");
  EXPECT_EQ(form->vBaseIcon, "Ico\\20\\Computer\\Install\\Package Open.ico");
  EXPECT_EQ(form->vBaseLocal, centre->PATH);
  EXPECT_EQ(form->vBaseVersion, "1.0");
  EXPECT_EQ(form->vSubTitle, "Liste der Pakete");
  EXPECT_EQ(form->vTitle, "Komponenten");
}

TEST_F(DownloaderTest, WithoutATrustedKeyNothingIsInstalled) {
  packageWithSignature("good.WPU", trusted);
  EXPECT_TRUE(centre->OBJECTTOOL()->DOWNLOADER("http://example.invalid/", "index.xml", "T"));
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{});
  EXPECT_EQ(filesIn(host(folders->INSTALL)), std::vector<std::string>{});
  ASSERT_EQ(shownReports().size(), 1u);
  ASSERT_EQ(shownReports()[0].rows.size(), 1u);
  EXPECT_EQ(shownReports()[0].rows[0].icon, "warning");
  EXPECT_NE(shownReports()[0].rows[0].description.find("Kein vertrauensw\xFCrdiger Schl\xFCssel"), std::string::npos);
}

TEST_F(DownloaderTest, WithoutAutomaticInstallOrAConfirmedWindowNoPassRuns) {
  trustKey(trusted.publicKeyLine());
  packageWithSignature("good.WPU", trusted);
  auto tag = make<cls_AppUpdateTag>();
  EXPECT_TRUE(centre->OBJECTTOOL()->DOWNLOADERINTERFACE("u", "x", "T", "Sub", "my.ico", tag, false));
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{});
  const Ref<frm_COMDownloadProbe> form = frm_COMDownloadProbe::last();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(same(form->vBaseInterfaceTag(), tag));
  EXPECT_EQ(form->vSubTitle, "Sub");
  EXPECT_EQ(form->vBaseIcon, "my.ico");

  frm_COMDownloadProbe::drops().clear();  // nothing fetched: the window answers False
  EXPECT_FALSE(centre->OBJECTTOOL()->DOWNLOADER("u", "x", "T"));
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{});
}

TEST_F(DownloaderTest, AFailedDownloadReachesTheErrorReportWithItsCause) {
  trustKey(trusted.publicKeyLine());
  packageWithSignature("good.WPU", trusted);
  frm_COMDownloadProbe::failure() =
      Error(4000, "HTTP.DOWNLOAD", "The server answered with status 404 for http://example.invalid/packages/index.xml");
  EXPECT_FALSE(centre->OBJECTTOOL()->DOWNLOADER("http://example.invalid/packages/", "index.xml", "T"));
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{});
  ASSERT_EQ(shownReports().size(), 1u);
  ASSERT_EQ(shownReports()[0].rows.size(), 1u);
  const ShownRow& row = shownReports()[0].rows[0];
  EXPECT_EQ(row.icon, "error");
  EXPECT_NE(row.description.find("4000"), std::string::npos) << row.description;
  EXPECT_NE(row.description.find("status 404 for http://example.invalid/packages/index.xml"), std::string::npos)
      << row.description;
  EXPECT_NE((row.text + row.info).find("http://example.invalid/packages/"), std::string::npos) << row.text << row.info;
}

}  // namespace
}  // namespace zrv::stavik::storetest
