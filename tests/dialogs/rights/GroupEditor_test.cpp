// The group editor through cls_RSGroup.EDIT, answered through the test driver: the first tab, the
// member lists, adding through the real chooser with its report, removing, the link buttons and
// what abort and OK leave in the group and in the effective sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/rights/cls_RSGroup.h"
#include "classlib/rights/cls_RSRights.h"
#include "classlib/rights/cls_RSUser.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "dialogs/rights/frm_RSGroupProperties.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TabbedDialog.h"
#include "tests/dialogs/rights/RightsWindowFixture.h"

namespace zrv::gorvan::test {
namespace {

// The name serves three uses below: waiting for the modal window, looking up the open form, and as
// the prefix of a button's path, such as frm_RSGroupProperties.but_Add.
constexpr const char* kEditor = "frm_RSGroupProperties";

// The editor is modal, so EDIT returns only after a queued step has pressed a or o. The helpers
// below read the open form. The tests therefore queue their steps first, copy what they read into
// locals while the editor is up, and compare after EDIT came back.
class GroupEditor : public RightsWindowTest {
 protected:
  // Top has Mid, Mid has G (the edited group), G has Sub and anna, Sub has Leaf; bert, carl and
  // dora belong to nobody.
  void SetUp() override {
    RightsWindowTest::SetUp();
    b.container("K");
    for (const char* u : {"anna", "bert", "carl", "dora"}) b.user(u, "K");
    // Built from the bottom up, so each group named as a member exists before the group that lists
    // it.
    b.group("Leaf", "K");
    b.group("Sub", "K", {"Leaf"});
    b.group("G", "K", {"Sub", "anna"});
    b.group("Mid", "K", {"G"});
    b.group("Top", "K", {"Mid"});
  }
  // b.id maps the builder's name to the ID, not the group's present name. group("G") thus still
  // finds the group after a test has renamed it to Umbenannt.
  Ref<stavik::cls_RSGroup> group(const std::string& name) { return b.rs->GROUPS()->findGroup(b.id(name)); }
  static frm_RSGroupProperties& editor() {
    // Call this only from a step that runs while the editor is open: the driver gives null for a
    // closed form and the result is dereferenced at once.
    return dynamic_cast<frm_RSGroupProperties&>(*forms::TestDriver::form(kEditor));
  }
  // The member list as names in list order, then the count box.
  std::string membersText() {
    // For the group as built this gives "Sub,anna #2". The number comes from the form's own text
    // box and not from the list, so a count that disagrees with the rows shows up in the
    // comparison.
    std::string out;
    forms::ListView& l = editor().lst_Members();
    for (int32_t i = 0; i < l.count(); ++i) out += (i ? "," : "") + b.nameOf(l.itemAt(i).Key());
    return out + " #" + editor().control<forms::TextBox>("txt_Members").Text();
  }
  std::string participantsText() {
    // For G this gives "Mid", the group that holds it directly; Top, one level higher, is not
    // expected.
    std::string out;
    forms::ListView& l = editor().lst_Participant();
    for (int32_t i = 0; i < l.count(); ++i) out += (i ? "," : "") + b.nameOf(l.itemAt(i).Key());
    return out;
  }
  // The chooser opened through the add button answers these IDs; the report is confirmed.
  void addThrough(forms::TestDriver& d, const std::vector<std::string>& names) {
    // The IDs are resolved now, while the steps are being queued, so the chooser's answer does not
    // depend on anything that happens in the window later.
    std::vector<std::string> ids;
    for (const auto& n : names) ids.push_back(b.id(n));
    d.when([] { return true; }, [] { forms::TestDriver::click(std::string(kEditor) + ".but_Add"); });
    rwu::chooseElements(d, ids);
  }
  // Whether a message was shown since pSeen and is gone again.
  static bool reportClosed(size_t pSeen) {
    // Both halves are needed: before the report opens there is no such form either, so its absence
    // alone would let the step run too early. Starting at pSeen leaves out the reports of earlier
    // rounds.
    const auto& shown = people::shown();
    bool any = false;
    for (size_t i = pSeen; i < shown.size(); ++i) any = any || shown[i].name == "frm_DialogMessage";
    return any && forms::TestDriver::form("frm_DialogMessage") == nullptr;
  }
  // Googletest creates a new fixture object for each test, so every test has its own groups. The
  // rounds of a loop inside one test share them.
  RightsBuilder b;
};

// Registers 0, 1 and 2 open the tab of the same number; 7 and -1 lie outside and fall back to tab
// 0 with its title.
TEST_F(GroupEditor, TheFirstTabItsTitleAndTheLists) {
  struct Case {
    int32_t reg;
    int16_t tab;
    const char* title;
  };
  // The literal is split after \xDC because b and e are hex digits too: unsplit, the escape would
  // run on into the word.
  for (const Case& c : {Case{0, 0, "Allgemeine Eigenschaften"}, Case{1, 1, "\xDC" "bergeordnete Gruppen"},
                        Case{2, 2, "Mitglieder der Gruppe"}, Case{7, 0, "Allgemeine Eigenschaften"},
                        Case{-1, 0, "Allgemeine Eigenschaften"}}) {
    SCOPED_TRACE(c.reg);
    forms::TestDriver d;
    // No case expects -1, so a step that never ran fails the comparison.
    int16_t tab = -1;
    std::string title, members, participants, caption;
    d.whenModal(kEditor, [&](forms::Form& f) {
      caption = f.Caption();
      tab = f.control<forms::SSTab>("tab_Register").Tab();
      title = f.control<kavrin::ctl_TitleBar>("lab_Title").TEXT();
      members = membersText();
      participants = participantsText();
      rwu::press('a');
    });
    // An ID of nobody, and one of a member in other case.
    group("G")->MEMBERS()->add("ID={NOBODY}");
    // a aborts, hence false in each round.
    EXPECT_FALSE(group("G")->EDIT(c.reg));
    // The unknown ID was a member before the editor opened, so abort leaves it in place. It is
    // taken out here to give the next round the same group.
    group("G")->MEMBERS()->REMOVECNT("ID={NOBODY}");
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(caption, "Gruppe bearbeiten");
    EXPECT_EQ(tab, c.tab);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(members, "Sub,anna #2") << "groups first, unknown IDs neither listed nor counted";
    EXPECT_EQ(participants, "Mid");
  }
}

// Each round opens the editor on the member tab, adds through the chooser, waits for the report,
// reads the list and aborts. The abort is what lets all rounds start from Sub and anna.
TEST_F(GroupEditor, TheAddReportsByteForByte) {
  // The report has up to three parts in fixed order: added, already a member, cyclic. The first
  // two each end with a line break, and one more break separates them from a part that follows;
  // the cyclic part ends without any. Singular and plural have their own sentences.
  const std::string added3 = "Es wurden 3 Elemente erfolgreich hinzugef\xFCgt.\r\n";
  const std::string already1 = "Es konnte 1 Element nicht hinzugef\xFCgt werden, weil es bereits Mitglied ist.";
  const std::string already2 = "Es konnten 2 Elemente nicht hinzugef\xFCgt werden, weil Sie bereits Mitglieder sind.";
  const std::string cyclic1 =
      "Es konnte 1 Element nicht hinzugef\xFCgt werden, weil sonst eine zyklische Verkn\xFCpfung erstellt w\xFCrde.";
  const std::string cyclic3 =
      "Es konnten 3 Elemente nicht hinzugef\xFCgt werden, weil sonst eine zyklische Verkn\xFCpfung erstellt w\xFCrde.";
  struct Case {
    const char* what;
    std::vector<std::string> chosen;
    std::string report, members;
  };
  // In the third case Leaf is added, since G holds it only through Sub. Sub and anna are direct
  // members, which makes 2. G itself and its parents Mid and Top would each close a circle, which
  // makes 3. Leaf then stands before Sub, not at the end.
  const Case cases[] = {
      {"three users", {"bert", "carl", "dora"}, added3, "Sub,anna,bert,carl,dora #5"},
      {"one member and one parent group", {"anna", "Mid"}, already1 + "\r\n\r\n" + cyclic1, "Sub,anna #2"},
      {"one added, the rest refused",
       {"Leaf", "Sub", "anna", "G", "Mid", "Top"},
       "Es wurde 1 Element erfolgreich hinzugef\xFCgt.\r\n\r\n" + already2 + "\r\n\r\n" + cyclic3,
       "Leaf,Sub,anna #3"},
      {"one already there only", {"Sub"}, already1 + "\r\n", "Sub,anna #2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Shown windows pile up over the rounds, so this index marks where the present round begins.
    const size_t seenBefore = people::shown().size();
    // A copy taken before the editor opens, to compare with after the abort.
    const auto before = group("G")->MEMBERS()->items();
    forms::TestDriver d;
    std::string members;
    // Does nothing but wait for the editor; the steps queued next do the work.
    d.whenModal(kEditor, [](forms::Form&) {});
    addThrough(d, c.chosen);
    // Once the report was shown and closed.
    d.when([seenBefore] { return rwu::waited(reportClosed(seenBefore)); },
           [&] {
             // Read before the abort, because the list is gone once the editor closes.
             members = membersText();
             rwu::press('a');
           });
    EXPECT_FALSE(group("G")->EDIT(2));
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(members, c.members);
    std::string report, title;
    const auto& shown = people::shown();
    // The block is tested before use, and if several reports had come up the last would win.
    for (size_t i = seenBefore; i < shown.size(); ++i)
      if (shown[i].name == "frm_DialogMessage" && shown[i].block) {
        report = shown[i].block->TEXT()->TEXT;
        title = shown[i].block->DIALOG()->TITLE;
      }
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(title, "Hinzuf\xFCgen beendet");
    EXPECT_EQ(group("G")->MEMBERS()->items(), before) << "abort restored the members";
  }
}

// Remove is pressed first with nothing selected, which only brings a message, then with Sub and
// anna selected, which leaves bert. OK keeps that result.
TEST_F(GroupEditor, RemovalWithoutASelectionOfSeveralAndOfAnIdInOtherCase) {
  // anna's ID stored in lower case: listed, counted and removable all the same.
  auto members = group("G")->MEMBERS();
  // Removing and adding again swaps the stored spelling of the ID while the membership stays the
  // same.
  members->REMOVECNT(b.id("anna"));
  members->add(lower(b.id("anna")));
  members->add(b.id("bert"));
  forms::TestDriver d;
  std::string start, afterNone, afterSeveral;
  d.whenModal(kEditor, [&](forms::Form&) {
    start = membersText();
    forms::TestDriver::click(std::string(kEditor) + ".but_Remove");
  });
  // Counting from 0 works because this message is the first one of the test.
  d.when([] { return rwu::waited(reportClosed(0)); },
         [&] {
           afterNone = membersText();
           forms::ListView& l = editor().lst_Members();
           l.findKey(b.id("Sub"))->setSelected(true);
           // anna's row may carry the lower-case key, so it is searched without regard to case.
           // Sub stays selected beside it.
           for (int32_t i = 0; i < l.count(); ++i)
             if (equalsNoCase(l.itemAt(i).Key(), b.id("anna"))) l.itemAt(i).setSelected(true);
           forms::TestDriver::click(std::string(kEditor) + ".but_Remove");
         });
  d.when([] { return true; },
         [&] {
           afterSeveral = membersText();
           rwu::press('o');
         });
  EXPECT_TRUE(group("G")->EDIT(2));
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(start, "Sub,anna,bert #3");
  EXPECT_EQ(afterNone, start);
  // Exactly one message: the removal with a selection asks and reports nothing. The literal is
  // split because the c after \xF6 would be read as a hex digit.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "frm_DialogMessage: W\xE4hlen Sie erst ein Mitglied aus, da\xDF Sie entfernen m\xF6" "chten."}));
  EXPECT_EQ(afterSeveral, "bert #1");
  EXPECT_EQ(group("G")->MEMBERS()->items(), std::vector<std::string>{b.id("bert")});
}

// Top grants R; the grant reaches anna through Mid, G and Sub... and G's own members.
TEST_F(GroupEditor, AbortRestoresMembersNameAndOwnSetsAndTheEffectiveSetsFollowTheResult) {
  b.rs->RIGHTS()->CREATE("R", "app\\", "Recht", "", stavik::ID_RightState_Unset, Variant(int32_t{0}));
  group("Top")->RIGHTS()->CREATE("R", stavik::ID_RightState_Set);
  // Computes the effective sets once, so that anna holds R by way of Top, Mid and G before any
  // editor opens.
  b.rs->INHERIT();
  auto anna = b.rs->USERS()->ITEM(Variant(b.id("anna")), false);
  // Looks the state up anew at each call, so it shows what the latest recomputation left.
  auto annaState = [&] { return anna->TRIGHTS()->ITEM(Variant("R"))->STATE; };
  ASSERT_EQ(annaState(), stavik::ID_RightState_Set);
  // G's own sets as one string, which makes any leftover of the aborted edit visible in a single
  // comparison.
  const std::string ownBefore = group("G")->RIGHTS()->DATA()->PACKAGE();

  // Abort must come first: it leaves everything as it was, so the OK round starts from the same
  // state.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    forms::TestDriver d;
    d.whenModal(kEditor, [&](forms::Form& f) {
      f.control<forms::TextBox>("txt_Name").setText("Umbenannt");
      forms::TestDriver::click(std::string(kEditor) + ".but_Rights");
    });
    // The rights editor on G's own sets: R granted (a new set), then denied, and confirmed.
    bool edited = false;
    // Two clicks on the same right: the first makes it granted, the second denied.
    d.whenModal("frm_RSRights", [](forms::Form&) { rwu::clickRight("frm_RSRights", "R"); });
    d.when([] { return true; }, [] { rwu::clickRight("frm_RSRights", "R"); });
    d.when([] { return true; },
           [&] {
             // Checked before o is pressed: the rights editor writes straight into G's sets, so
             // the later abort has something real to undo.
             edited = group("G")->RIGHTS()->ITEM(Variant("R"))->STATE == stavik::ID_RightState_Unset;
             rwu::press('o');
           });
    // Only when the rights editor is gone does the script go on in the group editor.
    d.when([] { return forms::TestDriver::form("frm_RSRights") == nullptr; },
           [&] {
             editor().lst_Members().findKey(b.id("anna"))->setSelected(true);
             editor().removeMembers();
             rwu::press(ok ? 'o' : 'a');
           });
    EXPECT_EQ(group("G")->EDIT(0), ok);
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_TRUE(edited);
    if (!ok) {
      EXPECT_EQ(group("G")->NAME, "G");
      EXPECT_TRUE(group("G")->MEMBERS()->EXISTS(b.id("anna")));
      EXPECT_EQ(group("G")->RIGHTS()->DATA()->PACKAGE(), ownBefore);
      EXPECT_EQ(annaState(), stavik::ID_RightState_Set) << "the effective sets as before opening";
    } else {
      EXPECT_EQ(group("G")->NAME, "Umbenannt");
      EXPECT_FALSE(group("G")->MEMBERS()->EXISTS(b.id("anna")));
      // The test itself never calls INHERIT again; EDIT did the recomputation. anna is in no group
      // now.
      EXPECT_EQ(annaState(), stavik::ID_RightState_Unset) << "the removed member lost the grant";
    }
  }
}

// INHERIT is not called after the grant to Top. That the total view shows R as set proves that the
// button computed the effective sets before opening.
TEST_F(GroupEditor, TheEffectiveButtonsRecomputeFirstAndShowTheTotals) {
  b.rs->RIGHTS()->CREATE("R", "app\\", "Recht", "", stavik::ID_RightState_Unset, Variant(int32_t{0}));
  b.rs->SETTINGS()->CREATE("S", "app\\", "Einstellung", "", stavik::ID_RightState_Unset, Variant(int32_t{0}));
  group("Top")->RIGHTS()->CREATE("R", stavik::ID_RightState_Set);
  // Each window opened: its name, the picture of the right it lists and which catalogue it got.
  std::vector<std::string> seen;
  // The returned step runs long after look has ended, so the parameters are captured by value;
  // seen lives on in the test and is captured by reference.
  auto look = [&](const char* pForm, const char* pID, char pButton) {
    return [&seen, this, pForm, pID, pButton](forms::Form& f) {
      const ObjectRef rights = dispatch::get(f.self(), "vRights").toObject();
      // Compares the objects themselves, so a copy of a catalogue would give "?".
      const std::string catalogue = same(rights, b.rs->SETTINGS()) ? "settings" : same(rights, b.rs->RIGHTS()) ? "rights" : "?";
      seen.push_back(std::string(pForm) + ":" + rwu::rightPicture(pForm, pID) + ":" + catalogue);
      rwu::press(pButton);
    };
  };
  forms::TestDriver d;
  // Each window that closes brings the editor back to the front, where the next step for kEditor
  // presses the next button. The last window is aborted, so nothing is stored.
  d.whenModal(kEditor, [&](forms::Form&) { forms::TestDriver::click(std::string(kEditor) + ".but_TRights"); });
  d.whenModal("frm_RSRightsView", look("frm_RSRightsView", "R", 'o'));
  d.whenModal(kEditor, [](forms::Form&) { forms::TestDriver::click(std::string(kEditor) + ".but_TSettings"); });
  d.whenModal("frm_RSRightsView", look("frm_RSRightsView", "S", 'o'));
  d.whenModal(kEditor, [](forms::Form&) { forms::TestDriver::click(std::string(kEditor) + ".but_Settings"); });
  d.whenModal("frm_RSRights", look("frm_RSRights", "S", 'a'));
  d.whenModal(kEditor,
              [&](forms::Form&) {
                // After the three trips the pointer must be back at 0, the default.
                EXPECT_EQ(editor().MousePointer(), 0);
                rwu::press('a');
              });
  EXPECT_FALSE(group("G")->EDIT(0));
  EXPECT_TRUE(d.finished()) << d.failures();
  // G takes R from Top (granted); its own settings hold no set for S.
  EXPECT_EQ(seen, (std::vector<std::string>{"frm_RSRightsView:set:rights", "frm_RSRightsView:unset:settings",
                                            "frm_RSRights:inherit:settings"}));
}

TEST_F(GroupEditor, PicturesOfTheThreeTabs) {
  forms::TestDriver d;
  // Each tab chosen in one step and taken in the next, once the loop has painted it.
  d.whenModal(kEditor, [](forms::Form&) {});
  // t is captured by value, since the loop is over before any of these steps runs.
  for (int16_t t = 0; t < 3; ++t) {
    d.when([] { return true; }, [t] { editor().control<forms::SSTab>("tab_Register").setTab(t); });
    d.when([] { return true; }, [] { editor().control<forms::SSTab>("tab_Register").Refresh(); });
    d.when([] { return true; }, [t] { shot(editor(), "rights-group-editor-tab" + std::to_string(t)); });
  }
  d.when([] { return true; }, [] { rwu::press('a'); });
  EXPECT_FALSE(group("G")->EDIT(0));
  EXPECT_TRUE(d.finished()) << d.failures();
}

}  // namespace
}  // namespace zrv::gorvan::test
