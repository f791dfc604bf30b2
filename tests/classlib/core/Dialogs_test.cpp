// The error window and the file-in-use window, driven as a user would: each button's answer, the
// confirming questions of "&Ende" and "Stop!" (a "No" keeps the window up), Enter, Esc and a close
// request from outside, saving the report, and 0 when the window cannot be shown. Both windows
// are also written to PNG (screenshots/ beside the test programs) for people to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "classlib/core/Enums.h"
#include "classlib/core/Errors.h"
#include "classlib/core/frm_DialogAccess.h"
#include "classlib/core/frm_DialogError.h"
#include "platform/AppInfo.h"
#include "platform/PathMap.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {
namespace {

using forms::TestDriver;

// Resetting on both sides keeps a window left up by one test, for instance after a failed check,
// from being met by the next.
class DialogWindows : public ::testing::Test {
 protected:
  void SetUp() override { forms::resetFormsForTests(); }
  void TearDown() override { forms::resetFormsForTests(); }

  static std::string shot(const std::string& name) {
    // The folder lies beside the host folder, not inside it, and nothing here deletes it, so the
    // pictures outlast the run.
    const std::filesystem::path dir = std::filesystem::path(app::hostFolder()).parent_path() / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }
};

ErrorReport sampleReport() {
  ErrorReport r;
  r.application = "ZRV_Stavik";
  r.appPath = "C:\\Programme\\Talvor\\";
  r.code = "4000";
  // The ampersand and the two umlauts, single Windows-1252 bytes, check that the text passes
  // through a label unchanged. A hex escape swallows every hex digit after it, so the letter
  // following one must not be a to f; here they are g and t.
  r.error = "Could not write to file: Datentr\xE4ger voll & schreibgesch\xFCtzt";
  r.instruction = "12";
  r.module = "cls_File";
  r.procedure = "SAVE";
  r.source = "DATA.SAVE";
  return r;
}

TEST_F(DialogWindows, EveryButtonOfTheErrorWindowAnswersItsChoice) {
  // question: the answer given to the confirming question (0: none is asked).
  const struct {
    const char* button;
    int16_t question;
    int32_t selection;
  } cases[] = {
      {"cmd_Retry", 0, ID_ErrorHandle_Retry},  {"cmd_Ignore", 0, ID_ErrorHandle_Ignore},
      {"cmd_Abort", 0, ID_ErrorHandle_Abort},  {"cmd_Back", 0, ID_ErrorHandle_Exit},
      {"cmd_End", forms::vbYes, ID_ErrorHandle_End}, {"cmd_Stop", forms::vbYes, ID_ErrorHandle_Stop},
  };
  for (const auto& k : cases) {
    auto form = make<frm_DialogError>();
    form->fill(sampleReport());
    TestDriver d;
    const std::string path = std::string("frm_DialogError.") + k.button;
    // showModal returns only when the window is gone, so the click has to be queued before it, and
    // so does the answer to the question which that click raises.
    d.whenModal("frm_DialogError", [&](forms::Form&) { TestDriver::click(path); });
    if (k.question != 0) d.answerMsgBox(k.question);
    EXPECT_EQ(form->showModal(), k.selection) << k.button;
    // The Ref keeps the form object alive after its window is unloaded, so the choice can still be
    // read from the field.
    EXPECT_EQ(form->vSelection, k.selection) << k.button;
    EXPECT_TRUE(d.finished()) << k.button << ": " << d.failures();
    EXPECT_FALSE(form->loaded()) << k.button << ": a choice unloads the window";
    // Abort and End share the number 3, Retry and Stop the number 4, so the selection alone cannot
    // tell them apart; the confirming question does.
    if (k.question != 0) EXPECT_NE(d.lastPrompt().find("wirklich"), std::string::npos) << k.button;
  }
}

// The steps run in the order queued: click, answer No, then a second step on the same window. Had
// the No closed it, the second step would have no window to act on. Ignore is the way out because
// its number, 5, belongs to no other choice, so the result cannot stem from End (3) or Stop (4).
TEST_F(DialogWindows, ANoToTheQuestionKeepsTheErrorWindowUp) {
  for (const char* button : {"frm_DialogError.cmd_End", "frm_DialogError.cmd_Stop"}) {
    auto form = make<frm_DialogError>();
    TestDriver d;
    bool stillUp = false;
    d.whenModal("frm_DialogError", [&](forms::Form&) { TestDriver::click(button); });
    d.answerMsgBox(forms::vbNo);
    d.whenModal("frm_DialogError", [&](forms::Form& f) {
      // Read inside the step, while the window is up; 0 means that no choice has been recorded so
      // far.
      stillUp = f.Visible() && form->vSelection == 0;
      TestDriver::click("frm_DialogError.cmd_Ignore");
    });
    EXPECT_EQ(form->showModal(), ID_ErrorHandle_Ignore) << button;
    EXPECT_TRUE(stillUp) << button;
    EXPECT_TRUE(d.finished()) << button << ": " << d.failures();
  }
}

TEST_F(DialogWindows, KeysAndCloseRequestsOfTheErrorWindow) {
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*act)();
    int32_t selection;
  } cases[] = {
      {"Enter presses the default button", [] { TestDriver::keys("{ENTER}"); }, ID_ErrorHandle_Retry},
      {"Esc presses Abbruch", [] { TestDriver::keys("{ESC}"); }, ID_ErrorHandle_Abort},
      {"a close request counts as Abbruch", [] { TestDriver::close("frm_DialogError"); }, ID_ErrorHandle_Abort},
  };
  for (const auto& k : cases) {
    auto form = make<frm_DialogError>();
    TestDriver d;
    d.whenModal("frm_DialogError", [&](forms::Form&) { k.act(); });
    EXPECT_EQ(form->showModal(), k.selection) << k.what;
    EXPECT_TRUE(d.finished()) << k.what << ": " << d.failures();
  }
  auto loaded = make<frm_DialogError>();
  // Loading without showing is enough to read the window's properties, and no driver step is
  // needed because nothing turns modal.
  loaded->loadForm();
  EXPECT_FALSE(loaded->ControlBox()) << "no close box: the user picks a way on";
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(loaded->loadProblems().empty()) << loaded->loadProblems().front();
}

TEST_F(DialogWindows, TheErrorWindowShowsTheReportAndSavesIt) {
  // The process number keeps test programs running at the same time out of each other's folder;
  // leftovers under the same number are removed first.
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("zrv-dialog-error-" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / ".config");
  // Both variables point into the temporary folder, so the report does not land in the real user's
  // documents. The .config folder is left empty, so no other documents folder is named and the
  // report goes to Documents below HOME.
  test::EnvScope homeEnv("HOME", home.c_str());
  test::EnvScope configEnv("XDG_CONFIG_HOME", (home / ".config").c_str());

  auto form = make<frm_DialogError>();
  const ErrorReport r = sampleReport();
  form->fill(r);
  EXPECT_EQ(form->lab_Error().Caption(), r.error);
  EXPECT_EQ(form->lab_AppPath().Caption(), r.appPath);
  EXPECT_EQ(form->report().text(), r.text()) << "the eight labels are the report";

  TestDriver d;
  std::string status;
  // Saving leaves the window up, so the status label can be read right after the click, and the
  // next step still finds the window to photograph and leave.
  d.whenModal("frm_DialogError", [&](forms::Form& f) {
    TestDriver::click("frm_DialogError.cmd_Save");
    status = f.control<forms::Label>("lab_Saved").Caption();
  });
  d.whenModal("frm_DialogError", [&](forms::Form& f) {
    f.Refresh();
    EXPECT_TRUE(TestDriver::snapshot("frm_DialogError", shot("frm_DialogError.png")));
    TestDriver::click("frm_DialogError.cmd_Back");
  });
  EXPECT_EQ(form->showModal(), ID_ErrorHandle_Exit) << "saving chooses nothing";
  EXPECT_TRUE(d.finished()) << d.failures();
  const std::filesystem::path file = home / "Documents" / ErrorReport::kFileName;
  // Binary mode and a whole-text comparison include the line ends, which are part of the report's
  // text.
  std::ifstream in(file, std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), r.text());
  // The status names the file in Windows form, while the test opened it by its host path.
  EXPECT_NE(status.find(path::toWindows(file.string())), std::string::npos) << status;
  std::filesystem::remove_all(home);
}

// No button of this window asks back, not even cmd_Quit, so no message box answer is queued.
TEST_F(DialogWindows, EveryButtonOfTheAccessWindowAnswersItsChoice) {
  const struct {
    const char* button;
    int32_t choice;
  } cases[] = {
      {"cmd_Retry", ID_Access_Retry},
      {"cmd_Restart", ID_Access_Restart},
      {"cmd_Abort", ID_Access_Abort},
      {"cmd_Quit", ID_Access_Quit},
  };
  for (const auto& k : cases) {
    auto form = make<frm_DialogAccess>();
    TestDriver d;
    const std::string path = std::string("frm_DialogAccess.") + k.button;
    std::string caption;
    d.whenModal("frm_DialogAccess", [&](forms::Form& f) {
      // Taken while the window is up, since it has unloaded itself by the time showModal returns.
      caption = f.Caption();
      // The window looks the same for every button, so one picture, taken in the Retry pass, will
      // do.
      if (k.choice == ID_Access_Retry)
        EXPECT_TRUE(TestDriver::snapshot("frm_DialogAccess", shot("frm_DialogAccess.png")));
      TestDriver::click(path);
    });
    EXPECT_EQ(form->showModal(), k.choice) << k.button;
    EXPECT_EQ(form->vChoice, k.choice) << k.button;
    EXPECT_EQ(caption, "Zugriff verweigert!");
    EXPECT_FALSE(form->loaded()) << k.button << ": it unloads itself";
    EXPECT_TRUE(d.finished()) << k.button << ": " << d.failures();
  }
  // Esc and a close request both give up.
  for (bool byKey : {true, false}) {
    auto form = make<frm_DialogAccess>();
    TestDriver d;
    d.whenModal("frm_DialogAccess", [&](forms::Form&) {
      if (byKey)
        TestDriver::keys("{ESC}");
      else
        TestDriver::close("frm_DialogAccess");
    });
    EXPECT_EQ(form->showModal(), ID_Access_Abort) << byKey;
    EXPECT_TRUE(d.finished()) << d.failures();
  }
}

// The error window's choices run from 2 to 5, so a caller can tell 0 from an answer. The windows
// shown modelessly here stay up until TearDown resets the forms.
TEST_F(DialogWindows, ZeroWhenTheWindowCannotBeShown) {
  // Shown already (modelessly), a window cannot also be shown modally.
  auto error = make<frm_DialogError>();
  error->show(false);
  EXPECT_EQ(error->showModal(), 0);
  auto access = make<frm_DialogAccess>();
  access->show(false);
  EXPECT_EQ(access->showModal(), 0);
  EXPECT_TRUE(access->loadProblems().empty()) << access->loadProblems().front();
}

}  // namespace
}  // namespace zrv::stavik
