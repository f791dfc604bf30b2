// The list of values of any type: trimmed texts on add, equality of texts without regard to case,
// the platform's order of two values, values kept with their types by ITEM let, SORTRANDOM and
// the copy handler, and that the index of texts never changes what a scan would answer.
#include "classlib/collections/cls_CollectionVariant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CollectionTestSupport.h"
#include "classlib/collections/cls_CollectionInt.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

using Texts = std::vector<std::string>;

// The rule comes first because add checks and places each value by it. Values also pass through
// the conversion of add, so tests that need numbers, blanks or objects in the list store them
// afterwards with letITEM.
Ref<cls_CollectionVariant> texts(int32_t rule, std::initializer_list<Variant> values) {
  auto c = make<cls_CollectionVariant>();
  c->letRULE(rule);
  for (const auto& v : values) c->add(v);
  return c;
}

// The types are lost here: the number 5 and the text "5" look the same. Tests that care about
// types ask ITEM instead.
Texts textsOf(const Ref<cls_CollectionVariant>& c) {
  Texts out;
  for (const auto& v : c->slots()) out.push_back(v.toString());
  return out;
}

TEST(CollectionVariant, AddTakesTrimmedTextsUnderTheRule) {
  auto fresh = make<cls_CollectionVariant>();
  EXPECT_EQ(fresh->RULE(), ID_CollRule_Unique);
  struct Case {
    const char* what;
    int32_t rule;
    std::vector<Variant> added;
    Texts expected;
  } cases[] = {
      {"case and blanks make no new value", 1, {Variant("Abc"), Variant(" aBC "), Variant("abc")}, {"Abc"}},
      {"empty and all-blank refused", 1, {Variant(""), Variant("   "), Variant()}, {}},
      {"empty allowed", 8, {Variant(""), Variant(" "), Variant("x")}, {"", "", "x"}},
      {"sorted by character codes", 4, {Variant("b"), Variant("a"), Variant("B")}, {"B", "a", "b"}},
      {"16-bit codes: \xe4 (U+00E4) before \x80 (U+20AC)", 4, {Variant("\x80"), Variant("\xe4"), Variant("z")},
       {"z", "\xe4", "\x80"}},
      {"a beginning sorts first", 4, {Variant("ab"), Variant("a")}, {"a", "ab"}},
      {"unique sorted refuses other case", 5, {Variant("b"), Variant("B")}, {"b"}},
  };
  // Among the cases, the first spelling stays when a later value differs only in case: "Abc"
  // remains and " aBC " is dropped. The pair \xe4 and \x80 shows that the order follows the
  // character codes and not the bytes, which would put \x80 first.
  for (const auto& c : cases) {
    auto list = make<cls_CollectionVariant>();
    list->letRULE(c.rule);
    for (const auto& v : c.added) list->add(v);
    EXPECT_EQ(textsOf(list), c.expected) << c.what;
  }
}

TEST(CollectionVariant, NumbersBecomeTextsAndMatchTheirText) {
  auto c = texts(1, {Variant(5)});
  EXPECT_TRUE(c->ITEM(1).isString());
  EXPECT_EQ(c->ITEM(1).toString(), "5");
  EXPECT_TRUE(c->EXISTS(Variant(5)));
  EXPECT_TRUE(c->EXISTS(Variant("5")));
  EXPECT_FALSE(c->EXISTS(Variant(" 5")));  // lookups are not trimmed
  // A position outside the list gives an empty text, while ITEMRANDOM on an empty list gives
  // Empty. The two answers are different types.
  EXPECT_TRUE(c->ITEM(0).isString());
  EXPECT_EQ(c->ITEM(2).toString(), "");
  EXPECT_TRUE(make<cls_CollectionVariant>()->ITEMRANDOM().isEmpty());
  // REMOVECNT removes by content and not by position: the list has a single value, so a position 5
  // would find nothing.
  EXPECT_TRUE(c->REMOVECNT("5"));
  EXPECT_EQ(c->count(), 0);
}

TEST(CollectionVariant, ItemLetStoresValuesUnconverted) {
  auto c = texts(1, {Variant("a"), Variant("b")});
  // letITEM goes round everything add does: 7 stays a Long, and " a " keeps its blanks. FIND still
  // compares by text, so the number is found as "7".
  c->letITEM(1, Variant(7));
  c->letITEM(2, Variant(" a "));
  EXPECT_EQ(c->ITEM(1).type(), VarType::Long);
  EXPECT_EQ(c->ITEM(2).toString(), " a ");
  EXPECT_EQ(c->FIND(Variant("7")), 1);
}

TEST(CollectionVariant, ImportSeparators) {
  struct Case {
    const char* what;
    std::string text, separator;
    int32_t rule;
    Texts expected;
  } cases[] = {
      {"slash wins over semicolon", "a;b/c;d", "", 1, {"a;b", "c;d"}},
      {"lines, the empty part after the last break refused", "x\r\ny\r\n", "", 1, {"x", "y"}},
      {"tab", "p\tq/r", "", 1, {"p", "q/r"}},
      {"given pair of characters", "1--2-3", "--", 1, {"1", "2-3"}},
      {"empty part dropped", "a,,b", "", 1, {"a", "b"}},
      {"empty part kept with 8", "a,,b", "", 8, {"a", "", "b"}},
      {"no separator: one part", "solo", "", 1, {"solo"}},
  };
  for (const auto& c : cases) {
    auto list = make<cls_CollectionVariant>();
    list->letRULE(c.rule);
    // A given separator counts as a whole, so "1--2-3" is split only at the double character and
    // the single one stays in "2-3". Without one, the tab is chosen before the slash and the slash
    // before the semicolon. A line break at the end leaves an empty part, which the rule then
    // refuses.
    list->IMPORT(c.text, c.separator);
    EXPECT_EQ(textsOf(list), c.expected) << c.what;
  }
  auto list = make<cls_CollectionVariant>();
  // Array elements go through the same conversion as add: 1.5 and True become texts and " t " is
  // trimmed. The empty object reference adds nothing.
  list->IMPORTARRAY(Variant(Array::ofValues({Variant(1.5), Variant(true), Variant(" t "), Variant(ObjectRef())})));
  EXPECT_EQ(textsOf(list), (Texts{"1.5", "True", "t"}));
}

TEST(CollectionVariant, PlatformOrderOfMixedValues) {
  auto c = make<cls_CollectionVariant>();
  // Rule 2 sets no sort flag, so the values stay where letITEM puts them until SORT is called. The
  // four texts added first only make room, since add would turn the numbers into texts.
  c->letRULE(2);
  c->add(Variant("x"));
  c->add(Variant("y"));
  c->add(Variant("z"));
  c->add(Variant("w"));
  c->letITEM(1, Variant(10));
  c->letITEM(2, Variant("B"));
  c->letITEM(3, Variant(-2.5));
  c->letITEM(4, Variant("a"));
  c->SORT();
  ASSERT_EQ(c->count(), 4);
  EXPECT_EQ(c->ITEM(1).toDouble(), -2.5);  // numbers first, numerically
  EXPECT_EQ(c->ITEM(2).toLong(), 10);
  EXPECT_EQ(c->ITEM(3).toString(), "B");  // then texts by character codes
  EXPECT_EQ(c->ITEM(4).toString(), "a");
  // Empty is 0 beside numbers and "" beside texts: without a total order the step-by-step
  // exchange sort runs, and numbers still come before texts.
  c->add(Variant("q"));
  // Empty counts as 0 here and so lies between -2.5 and 10. In descending order the ends are
  // therefore still "a" at position 1 and -2.5 at position 5, and these two are what the test
  // checks.
  c->letITEM(5, Variant());
  c->SORT(false);
  EXPECT_EQ(c->ITEM(1).toString(), "a");
  EXPECT_EQ(c->ITEM(5).toDouble(), -2.5);
}

TEST(CollectionVariant, SortRandomKeepsValuesTypesAndIdentifier) {
  testing::seedRandom(2);
  auto c = make<cls_CollectionVariant>();
  c->letRULE(ID_CollRule_Unique | ID_CollRule_AllowEmpty);
  for (const char* t : {"a", "b", "c", "d", "e"}) c->add(Variant(t));
  // These five values are ones that adding again would change: the number would become a text and
  // " B " would lose its blanks. A shuffle built on add would fail here, so the stored values
  // themselves have to be moved.
  c->letITEM(1, Variant(3));      // a number stays a number
  c->letITEM(2, Variant(""));     // an empty text stays
  c->letITEM(3, Variant(" B "));  // blanks stay
  c->letITEM(4, Variant("b"));
  c->letITEM(5, Variant("D"));
  c->DATA()->letID(Variant("id"));
  c->SORTRANDOM();
  EXPECT_EQ(c->count(), 5);
  EXPECT_EQ(c->DATA()->ID().toString(), "id");
  // Type and text are joined and then sorted, so the check does not depend on the order the
  // shuffle produced. The blank in " B " sorts before D, and D before b.
  std::vector<std::string> seen;
  for (const auto& v : c->slots()) seen.push_back(typeName(v) + ":" + v.toString());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"Long:3", "String:", "String: B ", "String:D", "String:b"}));
}

TEST(CollectionVariant, CopyDuplicatesDataObjects) {
  auto inner = make<cls_CollectionInt>();
  inner->add(1);
  auto c = texts(1, {Variant("x")});
  // The object can only get in through letITEM, into the place held by "x".
  c->letITEM(1, Variant(ObjectRef(inner)));
  auto copy = testing::throughCopy(c);
  auto copied = std::dynamic_pointer_cast<cls_CollectionInt>(copy->ITEM(1).toObject());
  ASSERT_TRUE(copied);
  // The copy must hold another object with equal contents. If both lists shared one object, a
  // change made through the copy would alter the source.
  EXPECT_NE(copied.get(), inner.get());
  EXPECT_EQ(copied->slots(), inner->slots());
  // ITEM get hands out the stored object itself.
  EXPECT_EQ(c->ITEM(1).toObject().get(), inner.get());
  // The record file and the package carry the object with its class name.
  for (auto back : {testing::throughFile(c), testing::throughPackage(c)}) {
    auto restored = std::dynamic_pointer_cast<cls_CollectionInt>(back->ITEM(1).toObject());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->slots(), inner->slots());
  }
}

TEST(CollectionVariant, RoundTripsKeepTypes) {
  auto c = make<cls_CollectionVariant>();
  c->letRULE(ID_CollRule_AllowEmpty);
  // The same text is accepted six times because rule 8 has no unique flag. Five places then
  // receive other values, and the sixth keeps its "v" as the plain text case.
  for (int i = 0; i < 6; ++i) c->add(Variant("v"));
  c->letITEM(1, Variant(int16_t{7}));
  c->letITEM(2, Variant(2.25));
  c->letITEM(3, Variant(true));
  c->letITEM(4, Variant());
  // The character \x08 inside the text must come back as part of the value and not split it.
  c->letITEM(5, Variant("text \x08 with a separator"));
  c->DATA()->letID(Variant(12));
  c->letMAX(8);
  // The count is asserted first, because ITEM past the end gives an empty text rather than an
  // error. The identifier and MAX are left out, since the package does not keep the type of the
  // identifier: the number 12 comes back as a text.
  auto check = [&](const Ref<cls_CollectionVariant>& back, const char* how) {
    ASSERT_EQ(back->count(), 6) << how;
    for (int32_t i = 1; i <= 6; ++i) EXPECT_TRUE(back->ITEM(i).sameAs(c->ITEM(i))) << how << " " << i;
    EXPECT_EQ(back->RULE(), c->RULE()) << how;
  };
  check(testing::throughFile(c), "record file");
  check(testing::throughFile(c, "pw"), "record file with password");
  check(testing::throughCopy(c), "copy");
  check(testing::throughObjectItem(c), "object item");
  auto packed = testing::throughPackage(c);
  check(packed, "package");
  EXPECT_EQ(packed->MAX(), 8);
  EXPECT_EQ(packed->DATA()->ID().type(), VarType::String);  // the package gives the identifier as text
}

// The index of texts answers exactly what a scan from position 1 answers, through every kind of
// change, on lists long enough to use it.
TEST(CollectionVariant, IndexAgreesWithAScan) {
  std::mt19937 gen(17);
  auto pick = [&](int n) { return static_cast<int32_t>(gen() % static_cast<unsigned>(n)); };
  // Two of the ten words repeat others in another case, which leaves eight. With the digits 0 to 5
  // that makes 48 different texts, so repetitions and hits are frequent.
  const char* words[] = {"alpha", "Beta", "gamma", "ALPHA", "delta", "beta", "Eps", "zeta", "eta", "theta"};
  for (int32_t rule : {1, 2, 4 + 1, 16, 8}) {
    auto c = make<cls_CollectionVariant>();
    c->letRULE(rule);
    for (int i = 0; i < 40; ++i) c->add(Variant(std::string(words[pick(10)]) + std::to_string(pick(6))));
    for (int step = 0; step < 400; ++step) {
      // Never zero, because pick takes a remainder by its argument. An empty list is then
      // addressed at position 1, which must do no harm.
      const int32_t n = std::max(c->count(), 1);
      switch (pick(9)) {
        case 0: c->add(Variant(std::string(words[pick(10)]) + std::to_string(pick(6)))); break;
        case 1: c->REMOVE(pick(n) + 1); break;
        case 2: c->REMOVEKEEPORDER(pick(n) + 1); break;
        case 3: c->INSERT(Variant(std::string(words[pick(10)]) + std::to_string(pick(6))), pick(n + 2)); break;
        // About one time in four a number from 0 to 5 is stored, so SORT and the index have to
        // cope with mixed types. The texts all end in 1 and enter without the unique test, so a
        // list with rule 1 can hold the same text twice.
        case 4: c->letITEM(pick(n) + 1, pick(4) == 0 ? Variant(pick(6)) : Variant(std::string(words[pick(10)]) + "1")); break;
        case 5: c->SORT(pick(2) == 0); break;
        case 6: c->REMOVECNT(std::string(words[pick(10)]) + std::to_string(pick(6))); break;
        case 7: c->CUT(c->count() - pick(3)); break;
        default: c->SORTRANDOM(); break;
      }
      const std::string probe = std::string(words[pick(10)]) + std::to_string(pick(6));
      int32_t expected = -1;
      const auto values = c->slots();
      // The scan compares the text of each value, numbers included, and stops at the first match.
      // FIND has to give the same lowest position even when a text stands twice, and -1 when there
      // is none.
      for (size_t i = 0; i < values.size(); ++i)
        if (equalsNoCase(values[i].toString(), probe)) {
          expected = static_cast<int32_t>(i + 1);
          break;
        }
      ASSERT_EQ(c->FIND(Variant(probe)), expected) << "rule " << rule << " step " << step;
      // The refill keeps the lists long in spite of the removals and cuts, so that the index stays
      // in use.
      if (c->count() < 20)
        for (int i = 0; i < 10; ++i) c->add(Variant(std::string(words[pick(10)]) + std::to_string(pick(6))));
    }
  }
}

TEST(CollectionVariant, CreatedByName) {
  auto made = mdl_ObjectServer::hCreateObject("ZRV_Stavik.cls_CollectionVariant");
  auto c = std::dynamic_pointer_cast<cls_CollectionVariant>(made);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->RULE(), 1);
  // A name missing from the member table gives nullptr, so late-bound callers cannot reach
  // ITEMFIRST or DIFFERENCE on this class.
  EXPECT_EQ(c->classInfo().member("ITEMFIRST"), nullptr);
  EXPECT_EQ(c->classInfo().member("DIFFERENCE"), nullptr);
}

}  // namespace
}  // namespace zrv::stavik
