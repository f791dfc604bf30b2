// The update-tag editor's test fixture: one window started with a command line, the dialogs it
// showed (the file and text forms, the messages and the progress window, all the dialog
// library's own), program files that carry a version block, tag files in each form.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/system/VersionInfo.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/system/VersionFixtures.h"
#include "tests/support/DialogUser.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolFiles.h"
#include "tools/tageditor/TagEditorForm.h"

namespace zrv::prelton::test {

namespace fs = std::filesystem;
namespace dialogUser = zrv::test::DialogUser;

// One dialog the editor showed: its form, text and title.
struct Shown {
  std::string form;
  std::string text;
  std::string title;
};

class TagEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetDialogs();
  }
  void TearDown() override {
    if (form && form->loaded()) {
      form->vChanged = false;
      form->unloadForm();
    }
    form.reset();
    resetDialogs();
  }

  // Starts the window with this command line; the exit code is kept when the start ended it.
  frm_AppMain& start(const std::string& command = "") {
    if (form && form->loaded()) {
      form->vChanged = false;
      form->unloadForm();
    }
    form = make<frm_AppMain>();
    form->vCommand = command;
    form->vCommandGiven = true;
    exitCode = -1;
    form->onEnd = [this](int code) { exitCode = code; };
    form->loadForm();
    // As the program does: a start that did not end the program shows the window.
    if (form->loaded() && !form->ended()) form->show();
    return *form;
  }

  // A file of the temporary folder by its Windows name.
  std::string win(const std::string& name) const { return path::toWindows(folder.file(name)); }
  std::string host(const std::string& name) const { return folder.file(name); }

  // A program file whose version block gives this version.
  void program(const std::string& name, const std::string& version) {
    fs::create_directories(fs::path(folder.file(name)).parent_path());
    zrv::test::writeFile(folder.file(name),
                         zrv::test::peWithVersionBlock(stavik::versioninfo::makeBlock(version, version, "Fixture")));
  }

  // A tag with every field set, as a test's starting point.
  static Ref<stavik::cls_AppUpdateTag> sampleTag() {
    auto t = make<stavik::cls_AppUpdateTag>();
    t->NAME = "Sample Tool";
    t->letID("SAMPLE");
    t->ICON = "Ico\\16\\Sample.ico";
    t->TEXT = "Long text";
    t->DESCRIPTION = "A sample";
    t->MAJOR = 2;
    t->MINOR = 1;
    t->REVISION = 7;
    t->BUILD = 33;
    t->DATETIME = Date{38841.5};  // 2006-05-04 12:00
    t->SIZE = 4096;
    t->DOWNLOADURL = "http://example.org/sample.zip";
    t->TAGURL = "http://example.org/sample.xml";
    t->UPDATEURL = "https://example.org/";
    t->NEEDCORE = 120;
    t->NEEDINTERFACE = 5;
    t->BUILDTERM = "MAJOR*100+MINOR";
    t->RELATEDEXE = "C:\\bin\\sample.exe";
    t->RELATEDXML = "C:\\tags\\sample.xml";
    t->RELATEDPACKAGE = "C:\\pkg\\sample.zip";
    t->RELATEDINTERFACE = "C:\\tags\\iface.zrv-udt";
    return t;
  }

  std::string field(const char* name) { return form->txt(name).Text(); }
  // A click on a field button as the user makes it. A click elsewhere first, so that two presses
  // of one button in a row are two clicks and not a double click.
  void press(const std::string& button) {
    forms::TestDriver::click("frm_AppMain.lab_Section1");
    forms::TestDriver::click("frm_AppMain." + button);
  }

  // Forgets the dialogs shown and the answers queued.
  static void resetDialogs() { dialogUser::reset(); }
  // Every dialog shown modally since the last reset, in order.
  static std::vector<Shown> shown() {
    std::vector<Shown> out;
    for (const auto& f : dialogUser::shown())
      out.push_back({f.name, f.block ? f.block->TEXT()->TEXT : std::string(),
                     f.block ? f.block->DIALOG()->TITLE : std::string()});
    return out;
  }
  // The bar of the progress window while it shows; -1 when none shows (reading a control of the
  // unloaded window would load it again, with its bar at 0).
  static double progressValue() {
    const ObjectRef w = dialogUser::lastWindow("frm_DialogProcess");
    if (!w || !dynamic_cast<forms::Form&>(*w).loaded()) return -1;
    return dispatch::get(dispatch::get(w, "bar").toObject(), "ValueCur").toDouble();
  }
  // The texts of the messages shown (message and long-text forms).
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const Shown& s : shown())
      if (s.form == "frm_DialogMessage" || s.form == "frm_DialogText") out.push_back(s.text);
    return out;
  }
  // The user answers the next message with this button (6 Yes, 7 No, 2 Cancel).
  static void answerMessage(int32_t button) { dialogUser::choose(button); }
  // The file window: the name typed and OK, or Abort.
  static void chooseFile(const std::string& file) { dialogUser::chooseFile(file); }
  static void cancelDialog() { dialogUser::chooseFile(""); }

  zrv::test::ScratchRegistry registry;
  zrv::test::TempFolder folder;
  Ref<frm_AppMain> form;
  int exitCode = -1;
};

}  // namespace zrv::prelton::test
