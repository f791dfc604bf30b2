// The rich-text editor through the test driver: the font combo completing, applying on Enter and
// falling back to Arial; the size combo digit by digit; the toggles and indents on mixed
// selections; the colour picker below its button; a picture inserted with the clipboard's text
// kept; the layout without the toolbar; the design; a report definition's exchange.
#include <gtest/gtest.h>

#include <string>

#include "classlib/script/cls_Report.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "controls/foundation/frm_ControlsEditors.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/text/ctl_Editor.h"
#include "platform/Dispatch.h"
#include "platform/NativeLibrary.h"
#include "platform/PathMap.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/TestDriver.h"
#include "platform/Text.h"
#include "tests/controls/TextFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

// Puts one editor on a pixel form, gives its rich-text box a known text and selection, and then
// works the editor by key, mouse or command. The outcome is read back from the box's own Sel
// properties, from the combos or from the RTF, so the tests check what reached the text and not
// only what the toolbar shows. Commands act on the current selection, which is why so many steps
// set SelStart and SelLength first. Tests that open a dialog register a handler before the step
// that opens it.
constexpr const char* kEditor = "ZRV_Kavrin.ctl_Editor";

// The report dialog's side the report definitions reach: its description control by name.
class ReportDialogProbe : public Object {
  ZRV_OBJECT(ReportDialogProbe)
 public:
  ObjectRef txt_Description;
};
// Registers the field under its name, so that the report, which is handed the dialog only as an
// object in a Variant, can find the description control by that name.
ZRV_CLASS(ReportDialogProbe, "controls_tests", ClassKind::NotCreatable, "") {
  c.field("txt_Description", &ReportDialogProbe::txt_Description);
}

class EditorTest : public TextControlTest {
 protected:
  void TearDown() override {
    TextControlTest::TearDown();
  }
  // Builds the form with one editor of 600 x 300 pixels at 10, 10 and keeps it in the member form.
  // The returned reference belongs to that form, so a second call leaves the earlier reference
  // unusable.
  ctl_Editor& editor(const std::string& name = "edtTest",
                     const std::vector<std::pair<std::string, Variant>>& settings = {}) {
    form = pixelForm("frmEdit", {{kEditor, name, 10, 10, 600, 300, settings}});
    auto& e = form->control<ctl_Editor>(name);
    EXPECT_NE(e.txt_RTF(), nullptr);
    return e;
  }
  // The box holding "Hallo Welt" with everything selected.
  static forms::RichTextBox& selectAll(ctl_Editor& e, const std::string& text = "Hallo Welt") {
    forms::RichTextBox& box = *e.txt_RTF();
    e.letTEXT(text);
    box.setSelStart(0);
    // The length is the string's size in bytes, which equals the number of characters for the
    // plain ASCII texts used here; a line break counts as two, so "Eins\r\nZwei" has 10.
    box.setSelLength(static_cast<int32_t>(text.size()));
    return box;
  }
  // A property over a mixed selection is Null, which must be asked for before toBool; as text, the
  // three states stay distinct in a failure message.
  static std::string shown(const Variant& v) { return v.isNull() ? "Null" : v.toBool() ? "True" : "False"; }
  // The index of the first entry that begins with the prefix, compared without regard to case, or
  // -1 when there is none. "First" means list order, the order the completion is measured against.
  static int32_t firstFontStarting(forms::ComboBox& c, const std::string& prefix) {
    for (int16_t i = 0; i < c.ListCount(); ++i)
      if (upper(c.List(i)).rfind(upper(prefix), 0) == 0) return i;
    return -1;
  }

  Ref<forms::Form> form;
  zrv::test::TempFolder temp;
};

TEST_F(EditorTest, TheFontComboCompletesAppliesOnEnterAndFallsBackToArial) {
  auto& e = editor();
  forms::RichTextBox& box = selectAll(e);
  forms::ComboBox& fonts = *e.lst_Font();
  ASSERT_GT(fonts.ListCount(), 1);
  // Neighbours are compared in upper case, so the order checked is the one that ignores case.
  for (int16_t i = 1; i < fonts.ListCount(); ++i) EXPECT_LE(upper(fonts.List(i - 1)), upper(fonts.List(i)));
  const int32_t ar = firstFontStarting(fonts, "ar");
  ASSERT_GE(ar, 0) << "the test fonts hold a font starting with \"ar\"";
  const std::string arFont = fonts.List(static_cast<int16_t>(ar));

  fonts.setText("");
  forms::TestDriver::type("frmEdit.edtTest_lst_Font", "a");
  // The index cannot be -1 here: a font that starts with "ar" was found above, so one that starts
  // with "a" exists too.
  const std::string aFont = fonts.List(static_cast<int16_t>(firstFontStarting(fonts, "a")));
  EXPECT_EQ(fonts.Text(), aFont);
  forms::TestDriver::type("frmEdit.edtTest_lst_Font", "r");
  EXPECT_EQ(fonts.Text(), arFont);
  // Two letters have been typed, so the completed rest is selected from position 2 and the next
  // key would replace it. For a name of five letters the selection is 3 long.
  EXPECT_EQ(fonts.SelStart(), 2);
  EXPECT_EQ(fonts.SelLength(), static_cast<int32_t>(arFont.size()) - 2);
  forms::TestDriver::keys("{ENTER}");
  pump();
  EXPECT_EQ(box.SelFontName().toString(), arFont);
  EXPECT_EQ(fonts.Text(), arFont);

  fonts.SetFocus();
  // Setting the text alone applies nothing yet; it is the focus moving on to the box that makes
  // the editor settle the name. No font is called this, so both the selection and the combo must
  // end at Arial.
  fonts.setText("Qxqz Unbekannt");
  box.SetFocus();
  pump();
  EXPECT_EQ(box.SelFontName().toString(), "Arial");
  EXPECT_EQ(fonts.Text(), "Arial");
}

TEST_F(EditorTest, TheSizeComboAppliesEachDigitAndTheCombosFollowTheSelection) {
  auto& e = editor();
  forms::RichTextBox& box = selectAll(e);
  forms::ComboBox& sizes = *e.lst_Size();
  ASSERT_EQ(sizes.ListCount(), 16);
  EXPECT_EQ(sizes.List(13), "36");
  sizes.setText("");
  // Each key applies the number as it stands: "1" sets size 1 at once, and "2" behind it makes 12.
  // Waiting for Enter would leave the first check without its value.
  forms::TestDriver::type("frmEdit.edtTest_lst_Size", "1");
  EXPECT_DOUBLE_EQ(box.SelFontSize().toDouble(), 1);
  forms::TestDriver::type("frmEdit.edtTest_lst_Size", "2");
  EXPECT_DOUBLE_EQ(box.SelFontSize().toDouble(), 12);
  // A text that is no size leaves the selection's size.
  sizes.setText("x");
  EXPECT_DOUBLE_EQ(box.SelFontSize().toDouble(), 12);

  // The first word in another font and size: the combos show what the caret's place has, and keep
  // their text over a mixed selection.
  box.setSelStart(0);
  box.setSelLength(5);
  box.setSelFontName(Variant(std::string("Courier New")));
  box.setSelFontSize(Variant(20.0));
  box.setSelStart(1);
  box.setSelLength(1);
  EXPECT_EQ(e.lst_Font()->Text(), "Courier New");
  EXPECT_EQ(sizes.Text(), "20");
  // Ten characters take in "Hallo" in Courier New 20 and " Welt" in the earlier font and size, so
  // there is no single value to show and the combos keep what they had.
  box.setSelStart(0);
  box.setSelLength(10);
  EXPECT_EQ(e.lst_Font()->Text(), "Courier New");
  EXPECT_EQ(sizes.Text(), "20");
}

TEST_F(EditorTest, TogglesTurnAMixedSelectionOffAndIndentsFallBackToZero) {
  auto& e = editor();
  forms::RichTextBox& box = selectAll(e);
  // SelStart is still 0 from selectAll, so five characters are "Hallo". With that word bold and
  // the selection back at ten, SelBold becomes Null.
  box.setSelLength(5);
  box.setSelBold(Variant(true));
  box.setSelLength(10);
  ASSERT_TRUE(box.SelBold().isNull());
  // Through the toolbar's own button.
  forms::Button& bold = *std::dynamic_pointer_cast<forms::Button>(
      std::dynamic_pointer_cast<forms::Buttons>(e.bar_Tools()->ButtonsObject())->Item(Variant(std::string("bold"))));
  // Button positions are in twips and the driver wants pixels, so the button's centre is divided
  // by 15.
  forms::TestDriver::clickAt("frmEdit.edtTest_bar_Tools", static_cast<int>((bold.Left() + bold.Width() / 2) / 15),
                             static_cast<int>((bold.Top() + bold.Height() / 2) / 15));
  // A mixed selection is switched off, not on; the next bold command then starts from a clear
  // False and gives True.
  EXPECT_EQ(shown(box.SelBold()), "False");
  e.command("bold");
  EXPECT_EQ(shown(box.SelBold()), "True");
  for (const char* key : {"italic", "underline", "bullet"}) e.command(key);
  EXPECT_EQ(shown(box.SelItalic()), "True");
  EXPECT_EQ(shown(box.SelUnderline()), "True");
  EXPECT_EQ(shown(box.SelBullet()), "True");
  e.command("center");
  EXPECT_EQ(box.SelAlignment().toLong(), 2);
  // The upper-case spelling shows that command names are matched without regard to case. Alignment
  // 2 is centred and 1 is right.
  e.command("RIGHT");
  EXPECT_EQ(box.SelAlignment().toLong(), 1);

  selectAll(e, "Eins\r\nZwei");
  // One step is 200: two indents give 400 and one reindent goes back to 200, for both paragraphs.
  e.command("indent");
  e.command("indent");
  EXPECT_EQ(box.SelIndent().toLong(), 400);
  e.command("reindent");
  EXPECT_EQ(box.SelIndent().toLong(), 200);
  box.setSelStart(0);
  box.setSelLength(0);
  // With the caret in the first paragraph only that one moves, to 400, while the second stays at
  // 200. Over both, SelIndent is then Null, and a further indent has no number to add to and sets
  // 0.
  e.command("indent");
  box.setSelStart(0);
  box.setSelLength(10);
  ASSERT_TRUE(box.SelIndent().isNull());
  e.command("indent");
  EXPECT_EQ(box.SelIndent().toLong(), 0);
  // An indent of 100 is less than one step, so taking 200 away would go below zero; at the end the
  // whole text must stand at 0.
  box.setSelIndent(Variant(int32_t{100}));
  box.setSelStart(0);
  box.setSelLength(0);
  e.command("reindent");
  box.setSelLength(10);
  e.command("reindent");
  EXPECT_EQ(box.SelIndent().toLong(), 0);

  // Copy and cut take plain text; paste puts it back in place of the selection.
  box.setSelStart(0);
  box.setSelLength(4);
  e.command("cut");
  EXPECT_EQ(forms::Clipboard::instance()->GetText(), "Eins");
  // After the cut "\r\nZwei" is left, six characters, so the caret goes to the very end and the
  // paste appends "Eins" there.
  box.setSelStart(box.Text().size());
  e.command("paste");
  EXPECT_EQ(box.Text(), "\r\nZweiEins");
}

TEST_F(EditorTest, ThePickerOpensBelowTheColourButtonAndSetsTheColour) {
  NativeLibrary::open("ZRV_Gorvan");  // the colour picker's dialog library, as on an installed system
  auto& e = editor();
  forms::RichTextBox& box = selectAll(e);
  auto buttons = std::dynamic_pointer_cast<forms::Buttons>(e.bar_Tools()->ButtonsObject());
  auto color = std::dynamic_pointer_cast<forms::Button>(buttons->Item(Variant(std::string("color"))));
  EXPECT_EQ(color->Style(), forms::tbrDropdown);
  auto gui = mdl_GlobalExtern::hAPI()->GUI();
  const Variant bar{ObjectRef(e.bar_Tools()->self())};
  // POSLEFT and POSTOP give the toolbar's place in pixels, so they are multiplied by 15 before the
  // button's own twips are added. The picker is expected at the button's left edge and directly
  // under its lower one.
  const double left = gui->POSLEFT(bar) * 15.0 + color->Left();
  const double top = gui->POSTOP(bar) * 15.0 + color->Top() + color->Height();
  forms::TestDriver d;
  double shownLeft = 0, shownTop = 0;
  // The handler has to be registered before the click that opens the picker, since it runs while
  // the dialog is up. It notes the position first and picks a colour only then.
  d.whenModal("frm_ControlsColor", [&](forms::Form& f) {
    shownLeft = f.Left();
    shownTop = f.Top();
    forms::TestDriver::click("frm_ControlsColor.pic_Color(5)");
  });
  // The drop-down arrow at the button's right, where the user presses it.
  forms::TestDriver::clickAt("frmEdit.edtTest_bar_Tools", static_cast<int>((color->Left() + color->Width()) / 15) - 4,
                             static_cast<int>((color->Top() + color->Height() / 2) / 15));
  ASSERT_TRUE(d.finished()) << d.failures();
  // One pixel, 15 twips, is allowed for rounding between the two units.
  EXPECT_NEAR(shownLeft, left, 15);
  EXPECT_NEAR(shownTop, top, 15);
  // In 0x00BBGGRR this is blue 0x96, green 0x32 and no red.
  EXPECT_EQ(box.SelColor().toLong(), 0x00963200);
}

TEST_F(EditorTest, APictureGoesInThroughThePasteAndTheClipboardKeepsItsText) {
  NativeLibrary::open("ZRV_Gorvan");  // the file dialog's front
  auto& e = editor();
  forms::RichTextBox& box = selectAll(e, "Bild: ");
  // "Bild: " has six characters, so the caret stands behind the text and nothing is selected that
  // the picture could replace.
  box.setSelStart(6);
  box.setSelLength(0);
  const std::string file = (temp.path() / "bild.bmp").string();
  draw::Image image;
  image.width = 8;
  image.height = 8;
  // 8 x 8 pixels need exactly 64 entries.
  image.pixels.assign(64, 0xFFFF0000u);
  draw::SavePicture(make<draw::StdPicture>(draw::Picture::fromBitmap(image)), file);
  auto clipboard = forms::Clipboard::instance();
  // Cleared first, so that the text is the only thing on the clipboard and a bitmap found there
  // later could only come from the editor.
  clipboard->Clear();
  clipboard->SetText("vorher kopiert");
  // The dialog library's file window: the user types the file's name and presses OK.
  forms::TestDriver driver;
  driver.whenModal("frm_DialogFile", [&](forms::Form& f) {
    auto& name = dynamic_cast<forms::ComboBox&>(*f.findControl("txt_Filename"));
    name.setText(path::toWindows(file));
    // The percent sign stands for Alt, so this is the OK button's access key; %a further down
    // cancels.
    forms::TestDriver::keys("%o");
  });
  e.command("picture");
  EXPECT_TRUE(driver.finished()) << driver.failures();
  EXPECT_EQ(e.lastPicture(), path::toWindows(file));
  EXPECT_NE(e.TextRTF().find("\\pict"), std::string::npos);
  EXPECT_EQ(clipboard->GetText(), "vorher kopiert");
  // The picture travels through the clipboard, so afterwards the text must be back and the bitmap
  // gone.
  EXPECT_FALSE(clipboard->GetFormat(forms::vbCFBitmap));

  // A cancelled dialog inserts nothing.
  const std::string before = e.TextRTF();
  driver.whenModal("frm_DialogFile", [&](forms::Form& f) {
    f.SetFocus();
    forms::TestDriver::keys("%a");
  });
  e.command("picture");
  EXPECT_TRUE(driver.finished()) << driver.failures();
  EXPECT_EQ(e.TextRTF(), before);
  // A cancelled dialog also empties lastPicture, which still held the path from the first
  // insertion.
  EXPECT_EQ(e.lastPicture(), "");
}

TEST_F(EditorTest, WithoutTheToolbarTheBoxFillsTheControl) {
  auto& e = editor();
  forms::RichTextBox& box = *e.txt_RTF();
  EXPECT_TRUE(e.bar_Tools()->Visible());
  const auto last = std::dynamic_pointer_cast<forms::Button>(
      std::dynamic_pointer_cast<forms::Buttons>(e.bar_Tools()->ButtonsObject())->Item(Variant(int32_t{17})));
  // The size combo sits where button 17 is, taken here by its position and not by its key, so
  // adding or moving toolbar buttons shifts what this line compares.
  EXPECT_FLOAT_EQ(e.lst_Size()->Left(), last->Left());
  // The box starts 45 twips, 3 pixels, below the lower edge of the toolbar's buttons.
  EXPECT_FLOAT_EQ(box.Top(), last->Top() + last->Height() + 45);
  EXPECT_FLOAT_EQ(e.bar_Tools()->Width(), e.ScaleWidth());
  e.letToolbarShow(false);
  EXPECT_FALSE(e.bar_Tools()->Visible());
  EXPECT_FALSE(e.lst_Font()->Visible());
  EXPECT_FALSE(e.lst_Size()->Visible());
  EXPECT_FLOAT_EQ(box.Top(), 0);
  EXPECT_FLOAT_EQ(box.Width(), e.ScaleWidth());
  EXPECT_FLOAT_EQ(box.Height(), e.ScaleHeight());
}

TEST_F(EditorTest, TheDesignAndAReportDefinitionExchangeTheRtf) {
  // A box of its own, on no form, produces genuine RTF with "Gesp" in bold, so the test needs no
  // RTF written by hand.
  forms::RichTextBox scratch;
  scratch.setText("Gespeichert");
  scratch.setSelStart(0);
  scratch.setSelLength(4);
  scratch.setSelBold(Variant(true));
  const std::string rtf = scratch.TextRTF();
  auto& e = editor("txt_Description", {{"RTF", Variant(rtf)}, {"ToolbarShow", Variant(false)}});
  EXPECT_EQ(e.TEXT(), "Gespeichert");
  EXPECT_FALSE(e.ToolbarShow());
  EXPECT_EQ(e.txt_RTF()->Top(), 0);
  auto back = roundTrip(e);
  auto& copy = back->control<ctl_Editor>("txt_Description");
  EXPECT_EQ(copy.TextRTF(), e.TextRTF());
  EXPECT_FALSE(copy.ToolbarShow());
  // The editor is written as one node without children: its toolbar, combos and box are rebuilt by
  // the control and must not appear in the form's description.
  EXPECT_TRUE(form->describe().children.front().children.empty());

  // The report's description goes in and comes back through TextRTF.
  auto dialog = make<ReportDialogProbe>();
  dialog->txt_Description = e.self();
  auto report = make<stavik::cls_Report>();
  report->DESCRIPTION = rtf;
  report->DLGLOAD(Variant(ObjectRef(dialog)));
  EXPECT_EQ(e.TEXT(), "Gespeichert");
  // The first four characters are the bold ones, so finding them bold shows that the formatting
  // came through and not just the text.
  e.txt_RTF()->setSelStart(0);
  e.txt_RTF()->setSelLength(4);
  EXPECT_EQ(shown(e.txt_RTF()->SelBold()), "True");
  // The text is changed before DLGSAVE, so that the description can match only if it was read from
  // the editor again.
  e.letTEXT("Neu");
  report->DLGSAVE(Variant(ObjectRef(dialog)), false);
  EXPECT_EQ(report->DESCRIPTION, e.TextRTF());
  EXPECT_NE(report->DESCRIPTION.find("Neu"), std::string::npos);
}

}  // namespace
}  // namespace zrv::kavrin::test
