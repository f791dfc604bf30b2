// The string parser; see cls_StringParse.h.
#include "classlib/strings/cls_StringParse.h"

#include "classlib/Library.h"
#include "classlib/data/cls_Propertylist.h"

namespace zrv::stavik {

ZRV_CLASS(cls_StringParse, kLibrary, ClassKind::NotCreatable, "") {
  c.method("FIELD", &cls_StringParse::FIELD, {"prText", "pCutChar"});
  c.method("COMPLEX", &cls_StringParse::COMPLEX, {"prText", "pCutChar", "pBracketOpen", "pBracketClose", "pTextChar"});
  c.method("COMMANDS", &cls_StringParse::COMMANDS, {"prText", "pCutChar", "pBracketOpen", "pBracketClose"});
  c.method("PROPERTIES", &cls_StringParse::PROPERTIES,
           {"pText", opt("pAssign", "="), opt("pSeperator", " "), opt("pAutoTrim", true), opt("pAutoUpperCase", true),
            opt("pAutoFormat", true)});
}

namespace {

// One marker character of COMPLEX/COMMANDS: the first character of the parameter; an empty
// parameter switches the marker off.
struct Marker {
  explicit Marker(std::string_view s) : on(!s.empty()), ch(on ? s.front() : '\0') {}
  bool is(char c) const noexcept { return on && c == ch; }
  bool on;
  char ch;
};

// The walk behind COMPLEX and COMMANDS. The list starts with one empty piece; a cut character
// outside quotes and brackets begins a new piece only when the last one is not empty and is
// dropped. Brackets nest when the two characters differ; the same character for both toggles.
Ref<cls_Collection> cutOutside(std::string_view text, Marker cut, Marker open, Marker close, Marker quote) {
  auto list = make<cls_Collection>();
  list->RULE = ID_CollRule_AllowEmpty;
  if (text.empty()) return list;
  if (!open.on || !close.on) open.on = close.on = false;  // an empty bracket switches both off
  const bool sameBracket = open.on && open.ch == close.ch;
  std::string piece;
  bool quoted = false;
  size_t depth = 0;
  for (char c : text) {
    if (quote.is(c)) {
      quoted = !quoted;
    } else if (quoted) {
      // taken as it is
    } else if (depth == 0) {
      if (open.is(c)) {
        depth = 1;
      } else if (cut.is(c)) {
        if (!piece.empty()) {
          list->appendAsIs(std::move(piece));
          piece.clear();
        }
        continue;
      }
    } else if (sameBracket) {
      if (open.is(c)) depth = 0;
    } else if (open.is(c)) {
      ++depth;
    } else if (close.is(c)) {
      --depth;
    }
    piece.push_back(c);
  }
  list->appendAsIs(std::move(piece));
  return list;
}

}  // namespace

Ref<cls_Collection> cls_StringParse::field(std::string_view text, std::string_view cut) {
  auto list = make<cls_Collection>();
  list->RULE = ID_CollRule_AllowEmpty;
  forEachField(text, cut, [&](std::string_view piece) { list->addText(piece); });
  return list;
}

Ref<cls_Collection> cls_StringParse::complex(std::string_view text, std::string_view cut, std::string_view bracketOpen,
                                             std::string_view bracketClose, std::string_view textChar) {
  return cutOutside(text, Marker(cut), Marker(bracketOpen), Marker(bracketClose), Marker(textChar));
}

Ref<cls_Collection> cls_StringParse::FIELD(std::string& prText, const std::string& pCutChar) {
  return field(prText, pCutChar);
}

Ref<cls_Collection> cls_StringParse::COMPLEX(std::string& prText, const std::string& pCutChar,
                                             const std::string& pBracketOpen, const std::string& pBracketClose,
                                             const std::string& pTextChar) {
  return complex(prText, pCutChar, pBracketOpen, pBracketClose, pTextChar);
}

Ref<cls_Collection> cls_StringParse::COMMANDS(std::string& prText, const std::string& pCutChar,
                                              const std::string& pBracketOpen, const std::string& pBracketClose) {
  return cutOutside(prText, Marker(pCutChar), Marker(pBracketOpen), Marker(pBracketClose), Marker(std::string_view()));
}

}  // namespace zrv::stavik
