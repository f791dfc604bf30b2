// The self-drawn input field on a real form: its start, the signed selection under Shift moves,
// word moves, deleting, typing over a selection, scrolling to keep the caret in view, the mouse
// and the word drag, and the caret's blink through the library's queue with its clock held still.
#include <gtest/gtest.h>

#include <string>

#include "classlib/system/cls_SharedEvents.h"
#include "controls/text/ctl_Input.h"
#include "platform/Clock.h"
#include "tests/controls/TextFixture.h"

namespace zrv::kavrin::test {
namespace {

constexpr const char* kInput = "ZRV_Kavrin.ctl_Input";
constexpr int16_t kShift = 1;
constexpr int16_t kCtrl = 2;

double gInputSeconds = 0;
constexpr double kInputDay = 45000;

class InputTest : public TextControlTest {
 protected:
  void SetUp() override {
    TextControlTest::SetUp();
    gInputSeconds = 9 * 3600;
    clock::setSource({[] { return Date{kInputDay + gInputSeconds / 86400.0}; }, {}});
  }
  void TearDown() override {
    clock::resetSource();
    TextControlTest::TearDown();
  }
  ctl_Input& field(Ref<forms::Form>& f, double width = 120) {
    f = pixelForm("frmInput", {{kInput, "inpTest", 10, 10, width, 22, {}}});
    return f->control<ctl_Input>("inpTest");
  }
  static void key(ctl_Input& c, int16_t code, int16_t shift = 0) { c.UserControl_KeyDown(code, shift); }
  static void type(ctl_Input& c, const std::string& text) {
    for (char ch : text) {
      int16_t k = static_cast<int16_t>(static_cast<unsigned char>(ch));
      c.UserControl_KeyPress(k);
    }
  }
};

TEST_F(InputTest, ShiftMovesGrowASignedSelectionFromTheAnchor) {
  Ref<forms::Form> f;
  auto& c = field(f);
  EXPECT_EQ(c.text(), "Hallo Welt");
  EXPECT_EQ(c.caret(), 10);
  key(c, 36, kShift);  // Shift+Home from the end
  EXPECT_EQ(c.caret(), 0);
  EXPECT_EQ(c.selection(), 10);
  EXPECT_EQ(c.selectedText(), "Hallo Welt");
  key(c, 39, kShift);
  EXPECT_EQ(c.caret(), 1);
  EXPECT_EQ(c.selection(), 9) << "the anchor stays at the end";
  type(c, "X");
  EXPECT_EQ(c.text(), "HX") << "typing replaces the selection";
  EXPECT_EQ(c.caret(), 2);
  EXPECT_EQ(c.selection(), 0);
  key(c, 37, kShift);
  key(c, 37, kShift);
  EXPECT_EQ(c.selection(), 2);
  key(c, 35);  // End without Shift clears it
  EXPECT_EQ(c.caret(), 2);
  EXPECT_EQ(c.selection(), 0);
}

TEST_F(InputTest, WordMovesStopAfterTheSpace) {
  Ref<forms::Form> f;
  auto& c = field(f);
  struct Case {
    int32_t from;
    int16_t code;
    int32_t to;
  } cases[] = {{10, 37, 6}, {6, 37, 0}, {2, 39, 6}, {5, 39, 6}, {6, 39, 10}, {10, 39, 10}, {0, 37, 0}, {7, 37, 6}};
  for (const Case& k : cases) {
    key(c, 36);
    for (int32_t i = 0; i < k.from; ++i) key(c, 39);
    ASSERT_EQ(c.caret(), k.from);
    key(c, k.code, kCtrl);
    EXPECT_EQ(c.caret(), k.to) << "from " << k.from << " key " << k.code;
  }
}

TEST_F(InputTest, DeletingTakesTheSelectionOnlyOrOneCharacter) {
  Ref<forms::Form> f;
  auto& c = field(f);
  key(c, 37, kShift);
  key(c, 37, kShift);  // "lt" selected, caret before it
  EXPECT_EQ(c.selection(), 2);
  int16_t back = 8;
  c.UserControl_KeyPress(back);
  EXPECT_EQ(c.text(), "Hallo We");
  EXPECT_EQ(c.caret(), 8);
  c.UserControl_KeyPress(back);
  EXPECT_EQ(c.text(), "Hallo W");
  key(c, 36);
  c.UserControl_KeyPress(back);
  EXPECT_EQ(c.text(), "Hallo W") << "nothing before the caret";
  key(c, 46);
  EXPECT_EQ(c.text(), "allo W");
  key(c, 35);
  key(c, 46);
  EXPECT_EQ(c.text(), "allo W") << "nothing after the end";
  key(c, 36, kShift);  // a selection to the left of the caret (negative from the anchor's side)
  key(c, 35);
  key(c, 37, kShift);
  EXPECT_EQ(c.selection(), 1);
  key(c, 46);
  EXPECT_EQ(c.text(), "allo ");
}

TEST_F(InputTest, TheTextScrollsSoTheCaretStaysTwoPixelsInside) {
  Ref<forms::Form> f;
  auto& c = field(f, 80);
  c.UserControl_GotFocus();
  type(c, " und noch viel mehr Text dahinter");
  const int32_t w = static_cast<int32_t>(c.ScaleWidth());
  EXPECT_GT(c.scroll(), 0);
  EXPECT_EQ(c.caretX(), w - 2);
  key(c, 36);
  EXPECT_EQ(c.caretX(), 2);
  EXPECT_EQ(c.scroll(), 0);
  key(c, 35);
  EXPECT_EQ(c.caretX(), w - 2);
  // With the focus the caret is drawn; without it the column stays white.
  EXPECT_EQ(pixelOf(c, c.caretX(), 10), 0u);
  c.UserControl_LostFocus();
  EXPECT_EQ(pixelOf(c, c.caretX(), 10), 0xFFFFFFu);
  EXPECT_EQ(pixelOf(c, 0, 0), 0x808080u) << "the grey frame";
}

TEST_F(InputTest, TheMouseSetsTheCaretDragsASelectionAndADoubleClickTakesAWord) {
  Ref<forms::Form> f;
  auto& c = field(f, 160);
  c.UserControl_GotFocus();
  auto xAfter = [&](int chars) {
    return static_cast<float>(c.drawSurface().textWidth(c.text().substr(0, static_cast<size_t>(chars))) + 2);
  };
  c.UserControl_MouseDown(1, 0, xAfter(2) - 1, 10);  // the right half of the second letter
  EXPECT_EQ(c.caret(), 2);
  c.UserControl_MouseDown(1, 0, xAfter(2) + 1, 10);  // the left half of the third
  EXPECT_EQ(c.caret(), 2);
  c.UserControl_MouseDown(1, 0, 0, 10);
  EXPECT_EQ(c.caret(), 0);
  c.UserControl_MouseDown(1, 0, 150, 10);
  EXPECT_EQ(c.caret(), 10);
  // Dragging extends from where the button went down.
  c.UserControl_MouseDown(1, 0, xAfter(1) + 1, 10);
  c.UserControl_MouseMove(1, 0, xAfter(4) + 1, 10);
  EXPECT_EQ(c.caret(), 4);
  EXPECT_EQ(c.selectedText(), "all");
  c.UserControl_MouseUp(1, 0, xAfter(4) + 1, 10);
  // A double click in "Welt" selects it, without the space before it.
  c.UserControl_MouseDown(1, 0, xAfter(8) + 1, 10);
  c.UserControl_DblClick();
  EXPECT_TRUE(c.wordDrag());
  EXPECT_EQ(c.selectedText(), "Welt");
  c.UserControl_MouseUp(1, 0, xAfter(8) + 1, 10);
  EXPECT_FALSE(c.wordDrag());
  // In "Hallo " the space after the word stays out.
  c.UserControl_MouseDown(1, 0, xAfter(2) + 1, 10);
  c.UserControl_DblClick();
  EXPECT_EQ(c.selectedText(), "Hallo");
}

TEST_F(InputTest, TheCaretBlinksEveryHalfSecondThroughTheQueueWhileFocused) {
  Ref<forms::Form> f;
  auto& c = field(f);
  auto queue = mdl_GlobalExtern::hSharedEvents();
  c.UserControl_LostFocus();  // the field took the focus when the form was shown
  tick();
  const int32_t before = queue->count();
  c.UserControl_GotFocus();
  EXPECT_TRUE(c.focused());
  EXPECT_EQ(queue->count(), before + 1) << "the repeating BLINK entry";
  const int32_t x = c.caretX();
  EXPECT_EQ(pixelOf(c, x, 10), 0u);
  tick();  // the first pass sees it
  gInputSeconds += 0.51;  // the clock runs through a serial date: a hair over the interval
  tick();
  EXPECT_TRUE(c.blinkPhase());
  EXPECT_EQ(pixelOf(c, x, 10), 0xFFFFFFu) << "inverted away";
  gInputSeconds += 0.25;
  tick();
  EXPECT_TRUE(c.blinkPhase()) << "not yet";
  gInputSeconds += 0.26;
  tick();
  EXPECT_FALSE(c.blinkPhase());
  EXPECT_EQ(pixelOf(c, x, 10), 0u) << "back";
  c.UserControl_LostFocus();
  EXPECT_EQ(queue->count(), before);
  gInputSeconds += 2;
  tick();
  EXPECT_FALSE(c.blinkPhase()) << "no blinking without the focus";
  // Leaving the form removes whatever the field still had queued.
  c.UserControl_GotFocus();
  EXPECT_EQ(queue->count(), before + 1);
  c.UserControl_Terminate();
  EXPECT_EQ(queue->count(), before);
}

}  // namespace
}  // namespace zrv::kavrin::test
