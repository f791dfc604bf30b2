// The typed value lists' common behaviour, on the list of integers: rules, positions, removal
// orders, inserting, importing, cutting, capacity, sorting, random order and pick, the stored
// record (versions, short records) and the round trips through files, packages and copies.
#include "classlib/collections/cls_CollectionInt.h"

#include "classlib/collections/cls_CollectionDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CollectionTestSupport.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {
namespace {

using Ints = std::vector<int32_t>;
using testing::TempRecord;

// The rule is set before the first add, because add is what applies it: with rule 1 the values 5,
// 3, 5 end up as 5, 3. Setting it afterwards would test a list filled under the initial rule.
Ref<cls_CollectionInt> ints(int32_t rule, const Ints& values) {
  auto c = make<cls_CollectionInt>();
  c->letRULE(rule);
  for (int32_t v : values) c->add(v);
  return c;
}

TEST(CollectionInt, NewListAndItsRules) {
  auto fresh = make<cls_CollectionInt>();
  EXPECT_EQ(fresh->RULE(), ID_CollRule_All);
  EXPECT_EQ(fresh->DATA()->ACTIVEX(), "ZRV_Stavik.cls_CollectionInt");
  struct Case {
    const char* what;
    int32_t rule;
    Ints added, expected;
  } cases[] = {
      {"keeps duplicates", 2, {5, 5}, {5, 5}},
      {"unique", 1, {5, 3, 5}, {5, 3}},
      {"ascending", 4, {5, 1, 3}, {1, 3, 5}},
      {"ascending, equals after equals", 4, {2, 1, 2, 1}, {1, 1, 2, 2}},
      {"descending wins over ascending", 20, {1, 3, 2}, {3, 2, 1}},
      {"ascending, unique", 5, {3, 1, 3, 2}, {1, 2, 3}},
  };
  // Rule values combine as bits: 5 is 4 (ascending) plus 1 (unique), and 20 is 16 (descending)
  // plus 4, where 16 decides.
  for (const auto& c : cases) EXPECT_EQ(ints(c.rule, c.added)->slots(), c.expected) << c.what;
}

TEST(CollectionInt, PositionsOutOfRange) {
  auto c = ints(2, {4, 5, 6});
  // Valid positions run from 1 to count. Outside them a read gives 0, a removal answers False and
  // a write is ignored, all without an error.
  EXPECT_EQ(c->ITEM(0), 0);
  EXPECT_EQ(c->ITEM(4), 0);
  EXPECT_FALSE(c->REMOVE(0));
  EXPECT_FALSE(c->REMOVEKEEPORDER(4));
  c->letITEM(4, 9);
  c->letITEM(0, 9);
  EXPECT_EQ(c->slots(), (Ints{4, 5, 6}));
  EXPECT_EQ(c->FIND(9), -1);
  EXPECT_EQ(c->FIND(5), 2);
  EXPECT_TRUE(c->CONTAINS(6));
  auto empty = make<cls_CollectionInt>();
  EXPECT_EQ(empty->ITEMFIRST(), 0);
  EXPECT_EQ(empty->ITEMLAST(), 0);
  // Writing the last item of an empty list does not append it.
  empty->letITEMLAST(3);
  EXPECT_EQ(empty->count(), 0);
}

TEST(CollectionInt, SortedListStaysSortedThroughItemAndRemove) {
  auto c = ints(4, {5, 1, 3});
  EXPECT_EQ(c->slots(), (Ints{1, 3, 5}));
  // The new value does not stay at position 1: 9 replaces 1 and moves behind 5 to keep the order.
  c->letITEM(1, 9);
  EXPECT_EQ(c->slots(), (Ints{3, 5, 9}));
  // Under a sort rule the later values close up. Moving the last value into the gap, as an
  // unsorted list does, would give 9, 5.
  c->REMOVE(1);
  EXPECT_EQ(c->slots(), (Ints{5, 9}));
  // ITEMFIRST let stores without sorting.
  c->letITEMFIRST(20);
  EXPECT_EQ(c->slots(), (Ints{20, 9}));
}

TEST(CollectionInt, RemovalOrders) {
  auto c = ints(2, {1, 2, 3, 4});
  EXPECT_TRUE(c->REMOVE(1));  // unsorted: the last value moves into the gap
  EXPECT_EQ(c->slots(), (Ints{4, 2, 3}));
  // From 4, 2, 3 this leaves 2, 3, where REMOVE would have left 3, 2.
  EXPECT_TRUE(c->REMOVEKEEPORDER(1));
  EXPECT_EQ(c->slots(), (Ints{2, 3}));
  auto d = ints(2, {7, 1, 7, 2, 7});
  EXPECT_TRUE(d->REMOVECNT(7));
  // The order of the remaining values is not kept: 1 stood before 2, but 2 has moved into the gap
  // at the front.
  EXPECT_EQ(d->slots(), (Ints{2, 1}));
  EXPECT_FALSE(d->REMOVECNT(7));
  auto e = ints(2, {1, 2, 3, 2, 1, 4});
  e->DIFFERENCE(ints(2, {1, 2}));
  EXPECT_EQ(e->slots(), (Ints{4, 3}));
  // The list is both the source of the values to remove and the list being changed, and must still
  // end up empty.
  e->DIFFERENCE(e);
  EXPECT_EQ(e->count(), 0);
}

TEST(CollectionInt, Insert) {
  struct Case {
    const char* what;
    int32_t rule;
    Ints start;
    int32_t value, index;
    Ints expected;
  } cases[] = {
      {"at 2", 2, {1, 2, 3}, 7, 2, {1, 7, 2, 3}},
      {"at 0 goes first", 2, {1, 2, 3}, 7, 0, {7, 1, 2, 3}},
      {"past the end appends", 2, {1, 2, 3}, 7, 9, {1, 2, 3, 7}},
      {"sorted list ignores the position", 4, {1, 5}, 3, 1, {1, 3, 5}},
      {"unique removes the old value first", 1, {1, 2, 3}, 1, 3, {3, 2, 1}},
  };
  for (const auto& c : cases) {
    auto list = ints(c.rule, c.start);
    // In the unique case, removing the old 1 moves 3 into its gap and leaves 3, 2. Position 3 is
    // then just past the end, so 1 is appended.
    list->INSERT(c.value, c.index);
    EXPECT_EQ(list->slots(), c.expected) << c.what;
  }
}

TEST(CollectionInt, ImportAndImportArray) {
  struct Case {
    const char* what;
    std::string text, separator;
    Ints expected;
  } cases[] = {
      {"commas", "1, 2,3", "", {1, 2, 3}},
      {"given separator of two characters", "4::5::6", "::", {4, 5, 6}},
      {"lines, line feeds dropped", "7\r\n8", "", {7, 8}},
      {"semicolons", "9;10", "", {9, 10}},
  };
  for (const auto& c : cases) {
    auto list = make<cls_CollectionInt>();
    // With an empty separator IMPORT has to find the separator in the text itself, here a comma, a
    // line break or a semicolon.
    list->IMPORT(c.text, c.separator);
    EXPECT_EQ(list->slots(), c.expected) << c.what;
  }
  auto list = make<cls_CollectionInt>();
  list->IMPORTARRAY(Variant(Array::ofValues({Variant(1), Variant("2"), Variant(2.5), Variant(ObjectRef())}, 3)));
  EXPECT_EQ(list->slots(), (Ints{1, 2, 2}));  // 2.5 rounds to even; Nothing is skipped
  // A text in place of an array is split like an import and appended, so the count goes from 3 to
  // 5.
  list->IMPORTARRAY(Variant("4,5"));
  EXPECT_EQ(list->count(), 5);
  list->IMPORTARRAY(Variant(Array()));  // never dimensioned
  list->IMPORTARRAY(Variant(17));       // no array
  EXPECT_EQ(list->count(), 5);
  // A conversion error reaches the caller; the parts before it stay.
  auto bad = make<cls_CollectionInt>();
  EXPECT_THROW(bad->IMPORT("1,99999999999,3"), Error);  // overflow
  EXPECT_EQ(bad->slots(), (Ints{1}));
}

TEST(CollectionInt, ListInfoAndCut) {
  auto c = ints(2, {1, -2});
  EXPECT_EQ(c->LIST("[", "|", "]"), "[1|-2]");
  EXPECT_EQ(c->INFO(), "1, -2");
  EXPECT_EQ(make<cls_CollectionInt>()->LIST("[", "|", "]"), "[]");
  struct Case {
    int32_t cut;
    Ints expected;
    int32_t max;
  } cases[] = {{5, {1, 2, 3}, 3}, {3, {1, 2, 3}, 3}, {2, {1, 2}, 2}, {0, {}, 0}, {-1, {}, 0}};
  for (const auto& k : cases) {
    auto list = ints(2, {1, 2, 3});
    // CUT also shrinks the capacity to the remaining count. A length beyond the count changes
    // nothing, and a negative one empties the list as 0 does.
    list->CUT(k.cut);
    EXPECT_EQ(list->slots(), k.expected) << k.cut;
    EXPECT_EQ(list->MAX(), k.max) << k.cut;
  }
}

TEST(CollectionInt, CapacityIsKeptUntilTheNextAdd) {
  auto c = ints(2, {1, 2, 3});
  c->letMAX(2);  // below count: ignored
  EXPECT_EQ(c->MAX(), 3);
  c->letMAX(10);
  EXPECT_EQ(c->MAX(), 10);
  // The last item is found by the count, 3, and not by the capacity, 10.
  EXPECT_EQ(c->ITEMLAST(), 3);
  c->SORTRANDOM();
  EXPECT_EQ(c->count(), 3);
  EXPECT_EQ(c->MAX(), 10);
  auto sorted = c->slots();
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (Ints{1, 2, 3}));
  c->INSERT(0, 1);  // INSERT keeps a larger capacity
  EXPECT_EQ(c->MAX(), 10);
  c->add(4);
  // The count was 4 after INSERT. Unlike INSERT, add fits the capacity to the new count, so it
  // falls from 10 to 5.
  EXPECT_EQ(c->MAX(), 5);
  c->REMOVE(1);
  EXPECT_EQ(c->MAX(), 4);
  EXPECT_THROW(c->letMAX(2000000000), Error);
}

TEST(CollectionInt, SortLeavesTheRuleAlone) {
  auto c = ints(2, {3, 1, 2});
  c->SORT();
  EXPECT_EQ(c->slots(), (Ints{1, 2, 3}));
  c->SORT(false);
  EXPECT_EQ(c->slots(), (Ints{3, 2, 1}));
  EXPECT_EQ(c->RULE(), 2);
  // A list sorted by SORT takes further values of a sort rule at their place.
  c->letRULE(16);
  c->add(2);
  EXPECT_EQ(c->slots(), (Ints{3, 2, 2, 1}));
}

TEST(CollectionInt, SortRandomIsAPermutationThatRepeatsWithTheSeed) {
  Ints start;
  for (int32_t i = 0; i < 40; ++i) start.push_back(i % 7);  // duplicates
  auto shuffle = [&](double seed) {
    // Seeding right before the shuffle makes its result depend on the seed alone; otherwise the
    // two runs with seed 3 could differ.
    testing::seedRandom(seed);
    auto c = ints(2, start);
    c->DATA()->letID(Variant("keep me"));
    c->SORTRANDOM();
    EXPECT_EQ(c->DATA()->ID().toString(), "keep me");
    return c->slots();
  };
  const Ints first = shuffle(3), again = shuffle(3), other = shuffle(11);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, start);
  EXPECT_NE(first, other);
  // Comparing sorted copies also checks how often a value occurs: 0 to 4 come six times among the
  // 40 values, 5 and 6 five times.
  Ints a = first, b = start;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  // A list under a sort rule comes out sorted; a unique list loses nothing.
  auto sorted = ints(4, {5, 1, 4, 1, 3});
  sorted->SORTRANDOM();
  EXPECT_EQ(sorted->slots(), (Ints{1, 1, 3, 4, 5}));
}

TEST(CollectionInt, ItemRandomIsUniform) {
  EXPECT_EQ(make<cls_CollectionInt>()->ITEMRANDOM(), 0);
  EXPECT_EQ(ints(2, {42})->ITEMRANDOM(), 42);
  // The fixed seed makes the counts below the same on each run, so the limits cannot fail by
  // chance now and then.
  testing::seedRandom(5);
  auto c = ints(2, {1, 2, 3});
  std::map<int32_t, int> seen;
  for (int i = 0; i < 3000; ++i) ++seen[c->ITEMRANDOM()];
  // Exactly three keys means that no draw fell outside the list, which would have shown up as a 0.
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& [value, times] : seen) {
    EXPECT_GT(times, 850) << value;  // 1000 expected each; the last one is not favoured
    EXPECT_LT(times, 1150) << value;
  }
}

TEST(CollectionInt, MergeAppliesTheRules) {
  auto c = ints(1, {1, 2});
  // The rule of the receiving list decides: 2 is already there and the second 3 is a duplicate, so
  // just one value is added.
  c->MERGE(ints(2, {2, 3, 3}));
  EXPECT_EQ(c->slots(), (Ints{1, 2, 3}));
  c->letRULE(2);
  // Merging a list with itself must stop after the three values it held at the start, although the
  // list grows meanwhile.
  c->MERGE(c);
  EXPECT_EQ(c->slots(), (Ints{1, 2, 3, 1, 2, 3}));
}

// ---- persistence --------------------------------------------------------------------------------

void expectSame(const Ref<cls_CollectionInt>& a, const Ref<cls_CollectionInt>& b, const char* how) {
  // The capacity is not compared here, because a record file does not carry it.
  EXPECT_EQ(a->slots(), b->slots()) << how;
  EXPECT_EQ(a->RULE(), b->RULE()) << how;
  EXPECT_TRUE(a->DATA()->ID().equals(b->DATA()->ID())) << how;
}

TEST(CollectionInt, RoundTrips) {
  // The values cover a negative number, zero, a duplicate and the largest 32-bit integer.
  auto c = ints(4, {-7, 0, 2147483647, 3, 3});
  c->letRULE(6);
  c->DATA()->letID(Variant("numbers"));
  expectSame(c, testing::throughFile(c), "record file");
  expectSame(c, testing::throughFile(c, "secret"), "record file with password");
  expectSame(c, testing::throughPackage(c), "package");
  expectSame(c, testing::throughCopy(c), "copy");
  expectSame(c, testing::throughObjectItem(c), "object item");
  // The package carries the capacity as it is.
  c->letMAX(9);
  EXPECT_EQ(testing::throughPackage(c)->MAX(), 9);
  EXPECT_EQ(testing::throughFile(c)->MAX(), 5);  // the record file does not store it
  // A copy from another class fails.
  auto other = make<cls_CollectionDouble>();
  // Both classes are value lists, yet COPY insists on the same class and raises an error instead
  // of converting doubles.
  EXPECT_THROW(c->DATA()->COPY(other), Error);
}

TEST(CollectionInt, StoredRecordVersions) {
  TempRecord file;
  auto c = ints(16, {9});
  // "1.0" has no rule: it reads as RULE 1 whatever the class's initial value.
  testing::writeRecord(file.path(), {Variant("1.0"), Variant("id"), Variant(2), Variant(5), Variant(6)});
  ASSERT_TRUE(c->LOAD(file.path()));
  EXPECT_EQ(c->RULE(), 1);
  EXPECT_EQ(c->slots(), (Ints{5, 6}));
  EXPECT_EQ(c->DATA()->ID().toString(), "id");
  // Another version: nothing further is read, the list stays as it was.
  testing::writeRecord(file.path(), {Variant("2.0"), Variant("other"), Variant(1), Variant(1), Variant(1)});
  // LOAD answers True although it took nothing over, so its result does not tell that the list was
  // filled from the record.
  EXPECT_TRUE(c->LOAD(file.path()));
  EXPECT_EQ(c->slots(), (Ints{5, 6}));
  EXPECT_EQ(c->DATA()->ID().toString(), "id");
  // Stored values are converted as the platform does (halves to even); a short record leaves the
  // stored count with empty values where nothing could be read.
  testing::writeRecord(file.path(), {Variant("1.1"), Variant(), Variant(2), Variant(3), Variant(2.5), Variant("7")});
  // Version 1.1 puts the rule, 2, before the count, 3. Two values follow, so LOAD answers False,
  // but the list has already been replaced: 2.5 gives 2, "7" gives 7 and the third place stays 0.
  EXPECT_FALSE(c->LOAD(file.path()));
  EXPECT_EQ(c->slots(), (Ints{2, 7, 0}));
  EXPECT_EQ(c->RULE(), 2);
  // A missing file and an empty path are reported by the result False, not by an error.
  EXPECT_FALSE(c->LOAD(file.path() + ".missing"));
  EXPECT_FALSE(c->SAVE(""));
}

TEST(CollectionInt, LateBound) {
  ObjectRef c = ClassRegistry::instance().create("ZRV_Stavik.cls_CollectionInt");
  ASSERT_TRUE(c);
  EXPECT_TRUE(std::dynamic_pointer_cast<cls_CollectionInt>(mdl_ObjectServer::hCreateObject("zrv_stavik.CLS_COLLECTIONINT")));
  dispatch::invoke(c, "add", 3);
  // Member names are found in either case, and the text "4" is converted to the integer the list
  // stores.
  dispatch::invoke(c, "ADD", "4");
  std::vector<Variant> two{Variant(2)};
  // An empty member name calls the default member, which with argument 2 returns the second value.
  EXPECT_EQ(dispatch::call(c, "", CallKind::Get, two).toLong(), 4);
  // Without arguments LIST puts nothing between the values, so "34" is 3 followed by 4.
  EXPECT_EQ(dispatch::invoke(c, "LIST").toString(), "34");
  EXPECT_EQ(dispatch::invoke(c, "INFO").toString(), "3, 4");
  dispatch::invoke(c, "SORT", false);
  EXPECT_EQ(dispatch::get(c, "ITEMFIRST").toLong(), 4);
  const auto& info = c->classInfo();
  EXPECT_TRUE(info.member("DIFFERENCE") != nullptr);
  EXPECT_TRUE(info.member("ITEMLAST") != nullptr);
}

}  // namespace
}  // namespace zrv::stavik
