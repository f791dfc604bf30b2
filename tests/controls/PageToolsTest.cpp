// The property pages' shared helpers on real combo and list boxes: the numbered entries and their
// values, the fillers, the boxes, the picture dialog cancelled, and the screen fonts asked once.
#include <gtest/gtest.h>

#include <string>

#include "controls/foundation/PageTools.h"
#include "platform/Dispatch.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

// Runs the mdl_Tools and mdl_Screen helpers against the boxes of a form built from this text
// description. SetUp shows a new form for each test, box() hands out one of its controls as an
// object reference, and results are read back by property name (ListIndex, Text, ListCount).
// Message boxes and the file dialog are modal, so their answers have to be registered with a
// TestDriver before the helper that opens them is called.
constexpr const char* kBoxes = R"(ZRVFORM 1
Begin Form frmBoxes
  Width = 4800
  Height = 3600
  Begin ComboBox cboStyle
    Left = 120
    Top = 120
    Width = 3000
    Height = 315
  End
  Begin ComboBox cboFactor
    Left = 120
    Top = 600
    Width = 3000
    Height = 315
  End
  Begin ListBox lstDesign
    Left = 120
    Top = 1080
    Width = 3000
    Height = 1200
  End
End
)";

class PageTools : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    form = make<forms::Form>(std::string(kBoxes));
    form->show();
  }
  // Gives the reference the helpers take, so one helper serves combo and list boxes alike.
  ObjectRef box(const char* name) { return form->control<forms::Control>(name).self(); }
  static int32_t index(const ObjectRef& b) { return dispatch::get(b, "ListIndex").toLong(); }

  Ref<forms::Form> form;
};

TEST_F(PageTools, EntriesGiveTheirNumberOrTheirPosition) {
  const ObjectRef style = box("cboStyle");
  const ObjectRef factor = box("cboFactor");
  const ObjectRef design = box("lstDesign");
  mdl_Tools::hFillBorderStyles(style);
  mdl_Tools::hFillPictureFactors(factor);
  mdl_Tools::hFillDesigns(design);

  EXPECT_EQ(mdl_Tools::hListValue(style), 0) << "no text yet";
  // ListIndex counts from zero: 7 is the eighth entry, and its value 70 comes from the digits
  // before the colon.
  dispatch::let(style, "ListIndex", Variant(int32_t{7}));
  EXPECT_EQ(dispatch::get(style, "Text").toString(), "70: Runder Knopf");
  EXPECT_EQ(mdl_Tools::hListValue(style), 70);
  dispatch::let(factor, "ListIndex", Variant(int32_t{2}));
  EXPECT_EQ(mdl_Tools::hListValue(factor), 2) << "\"0,5\" has no colon: its position";

  // Row order matters, because an unchanged selection is the one the row before left: 99 keeps the
  // 3, and design's 7 keeps the 2.
  const struct {
    ObjectRef list;
    int32_t value;
    int32_t selected;
  } cases[] = {
      {style, 50, 5},   // "50: Versenkt"
      {style, 3, 3},    // no entry carries 3: position 3, "30: 3D Linie doppelt"
      {style, 99, 3},   // neither: unchanged
      {design, 2, 2},   // "2: Rot"
      {design, 7, 2},   // six designs: unchanged
      {factor, 1, 1},   // no numbered entries: the position
  };
  // factor still stands at 2 from above, so ending at 1 proves that the position was really set.
  for (const auto& c : cases) {
    mdl_Tools::hListSelect(c.list, c.value);
    EXPECT_EQ(index(c.list), c.selected) << c.value;
  }

  // A leading blank is skipped, 7.5 is rounded up to 8 rather than cut, reading stops at the first
  // foreign character, and text without a leading number gives 0.
  for (const auto& [text, number] : {std::pair<const char*, int32_t>{"10", 10}, {" 7.5", 8}, {"-3", -3},
                                     {"x1", 0}, {"12abc", 12}, {"", 0}})
    EXPECT_EQ(mdl_Tools::hEntryNumber(text), number) << text;
}

TEST_F(PageTools, FillersAppendWithoutClearing) {
  const ObjectRef style = box("cboStyle");
  mdl_Tools::hFillTextAlign(style);
  EXPECT_EQ(dispatch::get(style, "ListCount").toLong(), 12);
  mdl_Tools::hFillTextAlign(style);
  EXPECT_EQ(dispatch::get(style, "ListCount").toLong(), 24);
  // Index 12 is the first entry of the second fill, as the first fill took 0 to 11. The argument
  // needs a named variable because the span points at it.
  Variant i(int32_t{12});
  EXPECT_EQ(dispatch::get(style, "List", std::span<Variant>(&i, 1)).toString(), "0: Y Mitte - X Links");

  const ObjectRef list = box("lstDesign");
  mdl_Tools::hFillButtonTexts(list);
  mdl_Tools::hFillTitleBarSizes(list);
  Variant last(int32_t{9});
  EXPECT_EQ(dispatch::get(list, "List", std::span<Variant>(&last, 1)).toString(), "3: Gro\xDF");
  EXPECT_EQ(dispatch::get(list, "ListCount").toLong(), 10);
}

TEST_F(PageTools, BoxesAndACancelledPictureDialog) {
  forms::TestDriver d;
  // Used up in this order: Yes for the first question, No for the second, OK for the error box.
  d.answerMsgBox(forms::vbYes);
  d.answerMsgBox(forms::vbNo);
  d.answerMsgBox(forms::vbOK);
  EXPECT_TRUE(mdl_Tools::hAsk("Weiter?", "Frage"));
  EXPECT_FALSE(mdl_Tools::hAsk("Weiter?", "Frage"));
  mdl_Tools::hShowError("Kaputt");
  EXPECT_EQ(d.lastPrompt(), "Kaputt");
  EXPECT_TRUE(d.finished()) << d.failures();

  forms::TestDriver cancel;
  cancel.whenModal(forms::kCommonDialogFormName, [](forms::Form&) { forms::TestDriver::keys("{ESC}"); });
  EXPECT_EQ(mdl_Tools::hBrowseFile("*.bmp;*.gif", "Bild laden", "Bilder|*.bmp;*.gif"), "");
  EXPECT_TRUE(cancel.finished()) << cancel.failures();
  EXPECT_EQ(forms::TestDriver::form("MessageBoxForm"), nullptr) << "a cancel shows nothing";
}

TEST_F(PageTools, ScreenFontsAreAskedOncePerThread) {
  // An earlier test on this thread may already have asked for the fonts, so the count is compared
  // with this starting value further down.
  const int32_t before = mdl_Screen::fontEnumerations();
  const auto fonts = mdl_Screen::hFonts();
  ASSERT_GT(fonts->count(), 0);
  // Compares the pointers, not the contents: both calls must return the same list object.
  EXPECT_EQ(mdl_Screen::hFonts().get(), fonts.get());
  const ObjectRef list = box("cboStyle");
  mdl_Screen::hFillFonts(list);
  mdl_Screen::hFillFonts(list);
  EXPECT_EQ(mdl_Screen::fontEnumerations(), before == 0 ? 1 : before);
  EXPECT_EQ(dispatch::get(list, "ListCount").toLong(), 2 * fonts->count());
  Variant first(int32_t{0});
  // The box counts from 0 and the font list from 1, so both sides name the first font.
  EXPECT_EQ(dispatch::get(list, "List", std::span<Variant>(&first, 1)).toString(), fonts->ITEM(1));
}

}  // namespace
}  // namespace zrv::kavrin::test
