// The rights system window's tree and list: nesting and order, rebuilds that keep expanded and
// selected nodes, repeated IDs and circles in a hand-made file, the list's order and details, the
// remembered entry, sorting by column, the splitter's clamps, Enter from the tree and Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "tests/dialogs/rights/RightsWindowFixture.h"

namespace zrv::gorvan::test {
namespace {

// Each test fills a rights system, opens the window on it through inWindow and queues steps that
// work the controls and check them while they exist. treeText and listText turn the tree and the
// list into one string, so nesting, order, open nodes and the selected entry are compared
// together. Where a rebuild is asked for, the look at the result waits in a later step until the
// window has settled.
class RightSystemWindow : public RightsWindowTest {};

TEST_F(RightSystemWindow, TheTreeNestsContainersInCollectionOrderAndTheListFollowsTheSelection) {
  RightsBuilder b;
  b.container("Firma");
  // The picture's name is matched without regard to case: "COMPANY" here ends as the image
  // "company".
  b.container("Vertrieb", "Firma", "COMPANY");
  b.container("Nord", "Vertrieb");
  // A picture name that the tree does not take over ends as "folder".
  b.container("Tief", "Nord", "robot");
  b.container("Lager", "Firma");
  b.container("Extern", "", "internet");
  b.user("zora", "Vertrieb");
  b.user("SYSTEM", "Vertrieb", 3, "pw", "system");
  b.group("Leute", "Vertrieb", {"zora"});
  b.group("Leer", "Vertrieb");
  b.user("anton", "Vertrieb");
  // A container whose parent is gone is not shown.
  auto orphan = b.rs->CONTAINERS()->CREATE("Waise", "ID={NOWHERE};");
  inWindow(b.rs, [&](Session& s) {
    s.then([&] {
      forms::TreeView& tree = s.f->trv_Container();
      EXPECT_EQ(treeText(tree), "Firma(Vertrieb(Nord(Tief)),Lager),Extern");
      EXPECT_EQ(tree.findKey(orphan->ID()), nullptr);
      EXPECT_EQ(s.f->selectedNodeKey(), b.id("Firma")) << "the first node when none is asked for";
      EXPECT_EQ(tree.findKey(b.id("Vertrieb"))->Image().toString(), "company");
      EXPECT_EQ(tree.findKey(b.id("Tief"))->Image().toString(), "folder");
      EXPECT_EQ(tree.findKey(b.id("Extern"))->Image().toString(), "internet");
      // Either a hidden list or an empty one passes here.
      EXPECT_FALSE(s.f->lst_Element().Visible() && s.f->lst_Element().count() > 0) << "Firma holds nothing";
    });
    s.clickNode(b.id("Vertrieb"));
    s.then([&] {
      // An entry reads name|details. Account names appear in capitals, so "zora" gives
      // "ZORA|ZORA", and a group gives its number of members, so Leute with zora in it gives
      // "Leute|1 Mitglieder".
      forms::ListView& list = s.f->lst_Element();
      EXPECT_TRUE(list.Visible());
      // Accounts first, then groups, each in collection order; sorted by name from the start.
      EXPECT_EQ(listText(list), "ANTON|ANTON;Leer|0 Mitglieder;Leute|1 Mitglieder;SYSTEM|SYSTEM;ZORA|ZORA");
      EXPECT_EQ(list.findKey(b.id("SYSTEM"))->Icon().toString(), "system");
      EXPECT_EQ(list.findKey(b.id("zora"))->Icon().toString(), "male");
      // The tag tells groups from accounts, whatever icon the entry has.
      EXPECT_EQ(list.findKey(b.id("Leute"))->Tag().toString(), "group");
      EXPECT_EQ(list.findKey(b.id("zora"))->Tag().toString(), "user");
    });
  });
}

TEST_F(RightSystemWindow, TheUnsortedFillKeepsAccountsBeforeGroupsInCollectionOrder) {
  RightsBuilder b;
  b.container("K");
  b.user("zora", "K");
  // The group is created between the two accounts, so the expected order shows that accounts are
  // filled in first and not simply in the order of creation.
  b.group("Alle", "K");
  b.user("SYSTEM", "K", 3);
  inWindow(b.rs, [&](Session& s) {
    s.then([&] {
      forms::ListView& list = s.f->lst_Element();
      // Sorting would hide the order of the fill. It is switched off first and the list is then
      // filled again, because the present entries have already been sorted.
      list.setSorted(false);
      s.f->hUpdateList("", "");
      EXPECT_EQ(listText(list), "ZORA|ZORA;SYSTEM|SYSTEM;Alle|0 Mitglieder");
    });
  });
}

TEST_F(RightSystemWindow, RebuildsKeepExpandedAndSelectedNodesOrSelectTheNewKey) {
  RightsBuilder b;
  b.container("A");
  b.container("A1", "A");
  b.container("A11", "A1");
  b.container("B");
  b.container("B1", "B");
  inWindow(b.rs, [&](Session& s) {
    s.clickNode(b.id("A"));
    s.clickNode(b.id("A1"));
    s.then([&] {
      // The clicks on A and A1 opened both, while B was left closed.
      EXPECT_EQ(treeText(s.f->trv_Container()), "+A(+A1(A11)),B(B1)");
      // The container goes straight into the collection, and hUpdateTree then brings it into the
      // tree. The empty key asks for no particular node, so the selection stays on A1.
      b.rs->CONTAINERS()->CREATE("A2", b.id("A"));
      s.f->hUpdateTree("");
    });
    s.waitSettled();
    s.then([&] {
      EXPECT_EQ(treeText(s.f->trv_Container()), "+A(+A1(A11),A2),B(B1)");
      EXPECT_EQ(s.f->selectedNodeKey(), b.id("A1"));
      // B is closed at this point, so selecting B1 has to open its parent as well.
      s.f->hUpdateTree(b.id("B1"));
    });
    s.waitSettled();
    s.then([&] {
      EXPECT_EQ(s.f->selectedNodeKey(), b.id("B1"));
      EXPECT_TRUE(s.f->trv_Container().findKey(b.id("B"))->Expanded()) << "made visible";
      // B1 is still selected here. With a key that is not in the tree the selection goes to the
      // first node, A, and does not stay where it was.
      s.f->hUpdateTree("ID={NOT THERE};");
    });
    s.waitSettled();
    s.then([&] { EXPECT_EQ(s.f->selectedNodeKey(), b.id("A")) << "a missing key selects the first node"; });
  });
}

// A hand-made file may repeat IDs and let PARENT links run in circles: each ID is shown once (the
// first wins), a circle that no top-level container reaches is not shown, and nothing loops.
TEST_F(RightSystemWindow, RepeatedIdsAndCirclesAreShownOnceOrNotAtAll) {
  RightsBuilder b;
  auto& c = *b.rs->CONTAINERS();
  // Adds a container under an ID of the test's own choosing, with whatever parent is given, so
  // that repeated IDs and circles can be made.
  auto add = [&](const std::string& id, const std::string& name, const std::string& parent) {
    auto k = make<stavik::cls_RSContainer>();
    k->NAME = name;
    k->PARENT = parent;
    c.add(k, Variant(id));
  };
  add("ID=R", "Root", "");
  // Both containers carry the ID X. C names X as its parent and must end below the first of them.
  add("ID=X", "first X", "ID=R");
  add("ID=X", "second X", "ID=R");
  // S is its own parent, and P and Q are each other's. None of the three can be reached from a
  // container with an empty parent, so they are left out of the tree.
  add("ID=S", "self", "ID=S");
  add("ID=P", "p", "ID=Q");
  add("ID=Q", "q", "ID=P");
  add("ID=C", "child of X", "ID=X");
  // A chain far deeper than any stack would take recursively.
  std::string parent = "ID=R";
  // D0 hangs below R, D1 below D0 and so on down to D19999, one node per level.
  for (int i = 0; i < 20000; ++i) {
    const std::string id = "ID=D" + std::to_string(i);
    add(id, "d", parent);
    parent = id;
  }
  inWindow(b.rs, [&](Session& s) {
    s.then([&] {
      forms::TreeView& tree = s.f->trv_Container();
      // The three are Root, the first X and the child of X. The 20000 links of the chain come on
      // top.
      EXPECT_EQ(tree.count(), 3 + 20000);
      EXPECT_EQ(tree.findKey("ID=X")->Text(), "first X");
      EXPECT_EQ(tree.findKey("ID=C")->parentNode(), tree.findKey("ID=X"));
      for (const char* gone : {"ID=S", "ID=P", "ID=Q"}) EXPECT_EQ(tree.findKey(gone), nullptr) << gone;
      // Root has level 0 and D0 level 1, so D19999 has level 20000.
      EXPECT_EQ(tree.findKey("ID=D19999")->level(), 20000);
    });
  });
}

TEST_F(RightSystemWindow, TheRememberedEntrySurvivesRefillsAndOtherContainersClearIt) {
  RightsBuilder b;
  b.container("K");
  b.container("L");
  b.user("anna", "K");
  b.user("bert", "K");
  b.user("lena", "L");
  inWindow(b.rs, [&](Session& s) {
    s.clickEntry(b.id("bert"));
    s.then([&] {
      // The star marks the selected entry.
      EXPECT_EQ(listText(s.f->lst_Element()), "ANNA|ANNA;*BERT|BERT");
      s.f->hUpdateList("", "");
      EXPECT_EQ(listText(s.f->lst_Element()), "ANNA|ANNA;*BERT|BERT") << "the same container again";
      EXPECT_EQ(s.f->lastElementKey(), b.id("bert"));
    });
    s.clickNode(b.id("L"));
    // L's list has no selected entry, yet the key of bert is kept. Going back to K in the next
    // step selects it again.
    s.then([&] { EXPECT_EQ(listText(s.f->lst_Element()), "LENA|LENA"); });
    s.clickNode(b.id("K"));
    s.then([&] { EXPECT_EQ(listText(s.f->lst_Element()), "ANNA|ANNA;*BERT|BERT") << "still remembered"; });
  });
}

TEST_F(RightSystemWindow, ColumnClicksToggleTheOrderAndChangeTheSortColumn) {
  RightsBuilder b;
  b.container("K");
  b.user("bert", "K");
  b.user("anna", "K");
  b.user("carl", "K");
  auto& info = *b.rs->USERS()->ITEM(Variant(b.id("anna")), false)->INFO();
  // With this first name anna's details sort behind BERT and CARL, although her account name sorts
  // first. That is how a sort by column 2 can be told from one by column 1.
  info.FIRSTNAME = "Zoe";
  // The person's name shows in "Details" (the account's name when it has none).
  const std::vector<std::pair<int, std::string>> clicks = {
      {1, "CARL;BERT;ANNA"}, {1, "ANNA;BERT;CARL"}, {2, "BERT;CARL;ANNA"}, {2, "ANNA;CARL;BERT"}, {1, "ANNA;BERT;CARL"}};
  auto names = [](forms::ListView& list) {
    std::string out;
    // itemAt goes by position, so a sort that is still due has to be done before the names are
    // read.
    list.ensureSorted();
    for (int32_t i = 0; i < list.count(); ++i) out += (i ? ";" : "") + list.itemAt(i).Text();
    return out;
  };
  inWindow(b.rs, [&](Session& s) {
    s.then([&] { EXPECT_EQ(names(s.f->lst_Element()), "ANNA;BERT;CARL") << "ascending by name from the start"; });
    int shift = 0;
    for (const auto& [column, order] : clicks) {
      // Each click a little beside the last, so that two are never one double click.
      shift = 30 - shift;
      // The step runs after the loop has moved on, so it takes copies of the column, the order and
      // the shift. The first click on column 1 turns the order round because the list already
      // starts ascending by name; a change of column starts ascending again.
      s.then([&, column = column, order = order, shift] {
        forms::ListView& list = s.f->lst_Element();
        // The second column starts where the first one ends, so its width is added. The shift
        // alternates between 30 and 0 pixels.
        const int x = (column == 1 ? 10 : list.columns()[0]->widthPixels() + 10) + shift;
        forms::TestDriver::clickAt("frm_RightSystem.lst_Element", x, 6);
        EXPECT_EQ(names(list), order) << "after a click on column " << column;
      });
    }
  });
}

TEST_F(RightSystemWindow, TheSplitterFollowsTheMouseWithinItsClamps) {
  RightsBuilder b;
  b.container("K");
  inWindow(b.rs, [&](Session& s) {
    s.then([&] {
      frm_RightSystem& f = *s.f;
      // The size of one pixel in the form's units. Multiplying by it turns pixels into form units,
      // dividing turns them back.
      const float px = DialogForm::pixelsX(1);
      EXPECT_FLOAT_EQ(f.splitPos(), 180 * px);
      forms::TreeView& tree = f.trv_Container();
      forms::ListView& list = f.lst_Element();
      EXPECT_FLOAT_EQ(tree.Left(), 4 * px);
      // The tree starts at 4 and is 174 pixels wide, so it ends at 178. The list starts at 184,
      // which leaves 6 pixels between them for the mouse to take hold of the form itself.
      EXPECT_NEAR(tree.Width(), 180 * px - 6 * px, px);
      EXPECT_NEAR(list.Left(), 184 * px, px);
      const int y = static_cast<int>(f.ScaleHeight() / px / 2);
      const int split = 180;
      struct Drag {
        int to;
        float expected;  // pixels
      };
      const float inner = f.ScaleWidth() / px;
      // The splitter stays at least 20 pixels from either side: -500 ends at 20, and 500 beyond
      // the inner width ends 20 short of it.
      const Drag drags[] = {{100, 100}, {-500, 20}, {static_cast<int>(inner) + 500, inner - 20}};
      int from = split;
      for (const Drag& d : drags) {
        SCOPED_TRACE(d.to);
        forms::TestDriver::mouseMoveTo("frm_RightSystem", from + 1, y);
        EXPECT_EQ(f.MousePointer(), 9) << "the sizing pointer near the splitter";
        user::input::mouseDown(0);
        EXPECT_TRUE(f.splitting());
        forms::TestDriver::mouseMoveTo("frm_RightSystem", d.to, y);
        forms::TestDriver::mouseUp();
        EXPECT_FALSE(f.splitting());
        EXPECT_NEAR(f.splitPos() / px, d.expected, 1.5);
        // The next drag has to take hold of the splitter where this one left it, not where it
        // began.
        from = static_cast<int>(f.splitPos() / px);
      }
      forms::TestDriver::mouseMoveTo("frm_RightSystem", from - 30, y);
      EXPECT_EQ(f.MousePointer(), 0) << "away from the splitter";
    });
  });
}

TEST_F(RightSystemWindow, EnterOpensTheSelectedElementEvenFromTheTreeAndEscapeCloses) {
  RightsBuilder b;
  b.container("K");
  b.user("anna", "K");
  b.group("Team", "K");
  inWindow(b.rs, [&](Session& s) {
    s.then([&] {
      s.f->trv_Container().SetFocus();
      // No entry has been chosen yet, so Enter has nothing to open and the window stays the
      // topmost modal form, which the next step checks.
      forms::TestDriver::keys("{ENTER}");
    });
    s.then([] {
      ASSERT_NE(forms::modalForm(), nullptr);
      EXPECT_EQ(forms::modalForm()->Name(), "frm_RightSystem") << "nothing selected, nothing opened";
    });
    s.clickEntry(b.id("Team"));
    s.then([&] {
      // The focus is put back on the tree, so the entry that Enter opens comes from the list's
      // selection and not from the focus.
      s.f->trv_Container().SetFocus();
      forms::TestDriver::keys("{ENTER}");
    });
    // The answer is queued behind the key press because it has to wait until the properties form
    // is up.
    s.d.whenModal("frm_RSGroupProperties", [](forms::Form& f) {
      EXPECT_EQ(dispatch::get(f.self(), "vRegister").toLong(), 2) << "the members' tab";
      rwu::press('a');
    });
    s.clickEntry(b.id("anna"));
    s.then([&] { forms::TestDriver::doubleClick("frm_RightSystem.lst_Element"); });
    s.d.whenModal("frm_RSUserProperties", [](forms::Form&) { rwu::press('a'); });
  });
}

TEST_F(RightSystemWindow, AnEmptyRightsSystemShowsAnEmptyTreeAndHidesTheList) {
  inWindow(make<stavik::cls_RightSystem>(), [&](Session& w) {
    w.then([&] {
      EXPECT_EQ(w.f->trv_Container().count(), 0);
      EXPECT_FALSE(w.f->lst_Element().Visible());
    });
    // With no container selected, creating an account and renaming a container each end in a
    // message. The expected texts below follow the order of these two commands.
    w.command("mnu_Element.mnu_ElementNew.mnu_ElementNewUser");
    w.command("mnu_Container.mnu_ContainerRename");
  });
  // The texts are compared as single-byte strings, in which \xE4 is the letter ä.
  EXPECT_EQ(messages(), (std::vector<std::string>{"frm_DialogMessage: W\xE4hlen Sie zuerst einen Container aus",
                                                  "frm_DialogMessage: W\xE4hlen Sie bitte erst einen Container aus"}));
  // Without a rights system the window works on one of its own.
  EXPECT_NE(make<frm_RightSystem>()->vRS(), nullptr);
}

}  // namespace
}  // namespace zrv::gorvan::test
