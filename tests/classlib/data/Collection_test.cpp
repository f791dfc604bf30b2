// The general list of texts: its rules, positions, removal orders, imports, and that the
// case-insensitive index behind EXISTS and the unique rule never changes a result.
#include "classlib/data/cls_Collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

using Texts = std::vector<std::string>;

// The rule must be set before the first add, because add applies it to each text as it arrives.
// With rule 5 the texts b, a, c, B, a therefore end up as a, b, c.
Ref<cls_Collection> listOf(int32_t rule, const Texts& texts) {
  auto c = make<cls_Collection>();
  c->RULE = rule;
  for (const auto& t : texts) c->add(t);
  return c;
}

TEST(Collection, NewListIsEmptyAndUnique) {
  auto c = make<cls_Collection>();
  EXPECT_EQ(c->count(), 0);
  EXPECT_EQ(c->RULE, ID_CollRule_Unique);
  // An object created by name must start with the same rule as one from make, so the late-bound
  // RULE has to read 1, the value of the unique rule.
  auto created = ClassRegistry::instance().create("ZRV_Stavik.cls_Collection");
  ASSERT_TRUE(created);
  EXPECT_EQ(dispatch::get(created, "RULE").toLong(), 1);
}

// The rule is a set of bits: 1 unique, 4 ascending, 8 empty texts allowed, 16 descending. A sum
// combines them, so 9 is unique with empty allowed and 20 asks for both orders.
struct RuleCase {
  const char* what;
  int32_t rule;
  Texts added;
  Texts expected;
};

TEST(Collection, AddUnderEachRule) {
  const RuleCase cases[] = {
      {"unique, trimmed, empty skipped", 1, {" a ", "A", "b", "", "   "}, {"a", "b"}},
      {"no test", 0, {" a ", "A", "", "a"}, {"a", "A", "a"}},
      {"ID_CollRule_All has no effect of its own", 2, {"a", "a", ""}, {"a", "a"}},
      {"empty allowed, duplicates kept", 8, {"", "x", " x", " "}, {"", "x", "x", ""}},
      {"unique and empty", 9, {"", "", "a"}, {"", "a"}},
      {"ascending, unique", 5, {"b", "a", "c", "B", "a"}, {"a", "b", "c"}},
      {"ascending by character codes", 4, {"b", "a", "B", "a", "\xe4", "Z"}, {"B", "Z", "a", "a", "b", "\xe4"}},
      {"descending", 16, {"b", "a", "c", "b"}, {"c", "b", "b", "a"}},
      {"descending wins over ascending", 20, {"b", "a", "c"}, {"c", "b", "a"}},
      {"only blanks are trimmed", 0, {"\ta\t"}, {"\ta\t"}},
  };
  // The comparison is exact, so it also shows which spelling survives. Under rule 1 the text " a "
  // is stored as "a" and the later "A" is refused as its equal.
  for (const auto& c : cases) EXPECT_EQ(listOf(c.rule, c.added)->items(), c.expected) << c.what;
}

// Once the list is large enough for the index, the results must be the same.
TEST(Collection, UniqueAndExistsOnALargeList) {
  auto c = make<cls_Collection>();
  // The names repeat after 500 steps, so the second half of the loop offers only duplicates and
  // the count must stop at 500.
  for (int i = 0; i < 1000; ++i) c->add("Item" + std::to_string(i % 500));
  EXPECT_EQ(c->count(), 500);
  EXPECT_TRUE(c->EXISTS("ITEM499"));
  EXPECT_TRUE(c->EXISTS("item0"));
  EXPECT_FALSE(c->EXISTS("item500"));
  EXPECT_FALSE(c->EXISTS(" item1"));  // EXISTS does not trim
  // Case folding follows the code page: "Ä" equals "ä".
  c->add("\xc4pfel");
  EXPECT_TRUE(c->EXISTS("\xe4PFEL"));
  // This differs from the stored text only in the case of its first letter, so the unique rule
  // refuses it and the count stays at 501.
  c->add("\xe4pfel");
  EXPECT_EQ(c->count(), 501);
}

// The result column matters only for edits that return something, such as REMOVE. Edits without a
// return value use a lambda that returns true, so their check rests on the expected entries.
struct EditCase {
  const char* what;
  int32_t rule;
  Texts start;
  std::function<bool(cls_Collection&)> edit;
  bool result;
  Texts expected;
};

TEST(Collection, EditsTable) {
  const Texts abcd{"a", "b", "c", "d"};
  // INSERT under the unique rule takes out the equal entry before it looks at the position: "a" at
  // 4 leaves b, c, d, and 4 is then beyond the end, so it is appended. REMOVECNT fills a gap with
  // the last entry and tests that slot again: x, a, X, b, x becomes x, a, X, b, then b, a, X, then
  // b, a. The cases that pass the list or one of its entries to itself check that an edit does not
  // disturb its own input; MERGE must stop after doubling a, b.
  const EditCase cases[] = {
      {"INSERT moves an equal entry", 1, abcd, [](auto& c) { c.INSERT("c", 1); return true; }, true, {"c", "a", "b", "d"}},
      {"INSERT keeps the order of the rest", 1, abcd, [](auto& c) { c.INSERT("A", 1); return true; }, true, {"A", "b", "c", "d"}},
      {"INSERT into the middle", 1, abcd, [](auto& c) { c.INSERT("D", 2); return true; }, true, {"a", "D", "b", "c"}},
      {"INSERT below 1", 1, abcd, [](auto& c) { c.INSERT(" x ", -5); return true; }, true, {"x", "a", "b", "c", "d"}},
      {"INSERT beyond the end", 1, abcd, [](auto& c) { c.INSERT("x", 99); return true; }, true, {"a", "b", "c", "d", "x"}},
      {"INSERT beyond the end after removal", 1, abcd, [](auto& c) { c.INSERT("a", 4); return true; }, true, {"b", "c", "d", "a"}},
      {"INSERT empty skipped", 1, abcd, [](auto& c) { c.INSERT(" ", 1); return true; }, true, abcd},
      {"INSERT empty allowed", 9, abcd, [](auto& c) { c.INSERT("", 2); return true; }, true, {"a", "", "b", "c", "d"}},
      {"INSERT duplicate without unique", 0, abcd, [](auto& c) { c.INSERT("a", 3); return true; }, true, {"a", "b", "a", "c", "d"}},
      {"INSERT into a sorted list adds", 5, abcd, [](auto& c) { c.INSERT("bb", 1); return true; }, true, {"a", "b", "bb", "c", "d"}},
      {"REMOVE moves the last into the gap", 1, abcd, [](auto& c) { return c.REMOVE(2); }, true, {"a", "d", "c"}},
      {"REMOVE the last", 1, abcd, [](auto& c) { return c.REMOVE(4); }, true, {"a", "b", "c"}},
      {"REMOVE 0", 1, abcd, [](auto& c) { return c.REMOVE(0); }, false, abcd},
      {"REMOVE above count", 1, abcd, [](auto& c) { return c.REMOVE(5); }, false, abcd},
      {"REMOVEKEEPORDER", 1, abcd, [](auto& c) { return c.REMOVEKEEPORDER(2); }, true, {"a", "c", "d"}},
      {"REMOVEKEEPORDER out of range", 1, abcd, [](auto& c) { return c.REMOVEKEEPORDER(-1); }, false, abcd},
      {"REMOVECNT every equal entry", 0, {"x", "a", "X", "b", "x"}, [](auto& c) { return c.REMOVECNT("x"); }, true, {"b", "a"}},
      {"REMOVECNT none", 0, abcd, [](auto& c) { return c.REMOVECNT("zz"); }, false, abcd},
      {"REMOVECNT with an entry as argument", 0, {"a", "a", "b"}, [](auto& c) { return c.REMOVECNT(c.items()[0]); }, true, {"b"}},
      {"ITEM let untrimmed", 1, abcd, [](auto& c) { c.letITEM(2, " q "); return true; }, true, {"a", " q ", "c", "d"}},
      {"ITEM let 0 ignored", 1, abcd, [](auto& c) { c.letITEM(0, "q"); return true; }, true, abcd},
      {"ITEM let above count ignored", 1, abcd, [](auto& c) { c.letITEM(5, "q"); return true; }, true, abcd},
      {"ITEM let re-sorts forward", 4, {"a", "c", "e"}, [](auto& c) { c.letITEM(1, "d"); return true; }, true, {"c", "d", "e"}},
      {"ITEM let re-sorts back", 4, {"a", "c", "e"}, [](auto& c) { c.letITEM(3, "b"); return true; }, true, {"a", "b", "c"}},
      {"ITEM let re-sorts descending", 16, {"e", "c", "a"}, [](auto& c) { c.letITEM(3, "f"); return true; }, true, {"f", "e", "c"}},
      {"CUT", 1, abcd, [](auto& c) { c.CUT(2); return true; }, true, {"a", "b"}},
      {"CUT above count", 1, abcd, [](auto& c) { c.CUT(9); return true; }, true, abcd},
      {"CUT negative", 1, abcd, [](auto& c) { c.CUT(-1); return true; }, true, {}},
      {"CLEAR", 1, abcd, [](auto& c) { c.CLEAR(); return true; }, true, {}},
      {"SORT ascending", 0, {"b", "A", "a", "B"}, [](auto& c) { c.SORT(); return true; }, true, {"A", "B", "a", "b"}},
      {"SORT descending", 0, {"b", "A", "a", "B"}, [](auto& c) { c.SORT(false); return true; }, true, {"b", "a", "B", "A"}},
      {"DIFFERENCE ignores case, removes all", 0, {"a", "B", "c", "b", "d"},
       [](auto& c) { c.DIFFERENCE(listOf(1, {"b", "X"})); return true; }, true, {"a", "c", "d"}},
      {"DIFFERENCE with itself", 0, abcd, [](auto& c) { c.DIFFERENCE(c.template selfAs<cls_Collection>()); return true; }, true, {}},
      {"DIFFERENCE with Nothing", 0, abcd, [](auto& c) { c.DIFFERENCE(nullptr); return true; }, true, abcd},
      {"MERGE through add", 1, {"a", "b"}, [](auto& c) { c.MERGE(listOf(0, {"B", "c", "a", "c"})); return true; }, true, {"a", "b", "c"}},
      {"MERGE with itself", 0, {"a", "b"}, [](auto& c) { c.MERGE(c.template selfAs<cls_Collection>()); return true; }, true, {"a", "b", "a", "b"}},
  };
  for (const auto& c : cases) {
    // The start texts are loaded under rule 0 so that they arrive in the given order with
    // duplicates intact. The real rule is set afterwards and does not rearrange them, so the
    // sorted cases must list their start texts already in order.
    auto list = listOf(0, c.start);
    list->RULE = c.rule;
    EXPECT_EQ(c.edit(*list), c.result) << c.what;
    // The entries are compared for refused edits as well, since a call that returns false must
    // leave the list as it was.
    EXPECT_EQ(list->items(), c.expected) << c.what;
  }
}

TEST(Collection, ItemOutOfRangeIsEmpty) {
  auto c = listOf(1, {"a", "b"});
  // Positions run from 1 to the count. The two extreme values guard the bounds test itself:
  // subtracting 1 from INT32_MIN before checking it would overflow.
  for (int32_t i : {0, -1, 3, INT32_MIN, INT32_MAX}) EXPECT_EQ(c->ITEM(i), "") << i;
  EXPECT_EQ(c->ITEM(1), "a");
  EXPECT_EQ(c->ITEM(2), "b");
}

TEST(Collection, MaxReservesWithoutChangingCount) {
  auto c = listOf(1, {"a", "b", "c"});
  c->letMAX(100);
  EXPECT_EQ(c->count(), 3);
  EXPECT_EQ(c->MAX(), 100);
  c->letMAX(2);  // below count: no effect
  EXPECT_EQ(c->MAX(), 100);
  c->letMAX(INT32_MAX);  // remembered, not allocated
  EXPECT_EQ(c->MAX(), INT32_MAX);
  EXPECT_EQ(c->items(), (Texts{"a", "b", "c"}));
}

// The separator stands only between entries, while the first and last arguments frame the result
// even when the list is empty.
TEST(Collection, List) {
  EXPECT_EQ(listOf(1, {"a", "b", "c"})->LIST("<", ", ", ">"), "<a, b, c>");
  EXPECT_EQ(listOf(1, {"a"})->LIST("", ";", ""), "a");
  EXPECT_EQ(listOf(1, {})->LIST("<", ", ", ">"), "<>");
}

// An empty separator asks IMPORT to choose one from the data itself.
struct ImportCase {
  std::string data;
  std::string separator;
  Texts expected;
};

// One separator is chosen for the whole text, and those of lower rank stay inside the pieces:
// "a;b,c" is split at ";" and keeps "b,c" together.
TEST(Collection, ImportSeparators) {
  const ImportCase cases[] = {
      {"a\r\nb\r\nc", "", {"a", "b", "c"}},          // CR, line feeds dropped
      {"a\rb\tc", "", {"a", "b\tc"}},                // CR before tab
      {"a\tb/c", "", {"a", "b/c"}},                  // tab before "/"
      {"a/b;c", "", {"a", "b;c"}},                   // "/" before ";"
      {"a;b,c", "", {"a", "b,c"}},                   // ";" before ","
      {"a, b ,c", "", {"a", "b", "c"}},
      {"a\nb", "", {"a\nb"}},                        // a lone line feed is no separator
      {"abc", "", {"abc"}},
      {"", "", {}},
      {"a\r\n\r\nb", "", {"a", "b"}},                // empty pieces follow the rule
      {"a|b||c", "|", {"a", "b", "c"}},
      {"a;b|c", "|", {"a;b", "c"}},                  // a given separator is the only one
      {"x<>y", "<>", {"x", "y"}},
  };
  for (const auto& c : cases) {
    // A new list has the unique rule, so the pieces are trimmed and the empty ones dropped. That
    // is why "a|b||c" gives three entries and not four.
    auto list = make<cls_Collection>();
    list->IMPORT(c.data, c.separator);
    EXPECT_EQ(list->items(), c.expected) << c.data << " / " << c.separator;
  }
  auto withEmpty = make<cls_Collection>();
  // This replaces the unique rule instead of adding to it, so both empty pieces of "a;;b;" are
  // kept. The second one comes from the separator at the end of the text.
  withEmpty->RULE = ID_CollRule_AllowEmpty;
  withEmpty->IMPORT("a;;b;", "");
  EXPECT_EQ(withEmpty->items(), (Texts{"a", "", "b", ""}));
}

TEST(Collection, ImportArray) {
  // Each call fills a new list under the unique rule, which is why " x " and "x" in the first
  // array leave a single entry.
  auto add = [](const Variant& v) {
    auto c = make<cls_Collection>();
    c->IMPORTARRAY(v);
    return c->items();
  };
  EXPECT_EQ(add(Variant(Array::ofValues({Variant(1), Variant(" x "), Variant(2.5), Variant("x")}))),
            (Texts{"1", "x", "2.5"}));
  // The bounds 3 to 5 check that the import follows the array's own lower bound. Element 4 is not
  // set, keeps the Long default and arrives as "0".
  Array longs(VarType::Long, 3, 5);
  longs.set(3, Variant(7));
  longs.set(5, Variant(9));
  EXPECT_EQ(add(Variant(longs)), (Texts{"7", "0", "9"}));
  // Elements that cannot be turned into text are skipped.
  EXPECT_EQ(add(Variant(Array::ofValues({Variant::null(), Variant("y")}))), (Texts{"y"}));
  // A text goes through IMPORT.
  EXPECT_EQ(add(Variant("a;b")), (Texts{"a", "b"}));
  // Anything else adds nothing: numbers, never-dimensioned arrays, arrays of two dimensions.
  EXPECT_EQ(add(Variant(5)), Texts{});
  EXPECT_EQ(add(Variant(Array())), Texts{});
  EXPECT_EQ(add(Variant(Array(VarType::Variant, {{0, 2}, {0, 2}}))), Texts{});
}

TEST(Collection, LateBoundItemIsTheDefaultMember) {
  ObjectRef c = listOf(1, {"a", "b"});
  // An empty member name reaches ITEM, so this reads position 2 as c.ITEM(2) would.
  std::vector<Variant> two{Variant(2)};
  EXPECT_EQ(dispatch::call(c, "", CallKind::Get, two).toString(), "b");
  std::vector<Variant> zero{Variant(0)};
  EXPECT_EQ(dispatch::call(c, "", CallKind::Get, zero).toString(), "");
  // For a Let the new value comes last, after the index. It is stored with its blanks, as letITEM
  // does not trim.
  std::vector<Variant> letArgs{Variant(1), Variant(" z ")};
  dispatch::call(c, "", CallKind::Let, letArgs);
  EXPECT_EQ(dispatch::get(c, "item", two = {Variant(1)}).toString(), " z ");
  // Other members by name.
  dispatch::invoke(c, "ADD", " c ");
  EXPECT_EQ(dispatch::get(c, "COUNT").toLong(), 3);
  EXPECT_TRUE(dispatch::invoke(c, "exists", "C").toBool());
  // Rule 8 drops uniqueness and admits the empty text added next, which makes four entries.
  dispatch::let(c, "RULE", Variant(8));
  dispatch::invoke(c, "add", "");
  EXPECT_EQ(dispatch::get(c, "count").toLong(), 4);
  dispatch::invoke(c, "SORT");  // pAscending defaults to True
  // Order is by character code: the empty text comes first, then " z " because a blank sorts
  // before letters, then b and c.
  EXPECT_EQ(dispatch::invoke(c, "LIST", "", ",", "").toString(), ", z ,b,c");
  dispatch::invoke(c, "IMPORT", "x;y");  // pSeperatorChar defaults to ""
  EXPECT_EQ(dispatch::get(c, "count").toLong(), 6);
  dispatch::let(c, "MAX", Variant(50));
  EXPECT_EQ(dispatch::get(c, "MAX").toLong(), 50);
}

// A plain model of the list (linear search, step-by-step sorting) against which random edits
// are checked, so the index and the binary-search placement can never change a result.
struct Model {
  int32_t rule = 1;
  Texts items;

  // Only blanks are cut, so tabs stay. A text of blanks alone has no first character to keep and
  // becomes empty, which add and insert then test against rule bit 8.
  static std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
  }
  bool has(const std::string& t) const {
    return std::any_of(items.begin(), items.end(), [&](const std::string& s) { return equalsNoCase(s, t); });
  }
  // Descending is tested first, so rule 20, which has both order bits, sorts downwards.
  int dir() const { return (rule & 16) != 0 ? 16 : (rule & 4) != 0 ? 4 : 0; }
  // The comparison is strict, so equal texts do not swap and a new entry lands behind those equal
  // to it.
  bool before(const std::string& x, const std::string& y) const { return dir() == 16 ? y < x : x < y; }
  void add(const std::string& raw) {
    std::string t = trim(raw);
    if (t.empty() && (rule & 8) == 0) return;
    if ((rule & 1) != 0 && has(t)) return;
    items.push_back(t);
    if (dir() == 0) return;
    // The new entry moves forward until its neighbour need not follow it. After a rule change the
    // list may be unsorted, and the entry then stops at the first such neighbour; the class must
    // stop at the same place.
    for (size_t i = items.size() - 1; i > 0 && before(items[i], items[i - 1]); --i) std::swap(items[i], items[i - 1]);
  }
  void insert(const std::string& raw, int32_t index) {
    std::string t = trim(raw);
    if (t.empty() && (rule & 8) == 0) return;
    if (dir() != 0) return add(t);
    if ((rule & 1) != 0)
      items.erase(std::remove_if(items.begin(), items.end(), [&](const std::string& s) { return equalsNoCase(s, t); }),
                  items.end());
    // The size is read after equal entries were erased. Nothing equal is left under the unique
    // rule, so add cannot refuse the text here.
    if (index > static_cast<int32_t>(items.size())) return add(t);
    items.insert(items.begin() + (std::max(index, 1) - 1), t);
  }
  bool remove(int32_t index) {
    if (index < 1 || index > static_cast<int32_t>(items.size())) return false;
    items[static_cast<size_t>(index - 1)] = items.back();
    items.pop_back();
    return true;
  }
  bool removeAll(const std::string& t) {
    bool any = false;
    for (size_t i = 0; i < items.size();) {
      // After a removal the index stays put, because the entry moved in from the end has not been
      // tested yet.
      if (equalsNoCase(items[i], t)) {
        items[i] = items.back();
        items.pop_back();
        any = true;
      } else {
        ++i;
      }
    }
    return any;
  }
  void let(int32_t index, const std::string& v) {
    if (index < 1 || index > static_cast<int32_t>(items.size())) return;
    size_t i = static_cast<size_t>(index - 1);
    // The value goes in without trimming and without the empty or unique test; only the sort order
    // is restored. In a, c, e, setting position 1 to "d" gives d, c, e and then c, d, e.
    items[i] = v;
    if (dir() == 0) return;
    while (i > 0 && before(items[i], items[i - 1])) std::swap(items[i], items[i - 1]), --i;
    while (i + 1 < items.size() && before(items[i + 1], items[i])) std::swap(items[i], items[i + 1]), ++i;
  }
};

TEST(Collection, RandomEditsMatchAPlainModel) {
  // A fixed seed repeats the same edits on each run, so the round and step in a failure message
  // can be reproduced.
  std::mt19937 rng(2024);
  // The words mix case pairs, a leading blank, an empty text and letters above ASCII. The pool is
  // small so that duplicates, and with them the unique rule, come up often.
  const Texts words{"a", "A", "b", "B", " b", "c", "\xe4", "\xc4", "", "dd", "Dd", "e", "f", "g", "h", "ii"};
  auto word = [&] {
    return words[rng() % words.size()] + (rng() % 3 == 0 ? std::to_string(rng() % 20) : std::string());
  };
  const int32_t rules[] = {0, 1, 4, 5, 8, 9, 13, 16, 17, 24, 20};
  for (int round = 0; round < 60; ++round) {
    auto list = make<cls_Collection>();
    Model model;
    list->RULE = model.rule = rules[static_cast<size_t>(round) % std::size(rules)];
    for (int step = 0; step < 400; ++step) {
      int32_t n = list->count();
      // The range is -1 to n + 1, which covers both invalid sides as well as every valid position.
      // An empty list still gives -1, 0 or 1.
      int32_t pos = static_cast<int32_t>(rng() % static_cast<unsigned>(n + 3)) - 1;
      std::string w = word();
      unsigned op = rng() % 12;
      SCOPED_TRACE(::testing::Message() << "op " << op << " word '" << w << "' pos " << pos << " rule " << list->RULE);
      switch (op) {
        case 0: case 1: case 2: case 3: list->add(w); model.add(w); break;
        case 4: list->INSERT(w, pos); model.insert(w, pos); break;
        case 5: EXPECT_EQ(list->REMOVE(pos), model.remove(pos)); break;
        case 6: EXPECT_EQ(list->REMOVECNT(w), model.removeAll(w)); break;
        case 7: list->letITEM(pos, w); model.let(pos, w); break;
        case 8: EXPECT_EQ(list->EXISTS(w), model.has(w)) << w; break;
        case 9:
          if (rng() % 8 == 0) {
            list->SORT(rng() % 2 == 0);
            // The model takes over the sorted entries so that later steps start from the same
            // state. The direction is random and may contradict the rule, which tests adding to a
            // list sorted the other way.
            model.items = list->items();  // SORT itself is checked in the table
          }
          break;
        case 10:
          // The smaller size is used because resize would otherwise pad the model with empty texts
          // when the cut lies beyond the end.
          if (rng() % 10 == 0) { list->CUT(pos); model.items.resize(std::min<size_t>(model.items.size(), static_cast<size_t>(std::max(pos, 0)))); }
          break;
        default: {
          // Changing the rule midway must not confuse the known sort order.
          if (rng() % 10 == 0) list->RULE = model.rule = rules[rng() % std::size(rules)];
          break;
        }
      }
      // This must stop the test at the first difference, since later steps build on the same
      // entries and would only report consequences.
      ASSERT_EQ(list->items(), model.items) << "round " << round << " step " << step;
    }
  }
}

}  // namespace
}  // namespace zrv::stavik
