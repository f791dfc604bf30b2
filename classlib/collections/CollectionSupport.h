// Shared rules of the typed and named collections: how values and names are ordered, how an
// imported text is cut, how a random position is drawn, how far a capacity may grow, and the
// sorted placement that keeps a list in order after one value moved.
//
// Order of texts is by the 16-bit code of each character (the 1252 byte's Unicode code point),
// case-sensitive, a text that begins a longer one first: "€" (U+20AC) sorts after "ä" (U+00E4)
// even though its byte is smaller. Values of any type compare as the platform compares two
// variants: numbers numerically, a number before a text, Empty as 0 beside a number and as ""
// beside a text, an object through its default value; Null is neither smaller nor greater.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/core/Enums.h"
#include "platform/Object.h"
#include "platform/Variant.h"

namespace zrv::stavik {
class int_Data;
}

namespace zrv::stavik::collections {

// LOAD and SAVE of the collections: a new record file opened on pFile (input or output, password
// pPW, errors raised, internet names allowed), the companion's READ or STORE, the file closed.
// Any failure on the way gives False; nothing reaches the caller.
bool loadOrSave(const Ref<int_Data>& data, const std::string& pFile, const std::string& pPW, bool store);

// Negative, zero or positive by the characters' 16-bit codes.
int compareOrdinal(std::string_view a, std::string_view b) noexcept;
// Negative, zero or positive as the platform orders two variants (see above). Arrays raise 13.
int compareValues(const Variant& a, const Variant& b);
// Whether compareValues is a strict weak order over values of these kinds: it is unless Empty
// meets both numbers and texts (Empty equals "" but is below 5, which is below "") or a value is
// Null, an object or an array.
struct ValueKinds {
  bool text = false, number = false, empty = false, other = false;
  void note(const Variant& v) noexcept;
  bool totallyOrdered() const noexcept { return !other && !(empty && text && number); }
};

// The text without leading and trailing blanks (spaces only).
std::string_view trimSpaces(std::string_view s) noexcept;

// Cuts an import text as the collections do and calls sink(std::string_view) for every part,
// trimmed of blanks, empty parts included: at pSeperatorChar when it is not empty; else at CR
// (line feeds dropped first) when the text holds one, else at the first of tab, "/", ";" that
// it holds, else at ",".
template <class Sink>
void forEachImportPart(const std::string& pData, const std::string& pSeperatorChar, Sink&& sink);

// A position from 1 to n, each equally likely, from the run time's one generator (n >= 1).
int32_t drawPosition(int32_t n);

// The largest capacity a list of elements of this size may reserve; MAX let and stored counts
// beyond it raise 7 (out of memory) instead of exhausting the process.
int32_t capacityLimit(size_t elementSize) noexcept;
void checkCapacity(int64_t wanted, size_t elementSize);

// The direction a rule word asks for: ID_CollRule_SortedDescending, ID_CollRule_SortedAscending
// or 0. Descending wins when both flags are set.
inline int sortDirection(int32_t rule) noexcept {
  if ((rule & ID_CollRule_SortedDescending) != 0) return ID_CollRule_SortedDescending;
  if ((rule & ID_CollRule_SortedAscending) != 0) return ID_CollRule_SortedAscending;
  return 0;
}

// Sorted placement: the element at offset `at` of [first, last) leaves the sequence and goes back
// before the first remaining element that is greater than it (ascending) or smaller (descending),
// or to the end when there is none; so it lands after its equals. cmp(a, b) answers negative,
// zero or positive. With `sorted` (the other elements are known to be in that order) the place
// is found by binary search, which gives the same place as the scan. Answers the element's new
// offset.
template <class It, class Cmp>
size_t placeSorted(It first, It last, size_t at, bool descending, bool sorted, Cmp cmp) {
  const auto n = static_cast<size_t>(last - first);
  if (n < 2 || at >= n) return at;
  auto beyond = [&](const auto& element, const auto& x) {
    const int c = cmp(element, x);
    return descending ? c < 0 : c > 0;
  };
  It pos = first + static_cast<std::ptrdiff_t>(at);
  It place = last;  // the first remaining element beyond x, or last
  if (sorted) {
    auto upper = [&](It b, It e) {
      return std::partition_point(b, e, [&](const auto& element) { return !beyond(element, *pos); });
    };
    place = upper(first, pos);
    if (place == pos) place = upper(pos + 1, last);
  } else {
    for (It it = first; it != last; ++it) {
      if (it == pos) continue;
      if (beyond(*it, *pos)) {
        place = it;
        break;
      }
    }
  }
  // One step of rotation with one move per element (std::rotate swaps for class types).
  if (place < pos) {
    auto x = std::move(*pos);
    std::move_backward(place, pos, pos + 1);
    *place = std::move(x);
    return static_cast<size_t>(place - first);
  }
  if (place > pos + 1) {
    auto x = std::move(*pos);
    std::move(pos + 1, place, pos);
    *(place - 1) = std::move(x);
    return static_cast<size_t>(place - first) - 1;
  }
  return at;
}

// ---- template definitions -----------------------------------------------------------------------

template <class Sink>
void forEachImportPart(const std::string& pData, const std::string& pSeperatorChar, Sink&& sink) {
  auto cut = [&](std::string_view text, std::string_view sep) {
    size_t from = 0;
    for (;;) {
      const size_t hit = text.find(sep, from);
      if (hit == std::string_view::npos) break;
      sink(trimSpaces(text.substr(from, hit - from)));
      from = hit + sep.size();
    }
    sink(trimSpaces(text.substr(from)));
  };
  if (!pSeperatorChar.empty()) {
    cut(pData, pSeperatorChar);
    return;
  }
  if (pData.find('\r') != std::string::npos) {
    std::string lines = pData;
    std::erase(lines, '\n');
    cut(lines, "\r");
    return;
  }
  for (std::string_view sep : {"\t", "/", ";"}) {
    if (pData.find(sep) != std::string::npos) {
      cut(pData, sep);
      return;
    }
  }
  cut(pData, ",");
}

}  // namespace zrv::stavik::collections
