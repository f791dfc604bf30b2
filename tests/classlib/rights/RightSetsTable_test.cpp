// A right-set collection keeps a table of its IDs from one operation to the next, and holders that
// take another collection's sets (totals copied down) share it. Whatever happens in between (a
// handed-out set renamed by its holder, a set brought in by the caller and renamed there, a
// companion replaced, sets created, removed, copied over, unpacked, inherited) the answer of every
// search must stay the one a plain walk over the sets gives: the first set whose ID matches,
// trimmed and without regard to case.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/DataOwner.h"
#include "classlib/rights/cls_RSRights.h"
#include "tests/support/MemoryStream.h"

namespace zrv::stavik {
namespace {

// The sets as they stand, stored and read back into a fresh collection, so that reading them
// hands none of the collection's own sets out.
std::vector<Ref<cls_RSRightSet>> tbReadBack(const Ref<cls_RSRightSets>& sets) {
  test::MemoryStream stream;
  const Ref<tmp_FileIO> file(&stream, [](tmp_FileIO*) {});
  sets->DATA()->STORE(file);
  stream.rewind();
  auto copy = make<cls_RSRightSets>();
  copy->DATA()->READ(file);
  std::vector<Ref<cls_RSRightSet>> out;
  for (const ObjectRef& entry : copy->entries()) out.push_back(std::static_pointer_cast<cls_RSRightSet>(entry));
  return out;
}

// The position a walk over the sets finds, 0 for none.
int32_t tbWalked(const std::vector<Ref<cls_RSRightSet>>& readBack, const Variant& key) {
  for (size_t i = 0; i < readBack.size(); ++i)
    if (identifierMatches(key, readBack[i]->DATA()->ID())) return static_cast<int32_t>(i + 1);
  return 0;
}

// IDs drawn from pools that overlap in case and blanks, so that repeats and first matches count.
const std::vector<std::string> kTbIds = {"R1", "r1", " R2", "R2 ", "a", "A", "b", "Q", "q ", "New", "R5", ""};
const std::vector<Variant> kTbKeys = {Variant("R1"), Variant("r1"), Variant(" r2 "), Variant("R5"), Variant("r7"),
                                      Variant("A"),  Variant(" b"), Variant("q"),    Variant("new"), Variant("R21"),
                                      Variant("R0"), Variant("zz"), Variant("")};

template <class T>
const T& tbPick(std::mt19937& rng, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

// 22 definitions R0 to R21 and two that repeat an ID in other case and blanks; every value differs.
Ref<cls_RSRights> tbCatalogue(int32_t valueBase) {
  auto rights = make<cls_RSRights>();
  for (int i = 0; i < 22; ++i)
    rights->CREATE("R" + std::to_string(i), "p\\", "n", "", i % 3 - 1, Variant(int32_t{valueBase + i}));
  rights->CREATE("r5", "p\\", "n", "", ID_RightState_Set, Variant(int32_t{valueBase + 22}));
  rights->CREATE(" R7 ", "p\\", "n", "", ID_RightState_Unset, Variant(int32_t{valueBase + 23}));
  return rights;
}

// A few own states, some under IDs the totals lack.
Ref<cls_RSRightSets> tbOwnStates(std::mt19937& rng, int32_t valueBase) {
  auto own = make<cls_RSRightSets>();
  for (int i = 0; i < 4; ++i) own->CREATE(tbPick(rng, kTbIds), i % 3 - 1, Variant(int32_t{valueBase + i}));
  return own;
}

}  // namespace

TEST(RightSetsIdTable, AnswersAsAWalkThroughRandomChanges) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    int32_t serial = 1000;
    // The group's totals, two holders of copies of them and one whose companion is in use. The
    // first three are searched through ITEM and stateOf (no companion), the last through SEARCH.
    auto group = make<cls_RSRightSets>();
    group->BASIC(tbCatalogue(0));
    auto member = make<cls_RSRightSets>();
    auto reader = make<cls_RSRightSets>();
    auto listed = make<cls_RSRightSets>();
    for (const auto& holder : {member, reader, listed}) holder->DATA()->COPY(group);
    const std::vector<Ref<cls_RSRightSets>> all{group, member, reader, listed};
    std::vector<Ref<cls_RSRightSet>> held;  // sets the test holds: handed out or brought in
    for (int step = 0; step < 120; ++step) {
      auto& target = all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)];
      // size and at, not count and ITEM by position: those would give every collection a companion.
      const int32_t n = target->size();
      const int32_t at = n ? std::uniform_int_distribution<int32_t>(1, n)(rng) : 0;
      std::string done;
      switch (std::uniform_int_distribution<int>(0, 14)(rng)) {
        case 0:
          target->ITEM(tbPick(rng, kTbKeys))->letID(tbPick(rng, kTbIds));
          done = "found set renamed";
          break;
        case 1:
          if (at) held.push_back(std::static_pointer_cast<cls_RSRightSet>(target->at(at)));
          done = "set handed out";
          break;
        case 2:
          if (!held.empty()) tbPick(rng, held)->letID(tbPick(rng, kTbIds));
          done = "held set renamed";
          break;
        case 3:
          if (!held.empty()) {
            const Ref<cls_RSRightSet>& set = tbPick(rng, held);
            auto data = make<int_Data>();
            data->letACTIVEX(set->DATA()->ACTIVEX());
            data->letID(Variant(tbPick(rng, kTbIds)));
            set->setDATA(data);
          }
          done = "held set given another companion";
          break;
        case 4: {
          auto set = make<cls_RSRightSet>();
          set->letID(tbPick(rng, kTbIds));
          set->VALUE = Variant(serial++);
          listed->DATABASE()->IMPORT(set);
          held.push_back(set);
          done = "set brought in";
          break;
        }
        case 5:
          listed->CREATE(tbPick(rng, kTbIds), ID_RightState_Set, Variant(serial++));
          done = "set created";
          break;
        case 6:
          listed->REMOVE(tbPick(rng, kTbKeys));
          done = "set removed";
          break;
        case 7:
          target->DATA()->COPY(group);
          done = "totals copied over";
          break;
        case 8:
          target->INHERIT(tbOwnStates(rng, serial));
          serial += 4;
          done = "own states inherited";
          break;
        case 9:
          target->ABSOLUTE();
          done = "absolute";
          break;
        case 10:
          target->CLEAR();
          target->BASIC(tbCatalogue(serial));
          serial += 24;
          done = "cleared and computed again";
          break;
        case 11:
          target->ALL(tbCatalogue(serial));
          serial += 24;
          done = "all";
          break;
        case 12:
          if (n) held.push_back(std::static_pointer_cast<cls_RSRightSet>(target->entries()[static_cast<size_t>(at - 1)]));
          done = "entry list handed out";
          break;
        case 13: {
          std::string package = target->DATA()->PACKAGE();
          target->DATA()->letPACKAGE(package);
          done = "unpacked";
          break;
        }
        default:
          done = "nothing";
          break;
      }
      SCOPED_TRACE("step " + std::to_string(step) + " after " + done);
      for (size_t c = 0; c < all.size(); ++c) {
        SCOPED_TRACE("collection " + std::to_string(c));
        const Ref<cls_RSRightSets>& sets = all[c];
        const std::vector<Ref<cls_RSRightSet>> back = tbReadBack(sets);
        // Each key twice: a search may build the table the next one reads.
        for (int round = 0; round < 2; ++round) {
          for (const Variant& key : kTbKeys) {
            const int32_t want = tbWalked(back, key);
            SCOPED_TRACE("key [" + key.toString() + "]");
            if (sets == listed) {
              ASSERT_EQ(sets->DATABASE()->SEARCH(key), want);
            } else if (sets == reader) {
              const std::optional<int32_t> state = sets->stateOf(key.stringRef());
              ASSERT_EQ(state.has_value(), want != 0);
              if (want) ASSERT_EQ(*state, back[static_cast<size_t>(want - 1)]->STATE);
            } else {
              const Ref<cls_RSRightSet> found = sets->ITEM(key);
              ASSERT_TRUE(found);
              if (!want) {
                ASSERT_EQ(found->ID(), "");
                ASSERT_EQ(found->STATE, ID_RightState_Unset);
                continue;
              }
              const Ref<cls_RSRightSet>& expected = back[static_cast<size_t>(want - 1)];
              ASSERT_EQ(found->ID(), expected->ID());
              ASSERT_EQ(found->STATE, expected->STATE);
              ASSERT_EQ(found->VALUE.toString(), expected->VALUE.toString());
            }
          }
        }
      }
    }
  }
}

// A set the caller brought in stays in the caller's hands: renaming it there is seen by the table
// of the collection that holds it, and a holder that took the collection's sets before has a copy
// of its own that keeps its ID and state.
TEST(RightSetsIdTable, SetsTheCallerBroughtInAreWatchedAndNeverShared) {
  auto sets = make<cls_RSRightSets>();
  sets->BASIC(tbCatalogue(0));
  auto brought = make<cls_RSRightSet>();
  brought->letID("X");
  brought->STATE = ID_RightState_Unset;
  sets->DATABASE()->IMPORT(brought);
  sets->ALL(tbCatalogue(100));  // 24 look-ups: the table is built over the sets as they stand
  auto holder = make<cls_RSRightSets>();
  holder->DATA()->COPY(sets);
  brought->letID("Y");
  brought->STATE = ID_RightState_Set;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(sets->ITEM(Variant("X"))->ID(), "");
    EXPECT_EQ(sets->ITEM(Variant("y"))->ID(), "Y");
    EXPECT_EQ(sets->ITEM(Variant("R21"))->ID(), "R21");
    EXPECT_EQ(holder->ITEM(Variant("x"))->ID(), "X");
    EXPECT_EQ(holder->ITEM(Variant("x"))->STATE, ID_RightState_Unset);
    EXPECT_EQ(holder->ITEM(Variant("Y"))->ID(), "");
  }
}

// A handed-out set renamed to an ID that is no text leaves the table: the other sets are still
// found, the renamed one only as the plain search compares a text with a number, and once it has a
// text ID again it is found by it.
TEST(RightSetsIdTable, AnIdThatIsNoTextLeavesTheTable) {
  auto group = make<cls_RSRightSets>();
  group->BASIC(tbCatalogue(0));
  auto member = make<cls_RSRightSets>();
  member->DATA()->COPY(group);
  member->ITEM(Variant("r3"))->DATA()->letID(Variant(int32_t{42}));
  const bool byValue = identifierMatches(Variant("42"), Variant(int32_t{42}));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(member->ITEM(Variant("R3"))->ID(), "");
    EXPECT_EQ(member->stateOf("42").has_value(), byValue);
    EXPECT_EQ(member->ITEM(Variant("R4"))->ID(), "R4");
    EXPECT_EQ(member->ITEM(Variant("R21"))->ID(), "R21");
    EXPECT_EQ(group->ITEM(Variant("R3"))->ID(), "R3");
  }
  std::static_pointer_cast<cls_RSRightSet>(member->at(4))->letID(" r3");
  EXPECT_EQ(member->ITEM(Variant("R3"))->ID(), " r3");
  EXPECT_FALSE(member->stateOf("42").has_value());
}

}  // namespace zrv::stavik
