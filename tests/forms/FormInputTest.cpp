/*
 * Drives a form through keyboard and mouse input and checks which control gets the focus and which
 * events are raised, in which order. The fixture builds a new form from a design text and shows it
 * before a test starts, so the log may already hold focus events; tests that compare the log clear
 * it after their setup. Keys are pressed through the input functions and go to the window with the
 * focus, so the focus must be set first. Mouse tests mostly send messages straight to a window in
 * its client pixels, and one click goes through screen coordinates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {
namespace {

using testing::FormTest;
using namespace user;

// Positions and sizes are in twips, 15 to a pixel, so txtFirst at Left 1200, Top 120 stands at
// pixel 80, 8. The tests lean on details here: the label comes just before txtFirst in tab order,
// txtHidden sits between the two visible text boxes, and the & in a caption marks its access key.
constexpr const char* kKeysDesign = R"(ZRVFORM 1
Begin Form frmKeys
  Caption = "Keys"
  Width = 6000
  Height = 4500
  Begin Label lblFirst
    Caption = "&First"
    Left = 120
    Top = 120
    Width = 900
    Height = 255
    TabIndex = 0
  End
  Begin TextBox txtFirst
    Left = 1200
    Top = 120
    Width = 2400
    Height = 315
    TabIndex = 1
  End
  Begin TextBox txtHidden
    Left = 1200
    Top = 520
    Width = 2400
    Height = 315
    Visible = False
    TabIndex = 2
  End
  Begin TextBox txtSecond
    Left = 1200
    Top = 920
    Width = 2400
    Height = 315
    TabIndex = 3
  End
  Begin CommandButton cmdGo
    Caption = "&Go"
    Default = True
    Left = 1200
    Top = 3000
    Width = 1200
    Height = 375
    TabIndex = 4
  End
  Begin CommandButton cmdStop
    Caption = "Stop"
    Cancel = True
    Left = 2520
    Top = 3000
    Width = 1200
    Height = 375
    TabIndex = 5
  End
End
)";

// Logs the controls' events by name, as form code handling them would.
class KeysForm : public Form {
 public:
  KeysForm() : Form(std::string_view(kKeysDesign)) {}
  // This class has no member table of its own and answers with the one of Form.
  const ClassInfo& classInfo() const override { return Form::staticClassInfo(); }
  void connectControl(Control& c) override {
    // The name is copied into the handlers because they run long after this call has returned.
    // KeyPress is logged with its code, so Enter in txtFirst gives txtFirst_KeyPress(13).
    const std::string name = c.Name();
    handle(c.Click, [this, name] { log.push_back(name + "_Click"); });
    handle(c.GotFocus, [this, name] { log.push_back(name + "_GotFocus"); });
    handle(c.KeyPress, [this, name](int16_t& k) { log.push_back(name + "_KeyPress(" + std::to_string(k) + ")"); });
  }
  std::string focused() {
    // The test for 0 matters when no window has the focus: GetFocus then returns 0, and a label,
    // which has no window, would otherwise pass for the focused control.
    for (const Ref<Control>& c : controls())
      if (c->window() != 0 && c->window() == GetFocus()) return c->Name();
    return "";
  }
  std::vector<std::string> log;
};

class FormKeys : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    f = make<KeysForm>();
    f->show();
  }
  Ref<KeysForm> f;
};

// With txtHidden invisible and cmdStop disabled, three stops remain: txtFirst, txtSecond and
// cmdGo. Four Tabs from txtFirst therefore wrap past the end and finish on txtSecond, where the
// backward walk starts.
TEST_F(FormKeys, TabWalksTheTabOrderOverControlsThatCanTakeTheFocus) {
  EXPECT_EQ(f->focused(), "txtFirst") << "a shown form gives the focus to its first control in tab order";
  // The label has no focus, the hidden text box and a disabled button are passed over.
  f->control<CommandButton>("cmdStop").setEnabled(false);
  std::vector<std::string> forward;
  for (int i = 0; i < 4; ++i) {
    input::pressKey(VK_TAB);
    forward.push_back(f->focused());
  }
  EXPECT_EQ(forward, (std::vector<std::string>{"txtSecond", "cmdGo", "txtFirst", "txtSecond"}));
  // Shift stays down over the whole loop and is released after it; left down, it would turn the
  // later Tab around as well.
  input::keyDown(VK_SHIFT);
  std::vector<std::string> backward;
  for (int i = 0; i < 3; ++i) {
    input::pressKey(VK_TAB);
    backward.push_back(f->focused());
  }
  input::keyUp(VK_SHIFT);
  EXPECT_EQ(backward, (std::vector<std::string>{"txtFirst", "cmdGo", "txtSecond"}));
  // TabStop False leaves a control out of the walk; TabIndex reorders it.
  f->control<CommandButton>("cmdGo").setTabStop(false);
  // Moving txtSecond from 3 to 0 pushes the others up: the label goes from 0 to 1 and txtFirst
  // from 1 to 2. The Tab from txtSecond then passes over the label and lands on txtFirst.
  f->control<TextBox>("txtSecond").setTabIndex(0);
  EXPECT_EQ(f->control<Label>("lblFirst").TabIndex(), 1);
  input::pressKey(VK_TAB);
  EXPECT_EQ(f->focused(), "txtFirst");
  for (const std::string& e : f->log) EXPECT_EQ(e.find("KeyPress"), std::string::npos) << "Tab is no character: " << e;
}

// The cases share one form, so each sets the focus it needs and empties the log before its key.
// The events of a case are its clicks and characters in the order they must come.
TEST_F(FormKeys, EnterAndEscClickTheDefaultAndCancelButtons) {
  struct Case {
    UINT vk;
    const char* focusOn;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {VK_RETURN, "txtFirst", {"cmdGo_Click"}},    // Enter anywhere: the default button, no character
      {VK_ESCAPE, "txtFirst", {"cmdStop_Click"}},  // Esc: the cancel button
      {VK_RETURN, "cmdStop", {"cmdStop_Click"}},   // Enter on a button clicks that button
      {VK_SPACE, "cmdStop", {"cmdStop_KeyPress(32)", "cmdStop_Click"}},  // Space is a character first
  };
  for (const Case& c : cases) {
    SetFocus(f->control<Control>(c.focusOn).window());
    f->log.clear();
    input::pressKey(c.vk);
    std::vector<std::string> clicks;
    // Focus events are left out of the comparison, since a case is about clicks and characters
    // alone.
    for (const std::string& e : f->log)
      if (e.find("_Click") != std::string::npos || e.find("KeyPress") != std::string::npos) clicks.push_back(e);
    EXPECT_EQ(clicks, c.events) << c.focusOn << " " << c.vk;
  }
  // Without a default button Enter reaches the text box as a character.
  f->control<CommandButton>("cmdGo").setDefault(false);
  SetFocus(f->control<Control>("txtFirst").window());
  f->log.clear();
  input::pressKey(VK_RETURN);
  // The whole log is compared here, without the filter, so Enter may raise neither a click nor a
  // focus event.
  EXPECT_EQ(f->log, std::vector<std::string>{"txtFirst_KeyPress(13)"});
}

TEST_F(FormKeys, AccessKeysFocusTheControlOrTheOneAfterALabelAndClickButtons) {
  SetFocus(f->control<Control>("txtSecond").window());
  f->log.clear();
  // Alt is held while the letter is pressed, which makes it an access key rather than typed text.
  input::keyDown(VK_MENU);
  input::pressKey('F');
  input::keyUp(VK_MENU);
  EXPECT_EQ(f->focused(), "txtFirst") << "the label's access key focuses the next control in tab order";

  f->log.clear();
  input::keyDown(VK_MENU);
  input::pressKey('G');
  input::keyUp(VK_MENU);
  EXPECT_EQ(f->focused(), "cmdGo");
  // The order counts: the button has the focus before its Click runs.
  EXPECT_EQ(f->log, (std::vector<std::string>{"cmdGo_GotFocus", "cmdGo_Click"}));
}

TEST_F(FormKeys, KeyPreviewShowsTheFormTheKeysFirstAndCanSwallowThem) {
  f->setKeyPreview(true);
  // Declared before the connections whose handlers refer to it, so it is destroyed after them.
  std::vector<std::string> seen;
  ScopedConnection down = f->KeyDown.connect([&](int16_t& code, int16_t) {
    seen.push_back("form KeyDown " + std::to_string(code));
    if (code == 'X') code = 0;
  });
  ScopedConnection press = f->KeyPress.connect([&](int16_t& k) {
    seen.push_back("form KeyPress " + std::to_string(k));
    if (k == 'q') k = 'Q';
  });
  TextBox& t = f->control<TextBox>("txtFirst");
  ScopedConnection tdown = t.KeyDown.connect([&](int16_t& code, int16_t) { seen.push_back("text KeyDown " + std::to_string(code)); });
  SetFocus(t.window());
  input::keyDown('X');
  input::keyUp('X');
  input::typeText("q");
  // X has code 88; the form sets it to 0, so neither the text box's KeyDown nor a KeyPress
  // follows. The q (113) arrives as a character without a KeyDown, and the form's change to Q is
  // what the text box inserts.
  EXPECT_EQ(seen, (std::vector<std::string>{"form KeyDown 88", "form KeyPress 113"}));
  EXPECT_EQ(t.Text(), "Q") << "the form's answer is what the control gets";
}

// ---- mouse ------------------------------------------------------------------------------------

TEST_F(FormKeys, MouseCoordinatesAreInTheContainersScale) {
  std::vector<std::pair<float, float>> at;
  ScopedConnection onForm = f->MouseDown.connect([&](int16_t, int16_t, float x, float y) { at.emplace_back(x, y); });
  TextBox& t = f->control<TextBox>("txtFirst");
  ScopedConnection onText = t.MouseDown.connect([&](int16_t b, int16_t, float x, float y) {
    EXPECT_EQ(b, vbLeftButton);
    at.emplace_back(x, y);
  });
  // The messages carry client pixels of the window they are sent to, so the same point can be sent
  // again under each scale and only the reported numbers change.
  const LPARAM p = MAKELPARAM(10, 4);
  SendMessageA(f->window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
  SendMessageA(t.window(), WM_LBUTTONDOWN, MK_LBUTTON, p);
  f->setScaleMode(vbPixels);
  SendMessageA(f->window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
  SendMessageA(t.window(), WM_LBUTTONDOWN, MK_LBUTTON, p);
  f->setScaleLeft(-100);  // a user scale moves the form's origin, not a control's
  // Twice the width over the same pixels makes one pixel two units across. The height is not
  // touched, so y stays in pixels.
  f->setScaleWidth(f->ScaleWidth() * 2);
  SendMessageA(f->window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
  SendMessageA(t.window(), WM_LBUTTONDOWN, MK_LBUTTON, p);
  // In pairs of form and text box. Twips: 300 x 15 = 4500 and 10 x 15 = 150. Pixels: the numbers
  // as sent. User scale: 300 x 2 - 100 = 500 on the form, but 10 x 2 = 20 in the text box, without
  // the origin of -100.
  const std::vector<std::pair<float, float>> expected{
      {4500, 3000}, {150, 60}, {300, 200}, {10, 4}, {500, 200}, {20, 4}};
  EXPECT_EQ(at, expected);
  // The text box stays where it was; its Left reads in the new scale.
  EXPECT_FLOAT_EQ(t.Left(), 2 * 80 - 100);
}

// A label has no window, so its clicks arrive at the form's window and the form has to find the
// label under the point.
TEST_F(FormKeys, AClickOverALabelIsTheLabelsNotTheForms) {
  std::vector<std::string> log;
  ScopedConnection formClick = f->Click.connect([&] { log.push_back("form"); });
  Label& l = f->control<Label>("lblFirst");
  ScopedConnection labelClick = l.Click.connect([&] { log.push_back("label"); });
  ScopedConnection labelDbl = l.DblClick.connect([&] { log.push_back("label dbl"); });
  RECT r = l.pixelRect();
  clickWindow(f->window(), r.left + 2, r.top + 2);
  SendMessageA(f->window(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 2, r.top + 2));
  // Pixel 300, 200 is 4500, 3000 in twips, to the right of both buttons and clear of the other
  // controls, so this click is the form's own.
  clickWindow(f->window(), 300, 200);
  l.setEnabled(false);
  clickWindow(f->window(), r.left + 2, r.top + 2);
  EXPECT_EQ(log, (std::vector<std::string>{"label", "label dbl", "form"}))
      << "a disabled label takes the click without raising it";
  // And through the real input path, hit-tested on the screen.
  l.setEnabled(true);
  log.clear();
  // The label's rectangle is in client pixels of the form, while input::click takes screen
  // coordinates; ClientToScreen converts the point in place.
  POINT p{r.left + 3, r.top + 3};
  ClientToScreen(f->window(), &p);
  input::click(p.x, p.y);
  EXPECT_EQ(log, std::vector<std::string>{"label"});
}

}  // namespace
}  // namespace zrv::forms
