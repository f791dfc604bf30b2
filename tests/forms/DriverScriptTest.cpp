/*
 * Exercises the driver that operates forms from text steps: a script is read into steps, the steps
 * are queued before a form exists, and the modal loop then runs until they finish or give up.
 * frmScript supplies the targets and records what reached it; its Ask button opens frmAsk modally,
 * so a step must also work inside a nested loop. The last test uses no script and checks how
 * message boxes and modal forms are answered in headless mode. Headless answers and the first-form
 * hook are set outside any form, so the fixture clears both before the forms are reset.
 */
#include "platform/forms/DriverScript.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/forms/MessageBox.h"
#include "platform/forms/Menu.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/forms/FormFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::forms {

namespace {

constexpr const char* kScriptDesign = R"(ZRVFORM 1
Begin Form frmScript
  Caption = "Script"
  Width = 4800
  Height = 3000
  Begin Menu mnuFile
    Caption = "&File"
    Begin Menu mnuFileHello
      Caption = "&Hello"
    End
  End
  Begin CommandButton cmdCount
    Caption = "&Count"
    Left = 120
    Top = 120
    Width = 1200
    Height = 375
  End
  Begin CommandButton cmdAsk
    Caption = "Ask"
    Left = 1500
    Top = 120
    Width = 1200
    Height = 375
  End
  Begin TextBox txtName
    Left = 120
    Top = 600
    Width = 2400
    Height = 315
  End
End
)";

constexpr const char* kAskDesign = R"(ZRVFORM 1
Begin Form frmAsk
  Caption = "Ask"
  Width = 3600
  Height = 1800
  Begin Label lblQuestion
    Caption = "Go on?"
    Left = 120
    Top = 120
    Width = 2000
    Height = 255
  End
  Begin CommandButton cmdYes
    Caption = "&Ja"
    Left = 120
    Top = 500
    Width = 1200
    Height = 375
  End
  Begin CommandButton cmdNo
    Caption = "Nein"
    Left = 1500
    Top = 500
    Width = 1200
    Height = 375
  End
End
)";

// Modal question whose outcome stays in public fields, so a caller that holds the reference can
// read it after show(true) returns, when the form is already unloaded. The constructor flag
// decides whether cmdNo becomes the Default button on load, which is the difference the headless
// test depends on.
class frmAsk : public Form {
  ZRV_OBJECT(frmAsk)
 public:
  explicit frmAsk(bool withDefault) : Form(kAskDesign), withDefault_(withDefault) {}
  std::string answer = "none";
  // Stays -1 until an unload is requested; then it holds the mode passed to Form_QueryUnload,
  // which tells a close from code apart from one by the close box.
  int16_t closedBy = -1;
  void Form_Load() override {
    if (withDefault_) control<CommandButton>("cmdNo").setDefault(true);
  }
  void Form_QueryUnload(int16_t& /*Cancel*/, int16_t UnloadMode) override { closedBy = UnloadMode; }
  void connectControl(Control& c) override {
    if (c.Name() == "cmdYes" || c.Name() == "cmdNo")
      handle(c.Click, [this, name = c.Name()] {
        // The name was captured by value, so the handler does not depend on the reference c. The
        // answer is stored before unloadForm, so it is in place once the modal show returns.
        answer = name;
        unloadForm(vbFormCode);
      });
  }

 private:
  bool withDefault_;
};
ZRV_CLASS(frmAsk, "DriverScriptTest", ClassKind::NotCreatable, "") { declareFormMembers(c); }

class frmScript : public Form {
  ZRV_OBJECT(frmScript)
 public:
  frmScript() : Form(kScriptDesign) {}
  int counted = 0;
  int hello = 0;
  std::string asked;
  void connectControl(Control& c) override {
    if (c.Name() == "cmdCount") handle(c.Click, [this] { ++counted; });
    if (c.Name() == "mnuFileHello") handle(c.Click, [this] { ++hello; });
    if (c.Name() == "cmdAsk")
      handle(c.Click, [this] {
        // The local reference keeps frmAsk alive past its unloading, so its answer can still be
        // read. While show(true) waits, this click handler has not returned, so the step that
        // presses the button has to run from the inner loop.
        auto ask = make<frmAsk>(false);
        ask->show(true);
        asked = ask->answer;
      });
  }
};
ZRV_CLASS(frmScript, "DriverScriptTest", ClassKind::NotCreatable, "") { declareFormMembers(c); }

class DriverScriptTest : public testing::FormTest {
 protected:
  void TearDown() override {
    setHeadlessAnswers(false);
    setFirstFormHook(nullptr);
    FormTest::TearDown();
  }
};

// Comment and blank lines yield no step, leading blanks and a CR before the line feed are dropped,
// and the extra blanks between a target and its text are not part of the text.
TEST_F(DriverScriptTest, StepsAreRead) {
  const auto steps = parseDriverScript(
      "# a comment\n"
      "\n"
      "click frmScript.cmdCount\n"
      "  type frmScript.txtName   M\xC3\xBCller und Sohn\r\n"
      "keys {END}\n"
      "menu frmScript.mnuFile.mnuFileHello\n"
      "button &Ausf\xC3\xBChren\n"
      "snapshot frmScript /tmp/x.png\n"
      "close frmScript\n");
  ASSERT_TRUE(steps);
  // Targets come out in the single-byte code page: the UTF-8 pair C3 BC in the script becomes the
  // one byte FC.
  const std::vector<std::pair<DriverStep::Kind, std::string>> expected = {
      {DriverStep::Click, "frmScript.cmdCount"},
      {DriverStep::Type, "frmScript.txtName"},
      {DriverStep::Keys, "{END}"},
      {DriverStep::Menu, "frmScript.mnuFile.mnuFileHello"},
      {DriverStep::Button, "&Ausf\xFChren"},
      {DriverStep::Snapshot, "frmScript"},
      {DriverStep::Close, "frmScript"},
  };
  ASSERT_EQ(steps->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*steps)[i].kind, expected[i].first) << i;
    EXPECT_EQ((*steps)[i].target, expected[i].second) << i;
  }
  // Only type and snapshot are checked for a second part: the text to enter, with its inner blanks
  // kept, and the file to write.
  EXPECT_EQ((*steps)[1].text, "M\xFCller und Sohn");
  EXPECT_EQ((*steps)[5].text, "/tmp/x.png");

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"jump frmScript\n", "line 1: unknown step \"jump\""},
      {"\nclick\n", "line 2: \"click\" names nothing"},
      {"snapshot frmScript\n", "line 1: snapshot names no file"},
  };
  for (const auto& b : bad) {
    std::string error;
    EXPECT_FALSE(parseDriverScript(b.text, &error)) << b.text;
    EXPECT_EQ(error, b.error);
  }
}

TEST_F(DriverScriptTest, EveryStepKindRunsOnceItsTargetIsThere) {
  zrv::test::TempFolder folder;
  const std::string picture = folder.file("script.png");
  // "button ja" has to find the button captioned "&Ja", so the access-key mark and letter case do
  // not matter in the match.
  auto steps = parseDriverScript(
      "click frmScript.cmdCount\n"
      "type frmScript.txtName M\xC3\xBCller\n"
      "keys {HOME}X\n"
      "menu frmScript.mnuFile.mnuFileHello\n"
      "click frmScript.cmdAsk\n"
      "button ja\n"
      "snapshot frmScript " + picture + "\n"
      "close frmScript\n");
  ASSERT_TRUE(steps);
  std::vector<std::string> gaveUp;
  // Queued before frmScript is made, so the first step has to wait until its target turns up.
  queueDriverScript(*steps, [&](const std::string& what) { gaveUp.push_back(what); });
  auto form = make<frmScript>();
  form->show();
  // Stopping on either outcome keeps a step that gives up from hanging the test; the closing step
  // is what unloads the form in the good case.
  ModalLoop::runUntil([&] { return !form->loaded() || !gaveUp.empty(); });
  EXPECT_TRUE(gaveUp.empty());
  EXPECT_EQ(form->counted, 1);
  EXPECT_EQ(form->hello, 1);
  EXPECT_EQ(form->asked, "cmdYes");
  EXPECT_TRUE(std::filesystem::file_size(picture) > 100);
  EXPECT_FALSE(form->loaded());
}

TEST_F(DriverScriptTest, AStepThatWaitsTooLongGivesUp) {
  std::vector<std::string> gaveUp;
  // The form does appear but has no cmdMissing, so the 100 ms limit expires and the callback
  // receives the step's target as its text.
  queueDriverScript({{DriverStep::Click, "frmScript.cmdMissing", ""}},
                    [&](const std::string& what) { gaveUp.push_back(what); }, std::chrono::milliseconds(100));
  auto form = make<frmScript>();
  form->show();
  ModalLoop::runUntil([&] { return !gaveUp.empty(); });
  EXPECT_EQ(gaveUp, std::vector<std::string>{"frmScript.cmdMissing"});
}

// With an empty callback, giving up ends the process. EXPECT_EXIT runs the block in a child
// process, and the loop's condition stays false there, so only the driver can end it.
TEST_F(DriverScriptTest, GivingUpEndsTheProgramWithCodeTwo) {
  EXPECT_EXIT(
      {
        queueDriverScript({{DriverStep::Button, "Weiter", ""}}, {}, std::chrono::milliseconds(50));
        auto form = make<frmScript>();
        form->show();
        ModalLoop::runUntil([] { return false; });
      },
      ::testing::ExitedWithCode(2), "gave up waiting for Weiter");
}

TEST_F(DriverScriptTest, HeadlessAnswersWithNothingQueued) {
  setHeadlessAnswers(true);
  // With vbDefaultButton2 the second button of Yes/No is the answer, No; without it the first one
  // is, Yes.
  EXPECT_EQ(MsgBox("Weiter?", vbYesNo | vbDefaultButton2), vbNo);
  EXPECT_EQ(MsgBox("Weiter?", vbYesNo), vbYes);
  EXPECT_EQ(MsgBox("Fertig"), vbOK);

  auto withDefault = make<frmAsk>(true);
  // No step is queued, yet the modal show returns: the Default button's click handler runs, which
  // sets the answer and unloads with vbFormCode.
  withDefault->show(true);
  EXPECT_EQ(withDefault->answer, "cmdNo");
  EXPECT_EQ(withDefault->closedBy, vbFormCode);
  // Without a Default button the form is closed unconfirmed, as by its close box.
  auto without = make<frmAsk>(false);
  without->show(true);
  EXPECT_EQ(without->answer, "none");
  EXPECT_EQ(without->closedBy, vbFormControlMenu);
}

}  // namespace
}  // namespace zrv::forms
