// The index of a list's keys with the first position of each, for the lists whose lookups answer
// a position (cls_CollectionVariant's texts, cls_CollectionValues' names). Keys compare without
// regard to case; an element may have no key (a value that is not a text), and then the list
// compares it by itself.
//
// The index stays right through every change of the list, so that a lookup after a removal, an
// insertion or a move costs one hash lookup and never a pass over the list. Each keyed element
// has a handle; the index keeps the position of every handle and the handle at every position.
// A change that shifts the later elements by one renumbers them: a pass over plain integers
// beside the move of the elements themselves, which the list does anyway. The elements of one key
// are kept in position order, so the first one is known again at once when it leaves.
//
// The list tells the index every change after making it, in the index's terms: an element entered
// a position (the later ones moved back), left one (the later ones moved up, or the last one moved
// into the gap), moved from one position to another, was replaced, or the list was cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Text.h"

namespace zrv::stavik::collections {

class PositionIndex {
 public:
  bool active() const noexcept { return active_; }
  // Drops everything; the index is inactive until the next build.
  void clear() noexcept;
  // Indexes positions 1 to n; keyAt(p) gives the key at p as a const std::string*, null for none.
  template <class KeyAt>
  void build(int32_t n, KeyAt keyAt);

  // Elements without a key (the list scans those itself).
  int32_t unkeyed() const noexcept { return unkeyed_; }
  bool contains(std::string_view key) const { return map_.find(key) != map_.end(); }
  // The first position of an element with this key, or -1.
  int32_t first(std::string_view key) const;

  // An element with this key (null: none) entered position pos; the elements from pos on moved
  // one place back. pos = the new count appends.
  void inserted(int32_t pos, const std::string* key);
  // The element at pos left. With lastMovedIn the last element moved into pos, otherwise the
  // elements after pos moved up one place.
  void erased(int32_t pos, bool lastMovedIn);
  // The element at from moved to to; the ones between moved one place toward from.
  void moved(int32_t from, int32_t to);
  // The element at pos was replaced by one with this key (null: none).
  void replaced(int32_t pos, const std::string* key);
  // The elements past n left.
  void truncated(int32_t n);

 private:
  // The handles of one key in position order: the first, then the others.
  struct Entries {
    int32_t first = -1;
    std::vector<int32_t> rest;
  };
  // Deliberately not noexcept: libstdc++ then keeps every key's hash in its node, so that walking
  // a bucket and growing the table never fold and hash a key again.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return NoCaseHash()(s); }
  };
  using Map = std::unordered_map<std::string, Entries, KeyHash, NoCaseEqual>;

  int32_t count() const noexcept { return static_cast<int32_t>(handleAt_.size()); }
  int32_t newHandle(const std::string& key, int32_t pos);
  void release(int32_t handle);
  void link(int32_t handle);
  void unlink(int32_t handle);
  // Positions from..to (inclusive) take the numbers of their places.
  void renumber(int32_t from, int32_t to) noexcept;

  Map map_;
  std::vector<int32_t> handleAt_;          // position - 1 -> handle, -1 for an element without key
  std::vector<int32_t> positionOf_;        // handle -> position
  std::vector<Map::value_type*> keyOf_;    // handle -> its key's entry (nodes do not move)
  std::vector<int32_t> freeHandles_;
  int32_t unkeyed_ = 0;
  bool active_ = false;
};

template <class KeyAt>
void PositionIndex::build(int32_t n, KeyAt keyAt) {
  clear();
  map_.reserve(static_cast<size_t>(n));
  handleAt_.reserve(static_cast<size_t>(n));
  for (int32_t p = 1; p <= n; ++p) {
    const std::string* key = keyAt(p);
    if (!key) {
      handleAt_.push_back(-1);
      ++unkeyed_;
      continue;
    }
    const int32_t h = newHandle(*key, p);
    handleAt_.push_back(h);
    link(h);
  }
  active_ = true;
}

}  // namespace zrv::stavik::collections
