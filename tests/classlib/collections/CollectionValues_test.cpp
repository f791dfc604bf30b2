// The named value lists: names trimmed and found without regard to case, the rules, inserting,
// importing, flattening, the entries' own value lists, random order, the stored record and the
// package, and that the index of names follows entries renamed behind the list's back.
#include "classlib/collections/cls_CollectionValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CollectionTestSupport.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

using Names = std::vector<std::string>;

// The rule is set before the first name because add applies it to each name as it arrives. The
// list can therefore come out shorter than the names given, or in another order.
Ref<cls_CollectionValues> named(int32_t rule, const Names& names) {
  auto c = make<cls_CollectionValues>();
  c->letRULE(rule);
  for (const auto& n : names) c->add(n);
  return c;
}

Names namesOf(const Ref<cls_CollectionValues>& c) {
  Names out;
  for (const auto& e : c->entries()) out.push_back(e->NAME());
  return out;
}

// Taking the vector by value gives CREATE a named vector to work on, so the tests can pass a
// temporary.
void create(const Ref<cls_CollectionValues>& c, const std::string& name, std::vector<Variant> values) {
  c->CREATE(name, values);
}

Ref<cls_CollectionVariant> valuesOf(std::initializer_list<const char*> texts) {
  auto v = make<cls_CollectionVariant>();
  for (const char* t : texts) v->add(Variant(t));
  return v;
}

TEST(CollectionValues, NamesUnderEachRule) {
  EXPECT_EQ(make<cls_CollectionValues>()->RULE(), 1);
  struct Case {
    const char* what;
    int32_t rule;
    Names added, expected;
  } cases[] = {
      {"unique: other case and blanks add nothing", 1, {"Key", " key "}, {"Key"}},
      {"empty name refused", 1, {"", "  ", "a"}, {"a"}},
      {"8 alone: empty and duplicates accepted", 8, {"", "a", "A", ""}, {"", "a", "A", ""}},
      {"ascending", 4, {"b", "a", "c"}, {"a", "b", "c"}},
      {"capitals sort first", 4, {"b", "a", "c", "B"}, {"B", "a", "b", "c"}},
      {"ascending and unique refuses B", 5, {"b", "a", "c", "B"}, {"a", "b", "c"}},
      {"both sort flags: descending", 20, {"b", "a", "c"}, {"c", "b", "a"}},
  };
  // The rule is a sum of flags. With 4 alone "B" is accepted next to "b" and sorts first, since
  // the code of B (66) is below that of a (97). With 5, which is 4 + 1, it is refused as a
  // repetition of "b". With 20, which is 16 + 4, the descending flag wins over the ascending one.
  for (const auto& c : cases) EXPECT_EQ(namesOf(named(c.rule, c.added)), c.expected) << c.what;
}

TEST(CollectionValues, LookupsAndPositions) {
  auto c = named(1, {"Alpha", "beta"});
  EXPECT_TRUE(c->EXISTS("ALPHA"));
  EXPECT_TRUE(c->CONTAINS("Beta"));
  EXPECT_EQ(c->FIND("BETA"), 2);
  EXPECT_EQ(c->FIND(" alpha"), -1);  // keys are not trimmed
  // A position outside the list gives an unnamed entry that belongs to no list, never a null
  // reference. Callers can use the result without a test, and naming it "ghost" leaves the count
  // at 2.
  auto outside = c->ITEM(3);
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->NAME(), "");
  outside->letNAME("ghost");
  EXPECT_EQ(c->count(), 2);
  EXPECT_EQ(c->ITEMKEY("missing")->NAME(), "");
  EXPECT_FALSE(c->REMOVE(0));
  EXPECT_FALSE(c->REMOVEKEEPORDER(3));
  // Removing the first entry of a sorted list keeps the order.
  auto s = named(4, {"b", "a", "c"});
  EXPECT_TRUE(s->REMOVE(1));
  EXPECT_EQ(namesOf(s), (Names{"b", "c"}));
  // Without a sort flag REMOVE fills the gap with the last entry instead of moving all later ones
  // down: a, b, c without position 1 becomes c, b. Callers that need the order kept use
  // REMOVEKEEPORDER.
  auto u = named(2, {"a", "b", "c"});
  EXPECT_TRUE(u->REMOVE(1));
  EXPECT_EQ(namesOf(u), (Names{"c", "b"}));
}

TEST(CollectionValues, EntriesCarryTheirValues) {
  auto c = make<cls_CollectionValues>();
  auto v = valuesOf({"1", "2"});
  c->add("a", v);
  // The values pass through the add of the entry's own list, which trims " x " and turns 3 into
  // text. That list allows empty texts, so the middle value keeps its place and the later ones do
  // not shift.
  create(c, "b", std::vector<Variant>{Variant(" x "), Variant(""), Variant(3)});
  EXPECT_NE(c->ITEM(1)->VALUES().get(), v.get());  // a deep copy
  EXPECT_EQ(c->ITEM(1)->VALUES()->LIST("", ","), "1,2");
  EXPECT_EQ(c->ITEM(2)->VALUES()->RULE(), ID_CollRule_AllowEmpty);
  EXPECT_EQ(c->ITEM(2)->VALUES()->LIST("", ","), "x,,3");
  // ITEMKEY let copies name and values into the stored entry.
  auto other = make<cls_CollectionValue>();
  other->letNAME("b2");
  other->VALUES()->add(Variant("z"));
  // The key finds "b" at position 2 without regard to case, and then the stored entry is renamed
  // to "b2". The entry object stays the same one, so references to it held elsewhere see the new
  // contents.
  c->letITEMKEY("B", other);
  EXPECT_EQ(namesOf(c), (Names{"a", "b2"}));
  EXPECT_EQ(c->ITEM(2)->VALUES()->LIST("", ","), "z");
  EXPECT_NE(c->ITEM(2).get(), other.get());
}

TEST(CollectionValues, Insert) {
  auto c = named(2, {"a", "b", "c"});
  c->ITEM(2)->VALUES()->add(Variant("b's"));
  // Inserting at 2 moves b and c up by one. The entry b must take its values along, which is why
  // it was given one before the insertion and is checked at position 3 after it.
  c->INSERT("x", 2);
  EXPECT_EQ(namesOf(c), (Names{"a", "x", "b", "c"}));
  EXPECT_EQ(c->ITEM(3)->VALUES()->LIST("", ","), "b's");
  auto v = valuesOf({"v"});
  // A position past the end, here 9 in a list of four, appends the entry. Below, position 0 puts
  // it in front. Neither is an error.
  c->INSERT("y", 9, v);
  EXPECT_EQ(namesOf(c), (Names{"a", "x", "b", "c", "y"}));
  EXPECT_EQ(c->ITEM(5)->VALUES()->LIST("", ","), "v");
  EXPECT_NE(c->ITEM(5)->VALUES().get(), v.get());
  c->INSERT("z", 0);
  EXPECT_EQ(c->ITEM(1)->NAME(), "z");
  // A unique list removes the old entry of that name first.
  auto u = named(1, {"a", "b", "c"});
  // "C" matches the stored "c", so that entry goes first and the new one is placed at 1 with the
  // new spelling.
  u->INSERT("C", 1);
  EXPECT_EQ(namesOf(u), (Names{"C", "a", "b"}));
}

TEST(CollectionValues, ImportListCutAndFlatten) {
  struct Case {
    const char* what;
    std::string text;
    int32_t rule;
    Names expected;
  } cases[] = {
      {"slash wins over semicolon", "a;b/c", 1, {"a;b", "c"}},
      {"two lines", "one\r\ntwo\r\n", 1, {"one", "two"}},
      {"empty part refused", "a,,b", 1, {"a", "b"}},
      {"empty part with 8", "a,,b", 8, {"a", "", "b"}},
  };
  for (const auto& k : cases) {
    auto c = make<cls_CollectionValues>();
    c->letRULE(k.rule);
    // Without a given separator the text itself decides. In "a;b/c" the slash is chosen, and the
    // semicolon then stays as an ordinary character inside "a;b".
    c->IMPORT(k.text);
    EXPECT_EQ(namesOf(c), k.expected) << k.what;
  }
  auto c = named(1, {"a", "b"});
  EXPECT_EQ(c->LIST("<", "+", ">"), "<a+b>");
  EXPECT_EQ(c->INFO(), "a, b");
  EXPECT_EQ(make<cls_CollectionValues>()->LIST("<", "+", ">"), "<>");
  c->ITEM(1)->VALUES()->add(Variant("a1"));
  c->ITEM(1)->VALUES()->add(Variant("a2"));
  c->ITEM(2)->VALUES()->add(Variant("b1"));
  EXPECT_EQ(c->COLLECTION()->items(), (std::vector<std::string>{"a", "b"}));
  // COLLECTION(2) takes the second value of each entry. Entry b has only one value and gives an
  // empty text, so the result must allow empty texts to stay in step with the entries: position 2
  // of the result still belongs to b.
  EXPECT_EQ(c->COLLECTION(2)->items(), (std::vector<std::string>{"a2", ""}));
  EXPECT_EQ(c->COLLECTION(2)->RULE, ID_CollRule_AllowEmpty);
  // CUT sets an upper limit on the count: 5 changes nothing in a list of two, and a negative
  // number empties the list. The MAX property is not touched by it.
  c->CUT(5);
  EXPECT_EQ(c->count(), 2);
  c->CUT(-1);
  EXPECT_EQ(c->count(), 0);
  EXPECT_EQ(c->MAX(), 0);
  auto m = named(1, {"a"});
  // The rule of the receiving list decides. The source may hold A, b, b under rule 8, but the
  // unique target refuses "A" beside its "a" and takes "b" once.
  m->MERGE(named(8, {"A", "b", "b"}));
  EXPECT_EQ(namesOf(m), (Names{"a", "b"}));
  m->IMPORTARRAY(Variant(Array::ofValues({Variant(1), Variant(" c ")})));
  EXPECT_EQ(namesOf(m), (Names{"a", "b", "1", "c"}));
}

TEST(CollectionValues, SortAndSortRandom) {
  auto c = named(2, {"b", "C", "a"});
  // SORT orders a list whose rule has no sort flag and leaves the rule as it was, so later
  // additions are not sorted. The order follows character codes: C (67), a (97), b (98).
  c->SORT();
  EXPECT_EQ(namesOf(c), (Names{"C", "a", "b"}));
  c->SORT(false);
  EXPECT_EQ(namesOf(c), (Names{"b", "a", "C"}));
  EXPECT_EQ(c->RULE(), 2);

  // Each entry n0 to n29 holds its own number as its only value. After the shuffle, "n" plus the
  // value must still give the name, which shows that names and values moved together. The
  // identifier of the list must survive as well.
  auto shuffle = [](double seed) {
    testing::seedRandom(seed);
    auto list = make<cls_CollectionValues>();
    for (int i = 0; i < 30; ++i) create(list, "n" + std::to_string(i), std::vector<Variant>{Variant(i)});
    list->DATA()->letID(Variant("id"));
    list->SORTRANDOM();
    EXPECT_EQ(list->DATA()->ID().toString(), "id");
    for (const auto& e : list->entries()) EXPECT_EQ("n" + e->VALUES()->ITEM(1).toString(), e->NAME());
    return namesOf(list);
  };
  const Names first = shuffle(4);
  EXPECT_EQ(first, shuffle(4));
  Names sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_NE(first, sorted);
  // Thirty names with no two equal neighbours after sorting mean that the shuffle neither lost nor
  // doubled an entry.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(sorted.size(), 30u);
  // A sort flag outranks the shuffle: under rule 16 the list is in descending order afterwards.
  auto kept = named(16, {"a", "c", "b"});
  kept->SORTRANDOM();
  EXPECT_EQ(namesOf(kept), (Names{"c", "b", "a"}));
  EXPECT_EQ(make<cls_CollectionValues>()->ITEMRANDOM()->NAME(), "");
}

// Names change behind the list through the stored entries; lookups must see the new names.
TEST(CollectionValues, IndexFollowsRenames) {
  auto c = make<cls_CollectionValues>();
  for (int i = 1; i <= 30; ++i) c->add("name" + std::to_string(i));
  ASSERT_EQ(c->FIND("NAME5"), 5);  // builds the index
  c->ITEM(5)->letNAME("renamed");
  EXPECT_EQ(c->FIND("name5"), -1);
  EXPECT_EQ(c->FIND("RENAMED"), 5);
  // The name of an entry and the identifier of its companion are one and the same, so letID, COPY
  // and letPACKAGE on the companion all rename the entry. Each of these ways has to reach the
  // list's index.
  c->ITEM(6)->DATA()->letID(Variant("through DATA"));
  EXPECT_EQ(c->FIND("through data"), 6);
  auto donor = make<cls_CollectionValue>();
  donor->letNAME("copied");
  c->ITEM(7)->DATA()->COPY(donor);
  EXPECT_EQ(c->FIND("Copied"), 7);
  std::string package = donor->DATA()->PACKAGE();
  c->ITEM(8)->DATA()->letPACKAGE(package);
  // Entries 7 and 8 now bear the same name, although the list is unique, because a rename does not
  // pass through add. A lookup answers with the lowest position.
  EXPECT_EQ(c->FIND("copied"), 7);
  c->add("name5");  // free again under the unique rule
  EXPECT_EQ(c->FIND("name5"), 31);
  // An entry that left the list no longer concerns it.
  auto gone = c->ITEM(1);
  // The last entry, the "name5" from position 31, moves into position 1, and name2 stays at 2. If
  // the removed entry still reported its renames to the list, the lookup below could answer with a
  // wrong position.
  c->REMOVE(1);
  gone->letNAME("name2");
  EXPECT_EQ(c->FIND("name2"), 2);
  // The entry outlives its list here. A rename after that must not reach back into the destroyed
  // list.
  c.reset();
  gone->letNAME("after the list");
  EXPECT_EQ(gone->NAME(), "after the list");
}

// The index of names answers what a search from position 1 answers, through every kind of change
// and renames behind the list's back, on lists long enough to use it.
TEST(CollectionValues, IndexAgreesWithAScan) {
  // The fixed seed repeats the same run, so the rule and step printed on a failure lead back to
  // the same change.
  std::mt19937 gen(23);
  auto pick = [&](int n) { return static_cast<int32_t>(gen() % static_cast<unsigned>(n)); };
  // Two of the eight words differ from others only in case, which leaves six. With the digits 0 to
  // 4 that makes 30 different names, few enough for repetitions and successful probes to come up
  // often.
  const char* words[] = {"alpha", "Beta", "gamma", "ALPHA", "delta", "beta", "Eps", "zeta"};
  auto word = [&] { return std::string(words[pick(8)]) + std::to_string(pick(5)); };
  for (int32_t rule : {1, 2, 4 + 1, 16, 8}) {
    auto c = make<cls_CollectionValues>();
    c->letRULE(rule);
    for (int i = 0; i < 40; ++i) c->add(word());
    for (int step = 0; step < 400; ++step) {
      // At least 1, because pick divides by its argument and must not get zero. On an empty list
      // the removals and letITEM are then called with position 1, which lies outside, and this has
      // to be harmless.
      const int32_t n = std::max(c->count(), 1);
      switch (pick(10)) {
        case 0: c->add(word()); break;
        case 1: c->REMOVE(pick(n) + 1); break;
        case 2: c->REMOVEKEEPORDER(pick(n) + 1); break;
        // pick(n + 2) runs from 0 to n + 1, so insertions before the first and behind the last
        // entry are tried too.
        case 3: c->INSERT(word(), pick(n + 2)); break;
        case 4: {
          auto donor = make<cls_CollectionValue>();
          donor->letNAME(word());
          c->letITEM(pick(n) + 1, donor);
          break;
        }
        case 5: c->SORT(pick(2) == 0); break;
        case 6: c->REMOVECNT(word()); break;
        // Cuts off up to two entries at the end. On an empty list the argument can be negative,
        // which leaves the list empty.
        case 7: c->CUT(c->count() - pick(3)); break;
        case 8:
          // The count is tested because ITEM on an empty list gives an unattached entry, and
          // renaming that would exercise nothing.
          if (c->count() > 0) c->ITEM(pick(n) + 1)->letNAME(word());
          break;
        default: c->SORTRANDOM(); break;
      }
      const std::string probe = word();
      int32_t expected = -1;
      // This plain search is the yardstick. It reads the names from the entries themselves, stops
      // at the first match, since names can repeat, and otherwise leaves -1, the answer of FIND
      // for a missing name.
      for (size_t i = 0; i < c->entries().size(); ++i)
        if (equalsNoCase(c->entries()[i]->NAME(), probe)) {
          expected = static_cast<int32_t>(i + 1);
          break;
        }
      ASSERT_EQ(c->FIND(probe), expected) << "rule " << rule << " step " << step;
      // Removals and cuts would shrink the list over 400 steps. The refill keeps it long, though a
      // unique rule may refuse some of the ten names.
      if (c->count() < 20)
        for (int i = 0; i < 10; ++i) c->add(word());
    }
  }
}

// A list of many entries that are never stored or copied one by one does not pay for a companion
// per entry: an entry makes one when DATA is first asked for, and it takes the entry's name.
TEST(CollectionValues, EntryCompanionOnlyWhenDataIsUsed) {
  auto c = named(1, {"a", "b", "c"});
  c->INSERT("d", 1);
  // After the insertion the list is d, a, b, c. Removing position 2 moves c into the place of a,
  // giving d, c, b, so "B" is found at 3.
  c->REMOVE(2);
  EXPECT_EQ(c->FIND("B"), 3);
  EXPECT_EQ(c->INFO(), "d, c, b");
  c->ITEM(1)->letNAME("e");
  for (const auto& e : c->entries()) EXPECT_FALSE(e->companionMade()) << e->NAME();
  auto first = c->ITEM(1);
  // The companion takes the name current at this moment, "e" and not the original "d". From here
  // on a rename must reach both, as the next rename to "f" checks.
  EXPECT_EQ(first->DATA()->ID().toString(), "e");
  EXPECT_TRUE(first->companionMade());
  first->letNAME("f");
  EXPECT_EQ(first->DATA()->ID().toString(), "f");
  EXPECT_EQ(c->FIND("F"), 1);
  // An entry never named keeps an Empty identifier.
  EXPECT_TRUE(make<cls_CollectionValue>()->DATA()->ID().isEmpty());
}

TEST(CollectionValues, ASetCompanionNamesTheEntry) {
  auto c = named(1, {"a", "b"});
  auto entry = c->ITEM(2);  // never asked for DATA
  auto other = make<int_Data>();
  other->letID(Variant("z"));
  // The direction is reversed here: a companion that already has an identifier gives its name to
  // the entry. The index must drop "b" and learn "z", although the entry never had a companion
  // before.
  entry->setDATA(other);
  EXPECT_EQ(entry->NAME(), "z");
  EXPECT_EQ(c->FIND("Z"), 2);
  EXPECT_EQ(c->FIND("B"), -1);
  // Replaced by Nothing: the fresh companion takes the name the entry had.
  entry->setDATA(nullptr);
  EXPECT_EQ(entry->DATA()->ID().toString(), "z");
  EXPECT_EQ(c->FIND("Z"), 2);
}

void expectSame(const Ref<cls_CollectionValues>& a, const Ref<cls_CollectionValues>& b, const char* how) {
  // Equal names also mean equal counts. This has to be settled before the loop, because ITEM past
  // the end of the shorter list would hand out an unnamed entry instead of failing. The assertion
  // leaves only this helper, so the calling test goes on.
  ASSERT_EQ(namesOf(a), namesOf(b)) << how;
  EXPECT_EQ(a->RULE(), b->RULE()) << how;
  EXPECT_EQ(a->DATA()->ID().toString(), b->DATA()->ID().toString()) << how;
  for (int32_t i = 1; i <= a->count(); ++i) {
    EXPECT_EQ(a->ITEM(i)->VALUES()->LIST("", "|"), b->ITEM(i)->VALUES()->LIST("", "|")) << how;
    EXPECT_EQ(a->ITEM(i)->VALUES()->RULE(), b->ITEM(i)->VALUES()->RULE()) << how;
  }
}

TEST(CollectionValues, RoundTrips) {
  auto c = make<cls_CollectionValues>();
  // With ascending order and empty names allowed, the entries created as b, "", a stand as "", a,
  // b. That is why ITEM(3) is b further down.
  c->letRULE(ID_CollRule_SortedAscending | ID_CollRule_AllowEmpty);
  create(c, "b", std::vector<Variant>{Variant("x"), Variant(""), Variant(2)});
  create(c, "", std::vector<Variant>{});
  // The value contains characters that serve as separators elsewhere, so a form that splits its
  // text without escaping them would bring back more than one value.
  create(c, "a", std::vector<Variant>{Variant("\x08;/")});
  c->DATA()->letID(Variant("list"));
  expectSame(c, testing::throughFile(c), "record file");
  expectSame(c, testing::throughFile(c, "pw"), "record file with password");
  expectSame(c, testing::throughCopy(c), "copy");
  expectSame(c, testing::throughObjectItem(c), "object item");
  expectSame(c, testing::throughPackage(c), "package");
  // MAX is checked apart from expectSame, which does not compare it, and only for the package.
  c->letMAX(7);
  EXPECT_EQ(testing::throughPackage(c)->MAX(), 7);
  // A single entry goes the same ways.
  auto e = c->ITEM(3);
  for (auto back : {testing::throughFile(e), testing::throughPackage(e), testing::throughCopy(e)}) {
    EXPECT_EQ(back->NAME(), "b");
    EXPECT_EQ(back->VALUES()->LIST("", "|"), "x||2");
  }
  // COPY takes only an object of the matching class. A list and an entry refuse each other in both
  // directions with an error.
  EXPECT_THROW(c->DATA()->COPY(e), Error);
  EXPECT_THROW(e->DATA()->COPY(c), Error);
  // The second name has another prefix and is all in capitals, so both prefixes must be known and
  // letter case must not matter.
  for (const char* name : {"ZRV_Stavik.cls_CollectionValues", "ZRV_CORE.CLS_COLLECTIONVALUE"})
    EXPECT_TRUE(as<tmp_Data>(mdl_ObjectServer::hCreateObject(name))) << name;
}

TEST(CollectionValues, StoredRecordVersions) {
  testing::TempRecord file;
  // The list starts with rule 4 and an entry of its own, so that a load which failed to replace
  // either would show.
  auto c = named(4, {"keep"});
  // The outer record of version 1.0 has an identifier and a count but no rule, and loading it sets
  // the rule to 1. The nested value list is of version 1.1 and does carry one, the 8 before its
  // count of 1.
  testing::writeRecord(file.path(), {Variant("1.0"), Variant("id"), Variant(1), Variant("1.0"), Variant("n"),
                                     Variant("1.1"), Variant(), Variant(8), Variant(1), Variant("v")});
  ASSERT_TRUE(c->LOAD(file.path()));
  EXPECT_EQ(c->RULE(), 1);
  EXPECT_EQ(namesOf(c), (Names{"n"}));
  EXPECT_EQ(c->ITEM(1)->VALUES()->LIST("", ","), "v");
  // A record marked 0.9 is not read any further, yet LOAD answers True and the list keeps what the
  // previous load gave it.
  testing::writeRecord(file.path(), {Variant("0.9"), Variant("x")});
  EXPECT_TRUE(c->LOAD(file.path()));
  EXPECT_EQ(namesOf(c), (Names{"n"}));
  // A short record keeps the entries read before the failure.
  testing::writeRecord(file.path(), {Variant("1.1"), Variant(), Variant(2), Variant(3), Variant("1.0"), Variant("p"),
                                     Variant("1.1"), Variant(), Variant(1), Variant(0)});
  // The record announces three entries but ends after the first. LOAD answers False, and the
  // previous contents are already gone.
  EXPECT_FALSE(c->LOAD(file.path()));
  EXPECT_EQ(namesOf(c), (Names{"p"}));
}

TEST(CollectionValues, LateBound) {
  ObjectRef c = ClassRegistry::instance().create("ZRV_Stavik.cls_CollectionValues");
  ASSERT_TRUE(c);
  // All arguments after the name become values of the entry, which is why its list reads "1, two"
  // below.
  dispatch::invoke(c, "CREATE", "k", 1, "two");
  dispatch::invoke(c, "add", "j");
  EXPECT_EQ(dispatch::invoke(c, "LIST", "", ";").toString(), "k;j");
  std::vector<Variant> one{Variant(1)}, key{Variant("J")};
  // An empty member name reaches the default member, here the entry at position 1.
  ObjectRef entry = dispatch::call(c, "", CallKind::Get, one).toObject();
  EXPECT_EQ(dispatch::get(entry, "NAME").toString(), "k");
  ObjectRef values = dispatch::get(entry, "VALUES").toObject();
  EXPECT_EQ(dispatch::invoke(values, "INFO").toString(), "1, two");
  // Both ways must give the very same object, not equal copies, or changes made through a
  // late-bound entry would be lost to the list.
  EXPECT_EQ(dispatch::get(c, "ITEMKEY", key).toObject().get(),
            std::dynamic_pointer_cast<cls_CollectionValues>(c)->ITEM(2).get());
}

}  // namespace
}  // namespace zrv::stavik
