// The string service; see cls_String.h.
#include "classlib/strings/cls_String.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/tools/cls_StringASCII.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/tools/cls_StringCompare.h"
#include "classlib/strings/cls_StringCount.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/strings/cls_StringPack.h"
#include "classlib/strings/cls_StringParse.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_String, kLibrary, ClassKind::Creatable, "") {
  c.get("URL", &cls_String::URL);
  c.get("CUT", &cls_String::CUT);
  c.get("PARSE", &cls_String::PARSE);
  c.get("PACK", &cls_String::PACK);
  c.get("CODE", &cls_String::CODE);
  c.get("count", &cls_String::count);
  c.get("ASCII", &cls_String::ASCII);
  c.get("COMPARE", &cls_String::COMPARE);
  c.method("REPLACE", &cls_String::REPLACE,
           {"pxString", "pSearch", "pReplaceWith", opt("pMode", cls_String::ID_StringReplaceALL),
            opt("pUsePatterns", false), opt("pResultAsReturn", true), opt("pIgnoreCases", false)});
  c.method("MATCH", &cls_String::MATCH,
           {"prString", "prPattern", opt("pIgnoreCases", false), opt("pStartPos", int32_t{1})});
  c.method("UNPACK", &cls_String::UNPACK, {"prPackage", "rData"});
}

ZRV_SERVICE("ESTRING", cls_String);

namespace mdl_Global {
Ref<cls_String> hString() { return Services::get<cls_String>("ESTRING"); }
}  // namespace mdl_Global

cls_String::cls_String()
    : url_(make<cls_StringURL>()),
      cut_(make<cls_StringCut>()),
      parse_(make<cls_StringParse>()),
      pack_(make<cls_StringPack>()),
      code_(make<cls_StringCode>()),
      count_(make<cls_StringCount>()),
      ascii_(make<cls_StringASCII>()),
      compare_(make<cls_StringCompare>()) {}

Variant cls_String::REPLACE(std::string& pxString, const std::string& pSearch, const std::string& pReplaceWith,
                            int32_t pMode, bool pUsePatterns, bool pResultAsReturn, bool pIgnoreCases) {
  std::string result = replace(pxString, pSearch, pReplaceWith, pMode, pUsePatterns, pIgnoreCases);
  if (pResultAsReturn) return Variant(std::move(result));
  pxString = std::move(result);
  return Variant();
}

bool cls_String::MATCH(std::string& prString, std::string& prPattern, bool pIgnoreCases, int32_t pStartPos) {
  std::string_view text = prString;
  if (pStartPos > 1) text.remove_prefix(std::min(text.size(), static_cast<size_t>(pStartPos) - 1));
  return match(text, prPattern, pIgnoreCases);
}

void cls_String::UNPACK(std::string& prPackage, ParamArray rData) { pack_->UNPACK(prPackage, rData); }

// ---------------------------------------------------------------------------------------------
// Wildcard matching

bool cls_String::match(std::string_view text, std::string_view pattern, bool ignoreCase) {
  if (text.empty()) return pattern.empty() || pattern == "*";
  auto same = [ignoreCase](char p, char t) {
    return p == t ||
           (ignoreCase && upperChar(static_cast<unsigned char>(p)) == upperChar(static_cast<unsigned char>(t)));
  };
  // Greedy walk that remembers the last "*": on a mismatch that star takes one more character
  // and the walk resumes behind it. Earlier stars never need to be revisited, so every text
  // position is tried at most once per pattern position.
  constexpr size_t none = std::string_view::npos;
  size_t t = 0, p = 0, star = none, starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      starText = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (star != none) {
      p = star + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

constexpr size_t npos = std::string_view::npos;

// Whether seg ("?" = any character) stands in text at pos.
bool segmentAt(std::string_view text, size_t pos, std::string_view seg) {
  if (pos > text.size() || text.size() - pos < seg.size()) return false;
  for (size_t k = 0; k < seg.size(); ++k)
    if (seg[k] != '?' && seg[k] != text[pos + k]) return false;
  return true;
}

// First position at or after pos where seg stands.
size_t findSegment(std::string_view text, size_t pos, std::string_view seg) {
  if (seg.find('?') == npos) return text.find(seg, pos);
  for (; pos <= text.size() && text.size() - pos >= seg.size(); ++pos)
    if (segmentAt(text, pos, seg)) return pos;
  return npos;
}

}  // namespace

std::pair<size_t, size_t> cls_String::findPattern(std::string_view text, std::string_view pattern, size_t from) {
  // The pattern as its star-separated runs; consecutive stars are one.
  std::vector<std::string_view> runs;
  for (size_t start = 0;;) {
    const size_t star = pattern.find('*', start);
    const std::string_view run = pattern.substr(start, star == npos ? npos : star - start);
    if (!run.empty()) runs.push_back(run);
    if (star == npos) break;
    start = star + 1;
  }
  if (runs.empty() || from > text.size()) return {npos, 0};
  const bool leadingStar = pattern.front() == '*';
  // Placing every run at its earliest position gives the shortest part from the start, and the
  // first place of the first run gives the leftmost start: a later start cannot place the later
  // runs any earlier, so when they do not fit here they fit nowhere.
  size_t pos = findSegment(text, from, runs.front());
  if (pos == npos) return {npos, 0};
  const size_t start = leadingStar ? from : pos;
  pos += runs.front().size();
  for (size_t k = 1; k < runs.size(); ++k) {
    const size_t q = findSegment(text, pos, runs[k]);
    if (q == npos) return {npos, 0};
    pos = q + runs[k].size();
  }
  return {start, pos - start};
}

// ---------------------------------------------------------------------------------------------
// Replacement

namespace {

// Text put back in front of the part still to be searched: dropping from its front and inserting
// in front of it cost only the characters involved, so chains of replacements stay linear.
class FrontBuffer {
 public:
  std::string_view view() const { return {buf_.data() + front_, buf_.size() - front_}; }
  size_t size() const { return buf_.size() - front_; }
  void drop(size_t n) { front_ += n; }
  void insert(std::string_view s) {
    if (s.empty()) return;
    if (front_ < s.size()) grow(s.size());
    front_ -= s.size();
    std::memcpy(buf_.data() + front_, s.data(), s.size());
  }

 private:
  void grow(size_t need) {
    const size_t kept = size();
    const size_t room = std::max(kept + need, size_t{64});
    std::string bigger(room + kept, '\0');
    std::memcpy(bigger.data() + room, buf_.data() + front_, kept);
    buf_.swap(bigger);
    front_ = room;
  }

  std::string buf_;
  size_t front_ = 0;  // the buffered text is [front_, size)
};

std::string spliced(std::string_view text, size_t at, size_t length, std::string_view with) {
  std::string out;
  out.reserve(text.size() - length + with.size());
  out.append(text.substr(0, at));
  out.append(with);
  out.append(text.substr(at + length));
  return out;
}

// Every occurrence in one pass, each search starting behind the previous replacement. Searches
// run in hay (the text, or its capitals when case is ignored: folding keeps every position), the
// result is copied from the text.
std::string replaceForward(std::string_view text, std::string_view hay, std::string_view search,
                           std::string_view with) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t p = hay.find(search); p != npos; p = hay.find(search, pos)) {
    out.append(text.substr(pos, p - pos));
    out.append(with);
    pos = p + search.size();
  }
  out.append(text.substr(pos));
  return out;
}

// Where an occurrence of search can overlap an inserted replacement, whatever surrounds it (both
// already folded when case is ignored): the starts d relative to the replacement (negative: before
// it) at which the two agree where they overlap. Empty when no occurrence can overlap one; then
// restarting behind a replacement finds exactly what a forward pass finds. Not worked out (nullopt)
// for an empty replacement, whose neighbours meet, nor for pairs so long that comparing every
// shift would cost more than searching around each replacement.
std::optional<std::vector<ptrdiff_t>> overlapShifts(std::string_view search, std::string_view with) {
  if (with.empty() || (search.size() + with.size()) * std::min(search.size(), with.size()) > (size_t{1} << 16))
    return std::nullopt;
  std::vector<ptrdiff_t> shifts;
  const auto s = static_cast<ptrdiff_t>(search.size());
  const auto w = static_cast<ptrdiff_t>(with.size());
  for (ptrdiff_t d = 1 - s; d < w; ++d) {
    const ptrdiff_t from = std::max<ptrdiff_t>(d, 0);  // overlap within the replacement
    const ptrdiff_t to = std::min(d + s, w);
    if (with.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)) ==
        search.substr(static_cast<size_t>(from - d), static_cast<size_t>(to - from)))
      shifts.push_back(d);
  }
  return shifts;
}

// Every occurrence with the search starting again at the beginning after each replacement. The
// text before the replaced occurrence held none, so the first new one cannot start before
// p - len(search) + 1: the search resumes there, and the part still to be searched is the last
// len(search) - 1 settled characters, the replacement, and the rest of the text.
//
// That part is kept as a small front buffer (characters put back or inserted, with their capitals
// in a twin when case is ignored) followed by the untouched rest of the text, which is searched
// where it lies (in hay: the text or its capitals; folding keeps every position). The result is
// written once, front to back, as a plain forward replacement would write it.
class RestartingReplacer {
 public:
  RestartingReplacer(std::string_view text, std::string_view hay, std::string_view search, std::string_view with,
                     bool ignoreCase, std::optional<std::vector<ptrdiff_t>> shifts)
      : text_(text), hay_(hay), search_(search), with_(with), ignoreCase_(ignoreCase), shifts_(std::move(shifts)) {
    if (ignoreCase_) foldedWith_ = upper(with);
  }

  std::string run() && {
    out_.reserve(text_.size());
    // Replacements that hit text put back or inserted by the previous one are chained; a chain can
    // rebuild the search text for ever, so chains get a budget after which the search goes on
    // behind each insertion.
    const size_t budget = 8 * (text_.size() + with_.size()) + 4096;
    size_t spent = 0;
    size_t fresh = 0;  // characters at the front of the searched part that the last step put there
    bool restarting = true;
    for (;;) {
      if (front_.size() == 0) {
        // Nothing put back (so nothing fresh either): the next occurrence lies in the rest of the
        // text. Its replacement is written at once, and so is every chained occurrence that starts
        // around it and reaches its end; one that ends inside it is left to the general steps.
        const size_t p = hay_.find(search_, cursor_);
        if (p == npos) break;
        out_.append(text_.data() + cursor_, p - cursor_);
        cursor_ = p + search_.size();
        for (;;) {
          const size_t back = std::min(search_.size() - 1, out_.size());
          const std::optional<ptrdiff_t> d = restarting ? chainStart(back) : std::nullopt;
          if (!d) {
            out_.append(with_);
            break;
          }
          const ptrdiff_t end = *d + static_cast<ptrdiff_t>(search_.size());
          if (end < static_cast<ptrdiff_t>(with_.size())) {
            putBack(back);
            fresh = back + with_.size();
            break;
          }
          spent += with_.size() + search_.size();
          if (spent > budget) restarting = false;
          if (*d < 0)
            out_.resize(out_.size() - static_cast<size_t>(-*d));
          else
            out_.append(with_.substr(0, static_cast<size_t>(*d)));
          cursor_ += static_cast<size_t>(end) - with_.size();
        }
        continue;
      }
      const size_t q = find();
      if (q == npos) break;
      if (q < fresh) {
        spent += with_.size() + search_.size();
        if (spent > budget) restarting = false;
      }
      settle(q);
      skip(search_.size());
      if (restarting) {
        const size_t back = std::min(search_.size() - 1, out_.size());
        if (front_.size() == 0 && !chainStart(back)) {
          // Nothing can start before the untouched rest: the replacement is settled at once.
          out_.append(with_);
          fresh = 0;
          continue;
        }
        putBack(back);
        fresh = back + with_.size();
      } else {
        out_.append(with_);
        fresh = 0;
      }
    }
    settle(front_.size() + (text_.size() - cursor_));
    return std::move(out_);
  }

 private:
  std::string_view searchedFront() const { return ignoreCase_ ? folded_.view() : front_.view(); }

  // The first occurrence in the part still to be searched: inside the front buffer, across its end,
  // or in the rest of the text.
  size_t find() {
    const std::string_view f = searchedFront();
    const size_t m = f.size();
    if (m > 0) {
      const size_t inside = f.find(search_);
      if (inside != npos) return inside;
      const size_t tail = std::min(m, search_.size() - 1);
      scratch_.assign(f.substr(m - tail));
      scratch_.append(hay_.substr(cursor_, search_.size() - 1));
      const size_t across = scratch_.find(search_);
      if (across != npos && across < tail) return m - tail + across;
    }
    const size_t p = hay_.find(search_, cursor_);
    return p == npos ? npos : m + (p - cursor_);
  }

  // With nothing put back yet: where the first occurrence starts, relative to the replacement
  // about to follow the result, that begins among the last `back` characters of the result or in
  // the replacement (none when no occurrence does). Where the shifts at which one can overlap the
  // replacement are known, only the characters around it that those shifts need are compared;
  // otherwise the search runs over those characters, the replacement and the next
  // len(search) - 1 characters of the text, which hold any such occurrence.
  std::optional<ptrdiff_t> chainStart(size_t back) {
    if (shifts_) {
      for (const ptrdiff_t d : *shifts_) {
        const size_t before = d < 0 ? static_cast<size_t>(-d) : 0;
        if (before > back) continue;
        const size_t end = static_cast<size_t>(d + static_cast<ptrdiff_t>(search_.size()));  // behind the start
        const size_t after = end > with_.size() ? end - with_.size() : 0;
        if (after > hay_.size() - cursor_) continue;
        if (after > 0 && hay_.compare(cursor_, after, search_, search_.size() - after, after) != 0) continue;
        if (settledEndsWith(search_.substr(0, before))) return d;
      }
      return std::nullopt;
    }
    scratch_.assign(std::string_view(out_).substr(out_.size() - back));
    if (ignoreCase_)
      for (char& c : scratch_) c = static_cast<char>(upperChar(static_cast<unsigned char>(c)));
    scratch_.append(ignoreCase_ ? std::string_view(foldedWith_) : with_);
    scratch_.append(hay_.substr(cursor_, search_.size() - 1));
    const size_t at = scratch_.find(search_);
    if (at == npos || at >= back + with_.size()) return std::nullopt;
    return static_cast<ptrdiff_t>(at) - static_cast<ptrdiff_t>(back);
  }

  // Whether the result ends in `part` (compared in capitals when case is ignored).
  bool settledEndsWith(std::string_view part) const {
    if (part.size() > out_.size()) return false;
    const char* tail = out_.data() + (out_.size() - part.size());
    for (size_t i = 0; i < part.size(); ++i) {
      const auto c = static_cast<unsigned char>(tail[i]);
      if ((ignoreCase_ ? upperChar(c) : c) != static_cast<unsigned char>(part[i])) return false;
    }
    return true;
  }

  // The search goes on `back` characters before the replacement: those and the replacement go in
  // front of the part still to be searched.
  void putBack(size_t back) {
    const std::string_view moved = std::string_view(out_).substr(out_.size() - back);
    front_.insert(with_);
    front_.insert(moved);
    if (ignoreCase_) {
      folded_.insert(foldedWith_);
      scratch_ = upper(moved);
      folded_.insert(scratch_);
    }
    out_.resize(out_.size() - back);
  }

  // Moves n characters of the searched part to the result.
  void settle(size_t n) {
    const size_t fromFront = std::min(n, front_.size());
    out_.append(front_.view().substr(0, fromFront));
    out_.append(text_.substr(cursor_, n - fromFront));
    skip(n);
  }

  // Drops n characters of the searched part.
  void skip(size_t n) {
    const size_t fromFront = std::min(n, front_.size());
    front_.drop(fromFront);
    if (ignoreCase_) folded_.drop(fromFront);
    cursor_ += n - fromFront;
  }

  std::string_view text_, hay_, search_, with_;
  bool ignoreCase_;
  std::optional<std::vector<ptrdiff_t>> shifts_;
  std::string foldedWith_, scratch_, out_;
  FrontBuffer front_, folded_;
  size_t cursor_ = 0;  // the untouched rest of the text starts here
};

std::string replacePatterns(std::string_view text, std::string_view pattern, std::string_view with, int32_t mode,
                            bool ignoreCase) {
  std::string foldedText, foldedPattern;
  std::string_view hay = text;
  if (ignoreCase) {
    foldedText = upper(text);
    foldedPattern = upper(pattern);
    hay = foldedText;
    pattern = foldedPattern;
  }
  auto [at, length] = cls_String::findPattern(hay, pattern);
  if (at == npos) return std::string(text);
  if (mode == cls_String::ID_StringReplaceFIRST) return spliced(text, at, length, with);
  if (mode == cls_String::ID_StringReplaceLAST) {
    for (auto next = cls_String::findPattern(hay, pattern, at + length); next.first != npos;
         next = cls_String::findPattern(hay, pattern, at + length))
      std::tie(at, length) = next;
    return spliced(text, at, length, with);
  }
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (at != npos) {
    out.append(text.substr(pos, at - pos));
    out.append(with);
    pos = at + length;
    std::tie(at, length) = cls_String::findPattern(hay, pattern, pos);
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace

std::string cls_String::replace(std::string_view text, std::string_view search, std::string_view with, int32_t mode,
                                bool usePatterns, bool ignoreCase) {
  if (search.empty()) return std::string(text);
  if (usePatterns) return replacePatterns(text, search, with, mode, ignoreCase);
  // Without regard to case, searches run in the capitals of the text, folded once: a table lookup
  // per character, and then the same memchr-driven search as with case.
  std::string foldedText, foldedSearch;
  std::string_view hay = text, needle = search;
  if (ignoreCase) {
    foldedText = upper(text);
    foldedSearch = upper(search);
    hay = foldedText;
    needle = foldedSearch;
  }
  if (mode == ID_StringReplaceFIRST || mode == ID_StringReplaceLAST) {
    const size_t p = mode == ID_StringReplaceFIRST ? hay.find(needle) : hay.rfind(needle);
    return p == npos ? std::string(text) : spliced(text, p, search.size(), with);
  }
  if (hay.find(needle) == npos) return std::string(text);
  // A replacement holding the search text goes on behind itself. One that no occurrence can
  // overlap (a one-character search it does not hold, "," -> ".", most words) never completes
  // another occurrence, so restarting finds exactly what one forward pass finds.
  const std::string foldedWith = ignoreCase ? upper(with) : std::string();
  const std::string_view withNeedle = ignoreCase ? std::string_view(foldedWith) : with;
  std::optional<std::vector<ptrdiff_t>> shifts = overlapShifts(needle, withNeedle);
  if (withNeedle.find(needle) != npos || (shifts && shifts->empty())) return replaceForward(text, hay, needle, with);
  return RestartingReplacer(text, hay, needle, with, ignoreCase, std::move(shifts)).run();
}

}  // namespace zrv::stavik
