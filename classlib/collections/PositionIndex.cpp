/*
 * Keeps the ascending positions of each key's elements while a list grows, shrinks and reorders.
 * handleAt_ leads from a place to a handle, positionOf_ back to the place, and keyOf_ to the key's
 * map entry. A change takes a departing handle out of its key's order while the old positions
 * still stand, then updates the positions, and links an arriving handle last. link and unlink
 * search by position, so that sequence must hold.
 */
#include "classlib/collections/PositionIndex.h"

#include <algorithm>

namespace zrv::stavik::collections {

void PositionIndex::clear() noexcept {
  map_.clear();
  handleAt_.clear();
  positionOf_.clear();
  keyOf_.clear();
  freeHandles_.clear();
  unkeyed_ = 0;
  active_ = false;
}

int32_t PositionIndex::first(std::string_view key) const {
  const auto it = map_.find(key);
  // release erases a key along with its last element, so an entry found here has a valid first
  // handle.
  return it == map_.end() ? -1 : positionOf_[static_cast<size_t>(it->second.first)];
}

// Only registers key and position, reusing a freed handle if there is one; the caller must still
// enter the handle in handleAt_ and link it.
int32_t PositionIndex::newHandle(const std::string& key, int32_t pos) {
  const auto it = map_.try_emplace(key).first;
  int32_t h;
  if (!freeHandles_.empty()) {
    h = freeHandles_.back();
    freeHandles_.pop_back();
  } else {
    h = static_cast<int32_t>(positionOf_.size());
    positionOf_.push_back(0);
    keyOf_.push_back(nullptr);
  }
  positionOf_[static_cast<size_t>(h)] = pos;
  keyOf_[static_cast<size_t>(h)] = &*it;
  return h;
}

// Takes the handle out of its key's order; the key goes when it has no element left.
void PositionIndex::release(int32_t handle) {
  unlink(handle);
  Map::value_type* node = keyOf_[static_cast<size_t>(handle)];
  if (node->second.first < 0) map_.erase(map_.find(std::string_view(node->first)));
  keyOf_[static_cast<size_t>(handle)] = nullptr;
  freeHandles_.push_back(handle);
}

// Puts the handle into its key's position order (the positions of the others are current).
void PositionIndex::link(int32_t handle) {
  Entries& e = keyOf_[static_cast<size_t>(handle)]->second;
  const int32_t pos = positionOf_[static_cast<size_t>(handle)];
  if (e.first < 0) {
    e.first = handle;
    return;
  }
  auto before = [&](int32_t h, int32_t p) { return positionOf_[static_cast<size_t>(h)] < p; };
  // A key at 4 and 9 that gains position 2 gets a new first, and the handle for 4 moves to the
  // front of rest; position 6 would go in before 9.
  if (pos < positionOf_[static_cast<size_t>(e.first)]) {
    e.rest.insert(e.rest.begin(), e.first);
    e.first = handle;
    return;
  }
  e.rest.insert(std::lower_bound(e.rest.begin(), e.rest.end(), pos, before), handle);
}

// Takes the handle out of its key's order, while its position is still the one it was linked at.
void PositionIndex::unlink(int32_t handle) {
  Entries& e = keyOf_[static_cast<size_t>(handle)]->second;
  if (e.first == handle) {
    if (e.rest.empty()) {
      e.first = -1;
    } else {
      e.first = e.rest.front();
      e.rest.erase(e.rest.begin());
    }
    return;
  }
  const int32_t pos = positionOf_[static_cast<size_t>(handle)];
  auto before = [&](int32_t h, int32_t p) { return positionOf_[static_cast<size_t>(h)] < p; };
  const auto it = std::lower_bound(e.rest.begin(), e.rest.end(), pos, before);
  if (it != e.rest.end() && *it == handle) e.rest.erase(it);
}

void PositionIndex::renumber(int32_t from, int32_t to) noexcept {
  for (int32_t p = from; p <= to; ++p) {
    const int32_t h = handleAt_[static_cast<size_t>(p - 1)];
    if (h >= 0) positionOf_[static_cast<size_t>(h)] = p;
  }
}

void PositionIndex::inserted(int32_t pos, const std::string* key) {
  const int32_t h = key ? newHandle(*key, pos) : -1;
  handleAt_.insert(handleAt_.begin() + (pos - 1), h);
  // Later elements need their new numbers before link compares against them. A shift by one keeps
  // their relative order, so only the new handle needs placing.
  renumber(pos + 1, count());
  if (h >= 0)
    link(h);
  else
    ++unkeyed_;
}

void PositionIndex::erased(int32_t pos, bool lastMovedIn) {
  const int32_t n = count();
  const int32_t h = handleAt_[static_cast<size_t>(pos - 1)];
  if (h >= 0)
    release(h);
  else
    --unkeyed_;
  if (!lastMovedIn || pos == n) {
    handleAt_.erase(handleAt_.begin() + (pos - 1));
    renumber(pos, n - 1);
    return;
  }
  const int32_t last = handleAt_.back();
  handleAt_.pop_back();
  handleAt_[static_cast<size_t>(pos - 1)] = last;
  if (last < 0) return;
  // The last handle may jump ahead of others of its key: with a key at 3, 6 and 8, filling gap 2
  // from 8 gives 2, 3, 6.
  unlink(last);
  positionOf_[static_cast<size_t>(last)] = pos;
  link(last);
}

void PositionIndex::moved(int32_t from, int32_t to) {
  if (from == to) return;
  const int32_t h = handleAt_[static_cast<size_t>(from - 1)];
  if (h >= 0) unlink(h);
  const auto at = handleAt_.begin();
  // Moving 2 to 4 turns handles a b c d into a c d b; moving 4 to 2 gives a d b c.
  if (from < to)
    std::rotate(at + (from - 1), at + from, at + to);
  else
    std::rotate(at + (to - 1), at + (from - 1), at + from);
  renumber(std::min(from, to), std::max(from, to));
  if (h >= 0) link(h);
}

void PositionIndex::replaced(int32_t pos, const std::string* key) {
  int32_t& slot = handleAt_[static_cast<size_t>(pos - 1)];
  if (slot >= 0)
    release(slot);
  else
    --unkeyed_;
  slot = -1;
  if (!key) {
    ++unkeyed_;
    return;
  }
  const int32_t h = newHandle(*key, pos);
  handleAt_[static_cast<size_t>(pos - 1)] = h;
  link(h);
}

void PositionIndex::truncated(int32_t n) {
  // Going from the back, each released handle is the last of its key, so unlink shifts no others.
  for (int32_t p = count(); p > n; --p) {
    const int32_t h = handleAt_[static_cast<size_t>(p - 1)];
    if (h >= 0)
      release(h);
    else
      --unkeyed_;
  }
  handleAt_.resize(static_cast<size_t>(std::max(n, 0)));
}

}  // namespace zrv::stavik::collections
