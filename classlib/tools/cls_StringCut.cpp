// The text cutter; see cls_StringCut.h.
#include "classlib/tools/cls_StringCut.h"

#include <array>
#include <cstdint>
#include <string_view>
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
// applied this way; none of them re-creates its own search text). The sound key runs 32 of these
// over every word a dictionary loads, so a pass that finds nothing costs one scan, and one whose
// replacement is no longer than its search text rewrites the text where it stands. True when
// anything was replaced.
bool replaceEvery(std::string& s, std::string_view search, std::string_view with) {
  const size_t m = search.size();
  const size_t n = s.size();
  if (m == 0 || n < m) return false;
  const char first = search[0];
  // Search texts are a few bytes: compared byte by byte, within bounds the callers check.
  auto matchAt = [&](size_t i) {
    if (s[i] != first) return false;
    for (size_t k = 1; k < m; ++k)
      if (s[i + k] != search[k]) return false;
    return true;
  };
  size_t p = 0;
  while (p + m <= n && !matchAt(p)) ++p;
  if (p + m > n) return false;
  if (with.size() <= m) {
    // Written never ahead of read, so every match is still looked for in the original text.
    size_t w = p;
    size_t r = p;
    while (r < n) {
      if (r + m <= n && matchAt(r)) {
        for (char ch : with) s[w++] = ch;
        r += m;
      } else {
        s[w++] = s[r++];
      }
    }
    s.resize(w);
    return true;
  }
  std::string out;
  out.reserve(n + with.size() * 2);
  out.append(s, 0, p);
  size_t r = p;
  while (r < n) {
    if (r + m <= n && matchAt(r)) {
      out.append(with);
      r += m;
    } else {
      out.push_back(s[r++]);
    }
  }
  s = std::move(out);
  return true;
}

// The bytes a text holds, one bit each: a replacement whose search text begins with a byte the
// text lacks is passed over without a scan.
class ByteSet {
 public:
  explicit ByteSet(std::string_view s) { reset(s); }
  void reset(std::string_view s) {
    bits_ = {};
    for (char ch : s) {
      const auto c = static_cast<unsigned char>(ch);
      bits_[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  bool has(char ch) const {
    const auto c = static_cast<unsigned char>(ch);
    return (bits_[c >> 6] >> (c & 63)) & 1;
  }

 private:
  std::array<uint64_t, 4> bits_{};
};

// The sound key's replacements in their order (1252 bytes: C4 = "Ä", D6 = "Ö", DC = "Ü",
// DF = "ß", B5 = "µ"). "ß" and "µ" hold "SCH" and "CH" while the single letters are mapped.
using namespace std::string_view_literals;
constexpr std::pair<std::string_view, std::string_view> kSounds[] = {
    {"\xC4"sv, "E"sv},   {"\xDF"sv, "SS"sv},  {"AE"sv, "\xC4"sv}, {"OE"sv, "\xD6"sv},  {"UE"sv, "\xDC"sv},
    {"SCH"sv, "\xDF"sv}, {"CH"sv, "\xB5"sv},  {"HE"sv, "\xC4"sv}, {"CH"sv, "K"sv},      {"QUE"sv, "K"sv},
    {"CKS"sv, "X"sv},    {"ER"sv, "A"sv},     {"EY"sv, "EI"sv},   {"AI"sv, "EI"sv},     {"AY"sv, "EI"sv},
    {"EY"sv, "EI"sv},    {"TZ"sv, "Z"sv},     {"ES"sv, "EZ"sv},   {"IE"sv, "I"sv},      {"PH"sv, "W"sv},
    {"V"sv, "W"sv},      {"F"sv, "W"sv},      {"B"sv, "P"sv},     {"H"sv, ""sv},        {"B"sv, "P"sv},
    {"G"sv, "K"sv},      {"C"sv, "K"sv},      {"S"sv, "Z"sv},     {"T"sv, "D"sv},       {"Y"sv, "I"sv},
    {"\xDF"sv, "SCH"sv}, {"\xB5"sv, "CH"sv},
};

}  // namespace

std::string cls_StringCut::phonetic(std::string_view text) {
  std::string s = upper(text);
  ByteSet present(s);
  for (const auto& [search, with] : kSounds)
    if (present.has(search.front()) && replaceEvery(s, search, with)) present.reset(s);
  std::string out;
  out.reserve(s.size());
  for (char ch : s)
    if (out.empty() || out.back() != ch) out.push_back(ch);
  return out;
}

}  // namespace zrv::stavik
