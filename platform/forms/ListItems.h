// The entries of a list or combo box: text, item data and a mark (selected in a multi-select
// list, checked in a check-box list), the current entry (ListIndex), the last added one
// (NewIndex), the anchor of range selections and the first visible one (TopIndex).
//
// Entries live in chunks of a few hundred, so an insertion moves at most one chunk's entries and
// filling a sorted list of many thousands stays fast; access by position walks the chunk sizes
// from a cursor, so stepping through the list in order costs nothing extra.
//
// Sorted lists insert in the order of compareListText, after equal entries, by a binary search
// that assumes the list is in order; an explicit position, or a text changed in place, is taken
// as given and not sorted again, as the platform's lists do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::forms {

// The order of sorted lists, a word sort as the platform's list controls use: case does not
// count; accented letters sort with their base letter ("\xC4pfel" beside "Apfel", "\xDF" as "ss")
// and only break ties after it; blanks and punctuation come before digits and digits before
// letters; hyphens and apostrophes count only when all else is equal ("co-op" beside "coop").
int compareListText(std::string_view a, std::string_view b) noexcept;

struct ListEntry {
  std::string text;
  int32_t data = 0;
  bool marked = false;
};

class ListItems {
 public:
  int32_t count() const { return count_; }
  bool sorted() const { return sorted_; }
  void setSorted(bool sorted) { sorted_ = sorted; }

  // Inserts at `index` (0 ... count; -1 appends or, sorted, finds the place) and answers the
  // position; the current entry, anchor and marks move with their entries.
  int32_t insert(std::string text, int32_t index = -1, int32_t data = 0);
  // The position `insert` would give a text in a sorted list.
  int32_t sortedPosition(std::string_view text) const;
  void remove(int32_t index);
  void clear();

  const ListEntry& at(int32_t index) const;
  ListEntry& at(int32_t index);
  bool valid(int32_t index) const { return index >= 0 && index < count_; }

  // The current entry (-1 none). In a single-select list it is the selected one.
  int32_t current() const { return current_; }
  void setCurrent(int32_t index) { current_ = index; }
  int32_t anchor() const { return anchor_; }
  void setAnchor(int32_t index) { anchor_ = index; }
  int32_t newIndex() const { return newIndex_; }
  int32_t top() const { return top_; }
  void setTop(int32_t index) { top_ = index; }

  // Marks (selection of a multi-select list, checks of a check-box list).
  void setMarked(int32_t index, bool marked);
  int32_t markedCount() const { return marked_; }
  // Marks first ... last (either order) and, with `only`, unmarks everything else.
  void markRange(int32_t first, int32_t last, bool only);
  void unmarkAll();

  // The first entry after `after` (wrapping) whose text starts with `prefix`, without regard to
  // case; -1 when none. With `exact` the whole text must match.
  int32_t find(std::string_view prefix, int32_t after, bool exact) const;

 private:
  struct Chunk {
    std::vector<ListEntry> entries;
  };
  static constexpr size_t kChunk = 128;
  // Chunk and offset of a position (index < count); moves the cursor there.
  std::pair<size_t, size_t> locate(int32_t index) const;
  void splitIfFull(size_t chunk);
  static int32_t shifted(int32_t value, int32_t index, int delta);

  std::vector<Chunk> chunks_;
  int32_t count_ = 0;
  bool sorted_ = false;
  int32_t current_ = -1;
  int32_t anchor_ = -1;
  int32_t newIndex_ = -1;
  int32_t top_ = 0;
  int32_t marked_ = 0;
  mutable size_t cursorChunk_ = 0;
  mutable int32_t cursorStart_ = 0;
};

}  // namespace zrv::forms
