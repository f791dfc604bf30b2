// The index of keys and first positions against a plain list that is searched from position 1:
// every kind of change, keys repeated in other case, elements without a key.
#include "classlib/collections/PositionIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zrv::stavik::collections {
namespace {

using Model = std::vector<std::optional<std::string>>;  // position p at p - 1; nullopt: no key

// The reference answer is a plain linear search that ignores case, skips elements without a key
// and returns a 1-based position, or -1 for no match. With the elements a, no key, B, the key b
// gives 3.
int32_t firstIn(const Model& m, const std::string& key) {
  for (size_t i = 0; i < m.size(); ++i)
    if (m[i] && equalsNoCase(*m[i], key)) return static_cast<int32_t>(i + 1);
  return -1;
}

// A missing key goes to the index as a null pointer. Otherwise the pointer aims into the
// optional's own string, so it must be used before the model changes again.
const std::string* keyPtr(const std::optional<std::string>& k) { return k ? &*k : nullptr; }

TEST(PositionIndex, AgreesWithASearchFromTheStart) {
  // Eight spellings fold to five keys, so a model of this size repeats keys often and the first
  // position has to be picked among duplicates.
  const std::vector<std::string> keys = {"a", "A", "b", "B", "c", "dd", "Dd", "e"};
  // The fixed seed gives the same sequence on each run, so the step number in a failure message
  // can be reproduced.
  std::mt19937 gen(3);
  auto pick = [&](int32_t n) { return static_cast<int32_t>(gen() % static_cast<unsigned>(n)); };
  auto anyKey = [&]() -> std::optional<std::string> {
    if (pick(6) == 0) return std::nullopt;
    return keys[static_cast<size_t>(pick(static_cast<int32_t>(keys.size())))];
  };
  Model model;
  PositionIndex index;
  for (int i = 0; i < 30; ++i) model.push_back(anyKey());
  index.build(static_cast<int32_t>(model.size()),
              [&](int32_t p) { return keyPtr(model[static_cast<size_t>(p - 1)]); });
  for (int step = 0; step < 3000; ++step) {
    const auto n = static_cast<int32_t>(model.size());
    const char* what = "";
    switch (n == 0 ? 0 : pick(6)) {
      case 0: {  // enters anywhere, the end included
        what = "inserted";
        const int32_t pos = pick(n + 1) + 1;
        model.insert(model.begin() + (pos - 1), anyKey());
        index.inserted(pos, keyPtr(model[static_cast<size_t>(pos - 1)]));
        break;
      }
      case 1: {
        what = "erased, order kept";
        const int32_t pos = pick(n) + 1;
        model.erase(model.begin() + (pos - 1));
        index.erased(pos, false);
        break;
      }
      case 2: {
        what = "erased, last moved in";
        const int32_t pos = pick(n) + 1;
        // If pos is the last position, this assigns the element to itself and the step is a plain
        // removal. Otherwise a b c d with pos 2 becomes a d c.
        model[static_cast<size_t>(pos - 1)] = model.back();
        model.pop_back();
        index.erased(pos, true);
        break;
      }
      case 3: {
        what = "moved";
        // The target counts in the list as it is after the removal: moving 1 to 3 in a b c d gives
        // b c a d.
        const int32_t from = pick(n) + 1, to = pick(n) + 1;
        auto k = model[static_cast<size_t>(from - 1)];
        model.erase(model.begin() + (from - 1));
        model.insert(model.begin() + (to - 1), k);
        index.moved(from, to);
        break;
      }
      case 4: {
        what = "replaced";
        const int32_t pos = pick(n) + 1;
        model[static_cast<size_t>(pos - 1)] = anyKey();
        index.replaced(pos, keyPtr(model[static_cast<size_t>(pos - 1)]));
        break;
      }
      default: {
        what = "truncated";
        const int32_t keep = std::max(n - pick(4), 0);
        model.resize(static_cast<size_t>(keep));
        index.truncated(keep);
        break;
      }
    }
    // The steps remove more than they add on average, so the model is refilled before it runs
    // empty. The refill also tests appending through inserted.
    if (model.size() < 10)
      for (int i = 0; i < 20; ++i) {
        model.push_back(anyKey());
        index.inserted(static_cast<int32_t>(model.size()), keyPtr(model.back()));
      }
    const auto unkeyed = std::count(model.begin(), model.end(), std::nullopt);
    ASSERT_EQ(index.unkeyed(), unkeyed) << what << " at step " << step;
    for (const auto& k : keys) {
      ASSERT_EQ(index.first(k), firstIn(model, k)) << what << " at step " << step << ", key " << k;
      ASSERT_EQ(index.contains(k), firstIn(model, k) > 0) << what << " at step " << step << ", key " << k;
    }
  }
  index.clear();
  EXPECT_FALSE(index.active());
  EXPECT_EQ(index.first("a"), -1);
}

}  // namespace
}  // namespace zrv::stavik::collections
