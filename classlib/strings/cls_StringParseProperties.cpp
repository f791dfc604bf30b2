// cls_StringParse.PROPERTIES: name=value texts of markup tags and settings into a property list.
#include <string>
#include <vector>

#include "classlib/strings/cls_StringParse.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/tools/HtmlColor.h"
#include "classlib/tools/cls_MathConvert.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

// Turns a text of name=value pairs into a property list in two passes. cut first splits the text
// into trimmed, non-empty pieces and flags the assignment marks among them; PROPERTIES then walks
// the pieces, joining name, mark and value, and lets formatted choose the type of a value on
// request.
struct Piece {
  std::string text;
  bool assign = false;  // the assignment mark itself, not a text that happens to equal it
};

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  const auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// An empty mark matches nowhere; otherwise cut would add a size of 0 to its position and never
// end.
bool startsWith(const std::string& s, size_t at, const std::string& mark) {
  return !mark.empty() && s.compare(at, mark.size(), mark) == 0;
}

std::vector<Piece> cut(const std::string& text, const std::string& assign, const std::string& separator) {
  std::vector<Piece> pieces;
  std::string cur;
  auto flush = [&] {
    std::string t = trimmed(cur);
    if (!t.empty()) pieces.push_back({std::move(t), false});
    cur.clear();
  };
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const size_t close = text.find(c, i + 1);
      const size_t end = close == std::string::npos ? text.size() : close;
      // The quoted run joins the current piece without its quotes, so a"b c"d becomes the one
      // piece ab cd. An unclosed quote runs to the end of the text.
      cur.append(text, i + 1, end - i - 1);
      i = close == std::string::npos ? text.size() : close + 1;
    } else if (startsWith(text, i, assign)) {
      flush();
      pieces.push_back({assign, true});
      i += assign.size();
    } else if (startsWith(text, i, separator)) {
      flush();
      i += separator.size();
    } else {
      cur.push_back(c);
      ++i;
    }
  }
  flush();
  return pieces;
}

Variant formatted(const std::string& value) {
  // Double quotes get through cut only inside single ones: '"12"' arrives here still quoted and
  // stays the text 12 instead of becoming a number.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return Variant(value.substr(1, value.size() - 2));
  const double number = cls_MathConvert::read(value);
  // A reading of 0 counts as a number only for these two spellings; other texts that read as 0 go
  // on to the word and colour tests.
  if (number != 0 || value == "0" || value == "0.0") {
    if (value.find_first_of(".,") != std::string::npos) return Variant(number);
    // The range is checked before the cast, which would be undefined outside it; 3000000000 stays
    // a double.
    if (number >= -2147483648.0 && number <= 2147483647.0) return Variant(static_cast<int32_t>(number));
    return Variant(number);
  }
  const std::string word = upper(value);
  if (word == "TRUE" || word == "WAHR" || word == "YES" || word == "OK") return Variant(true);
  if (word == "FALSE" || word == "FALSCH" || word == "NO" || word == "WRONG") return Variant(false);
  if (html::isColourText(value)) return Variant(html::colourFromText(value));
  return Variant(value);
}

}  // namespace

Ref<cls_Propertylist> cls_StringParse::PROPERTIES(const std::string& pText, const std::string& pAssign,
                                                  const std::string& pSeperator, bool pAutoTrim,
                                                  bool pAutoUpperCase, bool pAutoFormat) {
  auto list = make<cls_Propertylist>();
  const std::vector<Piece> pieces = cut(pText, pAssign, pSeperator);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].assign) continue;  // an assignment without a name before it
    std::string name = pieces[i].text;
    if (pAutoTrim) name = trimmed(name);
    if (pAutoUpperCase) name = upper(name);
    // Blank pieces are dropped by cut, so "a = 1 b" arrives as a, =, 1, b: a gets 1, i skips to
    // the value, and b gets True.
    if (i + 2 < pieces.size() && pieces[i + 1].assign && !pieces[i + 2].assign) {
      const std::string& value = pieces[i + 2].text;
      list->set(name, pAutoFormat ? formatted(value) : Variant(value));
      i += 2;
    } else {
      list->set(name, Variant(true));
      if (i + 1 < pieces.size() && pieces[i + 1].assign) ++i;
    }
  }
  return list;
}

}  // namespace zrv::stavik
