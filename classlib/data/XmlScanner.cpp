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
#include <string>
#include <string_view>
#include <vector>

#include "classlib/core/Services.h"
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

constexpr bool isMarkup(char c) noexcept { return c == '&' || c == '<'; }

// Names and attribute values go through the internet service's HTML2TEXT, which changes only texts
// holding "&" or "<" (the scanner notes which do); the service is looked up once per parse, and
// only when needed.
class Decoder {
 public:
  // The decoded text: s itself, or the decoded form kept in buffer.
  std::string_view operator()(std::string_view s, bool markup, std::string& buffer) {
    if (!markup) return s;
    if (!html_) html_ = dispatch::get(Services::get("INTERNET"), "HTML").toObject();
    buffer = dispatch::invoke(html_, "HTML2TEXT", std::string(s)).toString();
    return buffer;
  }

 private:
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
        auto next = make<cls_XMLTag>();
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

  // Whether t_[from, to) holds "&" or "<". Asked with ever larger positions, so the next of each
  // is looked up once and kept.
  bool hasMarkup(size_t from, size_t to) {
    if (nextAmp_ < from) nextAmp_ = std::min(t_.find('&', from), n_);
    if (nextLt_ < from) nextLt_ = std::min(t_.find('<', from), n_);
    return nextAmp_ < to || nextLt_ < to;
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
        while (i + 1 < n_ && !isTagSpecial(t_[i + 1])) ++i;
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
    tag.name_ = decode_(name, name_.markup(), decoded_);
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
    packedCount_ = 0;
    scratch_.clear();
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
        while (i + 1 < n_ && !isTagSpecial(t_[i + 1])) ++i;
        if (at(i + 1) == '=' && token_.empty() && !havePending_) {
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
        const size_t end = t_.find(c, i + 1);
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

  // The pending name takes the token as its value, replacing an earlier attribute of that name.
  // Attributes stay packed until there are too many; then they go to the tag's property list.
  void assign(cls_XMLTag& tag) {
    const std::string_view value = decode_(token_.text(t_), token_.markup(), decoded_);
    bool packed = false;
    if (!tag.properties_ && fresh_) {
      // While the names begin with different characters, none can repeat an earlier one.
      const unsigned char key = XmlPacked::keyChar(pendingName_);
      if (distinct_ && packedCount_ < XmlPacked::kMaxPacked && !keys_[key]) {
        keys_.set(key);
        ++packedCount_;
        XmlPacked::add(scratch_, pendingName_, value);
        packed = true;
      } else {
        distinct_ = false;
        packed = XmlPacked::set(scratch_, pendingName_, value);
      }
      // Too many to keep packed: from here on they go to the tag's property list.
      if (!packed) {
        tag.attributes_.adopt(std::move(scratch_));
        scratch_.clear();
      }
    } else if (!tag.properties_) {
      packed = tag.attributes_.set(pendingName_, value);
    }
    if (!packed) tag.PROPERTIES()->set(pendingName_, Variant(std::string(value)));
    token_.clear();
    havePending_ = false;
    quoted_ = false;
  }

  // The content of an element whose head ended just before i, with every nested element; returns
  // the top element's result (0 when the text ends inside the content).
  int32_t readContent(const Ref<cls_XMLTag>& element, size_t i) {
    std::vector<Ref<cls_XMLTag>> open;  // the elements whose closing tag is still to come
    if (element->tags_) element->tags_->clearItems();
    open.push_back(element);
    for (;;) {
      if (!has(i)) return 0;  // the text ended inside an element: every open element answers 0
      cls_XMLTag& tag = *open.back();
      const char c = t_[i];
      if (c != '<') {
        // Content text: every white-space character is dropped, entities stay as written.
        const size_t lt = t_.find('<', i);
        const size_t end = lt == kNotFound ? n_ : lt;
        // Counted first, then written without a branch per character.
        size_t kept = 0;
        for (size_t k = i; k < end; ++k) kept += !isWhite(t_[k]);
        if (kept > 0) {
          std::string& v = tag.value_;
          const size_t before = v.size();
          v.resize(before + kept);
          char* w = v.data() + before;
          char* const last = w + kept - 1;
          for (; i < end; ++i) {
            // Every character is stored, a white one overwritten by the next; the last kept one
            // ends the writing, so nothing lands past the text.
            const char ch = t_[i];
            *w = ch;
            if (w == last && !isWhite(ch)) break;
            w += !isWhite(ch);
          }
        }
        i = end;
        continue;
      }
      const char c1 = at(i + 1);
      if (c1 == '/' && has(i + 1)) {
        const size_t gt = t_.find('>', i + 2);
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
      if (!tag.tags_) tag.tags_ = make<cls_XMLTags>();
      const Ref<cls_XMLTag>& child = tag.tags_->items_.emplace_back(make<cls_XMLTag>());
      child->parent_ = open.back();
      const size_t close = readHead(*child, i);
      if (child->sort_ == ID_Tag_Normal) open.push_back(child);
      i = close + 1;
    }
  }

  std::string_view t_;
  size_t n_;
  Decoder decode_;
  size_t nextAmp_ = 0, nextLt_ = 0;
  Slices name_, token_, pending_;
  std::string_view pendingName_;
  std::string decoded_, decodedName_;
  bool havePending_ = false, quoted_ = false;
  // The attributes of a tag that had none are packed into scratch_; while distinct_, keys_ holds
  // the first characters of their names, all different, and packedCount_ counts them.
  bool fresh_ = false, distinct_ = false;
  std::bitset<256> keys_;
  size_t packedCount_ = 0;
  std::string scratch_;
  XmlAttributeBlocks blocks_;

  // Places the packed attributes of the tag whose attributes end near `at`.
  void handOver(cls_XMLTag& tag, size_t at) {
    if (fresh_ && !tag.properties_) blocks_.place(tag.attributes_, scratch_, scratch_.size() + (n_ - std::min(at, n_)));
    scratch_.clear();
  }
};

int32_t XmlTree::parse(const Ref<cls_XMLTag>& top, std::string_view text) { return Scanner(text).run(top); }

}  // namespace zrv::stavik
