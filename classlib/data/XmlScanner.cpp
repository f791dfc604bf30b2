// The XML scanner behind cls_XMLTag.PARSE.
//
// It reads one character at a time by offset into the caller's text (no copies of the rest per
// child), so a parse is linear in the text. Elements that are open are kept on a stack of their
// own, not on the call stack; more than cls_XMLTag::kMaxDepth open elements end the parse with an
// error. The rules are the scanner's historical ones, kept because stored listings and indexes
// depend on them: text content loses every whitespace character (blanks between words too) and
// is not decoded; names and attribute values are decoded through the internet service's
// HTML2TEXT; a closing tag's name is not compared; the top-level declarations and empty elements
// of a document chain through NEXTTAG to the root.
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

[[noreturn]] void parseError(const char* what) {
  raise(err::Framework, kXmlSource, std::string("Can't parse XML file. ") + what);
}
[[noreturn]] void endOfText() { parseError("EOF"); }

// Blank, CR, LF, TAB and BS (chr 8): what the library's white-space test names.
constexpr bool isWhite(char c) noexcept { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\b'; }

// Names and attribute values go through the internet service's HTML2TEXT, which changes only texts
// holding "&" or "<"; the service is looked up once per parse, and only when needed.
class Decoder {
 public:
  std::string operator()(std::string_view s) {
    if (s.find_first_of("&<") == std::string_view::npos) return std::string(s);
    if (!html_) html_ = dispatch::get(Services::get("INTERNET"), "HTML").toObject();
    return dispatch::invoke(html_, "HTML2TEXT", std::string(s)).toString();
  }

 private:
  ObjectRef html_;
};

}  // namespace

class XmlTree::Scanner {
 public:
  explicit Scanner(std::string_view text) : t_(text), n_(text.size()) {}

  int32_t run(const Ref<cls_XMLTag>& top) {
    Ref<cls_XMLTag> cur = top;
    size_t start = 0;
    int32_t result = 0;
    for (bool first = true;; first = false) {
      const size_t close = readHead(*cur, start);
      if (cur->sort_ != ID_Tag_Normal) {
        if (first) result = position(close, start);
        // Top-level declarations and empty elements chain to what follows them: one CR, then one
        // LF is dropped; a "<" after blanks starts the next tag.
        if (!cur->parent_.isNothing()) return result;
        size_t rest = close + 1;
        if (rest < n_ && t_[rest] == '\r') ++rest;
        if (rest < n_ && t_[rest] == '\n') ++rest;
        size_t k = rest;
        while (k < n_ && t_[k] == ' ') ++k;
        if (k >= n_ || t_[k] != '<') return result;
        auto next = make<cls_XMLTag>();
        cur->next_ = next;
        cur = std::move(next);
        start = rest;
        continue;
      }
      const int32_t end = readContent(cur, start, close + 1);
      return first ? end : result;
    }
  }

 private:
  static int32_t position(size_t closeIndex, size_t start) {
    // 1-based position after the ">" in the text the tag was handed (which began at start).
    const size_t p = closeIndex - start + 2;
    return p > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(p);
  }

  char at(size_t i) const noexcept { return i < n_ ? t_[i] : '\0'; }
  bool has(size_t i) const noexcept { return i < n_; }

  // Reads "<name attributes>" from the first "<" at or after from into the tag (NAME, SORT,
  // attributes); returns the index of the ">" that ends it.
  size_t readHead(cls_XMLTag& tag, size_t from) {
    const size_t lt = t_.find('<', from);
    if (lt == std::string_view::npos) endOfText();
    size_t i = lt + 1;
    name_.clear();
    bool closingMark = false;
    char ended = 0;
    for (;; ++i) {
      if (!has(i)) endOfText();
      const char c = t_[i];
      if (c == ' ' || c == '>') {
        if (!name_.empty() || (c == '>' && closingMark)) {
          ended = c;
          break;
        }
        continue;
      }
      if ((c == '/' || c == '?') && at(i + 1) == '>' && has(i + 1)) {
        closingMark = true;
        continue;
      }
      if (isWhite(c)) continue;
      name_.push_back(c);
    }
    int32_t sort = ID_Tag_Normal;
    std::string_view name = name_;
    if (!name.empty() && name.front() == '?') {
      name.remove_prefix(1);
      sort = ID_Tag_Comment;
    }
    tag.name_ = decode_(name);
    if (closingMark && sort != ID_Tag_Comment) sort = ID_Tag_Closed;
    tag.sort_ = sort;
    if (ended == '>') return i;
    return readAttributes(tag, i + 1);
  }

  // The attributes after the blank that ended the name, up to and including ">".
  size_t readAttributes(cls_XMLTag& tag, size_t i) {
    std::string& token = token_;
    token.clear();
    std::string pending;
    bool havePending = false, quoted = false;
    char quote = 0;
    auto assign = [&] {
      if (!tag.properties_) tag.properties_ = make<cls_Propertylist>();
      tag.properties_->set(pending, Variant(decode_(token)));
      token.clear();
      pending.clear();
      havePending = false;
      quoted = false;
    };
    for (;; ++i) {
      if (!has(i)) endOfText();
      const char c = t_[i];
      if (quote != 0) {
        quoted = true;
        if (c == quote)
          quote = 0;
        else
          token.push_back(c);
        continue;
      }
      if ((c == '/' || c == '?') && has(i + 1) && t_[i + 1] == '>') continue;
      if (c == '"' || c == '\'') {
        quote = c;
        continue;
      }
      if (c == '>') {
        if (havePending) assign();
        if (i > 0 && (t_[i - 1] == '/' || t_[i - 1] == '?') && tag.sort_ == ID_Tag_Normal) tag.sort_ = ID_Tag_Closed;
        return i;
      }
      if (c == '=') {
        if (token.empty()) parseError("= without property name");
        if (havePending) parseError("Invalid property");
        pending = decode_(token);
        havePending = true;
        token.clear();
        quoted = false;
        continue;
      }
      if (c != ' ') {
        if (!isWhite(c)) token.push_back(c);
        continue;
      }
      // A blank: ends a value, unless it repeats a blank or nothing was read yet.
      if ((i > 0 && t_[i - 1] == ' ') || (token.empty() && !quoted)) continue;
      if (!havePending) parseError("Invalid property");
      assign();
    }
  }

  // The content of an element whose head ended just before i, with every nested element; returns
  // the top element's result (0 when the text ends inside the content).
  int32_t readContent(const Ref<cls_XMLTag>& element, size_t start, size_t i) {
    struct Open {
      cls_XMLTag* tag;  // owned through its parent's TAGS, or by the caller for the first
      size_t start;
    };
    std::vector<Open> open;
    if (element->tags_) element->tags_->clearItems();
    open.push_back({element.get(), start});
    for (;;) {
      if (!has(i)) return 0;  // the text ended inside an element: every open element answers 0
      cls_XMLTag& tag = *open.back().tag;
      const char c = t_[i];
      if (c != '<') {
        // Content text: every white-space character is dropped, entities stay as written.
        const size_t lt = t_.find('<', i);
        const size_t end = lt == std::string_view::npos ? n_ : lt;
        for (; i < end; ++i)
          if (!isWhite(t_[i])) tag.value_.push_back(t_[i]);
        continue;
      }
      if (at(i + 1) == '/' && has(i + 1)) {
        const size_t gt = t_.find('>', i + 2);
        if (gt == std::string_view::npos) endOfText();
        const size_t elementStart = open.back().start;
        open.pop_back();
        if (open.empty()) return position(gt, elementStart);
        i = gt + 1;
        continue;
      }
      // A child element: a fresh tag appended to this tag's TAGS, linked to it, then read. No
      // element may lie deeper than the limit, whatever its kind.
      if (open.size() >= static_cast<size_t>(cls_XMLTag::kMaxDepth)) parseError("Nesting too deep");
      auto child = make<cls_XMLTag>();
      child->parent_ = std::static_pointer_cast<cls_XMLTag>(tag.shared_from_this());
      if (!tag.tags_) tag.tags_ = make<cls_XMLTags>();
      tag.tags_->append(child);
      const size_t close = readHead(*child, i);
      if (child->sort_ == ID_Tag_Normal) open.push_back({child.get(), i});
      i = close + 1;
    }
  }

  std::string_view t_;
  size_t n_;
  Decoder decode_;
  std::string name_;
  std::string token_;
};

int32_t XmlTree::parse(const Ref<cls_XMLTag>& top, std::string_view text) { return Scanner(text).run(top); }

}  // namespace zrv::stavik
