/*
 * Tests the list container behind list-type controls by building small lists and one of 3000
 * entries, then reading them back by position. The insert tests show where sorted entries land,
 * and that data, marks, current entry and anchor belong to entries rather than to positions. The
 * remaining tests cover the error numbers for bad positions, range marking and the wrapping text
 * search. Each test builds its own list, so no state passes between them.
 */
#include "platform/forms/ListItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::forms {
namespace {

std::vector<std::string> texts(const ListItems& items) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < items.count(); ++i) out.push_back(items.at(i).text);
  return out;
}

TEST(ListItems, SortedInsertIsAWordSortAndKeepsEqualTextsInArrivalOrder) {
  ListItems items;
  items.setSorted(true);
  for (const char* t : {"banana", "Apple", "cherry", "apple", "\xC4pfel", "BANANA", "\xE4nderung", "Zebra", "10",
                        "9", "_x", "co-op", "coop", "Stra\xDF" "e", "Strasse", "Apfel"}) {
    items.insert(t);
  }
  // Arrival order decides ties only: "Apple" came before "apple" and stays first. "Strasse" and
  // "Apfel" arrived after their sharp-s and umlaut spellings yet sort before them, so those pairs
  // do not count as equal. "10" precedes "9" because digits compare as text.
  EXPECT_EQ(texts(items), (std::vector<std::string>{"_x", "10", "9", "\xE4nderung", "Apfel", "\xC4pfel", "Apple",
                                                      "apple", "banana", "BANANA", "cherry", "co-op", "coop",
                                                      "Strasse", "Stra\xDF" "e", "Zebra"}));
  // An explicit position wins over the order.
  EXPECT_EQ(items.insert("aaa", 3), 3);
  EXPECT_EQ(items.at(3).text, "aaa");
  EXPECT_EQ(items.newIndex(), 3);
}

// Item data, the current entry, the anchor and the marks stay with their entries while others
// come and go, across chunk boundaries too.
TEST(ListItems, DataAndSelectionFollowTheirEntries) {
  ListItems items;
  items.setSorted(true);
  std::mt19937 rng(7);
  std::vector<int> order(3000);
  for (int i = 0; i < 3000; ++i) order[static_cast<size_t>(i)] = i;
  // The fixed seed makes each run insert in the same shuffled order. Names are zero-padded, so
  // text order equals number order and position i must end up holding data i.
  std::shuffle(order.begin(), order.end(), rng);
  for (int n : order) {
    char name[16];
    std::snprintf(name, sizeof name, "item%05d", n);
    const int32_t at = items.insert(name, -1, n);
    if (n == 1500) {
      items.setCurrent(at);
      items.setAnchor(at);
      items.setMarked(at, true);
    }
  }
  ASSERT_EQ(items.count(), 3000);
  for (int32_t i = 0; i < items.count(); ++i) ASSERT_EQ(items.at(i).data, i) << i;
  EXPECT_EQ(items.current(), 1500);
  EXPECT_EQ(items.anchor(), 1500);

  // Remove every third entry below the current one: it moves down with its data.
  for (int32_t i = 1497; i >= 0; i -= 3) items.remove(i);
  EXPECT_EQ(items.at(items.current()).data, 1500);
  EXPECT_EQ(items.at(items.anchor()).data, 1500);
  EXPECT_TRUE(items.at(items.current()).marked);
  EXPECT_EQ(items.markedCount(), 1);
  for (int32_t i = 1; i < items.count(); ++i) ASSERT_LT(items.at(i - 1).data, items.at(i).data);

  // Removing the current entry leaves none current, and its mark goes with it.
  items.remove(items.current());
  EXPECT_EQ(items.current(), -1);
  EXPECT_EQ(items.anchor(), -1);
  EXPECT_EQ(items.markedCount(), 0);
  EXPECT_EQ(items.newIndex(), -1);
}

TEST(ListItems, PositionsOutsideTheListRaise) {
  ListItems items;
  items.insert("a");
  struct Row {
    const char* what;
    int32_t expected;
    void (*run)(ListItems&);
  } rows[] = {
      {"insert beyond the end", err::InvalidCall, [](ListItems& l) { l.insert("x", 2); }},
      {"insert below -1", err::InvalidCall, [](ListItems& l) { l.insert("x", -2); }},
      {"remove beyond the end", err::InvalidCall, [](ListItems& l) { l.remove(1); }},
      {"read beyond the end", err::InvalidPropertyIndex, [](ListItems& l) { (void)l.at(1); }},
      {"mark before the start", err::InvalidPropertyIndex, [](ListItems& l) { l.setMarked(-1, true); }},
  };
  for (const Row& r : rows) {
    try {
      r.run(items);
      ADD_FAILURE() << r.what;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), r.expected) << r.what;
    }
  }
  // The refused calls must leave the list as it was, with its one entry.
  EXPECT_EQ(items.count(), 1);
}

TEST(ListItems, RangesAndPrefixSearch) {
  ListItems items;
  for (const char* t : {"Anna", "Bert", "berta", "Carl", "bob"}) items.insert(t);
  // The ends may come in either order: 3 to 1 marks three entries. With true as last argument the
  // earlier marks are cleared, with false they stay, hence the counts 3, 1 and 2.
  items.markRange(3, 1, true);
  EXPECT_EQ(items.markedCount(), 3);
  items.markRange(0, 0, true);
  EXPECT_EQ(items.markedCount(), 1);
  EXPECT_TRUE(items.at(0).marked);
  items.markRange(4, 4, false);
  EXPECT_EQ(items.markedCount(), 2);

  // The search begins after the given position, so -1 starts at the first entry. From 4 it goes on
  // at 0 and finds "Bert" at 1. With true the whole text must match, ignoring case.
  EXPECT_EQ(items.find("b", -1, false), 1);
  EXPECT_EQ(items.find("B", 1, false), 2);
  EXPECT_EQ(items.find("b", 4, false), 1);  // wraps round
  EXPECT_EQ(items.find("BERT", -1, true), 1);
  EXPECT_EQ(items.find("Bertram", -1, false), -1);
  EXPECT_EQ(items.find("x", 0, false), -1);
}

}  // namespace
}  // namespace zrv::forms
