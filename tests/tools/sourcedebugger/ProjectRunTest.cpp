// The source debugger run through its window: the folder chosen in the folder dialog,
// the files written into "Converted\", the messages and the exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "classlib/data/cls_Collection.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolFiles.h"
#include "tools/sourcedebugger/DebuggerForm.h"
#include "tests/support/DialogUser.h"
#include "tests/support/FolderUser.h"

namespace zrv::urvane {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;
// What the developer does on the next folder dialog: looks at its block, then goes to the folder
// and confirms it, or leaves the dialog when the folder is empty.
void chooseFolder(const std::string& pFolder, std::function<void(stavik::cls_Connect&)> pLook = nullptr) {
  zrv::test::DialogUser::answer([pFolder, pLook](forms::Form& f, stavik::cls_Connect& block) {
    if (pLook) pLook(block);
    if (pFolder.empty()) zrv::test::FolderUser::press(f, 'A');
    else zrv::test::FolderUser::choose(f, pFolder);
  });
}

class SourceDebuggerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    zrv::test::DialogUser::reset();
    project = folder.path() / "Projekt";
    fs::copy(ZRV_SOURCEDEBUGGER_FIXTURES "/project", project, fs::copy_options::recursive);
    // The developer's code base, which the folder dialog starts in.
    reg::HKey key = 0;
    reg::createKey(reg::CurrentUser, "Software\\Talvor\\Core\\Settings", key);
    const std::string base = path::toWindows(folder.path().string()) + "\\";
    reg::setString(key, "Basepath", base);
    reg::closeKey(key);
  }
  void TearDown() override {
    zrv::test::DialogUser::reset();
  }

  std::string projectFolder() const { return path::toWindows(project.string()) + "\\"; }

  // One start of the program; its exit code.
  int run(const std::function<void(frm_Main&)>& onLoaded = nullptr) {
    auto form = make<frm_Main>();
    int code = -1;
    form->onEnd = [&](int c) { code = c; };
    if (onLoaded) form->onRow = [&] { onLoaded(*form); };
    form->loadForm();
    form->unloadForm();
    return code;
  }

  test::ScratchRegistry registry;
  test::TempFolder folder;
  test::MessageBoxRecorder boxes;
  fs::path project;
};

TEST_F(SourceDebuggerRun, WritesTheDebugProjectByteForByte) {
  std::string preset;
  chooseFolder(projectFolder(), [&](stavik::cls_Connect& block) { preset = block.FILE()->ITEMS()->ITEM(1); });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(preset, path::toWindows(folder.path().string()) + "\\");
  EXPECT_EQ(zrv::test::DialogUser::last("frm_DialogFolder")->DIALOG()->TITLE,
            "Ordner f\xFCr Konvertierung w\xE4hlen");
  EXPECT_EQ(boxes.take(), std::vector<std::string>{"Fertig!"});
  EXPECT_EQ(boxes.boxes.size(), 0u);

  const fs::path converted = project / "Converted";
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(converted)) written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"Projekt.vbp", "frm_Main.frm", "frm_Main.frx", "mdl_Log_ERR.bas",
                                               "mdl_Tools.bas", "mdl_Tools_err.bas"}));
  for (const std::string& name : written) {
    EXPECT_EQ(readFile(converted / name), readFile(fs::path(ZRV_SOURCEDEBUGGER_FIXTURES "/expected") / name)) << name;
  }
  // Companions, the project and the "_err" module are copies.
  for (const char* name : {"Projekt.vbp", "frm_Main.frx", "mdl_Tools_err.bas"})
    EXPECT_EQ(readFile(converted / name), readFile(project / name)) << name;
  EXPECT_FALSE(fs::exists(project / "sub" / "Converted"));

  // Converting the converted project again changes no procedure: each file only gains the empty
  // line that its final line end adds.
  chooseFolder(path::toWindows(converted.string()) + "\\");
  EXPECT_EQ(run(), 0);
  for (const char* name : {"frm_Main.frm", "mdl_Tools.bas", "mdl_Log_ERR.bas"})
    EXPECT_EQ(readFile(converted / "Converted" / name), readFile(converted / name) + "\r\n") << name;
}

TEST_F(SourceDebuggerRun, ACancelledDialogWritesNothing) {
  chooseFolder("");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(boxes.take().empty());
  EXPECT_FALSE(fs::exists(project / "Converted"));
}

TEST_F(SourceDebuggerRun, ABadHeaderStopsTheRunWithoutWritingTheFile) {
  writeFile(project / "mdl_Bad.bas", "Attribute VB_Name = \"mdl_Bad\"\r\nSub hBad())\r\nEnd Sub\r\n");
  chooseFolder(projectFolder());
  EXPECT_EQ(run(), 1);
  const std::vector<std::string> said = boxes.take();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("Sub hBad())"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("mdl_Bad.bas"), std::string::npos) << said[0];
  // Files before it in the run remain; the bad one and those after it are not written.
  EXPECT_TRUE(fs::exists(project / "Converted" / "frm_Main.frm"));
  EXPECT_FALSE(fs::exists(project / "Converted" / "mdl_Bad.bas"));
}

TEST_F(SourceDebuggerRun, AFileThatCannotBeWrittenIsReportedAndSkipped) {
  // A read-only file in the way is refused by its attribute, also to a superuser.
  fs::create_directories(project / "Converted");
  writeFile(project / "Converted" / "mdl_Tools.bas", "old");
  fs::permissions(project / "Converted" / "mdl_Tools.bas", fs::perms::owner_read);
  chooseFolder(projectFolder());
  EXPECT_EQ(run(), 1);
  const std::vector<std::string> said = boxes.take();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[0].find("mdl_Tools.bas"), std::string::npos) << said[0];
  EXPECT_EQ(said[1], "Fertig!");
  EXPECT_EQ(readFile(project / "Converted" / "mdl_Tools.bas"), "old");
  // The files after it were still handled.
  EXPECT_TRUE(fs::exists(project / "Converted" / "mdl_Log_ERR.bas"));
  fs::permissions(project / "Converted" / "mdl_Tools.bas", fs::perms::owner_all);
}

TEST_F(SourceDebuggerRun, AFileThatCannotBeCopiedIsReportedAndSkipped) {
  // A folder where the companion's copy should go.
  fs::create_directories(project / "Converted" / "frm_Main.frx");
  chooseFolder(projectFolder());
  EXPECT_EQ(run(), 1);
  const std::vector<std::string> said = boxes.take();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[0].find("frm_Main.frx"), std::string::npos) << said[0];
  EXPECT_EQ(said[1], "Fertig!");
  EXPECT_TRUE(fs::is_directory(project / "Converted" / "frm_Main.frx"));
  // The files after it were still handled.
  EXPECT_TRUE(fs::exists(project / "Converted" / "Projekt.vbp"));
  EXPECT_TRUE(fs::exists(project / "Converted" / "mdl_Tools.bas"));
}

TEST_F(SourceDebuggerRun, AFileThatCannotBeReadIsReportedAndSkipped) {
  // A module whose name leads nowhere.
  fs::create_symlink(project / "gone.txt", project / "mdl_Gone.bas");
  chooseFolder(projectFolder());
  EXPECT_EQ(run(), 1);
  const std::vector<std::string> said = boxes.take();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[0].find("mdl_Gone.bas"), std::string::npos) << said[0];
  EXPECT_EQ(said[1], "Fertig!");
  EXPECT_FALSE(fs::exists(project / "Converted" / "mdl_Gone.bas"));
  EXPECT_TRUE(fs::exists(project / "Converted" / "mdl_Tools.bas"));
}

TEST_F(SourceDebuggerRun, HeadlessPictureDuringAConversion) {
  chooseFolder(projectFolder());
  fs::create_directories(ZRV_SOURCEDEBUGGER_SCREENSHOTS);
  const std::string png = (fs::path(ZRV_SOURCEDEBUGGER_SCREENSHOTS) / "sourcedebugger-headless.png").string();
  bool pictured = false;
  std::string labels;
  EXPECT_EQ(run([&](frm_Main& f) {
              if (pictured || f.lab_Proc().Caption() != "Private Sub cmd_OK_Click()") return;
              labels = f.lab_File().Caption() + " | " + f.lab_Row().Caption() + " | " + f.lab_Pos().Caption();
              pictured = forms::TestDriver::snapshot("frm_Main", png);
            }),
            0);
  EXPECT_TRUE(pictured);
  // The row label counts on from the header's line (20) by one per body line.
  EXPECT_EQ(labels, "frm_Main.frm | 21 | 1 / 15");
  std::cout << "source debugger window: " << png << "\n";
}

}  // namespace
}  // namespace zrv::urvane
