// The string service; see cls_String.h.
#include "classlib/strings/cls_String.h"

#include <algorithm>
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

// A text being rewritten: the settled part before a gap and the part still to be searched after
// it. Moving text across the gap, dropping from or inserting in front of the searched part cost
// only the characters involved, so a whole replacement run stays linear.
class GapText {
 public:
  explicit GapText(std::string_view text) : gr_(64) {
    buf_.reserve(text.size() + gr_);
    buf_.append(gr_, '\0');
    buf_.append(text);
  }
  std::string_view rest() const { return {buf_.data() + gr_, buf_.size() - gr_}; }
  size_t settledSize() const { return gl_; }
  size_t size() const { return gl_ + buf_.size() - gr_; }
  // Moves n characters of the searched part to the settled part.
  void settle(size_t n) {
    std::memmove(buf_.data() + gl_, buf_.data() + gr_, n);
    gl_ += n;
    gr_ += n;
  }
  // Moves the last n settled characters back in front of the searched part.
  void reopen(size_t n) {
    gl_ -= n;
    gr_ -= n;
    std::memmove(buf_.data() + gr_, buf_.data() + gl_, n);
  }
  void drop(size_t n) { gr_ += n; }
  void insert(std::string_view s) {
    if (s.empty()) return;
    if (gr_ - gl_ < s.size()) grow(s.size());
    gr_ -= s.size();
    std::memcpy(buf_.data() + gr_, s.data(), s.size());
  }
  // The whole text, closing the gap in place.
  std::string take() && {
    const size_t restSize = buf_.size() - gr_;
    std::memmove(buf_.data() + gl_, buf_.data() + gr_, restSize);
    buf_.resize(gl_ + restSize);
    return std::move(buf_);
  }

 private:
  void grow(size_t need) {
    const size_t restSize = buf_.size() - gr_;
    const size_t cap = std::max(buf_.size() * 2, gl_ + restSize + need + 64);
    std::string bigger(cap, '\0');
    std::memcpy(bigger.data(), buf_.data(), gl_);
    std::memcpy(bigger.data() + cap - restSize, buf_.data() + gr_, restSize);
    buf_.swap(bigger);
    gr_ = cap - restSize;
  }

  std::string buf_;
  size_t gl_ = 0;  // settled part: [0, gl_)
  size_t gr_ = 0;  // searched part: [gr_, size)
};

std::string spliced(std::string_view text, size_t at, size_t length, std::string_view with) {
  std::string out;
  out.reserve(text.size() - length + with.size());
  out.append(text.substr(0, at));
  out.append(with);
  out.append(text.substr(at + length));
  return out;
}

// Finds a search text as it is, or without regard to case without folding a copy of the text
// (callers replace in texts of megabytes): candidates are the bytes whose capital is the search
// text's first capital, each followed by a folded comparison of the rest.
class Finder {
 public:
  Finder(std::string_view search, bool ignoreCase) : search_(search), ignoreCase_(ignoreCase) {
    if (!ignoreCase_) return;
    folded_ = upper(search);
    const unsigned char first = static_cast<unsigned char>(folded_.front());
    for (unsigned c = 0; c < 256; ++c) start_[c] = upperChar(static_cast<unsigned char>(c)) == first;
  }
  size_t find(std::string_view text, size_t pos = 0) const {
    if (!ignoreCase_) return text.find(search_, pos);
    for (; pos + folded_.size() <= text.size(); ++pos)
      if (start_[static_cast<unsigned char>(text[pos])] && restEquals(text, pos)) return pos;
    return npos;
  }
  size_t rfind(std::string_view text) const {
    if (!ignoreCase_) return text.rfind(search_);
    if (text.size() < folded_.size()) return npos;
    for (size_t pos = text.size() - folded_.size() + 1; pos-- > 0;)
      if (start_[static_cast<unsigned char>(text[pos])] && restEquals(text, pos)) return pos;
    return npos;
  }

 private:
  bool restEquals(std::string_view text, size_t pos) const {
    for (size_t k = 1; k < folded_.size(); ++k)
      if (upperChar(static_cast<unsigned char>(text[pos + k])) != static_cast<unsigned char>(folded_[k])) return false;
    return true;
  }
  std::string_view search_;
  bool ignoreCase_;
  std::string folded_;
  bool start_[256] = {};
};

// Every occurrence in one pass, each search starting behind the previous replacement.
std::string replaceForward(std::string_view text, const Finder& finder, size_t searchSize, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t p = finder.find(text); p != npos; p = finder.find(text, pos)) {
    out.append(text.substr(pos, p - pos));
    out.append(with);
    pos = p + searchSize;
  }
  out.append(text.substr(pos));
  return out;
}

// Every occurrence with the search starting again at the beginning after each replacement. The
// text before the replaced occurrence held none, so the first new one cannot start before
// p - len(search) + 1: the search resumes there instead of at the beginning.
std::string replaceRestarting(std::string_view text, std::string_view foldedText, std::string_view search,
                              std::string_view with, std::string_view foldedWith, bool folded) {
  GapText g(text);
  std::optional<GapText> f;  // the folded twin that is searched when case is ignored
  if (folded) f.emplace(foldedText);
  // Replacements that hit text put back or inserted by the previous one are chained; a chain can
  // rebuild the search text for ever, so chains get a budget after which the search goes on
  // behind each insertion.
  const size_t budget = 8 * (text.size() + with.size()) + 4096;
  size_t spent = 0;
  size_t fresh = 0;  // characters at the front of the searched part that the last step put there
  bool restarting = true;
  for (;;) {
    const size_t q = (folded ? *f : g).rest().find(search);
    if (q == npos) break;
    if (q < fresh) {
      spent += with.size() + search.size();
      if (spent > budget) restarting = false;
    }
    g.settle(q);
    g.drop(search.size());
    g.insert(with);
    if (folded) {
      f->settle(q);
      f->drop(search.size());
      f->insert(foldedWith);
    }
    if (restarting) {
      const size_t back = std::min(search.size() - 1, g.settledSize());
      g.reopen(back);
      if (folded) f->reopen(back);
      fresh = back + with.size();
    } else {
      g.settle(with.size());
      if (folded) f->settle(with.size());
      fresh = 0;
    }
  }
  return std::move(g).take();
}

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
  const Finder finder(search, ignoreCase);
  if (mode == ID_StringReplaceFIRST || mode == ID_StringReplaceLAST) {
    const size_t p = mode == ID_StringReplaceFIRST ? finder.find(text) : finder.rfind(text);
    return p == npos ? std::string(text) : spliced(text, p, search.size(), with);
  }
  if (finder.find(text) == npos) return std::string(text);
  // A replacement holding the search text goes on behind itself. A one-character search that
  // the replacement does not hold can never be completed by a replacement, so restarting finds
  // exactly what one forward pass finds.
  if (search.size() == 1 || finder.find(with) != npos) return replaceForward(text, finder, search.size(), with);
  if (!ignoreCase) return replaceRestarting(text, text, search, with, with, false);
  const std::string foldedText = upper(text), foldedSearch = upper(search), foldedWith = upper(with);
  return replaceRestarting(text, foldedText, foldedSearch, with, foldedWith, true);
}

}  // namespace zrv::stavik
