// The XML writer behind cls_XMLTag.XMLDATA.
//
// The layout is the library's historical one, which update listings and package indexes are
// compared against: the header line, each tag on its own line indented by four blanks a level,
// a blank after the name and after every attribute ("<a x=\"1\" />", "<a >"), numbers and Booleans
// without quotes, dates as "yyyy-mm-dd HH:MM:SS". Declarations (SORT 2) are never written, nor
// anything behind them. Names and attribute values have "&", "<", ">" and the double quote written
// as entities, which the scanner decodes, so a value holding a quote or "<" survives the round
// trip; element text is written as it is, since the scanner does not decode it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/data/XmlTree.h"
#include "platform/DateTime.h"

namespace zrv::stavik {
namespace {

constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";

// The text being written: pieces are appended to a string, which grows geometrically.
class Output {
 public:
  void put(std::string_view s) { text_.append(s); }
  void put(char c) { text_.push_back(c); }
  void blanks(size_t n) { text_.append(n, ' '); }
  // Room for at most n more bytes, to be written through the pointer answered; end() tells where
  // the writing ended.
  char* extend(size_t n) {
    const size_t at = text_.size();
    text_.resize(at + n);
    return text_.data() + at;
  }
  void end(const char* p) { text_.resize(static_cast<size_t>(p - text_.data())); }
  // Room for n more bytes, so a long listing is not copied at every doubling of the text.
  void reserve(size_t n) { text_.reserve(text_.size() + n); }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

constexpr bool mustEscape(char c) noexcept { return c == '&' || c == '<' || c == '>' || c == '"'; }

// Whether an eight-byte word holds one of the characters written as entities: a byte equal to c
// turns zero in w ^ (ones * c), and a word with a zero byte keeps a high bit in
// (v - ones) & ~v & highs.
constexpr bool wordHasMarkup(uint64_t w) noexcept {
  constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  constexpr auto zeroByte = [](uint64_t v) { return (v - ones) & ~v & highs; };
  return (zeroByte(w ^ (ones * '&')) | zeroByte(w ^ (ones * '<')) | zeroByte(w ^ (ones * '>')) |
          zeroByte(w ^ (ones * '"'))) != 0;
}

// The index of the first character written as an entity, or s.size(). Names and values mostly
// hold none, so longer ones are tested eight bytes at a time (the last word overlapping the one
// before it).
size_t firstMarkup(std::string_view s) noexcept {
  const size_t n = s.size();
  size_t i = 0;
  if (n >= 8) {
    uint64_t w;
    for (; i + 8 <= n; i += 8) {
      std::memcpy(&w, s.data() + i, 8);
      if (wordHasMarkup(w)) break;
    }
    if (i + 8 > n) {
      if (i == n) return n;
      std::memcpy(&w, s.data() + n - 8, 8);
      if (!wordHasMarkup(w)) return n;
    }
  }
  for (; i < n; ++i)
    if (mustEscape(s[i])) return i;
  return n;
}

void putEscaped(Output& out, std::string_view s) {
  for (;;) {
    const size_t mark = firstMarkup(s);
    out.put(s.substr(0, mark));
    if (mark == s.size()) return;
    switch (s[mark]) {
      case '&': out.put("&amp;"); break;
      case '<': out.put("&lt;"); break;
      case '>': out.put("&gt;"); break;
      default: out.put("&quot;"); break;
    }
    s.remove_prefix(mark + 1);
  }
}

// ="value" and a blank.
void putQuoted(Output& out, std::string_view s) {
  out.put("=\"");
  putEscaped(out, s);
  out.put("\" ");
}

// =text and a blank.
void putBare(Output& out, std::string_view s) {
  out.put('=');
  out.put(s);
  out.put(' ');
}

void putAttribute(Output& out, const cls_Property& p) {
  putEscaped(out, p.NAME());
  const Variant& v = p.value().deref();
  if (v.isArray()) {
    putQuoted(out, v.toString());  // raises the platform's conversion error
    return;
  }
  switch (v.type()) {
    case VarType::String:
      putQuoted(out, v.stringRef());
      return;
    case VarType::Long:
    case VarType::Integer:
      putBare(out, v.toString());
      return;
    case VarType::Double:
    case VarType::Single: {
      std::string number = v.toString();
      std::replace(number.begin(), number.end(), ',', '.');
      putBare(out, number);
      return;
    }
    case VarType::Boolean:
      out.put(v.toBool() ? "=True " : "=False ");
      return;
    case VarType::Date: {
      const datetime::Parts d = datetime::toParts(v.toDate());
      char text[32];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                    d.second);
      putQuoted(out, text);
      return;
    }
    default:
      putQuoted(out, v.toString());
      return;
  }
}

}  // namespace

class XmlTree::Writer {
 public:
  Writer(bool cr, bool indent) : eol_(cr ? "\r\n" : ""), indent_(indent) {}

  std::string run(const Ref<cls_XMLTag>& top, bool header) {
    if (top->SORT() == ID_Tag_Comment) return std::string();
    const int32_t level = top->LEVEL();
    if (level == 1 && header) {
      pad(level * 4 - 4);
      out_.put(kHeader);
      out_.put(eol_);
    }
    work_.push_back({Kind::Open, top, level, 1, false});
    while (!work_.empty()) {
      Work w = std::move(work_.back());
      work_.pop_back();
      switch (w.kind) {
        case Kind::Open: open(w); break;
        case Kind::Close:
          pad(w.level * 4 - 4);
          out_.put("</");
          putEscaped(out_, w.tag->NAME());
          out_.put('>');
          out_.put(eol_);
          break;
        case Kind::Children: {
          // One child at a time, taken from the list when its turn comes.
          const auto& list = w.tag->tags();
          if (!list || w.index >= list->items().size()) break;
          Ref<cls_XMLTag> child = list->items()[w.index];
          work_.push_back({Kind::Children, std::move(w.tag), w.level, w.depth, true, w.index + 1});
          work_.push_back({Kind::Open, std::move(child), w.level + 1, w.depth + 1, true});
          break;
        }
        case Kind::Next:
          if (const Ref<cls_XMLTag>& next = w.tag->NEXTTAG()) {
            // After a CONNECT the chain has no parent; otherwise ask the tag.
            work_.push_back({Kind::Open, next, w.covered ? 1 : next->LEVEL(), w.depth, w.covered});
          }
          break;
      }
    }
    return out_.take();
  }

 private:
  enum class Kind { Open, Close, Next, Children };
  struct Work {
    Kind kind;
    Ref<cls_XMLTag> tag;
    int32_t level;
    int32_t depth;     // elements entered from the first tag, for the depth limit
    bool covered;      // linked by a CONNECT already (a SORT 0 ancestor or chain predecessor)
    size_t index = 0;  // Children: the next child to write
  };

  void pad(int32_t blanks) {
    if (indent_ && blanks > 0) out_.blanks(static_cast<size_t>(blanks));
  }

  void open(const Work& w) {
    const cls_XMLTag& tag = *w.tag;
    const int32_t sort = tag.SORT();
    if (sort == ID_Tag_Comment) return;  // neither the declaration nor what follows it
    pad(w.level * 4 - 4);
    out_.put('<');
    putEscaped(out_, tag.NAME());
    out_.put(' ');
    if (tag.properties_) {
      for (const auto& p : tag.properties_->items()) putAttribute(out_, *p);
    } else {
      putPacked(tag.attributes_);
    }
    if (sort != ID_Tag_Normal) {
      // An empty element closes itself; any other kind ends after its attributes.
      if (sort == ID_Tag_Closed) {
        out_.put("/>");
        out_.put(eol_);
      }
      work_.push_back({Kind::Next, w.tag, w.level, w.depth, w.covered});
      return;
    }
    out_.put('>');
    out_.put(eol_);
    if (!tag.VALUE().empty()) {
      pad(w.level * 4);
      out_.put(tag.VALUE());
      out_.put(eol_);
    }
    // The children are re-linked to this tag before they are written, so their LEVEL is ours + 1.
    if (!w.covered) XmlTree::connect(w.tag, tag.PARENT());
    work_.push_back({Kind::Next, w.tag, w.level, w.depth, true});
    work_.push_back({Kind::Close, w.tag, w.level, w.depth, true});
    if (const auto& tags = tag.tags(); tags && !tags->items().empty()) {
      if (w.depth >= cls_XMLTag::kMaxDepth) XmlTree::tooDeep();
      // Room for the children's lines at a typical length.
      out_.reserve(tags->items().size() * 64);
      work_.push_back({Kind::Children, w.tag, w.level, w.depth, true, 0});
    }
  }

  // Packed attributes are texts, each written as name="value" and a blank. Mostly none of them
  // holds a character to be written as an entity, which one test of the packed text shows (a
  // length that happens to be such a character only sends it the long way); then they are copied
  // straight in. Each attribute adds four characters and takes at least two length bytes in the
  // packed text, so twice its size is room enough.
  void putPacked(const XmlAttributes& attributes) {
    const std::string_view packed = attributes.packed();
    if (firstMarkup(packed) != packed.size()) {
      attributes.forEach([&](std::string_view name, std::string_view value) {
        putEscaped(out_, name);
        putQuoted(out_, value);
      });
      return;
    }
    char* p = out_.extend(2 * packed.size());
    attributes.forEach([&](std::string_view name, std::string_view value) {
      p = std::copy(name.begin(), name.end(), p);
      *p++ = '=';
      *p++ = '"';
      p = std::copy(value.begin(), value.end(), p);
      *p++ = '"';
      *p++ = ' ';
    });
    out_.end(p);
  }

  Output out_;
  std::string_view eol_;
  bool indent_;
  std::vector<Work> work_;
};

std::string XmlTree::write(const Ref<cls_XMLTag>& top, bool header, bool cr, bool indent) {
  return Writer(cr, indent).run(top, header);
}

std::string cls_XMLTag::escaped(std::string_view pText) {
  Output out;
  putEscaped(out, pText);
  return out.take();
}

}  // namespace zrv::stavik
