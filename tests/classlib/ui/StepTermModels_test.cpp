// The formula tokens' list: CREATE's defaults against a new element's, lookups of words in any
// letter case, and the values a saved list must keep.
#include <gtest/gtest.h>

#include "classlib/ui/cls_TermElement.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

TEST(TermElements, CreateDefaultsDifferFromANewElementsAndAnEmptyDisplayShowsTheWord) {
  auto list = make<cls_TermElements>();
  auto e = list->CREATE("alpha");
  EXPECT_EQ(e->CODE(), "alpha");
  EXPECT_EQ(e->DISPLAY, "alpha");
  EXPECT_EQ(e->FONT, "");
  EXPECT_EQ(e->COLOR, -1);
  EXPECT_EQ(e->POS, 0);
  EXPECT_TRUE(e->ISFUNCTION);
  EXPECT_TRUE(e->BOLD);
  EXPECT_FALSE(e->ITALIC);
  EXPECT_FALSE(e->UNDERLINE);
  // Giving the display explicitly as the word must pack to the same record as leaving it out, so a
  // saved element does not tell the two apart.
  auto same = list->CREATE("alpha", "alpha");
  EXPECT_EQ(same->DATA()->PACKAGE(), e->DATA()->PACKAGE());
  auto plain = make<cls_TermElement>();
  EXPECT_EQ(plain->COLOR, 0);
  EXPECT_FALSE(plain->ISFUNCTION);
  EXPECT_FALSE(plain->BOLD);
}

TEST(TermElements, WordsAreFoundInAnyCaseAndASavedListKeepsPositionsAndTheFunctionColour) {
  test::TempFolder dir;
  auto list = make<cls_TermElements>();
  // The three entries differ in font, colour and position, so a value lost on saving shows in at
  // least one of the comparisons below.
  list->CREATE("pi", "p", true, "Symbol", -1, 0, false);
  list->CREATE("sup", "^", false, "", 255, ID_TermCharPos_High);
  list->CREATE("sub", "_", false, "", -1, ID_TermCharPos_Low, false, true, true);
  // The last word has blanks around it: the lookup must ignore those as well as letter case.
  for (const char* word : {"PI", "Pi", " pi "}) EXPECT_TRUE(list->EXISTS(Variant(word))) << word;
  EXPECT_EQ(list->ITEM(Variant("Pi"), false)->FONT, "Symbol");

  ASSERT_TRUE(list->SAVE(dir.file("terms.dat")));
  auto back = make<cls_TermElements>();
  ASSERT_TRUE(back->LOAD(dir.file("terms.dat")));
  // The loop reads both lists by position, so a wrong count ends the test here.
  ASSERT_EQ(back->count(), 3);
  for (int32_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    // A number picks by position, counted from 1, where a text such as "Pi" above picks by word.
    auto a = list->ITEM(Variant(i));
    auto b = back->ITEM(Variant(i));
    EXPECT_EQ(b->CODE(), a->CODE());
    EXPECT_EQ(b->DISPLAY, a->DISPLAY);
    EXPECT_EQ(b->FONT, a->FONT);
    EXPECT_EQ(b->COLOR, a->COLOR);
    EXPECT_EQ(b->POS, a->POS);
    EXPECT_EQ(b->BOLD, a->BOLD);
    EXPECT_EQ(b->ITALIC, a->ITALIC);
    EXPECT_EQ(b->UNDERLINE, a->UNDERLINE);
    EXPECT_EQ(b->ISFUNCTION, a->ISFUNCTION);
  }
}

}  // namespace
}  // namespace zrv::stavik
