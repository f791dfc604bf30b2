/*
 * Converts between code page 1252 and UTF-8, and folds, compares and hashes 1252 text byte by
 * byte. kHigh serves both directions of the conversion for bytes 0x80 to 0x9F, and kCase is the
 * one source of case pairs. equalsNoCase, compareNoCase and NoCaseHash all fold through kCase.up,
 * so texts that are equal without case also hash alike, as hashed containers require. The tables
 * are constants built at compile time, so the functions share no changing state between threads.
 */
#include "platform/Text.h"

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zrv {
namespace {

// Code points of bytes 0x80 ... 0x9F; the undefined ones map to the C1 control of the same value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Both tables start as the identity, so a byte without a partner, such as a digit or 0xDF, maps to
// itself.
struct CaseTables {
  std::array<unsigned char, 256> up{};
  std::array<unsigned char, 256> low{};
  constexpr CaseTables() {
    for (int i = 0; i < 256; ++i) {
      up[i] = static_cast<unsigned char>(i);
      low[i] = static_cast<unsigned char>(i);
    }
    // Each pair writes one entry in each table: the small letter's in up and the capital's in low.
    // The other two entries keep their identity value, so folding twice changes nothing more.
    auto pair = [this](int lo, int hi) {
      up[lo] = static_cast<unsigned char>(hi);
      low[hi] = static_cast<unsigned char>(lo);
    };
    for (int c = 'a'; c <= 'z'; ++c) pair(c, c - 32);
    // Latin-1 letters: 0xE0-0xFE against 0xC0-0xDE, except the division sign 0xF7/0xD7.
    for (int c = 0xE0; c <= 0xFE; ++c)
      if (c != 0xF7) pair(c, c - 32);
    pair(0x9A, 0x8A);  // š Š
    pair(0x9C, 0x8C);  // œ Œ
    pair(0x9E, 0x8E);  // ž Ž
    // 0xFF cannot join the loop above: 0xFF - 32 is 0xDF, which is a different letter and not its
    // capital.
    pair(0xFF, 0x9F);  // ÿ Ÿ
  }
};
constexpr CaseTables kCase;

// Picks the shortest form for the value: 0x20AC falls in the three-byte range and gives E2 82 AC.
// The value itself is not checked; toUtf8 passes at most 0x2122.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

char32_t ansiToCodePoint(unsigned char c) noexcept {
  if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
  return c;
}

// Reverses ansiToCodePoint, with -1 for a character that has no byte. U+0081 is found in kHigh and
// returns 0x81, but U+0080 gives -1, because byte 0x80 stands for U+20AC.
int codePointToAnsi(char32_t cp) noexcept {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

std::string toUtf8(std::string_view ansi) {
  std::string out;
  // A starting guess only: bytes from 0x80 up take two or three bytes each, and the string grows
  // when there are many.
  out.reserve(ansi.size() + ansi.size() / 4);
  for (char ch : ansi) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80)
      out.push_back(ch);
    else
      appendUtf8(out, ansiToCodePoint(c));
  }
  return out;
}

// Each round takes at least one byte and writes exactly one, so the result is never longer than
// the input. Bad input does not fail; it shows up as "?".
std::string fromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // len stays 0 for a byte that cannot start a sequence, such as a stray continuation byte. min
    // is the smallest value that needs this length.
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    }
    // Tested before the loop so that a sequence cut off by the end of the text is not read past
    // it.
    bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      auto cc = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The min test refuses overlong forms: C0 AF decodes to 0x2F, below 0x80, and becomes two "?",
    // one for each byte.
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      // One "?" for the lead byte; the scan resumes at the next byte so no valid text is eaten.
      out.push_back('?');
      ++i;
      continue;
    }
    // E2 82 AC arrives here as 0x20AC and becomes byte 0x80. A well-formed character without a
    // 1252 byte gives a single "?" for its whole sequence.
    int a = codePointToAnsi(cp);
    out.push_back(a < 0 ? '?' : static_cast<char>(a));
    i += static_cast<size_t>(len);
  }
  return out;
}

unsigned char upperChar(unsigned char c) noexcept { return kCase.up[c]; }
unsigned char lowerChar(unsigned char c) noexcept { return kCase.low[c]; }

std::string upper(std::string_view s) {
  std::string out(s);
  char* p = out.data();
  const size_t n = out.size();
  size_t i = 0;
#ifdef __SSE2__
  // Sixteen characters at a time: a-z and the Latin-1 small letters 0xE0-0xFE (not 0xF7) lose
  // 0x20 in the vector, exactly as the table has them; the few other bytes above 0x7F are taken
  // from the table one by one.
  const __m128i asciiFrom = _mm_set1_epi8(static_cast<char>('a' - 1));
  const __m128i asciiTo = _mm_set1_epi8(static_cast<char>('z' + 1));
  const __m128i latinFrom = _mm_set1_epi8(static_cast<char>(0xDF));
  // Both bounds are exclusive. As signed bytes 0xDF is -33 and 0xFF is -1, so exactly 0xE0 to 0xFE
  // lie between them.
  const __m128i latinTo = _mm_set1_epi8(static_cast<char>(0xFF));
  const __m128i division = _mm_set1_epi8(static_cast<char>(0xF7));
  const __m128i caseBit = _mm_set1_epi8(0x20);
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Signed comparisons: bytes from 0x80 are negative, so they never fall within a-z.
    const __m128i ascii = _mm_and_si128(_mm_cmpgt_epi8(v, asciiFrom), _mm_cmplt_epi8(v, asciiTo));
    // andnot inverts its first operand, which takes 0xF7 out of the range.
    const __m128i latin = _mm_andnot_si128(_mm_cmpeq_epi8(v, division),
                                           _mm_and_si128(_mm_cmpgt_epi8(v, latinFrom), _mm_cmplt_epi8(v, latinTo)));
    const __m128i small = _mm_or_si128(ascii, latin);
    // The mask leaves 0x20 in the small letters and 0 elsewhere, so 0xE9 becomes 0xC9 and other
    // bytes are stored unchanged.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_sub_epi8(v, _mm_and_si128(small, caseBit)));
    // One bit for each byte from 0x80 up that the vector step did not convert. Capitals are among
    // them, and the table leaves those as they are.
    auto rest = static_cast<unsigned>(_mm_movemask_epi8(v) & ~_mm_movemask_epi8(latin));
    while (rest != 0) {
      // __builtin_ctz is undefined for 0, which the loop condition rules out; rest &= rest - 1
      // then clears the bit just handled.
      const size_t k = i + static_cast<size_t>(__builtin_ctz(rest));
      p[k] = static_cast<char>(kCase.up[static_cast<unsigned char>(p[k])]);
      rest &= rest - 1;
    }
  }
#endif
  // Handles the last bytes short of a full sixteen, or the whole text in a build without SSE2.
  for (; i < n; ++i) p[i] = static_cast<char>(kCase.up[static_cast<unsigned char>(p[i])]);
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(kCase.low[static_cast<unsigned char>(ch)]);
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) noexcept {
  // Folding maps one byte to one byte, so texts of different length cannot be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (kCase.up[static_cast<unsigned char>(a[i])] != kCase.up[static_cast<unsigned char>(b[i])])
      return false;
  return true;
}

int compareNoCase(std::string_view a, std::string_view b) noexcept {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int x = kCase.up[static_cast<unsigned char>(a[i])];
    int y = kCase.up[static_cast<unsigned char>(b[i])];
    // Only the sign is meaningful to callers that sort: "a" against "C" gives 0x41 - 0x43 = -2.
    // The order is that of the folded bytes, not of code points.
    if (x != y) return x - y;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Case counts here, and the order is by code point: byte 0x80 (U+20AC) sorts after 0xFF (U+00FF)
// although the byte is smaller. No two bytes share a code point, so differing bytes never compare
// equal. When one text begins with the other, the shorter comes first.
int compareOrdinal(std::string_view a, std::string_view b) noexcept {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const char32_t x = ansiToCodePoint(static_cast<unsigned char>(a[i]));
    const char32_t y = ansiToCodePoint(static_cast<unsigned char>(b[i]));
    return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

size_t NoCaseHash::operator()(std::string_view s) const noexcept {
  // FNV-1a over the folded bytes.
  uint64_t h = 1469598103934665603ull;
  for (char ch : s) {
    h ^= kCase.up[static_cast<unsigned char>(ch)];
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

}  // namespace zrv
