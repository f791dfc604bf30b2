// The account editors opened through cls_RSUser.EDIT and RENAME and answered through the test
// driver: the person's editor with its four pages, its password change and its link buttons; the
// editor of the other accounts; the quick editor and the rename form. Every password here is
// distinctive and is looked for afterwards in the messages, the controls and the error output.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/rights/cls_RSRights.h"
#include "classlib/rights/cls_RSUser.h"
#include "classlib/rights/cls_RSUserLogon.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/rights/frm_RSModuleProperties.h"
#include "dialogs/rights/frm_RSUserProperties.h"
#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/ImageCombo.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TabbedDialog.h"
#include "tests/dialogs/rights/RightsWindowFixture.h"
#include "tests/support/MessageBoxRecorder.h"

namespace zrv::gorvan::test {
namespace {

constexpr const char* kUserEditor = "frm_RSUserProperties";
// Starting password of the test account. Tests put it back before a new round and search messages,
// controls and error output for it, so it must be a text that no caption or message holds by
// chance.
constexpr const char* kStored = "Stored#Pw-4711";

// Shared set-up and helpers for the editor tests. A test prepares the account, queues its steps on
// a TestDriver and then calls EDIT or RENAME. That call blocks in a modal loop, so the queued
// steps run inside it, and the checks after it see the finished state.
class AccountEditors : public RightsWindowTest {
 protected:
  void SetUp() override {
    RightsWindowTest::SetUp();
    // The container comes first because the user made next names it as its parent.
    b.container("Firma");
    b.user("anna", "Firma", 0, kStored, "female");
  }
  // Looks the account up by its id and not by its login, so a test can rename the account and
  // still call this again in the next round.
  Ref<stavik::cls_RSUser> anna() { return b.rs->USERS()->ITEM(Variant(b.id("anna")), false); }
  // The account's data packed into one string. Taken before and after an edit, two equal strings
  // show that an abort brought back the whole account without a comparison field by field.
  static std::string package(stavik::cls_RSUser& u) { return u.DATA()->PACKAGE(); }

  // No text of the form's controls or captions holds the text (masked boxes excepted: they show
  // mask glyphs only and are looked at through the masked flag).
  static void expectNowhereIn(forms::Form& f, const std::string& pText) {
    // The text must not be empty: find("") answers 0 and not npos, so the check would fail on any
    // caption. Control kinds not handled below leave the shown text empty and pass.
    EXPECT_EQ(f.Caption().find(pText), std::string::npos);
    for (const auto& c : f.controls()) {
      std::string shown;
      if (auto* t = dynamic_cast<forms::TextBox*>(c.get())) {
        if (!t->PasswordChar().empty()) continue;
        shown = t->Text();
      } else if (auto* l = dynamic_cast<forms::Label*>(c.get())) {
        shown = l->Caption();
      } else if (auto* k = dynamic_cast<forms::ComboBox*>(c.get())) {
        shown = k->Text();
      }
      EXPECT_EQ(shown.find(pText), std::string::npos) << c->Name();
    }
  }
  // Goes through all messages recorded so far, so a loop over several cases has to reset the
  // record first or it would search older messages too.
  static void expectNoMessageHolds(const std::string& pText) {
    for (const std::string& m : messages()) EXPECT_EQ(m.find(pText), std::string::npos) << m;
  }

  // The editor is the innermost modal form again (its prompts and messages are done).
  static bool editorOnTop() { return forms::modalForm() != nullptr && forms::modalForm()->Name() == kUserEditor; }

  // The input prompts answered in order (nullptr: cancelled), their titles and texts kept.
  static void answerPrompts(std::vector<const char*> pAnswers, std::vector<std::string>& pPrompts) {
    // The queue is shared because the watcher runs long after this method has returned. The prompt
    // list is held by reference instead, so the caller's vector must outlive the last prompt.
    auto queue = std::make_shared<std::vector<const char*>>(std::move(pAnswers));
    people::watch([queue, &pPrompts](forms::Form& f) {
      // Once the answers are used up a further prompt is left unanswered here, so a list must hold
      // as many entries as prompts are expected.
      if (f.Name() != "frm_DialogInput" || queue->empty()) return;
      const char* a = queue->front();
      queue->erase(queue->begin());
      // The title and text are read from the dialog's own CONNECT object before the answer is
      // given, because answering ends the dialog. If the cast fails, nothing is recorded but the
      // answer is still entered.
      auto block = std::dynamic_pointer_cast<stavik::cls_Connect>(dispatch::get(f.self(), "CONNECT").toObject());
      if (block) pPrompts.push_back(block->DIALOG()->TITLE + ": " + block->TEXT()->TEXT);
      if (a == nullptr) people::pressSidebar(f, 'A');
      else people::enterText(f, a);
    });
  }

  RightsBuilder b;
};

// One pass through the four pages: values set beforehand must show up in the controls, values put
// into the controls must arrive in ACCOUNT, INFO or one of the two contacts after OK, and fields
// left alone must come back unchanged.
TEST_F(AccountEditors, TheUserEditorOpensOnItsAccountPageAndWritesEveryFieldToItsPart) {
  auto u = anna();
  // Fetched once and read again after EDIT, so the later checks also need the editor to write into
  // this same object instead of putting a new one in its place.
  auto info = u->INFO();
  info->ADDRESS = "Frau";
  info->LASTNAME = "Berg";
  info->BUSINESSCONTACT()->CITY = "Bonn";
  info->PRIVATECONTACT()->CITY = "Hof";
  u->ACCOUNT()->COMMENT = "alt";
  std::string title, caption;
  int16_t tab = -1;
  std::vector<std::string> addressList;
  std::string businessCity, privateCity, symbol;
  std::vector<std::string> titles;
  forms::TestDriver d;
  d.whenModal(kUserEditor, [&](forms::Form& f) {
    caption = f.Caption();
    // Read before the loop below turns the pages; it shows which page the editor opens on.
    tab = f.control<forms::SSTab>("tab_Register").Tab();
    title = dispatch::get(f.control<forms::Control>("lab_Title").self(), "TEXT").toString();
    auto& address = f.control<forms::ComboBox>("txt_Address");
    for (int32_t i = 0; i < address.ListCount(); ++i) addressList.push_back(address.List(static_cast<int16_t>(i)));
    // Controls with the same name are told apart by index: 0 belongs to the business contact, 1 to
    // the private one. Different cities, Bonn and Hof, would reveal a mix-up.
    businessCity = f.control<forms::TextBox>("txt_City", 0).Text();
    privateCity = f.control<forms::TextBox>("txt_City", 1).Text();
    if (auto chosen = std::dynamic_pointer_cast<forms::ComboItem>(f.control<forms::ImageCombo>("lst_Symbol").SelectedItem()))
      symbol = chosen->Key();
    auto& editor = dynamic_cast<frm_RSUserProperties&>(f);
    // Starts at 1 because the title of page 0 was already read above. The page is set and its
    // handler then called directly, so that the title is up to date when it is read in the same
    // step.
    for (int16_t t = 1; t <= 3; ++t) {
      f.control<forms::SSTab>("tab_Register").setTab(t);
      editor.tabChange(t);
      titles.push_back(dispatch::get(f.control<forms::Control>("lab_Title").self(), "TEXT").toString());
    }
    // The blanks and small letters are deliberate input: " anna " has to be stored as "ANNA".
    f.control<forms::TextBox>("txt_Login").setText(" anna ");
    f.control<forms::TextBox>("txt_Street", 0).setText("Werkstr. 1");
    f.control<forms::TextBox>("txt_Street", 1).setText("Gartenweg 2");
    // Filled for the private contact alone; the business address is checked to be still empty
    // afterwards.
    f.control<forms::TextBox>("txt_eMail", 1).setText("anna@privat");
    f.control<forms::TextBox>("txt_Sign", -1).setText("AB");
    f.control<forms::CheckBox>("opt_Blocked").setValue(1);
    // Not one of the two list entries, so this also covers free text in the combo box.
    f.control<forms::ComboBox>("txt_Address").setText("Dr.");
    f.control<forms::DTPicker>("dat_Birthday").setValue(Variant(Date{30000}));
    rwu::press('o');
  });
  EXPECT_TRUE(u->EDIT());
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(caption, "Benutzer berarbeiten");
  EXPECT_EQ(tab, 0);
  EXPECT_EQ(title, "Benutzerkonto");
  // The literal is split after \xE4 because a hex escape takes in all hex digits that follow, and
  // the "f" of the next letters would be read as part of it.
  EXPECT_EQ(titles, (std::vector<std::string>{"Allgemeine Informationen", "Gesch\xE4" "ftliche Kontaktinformationen",
                                              "Private Kontaktinformationen"}));
  EXPECT_EQ(addressList, (std::vector<std::string>{"Herrn", "Frau"}));
  EXPECT_EQ(businessCity, "Bonn");
  EXPECT_EQ(privateCity, "Hof");
  EXPECT_EQ(symbol, "FEMALE");
  EXPECT_EQ(u->ACCOUNT()->NAME(), "ANNA") << "stored trimmed and in upper case";
  EXPECT_TRUE(u->ACCOUNT()->BLOCK);
  EXPECT_EQ(u->ACCOUNT()->COMMENT, "alt");
  EXPECT_EQ(u->ACCOUNT()->SYMBOL, "FEMALE");
  // The password was not touched in this run, so OK has to leave the stored one as it is.
  EXPECT_EQ(u->ACCOUNT()->PASSWORD, kStored);
  EXPECT_EQ(info->ADDRESS, "Dr.");
  EXPECT_EQ(info->SIGN, "AB");
  EXPECT_EQ(info->LASTNAME, "Berg");
  EXPECT_EQ(info->BIRTHDAY.serial, 30000);
  EXPECT_EQ(info->BUSINESSCONTACT()->STREET, "Werkstr. 1");
  EXPECT_EQ(info->BUSINESSCONTACT()->CITY, "Bonn");
  EXPECT_EQ(info->PRIVATECONTACT()->STREET, "Gartenweg 2");
  EXPECT_EQ(info->PRIVATECONTACT()->EMAIL, "anna@privat");
  EXPECT_EQ(info->BUSINESSCONTACT()->EMAIL, "");
  EXPECT_TRUE(b.rs->CHANGED());
}

// Each case is one run of the password change with its prompt answers. Blanks around an answer are
// dropped, so "  Neu!Pw-4 " and "Neu!Pw-4  " count as equal, while letter case counts. Giving up
// at the first prompt ends silently; giving up at the second is reported as a mismatch.
TEST_F(AccountEditors, ThePasswordChangeAsksTwiceAndStoresOnlyTwoEqualTrimmedAnswers) {
  struct Case {
    const char* what;
    std::vector<const char*> answers;  // nullptr: the prompt cancelled
    std::string stored;
    std::string message;  // the message shown after the prompts, "" for none
  };
  // Split after \xFC because the following "b" is a hex digit. The other umlauts here are followed
  // by "n", which ends the escape by itself.
  const std::string mismatch =
      "frm_DialogMessage: Die beiden Eingaben stimmen nicht \xFC" "berein. Das Passwort wurde nicht ge\xE4ndert!";
  const std::string done = "frm_DialogMessage: Das Passwort wurde ge\xE4ndert";
  const Case cases[] = {
      {"equal", {"Neu!Pw-1", "Neu!Pw-1"}, "Neu!Pw-1", done},
      {"different", {"Neu!Pw-2", "Neu!Pw-3"}, kStored, mismatch},
      {"blanks around", {"  Neu!Pw-4 ", "Neu!Pw-4  "}, "Neu!Pw-4", done},
      {"letter case", {"neu!pw-5", "NEU!PW-5"}, kStored, mismatch},
      {"first cancelled", {nullptr}, kStored, ""},
      {"first empty", {"   "}, kStored, ""},
      {"second cancelled", {"Neu!Pw-6", nullptr}, kStored, mismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one account, and a successful case leaves its new password behind, so the
    // starting value is set again.
    anna()->ACCOUNT()->PASSWORD = kStored;
    // The messages of the previous case must be gone, since the list gathered below is compared as
    // a whole with the one message expected now.
    people::reset();
    people::answerMessages(1);
    std::vector<std::string> prompts;
    forms::TestDriver d;
    answerPrompts(c.answers, prompts);
    // The button's handler, run in the step itself so that the next step sees its end.
    d.whenModal(kUserEditor, [](forms::Form& f) { dynamic_cast<frm_RSUserProperties&>(f).changePassword(); });
    // Waits until the prompts and the closing message have gone and the editor is the top modal
    // form again; pressing OK earlier would not be aimed at the editor.
    d.when(editorOnTop,
           [&] {
             expectNowhereIn(*forms::TestDriver::form(kUserEditor), kStored);
             rwu::press('o');
           });
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(anna()->EDIT());
    // The capture has to be ended in each round, as gtest allows one stderr capture at a time. It
    // spans EDIT alone, so the text searched below is what was written during the edit.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(anna()->ACCOUNT()->PASSWORD, c.stored);
    // Stops the test here if no prompt was recorded, because the next line reads the first
    // element.
    ASSERT_GE(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "Passwort \xE4ndern: Geben Sie das gew\xFCnschte neue Passwort ein:");
    // The second prompt is checked when there was one; a cancelled or blank first answer ends the
    // change before it.
    if (prompts.size() > 1) EXPECT_EQ(prompts[1], "Passwort wiederholen: Bitte wiederholen Sie jetzt das neue Passwort:");
    std::vector<std::string> after;
    // Keeps entries that begin with the message form's name; rfind with position 0 is a plain
    // prefix test.
    for (const std::string& m : messages())
      if (m.rfind("frm_DialogMessage", 0) == 0) after.push_back(m);
    EXPECT_EQ(after, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    for (const char* a : c.answers) {
      // Skips cancelled answers, which are null, and blank ones: "   " trims to "", and an empty
      // text is found in any string.
      if (a == nullptr || trimBlanks(a).empty()) continue;
      expectNoMessageHolds(trimBlanks(a));
      EXPECT_EQ(said.find(trimBlanks(a)), std::string::npos) << said;
    }
    expectNoMessageHolds(kStored);
    EXPECT_EQ(said.find(kStored), std::string::npos) << said;
  }
}

// Changes the account while the editor is open in ways that bypass its text boxes: password,
// rights, times and validity. It then leaves by the abort button or by the close box. Both must
// bring back the state packed before EDIT.
TEST_F(AccountEditors, AbortAfterPasswordRightsGridAndPeriodEditsRestoresTheWholeAccount) {
  b.rs->RIGHTS()->CREATE("R", "app\\", "Recht", "", stavik::ID_RightState_Unset, Variant(int32_t{0}));
  auto u = anna();
  const std::string before = package(*u);
  // The snapshot is taken once for both rounds, so the second round also relies on the first
  // having restored everything.
  for (const bool viaCloseBox : {false, true}) {
    SCOPED_TRACE(viaCloseBox);
    people::reset();
    people::answerMessages(1);
    std::string passwordWhileOpen;
    forms::TestDriver d;
    std::vector<std::string> prompts;
    // Two equal answers, so the password really changes; otherwise the abort would have nothing to
    // undo there.
    answerPrompts({"Abbruch!Pw-7", "Abbruch!Pw-7"}, prompts);
    // The button's handler, run in the step itself so that the next step sees its end.
    d.whenModal(kUserEditor, [](forms::Form& f) { dynamic_cast<frm_RSUserProperties&>(f).changePassword(); });
    d.when(editorOnTop, [] { forms::TestDriver::click(std::string(kUserEditor) + ".but_Rights"); });
    // The rights editor on the account's own sets: R granted (a new set) and confirmed.
    d.whenModal("frm_RSRights", [](forms::Form&) { rwu::clickRight("frm_RSRights", "R"); });
    d.when([] { return true; }, [] { rwu::press('o'); });
    // Goes on once the rights editor has closed and the account editor can be operated again.
    d.when([] { return forms::TestDriver::form("frm_RSRights") == nullptr; },
           [&] {
             passwordWhileOpen = u->ACCOUNT()->PASSWORD;
             // What the grid and the period windows change in place.
             u->ACCOUNT()->TIMES()->PERMITDAY(3);
             u->ACCOUNT()->VALID()->DEACTIVATE(Date());
             u->ACCOUNT()->VALID()->ACTIVATE(Date());
             // A typed change in a text box is added to the changes in the objects, so the abort
             // has to drop both kinds.
             forms::TestDriver::get(std::string(kUserEditor) + ".txt_Login").SetFocus();
             forms::TestDriver::keys("x");
             if (viaCloseBox) forms::TestDriver::close(kUserEditor);
             else rwu::press('a');
           });
    // Cleared right before EDIT because the preparation may have set the mark; the check after the
    // call then tells about the call itself.
    b.rs->letCHANGED(false);
    EXPECT_FALSE(u->EDIT());
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(passwordWhileOpen, "Abbruch!Pw-7") << "stored at once";
    EXPECT_EQ(package(*u), before) << "the whole account as at load";
    EXPECT_TRUE(b.rs->CHANGED()) << "the caller marks it either way";
    expectNoMessageHolds("Abbruch!Pw-7");
  }
}

// R is granted in the user's own set, and INHERIT carries that into the effective set TRIGHTS.
// After R is denied through the editor no INHERIT is called here, so the changed effective state
// has to come from confirming the editor. Both account editors are taken through it.
TEST_F(AccountEditors, OkAfterAnOwnRightsEditRecomputesTheEffectiveSets) {
  b.rs->RIGHTS()->CREATE("R", "app\\", "Recht", "", stavik::ID_RightState_Unset, Variant(int32_t{0}));
  auto u = anna();
  u->RIGHTS()->CREATE("R", stavik::ID_RightState_Set);
  b.rs->INHERIT();
  ASSERT_EQ(u->TRIGHTS()->ITEM(Variant("R"))->STATE, stavik::ID_RightState_Set);
  for (const char* form : {kUserEditor, "frm_RSModuleProperties"}) {
    SCOPED_TRACE(form);
    // SORT picks the window that EDIT opens: 0 the person's editor, 1 the editor of the other
    // accounts.
    u->SORT = std::string(form) == kUserEditor ? 0 : 1;
    // The first round ends with R denied, so R is granted again and the effective set recomputed.
    // Without this the second round would start from a different state and the click would step to
    // another one.
    u->RIGHTS()->ITEM(Variant("R"))->STATE = stavik::ID_RightState_Set;
    b.rs->INHERIT();
    forms::TestDriver d;
    d.whenModal(form, [form](forms::Form&) { forms::TestDriver::click(std::string(form) + ".but_Rights"); });
    // The rights editor: R's state stepped from granted to denied, and confirmed.
    d.whenModal("frm_RSRights", [](forms::Form&) { rwu::clickRight("frm_RSRights", "R"); });
    d.when([] { return true; }, [] { rwu::press('o'); });
    d.when([] { return forms::TestDriver::form("frm_RSRights") == nullptr; }, [] { rwu::press('o'); });
    EXPECT_TRUE(u->EDIT());
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(u->TRIGHTS()->ITEM(Variant("R"))->STATE, stavik::ID_RightState_Unset) << "the revoked right stops counting";
  }
}

// The user is made on its own and not through the builder, so no rights system stands behind it.
// Both account editors must then hide their four link buttons, and the handlers must open nothing.
TEST_F(AccountEditors, WithoutARightsSystemTheRightsButtonsAreHiddenAndDoNothing) {
  auto alone = make<stavik::cls_RSUser>();
  for (int32_t sort : {0, 2}) {
    SCOPED_TRACE(sort);
    alone->SORT = sort;
    const char* form = sort == 0 ? kUserEditor : "frm_RSModuleProperties";
    std::vector<bool> visible;
    // Set up before EDIT so that a rights window opened by one of the handlers would be noticed.
    rwu::ModalWatch editor("frm_RSRights"), viewer("frm_RSRightsView");
    forms::TestDriver d;
    d.whenModal(form, [&](forms::Form& f) {
      for (const char* n : {"but_Rights", "but_TRights", "but_Settings", "but_TSettings"})
        visible.push_back(f.control<forms::Control>(n).Visible());
      // Calls the handlers directly, since being hidden is not enough: they must also do nothing
      // when reached some other way.
      for (const char* n : {"but_Rights", "but_TRights", "but_Settings", "but_TSettings"})
        dynamic_cast<AccountForm&>(f).linkButton(n);
      rwu::press('o');
    });
    EXPECT_TRUE(alone->EDIT());
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(visible, (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(editor.shown || viewer.shown) << "no rights window opened";
  }
}

// With a symbol key that is not in the list, the combo box falls back to its first entry, and OK
// stores that one: "nope" becomes "MALE". The help key is pressed in between and must leave the
// editor open.
TEST_F(AccountEditors, AnUnknownSymbolShowsTheFirstAndHelpChangesNothing) {
  auto u = anna();
  u->ACCOUNT()->SYMBOL = "nope";
  std::string shown;
  bool open = false;
  forms::TestDriver d;
  d.whenModal(kUserEditor, [&](forms::Form& f) {
    if (auto chosen = std::dynamic_pointer_cast<forms::ComboItem>(f.control<forms::ImageCombo>("lst_Symbol").SelectedItem()))
      shown = chosen->Key();
    rwu::press('h');
  });
  d.when([] { return true; },
         [&] {
           // Looked at in a step of its own, after the help key has been handled.
           open = forms::TestDriver::form(kUserEditor) != nullptr;
           rwu::press('o');
         });
  EXPECT_TRUE(u->EDIT());
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_TRUE(open);
  EXPECT_EQ(shown, "MALE") << "the first of img_Users";
  EXPECT_EQ(u->ACCOUNT()->SYMBOL, "MALE");
}

// SORT 1, 2 and 3 open the same form with different captions. The login "anders" is stored as
// "ANDERS" for the first two, but for 3 the box is disabled and the name stays "KONTO", even
// though the text in the box was changed. The comment is written in all three cases.
TEST_F(AccountEditors, TheAccountEditorNamesTheKindAndKeepsTheSystemAccountsName) {
  struct Case {
    int32_t sort;
    const char* caption;
    bool loginEnabled;
  };
  for (const Case& c : {Case{1, "Dienst bearbeiten", true}, Case{2, "Modul bearbeiten", true},
                        Case{3, "System bearbeiten", false}}) {
    SCOPED_TRACE(c.caption);
    auto u = anna();
    u->SORT = c.sort;
    // A previous round may have left "ANDERS", so the name is set again; "konto" is expected back
    // as "KONTO".
    u->ACCOUNT()->letNAME("konto");
    std::string caption;
    bool enabled = true;
    forms::TestDriver d;
    d.whenModal("frm_RSModuleProperties", [&](forms::Form& f) {
      caption = f.Caption();
      auto& login = f.control<forms::TextBox>("txt_Login");
      enabled = login.Enabled();
      // What a driver puts into the box, disabled or not.
      login.setText("anders");
      f.control<forms::TextBox>("txt_Comment").setText("neu");
      rwu::press('o');
    });
    EXPECT_TRUE(u->EDIT());
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(enabled, c.loginEnabled);
    EXPECT_EQ(u->ACCOUNT()->NAME(), c.loginEnabled ? "ANDERS" : "KONTO");
    EXPECT_EQ(u->ACCOUNT()->COMMENT, "neu");
  }
}

// The user starts without an entry for R. Granting it in the rights editor creates one that is
// already confirmed there, so leaving the account editor with Escape has to remove that entry
// again and not just reset its state.
TEST_F(AccountEditors, TheAccountEditorsAbortAfterARightsEditRestoresTheSets) {
  b.rs->RIGHTS()->CREATE("R", "app\\", "Recht", "", stavik::ID_RightState_Unset, Variant(int32_t{0}));
  auto u = anna();
  // Set before the snapshot, as the kind of the account may be part of the packed data.
  u->SORT = 2;
  const std::string before = package(*u);
  forms::TestDriver d;
  d.whenModal("frm_RSModuleProperties",
              [](forms::Form&) { forms::TestDriver::click("frm_RSModuleProperties.but_Rights"); });
  // R granted in the rights editor (a new set) and confirmed; then the account editor is left.
  d.whenModal("frm_RSRights", [](forms::Form&) { rwu::clickRight("frm_RSRights", "R"); });
  d.when([] { return true; }, [] { rwu::press('o'); });
  d.when([] { return forms::TestDriver::form("frm_RSRights") == nullptr; },
         [] { forms::TestDriver::keys("{ESC}"); });
  EXPECT_FALSE(u->EDIT());
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_FALSE(u->RIGHTS()->EXISTS(Variant("R")));
  EXPECT_EQ(package(*u), before);
}

// Runs the quick editor through one or more OK attempts. Two boxes that are empty after trimming
// mean "keep the password", two equal texts replace it, and anything else is refused, with the
// form left open. In the last case "Quick!Pw-10" against "" is refused once, then two empty boxes
// keep the stored password.
TEST_F(AccountEditors, TheQuickEditorStartsEmptyKeepsTheStoredPasswordAndStoresWhatWasTypedTwice) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> tries;  // typed into Kennwort: and Wiederholen: before each OK
    bool ok;
    std::string stored;
    int mismatches;
  };
  const Case cases[] = {
      {"OK at once keeps it", {{"", ""}}, true, kStored, 0},
      {"blanks only keep it", {{"  ", " "}}, true, kStored, 0},
      {"a blank before", {{" Quick!Pw-8", "Quick!Pw-8"}}, true, "Quick!Pw-8", 0},
      {"a mismatch, then equal", {{"Quick!Pw-9", "quick!pw-9"}, {"Quick!Pw-9", "Quick!Pw-9"}}, true, "Quick!Pw-9", 1},
      {"one box empty", {{"Quick!Pw-10", ""}, {"", ""}}, true, kStored, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto u = anna();
    u->ACCOUNT()->PASSWORD = kStored;
    people::reset();
    people::answerMessages(1);
    std::vector<std::string> boxesAtOpen, afterMismatch;
    bool focusInFirst = false;
    forms::TestDriver d;
    // This first step does no typing: it records the boxes as they open, before the attempts
    // queued below change them.
    d.whenModal("frm_RSUserClone", [&](forms::Form& f) {
      boxesAtOpen = {f.control<forms::TextBox>("txt_PW1").Text(), f.control<forms::TextBox>("txt_PW2").Text()};
      EXPECT_EQ(f.control<forms::TextBox>("txt_PW1").PasswordChar(), "h");
      expectNowhereIn(f, kStored);
    });
    // Queues one typing step for each attempt and, except after the last, a step that looks at the
    // form after the refusal. With two attempts this gives type, inspect, type.
    for (size_t i = 0; i < c.tries.size(); ++i) {
      // Copied and captured by value, because the step runs inside EDIT, when this loop variable
      // no longer exists.
      const auto typed = c.tries[i];
      d.when([] { return true; },
             [typed] {
               forms::Form* f = forms::TestDriver::form("frm_RSUserClone");
               // Both boxes are emptied first, so an attempt consists of its own text alone,
               // whatever the attempt before left.
               f->control<forms::TextBox>("txt_PW1").setText("");
               f->control<forms::TextBox>("txt_PW2").setText("");
               // An empty text is not typed at all; the box just stays empty.
               if (*typed.first) forms::TestDriver::type("frm_RSUserClone.txt_PW1", typed.first);
               if (*typed.second) forms::TestDriver::type("frm_RSUserClone.txt_PW2", typed.second);
               rwu::press('o');
             });
      if (i + 1 < c.tries.size()) {
        // Once the refused OK has emptied the boxes.
        d.when([] {
                 // Also true when the form has gone. The step then runs and its assertion reports
                 // the closed form, instead of the driver waiting for boxes that no longer exist.
                 forms::Form* f = forms::TestDriver::form("frm_RSUserClone");
                 return f == nullptr || f->control<forms::TextBox>("txt_PW1").Text().empty();
               },
               [&] {
                 forms::Form* f = forms::TestDriver::form("frm_RSUserClone");
                 ASSERT_NE(f, nullptr) << "still open after a mismatch";
                 afterMismatch = {f->control<forms::TextBox>("txt_PW1").Text(), f->control<forms::TextBox>("txt_PW2").Text()};
                 focusInFirst = f->ActiveControl().get() == &f->control<forms::TextBox>("txt_PW1");
               });
      }
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(u->EDIT(true), c.ok);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(boxesAtOpen, (std::vector<std::string>{"", ""})) << "the stored password never enters a box";
    EXPECT_EQ(u->ACCOUNT()->PASSWORD, c.stored);
    int mismatches = 0;
    for (const std::string& m : messages()) {
      // Compared in full, as the wording differs from the mismatch message of the person's editor.
      if (m == "frm_DialogMessage: Die beiden Eingaben des Passworts stimmen nicht \xFC" "berein!") ++mismatches;
      for (const char* p : {kStored, "Quick!Pw-8", "Quick!Pw-9", "Quick!Pw-10"}) EXPECT_EQ(m.find(p), std::string::npos) << m;
    }
    EXPECT_EQ(mismatches, c.mismatches);
    // The two values are filled in by the inspection step alone, so they mean nothing for cases
    // without a refusal.
    if (c.mismatches > 0) {
      EXPECT_EQ(afterMismatch, (std::vector<std::string>{"", ""})) << "both boxes emptied";
      EXPECT_TRUE(focusInFirst) << "the focus in Kennwort:";
    }
    for (const char* p : {kStored, "Quick!Pw-8", "Quick!Pw-9", "Quick!Pw-10"}) EXPECT_EQ(said.find(p), std::string::npos);
  }
}

// Takes two forms through three endings: 0 is OK, 1 the abort button, 2 the close box. Only OK may
// write. The login "  neu name " becomes "NEU NAME": outer blanks go, the inner one stays.
TEST_F(AccountEditors, QuickEditorAndRenameRestoreOnAbortAndTheCloseBoxAndRenameNormalisesTheLogin) {
  for (const char* form : {"frm_RSUserClone", "frm_RSUserRename"}) {
    for (int ending = 0; ending < 3; ++ending) {
      SCOPED_TRACE(std::string(form) + " " + std::to_string(ending));
      auto u = anna();
      // The OK round runs first and leaves a new name behind, so name, password and last name are
      // set again. The snapshot is taken after that and is valid for this round alone.
      u->ACCOUNT()->letNAME("anna");
      u->ACCOUNT()->PASSWORD = kStored;
      u->INFO()->LASTNAME = "Berg";
      const std::string before = package(*u);
      forms::TestDriver d;
      d.whenModal(form, [&, form](forms::Form& f) {
        f.control<forms::TextBox>("txt_Login").setText("  neu name ");
        f.control<forms::TextBox>("txt_Lastname").setText("Tal");
        f.control<forms::ComboBox>("txt_Address").setText("Herrn");
        if (ending == 0) rwu::press('o');
        else if (ending == 1) rwu::press('a');
        else forms::TestDriver::close(form);
      });
      const bool ok = std::string(form) == "frm_RSUserClone" ? u->EDIT(true) : u->RENAME();
      EXPECT_TRUE(d.finished()) << d.failures();
      EXPECT_EQ(ok, ending == 0);
      if (ending == 0) {
        EXPECT_EQ(u->ACCOUNT()->NAME(), "NEU NAME");
        EXPECT_EQ(u->INFO()->LASTNAME, "Tal");
        EXPECT_EQ(u->INFO()->ADDRESS, "Herrn");
        // Nothing was typed into the password boxes, so OK must not replace the stored password
        // with an empty one.
        EXPECT_EQ(u->ACCOUNT()->PASSWORD, kStored);
      } else {
        EXPECT_EQ(package(*u), before);
      }
    }
  }
}

// When the library gives no window, the bridge shows its message and the error reaches the caller
// before anything is marked.
TEST_F(AccountEditors, EditAndRenameWithoutTheirWindowRaiseAndTouchNothing) {
  // Takes in the message boxes that come up, so that no box waits for an answer during the test.
  zrv::test::MessageBoxRecorder boxes;
  auto u = anna();
  const std::string before = package(*u);
  struct Row {
    const char* form;
    std::function<void()> run;
  };
  const Row rows[] = {
      {"frm_RSUserProperties", [&] { u->EDIT(); }},
      {"frm_RSUserClone", [&] { u->EDIT(true); }},
      {"frm_RSUserRename", [&] { u->RENAME(); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.form);
    // The real maker is kept and registered again after the call; left replaced, it would break
    // later tests that open this form.
    const FormMaker maker = formMaker(r.form);
    ASSERT_NE(maker, nullptr);
    // A maker that returns an empty reference stands for a library that cannot supply the window.
    registerForm(r.form, [] { return ObjectRef(); });
    b.rs->letCHANGED(false);
    // EXPECT_THROW also catches an exception of another type and reports it, so the line that puts
    // the maker back is still reached.
    EXPECT_THROW(r.run(), Error);
    registerForm(r.form, maker);
    EXPECT_FALSE(b.rs->CHANGED());
    EXPECT_EQ(package(*u), before);
    EXPECT_FALSE(boxes.boxes.empty());
    // Emptied so that the next form has to show a message of its own.
    boxes.boxes.clear();
  }
}

// Takes pictures of the windows for viewing. Nothing here compares them; the checks cover just
// that all steps ran. The forms are left by abort, so the account keeps its data from one picture
// to the next.
TEST_F(AccountEditors, PicturesOfTheEditorsPages) {
  auto u = anna();
  u->INFO()->FIRSTNAME = "Anna";
  u->INFO()->LASTNAME = "Berg";
  u->INFO()->BUSINESSCONTACT()->CITY = "Bonn";
  {
    // Each driver lives in its own block and is gone before the next one is set up, so that steps
    // of two windows never mix.
    forms::TestDriver d;
    // An empty step that waits for the editor to open; the steps after it fetch the form by name
    // and use it without checking for null.
    d.whenModal(kUserEditor, [](forms::Form&) {});
    // Three steps per page: turn to it, refresh the tab control, take the picture. They are
    // separate so that the modal loop can paint in between.
    for (int16_t t = 0; t <= 3; ++t) {
      d.when([] { return true; },
             [t] {
               forms::Form* f = forms::TestDriver::form(kUserEditor);
               f->control<forms::SSTab>("tab_Register").setTab(t);
               dynamic_cast<frm_RSUserProperties&>(*f).tabChange(t);
               f->Refresh();
             });
      // A page just shown paints once the tab control has been refreshed.
      d.when([] { return true; }, [] { forms::TestDriver::form(kUserEditor)->control<forms::SSTab>("tab_Register").Refresh(); });
      d.when([] { return true; }, [t] { shot(*forms::TestDriver::form(kUserEditor), "rights-user-editor-tab" + std::to_string(t)); });
    }
    d.when([] { return true; }, [] { rwu::press('a'); });
    u->EDIT();
    EXPECT_TRUE(d.finished()) << d.failures();
  }
  {
    u->SORT = 1;
    forms::TestDriver d;
    // As above, the page paints once the tab control has been refreshed.
    d.whenModal("frm_RSModuleProperties",
                [](forms::Form& f) { f.control<forms::SSTab>("tab_Register").Refresh(); });
    d.when([] { return true; },
           [] {
             shot(*forms::TestDriver::form("frm_RSModuleProperties"), "rights-account-editor");
             rwu::press('a');
           });
    u->EDIT();
    // Back to a person's account, so the quick editor and the rename form are pictured for that
    // kind.
    u->SORT = 0;
    EXPECT_TRUE(d.finished()) << d.failures();
  }
  {
    forms::TestDriver d;
    d.whenModal("frm_RSUserClone", [](forms::Form&) { forms::TestDriver::type("frm_RSUserClone.txt_PW1", "Bild!Pw-11"); });
    d.when([] { return true; },
           [] {
             shot(*forms::TestDriver::form("frm_RSUserClone"), "rights-quick-editor");
             rwu::press('a');
           });
    u->EDIT(true);
    EXPECT_TRUE(d.finished()) << d.failures();
  }
  forms::TestDriver d;
  d.whenModal("frm_RSUserRename", [](forms::Form& f) {
    shot(f, "rights-user-rename");
    rwu::press('a');
  });
  u->RENAME();
  EXPECT_TRUE(d.finished()) << d.failures();
}

}  // namespace
}  // namespace zrv::gorvan::test
