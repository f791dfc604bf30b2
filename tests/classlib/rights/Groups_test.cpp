// Groups: lookup by ID or position, removal taking the group out of every member list, copies that
// leave the totals and the parent behind, ISCHILD and INHERIT over the membership graph (cycles
// included), the windows with their CHANGED rules, and the round trips of both classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/RightsWindowUser.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// Builds a group that belongs to no collection yet. The member text is split at ";", so "U1;G2"
// gives two members and the default empty text gives an empty list.
Ref<cls_RSGroup> groupNamed(const std::string& id, const std::string& members = "") {
  auto g = make<cls_RSGroup>();
  g->letID(id);
  g->NAME = "name of " + id;
  g->MEMBERS()->IMPORT(members, ";");
  return g;
}

// A collection holding the groups "id:member;member" in this order.
Ref<cls_RSGroups> groupsOf(std::initializer_list<const char*> entries) {
  // Each entry is cut at its first colon: "A:U1" becomes the ID "A" with the member "U1", and
  // "KEEP" without a colon becomes a group with an empty list. An ID used here can therefore not
  // contain a colon itself. The collection stores copies, so the temporary groups are gone
  // afterwards.
  auto groups = make<cls_RSGroups>();
  for (const char* entry : entries) {
    std::string s(entry);
    const size_t colon = s.find(':');
    groups->add(groupNamed(s.substr(0, colon), colon == std::string::npos ? "" : s.substr(colon + 1)));
  }
  return groups;
}

// The IDs in position order, with each group's members: "A[B,C] B[]".
std::string layout(cls_RSGroups& groups) {
  std::string out;
  for (int32_t i = 1; i <= groups.count(); ++i) {
    // The forced lookup takes the key as a position only. Without it an ID that reads like a
    // number would win over the position of the same number.
    auto g = groups.ITEM(Variant(i), true);
    if (!out.empty()) out += " ";
    out += g->ID() + "[" + g->MEMBERS()->LIST("", ",", "") + "]";
  }
  return out;
}

// Fills each field that groupState prints, the two totals included. The totals have to be
// non-empty here, otherwise the tests could not tell a copy that drops them from one that had
// nothing to drop.
Ref<cls_RSGroup> filledGroup() {
  auto g = groupNamed("GRP-1", "U1;G2");
  g->CONTAINER = "CNT-1";
  g->DESCRIPTION = "all of them";
  g->SYMBOL = "group";
  g->RIGHTS()->CREATE("R1", ID_RightState_Set, Variant(int32_t{5}));
  g->RIGHTS()->CREATE("R2", ID_RightState_Inherit);
  g->SETTINGS()->CREATE("S1", ID_RightState_Unset, Variant("x"));
  g->TRIGHTS()->CREATE("T1");
  g->TSETTINGS()->CREATE("T2");
  return g;
}

// Writes "ID=state/value;" for each entry in position order. Set prints as 1, Unset as 0 and
// Inherit as -1, and a missing value prints as "-": a right R1 that is set with the value 5 gives
// "R1=1/5;", an inherited R2 without a value gives "R2=-1/-;".
std::string setsState(cls_RSRightSets& sets) {
  std::string out;
  for (int32_t i = 1; i <= sets.count(); ++i) {
    auto s = sets.ITEM(Variant(i), true);
    out += s->ID() + "=" + std::to_string(s->STATE) + "/" + (s->VALUE.isMissing() ? "-" : s->VALUE.toString()) + ";";
  }
  return out;
}

// Everything a group keeps; the totals follow after "T:".
std::string groupState(cls_RSGroup& g) {
  // The " T:" mark divides what is stored from what is computed. The round trip test searches for
  // exactly this text to blank the totals, so the mark and the order of the parts must stay in
  // step with it.
  return g.DATA()->ID().toString() + "|" + g.NAME + "|" + g.CONTAINER + "|" + g.DESCRIPTION + "|" + g.SYMBOL + "|" +
         g.MEMBERS()->LIST("", ",", "") + "|" + setsState(*g.RIGHTS()) + "|" + setsState(*g.SETTINGS()) + " T:" +
         setsState(*g.TRIGHTS()) + "|" + setsState(*g.TSETTINGS());
}

}  // namespace

TEST(Groups, LookupByIdIgnoresCaseAndBlanksAndFallsBackToPositions) {
  auto empty = make<cls_RSGroups>();
  EXPECT_EQ(empty->count(), 0);
  // A position in an empty collection answers null and raises nothing.
  EXPECT_EQ(empty->ITEM(Variant(int32_t{1}), true), nullptr);

  auto groups = groupsOf({"Alpha", "Beta", "Gamma"});
  struct Row {
    Variant key;
    bool force;
    const char* want;  // ID found, "" for none
  } rows[] = {
      {Variant(" beta "), false, "Beta"},    {Variant("GAMMA"), false, "Gamma"},
      {Variant("2"), false, "Beta"},         {Variant("2"), true, "Beta"},
      {Variant("Beta"), true, ""},           {Variant(int32_t{3}), true, "Gamma"},
      {Variant("4"), false, ""},             {Variant("delta"), false, ""},
      {Variant("1.6"), false, "Beta"},       {Variant(int32_t{0}), true, ""},
  };
  // Unforced, the key is compared as an ID first and then tried as a position, so "2" finds Beta
  // because no group has that ID. Forced, it can only be a position: "Beta" finds nothing. A
  // fraction is rounded, so "1.6" reaches position 2, and positions 0 and 4 lie outside 1 to 3 and
  // give null.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key.toString() + (r.force ? " forced" : ""));
    auto g = groups->ITEM(r.key, r.force);
    // A null result is turned into an empty string, so rows that expect no group compare against
    // "".
    EXPECT_EQ(g ? g->ID() : std::string(), r.want);
    if (g) EXPECT_TRUE(same(g->hParent(), groups));
  }
  // EXISTS knows IDs only. "2" is refused although ITEM finds Beta with it, so code that must tell
  // a real ID from a position has to ask EXISTS before ITEM.
  EXPECT_TRUE(groups->EXISTS(Variant(" alpha")));
  EXPECT_FALSE(groups->EXISTS(Variant("2")));
}

TEST(Groups, RemovalMovesTheLastGroupIntoTheGapAndCleansEveryMemberList) {
  auto groups = groupsOf({"A:U1", "B:a;U2", "C:X;A", "D:U3"});
  // The member list keeps whatever case it was given; the cleanup ignores case.
  groups->ITEM(Variant("D"), false)->MEMBERS()->appendAsIs("A");
  // Four positions A, B, C, D become three: D fills position 1 and B and C stay where they are.
  // The entries "a" in B, "A" in C and the "A" appended to D all disappear, while the unrelated
  // members remain.
  EXPECT_TRUE(groups->REMOVE(Variant("a")));
  EXPECT_EQ(layout(*groups), "D[U3] B[U2] C[X]");
  EXPECT_FALSE(groups->REMOVE(Variant("nobody")));
  // Position 3 now holds C, the last group, so there is no gap to fill and the order of the others
  // does not change.
  EXPECT_TRUE(groups->REMOVE(Variant(int32_t{3}), true));
  EXPECT_EQ(layout(*groups), "D[U3] B[U2]");
}

TEST(Groups, AddAndCreateStoreCopiesWithoutTotalsAndLinkThemToTheCollection) {
  auto groups = make<cls_RSGroups>();
  auto passed = filledGroup();
  // The collection keeps its own object, so a caller who wants to go on editing the stored group
  // must use the returned one and not the one passed in.
  auto stored = groups->add(passed);
  EXPECT_FALSE(same(stored, passed));
  EXPECT_TRUE(same(stored->hParent(), groups));
  // The passed group carried T1 and T2 in its totals. Nothing follows the "T:" part in the stored
  // one except the separator, while states and values of the own rights arrive unchanged.
  EXPECT_EQ(groupState(*stored), "GRP-1|name of GRP-1|CNT-1|all of them|group|U1,G2|R1=1/5;R2=-1/-;|S1=0/x; T:|");
  // Changing the passed group afterwards shows that the copy is deep: neither the name nor the
  // member list is shared with the stored group.
  passed->NAME = "changed";
  passed->MEMBERS()->add("U9");
  EXPECT_EQ(stored->NAME, "name of GRP-1");
  EXPECT_EQ(stored->MEMBERS()->count(), 2);

  // An explicit key replaces the ID of the copy. The same group can so be stored a second time
  // under another ID.
  auto keyed = groups->add(passed, Variant("OTHER"));
  EXPECT_EQ(keyed->ID(), "OTHER");

  auto made = groups->CREATE("CNT-2", "Sales", "desc", "U1;U2;U3");
  // Two calls of add and one of CREATE make three, and the created group stands at the last
  // position.
  EXPECT_EQ(groups->count(), 3);
  EXPECT_TRUE(same(made, groups->ITEM(Variant(int32_t{3}), true)));
  EXPECT_TRUE(same(made->hParent(), groups));
  EXPECT_EQ(made->ID().rfind("ID={", 0), 0u) << made->ID();
  EXPECT_EQ(made->CONTAINER + "|" + made->NAME + "|" + made->DESCRIPTION + "|" + made->MEMBERS()->LIST("", ",", ""),
            "CNT-2|Sales|desc|U1,U2,U3");
  // The ID is made anew for each call: the same container and the same name still give two
  // different groups.
  EXPECT_NE(groups->CREATE("CNT-2", "Sales")->ID(), made->ID());
  // A group made on its own belongs to no collection.
  EXPECT_EQ(make<cls_RSGroup>()->hParent(), nullptr);
}

TEST(Groups, IsChildFollowsMemberGroupsAndEndsOnCycles) {
  auto groups = groupsOf({"Top:Mid;U1", "Mid:Low", "Low:U2", "Loop1:Loop2", "Loop2:Loop1;Mid", "Self:Self"});
  struct Row {
    const char* group;
    const char* id;
    bool want;
  } rows[] = {
      {"Top", "Top", true},   {"Top", "top", false},  {"Top", "U1", true},   {"Top", "u2", true},
      {"Top", "Low", true},   {"Mid", "Top", false},  {"Low", "U1", false},  {"Loop1", "Low", true},
      {"Loop1", "U9", false}, {"Loop2", "Loop2", true}, {"Self", "U9", false}, {"Self", "self", true},
  };
  // The group's own ID is compared with its case, member lists without it. That is why "top" is no
  // child of Top, but "self" is one of Self, which lists itself. "u2" is found from Top over Mid
  // and Low. Loop1 and Loop2 list each other, so a search for "U9" ends only because groups
  // already visited are not entered again.
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.group) + " " + r.id);
    EXPECT_EQ(groups->ITEM(Variant(r.group), false)->ISCHILD(r.id), r.want);
  }
  // Without a collection only the group itself and its own list count.
  auto free = groupNamed("Free", "Mid");
  // The entry "Mid" is found in the group's own list. What Mid contains cannot be looked up,
  // because member groups are resolved by ID through the collection and this group has none.
  EXPECT_TRUE(free->ISCHILD("mid"));
  EXPECT_FALSE(free->ISCHILD("Low"));
}

TEST(Groups, WindowsAndInheritRefuseGroupsOutsideARightSystem) {
  // Runs the call and checks number, source and text of the error. The failure after the call is
  // needed because a call that returns normally would otherwise pass unnoticed.
  auto expect4000 = [](const std::function<void()>& call, const char* source, const char* text) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 4000);
      EXPECT_EQ(e.source(), source);
      EXPECT_EQ(e.description(), text);
    }
  };
  const char* notMember = "This class is not a members of a right system.";
  auto free = groupNamed("Free");
  auto groups = groupsOf({"G"});
  // This group does have a collection, but the collection hangs in no right system. The check has
  // to look further up than the direct parent, so both kinds of groups are tried below.
  auto inFreeList = groups->ITEM(Variant(int32_t{1}), true);
  // None of the windows opens.
  test::RightsWindowUser::ModalWatch editor("frm_RSGroupProperties"), rename("frm_RSGroupRename"), chooser("frm_RSSelection");
  for (const auto& g : {free, inFreeList}) {
    expect4000([&] { g->EDIT(); }, "CLS_RSGROUP", notMember);
    expect4000([&] { g->RENAME(); }, "CLS_RSGROUP", notMember);
    // INHERIT reports the same number as the windows but with a source and a text of its own, so
    // callers that compare the source must treat it apart.
    expect4000([&] { g->INHERIT(); }, "INHERIT", "Not member of a right system - inherit impossible");
  }
  expect4000([&] { groups->BROWSE(); }, "CLS_RSGROUPS", notMember);
  EXPECT_FALSE(editor.shown || rename.shown || chooser.shown);
}

TEST(Groups, StoredRecordHoldsTheItemsInOrderAndLeavesTheTotalsOut) {
  auto g = filledGroup();
  test::MemoryStream s;
  // The stream lives on the stack, so the shared pointer gets a deleter that does nothing. The
  // pointer must not be used after the stream has left its scope.
  auto stream = std::shared_ptr<tmp_FileIO>(&s, [](tmp_FileIO*) {});
  g->DATA()->STORE(stream);
  // A fatal check, because the lines below read the items 0 to 5 directly.
  ASSERT_GE(s.items.size(), 6u);
  EXPECT_EQ(s.items[0].toString(), "1.0");
  EXPECT_EQ(s.items[1].toString(), "GRP-1");
  EXPECT_EQ(s.items[2].toString(), "name of GRP-1");
  EXPECT_EQ(s.items[3].toString(), "CNT-1");
  EXPECT_EQ(s.items[4].toString(), "all of them");
  EXPECT_EQ(s.items[5].toString(), "1.0");  // the own rights' record
  // The symbol is written after the nested records of rights, settings and members. Reading has to
  // keep the same order, as the items carry no names.
  EXPECT_EQ(s.items.back().toString(), "group");

  s.rewind();
  auto read = make<cls_RSGroup>();
  // This total exists before reading and is still there afterwards as "OLD=1/-;". READ neither
  // fills nor clears the totals. It also shows that CREATE with an ID alone makes a set entry
  // without a value.
  read->TRIGHTS()->CREATE("OLD");
  read->DATA()->READ(stream);
  // Reading must consume exactly as many items as were written. One too few or too many would
  // shift each record that follows in the same stream.
  EXPECT_EQ(s.pos, s.items.size());
  EXPECT_EQ(groupState(*read), "GRP-1|name of GRP-1|CNT-1|all of them|group|U1,G2|R1=1/5;R2=-1/-;|S1=0/x; T:OLD=1/-;|");

  // A version nobody reads consumes only its own item and changes nothing.
  test::MemoryStream foreign;
  foreign.items = {Variant("2.0"), Variant("X"), Variant("Y")};
  auto fstream = std::shared_ptr<tmp_FileIO>(&foreign, [](tmp_FileIO*) {});
  auto kept = filledGroup();
  const std::string before = groupState(*kept);
  kept->DATA()->READ(fstream);
  EXPECT_EQ(foreign.pos, 1u);
  EXPECT_EQ(groupState(*kept), before);
}

// Both classes, filled, come back whole through a record file (with and without password), their
// package and a copy; the totals never travel.
TEST(Groups, BothClassesRoundTripThroughFilePackageAndCopy) {
  struct Row {
    const char* name;
    std::function<Ref<tmp_Data>()> filled;
    std::function<std::string(const Ref<tmp_Data>&)> state;
  };
  auto groupText = [](const Ref<tmp_Data>& d) {
    // The cast is not checked at run time. It holds because each row pairs its factory with the
    // text function for the same class.
    auto g = std::static_pointer_cast<cls_RSGroup>(objectOf(d));
    std::string s = groupState(*g);
    return s;
  };
  const Row rows[] = {
      {"cls_RSGroup", [] { return Ref<tmp_Data>(filledGroup()); }, groupText},
      {"cls_RSGroups",
       [] {
         auto groups = groupsOf({"A:B", "B:U1;U2"});
         groups->DATA()->letID(Variant("LIST"));
         // Added to the list, the group loses its totals at once, so only the single group's row
         // has filled totals to leave behind.
         groups->add(filledGroup());
         return Ref<tmp_Data>(groups);
       },
       [groupText](const Ref<tmp_Data>& d) {
         auto groups = std::static_pointer_cast<cls_RSGroups>(objectOf(d));
         std::string s = groups->DATA()->ID().toString();
         for (int32_t i = 1; i <= groups->count(); ++i) {
           auto g = groups->ITEM(Variant(i), true);
           s += " {" + groupText(g) + "}";
           // The link to the collection is part of the compared text. The source's groups are
           // linked, so a group that comes back without its parent makes the two texts differ.
           if (!same(g->hParent(), groups)) s += " (unlinked)";
         }
         return s;
       }},
  };
  test::TempFolder dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Ref<tmp_Data> source = r.filled();
    // What comes back: everything but the totals, which come back empty.
    std::string want = r.state(source);
    // Cuts each totals part down to its separator: " T:T1=1/-;|T2=1/-;" becomes " T:|". In a list
    // the part ends at the closing brace of its group, for a single group at the end of the text.
    // The replacement is four characters long, so the search goes on just behind it.
    for (size_t at = 0; (at = want.find(" T:", at)) != std::string::npos; at += 4) {
      const size_t end = want.find_first_of("}", at);
      want.replace(at, (end == std::string::npos ? want.size() : end) - at, " T:|");
    }
    for (const char* pw : {"", "pw"}) {
      const std::string file = dir.file(std::string(r.name) + pw + ".dat");
      // The target is made from its registered name, so the test also covers objects that come
      // from the factory and not from make.
      auto target = as<tmp_Data>(ClassRegistry::instance().create(std::string("ZRV_Stavik.") + r.name));
      // Saving and loading are fatal checks: without a loaded target the comparison after them
      // would say nothing.
      ASSERT_TRUE(data_record::save(source, file, pw));
      ASSERT_TRUE(data_record::load(target, file, pw));
      EXPECT_EQ(r.state(target), want) << "file, password '" << pw << "'";
    }
    auto unpacked = as<tmp_Data>(ClassRegistry::instance().create(std::string("ZRV_Stavik.") + r.name));
    std::string package = source->DATA()->PACKAGE();
    unpacked->DATA()->letPACKAGE(package);
    EXPECT_EQ(r.state(unpacked), want) << "package";
    // SPAWN supplies the empty object and COPY fills it from the source. The compared text
    // includes the ID, so that has to arrive as well.
    auto copied = source->DATA()->SPAWN();
    copied->DATA()->COPY(source);
    EXPECT_EQ(r.state(copied), want) << "copy";
  }
}

TEST(Groups, CollectionFilesFailOnMissingWrongPasswordAndCutOffFilesAndChangeNothing) {
  test::TempFolder dir;
  auto source = groupsOf({"A:B", "B:U1"});
  const std::string file = dir.file("groups.dat");
  ASSERT_TRUE(source->SAVE(file, "secret"));
  // The group KEEP is there to be lost: each failed LOAD below must leave it as it is, which a
  // load that clears the target before it has read the whole file would not do.
  auto target = groupsOf({"KEEP"});
  EXPECT_FALSE(target->LOAD(dir.file("missing.dat"), "secret"));
  EXPECT_FALSE(target->LOAD(file, "wrong"));
  EXPECT_FALSE(target->LOAD(file));
  const std::string cut = dir.file("cut.dat");
  {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream is a temporary and is closed at the end of this statement, so the shortened file
    // is complete on disk before LOAD opens it. Two thirds of the bytes leave the beginning intact
    // and lose the end.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 3);
  }
  EXPECT_FALSE(target->LOAD(cut, "secret"));
  EXPECT_EQ(layout(*target), "KEEP[]");
  // A successful load replaces the content and does not append to it: KEEP is gone.
  EXPECT_TRUE(target->LOAD(file, "secret"));
  EXPECT_EQ(layout(*target), "A[B] B[U1]");
}

TEST(Groups, EveryClassAndAliasIsMadeByTheFactory) {
  const char* const rows[][2] = {
      {"cls_RSGroup", "CLS_RSGROUP"}, {"cls_RSGroup", "CLS_GROUP"},
      {"cls_RSGroups", "CLS_RSGROUPS"}, {"cls_RSGroups", "CLS_GROUPS"},
  };
  // Each class is made once by its own name through the registry and once by an upper-case alias
  // through mdl_ObjectServer. In both cases the object reports the class name and never the alias.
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

// A right system with a catalogue of four rights and one setting, system defaults for two of them,
// and the groups "id:member;member" and the accounts given (accounts are in no container).
class GroupsInARightSystem : public ::testing::Test {
 protected:
  // Without any group or account these entries add up to R1=1/d1, R2=1/sys2, R3=0/d3 and R4=1/d4.
  // The system's Set for R2 replaces state and value, its Inherit for R4 replaces neither, and R3
  // has nothing to inherit from and ends as Unset. It works on whatever right system rs holds, so
  // a test may put a new one there and call it again.
  void SetUp() override {
    auto rights = rs->RIGHTS();
    rights->CREATE("R1", "p\\", "one", "", ID_RightState_Set, Variant("d1"));
    rights->CREATE("R2", "p\\", "two", "", ID_RightState_Unset, Variant("d2"));
    rights->CREATE("R3", "p\\", "three", "", ID_RightState_Inherit, Variant("d3"));
    rights->CREATE("R4", "p\\", "four", "", ID_RightState_Set, Variant("d4"));
    rs->SETTINGS()->CREATE("S1", "p\\", "setting", "", ID_RightState_Unset, Variant("s"));
    rs->RIGHTSDEF()->CREATE("R2", ID_RightState_Set, Variant("sys2"));
    rs->RIGHTSDEF()->CREATE("R4", ID_RightState_Inherit, Variant("sys4"));
    rs->SETTINGSDEF()->CREATE("S1", ID_RightState_Set, Variant("sys"));
  }

  // Returns the stored group, not the one built here, so rights created on the result take effect
  // in the right system.
  Ref<cls_RSGroup> group(const std::string& entry) {
    const size_t colon = entry.find(':');
    return rs->GROUPS()->add(
        groupNamed(entry.substr(0, colon), colon == std::string::npos ? "" : entry.substr(colon + 1)));
  }
  Ref<cls_RSUser> user(const std::string& id) {
    auto u = make<cls_RSUser>();
    u->letID(id);
    return rs->USERS()->add(u);
  }
  // Answers null for an unknown ID. The tests use the result without a check, so the group has to
  // be added first.
  Ref<cls_RSGroup> g(const std::string& id) { return rs->GROUPS()->ITEM(Variant(id), false); }
  Ref<cls_RSUser> u(const std::string& id) { return rs->USERS()->ITEM(Variant(id), false); }

  Ref<cls_RightSystem> rs = make<cls_RightSystem>();
};

}  // namespace

// Defaults of the definitions, then the system's defaults, then the groups from the top down, then
// the holder's own states; Inherit never overrides and ends as Unset.
TEST_F(GroupsInARightSystem, TotalsFollowThePrecedenceFromTheDefinitionsDownToTheMembers) {
  auto top = group("Top:Mid;U1");
  group("Mid:U2");
  top->RIGHTS()->CREATE("R1", ID_RightState_Unset, Variant("top1"));
  g("Mid")->RIGHTS()->CREATE("R1", ID_RightState_Inherit, Variant("ignored"));
  g("Mid")->RIGHTS()->CREATE("R2", ID_RightState_Unset, Variant("mid2"));
  g("Mid")->RIGHTS()->CREATE("R5", ID_RightState_Set, Variant("own5"));
  user("U1")->RIGHTS()->CREATE("R3", ID_RightState_Set, Variant("u3"));
  user("U2");
  user("U3");
  // Building the system has marked it as changed. The flag is cleared here so that the check after
  // the computation speaks for INHERIT alone.
  rs->letCHANGED(false);

  // One call on Top also computes Mid, U1 and U2 below it. U3 is in no group and needs a call of
  // its own, which starts from the defaults.
  top->INHERIT();
  u("U3")->INHERIT();
  struct Row {
    const char* holder;
    std::string totals;
  } rows[] = {
      {"Top", "R1=0/top1;R2=1/sys2;R3=0/d3;R4=1/d4;"},
      {"Mid", "R1=0/top1;R2=0/mid2;R3=0/d3;R4=1/d4;R5=1/own5;"},
      {"U1", "R1=0/top1;R2=1/sys2;R3=1/u3;R4=1/d4;"},
      {"U2", "R1=0/top1;R2=0/mid2;R3=0/d3;R4=1/d4;R5=1/own5;"},
      {"U3", "R1=1/d1;R2=1/sys2;R3=0/d3;R4=1/d4;"},
  };
  // Mid takes R1=0/top1 from Top, because its own Inherit with the value "ignored" changes
  // nothing, and sets R2 itself. U1 hangs directly under Top and so keeps R2=1/sys2, adding only
  // its own R3. R5 is not in the catalogue and still reaches Mid and U2, since own states are
  // taken over without a definition.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.holder);
    const bool isGroup = r.holder[0] != 'U';
    auto tr = isGroup ? g(r.holder)->TRIGHTS() : u(r.holder)->TRIGHTS();
    auto ts = isGroup ? g(r.holder)->TSETTINGS() : u(r.holder)->TSETTINGS();
    EXPECT_EQ(setsState(*tr), r.totals);
    EXPECT_EQ(setsState(*ts), "S1=1/sys;");
  }
  EXPECT_FALSE(rs->CHANGED());

  // Revoked own states and deleted definitions do not stay in force in the next computation.
  top->RIGHTS()->REMOVE(Variant("R1"));
  rs->RIGHTS()->REMOVE(Variant("R4"));
  top->INHERIT();
  // R4 now comes only from the system's default (Inherit, so Unset in the end).
  EXPECT_EQ(setsState(*top->TRIGHTS()), "R1=1/d1;R2=1/sys2;R3=0/d3;R4=0/sys4;");
  EXPECT_EQ(setsState(*u("U2")->TRIGHTS()), "R1=1/d1;R2=0/mid2;R3=0/d3;R4=0/sys4;R5=1/own5;");
}

// The worked two-group case and a diamond: a member reached twice ends with the totals of the
// group that reached it last.
TEST_F(GroupsInARightSystem, AMemberOfSeveralGroupsEndsWithTheLastGroupReached) {
  group("A:U1")->RIGHTS()->CREATE("R1", ID_RightState_Set, Variant("a"));
  group("B:U1")->RIGHTS()->CREATE("R1", ID_RightState_Unset, Variant("b"));
  user("U1");
  g("A")->INHERIT();
  EXPECT_EQ(u("U1")->TRIGHTS()->ITEM(Variant("R1"))->VALUE.toString(), "a");
  // The second call replaces all totals of U1 and does not merge them with those from A. The order
  // of the INHERIT calls therefore decides the result.
  g("B")->INHERIT();
  EXPECT_EQ(setsState(*u("U1")->TRIGHTS()), "R1=0/b;R2=1/sys2;R3=0/d3;R4=1/d4;");

  group("G1:G2;G3");
  group("G2:G4")->RIGHTS()->CREATE("R2", ID_RightState_Unset, Variant("g2"));
  group("G3:G4")->RIGHTS()->CREATE("R2", ID_RightState_Set, Variant("g3"));
  group("G4:U4");
  user("U4");
  // G4 is reached first over G2 and then over G3, as G1 lists them in this order. The second visit
  // overwrites R2 with "g3", and U4 below G4 has to be computed again after it.
  g("G1")->INHERIT();
  EXPECT_EQ(g("G4")->TRIGHTS()->ITEM(Variant("R2"))->VALUE.toString(), "g3");
  EXPECT_EQ(u("U4")->TRIGHTS()->ITEM(Variant("R2"))->VALUE.toString(), "g3");
}

TEST_F(GroupsInARightSystem, MembershipCyclesEndAndEveryGroupOnTheWayGetsItsTotals) {
  group("C1:C2")->RIGHTS()->CREATE("R1", ID_RightState_Unset, Variant("c1"));
  group("C2:C1;C3;U1")->RIGHTS()->CREATE("R2", ID_RightState_Unset, Variant("c2"));
  group("C3:C2;C3");
  user("U1");
  // From C1 the way goes to C2 and on to C3 and U1. The entries that lead back to a group already
  // on the way are skipped, so C1 keeps R2=1/sys2 and does not receive the c2 of its own member,
  // while C3 and U1 get both.
  g("C1")->INHERIT();
  EXPECT_EQ(setsState(*g("C1")->TRIGHTS()), "R1=0/c1;R2=1/sys2;R3=0/d3;R4=1/d4;");
  EXPECT_EQ(setsState(*g("C3")->TRIGHTS()), "R1=0/c1;R2=0/c2;R3=0/d3;R4=1/d4;");
  EXPECT_EQ(setsState(*u("U1")->TRIGHTS()), "R1=0/c1;R2=0/c2;R3=0/d3;R4=1/d4;");
  EXPECT_TRUE(g("C3")->ISCHILD("U1"));
  EXPECT_FALSE(g("C3")->ISCHILD("U9"));
}

TEST_F(GroupsInARightSystem, TheWindowsAndWhichOperationsMarkTheRightSystemChanged) {
  auto grp = group("G:U1");
  struct Row {
    const char* what;
    std::function<void()> op;
    bool changes;
  } rows[] = {
      {"EDIT cancelled",
       [&] {
         // Nobody answers the window: it takes the abort road.
         EXPECT_FALSE(grp->EDIT());
       },
       true},
      {"EDIT confirmed",
       [&] {
         // The answer must be prepared before EDIT is called, because the call returns only when
         // the window has closed. The tab is copied out while the form still exists.
         forms::TestDriver d;
         int32_t tab = -1;
         d.whenModal("frm_RSGroupProperties", [&](forms::Form& f) {
           tab = dispatch::get(f.self(), "vRegister").toLong();
           forms::TestDriver::keys("%o");
         });
         EXPECT_TRUE(grp->EDIT(ID_GroupRC_Main));
         EXPECT_TRUE(d.finished()) << d.failures();
         EXPECT_EQ(tab, ID_GroupRC_Main);
       },
       true},
      {"RENAME confirmed",
       [&] {
         forms::TestDriver d;
         d.whenModal("frm_RSGroupRename", [](forms::Form&) { forms::TestDriver::keys("%o"); });
         EXPECT_TRUE(grp->RENAME());
         EXPECT_TRUE(d.finished()) << d.failures();
       },
       false},
      {"BROWSE", [&] { rs->GROUPS()->BROWSE(); }, false},
      {"REMOVE of nobody", [&] { EXPECT_FALSE(rs->GROUPS()->REMOVE(Variant("nobody"))); }, true},
      {"add", [&] { rs->GROUPS()->add(groupNamed("X")); }, true},
      {"CREATE", [&] { rs->GROUPS()->CREATE("", "Y"); }, true},
      {"ITEM, ISCHILD, INHERIT",
       [&] {
         EXPECT_TRUE(rs->GROUPS()->ITEM(Variant("G"), false)->ISCHILD("U1"));
         grp->INHERIT();
       },
       false},
  };
  // The rows share one right system and run in order, so the groups added by one are there for the
  // next. The flag follows the operation and not its outcome: a cancelled EDIT and a REMOVE that
  // finds nobody mark the system, a confirmed RENAME and BROWSE do not.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    rs->letCHANGED(false);
    r.op();
    EXPECT_EQ(rs->CHANGED(), r.changes);
  }

  // The properties window gets the tab, the group and the right system, and puts a cancelled
  // group back.
  {
    forms::TestDriver d;
    int32_t tab = -1;
    ObjectRef givenGroup, givenRS;
    d.whenModal("frm_RSGroupProperties", [&](forms::Form& f) {
      tab = dispatch::get(f.self(), "vRegister").toLong();
      givenGroup = dispatch::get(f.self(), "vGroup").toObject();
      givenRS = dispatch::get(f.self(), "vRS").toObject();
      // The name is typed and then the window is cancelled. The check of the old name below means
      // something only because the field was really changed.
      f.control<forms::TextBox>("txt_Name").setText("new");
      forms::TestDriver::keys("%a");
    });
    EXPECT_FALSE(grp->EDIT());
    EXPECT_TRUE(d.finished()) << d.failures();
    // EDIT without an argument opens on the member tab.
    EXPECT_EQ(tab, ID_GroupRC_Member);
    EXPECT_TRUE(same(givenGroup, grp));
    EXPECT_TRUE(same(givenRS, rs));
    EXPECT_EQ(grp->NAME, "name of G");
  }
  forms::TestDriver d;
  ObjectRef givenRS;
  d.whenModal("frm_RSGroupRename", [&](forms::Form& f) {
    givenRS = dispatch::get(f.self(), "vRS").toObject();
    f.control<forms::TextBox>("txt_Name").setText("new");
    forms::TestDriver::keys("%o");
  });
  EXPECT_TRUE(grp->RENAME());
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_TRUE(same(givenRS, rs));
  EXPECT_EQ(grp->NAME, "new");
  forms::resetFormsForTests();
}

TEST_F(GroupsInARightSystem, BrowseAnswersTheFirstChosenIdOrNothing) {
  forms::resetFormsForTests();
  rs->CONTAINERS()->add(make<cls_RSContainer>(), Variant("ID={K};"));
  auto g = rs->GROUPS()->CREATE("ID={K};", "Team");
  // The account sits in the same container as the group. Without it the count of one listed entry
  // could not show that accounts are left out.
  rs->USERS()->CREATE("ID={K};", "anna", "pw");
  {
    forms::TestDriver d;
    test::RightsWindowUser::chooseElements(d, {g->ID()});
    EXPECT_EQ(rs->GROUPS()->BROWSE(), g->ID());
    EXPECT_TRUE(d.finished()) << d.failures();
  }
  {
    // Only groups are offered; cancelled, nothing is answered.
    forms::TestDriver d;
    size_t listed = 0;
    // The count is taken once the window has settled and before the cancel step closes it. Both
    // steps are queued before BROWSE opens the window.
    d.when([] { return test::RightsWindowUser::settled("frm_RSSelection"); },
           [&] { listed = static_cast<size_t>(test::RightsWindowUser::list("frm_RSSelection")->count()); });
    test::RightsWindowUser::cancel(d, "frm_RSSelection");
    EXPECT_EQ(rs->GROUPS()->BROWSE(), "");
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(listed, 1u);
  }
  forms::resetFormsForTests();
}

TEST_F(GroupsInARightSystem, RemovingAnAccountOrAGroupCleansEveryMemberList) {
  group("A:U1;B;U2");
  group("B:U1");
  group("C:b;u1");
  user("U1");
  user("U2");
  // Takes U1 out of A and B and "u1" out of C. Removing B then takes "B" from A and "b" from C and
  // lets C move up to position 2, so both kinds of removal reach each list whatever the spelling.
  EXPECT_TRUE(rs->USERS()->REMOVE(Variant("U1")));
  EXPECT_TRUE(rs->GROUPS()->REMOVE(Variant("B")));
  EXPECT_EQ(layout(*rs->GROUPS()), "A[U2] C[]");
}

namespace {

// The computation as a plain walk over every path, into totals of its own: the reference the
// groups' results must equal.
struct ReferenceWalk {
  cls_RightSystem& rs;
  // Keyed by the object's address. The right system keeps the groups and accounts alive, so they
  // must not be removed while the walk or the comparison uses these keys.
  std::map<const Object*, Ref<cls_RSRightSets>> totals;
  std::vector<const cls_RSGroup*> chain;

  // Creates the totals on first use. References into a std::map stay valid when other entries are
  // added, which the walk needs: it passes a parent's entry down while entries for the members are
  // being created.
  Ref<cls_RSRightSets>& of(const Object* holder) {
    auto& t = totals[holder];
    if (!t) t = make<cls_RSRightSets>();
    return t;
  }
  void startGroup(const Ref<cls_RSGroup>& g) {
    auto t = make<cls_RSRightSets>();
    t->BASIC(rs.RIGHTS());
    t->INHERIT(rs.RIGHTSDEF());
    // The entry shares the object with t, so the group's own rights applied in the next line are
    // in the stored totals too.
    of(g.get()) = t;
    t->INHERIT(g->RIGHTS());
    members(g);
  }
  void group(const Ref<cls_RSGroup>& g, const Ref<cls_RSRightSets>& parent) {
    // Each visit starts from the parent's totals and drops what an earlier path left. This is what
    // lets the last path win.
    of(g.get())->DATA()->COPY(parent);
    of(g.get())->INHERIT(g->RIGHTS());
    members(g);
  }
  void members(const Ref<cls_RSGroup>& g) {
    chain.push_back(g.get());
    const auto ids = g->MEMBERS()->items();
    for (const std::string& id : ids) {
      // EXISTS comes first because ITEM would take a member text like "2" as a position and return
      // a group that is no member.
      if (rs.GROUPS()->EXISTS(Variant(id))) {
        auto m = rs.GROUPS()->ITEM(Variant(id), false);
        // Only groups on the current path are skipped, not all that were ever visited. A diamond
        // is so walked once per path, while a cycle still ends.
        if (std::find(chain.begin(), chain.end(), m.get()) == chain.end()) group(m, of(g.get()));
      }
      if (rs.USERS()->EXISTS(Variant(id))) {
        auto u = rs.USERS()->ITEM(Variant(id), false);
        of(u.get())->DATA()->COPY(of(g.get()));
        of(u.get())->INHERIT(u->RIGHTS());
        of(u.get())->ABSOLUTE();
      }
    }
    chain.pop_back();
    // Inherit states become Unset only after the members have copied these totals, so they receive
    // the states as they stand before this last step.
    of(g.get())->ABSOLUTE();
  }
};

}  // namespace

// Random membership graphs with diamonds, repeated and differently spelt members, and (in every
// third graph) cycles: every group and account ends with the totals of the plain walk.
TEST_F(GroupsInARightSystem, TotalsEqualThoseOfWalkingEveryPath) {
  // The seed is fixed and the generator's sequence is laid down by the standard, so each run
  // builds the same graphs and a failing graph number can be repeated.
  std::mt19937 rnd(20261218);
  auto pick = [&rnd](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
  const char* values[] = {"a", "b", "c", "d"};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("graph " + std::to_string(round));
    // Each round needs an empty system. The fixture fills only the first one by itself, so SetUp
    // is called by hand for the new one.
    rs = make<cls_RightSystem>();
    SetUp();
    const int groupCount = 3 + pick(10);
    const int userCount = 1 + pick(6);
    const bool cycles = round % 3 == 2;
    for (int u = 0; u < userCount; ++u) user("U" + std::to_string(u));
    for (int gi = 0; gi < groupCount; ++gi) group("G" + std::to_string(gi));
    for (int gi = 0; gi < groupCount; ++gi) {
      auto g = rs->GROUPS()->ITEM(Variant(gi + 1), true);
      const int memberCount = pick(5);
      for (int k = 0; k < memberCount; ++k) {
        std::string id;
        if (pick(3) == 0) {
          id = "u" + std::to_string(pick(userCount));
        } else if (cycles) {
          id = "G" + std::to_string(pick(groupCount));
        } else if (gi + 1 < groupCount) {
          // Without cycles a group lists only groups behind it: with five groups the group at
          // index 2 can get 3 or 4. The last group has none behind it, so its ID stays empty and
          // pick is never asked for a number below zero items.
          id = "g" + std::to_string(gi + 1 + pick(groupCount - gi - 1));
        }
        // Adds the text without changing it, so that lower case, a leading blank and repeated
        // members really reach the computation.
        if (!id.empty()) g->MEMBERS()->appendAsIs(pick(4) == 0 ? " " + id : id);
      }
      // pick(3) - 1 yields -1, 0 or 1, which are Inherit, Unset and Set. R5 is included as a right
      // that has no definition.
      for (const char* r : {"R1", "R2", "R3", "R5"})
        if (pick(2) == 0) g->RIGHTS()->CREATE(r, pick(3) - 1, Variant(values[pick(4)]));
    }
    for (int u = 0; u < userCount; ++u)
      if (pick(2) == 0) rs->USERS()->ITEM(Variant(u + 1), true)->RIGHTS()->CREATE("R2", pick(3) - 1, Variant("own"));

    ReferenceWalk ref{*rs, {}, {}};
    // Starts at the last group and goes down in steps of one to three, so later starts overwrite
    // parts of earlier results. The reference has to start at the same groups in the same order,
    // or the last path would differ.
    for (int gi = groupCount - 1; gi >= 0; gi -= 1 + pick(3)) {
      auto g = rs->GROUPS()->ITEM(Variant(gi + 1), true);
      g->INHERIT();
      ref.startGroup(g);
    }
    // Only holders the reference has reached are compared. Groups and accounts that no start leads
    // to have no entry here.
    for (const auto& [holder, want] : ref.totals) {
      auto* g = dynamic_cast<cls_RSGroup*>(const_cast<Object*>(holder));
      auto* u = dynamic_cast<cls_RSUser*>(const_cast<Object*>(holder));
      ASSERT_TRUE(g || u);
      SCOPED_TRACE(g ? g->ID() : u->ID());
      EXPECT_EQ(setsState(g ? *g->TRIGHTS() : *u->TRIGHTS()), setsState(*want));
    }
  }
}

// Diamonds stacked forty deep: walking every path would take 2^40 visits.
TEST_F(GroupsInARightSystem, StackedDiamondsAreComputedOnce) {
  const int levels = 40;
  for (int k = levels - 1; k >= 0; --k) {
    const std::string below =
        k + 1 < levels ? "L" + std::to_string(k + 1) + "a;L" + std::to_string(k + 1) + "b" : std::string("U1");
    for (const char* side : {"a", "b"}) {
      const std::string id = "L" + std::to_string(k) + side;
      // Each group sets R1 to its own ID, so the value in a member's totals names the group that
      // was applied last. Both groups of a level list both groups of the next.
      group(id + ":" + below)->RIGHTS()->CREATE("R1", ID_RightState_Set, Variant(id));
    }
  }
  group("Top:L0a;L0b");
  user("U1");
  g("Top")->INHERIT();
  // L39b is the last group that reaches U1, hence its name. L39a is reached often as well but ends
  // with its own state on top.
  EXPECT_EQ(u("U1")->TRIGHTS()->ITEM(Variant("R1"))->VALUE.toString(), "L39b");
  EXPECT_EQ(g("L39a")->TRIGHTS()->ITEM(Variant("R1"))->VALUE.toString(), "L39a");
  EXPECT_TRUE(g("Top")->ISCHILD("U1"));
  // A search that fails has to look at the whole graph. It would not finish either if it entered a
  // group once for each path to it.
  EXPECT_FALSE(g("Top")->ISCHILD("U2"));
}

// The same diamonds with the deepest groups listing the top again, as a crafted file can have
// them: the walk over the cycle would take 2^40 visits; it is given up and the graph computed
// once without the memberships that lead back.
TEST_F(GroupsInARightSystem, StackedDiamondsWithACycleBackToTheTopEnd) {
  const int levels = 40;
  for (int k = levels - 1; k >= 0; --k) {
    const std::string below = k + 1 < levels ? "L" + std::to_string(k + 1) + "a;L" + std::to_string(k + 1) + "b"
                                             : std::string("U1;Top");
    for (const char* side : {"a", "b"}) {
      const std::string id = "L" + std::to_string(k) + side;
      group(id + ":" + below)->RIGHTS()->CREATE("R1", ID_RightState_Set, Variant(id));
    }
  }
  group("Top:L0a;L0b");
  user("U1");
  g("Top")->INHERIT();
  EXPECT_EQ(u("U1")->TRIGHTS()->ITEM(Variant("R1"))->VALUE.toString(), "L39b");
  EXPECT_EQ(g("L39a")->TRIGHTS()->ITEM(Variant("R1"))->VALUE.toString(), "L39a");
  // A group halfway down must have its own state too, which shows that giving up the first walk
  // leaves no level uncomputed.
  EXPECT_EQ(g("L20b")->TRIGHTS()->ITEM(Variant("R1"))->VALUE.toString(), "L20b");
}

}  // namespace zrv::stavik
