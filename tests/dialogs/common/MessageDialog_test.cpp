// The message box: the button sets in both languages (captions, codes, icons, default and cancel
// roles), choosing by click, letter, Enter and Escape, the text's alignment and font by length and
// rules, the window's size with and without an icon and with three buttons, the icon rule, and
// pictures of every set and of a long and a ruled text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/frm_DialogInput.h"
#include "dialogs/common/frm_DialogMessage.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/common/DialogFixture.h"

namespace zrv::gorvan::test {
namespace {

// Shared helpers for the message box tests. A test fills the form's CONNECT block through
// message(), then either loads the form and reads its controls, or runs it modally through
// answer() and reads the code it leaves behind.
class MessageDialog : public DialogTest {
 protected:
  // Fills the block before the form is loaded, since loading is what turns it into buttons, icon
  // and layout; the form returned is still unloaded. PARAMETER takes an icon path and ICON a
  // picture or a number. With both left at their defaults the text moves into the icon's place.
  static Ref<frm_DialogMessage> message(int32_t buttons, const std::string& text = "Hallo",
                                        const std::string& parameter = "", const Variant& icon = Variant()) {
    auto f = make<frm_DialogMessage>();
    f->CONNECT()->DIALOG()->TITLE = "Titel";
    f->CONNECT()->DIALOG()->BUTTONS = buttons;
    f->CONNECT()->DIALOG()->PARAMETER = parameter;
    f->CONNECT()->DIALOG()->ICON = icon;
    f->CONNECT()->TEXT()->TEXT = text;
    return f;
  }
  // The code the form answers after the user's steps.
  static int32_t answer(frm_DialogMessage& f, const std::function<void(frm_DialogMessage&)>& user) {
    // Returns once the user's steps have ended the modal run. CHOICE is read after the form has
    // unloaded, so the block has to keep its values beyond the unload.
    showModal<frm_DialogMessage>(f, user);
    EXPECT_FALSE(f.loaded()) << "a choice unloads the form";
    return f.CONNECT()->DIALOG()->CHOICE;
  }
  // Handed out as an object reference so the tests can read TEXTALIGN, TEXTFONT and TEXT by name
  // through dispatch.
  static ObjectRef label(frm_DialogMessage& f) { return f.lab_Description().self(); }
  static ObjectRef labelFont(frm_DialogMessage& f) { return dispatch::get(label(f), "TEXTFONT").toObject(); }
};

// What one BUTTONS value should produce. The two caption lists and the codes run in parallel by
// button position, so they must have equal lengths: the loop takes its count from the captions and
// uses the same index for the codes.
struct SetCase {
  int32_t buttons;
  std::vector<std::string> german, english;  // visible captions, top to bottom
  std::vector<int32_t> codes;
  int defaultButton, cancelButton;  // -1: none
};

TEST_F(MessageDialog, ButtonSetsInBothLanguages) {
  // The code belongs to the meaning, not to the position: No is 7 as second button in sets 3, 4, 6
  // and 12. Set 7 shows two buttons with code 2, and the cancel role is expected on the last one
  // alone. In set 2 the English Retry and Ignore carry no "&", while set 5 does mark Retry.
  const SetCase cases[] = {
      {0, {"OK"}, {"OK"}, {1}, -1, -1},
      {1, {"&OK", "&Abbruch"}, {"&OK", "&Cancel"}, {1, 2}, 0, 1},
      {2, {"&Abbruch", "&Erneut", "&Weiter"}, {"&Cancel", "Retry", "Ignore"}, {3, 4, 5}, -1, 0},
      {3, {"&Ja", "&Nein", "&Abbruch"}, {"&Yes", "&No", "&Cancel"}, {6, 7, 2}, 0, 2},
      {4, {"&Ja", "&Nein"}, {"&Yes", "&No"}, {6, 7}, 0, 1},
      {5, {"&Erneut", "&Abbruch"}, {"&Retry", "&Cancel"}, {4, 2}, -1, 1},
      {6, {"&Ja", "&Nein", "&Weiter"}, {"&Yes", "&No", "Ignore"}, {6, 7, 5}, 0, 1},
      {7, {"&Erneut", "&Abbruch", "&Abbruch"}, {"&Retry", "&Cancel", "&Cancel"}, {4, 2, 2}, -1, 2},
      {8, {"OK"}, {"OK"}, {1}, -1, -1},
      {12, {"&Ja", "&Nein"}, {"&Yes", "&No"}, {6, 7}, 0, 1},
  };
  for (const bool inGerman : {true, false}) {
    // The language is chosen before the form is made and loaded, because the captions are compared
    // as they stand after loading.
    if (inGerman) german();
    else english();
    for (const SetCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.buttons) + (inGerman ? " de" : " en"));
      auto f = message(c.buttons);
      f->loadForm();
      const auto& want = inGerman ? c.german : c.english;
      // There are three button slots whatever the set. A slot beyond the set's captions must be
      // hidden and is skipped there, which also keeps want and codes from being read past their
      // end; set 0 checks slot 0 and expects slots 1 and 2 hidden.
      for (int16_t i = 0; i < 3; ++i) {
        kavrin::ctl_Button& b = f->but_Sel(i);
        const bool shown = static_cast<size_t>(i) < want.size();
        EXPECT_EQ(b.Visible(), shown) << i;
        if (!shown) continue;
        EXPECT_EQ(b.TEXT(), want[static_cast<size_t>(i)]) << i;
        // The tag holds the answer code as decimal text, so the third button of set 3 carries "2".
        EXPECT_EQ(b.Tag(), std::to_string(c.codes[static_cast<size_t>(i)])) << i;
        // A role index of -1 matches no slot, so these comparisons then demand that no shown
        // button has the role.
        EXPECT_EQ(b.Default(), i == c.defaultButton) << i;
        EXPECT_EQ(b.Cancel(), i == c.cancelButton) << i;
      }
      f->unloadForm();
    }
  }
  // Slot 1 of set 2 is the Retry button (code 4) and slot 0 of set 0 the OK button, so each icon
  // is checked against the slot's meaning.
  EXPECT_EQ(hMessageSlots(2)[1].icon, "Ico\\20\\Computer\\Signs\\retry.ico");
  EXPECT_EQ(hMessageSlots(0)[0].icon, "Ico\\20\\Computer\\Signs\\ok.ico");
}

TEST_F(MessageDialog, ChoosingByClickLetterEnterAndEscape) {
  struct Case {
    const char* what;
    int32_t buttons;
    bool inGerman;
    std::function<void(frm_DialogMessage&)> user;
    int32_t want;
  };
  // Wraps a key sequence as a user step that needs nothing from the form. The pointer is copied
  // into the inner lambda and stays valid because the callers pass string literals.
  const auto keys = [](const char* k) { return [k](frm_DialogMessage&) { forms::TestDriver::keys(k); }; };
  // K, E and G are the second letters of OK, Retry and Ignore, whose captions have no "&" in these
  // sets, so these letters must work without a marked one. For set 4 the keys "an" are sent
  // together: had A answered anything, the form would have closed before N could give 7.
  const Case cases[] = {
      {"K chooses the single OK", 0, true, keys("k"), 1},
      {"Enter on the focused OK of set 0", 0, true, keys("{ENTER}"), 1},
      {"Space on the focused OK of set 0", 0, true, keys(" "), 1},
      {"Escape on set 2 answers the first button", 2, true, keys("{ESC}"), 3},
      {"E chooses Retry in English", 2, false, keys("e"), 4},
      {"G chooses Ignore in English", 2, false, keys("g"), 5},
      {"J in German", 3, true, keys("j"), 6},
      {"N in German", 3, true, keys("n"), 7},
      {"A in German", 3, true, keys("a"), 2},
      {"Enter on the focused first button of set 3", 3, true, keys("{ENTER}"), 6},
      {"a click on the second button", 4, true,
       [](frm_DialogMessage&) { forms::TestDriver::click("frm_DialogMessage.but_Sel(1)"); }, 7},
      {"A belongs to no visible button of set 4: nothing, then N", 4, true, keys("an"), 7},
  };
  // Every case gets a new form, so no earlier choice can stand in for the expected one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.inGerman) german();
    else english();
    auto f = message(c.buttons);
    EXPECT_EQ(answer(*f, c.user), c.want);
  }
}

TEST_F(MessageDialog, SetZeroHasNeitherRoleSoEscapeDoesNothing) {
  auto f = message(0);
  // Escape must leave the form open, so K follows to end the modal run with code 1. Without that
  // second key nothing in the steps would close it.
  EXPECT_EQ(answer(*f,
                   [](frm_DialogMessage& form) {
                     forms::TestDriver::keys("{ESC}");
                     // Lets pending messages run first; otherwise the form might still count as
                     // loaded merely because Escape had not been handled yet.
                     pump();
                     EXPECT_TRUE(form.loaded()) << "no cancel button: Escape does nothing";
                     forms::TestDriver::keys("K");
                   }),
            1);
}

TEST_F(MessageDialog, AlignmentAndFontByTheText) {
  struct Case {
    std::string text;
    int32_t align;
    std::string font;
    double size;
  };
  // The pairs sit on either side of each limit: 250 and 251 characters change the alignment code
  // from 1 to 3, 1000 and 1001 the size from 8.25 to 7. Eight dashes in a row switch to Lucida
  // Console and alignment 0 whatever the length, while the size still follows the length. Seven
  // dashes change nothing.
  const Case cases[] = {
      {std::string(250, 'x'), 1, "Tahoma", 8.25},
      {std::string(251, 'x'), 3, "Tahoma", 8.25},
      {std::string(1000, 'x'), 3, "Tahoma", 8.25},
      {std::string(1001, 'x'), 3, "Tahoma", 7},
      {"a\n--------\nb", 0, "Lucida Console", 8.25},
      {std::string(1001, 'x') + "--------", 0, "Lucida Console", 7},
      {"a -------", 1, "Tahoma", 8.25},
  };
  for (const Case& c : cases) {
    // The length is part of the trace because the first 20 characters are the same in all the
    // cases made of x alone.
    SCOPED_TRACE(c.text.substr(0, 20) + " (" + std::to_string(c.text.size()) + ")");
    auto f = message(0, c.text);
    f->loadForm();
    EXPECT_EQ(dispatch::get(label(*f), "TEXTALIGN").toLong(), c.align);
    EXPECT_EQ(dispatch::get(labelFont(*f), "Name").toString(), c.font);
    EXPECT_NEAR(dispatch::get(labelFont(*f), "Size").toDouble(), c.size, 0.01);
    EXPECT_EQ(dispatch::get(label(*f), "TEXT").toString(), c.text);
  }
}

TEST_F(MessageDialog, WindowSizeFollowsIconTextAndButtons) {
  // One pixel in the form's own units, for the pixel margins in the formulas and as the tolerance
  // where rounding to whole pixels may shift a size.
  const float tx = DialogForm::pixelsX(1), ty = DialogForm::pixelsY(1);
  // Neither icon nor picture: the text starts at the icon's place and the window keeps its width.
  auto plain = message(0, "Kurz");
  plain->loadForm();
  EXPECT_FALSE(plain->img_Icon().Visible());
  EXPECT_EQ(plain->lab_Description().Left(), 120);
  // 780 is the way the label moves left, from 900 to 120. Widened by the same amount, it keeps its
  // right edge: 120 + 3675 = 900 + 2895 = 3795.
  EXPECT_EQ(plain->lab_Description().Width(), 2895 + 780);
  EXPECT_EQ(plain->Width(), 5670);
  // Height of a single line, kept as the measure for the long text further down.
  const float oneLine = plain->lab_Description().Height();
  // Client height: 2 x holder top + label top + label height + 16 px, or below the button, then
  // the status strip.
  const float clientOne = plain->ScaleHeight();
  // The client area takes the larger of the text's need and the button's. With ty at 15 the text
  // needs 600 + oneLine and the button 570, so the text decides here.
  EXPECT_NEAR(clientOne,
              std::max(2 * 120 + 120 + oneLine + 16 * ty, 120 + 375 + 5 * ty) + plain->bar_Status().Height(), ty);
  EXPECT_EQ(plain->pan_Holder().Height(), plain->ScaleHeight() - 240 - plain->bar_Status().Height());
  EXPECT_EQ(plain->pan_Holder().Width(), plain->ctl_Sidebar().Left() - 240);

  // An icon: the label runs to 5 px before the holder's edge, and the window widens by the rule.
  auto withIcon = message(0, "Kurz", "", Variant(hCheckMarkPicture()));
  withIcon->loadForm();
  EXPECT_TRUE(withIcon->img_Icon().Visible());
  EXPECT_EQ(withIcon->lab_Description().Left(), 900);
  // With tx at 15 the label is 3000 wide. The window then becomes 3000 + 2775 + 120 = 5895, which
  // is 225 more than without an icon.
  const float labelWidth = 3975 - 900 - 5 * tx;
  EXPECT_NEAR(withIcon->lab_Description().Width(), labelWidth, tx);
  EXPECT_NEAR(withIcon->Width(), labelWidth + (5670 - 2895) + 8 * tx, tx);
  EXPECT_GE(withIcon->lab_Description().Height(), withIcon->img_Icon().Height() - 120) << "as tall as the icon";

  // Three buttons: the client area reaches below the third button.
  auto three = message(3, "Kurz");
  three->loadForm();
  // Here the buttons decide. The third one starts at 960 and is 375 high, so with ty at 15 the
  // client area is 1410 plus the status strip.
  EXPECT_NEAR(three->ScaleHeight(), 960 + 375 + 5 * ty + three->bar_Status().Height(), ty);
  EXPECT_GT(three->ScaleHeight(), clientOne);

  // A long text makes the window taller, not wider.
  auto longer = message(0, std::string(1200, 'w') + " end");
  // At 1204 characters the font also drops to 7, so the extra height comes from more lines and not
  // from larger ones.
  longer->loadForm();
  EXPECT_EQ(longer->Width(), 5670);
  EXPECT_GT(longer->lab_Description().Height(), oneLine);
  EXPECT_GT(longer->ScaleHeight(), clientOne);
}

TEST_F(MessageDialog, IconRulePathWinsOverPictureNumberLeavesAnEmptyPlace) {
  auto both = message(0, "Text", "Ico\\32\\Computer\\Signs\\Question.ico", Variant(hCheckMarkPicture()));
  both->loadForm();
  EXPECT_TRUE(both->img_Icon().Visible());
  // Checked first because a missing picture would also differ from ICON, and the next comparison
  // would then pass for the wrong reason.
  ASSERT_NE(both->img_Icon().Picture(), nullptr);
  EXPECT_NE(both->img_Icon().Picture(), both->CONNECT()->DIALOG()->ICON.toObject()) << "the path's icon, not ICON";

  // Unlike an empty ICON, a number still reserves the icon's place, so the label stays at 900 and
  // does not move to 120.
  auto number = message(0, "Text", "", Variant(int32_t{16}));
  number->loadForm();
  EXPECT_TRUE(number->img_Icon().Visible()) << "the place is kept";
  EXPECT_EQ(number->img_Icon().Picture(), nullptr) << "a number is no picture";
  EXPECT_EQ(number->lab_Description().Left(), 900) << "the text is laid out beside the place";
}

TEST_F(MessageDialog, TheFirstPaintFocusesTheFirstButtonAndTheFactoryMakesTheForm) {
  // The factory returns a general object; the cast proves that the name led to the right form
  // type. This instance is not loaded, and the focus check uses a form of its own.
  const ObjectRef made = cls_CoreDialog().Create("frm_DialogMessage").toObject();
  ASSERT_NE(std::dynamic_pointer_cast<frm_DialogMessage>(made), nullptr);
  auto f = message(3);
  showModal<frm_DialogMessage>(*f, [](frm_DialogMessage& form) {
    // Focus is checked inside the modal run, when the form is on screen. Escape then answers with
    // the cancel button of set 3, code 2.
    EXPECT_TRUE(form.but_Sel(0).hasFocus());
    forms::TestDriver::keys("{ESC}");
  });
  EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, 2);
}

TEST_F(MessageDialog, Pictures) {
  for (const int32_t set : {0, 1, 2, 3, 4, 5}) {
    auto f = message(set, fromUtf8("Möchten Sie die Änderungen speichern?"), "Ico\\32\\Computer\\Signs\\Question.ico");
    // The picture is taken before the click, since choosing a button unloads the form.
    showModal<frm_DialogMessage>(*f, [set](frm_DialogMessage& form) {
      picture(form, "message-set" + std::to_string(set) + ".png");
      forms::TestDriver::click("frm_DialogMessage.but_Sel(0)");
    });
  }
  std::string longText;
  // 40 sentences of 58 characters give 2320, well over both length limits, so the picture shows
  // alignment 3 at size 7. The table beside it has a run of eight dashes and therefore gets Lucida
  // Console, whose equal character widths keep the columns in line.
  for (int i = 0; i < 40; ++i) longText += "Ein langer Text, der umbrochen und im Block gesetzt wird. ";
  for (const auto& [text, file] : {std::pair<std::string, const char*>{longText, "message-long.png"},
                                   {fromUtf8("Datei      Größe\n--------   -----\na.txt      12\nb.txt      3400"),
                                    "message-ruled.png"}}) {
    auto f = message(0, text);
    showModal<frm_DialogMessage>(*f, [file = file](frm_DialogMessage& form) {
      picture(form, file);
      forms::TestDriver::keys("k");
    });
  }
}

}  // namespace
}  // namespace zrv::gorvan::test
