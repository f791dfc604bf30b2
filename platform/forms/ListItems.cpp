/*
 * Stores the entries of a list in a row of chunks, and keeps the current entry, anchor, first
 * visible entry and count of marks in step as entries come and go. Index lookups go through
 * `locate`, which remembers the chunk it last found, so walking neighbouring indexes stays cheap.
 * Insertion without a given place in a sorted list asks `sortedPosition`, which relies on
 * `compareListText`. That comparison works on weights per byte: base letters decide first, then
 * accents, then the plain text.
 */
#include "platform/forms/ListItems.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::forms {
namespace {

// Collation weights of one 1252 byte: up to two primary weights (letters that expand, such as
// "\xDF" = "ss") and one secondary weight (which accent). Answers the number of primary weights; 0
// for the characters that only break ties.
struct Collation {
  uint16_t primary[2];
  uint8_t secondary;
};

// Symbols keep their byte value as weight, below 0x100, so they sort before digits (0x100 to
// 0x109), and digits before letters (from 0x200).
constexpr uint16_t kDigitBase = 0x100;
constexpr uint16_t kLetterBase = 0x200;

// Base letters of the accented 1252 letters 0xC0-0xFF ("1" marks a symbol, two letters expand).
constexpr const char* kAccentedBase[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "1", "O", "U", "U", "U", "U", "Y", "TH", "SS",
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "1", "O", "U", "U", "U", "U", "Y", "TH", "Y",
};

int collate(unsigned char c, Collation& out) noexcept {
  out.secondary = 0;
  // Hyphen and apostrophe carry no weight, so "co-op" and "coop" tie here and only the last step
  // of `compareListText` can part them.
  if (c == '-' || c == '\'') return 0;
  if (c >= '0' && c <= '9') {
    out.primary[0] = static_cast<uint16_t>(kDigitBase + (c - '0'));
    return 1;
  }
  const unsigned char u = upperChar(c);
  if (u >= 'A' && u <= 'Z') {
    out.primary[0] = static_cast<uint16_t>(kLetterBase + (u - 'A'));
    return 1;
  }
  const char* base = nullptr;
  switch (u) {
    case 0x8A: base = "S"; break;   // S caron
    case 0x8C: base = "OE"; break;  // OE ligature
    case 0x8E: base = "Z"; break;   // Z caron
    case 0x9F: base = "Y"; break;   // Y diaeresis
    default:
      // Indexed by `c`, not `u`: the table has a row for each half of the range.
      if (c >= 0xC0) base = kAccentedBase[c - 0xC0];
  }
  if (base == nullptr || base[0] == '1') {
    out.primary[0] = c;
    return 1;
  }
  // Taken from the upper-cased byte, so two cases of one accented letter do not differ by accent.
  // Unaccented letters keep 0 and come before their accented forms.
  out.secondary = static_cast<uint8_t>(u);
  out.primary[0] = static_cast<uint16_t>(kLetterBase + (base[0] - 'A'));
  if (base[1] == 0) return 1;
  out.primary[1] = static_cast<uint16_t>(kLetterBase + (base[1] - 'A'));
  return 2;
}

// The weights of every byte, worked out once.
struct CollationTable {
  Collation weights[256];
  int8_t count[256];
  CollationTable() {
    for (int c = 0; c < 256; ++c) count[c] = static_cast<int8_t>(collate(static_cast<unsigned char>(c), weights[c]));
  }
};

const CollationTable& collation() {
  // Built on the first call and shared from then on; C++ makes the initialisation of a local
  // static happen once even with several threads.
  static const CollationTable table;
  return table;
}

// Walks the primary weights of a text, one at a time.
class WeightWalk {
 public:
  explicit WeightWalk(std::string_view s) : s_(s) {}
  // The next primary weight and the secondary weight of its character; false at the end.
  bool next(uint16_t& primary, uint8_t& secondary) {
    // A loop rather than a test, because a character with no primary weight leaves both counters
    // at 0 and must be passed over. A character with two weights is served on two calls before the
    // next byte is read.
    while (pending_ == taken_) {
      if (pos_ == s_.size()) return false;
      const auto c = static_cast<unsigned char>(s_[pos_++]);
      current_ = table_.weights[c];
      pending_ = table_.count[c];
      taken_ = 0;
    }
    primary = current_.primary[taken_++];
    secondary = current_.secondary;
    return true;
  }

 private:
  std::string_view s_;
  const CollationTable& table_ = collation();
  size_t pos_ = 0;
  Collation current_{};
  int pending_ = 0;
  int taken_ = 0;
};

}  // namespace

int compareListText(std::string_view a, std::string_view b) noexcept {
  // Equal bytes have equal weights: the walk starts after the common beginning.
  const size_t shorter = std::min(a.size(), b.size());
  size_t same = 0;
  while (same < shorter && a[same] == b[same]) ++same;
  if (same == a.size() && same == b.size()) return 0;
  WeightWalk wa(a.substr(same));
  WeightWalk wb(b.substr(same));
  int secondary = 0;
  for (;;) {
    uint16_t pa = 0;
    uint16_t pb = 0;
    uint8_t sa = 0;
    uint8_t sb = 0;
    const bool ha = wa.next(pa, sa);
    const bool hb = wb.next(pb, sb);
    if (!ha || !hb) {
      // The text that runs out of weights first sorts first, even if an accent difference was
      // noted earlier.
      if (ha != hb) return ha ? 1 : -1;
      break;
    }
    if (pa != pb) return pa < pb ? -1 : 1;
    // Only the first accent difference is kept, and it counts only if all primary weights match.
    // "Stra\xDFe" against "Strasse" gives S, S, E on both sides after the common "Stra"; the
    // secondary 0xDF against 0 then puts "Strasse" first.
    if (secondary == 0 && sa != sb) secondary = sa < sb ? -1 : 1;
  }
  if (secondary != 0) return secondary;
  return compareNoCase(a, b);
}

// Needs a valid index. `cursorStart_` is the index of the first entry in chunk `cursorChunk_`; the
// search moves from there, or restarts at the front when the index lies nearer to it. With the
// cursor starting at 1000, index 400 restarts and index 600 steps back. Const lookups move the
// cursor too, so whatever changes the chunks must keep the pair matching.
std::pair<size_t, size_t> ListItems::locate(int32_t index) const {
  if (cursorChunk_ >= chunks_.size() || index < cursorStart_ / 2) {
    cursorChunk_ = 0;
    cursorStart_ = 0;
  }
  while (index < cursorStart_) {
    --cursorChunk_;
    cursorStart_ -= static_cast<int32_t>(chunks_[cursorChunk_].entries.size());
  }
  while (index >= cursorStart_ + static_cast<int32_t>(chunks_[cursorChunk_].entries.size())) {
    cursorStart_ += static_cast<int32_t>(chunks_[cursorChunk_].entries.size());
    ++cursorChunk_;
  }
  return {cursorChunk_, static_cast<size_t>(index - cursorStart_)};
}

const ListEntry& ListItems::at(int32_t index) const {
  if (!valid(index)) raise(err::InvalidPropertyIndex);
  const auto [c, o] = locate(index);
  return chunks_[c].entries[o];
}

ListEntry& ListItems::at(int32_t index) {
  if (!valid(index)) raise(err::InvalidPropertyIndex);
  const auto [c, o] = locate(index);
  return chunks_[c].entries[o];
}

// Answers the place after any equal entries, so equal texts keep their order of insertion. Both
// searches need the entries to be in order, and `back()` needs every chunk to hold something,
// which is why `remove` drops an emptied chunk.
int32_t ListItems::sortedPosition(std::string_view text) const {
  const auto after = [](std::string_view t, const ListEntry& e) { return compareListText(t, e.text) < 0; };
  // The first chunk whose last entry sorts after the text, then the place inside it.
  const auto chunk = std::upper_bound(chunks_.begin(), chunks_.end(), text, [&](std::string_view t, const Chunk& c) {
    return after(t, c.entries.back());
  });
  if (chunk == chunks_.end()) return count_;
  int32_t start = 0;
  for (auto c = chunks_.begin(); c != chunk; ++c) start += static_cast<int32_t>(c->entries.size());
  const auto it = std::upper_bound(chunk->entries.begin(), chunk->entries.end(), text, after);
  return start + static_cast<int32_t>(it - chunk->entries.begin());
}

// Moves a remembered index along with its entry; -1 (none) stays. For an insertion at 3, 3 becomes
// 4; for a removal at 3, 4 becomes 3 and 3 itself becomes -1.
int32_t ListItems::shifted(int32_t value, int32_t index, int delta) {
  if (value < 0) return value;
  if (delta > 0) return value >= index ? value + 1 : value;
  if (value == index) return -1;
  return value > index ? value - 1 : value;
}

// The first `kChunk` entries stay in place, so a cursor on this chunk keeps its start. Inserting
// into `chunks_` may move the chunks, so references to their entries must not be used after this
// call.
void ListItems::splitIfFull(size_t chunk) {
  std::vector<ListEntry>& full = chunks_[chunk].entries;
  if (full.size() < 2 * kChunk) return;
  Chunk tail;
  tail.entries.assign(std::make_move_iterator(full.begin() + static_cast<std::ptrdiff_t>(kChunk)),
                      std::make_move_iterator(full.end()));
  full.resize(kChunk);
  chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(tail));
  if (cursorChunk_ > chunk) ++cursorChunk_;
}

int32_t ListItems::insert(std::string text, int32_t index, int32_t data) {
  if (index < -1 || index > count_) raise(err::InvalidCall);
  if (count_ == INT32_MAX) raise(err::OutOfMemory);
  // Must come before the text is moved into the entry. An explicit index is used as given, even in
  // a sorted list.
  if (index == -1) index = sorted_ ? sortedPosition(text) : count_;
  ListEntry entry{std::move(text), data, false};
  size_t c = 0;
  size_t offset = 0;
  if (chunks_.empty()) {
    chunks_.emplace_back();
  } else if (index == count_) {
    c = chunks_.size() - 1;
    offset = chunks_[c].entries.size();
  } else {
    std::tie(c, offset) = locate(index);
  }
  std::vector<ListEntry>& entries = chunks_[c].entries;
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(offset), std::move(entry));
  if (cursorChunk_ > c) ++cursorStart_;
  splitIfFull(c);
  ++count_;
  current_ = shifted(current_, index, +1);
  anchor_ = shifted(anchor_, index, +1);
  // Strictly greater, unlike `shifted`: an entry inserted exactly at the top becomes the first
  // visible one.
  if (top_ > index) ++top_;
  newIndex_ = index;
  return index;
}

void ListItems::remove(int32_t index) {
  if (!valid(index)) raise(err::InvalidCall);
  const auto [c, o] = locate(index);
  std::vector<ListEntry>& entries = chunks_[c].entries;
  // Has to be read before the erase, as `marked_` counts the marked entries.
  if (entries[o].marked) --marked_;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(o));
  if (entries.empty()) {
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
    cursorChunk_ = 0;
    cursorStart_ = 0;
  } else if (cursorChunk_ > c) {
    --cursorStart_;
  }
  --count_;
  current_ = shifted(current_, index, -1);
  anchor_ = shifted(anchor_, index, -1);
  // The second test keeps the top on an existing entry: with five entries and top 4, removing 4
  // leaves a count of 4, so top becomes 3. An emptied list ends at 0.
  if (top_ > index || top_ >= std::max(count_, 1)) top_ = std::max(0, top_ - 1);
  newIndex_ = -1;
}

void ListItems::clear() {
  chunks_.clear();
  count_ = 0;
  current_ = anchor_ = newIndex_ = -1;
  top_ = 0;
  marked_ = 0;
  cursorChunk_ = 0;
  cursorStart_ = 0;
}

void ListItems::setMarked(int32_t index, bool marked) {
  ListEntry& e = at(index);
  // Setting a mark twice must not count it twice.
  if (e.marked == marked) return;
  e.marked = marked;
  marked_ += marked ? 1 : -1;
}

// Takes the ends in either order and clips them to the list, so 7 and -1 mark 0 to 7. A range
// wholly outside marks nothing, but with `only` it still clears the other marks.
void ListItems::markRange(int32_t first, int32_t last, bool only) {
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, count_ - 1);
  if (only) {
    for (int32_t i = 0; i < count_; ++i) setMarked(i, i >= first && i <= last);
  } else {
    for (int32_t i = first; i <= last; ++i) setMarked(i, true);
  }
}

void ListItems::unmarkAll() {
  if (marked_ == 0) return;
  for (Chunk& chunk : chunks_) {
    for (ListEntry& e : chunk.entries) e.marked = false;
  }
  marked_ = 0;
}

// Looks at each entry at most once, starting behind `after` and wrapping round, so `after` itself
// comes last: with five entries and `after` 3 the order is 4, 0, 1, 2, 3. An `after` outside the
// list starts at 0.
int32_t ListItems::find(std::string_view prefix, int32_t after, bool exact) const {
  if (count_ == 0) return -1;
  int32_t i = (after < 0 || after >= count_) ? 0 : after + 1;
  for (int32_t n = 0; n < count_; ++n, ++i) {
    if (i == count_) i = 0;
    const std::string& t = at(i).text;
    if (exact ? equalsNoCase(t, prefix)
              : (t.size() >= prefix.size() && equalsNoCase(std::string_view(t).substr(0, prefix.size()), prefix))) {
      return i;
    }
  }
  return -1;
}

}  // namespace zrv::forms
