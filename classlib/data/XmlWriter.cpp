// The XML writer behind cls_XMLTag.XMLDATA.
//
// The layout is the library's historical one, which update listings and package indexes are
// compared against: the header line, each tag on its own line indented by four blanks a level,
// a blank after the name and after every attribute ("<a x=\"1\" />", "<a >"), numbers and Booleans
// without quotes, dates as "yyyy-mm-dd HH:MM:SS". Declarations (SORT 2) are never written, nor
// anything behind them. Names and attribute values have "&", "<", ">" and the double quote written
// as entities, which the scanner decodes, so a value holding a quote or "<" survives the round
// trip; element text is written as it is, since the scanner does not decode it.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "classlib/data/XmlTree.h"
#include "platform/DateTime.h"

namespace zrv::stavik {
namespace {

constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";

// The characters written as entities, marked in a table: names and values are scanned for them
// byte by byte, and most hold none.
constexpr std::array<bool, 256> kMarkup = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {'&', '<', '>', '"'}) t[c] = true;
  return t;
}();

void appendEscaped(std::string& out, std::string_view s) {
  size_t from = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (!kMarkup[static_cast<unsigned char>(c)]) continue;
    out.append(s.data() + from, i - from);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += "&quot;"; break;
    }
    from = i + 1;
  }
  out.append(s.data() + from, s.size() - from);
}

void appendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  appendEscaped(out, s);
  out += "\" ";
}

void appendAttribute(std::string& out, const cls_Property& p) {
  appendEscaped(out, p.NAME());
  const Variant& v = p.value().deref();
  if (v.isArray()) {
    out.push_back('=');
    appendQuoted(out, v.toString());  // raises the platform's conversion error
    return;
  }
  switch (v.type()) {
    case VarType::String:
      out.push_back('=');
      appendQuoted(out, v.stringRef());
      return;
    case VarType::Long:
    case VarType::Integer:
      out.push_back('=');
      out += v.toString();
      out.push_back(' ');
      return;
    case VarType::Double:
    case VarType::Single: {
      std::string number = v.toString();
      for (char& c : number)
        if (c == ',') c = '.';
      out.push_back('=');
      out += number;
      out.push_back(' ');
      return;
    }
    case VarType::Boolean:
      out += v.toBool() ? "=True " : "=False ";
      return;
    case VarType::Date: {
      const datetime::Parts d = datetime::toParts(v.toDate());
      char text[32];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                    d.second);
      out.push_back('=');
      appendQuoted(out, text);
      return;
    }
    default:
      out.push_back('=');
      appendQuoted(out, v.toString());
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
      out_ += kHeader;
      out_ += eol_;
    }
    work_.push_back({Kind::Open, top, level, 1, false});
    while (!work_.empty()) {
      Work w = std::move(work_.back());
      work_.pop_back();
      switch (w.kind) {
        case Kind::Open: open(w); break;
        case Kind::Close:
          pad(w.level * 4 - 4);
          out_ += "</";
          appendEscaped(out_, w.tag->NAME());
          out_ += '>';
          out_ += eol_;
          break;
        case Kind::Next:
          if (const Ref<cls_XMLTag>& next = w.tag->NEXTTAG()) {
            // After a CONNECT the chain has no parent; otherwise ask the tag.
            work_.push_back({Kind::Open, next, w.covered ? 1 : next->LEVEL(), w.depth, w.covered});
          }
          break;
      }
    }
    return std::move(out_);
  }

 private:
  enum class Kind { Open, Close, Next };
  struct Work {
    Kind kind;
    Ref<cls_XMLTag> tag;
    int32_t level;
    int32_t depth;    // elements entered from the first tag, for the depth limit
    bool covered;     // linked by a CONNECT already (a SORT 0 ancestor or chain predecessor)
  };

  void pad(int32_t blanks) {
    if (indent_ && blanks > 0) out_.append(static_cast<size_t>(blanks), ' ');
  }

  void open(const Work& w) {
    const cls_XMLTag& tag = *w.tag;
    const int32_t sort = tag.SORT();
    if (sort == ID_Tag_Comment) return;  // neither the declaration nor what follows it
    pad(w.level * 4 - 4);
    out_.push_back('<');
    appendEscaped(out_, tag.NAME());
    out_.push_back(' ');
    if (tag.properties_) {
      for (const auto& p : tag.properties_->items()) appendAttribute(out_, *p);
    } else {
      // Packed attributes are texts.
      tag.attributes_.forEach([&](std::string_view name, std::string_view value) {
        appendEscaped(out_, name);
        out_.push_back('=');
        appendQuoted(out_, value);
      });
    }
    if (sort != ID_Tag_Normal) {
      // An empty element closes itself; any other kind ends after its attributes.
      if (sort == ID_Tag_Closed) {
        out_ += "/>";
        out_ += eol_;
      }
      work_.push_back({Kind::Next, w.tag, w.level, w.depth, w.covered});
      return;
    }
    out_.push_back('>');
    out_ += eol_;
    if (!tag.VALUE().empty()) {
      pad(w.level * 4);
      out_ += tag.VALUE();
      out_ += eol_;
    }
    // The children are re-linked to this tag before they are written, so their LEVEL is ours + 1.
    if (!w.covered) XmlTree::connect(w.tag, tag.PARENT());
    work_.push_back({Kind::Next, w.tag, w.level, w.depth, true});
    work_.push_back({Kind::Close, w.tag, w.level, w.depth, true});
    if (const auto& tags = tag.tags()) {
      const auto& items = tags->items();
      if (!items.empty() && w.depth >= cls_XMLTag::kMaxDepth) XmlTree::tooDeep();
      // Room for the children's lines at a typical length, so a long listing is not copied at
      // every doubling of the text.
      out_.reserve(out_.size() + items.size() * 64);
      work_.reserve(work_.size() + items.size());
      for (auto it = items.rbegin(); it != items.rend(); ++it)
        work_.push_back({Kind::Open, *it, w.level + 1, w.depth + 1, true});
    }
  }

  std::string out_;
  std::string_view eol_;
  bool indent_;
  std::vector<Work> work_;
};

std::string XmlTree::write(const Ref<cls_XMLTag>& top, bool header, bool cr, bool indent) {
  return Writer(cr, indent).run(top, header);
}

}  // namespace zrv::stavik
