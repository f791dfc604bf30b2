// The container tree: paths (also over broken PARENT links), chains made from paths, moves and
// their refusal, the removal that keeps the contents and the one that deletes them (with accounts
// and groups of a right system, and over PARENT cycles), the windows and the round trips.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/RightsWindowUser.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/ClassRegistry.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TempFolder.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik {
namespace {

// A collection of containers "ID<PARENT:NAME" ("ID:NAME" for a root), in this order.
Ref<cls_RSContainers> treeOf(std::initializer_list<const char*> entries) {
  // For "B<A:Mid" the colon splits the entry into "B<A" and the name "Mid", then the '<' splits
  // the first part into the ID "B" and the PARENT "A". The '<' is looked for only before the
  // colon, so a name may contain one.
  auto tree = make<cls_RSContainers>();
  for (const char* entry : entries) {
    std::string s(entry);
    auto c = make<cls_RSContainer>();
    const size_t colon = s.find(':');
    std::string head = s.substr(0, colon);
    c->NAME = s.substr(colon + 1);
    const size_t lt = head.find('<');
    if (lt != std::string::npos) {
      // PARENT has to be taken before head is cut back to the ID, as the cut drops the text it is
      // read from.
      c->PARENT = head.substr(lt + 1);
      head.resize(lt);
    }
    c->letID(head);
    tree->add(c);
  }
  return tree;
}

// The containers in position order as "ID<PARENT".
std::string layout(cls_RSContainers& tree) {
  // Walks by position, so the result also shows the order of the containers and not just which
  // ones are left.
  std::string out;
  for (int32_t i = 1; i <= tree.count(); ++i) {
    auto c = tree.ITEM(Variant(i), true);
    if (!out.empty()) out += " ";
    out += c->ID() + (c->PARENT.empty() ? "" : "<" + c->PARENT);
  }
  return out;
}

// The lookup sits inside the try as well, so an unknown ID would also come back as an error text.
// The source in that text tells a failure of PATH from one raised elsewhere.
std::string pathOrError(cls_RSContainers& tree, const char* id) {
  try {
    return tree.ITEM(Variant(id), false)->PATH();
  } catch (const Error& e) {
    return "error " + std::to_string(e.number()) + " " + e.source();
  }
}

// Gives the text of each dialog DialogUser has recorded. Tests that compare the result call
// reset() first, so that dialogs from earlier steps don't count.
std::vector<std::string> messages() {
  std::vector<std::string> out;
  for (const auto& form : zrv::test::DialogUser::shown()) out.push_back(form.block->TEXT()->TEXT);
  return out;
}

}  // namespace

TEST(Containers, PathsRunFromTheRootAndFailOnMissingOrCircularParents) {
  auto tree = treeOf({"A:Top", "B<A:Mid", "C<B:Low", "X<gone:Lost", "L1<L2:One", "L2<L1:Two", "S<S:Self",
                      "lower<a:Case"});
  // PATH climbs from the container to its root and puts each name in front: C gives "Low\", then
  // "Mid\Low\", then "Top\Mid\Low\". A parent that isn't in the tree, a loop of two and a
  // container that is its own parent end in the same error, so a loop must be noticed and not
  // followed for ever.
  struct Row {
    const char* id;
    const char* want;
  } rows[] = {
      {"A", "Top\\"},
      {"B", "Top\\Mid\\"},
      {"C", "Top\\Mid\\Low\\"},
      {"X", "error 4000 PATH"},
      {"L1", "error 4000 PATH"},
      {"S", "error 4000 PATH"},
      // The parent is fetched by the collection's lookup, which ignores case.
      {"lower", "Top\\Case\\"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(pathOrError(*tree, r.id), r.want);
  }
  // A container on its own has only its name, or nothing to ask for its parent.
  auto free = make<cls_RSContainer>();
  free->NAME = "Free";
  EXPECT_EQ(free->PATH(), "Free\\");
  free->PARENT = "A";
  EXPECT_THROW(free->PATH(), Error);
}

TEST(Containers, CreateAndCreatePathMakeNewContainersEveryTime) {
  auto tree = make<cls_RSContainers>();
  // The parent "nowhere" isn't in the tree, yet CREATE takes it as given. A wrong parent shows up
  // only later, when PATH looks for it.
  auto made = tree->CREATE("Name", "nowhere", "sym", Variant("desc"));
  EXPECT_EQ(made->ID().rfind("ID={", 0), 0u);
  EXPECT_TRUE(same(made->hParent(), tree));
  EXPECT_EQ(made->NAME + "|" + made->PARENT + "|" + made->SYMBOL + "|" + made->DESCRIPTION, "Name|nowhere|sym|desc");
  EXPECT_EQ(tree->CREATE("N2", "", "", Variant(int32_t{42}))->DESCRIPTION, "42");
  // The ID is generated, so the rows below can name this parent only through the value kept here.
  const std::string base = tree->CREATE("Base")->ID();

  // Each part between backslashes becomes one new container, and a backslash at the end adds none.
  // A backslash at the start drops the given parent, so "\Top\Sub" starts a new root and adds two.
  // An empty path still makes one container with an empty name, which is why its path ends in two
  // backslashes.
  struct Row {
    const char* path;
    std::string parent;
    const char* wantPath;
    int added;
  } rows[] = {
      {"A\\B\\C", base, "Base\\A\\B\\C\\", 3},
      {"A\\B\\C\\", base, "Base\\A\\B\\C\\", 3},
      {"\\Top\\Sub", base, "Top\\Sub\\", 2},
      {"Single", "", "Single\\", 1},
      {"", base, "Base\\\\", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    // The rows share one tree that keeps growing, so the number added is measured against the
    // count just before the call.
    const int32_t before = tree->count();
    auto last = tree->CREATEPATH(r.path, r.parent);
    EXPECT_EQ(tree->count() - before, r.added);
    // CREATEPATH returns the innermost container, which is also the last one added.
    EXPECT_TRUE(same(last, tree->ITEM(Variant(tree->count()), true)));
    EXPECT_EQ(last->PATH(), r.wantPath);
  }
  // The same path twice: two separate chains.
  EXPECT_NE(tree->CREATEPATH("Twice\\Again")->PARENT, tree->CREATEPATH("Twice\\Again")->PARENT);
}

TEST(Containers, MoveChangesTheParentUnlessTheDestinationLiesBelowBySomePath) {
  // The check compares paths, not IDs. A1 has the path "A\" and C1 has "A\B\C\", which begins with
  // it, so A1 can't go under C1. An empty destination makes the container a root. Moving a
  // container onto itself returns false without a message, even when showInfo is true.
  struct Row {
    const char* source;
    const char* dest;
    bool showInfo;
    bool want;
    const char* layoutAfter;
    bool message;
  } rows[] = {
      {"A2", "", true, true, "A1 B1<A1 C1<B1 A2 B2<A2", false},
      {"B1", "A2", true, true, "A1 B1<A2 C1<B1 A2 B2<A2", false},
      {"A1", "C1", true, false, "A1 B1<A1 C1<B1 A2 B2<A2", true},
      {"A1", "C1", false, false, "A1 B1<A1 C1<B1 A2 B2<A2", false},
      // Two roots both named "A": the second's child has a path beginning with the first's.
      {"A1", "B2", true, false, "A1 B1<A1 C1<B1 A2 B2<A2", true},
      {"C1", "A1", true, true, "A1 B1<A1 C1<A1 A2 B2<A2", false},
      {"A1", "A1", true, false, "A1 B1<A1 C1<B1 A2 B2<A2", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.source) + " -> " + r.dest);
    // A successful move changes the tree, so each row starts from a new one.
    auto tree = treeOf({"A1:A", "B1<A1:B", "C1<B1:C", "A2:A", "B2<A2:B"});
    zrv::test::DialogUser::reset();
    // showInfo decides only whether the refusal is shown to the user; the result and the tree are
    // the same either way.
    EXPECT_EQ(tree->MOVE(r.source, r.dest, r.showInfo), r.want);
    EXPECT_EQ(layout(*tree), r.layoutAfter);
    EXPECT_EQ(messages(), r.message ? std::vector<std::string>{"Der Container kann nicht hierhin verschoben werden, da "
                                                               "das Ziel dem Container untergeordnet ist."}
                                    : std::vector<std::string>{});
  }
  auto tree = treeOf({"A1:A"});
  // An unknown ID raises an error, unlike a refused move, which returns false. This holds for the
  // source and for a destination that isn't empty, and the tree stays as it was.
  EXPECT_THROW(tree->MOVE("nobody", ""), Error);
  EXPECT_THROW(tree->MOVE("A1", "nobody"), Error);
  EXPECT_EQ(layout(*tree), "A1");
  zrv::test::DialogUser::reset();
}

TEST(Containers, RemovalOutsideARightSystemTakesTheWholeSubtreeAndEndsOnCycles) {
  // The key is matched against IDs without regard to case, so "a" finds A. Neither the text "2"
  // nor the number 1 is an ID here, so they count as positions. In the loop L1 and L2, removing L1
  // also takes L2 as its child, and the walk must stop when it comes back to L1.
  struct Row {
    std::vector<const char*> tree;
    Variant key;
    bool force;
    bool want;
    const char* after;
  } rows[] = {
      {{"R", "A<R", "B<A", "C<A", "S"}, Variant("a"), false, true, "R S"},
      {{"R", "A<R", "B<A", "C<A", "S"}, Variant("2"), false, true, "R S"},
      {{"R", "A<R", "B<A", "C<A", "S"}, Variant(int32_t{1}), true, true, "S"},
      {{"R", "A<R"}, Variant("nobody"), false, false, "R A<R"},
      {{"L1<L2", "L2<L1", "X"}, Variant("L1"), false, true, "X"},
      {{"S<S", "T<S"}, Variant("S"), false, true, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key.toString());
    auto tree = make<cls_RSContainers>();
    // The row holds a vector, which can't be passed to treeOf as an initializer_list, so the
    // entries are split here. They carry no name, as this test compares only IDs and parents.
    for (const char* entry : r.tree) {
      std::string s(entry);
      auto c = make<cls_RSContainer>();
      const size_t lt = s.find('<');
      if (lt != std::string::npos) c->PARENT = s.substr(lt + 1);
      // Without a '<' the position is npos, and substr then takes the whole entry as the ID.
      c->letID(s.substr(0, lt));
      tree->add(c);
    }
    zrv::test::DialogUser::reset();
    EXPECT_EQ(tree->REMOVE(r.key, r.force), r.want);
    EXPECT_EQ(layout(*tree), r.after);
    EXPECT_TRUE(messages().empty());
  }
}

TEST(Containers, WipeOutFindsItsContainerByExactIdOrByPosition) {
  // WIPEOUT compares IDs exactly: "a" and " A" find nothing, although REMOVE accepts "a" for A. A
  // number, or text holding one, works as a position: 2.4 is taken as 2, so A goes together with
  // its child B and "R S" is left. Positions 0 and 5 lie outside the four containers and return
  // false, even with force.
  struct Row {
    Variant key;
    bool force;
    bool want;
    const char* after;
  } rows[] = {
      {Variant("A"), false, true, "R S"},
      {Variant("a"), false, false, "R A<R B<A S"},
      {Variant(" A"), false, false, "R A<R B<A S"},
      {Variant(int32_t{2}), false, true, "R S"},
      {Variant(2.4), false, true, "R S"},
      {Variant("2"), false, true, "R S"},
      {Variant("4"), true, true, "R A<R B<A"},
      {Variant(int32_t{5}), false, false, "R A<R B<A S"},
      {Variant(int32_t{0}), true, false, "R A<R B<A S"},
      {Variant("nobody"), false, false, "R A<R B<A S"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key.toString());
    auto tree = treeOf({"R:r", "A<R:a", "B<A:b", "S:s"});
    EXPECT_EQ(tree->WIPEOUT(r.key, r.force), r.want);
    EXPECT_EQ(layout(*tree), r.after);
  }
  // L1 is both parent and child of L2, so it goes too, while Z lies outside the loop and stays.
  auto cycle = treeOf({"L1<L2:x", "L2<L1:y", "Z:z"});
  EXPECT_TRUE(cycle->WIPEOUT(Variant("L2")));
  EXPECT_EQ(layout(*cycle), "Z");
}

TEST(Containers, TheChooserAndThePropertiesWindowWithoutARightSystem) {
  auto tree = treeOf({"A:a", "B<A:b"});
  forms::resetFormsForTests();
  // An empty title stands for a call of BROWSE without arguments, which brings the default
  // caption. An empty or unknown preselect falls back to the first container, A. An empty click
  // confirms what is preselected, and cancelling returns an empty string.
  struct Case {
    std::string title, preselect, click;
    bool ok;
    std::string caption, preselected, answer;
  };
  const Case cases[] = {
      {"", "", "B", true, "Ziel-Container w\xE4hlen", "A", "B"},
      {"Title", "B", "", true, "Title", "B", "B"},
      {"Title", "NOPE", "", true, "Title", "A", "A"},
      {"Title", "A", "", false, "Title", "A", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + "/" + c.preselect);
    forms::TestDriver d;
    std::string caption, preselected;
    // The steps are queued before BROWSE is called, because BROWSE returns only after the window
    // has been answered. Caption and selection are copied out here, since the window is unloaded
    // by the time they are compared.
    d.when([] { return test::RightsWindowUser::settled("frm_RSContainerSelect"); },
           [&] {
             caption = forms::TestDriver::form("frm_RSContainerSelect")->Caption();
             if (forms::Node* n = test::RightsWindowUser::tree("frm_RSContainerSelect")->selectedNode())
               preselected = n->Key();
           });
    // Queued after the reading step, so that preselected holds the node from before the click: the
    // first case reads A and then answers B.
    if (c.ok) test::RightsWindowUser::chooseContainer(d, c.click);
    else test::RightsWindowUser::cancel(d, "frm_RSContainerSelect");
    EXPECT_EQ(c.title.empty() ? tree->BROWSE() : tree->BROWSE(c.title, c.preselect), c.answer);
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(preselected, c.preselected);
    EXPECT_EQ(forms::TestDriver::form("frm_RSContainerSelect"), nullptr) << "unloaded";
  }
  forms::resetFormsForTests();

  // The properties window edits in place and puts a cancelled container back.
  auto c = tree->ITEM(Variant("B"), false);
  // The cancelled pass has to come first. It expects the old name "b", which the confirmed pass
  // overwrites for good.
  for (bool ok : {false, true}) {
    forms::TestDriver d;
    d.whenModal("frm_RSContainerProperties", [ok](forms::Form& f) {
      f.control<forms::TextBox>("txt_Name").setText("renamed");
      forms::TestDriver::keys(ok ? "%o" : "%a");
    });
    EXPECT_EQ(c->EDIT(), ok);
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(c->NAME, ok ? "renamed" : "b");
  }
  forms::resetFormsForTests();
}

TEST(Containers, StoredRecordsInOrderAndBothClassesRoundTrip) {
  auto c = make<cls_RSContainer>();
  c->letID("CNT");
  c->DESCRIPTION = "desc";
  c->SYMBOL = "folder";
  c->PARENT = "UP";
  c->NAME = "name";
  test::MemoryStream s;
  // The stream lives on the stack, so the shared_ptr gets a deleter that does nothing. With the
  // default deleter it would try to delete a local object.
  auto stream = std::shared_ptr<tmp_FileIO>(&s, [](tmp_FileIO*) {});
  c->DATA()->STORE(stream);
  std::vector<std::string> items;
  for (const Variant& v : s.items) items.push_back(v.toString());
  // This fixes the order of the stored items: after "1.0" come ID, DESCRIPTION, SYMBOL, PARENT and
  // NAME. STORE can't swap or add an item without failing here.
  EXPECT_EQ(items, (std::vector<std::string>{"1.0", "CNT", "desc", "folder", "UP", "name"}));

  auto containerText = [](const Ref<tmp_Data>& d) {
    auto x = std::static_pointer_cast<cls_RSContainer>(objectOf(d));
    return x->ID() + "|" + x->DESCRIPTION + "|" + x->SYMBOL + "|" + x->PARENT + "|" + x->NAME;
  };
  // filled builds the source object, and state turns an object into text, so that one loop can
  // compare both classes after each kind of round trip.
  struct Row {
    const char* name;
    std::function<Ref<tmp_Data>()> filled;
    std::function<std::string(const Ref<tmp_Data>&)> state;
  };
  const Row rows[] = {
      {"cls_RSContainer", [c] { return Ref<tmp_Data>(c); }, containerText},
      {"cls_RSContainers",
       [c] {
         auto tree = treeOf({"A:a", "B<A:b"});
         tree->DATA()->letID(Variant("TREE"));
         tree->add(c);
         return Ref<tmp_Data>(tree);
       },
       [containerText](const Ref<tmp_Data>& d) {
         auto tree = std::static_pointer_cast<cls_RSContainers>(objectOf(d));
         std::string out = tree->DATA()->ID().toString();
         for (int32_t i = 1; i <= tree->count(); ++i) {
           auto x = tree->ITEM(Variant(i), true);
           out += " {" + containerText(x) + "}";
           // A container whose parent link doesn't lead to this tree is marked, so a copy that
           // loses the link differs from its source even when the fields agree.
           if (!same(x->hParent(), tree)) out += " (unlinked)";
         }
         return out;
       }},
  };
  test::TempFolder dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Ref<tmp_Data> source = r.filled();
    // Taken once before the first save, so each later comparison is made against the same text.
    const std::string want = r.state(source);
    for (const char* pw : {"", "pw"}) {
      const std::string file = dir.file(std::string(r.name) + pw + ".dat");
      // The target is made by the factory from the class name, so what it holds after the load
      // comes from the file and not from the source.
      auto target = as<tmp_Data>(ClassRegistry::instance().create(std::string("ZRV_Stavik.") + r.name));
      ASSERT_TRUE(data_record::save(source, file, pw));
      ASSERT_TRUE(data_record::load(target, file, pw));
      EXPECT_EQ(r.state(target), want) << "file, password '" << pw << "'";
    }
    auto unpacked = as<tmp_Data>(ClassRegistry::instance().create(std::string("ZRV_Stavik.") + r.name));
    std::string package = source->DATA()->PACKAGE();
    unpacked->DATA()->letPACKAGE(package);
    EXPECT_EQ(r.state(unpacked), want) << "package";
    auto copied = source->DATA()->SPAWN();
    copied->DATA()->COPY(source);
    EXPECT_EQ(r.state(copied), want) << "copy";
  }
  test::TempFolder d2;
  auto tree = treeOf({"KEEP:k"});
  // A load from a missing file or with a wrong password returns false and must leave the old
  // contents alone, which the last check shows by finding KEEP.
  EXPECT_FALSE(tree->LOAD(d2.file("missing.dat")));
  ASSERT_TRUE(treeOf({"A:a"})->SAVE(d2.file("t.dat"), "pw"));
  EXPECT_FALSE(tree->LOAD(d2.file("t.dat"), "other"));
  EXPECT_EQ(layout(*tree), "KEEP");
}

TEST(Containers, EveryClassAndAliasIsMadeByTheFactory) {
  // Each row pairs the class name with one alias. The object made through the alias must report
  // the class name as its type, not the alias.
  const char* const rows[][2] = {
      {"cls_RSContainer", "CLS_RSCONTAINER"}, {"cls_RSContainer", "CLS_CONTAINER"},
      {"cls_RSContainers", "CLS_RSCONTAINERS"}, {"cls_RSContainers", "CLS_CONTAINERS"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row[1]);
    ObjectRef made = ClassRegistry::instance().create(std::string("ZRV_Stavik.") + row[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(as<tmp_Data>(made)->DATA()->ACTIVEX(), std::string("ZRV_Stavik.") + row[0]);
    ObjectRef byAlias = mdl_ObjectServer::hCreateObject(std::string("ZRV_Stavik.") + row[1]);
    ASSERT_NE(byAlias, nullptr);
    EXPECT_EQ(byAlias->typeName(), row[0]);
  }
}

// ---- inside a right system

namespace {

// A right system with the containers of treeOf's entries, accounts "ID@CONTAINER" and groups
// "ID@CONTAINER:member;member".
class ContainersInARightSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    zrv::test::DialogUser::reset();
  }
  void TearDown() override {
    zrv::test::DialogUser::reset();
  }

  void build(std::initializer_list<const char*> containers, std::initializer_list<const char*> users,
             std::initializer_list<const char*> groups) {
    auto tree = treeOf(containers);
    // COPY replaces the containers the right system had, while the accounts and groups below are
    // added to those already there. A second build on the same system therefore keeps the earlier
    // accounts, whose containers may be gone.
    rs->CONTAINERS()->DATA()->COPY(tree);
    for (const char* entry : users) {
      std::string s(entry);
      auto u = make<cls_RSUser>();
      u->letID(s.substr(0, s.find('@')));
      u->CONTAINER = s.substr(s.find('@') + 1);
      rs->USERS()->add(u);
    }
    for (const char* entry : groups) {
      std::string s(entry);
      const size_t at = s.find('@');
      const size_t colon = s.find(':');
      auto g = make<cls_RSGroup>();
      g->letID(s.substr(0, at));
      // For "GA@A:U1;U3" the '@' is at 2 and the colon at 4, so one character is taken from
      // position 3: "A". Without a colon the rest of the entry is the container and the group
      // stays without members.
      g->CONTAINER = s.substr(at + 1, colon == std::string::npos ? std::string::npos : colon - at - 1);
      if (colon != std::string::npos) g->MEMBERS()->IMPORT(s.substr(colon + 1), ";");
      rs->GROUPS()->add(g);
    }
    // Cleared last, so that CHANGED() afterwards speaks for the tested call and not for the setup.
    rs->letCHANGED(false);
  }

  // The name of a container by ID ("?" when it has none, "Sicherung" spelled out by name).
  std::string nameOf(const std::string& id) {
    // Compares IDs exactly in a loop, as the collection's own lookup ignores case and would hide a
    // wrongly written CONTAINER.
    for (int32_t i = 1; i <= rs->CONTAINERS()->count(); ++i) {
      auto c = rs->CONTAINERS()->ITEM(Variant(i), true);
      if (c->ID() == id) return c->NAME;
    }
    return "?" + id;
  }

  // Containers by name, then where each account and group lies, by container name:
  // "r1 r2 | U1>r1 | G1>r1[U2]".
  std::string state() {
    std::string out;
    auto tree = rs->CONTAINERS();
    for (int32_t i = 1; i <= tree->count(); ++i) out += (i > 1 ? " " : "") + tree->ITEM(Variant(i), true)->NAME;
    out += " |";
    auto users = rs->USERS();
    for (int32_t i = 1; i <= users->count(); ++i) {
      auto u = users->ITEM(Variant(i), true);
      out += " " + u->ID() + ">" + nameOf(u->CONTAINER);
    }
    out += " |";
    auto groups = rs->GROUPS();
    for (int32_t i = 1; i <= groups->count(); ++i) {
      auto g = groups->ITEM(Variant(i), true);
      out += " " + g->ID() + ">" + nameOf(g->CONTAINER) + "[" + g->MEMBERS()->LIST("", ",", "") + "]";
    }
    return out;
  }

  Ref<cls_RightSystem> rs = make<cls_RightSystem>();
};

}  // namespace

TEST_F(ContainersInARightSystem, RemovalMovesTheContentsToTheNearestSurvivingContainer) {
  // With R1 removed, R3 moves from the last place into the gap, so it is the first root by
  // position and receives the contents. A new root named "Sicherung" is made only when there are
  // contents and no container is left to take them; in the loop A and B both go, so U1, U2 and G1
  // end up there.
  struct Row {
    const char* what;
    std::initializer_list<const char*> tree, users, groups;
    const char* key;
    const char* want;
  } rows[] = {
      {"a child's contents end in the removed container's parent", {"R1:r1", "A<R1:a", "B<A:b", "R2:r2"},
       {"U1@B", "U2@A", "U3@R2"}, {"G1@A:U1", "G2@B"}, "a", "r1 r2 | U1>r1 U2>r1 U3>r2 | G1>r1[U1] G2>r1[]"},
      {"the only root goes and a new root keeps its contents", {"R:r", "C<R:c"}, {"U1@R", "U2@C"}, {"G1@C:U1"}, "R",
       "Sicherung | U1>Sicherung U2>Sicherung | G1>Sicherung[U1]"},
      {"a root's contents go to the first root left by position", {"R1:r1", "R2:r2", "R3:r3"}, {"U1@R1", "U2@R2"},
       {"G1@R1"}, "R1", "r3 r2 | U1>r3 U2>r2 | G1>r3[]"},
      {"a missing parent counts as none", {"R1:r1", "X<gone:x"}, {"U1@X"}, {}, "X", "r1 | U1>r1 |"},
      {"an empty container creates nothing", {"R1:r1", "E<R1:e"}, {"U1@R1"}, {}, "E", "r1 | U1>r1 |"},
      {"the last container, empty, leaves none", {"E:e"}, {}, {}, "E", " | |"},
      {"a PARENT cycle ends with the contents kept", {"A<B:a", "B<A:b"}, {"U1@A", "U2@B"}, {"G1@B"}, "A",
       "Sicherung | U1>Sicherung U2>Sicherung | G1>Sicherung[]"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // build adds accounts and groups to the system it finds, so each row needs a new one.
    rs = make<cls_RightSystem>();
    zrv::test::DialogUser::reset();
    build(r.tree, r.users, r.groups);
    EXPECT_TRUE(rs->CONTAINERS()->REMOVE(Variant(r.key)));
    EXPECT_EQ(state(), r.want);
    EXPECT_TRUE(rs->CHANGED());
    EXPECT_TRUE(messages().empty());
  }
  // The new root as it is made.
  build({"R:r"}, {"U1@R"}, {});
  // U1 lies in R, so something has to be kept; removing an empty last container would make no new
  // root.
  rs->CONTAINERS()->REMOVE(Variant("R"));
  auto made = rs->CONTAINERS()->ITEM(Variant(int32_t{1}), true);
  EXPECT_EQ(made->NAME + "|" + made->PARENT + "|" + made->SYMBOL + "|" + made->DESCRIPTION,
            "Sicherung||save|Enth\xE4lt gesicherte Elemente");
}

TEST_F(ContainersInARightSystem, WipeOutDeletesTheSubtreeWithItsAccountsAndGroups) {
  build({"R1:r1", "A<R1:a", "B<A:b", "R2:r2"}, {"U1@A", "U2@B", "U3@R1", "U4@R2"},
        {"GA@A:U1;U3;GB", "GB@B:U2", "GR@R2:U1;GA;U4;GB"});
  EXPECT_TRUE(rs->CONTAINERS()->WIPEOUT(Variant("A")));
  // U3 was a member of GA but lies in R1, so it stays. U1, GA and GB also disappear from the
  // members of GR, which leaves U4. U4 stands before U3 because the last entry fills the place of
  // a deleted one.
  EXPECT_EQ(state(), "r1 r2 | U4>r2 U3>r1 | GR>r2[U4]");
  EXPECT_TRUE(rs->CHANGED());

  rs->letCHANGED(false);
  // "r1" is the name of a container whose ID is "R1", so nothing is found and the system stays
  // unmarked.
  EXPECT_FALSE(rs->CONTAINERS()->WIPEOUT(Variant("r1")));
  EXPECT_FALSE(rs->CONTAINERS()->WIPEOUT(Variant("nobody")));
  EXPECT_FALSE(rs->CHANGED());

  build({"L1<L2:x", "L2<L1:y"}, {"U5@L1"}, {"G5@L2:U5"});
  EXPECT_TRUE(rs->CONTAINERS()->WIPEOUT(Variant("L1")));
  // The accounts U4 and U3 and the group GR are left from the first build, and their containers
  // are no longer in the tree, hence the "?". The wipe took only what lay in L1 and L2.
  EXPECT_EQ(state(), " | U4>?R2 U3>?R1 | GR>?R2[U4]");
}

TEST_F(ContainersInARightSystem, WhichOperationsMarkTheRightSystemChanged) {
  build({"A:a", "B<A:b", "C<B:c"}, {}, {});
  auto tree = rs->CONTAINERS();
  // The rows run in order on one tree, so a move or a new container stays for the rows after it. A
  // refused MOVE and a REMOVE that finds nothing still mark the system as changed, while a MOVE
  // onto itself and a cancelled EDIT don't.
  struct Row {
    const char* what;
    std::function<void()> op;
    bool changes;
  } rows[] = {
      {"MOVE onto itself", [&] { EXPECT_FALSE(tree->MOVE("B", "B")); }, false},
      {"MOVE refused", [&] { EXPECT_FALSE(tree->MOVE("A", "C", false)); }, true},
      {"MOVE", [&] { EXPECT_TRUE(tree->MOVE("C", "A")); }, true},
      {"EDIT cancelled",
       [&] {
         // Nobody answers the window: it takes the abort road.
         EXPECT_FALSE(tree->ITEM(Variant("A"), false)->EDIT());
       },
       false},
      {"EDIT confirmed",
       [&] {
         forms::TestDriver d;
         d.whenModal("frm_RSContainerProperties", [](forms::Form&) { forms::TestDriver::keys("%o"); });
         EXPECT_TRUE(tree->ITEM(Variant("A"), false)->EDIT());
         EXPECT_TRUE(d.finished()) << d.failures();
       },
       true},
      {"PATH, ITEM, BROWSE",
       [&] {
         EXPECT_EQ(tree->ITEM(Variant("B"), false)->PATH(), "a\\b\\");
         tree->BROWSE();
       },
       false},
      {"REMOVE of nobody", [&] { EXPECT_FALSE(tree->REMOVE(Variant("nobody"))); }, true},
      {"CREATE", [&] { tree->CREATE("new"); }, true},
      {"CREATEPATH", [&] { tree->CREATEPATH("x\\y"); }, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Cleared before each operation, or the mark set by one row would carry over into the next.
    rs->letCHANGED(false);
    r.op();
    EXPECT_EQ(rs->CHANGED(), r.changes);
  }
}

}  // namespace zrv::stavik
