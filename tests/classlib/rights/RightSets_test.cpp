// Catalogues and right sets: defaults, the ID search with its position fallback (and its absence
// for text keys of right sets), the four inheritance operations with their worked results, the
// stored, packed and copied forms, LOAD and SAVE, and the editing window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "classlib/Library.h"
#include "classlib/rights/cls_RSRights.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/RightsWindowUser.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// The stream lives on the caller's stack, so the deleter does nothing and dropping the last
// reference frees no memory. The returned reference must not be used once that stream is gone.
Ref<tmp_FileIO> streamOf(test::MemoryStream& s) { return std::shared_ptr<tmp_FileIO>(&s, [](tmp_FileIO*) {}); }

struct SetRow {
  const char* id;
  int32_t state;
  Variant value;
};

// Rows are created in the order given, so the first row ends up at position 1. The expected
// strings built by listed rely on that order.
Ref<cls_RSRightSets> setsOf(std::initializer_list<SetRow> rows) {
  auto sets = make<cls_RSRightSets>();
  for (const SetRow& r : rows) sets->CREATE(r.id, r.state, r.value);
  return sets;
}

// "ID:state" for every set in position order.
std::string listed(const Ref<cls_RSRightSets>& sets) {
  std::string out;
  for (int32_t i = 1; i <= sets->count(); ++i) {
    // Forced, so the number is taken as a position and the walk doesn't depend on what the IDs
    // look like.
    auto s = sets->ITEM(Variant(i), true);
    out += (out.empty() ? "" : " ") + s->ID() + ":" + std::to_string(s->STATE);
  }
  return out;
}

// The IDs are joined without a separator, so the result is only unambiguous for one-letter IDs
// such as those the callers use: X, A, B, C gives "XABC".
std::string catalogueIds(const Ref<cls_RSRights>& rights) {
  std::string out;
  for (int32_t i = 1; i <= rights->count(); ++i) out += rights->ITEM(Variant(i))->ID();
  return out;
}

// Only ID, path and name are passed, so the definitions carry CREATE's defaults: state 0 and a
// missing value. The test of ALL counts on both.
Ref<cls_RSRights> abc() {
  auto rights = make<cls_RSRights>();
  rights->CREATE("A", "p\\", "a");
  rights->CREATE("B", "p\\", "b");
  rights->CREATE("C", "p\\", "c");
  return rights;
}

}  // namespace

TEST(RightCatalogue, NewDefinitionsAndCreatedOnesHaveTheirDefaults) {
  auto r = make<cls_RSRight>();
  EXPECT_EQ(r->PATH, "unsorted\\");
  EXPECT_EQ(r->NAME, "unknown right");
  EXPECT_EQ(r->DESCRIPTION, "No description available");
  EXPECT_EQ(r->STATE, -1);
  EXPECT_EQ(r->VALUE.type(), VarType::Integer);
  EXPECT_EQ(r->VALUE.toLong(), 0);
  EXPECT_EQ(r->VALUEFORMAT, "{}");

  auto rights = make<cls_RSRights>();
  auto made = rights->CREATE("A", "x\\", "first");
  // A definition made by CREATE differs from a bare one: the omitted description becomes empty
  // text, the state 0 instead of -1, and the value the missing marker instead of the integer 0.
  EXPECT_EQ(made->DESCRIPTION, "");
  EXPECT_EQ(made->STATE, 0);
  EXPECT_EQ(made->VALUEFORMAT, "{}");
  EXPECT_TRUE(made->VALUE.isMissing());
  // CREATE doesn't refuse an ID that differs only in case. Both definitions stay, and the ID
  // search returns the earlier one.
  rights->CREATE("a", "x\\", "second");
  EXPECT_EQ(rights->count(), 2);
  EXPECT_EQ(rights->ITEM(Variant("A"), false)->NAME, "first");
}

TEST(RightCatalogue, ItemLooksAtPositionsUnlessToldToSearchIds) {
  auto rights = make<cls_RSRights>();
  rights->CREATE("A", "", "a");
  rights->CREATE("B", "", "b");
  rights->CREATE("C", "", "c");
  // Forced keys are positions only: "2" gives b, while "B" is no position and gives nothing.
  // Unforced keys are tried as IDs first: "3" matches no ID and falls back to position 3, and "a "
  // matches A after trimming and ignoring case. Positions run from 1, so 0 and 4 find nothing
  // among three definitions.
  struct Row {
    Variant key;
    bool force;
    const char* name;  // nullptr: nothing
  } rows[] = {
      {Variant("2"), true, "b"},   {Variant("B"), true, nullptr}, {Variant("B"), false, "b"},
      {Variant("3"), false, "c"},  {Variant("a "), false, "a"},   {Variant(4), true, nullptr},
      {Variant(0), true, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key.toString() + (r.force ? " forced" : ""));
    auto got = rights->ITEM(r.key, r.force);
    if (r.name) {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->NAME, r.name);
    } else {
      EXPECT_EQ(got, nullptr);
    }
  }
  EXPECT_TRUE(rights->EXISTS(Variant(" a")));
  // EXISTS has no position fallback: there is a second definition, but none whose ID is "2".
  EXPECT_FALSE(rights->EXISTS(Variant("2")));
  EXPECT_TRUE(rights->REMOVE(Variant(1)));
  // Removing position 1 moves the last definition into the gap, so A, B, C becomes C, B. Positions
  // noted before a removal can't be relied on after it.
  EXPECT_EQ(catalogueIds(rights), "CB");
}

TEST(RightCatalogue, AddAndIncludeStoreCopies) {
  auto rights = make<cls_RSRights>();
  auto mine = make<cls_RSRight>();
  mine->letID("X");
  // add returns the stored copy, not the object passed in. Changes to either one therefore don't
  // show in the other, which is tested in both directions.
  auto stored = rights->add(mine);
  stored->NAME = "changed";
  EXPECT_EQ(mine->NAME, "unknown right");
  mine->NAME = "later";
  EXPECT_EQ(rights->ITEM(Variant(1))->NAME, "changed");

  auto other = abc();
  rights->INCLUDE(other);
  EXPECT_EQ(catalogueIds(rights), "XABC");
  // Position 2 is the copy of A, because INCLUDE appends behind the X already there.
  rights->ITEM(Variant(2))->NAME = "touched";
  EXPECT_EQ(other->ITEM(Variant(1))->NAME, "a");
}

TEST(RightCatalogue, StoredFormReadsBackAndAnUnknownVersionConsumesOnlyItsItem) {
  auto rights = make<cls_RSRights>();
  rights->CREATE("A", "p\\", "a", "da", ID_RightState_Set, Variant("x"), "{s}");
  rights->CREATE("B", "q\\", "b", "db", ID_RightState_Inherit, Variant(3));
  rights->CREATE("C", "r\\", "c");
  test::MemoryStream s;
  rights->DATA()->STORE(streamOf(s));
  ASSERT_GE(s.items.size(), 3u);
  EXPECT_EQ(s.items[0].toString(), "1.0");
  EXPECT_TRUE(s.items[1].isEmpty());
  EXPECT_EQ(s.items[2].toLong(), 3);
  // Three items for the collection itself, then eight for each of the three definitions: 27 in
  // all. Eight is the version plus the seven fields compared below.
  EXPECT_EQ(s.items.size(), 3u + 3u * 8u);

  s.rewind();
  auto back = make<cls_RSRights>();
  back->DATA()->READ(streamOf(s));
  ASSERT_EQ(back->count(), 3);
  for (int32_t i = 1; i <= 3; ++i) {
    auto a = rights->ITEM(Variant(i));
    auto b = back->ITEM(Variant(i));
    EXPECT_EQ(a->ID(), b->ID());
    EXPECT_EQ(a->PATH, b->PATH);
    EXPECT_EQ(a->NAME, b->NAME);
    EXPECT_EQ(a->DESCRIPTION, b->DESCRIPTION);
    EXPECT_EQ(a->STATE, b->STATE);
    // C was created without a value, so both sides hold the missing marker. The second half
    // accepts that pair whatever sameAs says about two missing values.
    EXPECT_TRUE(a->VALUE.sameAs(b->VALUE) || (a->VALUE.isMissing() && b->VALUE.isMissing()));
    EXPECT_EQ(a->VALUEFORMAT, b->VALUEFORMAT);
  }

  test::MemoryStream t;
  t.items = {Variant("2.0"), Variant("Z"), Variant("p")};
  auto r = make<cls_RSRight>();
  r->DATA()->READ(streamOf(t));
  // Only the version item is consumed. The fields behind it stay in the stream and the definition
  // keeps its defaults.
  EXPECT_EQ(t.pos, 1u);
  EXPECT_EQ(r->NAME, "unknown right");
  EXPECT_EQ(r->ID(), "");
}

TEST(RightSets, NewSetsAndItemForMissingRights) {
  EXPECT_EQ(make<cls_RSRightSet>()->STATE, 0);
  EXPECT_TRUE(make<cls_RSRightSet>()->VALUE.isEmpty());
  auto sets = make<cls_RSRightSets>();
  EXPECT_EQ(sets->CREATE("A")->STATE, 1);
  sets->CREATE("B", 0, Variant(5));
  struct Row {
    Variant key;
    bool force;
    const char* id;  // "" for the Unset stand-in
  } rows[] = {
      {Variant("b"), false, "B"},  {Variant(" a "), false, "A"}, {Variant("2"), false, ""},
      {Variant("100Admin"), false, ""}, {Variant(2), false, "B"},  {Variant("2"), true, "B"},
      {Variant("Z"), false, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key.toString());
    auto got = sets->ITEM(r.key, r.force);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->ID(), r.id);
    if (std::string(r.id).empty()) {
      EXPECT_EQ(got->STATE, ID_RightState_Unset);
      got->STATE = 1;
    }
  }
  EXPECT_EQ(sets->count(), 2);
  // A text that looks like a position must not remove the set standing there, or the wrong right
  // would be lost.
  EXPECT_FALSE(sets->REMOVE(Variant("2")));
  EXPECT_FALSE(sets->REMOVE(Variant("1Admin")));
  EXPECT_EQ(sets->count(), 2);
  EXPECT_TRUE(sets->REMOVE(Variant(" a")));
  EXPECT_EQ(listed(sets), "B:0");
}

TEST(RightSets, TheFourOperationsGiveTheWorkedResults) {
  {
    auto parent = setsOf({{"A", 1, {}}, {"B", 0, {}}});
    // A keeps 1 because -1 passes the parent's state through, B takes the definite 1 over its 0,
    // and C, which the parent lacks, is appended with its -1 unresolved. ABSOLUTE then turns that
    // -1 into 0, and a second call changes nothing more.
    parent->INHERIT(setsOf({{"A", -1, {}}, {"B", 1, {}}, {"C", -1, {}}}));
    EXPECT_EQ(listed(parent), "A:1 B:1 C:-1");
    parent->ABSOLUTE();
    EXPECT_EQ(listed(parent), "A:1 B:1 C:0");
    parent->ABSOLUTE();
    EXPECT_EQ(listed(parent), "A:1 B:1 C:0");
  }
  {
    auto parent = setsOf({{"A", 1, Variant(5)}});
    // A definite state brings its value along, even when it is 0: 1 with 5 becomes 0 with 7. With
    // -1, as in the next case, state and value both stay.
    parent->INHERIT(setsOf({{"A", 0, Variant(7)}}));
    EXPECT_EQ(parent->ITEM(Variant("A"))->STATE, 0);
    EXPECT_EQ(parent->ITEM(Variant("A"))->VALUE.toLong(), 7);
    auto kept = setsOf({{"A", 1, Variant(5)}});
    kept->INHERIT(setsOf({{"A", -1, Variant(7)}}));
    EXPECT_EQ(kept->ITEM(Variant("A"))->STATE, 1);
    EXPECT_EQ(kept->ITEM(Variant("A"))->VALUE.toLong(), 5);
    auto blanks = setsOf({{"abc", 0, {}}});
    blanks->INHERIT(setsOf({{" ABC", 1, {}}}));
    // The IDs match despite blank and case, so no second set appears, and the parent's spelling of
    // the ID is kept.
    EXPECT_EQ(listed(blanks), "abc:1");
    EXPECT_TRUE(blanks->EXISTS(Variant(" ABC")));
  }
  {
    auto catalogue = make<cls_RSRights>();
    catalogue->CREATE("A", "", "a", "", ID_RightState_Set, Variant("x"));
    catalogue->CREATE("B", "", "b", "", ID_RightState_Inherit, Variant(3));
    auto sets = setsOf({{"B", -1, Variant(9)}});
    // B stands at -1, so it takes the catalogue's value 3 in place of 9. A is missing and is
    // appended after B. In the next case B is 0, a definite state, and keeps its own 9.
    sets->BASIC(catalogue);
    EXPECT_EQ(listed(sets), "B:-1 A:1");
    EXPECT_EQ(sets->ITEM(Variant("A"))->VALUE.toString(), "x");
    EXPECT_EQ(sets->ITEM(Variant("B"))->VALUE.toLong(), 3);
    auto unset = setsOf({{"B", 0, Variant(9)}});
    unset->BASIC(catalogue);
    EXPECT_EQ(unset->ITEM(Variant("B"))->STATE, 0);
    EXPECT_EQ(unset->ITEM(Variant("B"))->VALUE.toLong(), 9);
  }
  {
    auto sets = make<cls_RSRightSets>();
    sets->ALL(abc());
    EXPECT_EQ(listed(sets), "A:0 B:0 C:0");
    EXPECT_TRUE(sets->ITEM(Variant("C"))->VALUE.isMissing());
    // A second pass finds every ID already present and must add no duplicates.
    sets->ALL(abc());
    EXPECT_EQ(sets->count(), 3);
  }
  EXPECT_THROW(make<cls_RSRightSets>()->INHERIT(nullptr), Error);
}

TEST(RightSets, FilesPackagesAndCopiesKeepEverySetWithTheMissingMarker) {
  test::TempFolder dir;
  auto sets = setsOf({{"A", 1, Variant("x")}, {"B", -1, Variant::missing()}, {"C", 0, Variant(2.5)}});
  auto check = [&](const Ref<cls_RSRightSets>& back) {
    EXPECT_EQ(listed(back), "A:1 B:-1 C:0");
    EXPECT_EQ(back->ITEM(Variant("A"))->VALUE.toString(), "x");
    EXPECT_TRUE(back->ITEM(Variant("B"))->VALUE.isMissing());
    EXPECT_EQ(back->ITEM(Variant("C"))->VALUE.toDouble(), 2.5);
  };
  for (const char* pw : {"", "pw"}) {
    SCOPED_TRACE(pw);
    const std::string file = dir.file(std::string("sets") + pw + ".dat");
    ASSERT_TRUE(sets->SAVE(file, pw));
    struct stat st{};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto back = make<cls_RSRightSets>();
    ASSERT_TRUE(back->LOAD(file, pw));
    check(back);
  }
  auto unpacked = make<cls_RSRightSets>();
  std::string package = sets->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(package);
  check(unpacked);
  auto copied = make<cls_RSRightSets>();
  copied->DATA()->COPY(sets);
  check(copied);
  copied->ITEM(Variant("A"))->STATE = 0;
  EXPECT_EQ(sets->ITEM(Variant("A"))->STATE, 1);
}

TEST(RightSets, LoadFailsAndChangesNothingOnMissingWrongPasswordTruncatedOrForeignFiles) {
  test::TempFolder dir;
  const std::string good = dir.file("good.dat");
  ASSERT_TRUE(setsOf({{"A", 1, {}}, {"B", 0, {}}})->SAVE(good, "pw"));
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string truncated = dir.file("cut.dat");
  // The temporary stream is closed at the end of this statement, so the shortened file is complete
  // on disk before LOAD opens it.
  std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  // A nested set of a version this reader does not know.
  const std::string nested = dir.file("nested.dat");
  ASSERT_TRUE(setsOf({{"Q", 1, {}}})->SAVE(nested));
  {
    std::ifstream in(nested, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The first "1.0" is the collection's own version, the second that of the set inside it.
    // Replacing the second leaves the outer header valid, so the failure only arises after reading
    // has begun. The replacement has the same length, so nothing behind it shifts.
    const auto at = text.find("1.0", text.find("1.0") + 1);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 3, "9.9");
    std::ofstream(nested, std::ios::binary | std::ios::trunc) << text;
  }
  struct Row {
    std::string file;
    const char* pw;
  } rows[] = {{dir.file("missing.dat"), "pw"}, {good, "wrong"}, {truncated, "pw"}, {nested, ""}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file + " " + r.pw);
    // The target starts with a set and an ID of its own, so a LOAD that cleared or partly filled
    // it before failing would be noticed.
    auto target = setsOf({{"KEEP", 1, {}}});
    target->DATA()->letID(Variant("mine"));
    EXPECT_FALSE(target->LOAD(r.file, r.pw));
    EXPECT_EQ(listed(target), "KEEP:1");
    EXPECT_EQ(target->DATA()->ID().toString(), "mine");
  }
}

TEST(RightSets, ACancelledEditingWindowLeavesTheSetsAsTheyWere) {
  forms::resetFormsForTests();
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    auto rights = abc();
    auto sets = setsOf({{"A", 1, {}}});
    ObjectRef givenRights, givenSets;
    // The steps must be registered before EDIT, which they drive while its window is open.
    forms::TestDriver d;
    // A denied, B granted (a new set), then OK or Abbruch.
    d.whenModal("frm_RSRights", [&](forms::Form& f) {
      givenRights = dispatch::get(f.self(), "vRights").toObject();
      givenSets = dispatch::get(f.self(), "vRightSets").toObject();
      test::RightsWindowUser::clickRight("frm_RSRights", "A");
    });
    d.when([] { return true; }, [] { test::RightsWindowUser::clickRight("frm_RSRights", "B"); });
    d.when([] { return true; }, [ok] { test::RightsWindowUser::press(ok ? 'o' : 'a'); });
    rights->EDIT(sets);
    // Without this check the cancelled case could pass although the clicks never took place.
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_TRUE(same(givenRights, rights));
    // The window is given the caller's own collection, not a copy. A:1 after Abbruch therefore
    // means that the clicks left no trace in it, while OK brings A to 0 and adds B with 1.
    EXPECT_TRUE(same(givenSets, sets));
    EXPECT_EQ(listed(sets), ok ? "A:0 B:1" : "A:1");
  }
  forms::resetFormsForTests();
}

TEST(RightsClasses, EveryClassAndAliasIsMadeByTheFactory) {
  // Each row pairs a class name with its alias. The registry is asked for the class name and the
  // object server for the alias, and the object made by alias must still report the class name.
  const char* const rows[][2] = {
      {"cls_RSRight", "CLS_RIGHT"}, {"cls_RSRights", "CLS_RIGHTS"},
      {"cls_RSRightSet", "CLS_RIGHTSET"}, {"cls_RSRightSets", "CLS_RIGHTSETS"},
      {"cls_RSUserStation", "CLS_RSUSERSTATION"}, {"cls_RSUserStations", "CLS_RSUSERSTATIONS"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    ObjectRef made = ClassRegistry::instance().create(std::string("ZRV_Stavik.") + row[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(as<tmp_Data>(made)->DATA()->ACTIVEX(), std::string("ZRV_Stavik.") + row[0]);
    ObjectRef byAlias = mdl_ObjectServer::hCreateObject(std::string("ZRV_Stavik.") + row[1]);
    ASSERT_NE(byAlias, nullptr);
    EXPECT_EQ(byAlias->typeName(), row[0]);
  }
}

}  // namespace zrv::stavik
