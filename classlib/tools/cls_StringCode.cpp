// The string coder; see cls_StringCode.h.
#include "classlib/tools/cls_StringCode.h"

#include <array>
#include <cstring>
#include <limits>

#include "classlib/Library.h"
#include "native/stringcode/CodeCode.h"
#include "platform/NativeLibrary.h"

namespace zrv::stavik {

ZRV_CLASS(cls_StringCode, kLibrary, ClassKind::NotCreatable, "") {
  c.method("MODULATE", &cls_StringCode::MODULATE, {"prData"});
  c.method("DEMODULATE", &cls_StringCode::DEMODULATE, {"prData"});
  c.method("CRYPT", &cls_StringCode::CRYPT, {"prData", "pPassword", "pPlain", opt("pMethod", int32_t{0})});
  c.method("DECRYPT", &cls_StringCode::DECRYPT, {"prData", "pPassword", "pPlain", opt("pMethod", int32_t{0})});
  c.method("HEXCODE", &cls_StringCode::HEXCODE, {"prBinaryData"});
  c.method("UNHEX", &cls_StringCode::UNHEX, {"prHexData"});
  c.method("CRC", &cls_StringCode::CRC, {"Str"});
  c.method("UNQUOTE", &cls_StringCode::UNQUOTE, {"prData"});
}

namespace {

constexpr unsigned char kMark = 31;  // starts a modulated character

// Value of a hexadecimal digit (either case); 0 for any other character.
constexpr std::array<unsigned char, 256> makeHexValues() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<unsigned char>(i);
  for (int i = 0; i < 6; ++i) {
    t['A' + i] = static_cast<unsigned char>(10 + i);
    t['a' + i] = static_cast<unsigned char>(10 + i);
  }
  return t;
}
constexpr auto kHexValue = makeHexValues();

// Each entry is the effect of one byte pushed through eight steps of the polynomial 0x8005,
// highest bit first. For byte 1 seven shifts reach 0x8000 and the eighth brings in the polynomial,
// so entry 1 is 0x8005; the cast drops what has moved above 16 bits.
constexpr std::array<uint16_t, 256> makeCrcTable() {
  std::array<uint16_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned r = b << 8;
    for (int k = 0; k < 8; ++k) r = (r & 0x8000u) != 0 ? (r << 1) ^ 0x8005u : r << 1;
    t[b] = static_cast<uint16_t>(r);
  }
  return t;
}
constexpr auto kCrcTable = makeCrcTable();

// A letter "A".."P" as the half-byte it stands for, or -1.
inline int halfByte(char c) noexcept {
  // The subtraction is unsigned, so characters below "A" wrap to huge values and one comparison
  // checks both ends of the range.
  auto v = static_cast<unsigned char>(c) - static_cast<unsigned>('A');
  return v < 16 ? static_cast<int>(v) : -1;
}

NativeFunction<ZrvCodeCodeFn> codeCode{ZRV_CODE_LIBRARY, "Code_Code"};

// Works on a copy that the native routine codes in place, so the result is as long as the input.
// `source` names the calling service in the errors raised.
std::string code(std::string_view data, std::string_view password, int32_t direction, const char* source) {
  // The native routine takes its lengths as 32-bit signed numbers, so the casts below rely on this
  // check.
  if (data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    raise(err::Framework, source, "The text is too long to be coded.");
  std::string out(data);
  // Empty text comes back at once, without a call into the native library.
  if (out.empty()) return out;
  // An empty password is passed as a null pointer with length 0.
  const auto* key = password.empty() ? nullptr : reinterpret_cast<const unsigned char*>(password.data());
  auto keyLength = static_cast<int32_t>(std::min(password.size(), size_t{std::numeric_limits<int32_t>::max()}));
  int32_t n = codeCode(reinterpret_cast<unsigned char*>(out.data()), static_cast<int32_t>(out.size()), key,
                       keyLength, direction);
  // Never hand back the uncoded text as if it were coded.
  if (n != static_cast<int32_t>(out.size()))
    raise(err::Framework, source, "The coding library ZRV_Yarrik could not code the text.");
  return out;
}

}  // namespace

std::string cls_StringCode::modulate(std::string_view data) {
  // Counting first gives the exact size, as a character below 32 grows from one byte to three.
  size_t controls = 0;
  for (char c : data) controls += static_cast<unsigned char>(c) < 32 ? 1 : 0;
  if (controls == 0) return std::string(data);
  std::string out;
  out.resize(data.size() + 2 * controls);
  char* o = out.data();
  for (char c : data) {
    auto u = static_cast<unsigned char>(c);
    // A line feed (10) becomes the mark, "A" for 0 and "K" for 10. The mark itself is 31 and so is
    // replaced as well, as mark, "B", "P"; every mark in the output therefore starts a triple, and
    // demodulate can undo it without doubt.
    if (u < 32) {
      o[0] = static_cast<char>(kMark);
      o[1] = static_cast<char>('A' + (u >> 4));
      o[2] = static_cast<char>('A' + (u & 15));
      o += 3;
    } else {
      *o++ = c;
    }
  }
  return out;
}

// A mark not followed by two letters "A".."P" cannot come from modulate; it is kept as it is
// rather than raising, so any text reads.
std::string cls_StringCode::demodulate(std::string_view data) {
  const char* p = data.data();
  const char* end = p + data.size();
  const void* first = data.empty() ? nullptr : std::memchr(p, kMark, data.size());
  if (first == nullptr) return std::string(data);
  std::string out;
  // Decoding never lengthens the text, so the input size is enough; the surplus is cut off at the
  // end.
  out.resize(data.size());
  char* o = out.data();
  const auto* mark = static_cast<const char*>(first);
  // On each pass p is the first character not yet consumed and o the next free place. The run
  // before the mark is copied whole, then the mark is decoded or kept.
  while (mark != nullptr) {
    size_t run = static_cast<size_t>(mark - p);
    std::memcpy(o, p, run);
    o += run;
    p = mark;
    // The length is tested before p[1] and p[2] are touched, so a mark close to the end is kept
    // instead of reading past the text. lo stays -1 when hi failed, which lets the next test look
    // at lo alone.
    int hi = end - p >= 3 ? halfByte(p[1]) : -1;
    int lo = hi >= 0 ? halfByte(p[2]) : -1;
    if (lo >= 0) {
      *o++ = static_cast<char>(hi * 16 + lo);
      p += 3;
    } else {
      *o++ = *p++;
    }
    // After a kept mark the search goes on directly behind it, so a valid triple that follows is
    // still decoded.
    mark = p < end ? static_cast<const char*>(std::memchr(p, kMark, static_cast<size_t>(end - p))) : nullptr;
  }
  size_t rest = static_cast<size_t>(end - p);
  std::memcpy(o, p, rest);
  o += rest;
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string cls_StringCode::crypt(std::string_view data, std::string_view password, bool plain) {
  std::string coded = code(data, password, ZRV_CODE_ENCODE, "CODE.CRYPT");
  // Coded bytes can take values below 32; unless `plain` asks for them raw, modulate replaces
  // these with printable letters behind a mark. decrypt needs the same `plain` to read the result.
  return plain ? coded : modulate(coded);
}

std::string cls_StringCode::decrypt(std::string_view data, std::string_view password, bool plain) {
  if (plain) return code(data, password, ZRV_CODE_DECODE, "CODE.DECRYPT");
  // The triples must be undone first, because the coding was applied to the raw bytes. The
  // temporary string lives until the call returns, so the view into it stays valid.
  return code(demodulate(data), password, ZRV_CODE_DECODE, "CODE.DECRYPT");
}

std::string cls_StringCode::hexcode(std::string_view data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.resize(data.size() * 2);
  char* o = out.data();
  for (char c : data) {
    auto u = static_cast<unsigned char>(c);
    // The high half comes first, which is the order unhex expects: byte 10 becomes "0A".
    o[0] = kDigits[u >> 4];
    o[1] = kDigits[u & 15];
    o += 2;
  }
  return out;
}

// A character that is no hexadecimal digit reads as 0; nothing raises.
std::string cls_StringCode::unhex(std::string_view hex) {
  std::string out;
  // With an odd length the last character is ignored, so "ABC" gives the single byte 0xAB.
  out.resize(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned hi = kHexValue[static_cast<unsigned char>(hex[2 * i])];
    unsigned lo = kHexValue[static_cast<unsigned char>(hex[2 * i + 1])];
    out[i] = static_cast<char>(hi * 16 + lo);
  }
  return out;
}

uint16_t cls_StringCode::crc16(std::string_view data) noexcept {
  unsigned crc = 0;
  // The top byte of the running value, mixed with the next character, picks the table entry. The
  // mask is needed because `crc` is wider than 16 bits. Starting from 0, the single byte 1 gives
  // 0x8005, and empty text stays 0.
  for (char c : data) crc = ((crc << 8) ^ kCrcTable[((crc >> 8) ^ static_cast<unsigned char>(c)) & 0xFFu]) & 0xFFFFu;
  return static_cast<uint16_t>(crc);
}

// `""` gives ""; a text that begins and ends with a quote loses both; otherwise one leading or
// one trailing quote goes. Quotes inside stay.
std::string cls_StringCode::unquote(std::string_view data) {
  if (data.empty()) return std::string();
  bool front = data.front() == '"';
  bool back = data.back() == '"';
  // In a text of one quote, front and back are the same character. The size test keeps size - 2
  // from wrapping around and leaves that case to the next line, which returns an empty text.
  if (front && back && data.size() >= 2) return std::string(data.substr(1, data.size() - 2));
  if (front) return std::string(data.substr(1));
  if (back) return std::string(data.substr(0, data.size() - 1));
  return std::string(data);
}

std::string cls_StringCode::MODULATE(std::string& prData) { return modulate(prData); }
std::string cls_StringCode::DEMODULATE(std::string& prData) { return demodulate(prData); }
std::string cls_StringCode::CRYPT(std::string& prData, const std::string& pPassword, bool pPlain, int32_t) {
  return crypt(prData, pPassword, pPlain);
}
std::string cls_StringCode::DECRYPT(std::string& prData, const std::string& pPassword, bool pPlain, int32_t) {
  return decrypt(prData, pPassword, pPlain);
}
std::string cls_StringCode::HEXCODE(std::string& prBinaryData) { return hexcode(prBinaryData); }
std::string cls_StringCode::UNHEX(std::string& prHexData) { return unhex(prHexData); }
// The 16-bit value is widened without sign, so scripts see 0 to 65535.
int32_t cls_StringCode::CRC(const std::string& Str) { return crc16(Str); }
std::string cls_StringCode::UNQUOTE(std::string& prData) { return unquote(prData); }

}  // namespace zrv::stavik
