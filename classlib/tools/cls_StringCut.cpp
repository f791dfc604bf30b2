// The text cutter; see cls_StringCut.h.
#include "classlib/tools/cls_StringCut.h"

#include <array>
#include <utility>

#include "classlib/Library.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_StringCut, kLibrary, ClassKind::NotCreatable, "") {
  c.method("FROMFIRST", &cls_StringCut::FROMFIRST, {"prText", "pPart", opt("pEmptyIfNotFound", false)});
  c.method("FROMLAST", &cls_StringCut::FROMLAST, {"prText", "pPart", opt("pEmptyIfNotFound", false)});
  c.method("TOFIRST", &cls_StringCut::TOFIRST, {"prText", "pPart", opt("pEmptyIfNotFound", true)});
  c.method("TOLAST", &cls_StringCut::TOLAST, {"prText", "pPart", opt("pEmptyIfNotFound", true)});
  c.method("CHAR", &cls_StringCut::CHAR, {"prText", "pPart"});
  c.method("IDENT", &cls_StringCut::IDENT, {"pString"});
  c.method("SPACES", &cls_StringCut::SPACES, {"prText"});
  c.method("VALID", &cls_StringCut::VALID, {"prText", opt("pInvalidChars", std::string(cls_StringCut::kInvalidChars))});
  c.method("LENGTH", &cls_StringCut::LENGTH,
           {"prText", "pLen", opt("pPart", std::string(" ")), opt("pAlignLeft", true), opt("pUsePoints", false)});
  c.method("PHOENETIC", &cls_StringCut::PHOENETIC, {"prText"});
}

std::string cls_StringCut::FROMFIRST(std::string& prText, const std::string& pPart, bool pEmptyIfNotFound) {
  return fromFirst(prText, pPart, pEmptyIfNotFound);
}
std::string cls_StringCut::FROMLAST(std::string& prText, const std::string& pPart, bool pEmptyIfNotFound) {
  return fromLast(prText, pPart, pEmptyIfNotFound);
}
std::string cls_StringCut::TOFIRST(std::string& prText, const std::string& pPart, bool pEmptyIfNotFound) {
  return toFirst(prText, pPart, pEmptyIfNotFound);
}
std::string cls_StringCut::TOLAST(std::string& prText, const std::string& pPart, bool pEmptyIfNotFound) {
  return toLast(prText, pPart, pEmptyIfNotFound);
}
std::string cls_StringCut::CHAR(std::string& prText, const std::string& pPart) { return removeAll(prText, pPart); }
Variant cls_StringCut::IDENT(const std::string& pString) { return Variant(ident(pString)); }
std::string cls_StringCut::SPACES(std::string& prText) { return spaces(prText); }
Variant cls_StringCut::VALID(std::string& prText, const std::string& pInvalidChars) {
  return Variant(valid(prText, pInvalidChars));
}
Variant cls_StringCut::LENGTH(std::string& prText, int32_t pLen, const std::string& pPart, bool pAlignLeft,
                              bool pUsePoints) {
  prText = length(prText, pLen, pPart, pAlignLeft, pUsePoints);
  return Variant(prText);
}
std::string cls_StringCut::PHOENETIC(std::string& prText) { return phonetic(prText); }

// An empty part is found at the first character of a non-empty text (and, searching backwards,
// behind its last one), so the not-found rule only applies to real misses.
std::string cls_StringCut::fromFirst(std::string_view text, std::string_view part, bool emptyIfNotFound) {
  const size_t p = text.empty() ? std::string_view::npos : text.find(part);
  if (p == std::string_view::npos) return emptyIfNotFound ? std::string() : std::string(text);
  return std::string(text.substr(0, p));
}

std::string cls_StringCut::fromLast(std::string_view text, std::string_view part, bool emptyIfNotFound) {
  const size_t p = text.empty() ? std::string_view::npos : text.rfind(part);
  if (p == std::string_view::npos) return emptyIfNotFound ? std::string() : std::string(text);
  return std::string(text.substr(0, p));
}

std::string cls_StringCut::toFirst(std::string_view text, std::string_view part, bool emptyIfNotFound) {
  const size_t p = text.empty() ? std::string_view::npos : text.find(part);
  if (p == std::string_view::npos) return emptyIfNotFound ? std::string() : std::string(text);
  return std::string(text.substr(p + part.size()));
}

std::string cls_StringCut::toLast(std::string_view text, std::string_view part, bool emptyIfNotFound) {
  const size_t p = text.empty() ? std::string_view::npos : text.rfind(part);
  if (p == std::string_view::npos) return emptyIfNotFound ? std::string() : std::string(text);
  return std::string(text.substr(p + part.size()));
}

std::string cls_StringCut::removeAll(std::string_view text, std::string_view part) {
  if (part.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t p = text.find(part); p != std::string_view::npos; p = text.find(part, pos)) {
    out.append(text.substr(pos, p - pos));
    pos = p + part.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string cls_StringCut::ident(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text)
    if (ch != '\0' && ch != ' ') out.push_back(static_cast<char>(upperChar(static_cast<unsigned char>(ch))));
  return out;
}

std::string cls_StringCut::spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text)
    if (ch != '\0' && ch != ' ') out.push_back(ch);
  return out;
}

std::string cls_StringCut::valid(std::string_view text, std::string_view invalidChars) {
  std::array<bool, 256> drop{};
  for (char ch : invalidChars) drop[static_cast<unsigned char>(ch)] = true;
  std::string out;
  out.reserve(text.size());
  for (char ch : text)
    if (!drop[static_cast<unsigned char>(ch)]) out.push_back(ch);
  return out;
}

std::string cls_StringCut::length(std::string_view text, int32_t len, std::string_view fill, bool alignLeft,
                                  bool usePoints) {
  if (len <= 0) return std::string();
  const auto n = static_cast<size_t>(len);
  if (text.size() == n) return std::string(text);
  if (text.size() < n) {
    const char pad = fill.empty() ? ' ' : fill.front();
    std::string out;
    out.reserve(n);
    if (alignLeft) {
      out.append(text);
      out.append(n - text.size(), pad);
    } else {
      out.append(n - text.size(), pad);
      out.append(text);
    }
    return out;
  }
  if (usePoints && n >= 4) {
    const size_t keep = n - 3;
    return alignLeft ? std::string(text.substr(0, keep)) + "..." : "..." + std::string(text.substr(text.size() - keep));
  }
  return std::string(alignLeft ? text.substr(0, n) : text.substr(text.size() - n));
}

namespace {

// Every occurrence replaced in one left-to-right pass (the replacements of the sound key are
// applied this way; none of them re-creates its own search text).
void replaceEvery(std::string& s, std::string_view search, std::string_view with) {
  size_t p = s.find(search);
  if (p == std::string::npos) return;
  std::string out;
  out.reserve(s.size() + with.size());
  size_t pos = 0;
  for (; p != std::string::npos; p = s.find(search, pos)) {
    out.append(s, pos, p - pos);
    out.append(with);
    pos = p + search.size();
  }
  out.append(s, pos, std::string::npos);
  s = std::move(out);
}

// The sound key's replacements in their order (1252 bytes: C4 = "Ä", D6 = "Ö", DC = "Ü",
// DF = "ß", B5 = "µ"). "ß" and "µ" hold "SCH" and "CH" while the single letters are mapped.
constexpr std::pair<const char*, const char*> kSounds[] = {
    {"\xC4", "E"},   {"\xDF", "SS"},  {"AE", "\xC4"}, {"OE", "\xD6"},  {"UE", "\xDC"},  {"SCH", "\xDF"},
    {"CH", "\xB5"},  {"HE", "\xC4"},  {"CH", "K"},    {"QUE", "K"},    {"CKS", "X"},    {"ER", "A"},
    {"EY", "EI"},    {"AI", "EI"},    {"AY", "EI"},   {"EY", "EI"},    {"TZ", "Z"},     {"ES", "EZ"},
    {"IE", "I"},     {"PH", "W"},     {"V", "W"},     {"F", "W"},      {"B", "P"},      {"H", ""},
    {"B", "P"},      {"G", "K"},      {"C", "K"},     {"S", "Z"},      {"T", "D"},      {"Y", "I"},
    {"\xDF", "SCH"}, {"\xB5", "CH"},
};

}  // namespace

std::string cls_StringCut::phonetic(std::string_view text) {
  std::string s = upper(text);
  for (const auto& [search, with] : kSounds) replaceEvery(s, search, with);
  std::string out;
  out.reserve(s.size());
  for (char ch : s)
    if (out.empty() || out.back() != ch) out.push_back(ch);
  return out;
}

}  // namespace zrv::stavik
