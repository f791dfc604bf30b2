/*
 * Turns ZRVFORM text into a FormDescription tree and such a tree back into text. Reading goes
 * through one FormReader: read() takes the header line first, then hands Begin lines to readBegin
 * and property lines to readProperty, with a stack of open blocks telling where each result
 * belongs. Values are told apart by their first characters or by the word before a parenthesis,
 * and a fault met while parsing throws FormDescriptionError with the current line number. Writing
 * walks the tree recursively and appends to one string; it shares the reader's name, index, depth
 * and font limits and throws std::invalid_argument when one is broken.
 */
#include "platform/forms/FormDescription.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "platform/Text.h"

namespace zrv::forms {

FormDescriptionError::FormDescriptionError(int line, const std::string& message)
    : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message), line_(line) {}

// Linear search that returns the first match. The pointer goes into this node's properties, so it
// is valid only until that vector changes.
const PropertyValue* FormNode::find(std::string_view property) const {
  for (const FormProperty& p : properties)
    if (equalsNoCase(p.name, property)) return &p.value;
  return nullptr;
}

namespace {

constexpr size_t kFormIdentMax = 255;
// Inclusive, and applied both when reading and when writing an index.
constexpr int32_t kFormIndexMax = 32767;
constexpr std::string_view kFormMagic = "ZRVFORM";

// ASCII letters, digits and underscores, starting with a letter, at most 255 characters. The
// ranges are spelled out so that the locale has no say. Names are written without quoting, which
// works because blanks, '=', quotes and parentheses can't occur in them.
bool isFormIdent(std::string_view s) {
  if (s.empty() || s.size() > kFormIdentMax) return false;
  const auto c0 = static_cast<unsigned char>(s[0]);
  if (!((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z'))) return false;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// A class is a name, or a library and a name joined by a dot.
bool isFormClass(std::string_view s) {
  // Splits at the first dot only. In "a.b.c" the second part is "b.c", which isFormIdent refuses
  // because of its dot.
  const size_t dot = s.find('.');
  if (dot == std::string_view::npos) return isFormIdent(s);
  return isFormIdent(s.substr(0, dot)) && isFormIdent(s.substr(dot + 1));
}

bool isFormRootClass(std::string_view s) {
  return equalsNoCase(s, "Form") || equalsNoCase(s, "MDIForm") || equalsNoCase(s, "UserControl");
}

// Used by readFont and by the writer, so both hold a font to the same ranges. The limits are
// inclusive, except that a size of 0 is refused.
bool fontInRange(const FontDesc& f) {
  return std::isfinite(f.size) && f.size > 0 && f.size <= 2048 && f.weight >= 0 && f.weight <= 1000 &&
         f.charset >= 0 && f.charset <= 255;
}

// Parser for one text. Position, counters and name tables are never reset, so an object serves for
// a single read(). It keeps only a view of the text, which must outlive the reader; the tree gets
// its own copies of the strings.
class FormReader {
 public:
  explicit FormReader(std::string_view text) : text_(text) {}

  FormDescription read() {
    if (text_.size() > kFormDescMaxBytes) throw FormDescriptionError(0, "description larger than 16 MiB");
    FormDescription d;
    std::string_view line;
    // The header must be the very first line, since blank lines and comments are skipped only in
    // the loop below.
    if (!nextLine(line)) fail("empty description");
    readHeader(line, d);
    // Path from the root to the innermost open block. The pointers stay valid while children are
    // added: a children vector can only grow when its owner is the innermost block, and by then
    // the earlier siblings that might move have been popped.
    std::vector<FormNode*> open;
    bool rootDone = false;
    while (nextLine(line)) {
      if (line.empty() || line[0] == '\'') continue;
      if (rootDone) fail("text after the form's End");
      // The word ends at a blank or '=', so "Begin=1" and "Begin = 1" both give "Begin" here, and
      // the test on what follows makes them properties.
      const std::string_view word = line.substr(0, line.find_first_of(" \t="));
      const std::string_view after = trim(line.substr(word.size()));
      if (equalsNoCase(word, "Begin") && !after.empty() && after[0] != '=') {
        FormNode& n = open.empty() ? d.root : open.back()->children.emplace_back();
        readBegin(line.substr(word.size()), n, open.empty());
        seenRoot_ = true;
        open.push_back(&n);
        // Pushed and popped together with open, so that seen_.back() belongs to open.back().
        seen_.emplace_back();
        // Checked after the push: 32 open blocks pass, the 33rd fails. appendFormNode allows the
        // same depth, counting from 0.
        if (open.size() > static_cast<size_t>(kFormDescMaxDepth)) fail("nesting deeper than 32 levels");
      } else if (equalsNoCase(line, "End")) {
        if (open.empty()) fail("End without Begin");
        open.pop_back();
        seen_.pop_back();
        // True once the root itself is closed. From then on only blank lines and comments may
        // follow, so a second root can't overwrite d.root.
        rootDone = open.empty();
      } else {
        if (open.empty()) fail("property outside a Begin ... End block");
        readProperty(line, *open.back());
      }
    }
    if (!seenRoot_) fail("no Begin block");
    if (!open.empty()) fail("missing End for \"" + open.back()->name + "\"");
    return d;
  }

 private:
  [[noreturn]] void fail(const std::string& message) const { throw FormDescriptionError(lineNo_, message); }

  // The next line without its line end and surrounding blanks.
  bool nextLine(std::string_view& line) {
    // A line end at the very end of the text doesn't produce an extra empty line. A last line
    // without one is still returned, since end is then set to the text's size.
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    // Counts blank and comment lines too, so error messages match the line numbers of the text.
    ++lineNo_;
    // Takes off the one '\r' of a CRLF ending before trimming; any other '\r' is refused below.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    if (line.find('\0') != std::string_view::npos || line.find('\r') != std::string_view::npos)
      fail("control character in the line");
    return true;
  }

  static std::string_view trim(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
  }

  void readHeader(std::string_view line, FormDescription& d) {
    // The magic is compared with regard to case, unlike the keywords in the body.
    if (line.substr(0, kFormMagic.size()) != kFormMagic) fail("not a form description (no ZRVFORM header)");
    std::string_view v = trim(line.substr(kFormMagic.size()));
    int32_t version = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), version);
    // from_chars stops at the first character it can't use, so the end pointer must be compared as
    // well: "2x" would otherwise pass as 2. The other number parsers here do the same.
    if (v.empty() || ec != std::errc() || p != v.data() + v.size()) fail("bad version in the header");
    if (version < 1 || version > kFormDescVersion) fail("unsupported version " + std::string(v));
    d.version = version;
    // Kept for readValue, which refuses lists in version 1.
    version_ = version;
  }

  void readBegin(std::string_view rest, FormNode& n, bool root) {
    // Counted over the whole form, the root included.
    if (++nodes_ > kFormDescMaxNodes) fail("more than 65536 controls");
    rest = trim(rest);
    const size_t sp = rest.find_first_of(" \t");
    if (sp == std::string_view::npos) fail("Begin needs a class and a name");
    const std::string_view cls = rest.substr(0, sp);
    std::string_view name = trim(rest.substr(sp));
    if (!isFormClass(cls)) fail("bad class \"" + std::string(cls) + "\"");
    if (root && !isFormRootClass(cls)) fail("the outermost block must be Form, MDIForm or UserControl");
    if (!root && isFormRootClass(cls)) fail("\"" + std::string(cls) + "\" inside another block");
    int32_t index = -1;
    // "txt(3)" has its '(' at 3 and a length of 6, so digits is the 6 - 3 - 2 = 1 character after
    // it, "3". The name is then cut to "txt" and the index is 3. Without parentheses the index
    // stays -1.
    if (!name.empty() && name.back() == ')') {
      const size_t open = name.find('(');
      if (open == std::string_view::npos) fail("bad control-array index");
      const std::string_view digits = name.substr(open + 1, name.size() - open - 2);
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      // The explicit test for '-' also refuses "-0", which would parse as a valid 0.
      if (digits.empty() || digits[0] == '-' || ec != std::errc() || p != digits.data() + digits.size() ||
          index > kFormIndexMax)
        fail("bad control-array index");
      if (root) fail("a form cannot be a control-array element");
      name = name.substr(0, open);
    }
    if (!isFormIdent(name)) fail("bad name \"" + std::string(name) + "\"");
    n.className = std::string(cls);
    n.name = std::string(name);
    n.index = index;
    // Names are unique on a form, except the elements of one control array (same class, distinct
    // indexes).
    auto [it, fresh] = names_.try_emplace(upper(name), NameUse{n.className, index >= 0});
    if (!fresh && (!it->second.array || index < 0 || !equalsNoCase(it->second.className, n.className)))
      fail("name \"" + std::string(name) + "\" used twice");
    // The name check lets further elements of an array through, so repeated indexes are caught
    // here. Gaps and any order of indexes are accepted.
    if (index >= 0 && !indexes_.insert({upper(name), index}).second)
      fail("element " + std::to_string(index) + " of \"" + std::string(name) + "\" used twice");
  }

  void readProperty(std::string_view line, FormNode& n) {
    if (++properties_ > kFormDescMaxProperties) fail("more than 262144 properties");
    // Splits at the first '='. A name can't contain one, while a quoted value may.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) fail("expected Name = value, Begin or End");
    const std::string_view name = trim(line.substr(0, eq));
    if (!isFormIdent(name)) fail("bad property name \"" + std::string(name) + "\"");
    // A set per open block: a linear search would make many properties cost quadratic time.
    if (!seen_.back().insert(upper(name)).second) fail("property \"" + std::string(name) + "\" set twice");
    std::string_view v = trim(line.substr(eq + 1));
    if (v.empty()) fail("property \"" + std::string(name) + "\" has no value");
    n.properties.push_back({std::string(name), readValue(v)});
  }

  // Expects a trimmed, non-empty value, which readProperty ensures. The order of the tests
  // matters: quoted text comes first, so that "True" in quotes stays text, and the kinds written
  // with parentheses come last.
  PropertyValue readValue(std::string_view v) {
    if (v[0] == '"') {
      size_t used = 0;
      std::string s = readQuoted(v, used);
      if (used != v.size()) fail("text after the closing quote");
      return s;
    }
    if (equalsNoCase(v, "True")) return true;
    if (equalsNoCase(v, "False")) return false;
    if (v.size() >= 2 && v[0] == '&' && (v[1] == 'H' || v[1] == 'h')) return readColour(v);
    if (v[0] == '-' || (v[0] >= '0' && v[0] <= '9')) return readNumber(v);
    const size_t open = v.find('(');
    if (open == std::string_view::npos || v.back() != ')') fail("unknown value \"" + std::string(v) + "\"");
    // The last character is known to be ')', so the argument is what lies between the first '('
    // and the end. Parentheses inside a quoted argument therefore do no harm.
    const std::string_view fn = v.substr(0, open), arg = v.substr(open + 1, v.size() - open - 2);
    if (equalsNoCase(fn, "bytes")) return Bytes{readHex(arg)};
    // Text given as hex bytes, for characters that a quoted text may not hold, such as line
    // breaks.
    if (equalsNoCase(fn, "text")) {
      std::vector<uint8_t> b = readHex(arg);
      return std::string(b.begin(), b.end());
    }
    if (equalsNoCase(fn, "picture")) {
      size_t used = 0;
      const std::string_view a = trim(arg);
      if (a.empty() || a[0] != '"') fail("picture needs a quoted source");
      std::string s = readQuoted(a, used);
      if (used != a.size()) fail("text after the picture's source");
      return PictureRef{std::move(s)};
    }
    if (equalsNoCase(fn, "font")) return readFont(arg);
    if (equalsNoCase(fn, "list")) {
      if (version_ < 2) fail("list values need version 2");
      return readList(arg);
    }
    fail("unknown value kind \"" + std::string(fn) + "\"");
  }

  // A quoted text from v[0] == '"'; `used` is the length including both quotes.
  std::string readQuoted(std::string_view v, size_t& used) {
    std::string s;
    for (size_t i = 1; i < v.size(); ++i) {
      if (v[i] == '"') {
        if (i + 1 < v.size() && v[i + 1] == '"') {
          s += '"';
          ++i;
          continue;
        }
        used = i + 1;
        return s;
      }
      // The cast keeps characters from 0x80 up from counting as negative, and so as control
      // characters, where char is signed.
      if (static_cast<unsigned char>(v[i]) < 0x20) fail("control character in a quoted text (use text(...))");
      s += v[i];
    }
    fail("text without a closing quote");
  }

  ColourValue readColour(std::string_view v) {
    // Cuts off "&H" and, if present, the closing '&', whose absence is reported below. One to
    // eight digits are accepted: "&HFF&" gives 255.
    const std::string_view hex = v.substr(2, v.size() - 2 - (v.back() == '&' ? 1 : 0));
    uint32_t value = 0;
    auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (v.back() != '&' || hex.empty() || hex.size() > 8 || ec != std::errc() || p != hex.data() + hex.size())
      fail("bad colour \"" + std::string(v) + "\" (expected &Hhhhhhhhh&)");
    return ColourValue{value};
  }

  double readNumber(std::string_view v) {
    double d = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    // from_chars also takes "inf" and "nan", which a list item could bring here, hence the test
    // for finite values.
    if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(d)) fail("bad number \"" + std::string(v) + "\"");
    return d;
  }

  // Two digits a byte, in either case, with no blanks between them; an empty argument gives no
  // bytes. "4G" fails because parsing stops after the 4.
  std::vector<uint8_t> readHex(std::string_view hex) {
    hex = trim(hex);
    if (hex.size() % 2 != 0) fail("odd number of hex digits");
    std::vector<uint8_t> out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
      uint8_t b = 0;
      auto [p, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, b, 16);
      if (ec != std::errc() || p != hex.data() + i + 2) fail("bad hex digits");
      out.push_back(b);
    }
    return out;
  }

  // Items separated by commas: quoted texts, text(hex...) and numbers; "list()" is empty.
  ListValue readList(std::string_view arg) {
    ListValue list;
    std::string_view rest = trim(arg);
    if (rest.empty()) return list;
    for (;;) {
      // Reached with an empty rest only after a comma, as in list(1,); the empty list has already
      // returned above.
      if (rest.empty()) fail("bad list: an item is missing after a comma");
      size_t used = 0;
      if (rest[0] == '"') {
        list.items.emplace_back(readQuoted(rest, used));
      } else if (rest.size() >= 5 && equalsNoCase(rest.substr(0, 5), "text(")) {
        // The first ')' is the right one, since hex digits can't contain it.
        const size_t close = rest.find(')');
        if (close == std::string_view::npos) fail("bad list: text( without )");
        std::vector<uint8_t> b = readHex(rest.substr(5, close - 5));
        list.items.emplace_back(std::string(b.begin(), b.end()));
        used = close + 1;
      } else {
        // Takes everything up to the next comma, or to the end if there is none. In list(1,,2) the
        // second item is empty and readNumber refuses it.
        used = std::min(rest.find(','), rest.size());
        list.items.emplace_back(readNumber(trim(rest.substr(0, used))));
      }
      rest = trim(rest.substr(used));
      if (rest.empty()) return list;
      if (rest[0] != ',') fail("bad list: expected a comma");
      rest = trim(rest.substr(1));
    }
  }

  FontDesc readFont(std::string_view arg) {
    arg = trim(arg);
    FontDesc f;
    size_t used = 0;
    if (arg.empty() || arg[0] != '"') fail("font needs a quoted name first");
    f.name = readQuoted(arg, used);
    std::vector<std::string_view> parts;
    std::string_view rest = arg.substr(used);
    // Each round expects rest to start with a comma, so the next comma is left in place. For
    // font("Sans", 8.25, 400, False, True, False, 0) parts becomes 8.25, 400, False, True, False
    // and 0, which makes the font underlined. A trailing comma adds an empty part and fails the
    // count below.
    while (!rest.empty()) {
      rest = trim(rest);
      if (rest.empty() || rest[0] != ',') fail("bad font: expected a comma");
      rest = rest.substr(1);
      const size_t comma = rest.find(',');
      parts.push_back(trim(rest.substr(0, comma)));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma);
    }
    if (parts.size() != 6) fail("font needs name, size, weight, italic, underline, strikethrough, charset");
    auto flag = [&](std::string_view s) {
      if (equalsNoCase(s, "True")) return true;
      if (equalsNoCase(s, "False")) return false;
      fail("bad font flag \"" + std::string(s) + "\"");
    };
    auto whole = [&](std::string_view s) {
      int32_t x = 0;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
      if (s.empty() || ec != std::errc() || p != s.data() + s.size()) fail("bad font number \"" + std::string(s) + "\"");
      return x;
    };
    f.size = readNumber(parts[0]);
    f.weight = whole(parts[1]);
    f.italic = flag(parts[2]);
    f.underline = flag(parts[3]);
    f.strikethrough = flag(parts[4]);
    f.charset = whole(parts[5]);
    if (!fontInRange(f)) fail("font size, weight or charset out of range");
    return f;
  }

  struct NameUse {
    std::string className;
    bool array;
  };

  std::string_view text_;
  int32_t version_ = 1;
  size_t pos_ = 0;
  int lineNo_ = 0;
  bool seenRoot_ = false;
  size_t nodes_ = 0;
  size_t properties_ = 0;
  // Keyed by upper-case name; holds the class and array state of its first use.
  std::map<std::string, NameUse> names_;
  std::set<std::pair<std::string, int32_t>> indexes_;
  std::vector<std::set<std::string>> seen_;  // property names of each open block, upper case
};

const char kFormHexDigits[] = "0123456789ABCDEF";

// Upper-case digits, high half first: byte 10 becomes "0A".
void appendFormHex(std::string& out, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    out += kFormHexDigits[data[i] >> 4];
    out += kFormHexDigits[data[i] & 15];
  }
}

// Doubles the quotes, the reverse of readQuoted. It doesn't look for control characters, so
// callers must have ruled them out.
void appendFormQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendFormNumber(std::string& out, double d) {
  if (!std::isfinite(d)) throw std::invalid_argument("form description: number not finite");
  char buf[32];
  // Gives the shortest digits that read back as the same double, whatever the locale. Such a
  // result is at most 24 characters long, so buf suffices and ec needs no check.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
  (void)ec;
  out.append(buf, p);
}

// Must use the same limit as readQuoted, or the writer would quote text that the reader refuses.
bool hasControlChar(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

void appendFormText(std::string& out, std::string_view s) {
  if (hasControlChar(s)) {
    out += "text(";
    appendFormHex(out, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    out += ')';
  } else {
    appendFormQuoted(out, s);
  }
}

void appendFormValue(std::string& out, const PropertyValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) {
    appendFormText(out, *s);
  } else if (const auto* list = std::get_if<ListValue>(&v)) {
    out += "list(";
    for (size_t i = 0; i < list->items.size(); ++i) {
      if (i > 0) out += ", ";
      if (const auto* t = std::get_if<std::string>(&list->items[i]))
        appendFormText(out, *t);
      else
        appendFormNumber(out, std::get<double>(list->items[i]));
    }
    out += ')';
  } else if (const auto* d = std::get_if<double>(&v)) {
    appendFormNumber(out, *d);
  } else if (const auto* b = std::get_if<bool>(&v)) {
    out += *b ? "True" : "False";
  } else if (const auto* c = std::get_if<ColourValue>(&v)) {
    char buf[16];
    // Takes four bits at a time from the top, always eight digits: 255 becomes &H000000FF&.
    for (int i = 0; i < 8; ++i) buf[i] = kFormHexDigits[(c->value >> (28 - 4 * i)) & 15];
    out += "&H";
    out.append(buf, 8);
    out += '&';
  } else if (const auto* f = std::get_if<FontDesc>(&v)) {
    // Control characters are an error in a font name or picture source, while plain text falls
    // back to text(...): the reader takes only a quoted string in these two places.
    if (!fontInRange(*f) || hasControlChar(f->name)) throw std::invalid_argument("form description: bad font");
    out += "font(";
    appendFormQuoted(out, f->name);
    out += ", ";
    appendFormNumber(out, f->size);
    out += ", " + std::to_string(f->weight);
    for (bool flag : {f->italic, f->underline, f->strikethrough}) out += flag ? ", True" : ", False";
    out += ", " + std::to_string(f->charset) + ")";
  } else if (const auto* pic = std::get_if<PictureRef>(&v)) {
    if (hasControlChar(pic->source)) throw std::invalid_argument("form description: bad picture source");
    out += "picture(";
    appendFormQuoted(out, pic->source);
    out += ')';
  } else {
    const auto& bytes = std::get<Bytes>(v).data;
    out += "bytes(";
    appendFormHex(out, bytes.data(), bytes.size());
    out += ')';
  }
}

// The depth is 0 for the root and also sets the indentation. out may already hold part of the text
// when this throws; writeFormDescription then returns nothing.
void appendFormNode(std::string& out, const FormNode& n, int depth) {
  if (depth >= kFormDescMaxDepth) throw std::invalid_argument("form description: nested too deep");
  if (!isFormClass(n.className) || !isFormIdent(n.name) || n.index < -1 || n.index > kFormIndexMax)
    throw std::invalid_argument("form description: bad class, name or index");
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  out += indent + "Begin " + n.className + " " + n.name;
  if (n.index >= 0) out += "(" + std::to_string(n.index) + ")";
  out += "\r\n";
  // Properties go before child blocks. The tree doesn't record how the two were mixed in a text
  // that was read, so only the order within each group survives.
  for (const FormProperty& p : n.properties) {
    if (!isFormIdent(p.name)) throw std::invalid_argument("form description: bad property name");
    out += indent + "  " + p.name + " = ";
    appendFormValue(out, p.value);
    out += "\r\n";
  }
  for (const FormNode& c : n.children) appendFormNode(out, c, depth + 1);
  out += indent + "End\r\n";
}

// Searches the node and all its descendants, because a single list anywhere decides the version of
// the whole text.
bool holdsList(const FormNode& n) {
  for (const FormProperty& p : n.properties)
    if (std::holds_alternative<ListValue>(p.value)) return true;
  for (const FormNode& c : n.children)
    if (holdsList(c)) return true;
  return false;
}

}  // namespace

FormDescription readFormDescription(std::string_view text) { return FormReader(text).read(); }

std::string writeFormDescription(const FormDescription& description) {
  if (description.version < 1 || description.version > kFormDescVersion)
    throw std::invalid_argument("form description: unknown version");
  // Version 1 stays byte for byte what it was before lists existed.
  const int32_t version = holdsList(description.root) ? std::max<int32_t>(description.version, 2) : description.version;
  std::string out = "ZRVFORM " + std::to_string(version) + "\r\n";
  appendFormNode(out, description.root, 0);
  return out;
}

}  // namespace zrv::forms
