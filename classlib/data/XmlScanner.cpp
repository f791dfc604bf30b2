// The XML scanner behind cls_XMLTag.PARSE.
//
// It reads by offset into the caller's text (no copies of the rest per child), so a parse is
// linear in the text. Elements that are open are kept on a stack of their own, not on the call
// stack; more than cls_XMLTag::kMaxDepth open elements end the parse with an error. The rules are
// the scanner's historical ones, kept because stored listings and indexes depend on them: text
// content loses every whitespace character (blanks between words too) and is not decoded; names
// and attribute values are decoded through the internet service's HTML2TEXT; a closing tag's
// name is not compared; the top-level declarations and empty elements of a document chain
// through NEXTTAG to the root.
//
// Documents written by other programs are read too: a tab or line end separates a name from the
// attributes and the attributes from each other as a blank does; comments and a document type
// before, between and after the top-level tags are passed over, as are comments and processing
// instructions inside elements; any run of white space (blank lines included) lies between the
// top-level tags. What XMLDATA writes reads as before, since it writes none of these, except
// where code made names or text that never came back whole anyway: a name holding a tab, line
// end or quote, a blank name or one beginning with "!" or "?", element text holding "<".
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "classlib/core/Services.h"
#include "classlib/data/XmlArena.h"
#include "classlib/data/XmlTree.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

namespace zrv::stavik {
namespace {

constexpr const char* kXmlSource = "XML.PARSE";
constexpr size_t kNotFound = std::string_view::npos;

[[noreturn]] void parseError(const char* what) {
  raise(err::Framework, kXmlSource, std::string("Can't parse XML file. ") + what);
}
[[noreturn]] void endOfText() { parseError("EOF"); }

// Blank, CR, LF, TAB and BS (chr 8): what the library's white-space test names. Text content
// loses all of them; inside a tag BS is dropped and the others separate.
constexpr bool isWhite(char c) noexcept { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\b'; }
constexpr bool isSeparator(char c) noexcept { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// The characters with a rule of their own inside a tag, and the two that make a text need
// decoding; runs of all others are taken at once.
constexpr std::array<bool, 256> kTagSpecial = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {' ', '\r', '\n', '\t', '\b', '/', '?', '"', '\'', '>', '=', '<', '&'}) t[c] = true;
  return t;
}();
constexpr bool isTagSpecial(char c) noexcept { return kTagSpecial[static_cast<unsigned char>(c)]; }

#ifdef __SSE2__
// Of the 16 characters at p: bit k of `white` is set where p[k] is white, bit k of `lt` where it
// is "<".
struct Marks16 {
  unsigned white, lt;
};
inline Marks16 marks16(const char* p) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const __m128i white = _mm_or_si128(_mm_or_si128(_mm_or_si128(is(' '), is('\r')), _mm_or_si128(is('\n'), is('\t'))), is('\b'));
  return {static_cast<unsigned>(_mm_movemask_epi8(white)), static_cast<unsigned>(_mm_movemask_epi8(is('<')))};
}
#endif

constexpr bool isMarkup(char c) noexcept { return c == '&' || c == '<'; }

// Names and attribute values go through the internet service's HTML2TEXT, which changes only texts
// holding "&" or "<" (the scanner notes which do); the service is looked up once per parse, and
// only when needed.
class Decoder {
 public:
  // The decoded text: s itself, or the decoded form kept in buffer.
  std::string_view operator()(std::string_view s, bool markup, std::string& buffer) {
    return markup ? decode(s, buffer) : s;
  }

 private:
  std::string_view decode(std::string_view s, std::string& buffer) {
    if (!html_) html_ = dispatch::get(Services::get("INTERNET"), "HTML").toObject();
    buffer = dispatch::invoke(html_, "HTML2TEXT", std::string(s)).toString();
    return buffer;
  }

  ObjectRef html_;
};

// A name or value being read: the pieces of the text it is made of. Mostly that is one
// contiguous piece, which is then used where it lies; pieces that are not adjacent (a value
// with a quoted and an unquoted part, a name with a backspace inside) are copied together.
class Slices {
 public:
  void clear() noexcept {
    begin_ = end_ = 0;
    joined_ = false;
    markup_ = false;
  }
  bool empty() const noexcept { return joined_ ? buffer_.empty() : begin_ == end_; }
  // Whether a piece holds "&" or "<", as the one who added it said.
  bool markup() const noexcept { return markup_; }
  void add(std::string_view text, size_t from, size_t to, bool markup) {
    if (from == to) return;
    markup_ |= markup;
    if (!joined_) {
      if (begin_ == end_) {
        begin_ = from;
        end_ = to;
        return;
      }
      if (from == end_) {
        end_ = to;
        return;
      }
      buffer_.assign(text.substr(begin_, end_ - begin_));
      joined_ = true;
    }
    buffer_.append(text.substr(from, to - from));
  }
  std::string_view text(std::string_view text) const noexcept {
    return joined_ ? std::string_view(buffer_) : text.substr(begin_, end_ - begin_);
  }

 private:
  size_t begin_ = 0, end_ = 0;
  bool joined_ = false, markup_ = false;
  std::string buffer_;
};

}  // namespace

class XmlTree::Scanner {
 public:
  explicit Scanner(std::string_view text) : t_(text), n_(text.size()) {}

  int32_t run(const Ref<cls_XMLTag>& top) {
    Ref<cls_XMLTag> cur = top;
    size_t lt = firstTag(0);
    int32_t result = 0;
    for (bool first = true;; first = false) {
      const size_t close = readHead(*cur, lt);
      if (cur->sort_ != ID_Tag_Normal) {
        if (first) result = position(close);
        // Top-level declarations and empty elements chain to the tag that follows them.
        if (!cur->parent_.isNothing()) return result;
        lt = nextTopLevelTag(close + 1);
        if (lt == kNotFound) return result;
        auto next = arena_.make<cls_XMLTag>(n_ - lt);
        cur->next_ = next;
        cur = std::move(next);
        continue;
      }
      const int32_t end = readContent(cur, close + 1);
      return first ? end : result;
    }
  }

 private:
  static int32_t position(size_t closeIndex) {
    // 1-based position after the ">".
    const size_t p = closeIndex + 2;
    return p > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(p);
  }

  char at(size_t i) const noexcept { return i < n_ ? t_[i] : '\0'; }
  bool has(size_t i) const noexcept { return i < n_; }
  bool startsWith(size_t i, std::string_view s) const noexcept { return t_.substr(i).starts_with(s); }

  // Whether t_[from, to) holds "&" or "<". Names and values are mostly short: sixteen
  // characters are looked at in one step.
  bool hasMarkup(size_t from, size_t to) const noexcept {
#ifdef __SSE2__
    for (; from < to && from + 16 <= n_; from += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t_.data() + from));
      auto mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<')))));
      if (to - from < 16) mask &= (1u << (to - from)) - 1;
      if (mask) return true;
    }
#endif
    for (; from < to; ++from)
      if (isMarkup(t_[from])) return true;
    return false;
  }

  // The index of the first character at or after from that has a rule of its own inside a tag
  // (isTagSpecial), or n_.
  size_t runEnd(size_t from) const noexcept {
#ifdef __SSE2__
    // All of them lie below 0x40: "<=>?" are the four that end in 0x3C-0x3F, BS and TAB 0x08 and
    // 0x09, "&" and the apostrophe 0x26 and 0x27; LF, CR, blank, quote and "/" are compared one by one.
    for (; from + 16 <= n_; from += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t_.data() + from));
      auto is = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
      const __m128i or1 = _mm_or_si128(v, _mm_set1_epi8(1));
      const __m128i pairs = _mm_or_si128(_mm_or_si128(is(_mm_or_si128(v, _mm_set1_epi8(3)), 0x3F), is(or1, 0x09)), is(or1, 0x27));
      const __m128i single = _mm_or_si128(_mm_or_si128(is(v, '\n'), is(v, '\r')), _mm_or_si128(_mm_or_si128(is(v, ' '), is(v, '"')), is(v, '/')));
      if (const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(pairs, single))))
        return from + static_cast<unsigned>(__builtin_ctz(m));
    }
#endif
    while (from < n_ && !isTagSpecial(t_[from])) ++from;
    return from;
  }

  // The index of the first c at or after from, or npos. Most searches end within a few
  // characters (the ">" of a closing tag, the quote that ends a value): the first sixteen are
  // looked at in place.
  size_t findChar(char c, size_t from) const noexcept {
#ifdef __SSE2__
    if (from + 16 <= n_) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t_.data() + from));
      if (const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))))
        return from + static_cast<unsigned>(__builtin_ctz(m));
      from += 16;
    }
#endif
    if (from >= n_) return kNotFound;
    const void* found = std::memchr(t_.data() + from, c, n_ - from);
    return found ? static_cast<size_t>(static_cast<const char*>(found) - t_.data()) : kNotFound;
  }

  // What may stand between tags without being one: "<!-- -->" anywhere, "<!DOCTYPE ...>" at the
  // top. Answers the index after it, npos when it is none, or n_ + 1 when the text ends inside.
  size_t skipComment(size_t lt) const {
    if (!startsWith(lt, "<!--")) return kNotFound;
    const size_t end = t_.find("-->", lt + 4);
    return end == kNotFound ? n_ + 1 : end + 3;
  }
  size_t skipDocumentType(size_t lt) const {
    if (!startsWith(lt, "<!DOCTYPE")) return kNotFound;
    // Its internal subset in "[...]" holds declarations with ">" of their own, and quoted texts
    // may hold any of these characters.
    bool subset = false;
    for (size_t i = lt + 9; i < n_; ++i) {
      const char c = t_[i];
      if (c == '"' || c == '\'') {
        i = t_.find(c, i + 1);
        if (i == kNotFound) break;
      } else if (c == '[') {
        subset = true;
      } else if (c == ']') {
        subset = false;
      } else if (c == '>' && !subset) {
        return i + 1;
      }
    }
    return n_ + 1;
  }
  size_t skipTopLevel(size_t lt) const {
    const size_t after = skipComment(lt);
    return after != kNotFound ? after : skipDocumentType(lt);
  }

  // The "<" of the document's first tag: text before it is skipped, and so are comments and a
  // document type.
  size_t firstTag(size_t from) const {
    for (;;) {
      const size_t lt = t_.find('<', from);
      if (lt == kNotFound) endOfText();
      const size_t after = skipTopLevel(lt);
      if (after == kNotFound) return lt;
      if (after > n_) endOfText();
      from = after;
    }
  }

  // After a top-level tag: the "<" of the tag that follows it across white space, comments and a
  // document type, or npos when text or the end of the text comes first.
  size_t nextTopLevelTag(size_t i) const {
    for (;;) {
      while (i < n_ && isSeparator(t_[i])) ++i;
      if (i >= n_ || t_[i] != '<') return kNotFound;
      const size_t after = skipTopLevel(i);
      if (after == kNotFound) return i;
      if (after > n_) endOfText();
      i = after;
    }
  }

  // Reads "<name attributes>" starting at the "<" at lt into the tag (NAME, SORT, attributes);
  // returns the index of the ">" that ends it.
  size_t readHead(cls_XMLTag& tag, size_t lt) {
    size_t i = lt + 1;
    name_.clear();
    bool closingMark = false;
    char ended = 0;
    for (;; ++i) {
      if (!has(i)) endOfText();
      const char c = t_[i];
      if (!isTagSpecial(c)) {
        const size_t from = i;
        i = runEnd(i + 1) - 1;
        name_.add(t_, from, i + 1, false);
        continue;
      }
      if (c == '>' || isSeparator(c)) {
        if (!name_.empty() || (c == '>' && closingMark)) {
          ended = c;
          break;
        }
        continue;
      }
      if ((c == '/' || c == '?') && has(i + 1) && t_[i + 1] == '>') {
        closingMark = true;
        continue;
      }
      if (c == '\b') continue;
      name_.add(t_, i, i + 1, isMarkup(c));
    }
    int32_t sort = ID_Tag_Normal;
    std::string_view name = name_.text(t_);
    if (!name.empty() && name.front() == '?') {
      name.remove_prefix(1);
      sort = ID_Tag_Comment;
    }
    // Most names need no decoding: they are taken as they lie, without a call.
    if (name_.markup())
      tag.name_ = decode_(name, true, decoded_);
    else
      tag.name_.assign(name.data(), name.size());
    if (closingMark && sort != ID_Tag_Comment) sort = ID_Tag_Closed;
    tag.sort_ = sort;
    if (ended == '>') return i;
    return readAttributes(tag, i + 1);
  }

  // The attributes after the separator that ended the name, up to and including ">".
  size_t readAttributes(cls_XMLTag& tag, size_t i) {
    token_.clear();
    havePending_ = false;
    quoted_ = false;
    // A fresh tag's attributes are packed in a scratch text and placed in one piece, also when an
    // error ends the parse: what was read before it stays with the tag.
    fresh_ = !tag.properties_ && tag.attributes_.empty();
    distinct_ = fresh_;
    keys_.reset();
    summed_ = false;
    packedCount_ = 0;
    packedLength_ = 0;
    try {
      i = scanAttributes(tag, i);
    } catch (...) {
      handOver(tag, i);
      throw;
    }
    handOver(tag, i);
    if ((t_[i - 1] == '/' || t_[i - 1] == '?') && tag.sort_ == ID_Tag_Normal) tag.sort_ = ID_Tag_Closed;
    return i;
  }

  size_t scanAttributes(cls_XMLTag& tag, size_t i) {
    for (;; ++i) {
      if (!has(i)) endOfText();
      const char c = t_[i];
      if (!isTagSpecial(c)) {
        const size_t from = i;
        i = runEnd(i + 1) - 1;
        if (at(i + 1) == '=' && token_.empty() && !havePending_) {
          // The common form, name="value" followed by a separator or the end of the tag, is read
          // at once: the closing quote is searched for, and the attribute set as the steps below
          // would set it when they reach what follows the value.
          if (const size_t end = quotedValueEnd(i + 2); end != kNotFound) {
            put(tag, t_.substr(from, i + 1 - from), t_.substr(i + 3, end - i - 3), hasMarkup(i + 3, end));
            quoted_ = false;
            // Nothing is pending now, so the separators that follow are passed over.
            for (i = end; i + 1 < n_ && isSeparator(t_[i + 1]);) ++i;
            continue;
          }
          // "name=": the name is complete, the "=" is taken here.
          pending_.clear();
          pending_.add(t_, from, i + 1, false);
          pendingName_ = pending_.text(t_);
          havePending_ = true;
          quoted_ = false;
          ++i;
          continue;
        }
        token_.add(t_, from, i + 1, false);
        continue;
      }
      if ((c == '/' || c == '?') && has(i + 1) && t_[i + 1] == '>') continue;
      if (c == '"' || c == '\'') {
        // A quoted run: everything up to the same quote belongs to the token.
        const size_t end = findChar(c, i + 1);
        if (end == kNotFound) endOfText();
        token_.add(t_, i + 1, end, hasMarkup(i + 1, end));
        quoted_ = true;
        i = end;
        continue;
      }
      if (c == '>') {
        if (havePending_) assign(tag);
        return i;
      }
      if (c == '=') {
        if (token_.empty()) parseError("= without property name");
        if (havePending_) parseError("Invalid property");
        std::swap(pending_, token_);
        pendingName_ = decode_(pending_.text(t_), pending_.markup(), decodedName_);
        havePending_ = true;
        token_.clear();
        quoted_ = false;
        continue;
      }
      if (!isSeparator(c)) {
        if (c != '\b') token_.add(t_, i, i + 1, isMarkup(c));
        continue;
      }
      // A separator: ends a value, unless it repeats one or nothing was read yet.
      if (isSeparator(t_[i - 1]) || (token_.empty() && !quoted_)) continue;
      if (!havePending_) parseError("Invalid property");
      assign(tag);
    }
  }

  // When a quoted value begins at q and the attribute ends right after its closing quote (a
  // separator, ">", or "/>" and "?>"), the index of that quote; else npos.
  size_t quotedValueEnd(size_t q) const noexcept {
    if (q >= n_ || (t_[q] != '"' && t_[q] != '\'')) return kNotFound;
    const size_t end = findChar(t_[q], q + 1);
    if (end == kNotFound) return kNotFound;
    const char after = at(end + 1);
    if (isSeparator(after) || after == '>' || ((after == '/' || after == '?') && at(end + 2) == '>')) return end;
    return kNotFound;
  }

  // The pending name takes the token as its value.
  void assign(cls_XMLTag& tag) {
    put(tag, pendingName_, token_.text(t_), token_.markup());
    token_.clear();
    havePending_ = false;
    quoted_ = false;
  }

  // Sets an attribute, replacing an earlier one of that name (whose text needs no decoding).
  // Attributes stay packed until there are too many; then they go to the tag's property list.
  void put(cls_XMLTag& tag, std::string_view name, std::string_view raw, bool markup) {
    const std::string_view value = markup ? decode_(raw, true, decoded_) : raw;
    bool packed = false;
    if (!tag.properties_ && fresh_) {
      if (distinct_ && packedCount_ < XmlPacked::kMaxPacked && isNewName(name)) {
        ++packedCount_;
        pack(name, value);
        packed = true;
      } else {
        distinct_ = false;
        std::string changed(packedText());
        packed = XmlPacked::set(changed, name, value);
        if (packed) {
          packedLength_ = 0;
          pack(changed);
        }
      }
      // Too many to keep packed: from here on they go to the tag's property list.
      if (!packed) {
        tag.attributes_.adopt(std::string(packedText()));
        packedLength_ = 0;
      }
    } else if (!tag.properties_) {
      packed = tag.attributes_.set(name, value);
    }
    if (!packed) tag.PROPERTIES()->set(name, Variant(std::string(value)));
  }

  // Whether a name to be packed is none of those packed already, as far as their keys tell.
  // While the first characters differ, they are all that is looked at; once two are alike, the
  // sums over the names are taken too (for the earlier names then).
  bool isNewName(std::string_view name) {
    const unsigned char first = XmlPacked::keyChar(name);
    bool isNew = !keys_[first];
    if (!isNew || summed_) {
      if (!summed_) {
        summed_ = true;
        sums_.reset();
        for (XmlPacked::Cursor c{packedText()}; !c.done(); c.next()) sums_.set(XmlPacked::key(c.next()));
      }
      const unsigned char sum = XmlPacked::key(name);
      isNew = isNew || !sums_[sum];
      sums_.set(sum);
    }
    keys_.set(first);
    return isNew;
  }

  // Content text from i up to the next "<" or the end of the text, appended to v without its
  // white-space characters (entities stay as written); answers where it ended. Text between
  // tags is mostly white space alone, which is only looked at.
  size_t readText(std::string& v, size_t i) {
    size_t kept = 0;  // characters kept in text_
#ifdef __SSE2__
    // Sixteen characters at a time, while the text holds 32 from the start of a block: each run
    // of kept characters is moved by one copy of 16, read from inside those 32 and written where
    // text_ has room for them.
    const char* const base = t_.data();
    while (i + 32 <= n_) {
      const Marks16 m = marks16(base + i);
      const unsigned length = m.lt ? static_cast<unsigned>(__builtin_ctz(m.lt)) : 16;
      const unsigned all = (1u << length) - 1;
      const unsigned white = m.white & all;
      if (white != all) {
        if (text_.size() < kept + 32) text_.resize(std::max<size_t>(kept + 32, 2 * text_.size()));
        char* w = text_.data() + kept;
        const char* const from = base + i;
        unsigned start = 0;
        for (unsigned rest = white; rest; rest &= rest - 1) {
          const auto pos = static_cast<unsigned>(__builtin_ctz(rest));
          std::memcpy(w, from + start, 16);
          w += pos - start;
          start = pos + 1;
        }
        std::memcpy(w, from + start, 16);
        w += length - start;
        kept = static_cast<size_t>(w - text_.data());
      }
      i += length;
      if (m.lt) {
        v.append(text_.data(), kept);
        return i;
      }
    }
#endif
    for (; i < n_ && t_[i] != '<'; ++i) {
      if (isWhite(t_[i])) continue;
      if (text_.size() <= kept) text_.resize(std::max<size_t>(kept + 32, 2 * text_.size()));
      text_[kept++] = t_[i];
    }
    v.append(text_.data(), kept);
    return i;
  }

  // The content of an element whose head ended just before i, with every nested element; returns
  // the top element's result (0 when the text ends inside the content).
  int32_t readContent(const Ref<cls_XMLTag>& element, size_t i) {
    // The elements whose closing tag is still to come, by the references that hold them: each
    // but the first lies in the child list of the one before it, which gains no children while
    // it is not the last.
    std::vector<const Ref<cls_XMLTag>*> open;
    open.reserve(16);
    if (element->tags_) element->tags_->clearItems();
    open.push_back(&element);
    for (;;) {
      if (!has(i)) return 0;  // the text ended inside an element: every open element answers 0
      cls_XMLTag& tag = **open.back();
      const char c = t_[i];
      if (c != '<') {
        i = readText(tag.value_, i);
        continue;
      }
      const char c1 = at(i + 1);
      if (c1 == '/' && has(i + 1)) {
        const size_t gt = findChar('>', i + 2);
        if (gt == kNotFound) endOfText();
        open.pop_back();
        if (open.empty()) return position(gt);
        i = gt + 1;
        continue;
      }
      // Comments and processing instructions are no children; the text may end inside them.
      if (c1 == '?') {
        const size_t end = t_.find("?>", i + 1);
        if (end == kNotFound) return 0;
        i = end + 2;
        continue;
      }
      if (c1 == '!') {
        const size_t end = skipComment(i);
        if (end > n_ && end != kNotFound) return 0;
        if (end != kNotFound) {
          i = end;
          continue;
        }
      }
      // A child element: a fresh tag appended to this tag's TAGS, linked to it, then read. No
      // element may lie deeper than the limit, whatever its kind.
      if (open.size() >= static_cast<size_t>(cls_XMLTag::kMaxDepth)) parseError("Nesting too deep");
      if (!tag.tags_) tag.tags_ = arena_.make<cls_XMLTags>(n_ - i);
      const Ref<cls_XMLTag>& child = tag.tags_->items_.emplace_back(arena_.make<cls_XMLTag>(n_ - i));
      child->parent_ = *open.back();
      const size_t close = readHead(*child, i);
      if (child->sort_ == ID_Tag_Normal) open.push_back(&child);
      i = close + 1;
    }
  }

  std::string_view t_;
  size_t n_;
  Decoder decode_;
  Slices name_, token_, pending_;
  std::string_view pendingName_;
  std::string decoded_, decodedName_;
  std::string text_;  // content text without its white space, as it is read
  bool havePending_ = false, quoted_ = false;
  // The attributes of a tag that had none are packed into the first packedLength_ characters of
  // scratch_ (which only grows; see pack()); while distinct_, their names are all different,
  // keys_ holds their first characters (and, once summed_, sums_ the sums over them; see
  // isNewName), and packedCount_ counts them.
  bool fresh_ = false, distinct_ = false, summed_ = false;
  std::bitset<256> keys_, sums_;
  size_t packedCount_ = 0;
  std::string scratch_;
  size_t packedLength_ = 0;
  XmlAttributeBlocks blocks_;
  XmlArena arena_;

  std::string_view packedText() const noexcept { return {scratch_.data(), packedLength_}; }

  // Appends an attribute to the packed ones (as XmlPacked::add), or a packed text. The texts
  // are mostly a few characters that lie in the document, so they are copied in pieces of 16
  // characters where the document and scratch_ have that many: a copy without a call.
  void pack(std::string_view name, std::string_view value) {
    char* w = reserve(name.size() + value.size() + 2 * 10);
    w = putLength(w, name.size());
    w = putText(w, name);
    w = putLength(w, value.size());
    w = putText(w, value);
    packedLength_ = static_cast<size_t>(w - scratch_.data());
  }
  void pack(std::string_view text) {
    char* w = putText(reserve(text.size()), text);
    packedLength_ = static_cast<size_t>(w - scratch_.data());
  }
  char* reserve(size_t more) {
    const size_t need = packedLength_ + more + kSlack;
    if (scratch_.size() < need) scratch_.resize(std::max(need, 2 * scratch_.size()));
    return scratch_.data() + packedLength_;
  }
  static char* putLength(char* w, size_t length) noexcept {
    // 7-bit groups, lowest first.
    while (length >= 0x80) {
      *w++ = static_cast<char>((length & 0x7F) | 0x80);
      length >>= 7;
    }
    *w++ = static_cast<char>(length);
    return w;
  }
  char* putText(char* w, std::string_view text) const noexcept {
    const char* from = text.data();
    // The offset in the document; texts elsewhere (decoded ones) give one past its end.
    const uintptr_t at = reinterpret_cast<uintptr_t>(from) - reinterpret_cast<uintptr_t>(t_.data());
    if (text.size() <= kSlack && n_ >= kSlack && at <= n_ - kSlack)
      std::memcpy(w, from, kSlack);
    else
      std::memcpy(w, from, text.size());
    return w + text.size();
  }
  static constexpr size_t kSlack = 16;

  // Places the packed attributes of the tag whose attributes end near `at`.
  void handOver(cls_XMLTag& tag, size_t at) {
    if (fresh_ && !tag.properties_) blocks_.place(tag.attributes_, packedText(), packedLength_ + (n_ - std::min(at, n_)));
    packedLength_ = 0;
  }
};

int32_t XmlTree::parse(const Ref<cls_XMLTag>& top, std::string_view text) { return Scanner(text).run(top); }

}  // namespace zrv::stavik
