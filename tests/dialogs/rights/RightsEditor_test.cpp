// The rights editor and the effective rights viewer, answered through the test driver: presses on
// the state pictures and Enter, the two-state mode, the details, the endings, sorting, the folder
// tree built from the catalogue's paths, and the viewer that changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "classlib/rights/cls_RSRights.h"
#include "classlib/rights/cls_RSUser.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "dialogs/rights/frm_RSRights.h"
#include "dialogs/rights/frm_RSRightsView.h"
#include "platform/Dispatch.h"
#include "platform/forms/StdControls.h"
#include "tests/dialogs/rights/RightsWindowFixture.h"

namespace zrv::gorvan::test {
namespace {

// The form names find the windows through the test driver and start the paths of their controls,
// as in "frm_RSRights.lst_Right".
constexpr const char* kRightsEditor = "frm_RSRights";
constexpr const char* kRightsViewer = "frm_RSRightsView";
using stavik::ID_RightState_Inherit;
using stavik::ID_RightState_Set;
using stavik::ID_RightState_Unset;

using Step = std::function<void()>;

// The tests fill the fixture's rights catalogue and right sets, hand both to a form and let show()
// run a list of steps while the form is modal. The helpers read and click the open window by its
// name, so they work for the editor and, with the other name, for the viewer. Pictures, texts and
// orders are gathered during the steps and compared after the window has closed, when listed()
// tells what was left in the sets.
class RightsEditor : public RightsWindowTest {
 protected:
  // Each step runs in a loop turn of its own once the window is up; the window ends with the last
  // one (or, unanswered, by the abort road).
  static void show(RightSetsForm& pForm, const char* pName, const std::vector<Step>& pSteps) {
    // SHOW does not return until the window has closed, so the driver and its steps must be in
    // place before it is called.
    forms::TestDriver d;
    // This empty step waits for the window. The conditions after it hold at once, so the steps
    // follow one another in order.
    d.whenModal(pName, [](forms::Form&) {});
    for (const Step& s : pSteps) d.when([] { return true; }, s);
    pForm.SHOW(Variant(int16_t{1}), Variant::missing());
    // Fails when the window closed with steps still waiting, which would otherwise pass unnoticed.
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_FALSE(pForm.loaded());
  }
  // The form works on the fixture's own sets, not on a separate collection, so listed() shows what
  // an ending kept or put back. pAbsolute selects the two-state mode and is set before the form
  // loads.
  Ref<frm_RSRights> editorOn(bool pAbsolute = false) {
    auto f = make<frm_RSRights>();
    f->setvRights(rights);
    f->setvRightSets(sets);
    f->vAbsolute = pAbsolute;
    return f;
  }
  // Usable just while the window is open, since the form found is dereferenced. The cast is to a
  // reference and throws if the form is not a RightSetsForm.
  static RightSetsForm& open(const char* pName) { return dynamic_cast<RightSetsForm&>(*forms::TestDriver::form(pName)); }
  static std::string picture(const std::string& pID, const char* pForm = kRightsEditor) { return rwu::rightPicture(pForm, pID); }
  static std::string info(const char* pForm = kRightsEditor) { return open(pForm).lab_Info().Caption(); }
  // A key press that reaches the window itself, not one of its controls. The window hands the
  // focus on to its active control, so typed keys reach it only while no control can take the
  // focus: the window's own key event is raised here.
  static void keyToWindow(const char* pForm, int16_t pAscii) { open(pForm).KeyPress.raise(pAscii); }
  // pKey is the folder's path in capitals with its closing separator, such as "OTHER\".
  static void clickFolder(const char* pForm, const std::string& pKey) {
    forms::TreeView& tree = open(pForm).trv_Groups();
    forms::Node* n = tree.findKey(pKey);
    ASSERT_NE(n, nullptr) << pKey;
    const forms::RECT r = tree.nodeRect(*n);
    forms::TestDriver::clickAt(std::string(pForm) + ".trv_Groups", r.right - 4, (r.top + r.bottom) / 2);
  }
  // Columns count from 0. The widths of the columns before it are added up, so column 1 is hit 4
  // or 12 pixels behind the end of column 0.
  static void clickHeader(int pColumn) {
    forms::ListView& l = open(kRightsEditor).lst_Right();
    // Clicks in a row land a few pixels apart, so that none of them is the second of a double click.
    static int turn = 0;
    // The turn alternates between 1 and 0 over successive calls, so the offset is 12, then 4, then
    // 12 again.
    turn = 1 - turn;
    int x = 4 + 8 * turn;
    for (int i = 0; i < pColumn; ++i) x += l.columns()[static_cast<size_t>(i)]->widthPixels();
    forms::TestDriver::clickAt(std::string(kRightsEditor) + ".lst_Right", x, 6);
  }
  static std::string names(forms::ListView& pList) {
    // The entries are read by position, so a sort that is due must be done first.
    pList.ensureSorted();
    std::string out;
    for (int32_t i = 0; i < pList.count(); ++i) out += (i ? "," : "") + pList.itemAt(i).Text();
    return out;
  }
  // The sets in collection order as ID:STATE, where 1 is Set, 0 is Unset and -1 is Inherit. "A:0
  // C:-1" thus reads as A unset and C inherited.
  std::string listed() {
    std::string out;
    for (int32_t i = 1; i <= sets->count(); ++i) {
      auto s = sets->ITEM(Variant(i), true);
      out += (out.empty() ? "" : " ") + s->ID() + ":" + std::to_string(s->STATE);
    }
    return out;
  }
  void define(const std::string& pID, const std::string& pPath, const std::string& pName,
              const std::string& pDescription = "") {
    rights->CREATE(pID, pPath, pName, pDescription);
  }

  // Shared by the test and the form it opens. editorOn() passes on whichever objects these hold
  // when it is called.
  Ref<stavik::cls_RSRights> rights = make<stavik::cls_RSRights>();
  Ref<stavik::cls_RSRightSets> sets = make<stavik::cls_RSRightSets>();
};

TEST_F(RightsEditor, PressesOnThePictureAndEnterStepTheState) {
  struct Case {
    const char* what;
    bool absolute;
    // The sets present before the window opens, as ID and state. A right that is not named here
    // has no set at all.
    std::vector<std::pair<std::string, int32_t>> initial;
    std::string id;
    bool byEnter;
    std::string before;
    // The picture after each press, so the length of this list is also the number of presses.
    std::vector<std::string> after;
    std::string kept;
  };
  // The steps go from Inherit to Set to Unset and back to Inherit. Four presses on a right without
  // a set therefore give set, unset, inherit, set, and the set made for it ends as "A:1". In the
  // two-state mode the walk is just between Set and Unset, yet a right without a set still shows
  // Inherit until it is pressed. A state of 5 shows the Inherit picture and is left alone.
  const Case cases[] = {
      {"a right without a set", false, {}, "A", false, "inherit", {"set", "unset", "inherit", "set"}, "A:1"},
      {"Enter steps the selected right", false, {{"A", ID_RightState_Inherit}}, "A", true, "inherit",
       {"set", "unset", "inherit"}, "A:-1"},
      {"two states: Inherit shows Unset from the start", true,
       {{"A", ID_RightState_Inherit}, {"B", ID_RightState_Set}}, "A", false, "unset", {"set", "unset", "set"},
       "A:1 B:1"},
      {"two states: a right without a set", true, {}, "B", false, "inherit", {"set", "unset"}, "B:0"},
      {"a state outside the three stays", false, {{"A", 5}}, "A", false, "inherit", {"inherit"}, "A:5"},
  };
  define("A", "App\\", "Alpha");
  define("B", "App\\", "Beta");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One collection serves the whole table, so what the last case kept has to go first.
    sets->CLEAR();
    for (const auto& [id, state] : c.initial) sets->CREATE(id, state);
    auto f = editorOn(c.absolute);
    std::vector<std::string> seen;
    std::string before;
    std::vector<Step> steps{[&] { before = picture(c.id); }};
    // Enter acts on the selected right. This click lands beside the picture and selects the right
    // without stepping its state.
    if (c.byEnter) steps.push_back([&] { rwu::clickRight(kRightsEditor, c.id, false); });
    for (size_t i = 0; i < c.after.size(); ++i) {
      // The press and the look are separate steps, so the window gets a turn of its loop to show
      // the new picture. Capturing by reference is fine because show() runs the steps before these
      // variables go out of scope.
      steps.push_back([&] {
        if (c.byEnter) keyToWindow(kRightsEditor, 13);
        else rwu::clickRight(kRightsEditor, c.id);
      });
      steps.push_back([&] { seen.push_back(picture(c.id)); });
    }
    steps.push_back([] { rwu::press('o'); });
    show(*f, kRightsEditor, steps);
    EXPECT_EQ(before, c.before);
    EXPECT_EQ(seen, c.after);
    EXPECT_EQ(listed(), c.kept);
    EXPECT_TRUE(f->vOK);
  }
}

TEST_F(RightsEditor, DetailsFollowTheClickedEntryAndAPressBesideThePictureOnlySelects) {
  define("A", "App\\", "Alpha", "Darf alles");
  define("B", "App\\", "Beta");
  // D is built by hand so that no description is ever assigned to it. B goes through define() with
  // an empty one, and the two cases give different texts in the details.
  auto d = make<stavik::cls_RSRight>();
  d->letID("D");
  d->PATH = "App\\";
  d->NAME = "Delta";
  rights->add(d);
  define("C", "Other\\", "Gamma");
  auto f = editorOn();
  std::vector<std::string> seen;
  std::string atLoad, tree, stateB, selectedAfterFolder, listAfterFolder;
  show(*f, kRightsEditor,
       {[&] {
          // Read in the first step, before anything has been clicked, so this is the state the
          // window loads with.
          atLoad = info();
          tree = treeText(open(kRightsEditor).trv_Groups()) + " " + names(open(kRightsEditor).lst_Right());
        },
        [&] { rwu::clickRight(kRightsEditor, "B", false); },
        [&] {
          seen.push_back(info());
          stateB = picture("B");
        },
        [&] { rwu::clickRight(kRightsEditor, "D", false); }, [&] { seen.push_back(info()); },
        [&] { rwu::clickRight(kRightsEditor, "A", false); }, [&] { seen.push_back(info()); },
        [&] { clickFolder(kRightsEditor, "OTHER\\"); },
        [&] {
          // Another folder fills the list anew and leaves nothing selected, but the details keep
          // the text of the right clicked last.
          forms::ListView& l = open(kRightsEditor).lst_Right();
          listAfterFolder = names(l);
          selectedAfterFolder = l.SelectedItem() ? "selected" : "nothing";
          seen.push_back(info());
        },
        [] { rwu::press('a'); }});
  EXPECT_EQ(atLoad, "Keine Recht ausgew\xE4hlt");
  EXPECT_EQ(tree, "+App,Other Alpha,Beta,Delta") << "the first folder chosen and opened";
  // In the order of the looks: B with an empty description, D with none assigned, A with its own,
  // and A's text again after the change of folder.
  EXPECT_EQ(seen, (std::vector<std::string>{"Keine Beschreibung verf\xFCgbar", "No description available", "Darf alles",
                                            "Darf alles"}));
  EXPECT_EQ(stateB, "inherit") << "a press on the name changes no state";
  EXPECT_EQ(listAfterFolder, "Gamma");
  EXPECT_EQ(selectedAfterFolder, "nothing");
  // Selecting rights creates no sets.
  EXPECT_EQ(listed(), "");
}

TEST_F(RightsEditor, OkKeepsTheChangesEveryOtherEndingPutsTheSetsBack) {
  enum class End { Ok, Abort, Escape, CloseBox };
  struct Case {
    const char* what;
    End end;
    bool absolute;
    std::string kept;
  };
  // The clicks take A from Set to Unset and give B, which had no set, a new one with Set. OK
  // therefore keeps "A:0 C:-1 B:1". The other endings restore A and remove B's set again. In the
  // two-state mode C's Inherit also becomes 0 on OK, and an abort brings back its -1.
  const Case cases[] = {
      {"OK", End::Ok, false, "A:0 C:-1 B:1"},
      {"abort", End::Abort, false, "A:1 C:-1"},
      {"Escape to the window", End::Escape, false, "A:1 C:-1"},
      {"close box", End::CloseBox, false, "A:1 C:-1"},
      // A set made Inherit behind the window's back is Unset again on OK.
      {"two states, OK", End::Ok, true, "A:0 C:0 B:1 Z:0"},
      {"two states, abort", End::Abort, true, "A:1 C:-1"},
  };
  define("A", "App\\", "Alpha");
  define("B", "App\\", "Beta");
  define("C", "App\\", "Gamma");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sets->CLEAR();
    sets->CREATE("A", ID_RightState_Set);
    sets->CREATE("C", ID_RightState_Inherit);
    auto f = editorOn(c.absolute);
    std::vector<Step> steps{[] { rwu::clickRight(kRightsEditor, "A"); }, [] { rwu::clickRight(kRightsEditor, "B"); }};
    // Z is added while the window is open, after the sets were adjusted on loading, so the 0
    // expected for it has to come from OK.
    if (c.absolute) steps.push_back([&] { sets->CREATE("Z", ID_RightState_Inherit); });
    steps.push_back([&] {
      switch (c.end) {
        case End::Ok: rwu::press('o'); break;
        case End::Abort: rwu::press('a'); break;
        // 27 is the character code of Escape, as 13 is that of Enter.
        case End::Escape: keyToWindow(kRightsEditor, 27); break;
        case End::CloseBox: forms::TestDriver::close(kRightsEditor); break;
      }
    });
    show(*f, kRightsEditor, steps);
    EXPECT_EQ(listed(), c.kept);
    EXPECT_EQ(f->vOK, c.end == End::Ok);
  }
}

TEST_F(RightsEditor, AColumnClickSortsAndTheSortColumnAgainFlipsTheOrder) {
  define("A", "App\\", "Beta");
  define("B", "App\\", "Alpha");
  define("C", "App\\", "Gamma");
  auto f = editorOn();
  std::vector<std::string> seen;
  // Notes the names together with the sort column and direction, so that an order which merely
  // looks right does not pass.
  auto look = [&] {
    forms::ListView& l = open(kRightsEditor).lst_Right();
    seen.push_back(names(l) + " key " + std::to_string(l.SortKey()) + (l.SortOrder() == forms::lvwAscending ? " up" : " down"));
  };
  // The list opens in catalogue order although its sort column is already 0 and ascending. The
  // first click on column 0 therefore counts as a repeat and turns the order to descending. A
  // click on another column starts ascending, and so does the return to column 0.
  show(*f, kRightsEditor,
       {look, [] { clickHeader(0); }, look, [] { clickHeader(0); }, look, [] { clickHeader(1); },
        [&] {
          forms::ListView& l = open(kRightsEditor).lst_Right();
          // The names are left out here, as just the sort column and its direction are checked.
          seen.push_back("key " + std::to_string(l.SortKey()) + (l.SortOrder() == forms::lvwAscending ? " up" : " down"));
        },
        [] { clickHeader(0); }, look, [] { rwu::press('a'); }});
  EXPECT_EQ(seen, (std::vector<std::string>{"Beta,Alpha,Gamma key 0 up", "Gamma,Beta,Alpha key 0 down",
                                            "Alpha,Beta,Gamma key 0 up", "key 1 up", "Alpha,Beta,Gamma key 0 up"}));
}

// The tree and the folder every right is listed in, from the catalogue's paths.
TEST_F(RightsEditor, PathsShareTheirNodesAndEveryListableRightIsListedWhereItsPathEnds) {
  define("R1", "Admin\\Users\\", "u1");
  // Folder names are matched without regard to case, so this shares the node of R1's path, which
  // keeps the spelling "Admin" that came first.
  define("R2", "ADMIN\\Groups\\", "g");
  // R3 keeps the path a new right starts with and is listed under "unsorted". R9 below, whose path
  // is expressly empty, is not listed in a folder at all.
  auto plain = make<stavik::cls_RSRight>();
  plain->letID("R3");
  plain->NAME = "default path";
  rights->add(plain);
  define("R4", "Admin\\Users", "without the closing separator");
  // Blanks around the parts of a path are dropped, so this ends in the same folder as R1.
  define("R5", " admin \\ users \\", "with blanks");
  define("", "Admin\\Users\\", "empty ID");
  // IDs are compared without regard to case and outer blanks, so "r1 " repeats R1 and is not
  // listed.
  define("r1 ", "Admin\\Users\\", "repeated ID");
  define("R7", "\\", "only a separator");
  // The path ends at its empty part: the right is listed in Admin itself, and no node Deep
  // appears.
  define("R8", "Admin\\\\Deep\\", "an empty part");
  define("R9", "", "no path");
  auto f = editorOn();
  // The form is loaded without being shown, so the tree and the lists can be read directly, with
  // no steps or message loop.
  f->loadForm();
  EXPECT_EQ(treeText(f->trv_Groups()), "+Admin(Users,Groups),unsorted");
  // Keys find their folder in small letters too, and a folder that does not exist gives an empty
  // list.
  const std::pair<const char*, const char*> folders[] = {
      {"ADMIN\\USERS\\", "u1,without the closing separator,with blanks"},
      {"admin\\groups\\", "g"},
      {"UNSORTED\\", "default path"},
      {"ADMIN\\", "an empty part"},
      {"NOWHERE\\", ""},
  };
  for (const auto& [key, expected] : folders) {
    SCOPED_TRACE(key);
    f->hFillList(key);
    EXPECT_EQ(names(f->lst_Right()), expected);
  }
  f->unloadForm();

  // A path of very many parts: the tree stops at its deepest level and lists the right there.
  rights = make<stavik::cls_RSRights>();
  std::string deep;
  // Gives a path of 100000 parts and 200000 characters.
  for (int i = 0; i < 100000; ++i) deep += "p\\";
  define("DEEP", deep, "deep");
  // The first editor still holds the old catalogue, so a new one is made for the new rights.
  f = editorOn();
  f->loadForm();
  // The path is a single chain with one node per level, so the number of nodes equals the greatest
  // depth.
  EXPECT_EQ(f->trv_Groups().count(), RightSetsForm::kMaxFolderDepth);
  const std::string deepest = RightSetsForm::folderKeyOf(deep);
  // Each level adds two characters to the key, its letter and the separator, hence twice the
  // depth.
  EXPECT_EQ(deepest.size(), 2u * RightSetsForm::kMaxFolderDepth);
  f->hFillList(deepest);
  EXPECT_EQ(names(f->lst_Right()), "deep");
  f->unloadForm();
}

TEST_F(RightsEditor, PicturesOfTheEditorWithEveryStateAndTheViewer) {
  define("A", "Verwaltung\\Benutzer\\", "Benutzer anlegen", "Erlaubt, neue Benutzerkonten anzulegen.");
  define("B", "Verwaltung\\Benutzer\\", "Benutzer l\xF6schen");
  // The literal is split because a hex escape takes in as many hex digits as follow. Unsplit, the
  // "c" of "cksetzen" would become part of \xFC.
  define("C", "Verwaltung\\Benutzer\\", "Kennwort zur\xFC" "cksetzen");
  define("D", "Verwaltung\\Gruppen\\", "Gruppen bearbeiten");
  define("E", "Programm\\", "Starten");
  sets->CREATE("A", ID_RightState_Set);
  sets->CREATE("B", ID_RightState_Unset);
  // C has no set, so the folder in the picture shows Set, Unset and Inherit side by side.
  auto f = editorOn();
  show(*f, kRightsEditor,
       {[] { clickFolder(kRightsEditor, "VERWALTUNG\\BENUTZER\\"); }, [] { rwu::clickRight(kRightsEditor, "A", false); },
        [] { shot(open(kRightsEditor), "rights-editor"); }, [] { rwu::press('a'); }});
  auto v = make<frm_RSRightsView>();
  v->setvRights(rights);
  v->setvRightSets(sets);
  show(*v, kRightsViewer,
       {[] { clickFolder(kRightsViewer, "VERWALTUNG\\BENUTZER\\"); }, [] { rwu::clickRight(kRightsViewer, "B", false); },
        [] { shot(open(kRightsViewer), "rights-viewer"); }, [] { rwu::press('o'); }});
}

// Takes over the editor's helpers. Their default form is the editor, so the viewer's name is
// passed along in these tests.
class RightsViewer : public RightsEditor {};

// anna takes R1 (granted) and R2 (denied) from her group; R3 is Inherit everywhere; R4 is defined
// after the last recomputation.
TEST_F(RightsViewer, ShowsWhatTheGroupsDecideAndChangesNothingHoweverItEnds) {
  RightsBuilder b;
  b.container("K");
  b.user("anna", "K");
  b.group("G", "K", {"anna"});
  for (const char* id : {"R1", "R2", "R3"})
    b.rs->RIGHTS()->CREATE(id, "app\\", std::string("Recht ") + id, "", ID_RightState_Inherit, Variant(int32_t{0}));
  auto g = b.rs->GROUPS()->findGroup(b.id("G"));
  g->RIGHTS()->CREATE("R1", ID_RightState_Set);
  g->RIGHTS()->CREATE("R2", ID_RightState_Unset);
  // The recomputation covers R1 to R3. R3, which nothing decides, comes out as Unset, while R4 is
  // created afterwards, has no effective state and shows the Inherit picture.
  b.rs->INHERIT();
  b.rs->RIGHTS()->CREATE("R4", "app\\", "Recht R4");
  auto anna = b.rs->USERS()->ITEM(Variant(b.id("anna")), false);
  Ref<stavik::cls_RSRightSets> effective = anna->TRIGHTS();
  // The packed text of the effective sets serves as a snapshot. Comparing it after each ending
  // catches changes that the pictures would not show.
  const std::string before = effective->DATA()->PACKAGE();

  enum class End { Ok, Escape, CloseBox };
  for (End end : {End::Ok, End::Escape, End::CloseBox}) {
    SCOPED_TRACE(static_cast<int>(end));
    auto v = make<frm_RSRightsView>();
    v->setvRights(b.rs->RIGHTS());
    v->setvRightSets(effective);
    std::vector<std::string> seen;
    // Starts as true, so the check below fails if the step that reads the button is not run.
    bool abortButton = true;
    auto look = [&] {
      std::string row;
      for (const char* id : {"R1", "R2", "R3", "R4"}) row += (row.empty() ? "" : ",") + picture(id, kRightsViewer);
      seen.push_back(row);
    };
    // The looks stand before and after two presses on state pictures and one Enter, input that
    // would step the state in the editor. Both rows must be equal.
    show(*v, kRightsViewer,
         {look,
          [&] { abortButton = open(kRightsViewer).control<kavrin::ctl_CmdBar>("bar_Buttons").butAbort(); },
          [] { rwu::clickRight(kRightsViewer, "R1"); }, [] { rwu::clickRight(kRightsViewer, "R3"); },
          [] { keyToWindow(kRightsViewer, 13); }, look,
          [&] {
            switch (end) {
              case End::Ok: rwu::press('o'); break;
              case End::Escape: keyToWindow(kRightsViewer, 27); break;
              case End::CloseBox: forms::TestDriver::close(kRightsViewer); break;
            }
          }});
    EXPECT_EQ(seen, (std::vector<std::string>{"set,unset,unset,inherit", "set,unset,unset,inherit"}));
    EXPECT_FALSE(abortButton);
    // vOK tells OK from the other endings in the viewer too, although there is nothing to keep.
    EXPECT_EQ(v->vOK, end == End::Ok);
    EXPECT_EQ(effective->DATA()->PACKAGE(), before);
  }
}

// cls_RSRights.VIEW hands the viewer the sets and the catalogue it was called on.
TEST_F(RightsViewer, ViewOpensTheViewerOnTheCatalogue) {
  define("A", "App\\", "Alpha");
  sets->CREATE("A", ID_RightState_Set);
  forms::TestDriver d;
  // VIEW makes the viewer itself and the test has no reference to it, so what it was given is
  // taken from the open form.
  ObjectRef givenRights, givenSets;
  std::string shown;
  d.whenModal(kRightsViewer, [&](forms::Form& f) {
    givenRights = dispatch::get(f.self(), "vRights").toObject();
    givenSets = dispatch::get(f.self(), "vRightSets").toObject();
  });
  // Runs after the step above, in the same modal window. The press on 'o' closes it and lets VIEW
  // return.
  d.when([] { return true; }, [&] {
    shown = picture("A", kRightsViewer);
    rwu::press('o');
  });
  // Does not return until the viewer has closed, so the steps had to be queued before.
  rights->VIEW(sets);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_TRUE(same(givenRights, rights));
  EXPECT_TRUE(same(givenSets, sets));
  EXPECT_EQ(shown, "set");
}

}  // namespace
}  // namespace zrv::gorvan::test
