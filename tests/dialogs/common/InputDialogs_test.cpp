// The input dialogs: the three forms' sizes and fields, the icon rule with the prompt taking the
// icon's room, the preset button hidden for an empty preset and restoring the preset, the answers
// of OK, Abort and Help and of a window closed otherwise, the password mask, the two-field form's
// package texts and its Enter stepping from field A to field B, the whole text selected on focus,
// and pictures of the three forms.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "classlib/data/mdl_package.h"
#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/common/frm_DialogInput.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/common/DialogFixture.h"

namespace zrv::gorvan::test {
namespace {

// Each test fills a form's CONNECT() data first, then either loads the form alone to look at its
// layout or shows it with showModal and works it through pressBar, pressPreset and the test
// driver. The answer is read from the same CONNECT() data after the window has closed:
// DIALOG()->CHOICE for the button, TEXT()->ENTERED for the text. The Ref held by the test keeps
// that data within reach once the form is unloaded.
class InputDialogs : public DialogTest {
 protected:
  template <class F>
  static Ref<F> input(const std::string& prompt, const std::string& preset, const std::string& parameter = "",
                      const Variant& icon = Variant()) {
    // Everything is set before the form loads, as the tests expect caption, prompt and preset to
    // be in place right after loadForm. With parameter and icon left out the form gets an empty
    // path and an empty Variant, which is the case without an icon.
    auto f = make<F>();
    f->CONNECT()->DIALOG()->TITLE = "Eingabe";
    f->CONNECT()->DIALOG()->PARAMETER = parameter;
    f->CONNECT()->DIALOG()->ICON = icon;
    f->CONNECT()->TEXT()->TEXT = prompt;
    f->CONNECT()->TEXT()->ENTERED = preset;
    return f;
  }
  // The two-field form has the same single TEXT and ENTERED as the others, so two prompts or two
  // presets travel as one package. Expected answers are packed here too, so a test compares whole
  // packages instead of taking one apart.
  static std::string pack(const std::string& a, const std::string& b) {
    std::array<Variant, 2> v{Variant(a), Variant(b)};
    return stavik::mdl_package::pack(v);
  }
  // Clicks the sidebar's button of that ID, as the user does.
  static void pressBar(InputDialogForm& f, const std::string& id) {
    // The click goes to the button's centre, divided by 15 to suit clickAt: Left 300 and Width 600
    // give (300 + 300) / 15 = 40. The position is read from the bar's own items, so a changed
    // order of buttons needs no change here.
    for (const kavrin::CmdBarItem& i : f.ctl_Sidebar().items()) {
      if (i.ID != id) continue;
      forms::TestDriver::clickAt(f.Name() + ".ctl_Sidebar", (i.Left + i.Width / 2) / 15, (i.Top + i.Height / 2) / 15);
      return;
    }
    // Names the missing ID at once. Nothing is clicked then, and a form waiting for that click
    // would otherwise show up only as showModal's 30-second limit running out.
    ADD_FAILURE() << "no sidebar button " << id;
  }
  // Clicks "&Vorgabe" near its top edge (the sidebar shows the button's upper part only).
  static void pressPreset(InputDialogForm& f) { forms::TestDriver::clickAt(f.Name() + ".but_DefText", 30, 4); }
  static void selectedWhole(const forms::TextBox& t) {
    // An empty field passes with 0 and 0. size() counts bytes, which equals the number of
    // characters for the plain ASCII texts checked here.
    EXPECT_EQ(t.SelStart(), 0);
    EXPECT_EQ(t.SelLength(), static_cast<int32_t>(t.Text().size()));
  }
};

TEST_F(InputDialogs, TheThreeFormsAsDesigned) {
  auto one = input<frm_DialogInput>("Name?", "Bert");
  one->loadForm();
  EXPECT_EQ(one->Width(), 6375);
  EXPECT_EQ(one->Height(), 2115);
  EXPECT_EQ(one->pan_Holder().Height(), 1755);
  EXPECT_FALSE(one->txt_Input().MultiLine());
  EXPECT_EQ(one->txt_Input().Top(), 1320);
  EXPECT_EQ(one->control<forms::Control>("ctl_Seperator1").Top(), 1140);
  EXPECT_EQ(one->Caption(), "Eingabe");
  EXPECT_EQ(one->lab_Description().Caption(), "Name?");
  EXPECT_EQ(one->txt_Input().Text(), "Bert");
  // The selection is in place after the load alone, before the form is shown.
  selectedWhole(one->txt_Input());
  EXPECT_EQ(one->but_DefText().TEXT(), "&Vorgabe");
  EXPECT_TRUE(one->but_DefText().Visible());
  EXPECT_TRUE(one->ctl_Sidebar().butOk() && one->ctl_Sidebar().butAbort() && one->ctl_Sidebar().butHelp());
  EXPECT_FALSE(one->ctl_Sidebar().butPrev() || one->ctl_Sidebar().butNext());

  auto multi = input<frm_DialogInputMulti>("Text?", "");
  multi->loadForm();
  EXPECT_EQ(multi->Height(), 3615);
  EXPECT_EQ(multi->pan_Holder().Height(), 3195);
  EXPECT_TRUE(multi->txt_Input().MultiLine());
  EXPECT_EQ(multi->txt_Input().ScrollBars(), 3);
  EXPECT_EQ(multi->txt_Input().Height(), 1725);
  EXPECT_FALSE(multi->but_DefText().Visible()) << "an empty preset has nothing to restore";

  auto two = input<frm_DialogInputDbl>(pack("Benutzer?", "Kennwort?"), pack("", ""));
  two->loadForm();
  EXPECT_EQ(two->Height(), 3420);
  EXPECT_EQ(two->lab_DescriptionA().Caption(), "Benutzer?");
  EXPECT_EQ(two->lab_DescriptionB().Caption(), "Kennwort?");
  EXPECT_EQ(two->ctl_Pannel1().Top(), 1980);
  EXPECT_EQ(two->txt_InputB().Top(), 780);
  EXPECT_TRUE(two->but_DefText().Visible()) << "a package text is never empty";
  EXPECT_EQ(two->but_Return().Left(), two->Width() + 100) << "just outside the client area";
  // Enter goes to the default button, so this one has to stay the default for Enter to work inside
  // the fields, although it lies out of sight.
  EXPECT_TRUE(two->but_Return().Default());
}

TEST_F(InputDialogs, IconRule) {
  // Neither: the icon hides and the prompt widens to the panel less twice the icon's left edge.
  auto plain = input<frm_DialogInput>("Name?", "x");
  plain->loadForm();
  EXPECT_FALSE(plain->img_Icon().Visible());
  EXPECT_EQ(plain->lab_Description().Left(), 120);
  // With the icon gone the prompt starts at 120 instead of 720 and is 4695 - 2 * 120 = 4455 wide.
  EXPECT_EQ(plain->lab_Description().Width(), 4695 - 240);

  // The path wins over the picture.
  const ObjectRef mark = hCheckMarkPicture();
  auto both = input<frm_DialogInput>("Name?", "x", "Ico\\32\\Computer\\Signs\\Question.ico", Variant(mark));
  both->loadForm();
  EXPECT_TRUE(both->img_Icon().Visible());
  // A null picture would also differ from mark, so the comparison below would pass with no picture
  // at all; this check rules that out first.
  ASSERT_NE(both->img_Icon().Picture(), nullptr);
  EXPECT_NE(both->img_Icon().Picture(), mark);
  EXPECT_EQ(both->lab_Description().Left(), 720);

  // A picture is shown; a value that is no picture leaves the built-in check mark.
  auto picture = input<frm_DialogInputDbl>(pack("a", "b"), pack("", ""), "", Variant(mark));
  picture->loadForm();
  EXPECT_EQ(picture->img_Icon().Picture(), mark);
  auto number = input<frm_DialogInputMulti>("a", "", "", Variant(int32_t{3}));
  number->loadForm();
  EXPECT_TRUE(number->img_Icon().Visible());
  EXPECT_NE(number->img_Icon().Picture(), nullptr) << "the check mark stays";
}

TEST_F(InputDialogs, AnswersOfTheSidebarAndOfAWindowClosedOtherwise) {
  struct Case {
    const char* what;
    std::function<void(frm_DialogInput&)> user;
    // 1 is OK, 2 Abort, 5 Help, and 0 is found when the window was closed without a button.
    int32_t choice;
    std::string entered;
  };
  const Case cases[] = {
      {"OK with an edit", [](frm_DialogInput& f) { forms::TestDriver::type("frm_DialogInput.txt_Input", "Anna");
                                                   pressBar(f, "OK"); }, 1, "Anna"},
      {"Abort keeps the preset", [](frm_DialogInput& f) { forms::TestDriver::type("frm_DialogInput.txt_Input", "Anna");
                                                          pressBar(f, "ABORT"); }, 2, "Bert"},
      {"Help keeps the preset", [](frm_DialogInput& f) { pressBar(f, "HELP"); }, 5, "Bert"},
      {"restore, then OK gives the preset",
       [](frm_DialogInput& f) {
         forms::TestDriver::type("frm_DialogInput.txt_Input", "Anna");
         EXPECT_EQ(f.txt_Input().Text(), "Anna");
         pressPreset(f);
         EXPECT_EQ(f.txt_Input().Text(), "Bert");
         selectedWhole(f.txt_Input());
         pressBar(f, "OK");
       },
       1, "Bert"},
      {"closed by the window", [](frm_DialogInput&) { forms::TestDriver::close("frm_DialogInput"); }, 0, "Bert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new form for each case, so no edit or answer carries over from the one before.
    auto f = input<frm_DialogInput>("Name?", "Bert");
    showModal<frm_DialogInput>(*f, c.user);
    EXPECT_FALSE(f->loaded());
    EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, c.choice);
    EXPECT_EQ(f->CONNECT()->TEXT()->ENTERED, c.entered);
  }
}

TEST_F(InputDialogs, PasswordMaskAndFocusSelection) {
  auto f = input<frm_DialogInput>("Kennwort?", "alt");
  f->vPW = true;
  showModal<frm_DialogInput>(*f, [](frm_DialogInput& form) {
    EXPECT_EQ(form.txt_Input().PasswordChar(), "*");
    // Leaves a bare caret after the first letter: if the whole text is selected afterwards, the
    // selection was made anew and is not left over from the load.
    form.txt_Input().setSelStart(1);
    form.txt_Input().setSelLength(0);
    pressPreset(form);  // the focus leaves and comes back
    selectedWhole(form.txt_Input());
    forms::TestDriver::type("frm_DialogInput.txt_Input", "geheim");
    pressBar(form, "OK");
  });
  EXPECT_EQ(f->CONNECT()->TEXT()->ENTERED, "geheim") << "the plain text";
  auto plain = input<frm_DialogInputMulti>("Text?", "a");
  plain->loadForm();
  EXPECT_EQ(plain->txt_Input().PasswordChar(), "");
}

TEST_F(InputDialogs, TwoFieldsEnterStepsFromAToBAndConfirmsInB) {
  auto f = input<frm_DialogInputDbl>(pack("Benutzer?", "Kennwort?"), pack("gast", "1234"));
  showModal<frm_DialogInputDbl>(*f, [](frm_DialogInputDbl& form) {
    form.txt_InputA().SetFocus();
    selectedWhole(form.txt_InputA());
    // The typing replaces the selected preset, so field A ends as "anna" and not "gastanna"; Enter
    // then moves on to field B.
    forms::TestDriver::keys("anna{ENTER}");
    EXPECT_TRUE(form.loaded()) << "Enter in field A only steps on";
    EXPECT_TRUE(form.fieldB());
    selectedWhole(form.txt_InputB());
    forms::TestDriver::keys("geheim{ENTER}");
  });
  EXPECT_FALSE(f->loaded());
  EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, 1);
  EXPECT_EQ(f->CONNECT()->TEXT()->ENTERED, pack("anna", "geheim"));

  // Restoring brings both presets back and the focus to field A; Abort keeps the package.
  auto g = input<frm_DialogInputDbl>(pack("a", "b"), pack("eins", "zwei"));
  showModal<frm_DialogInputDbl>(*g, [](frm_DialogInputDbl& form) {
    // Only field B is edited, yet the restore has to set both fields from the package.
    forms::TestDriver::type("frm_DialogInputDbl.txt_InputB", "drei");
    pressPreset(form);
    EXPECT_EQ(form.txt_InputA().Text(), "eins");
    EXPECT_EQ(form.txt_InputB().Text(), "zwei");
    EXPECT_FALSE(form.fieldB());
    pressBar(form, "ABORT");
  });
  EXPECT_EQ(g->CONNECT()->DIALOG()->CHOICE, 2);
  EXPECT_EQ(g->CONNECT()->TEXT()->ENTERED, pack("eins", "zwei"));
}

TEST_F(InputDialogs, Pictures) {
  auto one = input<frm_DialogInput>("Wie soll der neue Ordner heißen?", "Neuer Ordner",
                                    "Ico\\32\\Computer\\Signs\\Question.ico");
  // showModal has let the form paint before these steps, so the picture shows the finished window.
  // Abort then closes the form, which showModal waits for.
  showModal<frm_DialogInput>(*one, [](frm_DialogInput& f) {
    picture(f, "input-one.png");
    pressBar(f, "ABORT");
  });
  auto multi = input<frm_DialogInputMulti>("Beschreibung:", "Zeile 1\r\nZeile 2");
  multi->CONNECT()->DIALOG()->ICON = Variant(hCheckMarkPicture());
  showModal<frm_DialogInputMulti>(*multi, [](frm_DialogInputMulti& f) {
    picture(f, "input-multi.png");
    pressBar(f, "ABORT");
  });
  auto two = input<frm_DialogInputDbl>(pack("Benutzer:", "Kennwort:"), pack("gast", ""));
  showModal<frm_DialogInputDbl>(*two, [](frm_DialogInputDbl& f) {
    picture(f, "input-two.png");
    pressBar(f, "ABORT");
  });
}

}  // namespace
}  // namespace zrv::gorvan::test
