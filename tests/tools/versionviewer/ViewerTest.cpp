// The version viewer on a temporary installation (a system folder and a core folder holding copies
// of our libraries, which carry version records, and files without one): the fields, the module
// rows as a table, the links and the commands.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "classlib/app/cls_CoreVersion.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "platform/PathMap.h"
#include "platform/Format.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/DialogUser.h"
#include "tests/support/PublishedUpdate.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolFiles.h"
#include "tools/versionviewer/ViewerForm.h"

namespace zrv::sorvek {
namespace {

namespace fs = std::filesystem;
namespace dialogUser = zrv::test::DialogUser;

// Runs the version viewer against an installation built in a temporary folder and checks the
// fields, the module rows, the links and the exit code. The libraries copied there come from the
// folder of the running test program, found through the Linux link /proc/self/exe. SetUp lays out
// the files and points the system folder at them; a test then writes the registry values it needs
// and calls open(), in that order. The form's callbacks store the exit code and the opened
// addresses in the fixture, where the tests read them.
fs::path binFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Creates the key if needed and stores one string below LocalMachine. The handle comes back
// through k and has to be closed again.
void setMachineValue(const std::string& key, const std::string& name, const std::string& value) {
  reg::HKey k = 0;
  reg::createKey(reg::LocalMachine, key, k);
  reg::setString(k, name, value);
  reg::closeKey(k);
}

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogUser::reset();
    fs::create_directories(folder.path() / "system");
    fs::create_directories(folder.path() / "core");
    // The copy gets a .dll name with the ZRV_ prefix, by which the viewer picks files in the
    // system folder.
    fs::copy_file(binFolder() / "libZRV_Kavrin.so", folder.path() / "system" / "ZRV_Kavrin.dll");
    test::writeFile(folder.path() / "system" / "ZRV_Notes.txt", std::string(2048, 'n'));
    // Lacks the prefix and so must not show up in the rows, while the core folder lists even
    // readme.txt.
    test::writeFile(folder.path() / "system" / "other.dll", "not ours");
    fs::copy_file(binFolder() / "libZRV_Stavik.so", folder.path() / "core" / "libZRV_Stavik.so");
    test::writeFile(folder.path() / "core" / "readme.txt", std::string(10, 'r'));
    // Taken once for the four files, so that they share one date and the table can expect the same
    // text in each row.
    const auto day = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    for (const char* f : {"system/ZRV_Kavrin.dll", "system/ZRV_Notes.txt", "core/libZRV_Stavik.so", "core/readme.txt"})
      fs::last_write_time(folder.path() / f, day);
    folders::setHost(SpecialFolder::System, (folder.path() / "system").string());
  }
  void TearDown() override {
    // A test may have closed the window already, so it is unloaded only while it is still loaded.
    if (form && form->loaded()) form->unloadForm();
    folders::setHost(SpecialFolder::System, "");
    dialogUser::reset();
  }

  std::string win(const char* relative) const { return path::toWindows((folder.path() / relative).string()); }

  // The callbacks are set before loadForm, so that anything reported during loading is caught too.
  // The list of opened addresses is kept from one open() to the next; a test that opens twice
  // clears it itself.
  void open() {
    form = make<frm_Main>();
    ended = -1;
    form->onEnd = [this](int c) { ended = c; };
    form->onOpen = [this](const std::string& address) { opened.push_back(address); };
    form->loadForm();
  }

  std::vector<std::vector<std::string>> rows() {
    std::vector<std::vector<std::string>> out;
    auto items = form->lst_Modules().ListItemsObject();
    // List items count from 1. Text() is the first column and SubItems 1 to 3 are the others.
    for (int32_t i = 1; i <= items->Count(); ++i) {
      auto item = items->Item(Variant(i));
      out.push_back({item->Text(), item->SubItems(1), item->SubItems(2), item->SubItems(3)});
    }
    return out;
  }

  // Declared first and therefore destroyed last, after the registry and the folder; TearDown
  // unloads the window while both still exist.
  Ref<frm_Main> form;
  // -1 means that the program has not ended, since 0 is a real exit code.
  int ended = -1;
  std::vector<std::string> opened;
  test::ScratchRegistry registry;
  test::TempFolder folder;
};

TEST(ViewerText, VersionColumnAndAddresses) {
  // The column text starts with a blank, and a file without a version shows zeros.
  EXPECT_EQ(versionColumn("1.2"), " 1.2");
  EXPECT_EQ(versionColumn(""), " 0.0.0");
  for (const char* yes : {"http://x.de/go/core", "HTTPS://x.de"}) EXPECT_TRUE(openableAddress(yes)) << yes;
  // Only http and https with something after the slashes pass; ftp is refused here.
  for (const char* no : {"ftp://x.de", "file:///etc/passwd", "https://", "c:\\x.exe", "javascript:x"})
    EXPECT_FALSE(openableAddress(no)) << no;
}

TEST_F(Viewer, TheFieldsAndTheModuleRows) {
  setMachineValue("Software\\Talvor\\Core", "Path", win("core"));
  open();
  auto core = make<stavik::cls_CoreVersion>();
  std::string version = std::to_string(core->MAJOR()) + "." + std::to_string(core->MINOR());
  // A revision of 0 is left out: 2, 1 and 0 give 2.1, but 2, 1 and 7 give 2.1.7.
  if (core->REVISION() != 0) version += "." + std::to_string(core->REVISION());
  EXPECT_EQ(form->txt_Version().Text(), version);
  EXPECT_EQ(form->txt_BuildID().Text(), std::to_string(core->BUILD()));
  EXPECT_EQ(form->txt_Root().Text(), win("core"));

  auto files = stavik::mdl_Global::hFile();
  const std::string date = zrv::format(Variant(files->DATETIME(win("core/readme.txt"), false)), "yyyy-mm-dd");
  // Ten characters are a full yyyy-mm-dd date; without this check an empty date could match an
  // empty column.
  ASSERT_EQ(date.size(), 10u);
  auto kb = [&](const char* f) { return files->SIZEFORMAT(static_cast<double>(fs::file_size(folder.path() / f))); };
  // Sizes and versions are worked out at run time, because the copied libraries change with each
  // build.
  const std::vector<std::vector<std::string>> expected = {
      {"ZRV_Kavrin.dll", versionColumn(files->INFO(win("system/ZRV_Kavrin.dll"), 20).toString()),
       kb("system/ZRV_Kavrin.dll"), date},
      {"ZRV_Notes.txt", " 0.0.0", kb("system/ZRV_Notes.txt"), date},
      {"libZRV_Stavik.so", " " + version, kb("core/libZRV_Stavik.so"), date},
      {"readme.txt", " 0.0.0", kb("core/readme.txt"), date},
  };
  auto got = rows();
  // Both tables are sorted, so the test does not depend on the order in which the folders are
  // read.
  std::sort(got.begin(), got.end());
  auto want = expected;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(form->but_WWW().MousePointer(), 99);
  EXPECT_EQ(form->but_Update().MousePointer(), 99);
  EXPECT_EQ(forms::screenObject()->MousePointer(), 0);
  EXPECT_EQ(form->lst_Modules().ColumnHeadersObject()->Count(), 4);
}

TEST_F(Viewer, WithoutACorePathOnlyTheSystemFolder) {
  open();
  // With no core path in the registry the root field falls back to the system folder.
  EXPECT_EQ(form->txt_Root().Text(), path::folderForm(win("system")));
  auto got = rows();
  ASSERT_EQ(got.size(), 2u);
  // rfind with start 0 finds the prefix only at the very beginning of the name.
  for (const auto& row : got) EXPECT_EQ(row[0].rfind("ZRV_", 0), 0u) << row[0];
}

TEST_F(Viewer, TheUpdateLinkEndsTheProgramOnlyAfterAnAcceptedUpdate) {
  open();
  forms::TestDriver::click("frm_Main.but_Update");
  ASSERT_FALSE(dialogUser::shown().empty());
  EXPECT_EQ(dialogUser::shown().back().name, "frm_DialogUpdate") << "closed by the user without searching";
  EXPECT_EQ(ended, -1);
  // A second click right away would be a double click: a new window.
  form->unloadForm();
  ended = -1;
  open();
  // One build above the running core, so the published version counts as newer.
  zrv::test::PublishedUpdate published(make<stavik::cls_CoreVersion>()->BUILD() + 1);
  ASSERT_TRUE(published.ready()) << "minisign is needed (scripts/install-deps.sh)";
  published.publishAsTheCore();
  // The update has to be published and installed before the click, which searches for it at once.
  zrv::test::PublishedUpdate::install();
  forms::TestDriver::click("frm_Main.but_Update");
  EXPECT_EQ(published.ran(), 1);
  EXPECT_EQ(ended, 0);
}

TEST_F(Viewer, TheWebLinkOpensOnlyAnHttpAddress) {
  setMachineValue("Software\\Talvor\\Core\\Tools\\ZRV_Sorvek", "WebAddress", "https://example.org/go/core");
  open();
  EXPECT_EQ(form->but_WWW().Caption(), "https://example.org/go/core");
  forms::TestDriver::click("frm_Main.but_WWW");
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/go/core"});
  // The address is read while the window loads, so a new value needs a new window.
  form->unloadForm();
  setMachineValue("Software\\Talvor\\Core\\Tools\\ZRV_Sorvek", "WebAddress", "file:///etc/passwd");
  opened.clear();
  open();
  forms::TestDriver::click("frm_Main.but_WWW");
  EXPECT_TRUE(opened.empty());
}

TEST_F(Viewer, CommandBarOkAndHelp) {
  open();
  auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(form->findControl("bar_Buttons"));
  ASSERT_NE(bar, nullptr);
  // In small letters, while the other commands are in capitals: the case of a command must not
  // matter.
  std::string help = "dialog.help();";
  bar->EXECUTE.raise(help);
  const auto& shown = dialogUser::shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].name, "frm_DialogMessage");
  EXPECT_NE(shown[0].block->TEXT()->TEXT.find("der einzelnen Module."), std::string::npos);
  std::string other = "DIALOG.ABORT();";
  bar->EXECUTE.raise(other);
  // Abort is no command of this window, so the program goes on.
  EXPECT_EQ(ended, -1);
  std::string ok = "DIALOG.OK();";
  bar->EXECUTE.raise(ok);
  EXPECT_EQ(ended, 0);
}

TEST_F(Viewer, ClosingTheWindowEndsTheProgram) {
  open();
  forms::TestDriver::close("frm_Main");
  // Closing by the window's own button gives the same exit code as OK.
  EXPECT_EQ(ended, 0);
}

TEST_F(Viewer, HeadlessPicture) {
  setMachineValue("Software\\Talvor\\Core", "Path", win("core"));
  open();
  fs::create_directories(ZRV_VERSIONVIEWER_SCREENSHOTS);
  const std::string png = (fs::path(ZRV_VERSIONVIEWER_SCREENSHOTS) / "versionviewer-headless.png").string();
  // The window paints from the event loop, so the loop has to run for a moment before the picture
  // is taken.
  EventLoop::current().waitFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(forms::TestDriver::snapshot("frm_Main", png));
  std::cout << "version viewer window: " << png << "\n";
}

}  // namespace
}  // namespace zrv::sorvek
