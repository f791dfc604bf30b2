/*
 * Implements the string as one owned heap block whose size field is changed together with it.
 * Operations that change the length build a new block, fill it, end it with a zero and only then
 * free the old one, so a source may lie inside the string being changed. The parts and case
 * mappings pass through textOf, which makes the cut at the first zero byte. Comparing and
 * searching share upper for case folding, and the number and truth readers work on the same
 * zero-terminated block.
 */
#include "engine/data/String.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace zrv::nerrix {

namespace {

// Space, backspace and tab. Line ends are not blank, so TRIM leaves "a\n" as it is.
bool isBlank(char c) { return c == ' ' || c == 8 || c == 9; }

std::string decimal(int32_t v) { return std::to_string(v); }

}  // namespace

// Works on the unsigned value, since bytes above 127 may be negative as char. In Windows-1252 the
// umlaut pairs also lie 32 apart: 0xE4 (ä) becomes 0xC4 (Ä).
char STRING::upper(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  if (u == 0xE4 || u == 0xF6 || u == 0xFC) return static_cast<char>(u - 32);
  return c;
}

char STRING::lower(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (u == 0xC4 || u == 0xD6 || u == 0xDC) return static_cast<char>(u + 32);
  return c;
}

STRING::STRING(const STRING& other) { COPY(other); }
// Hands over the whole block, so bytes behind a zero survive a move, though a copy would drop
// them.
STRING::STRING(STRING&& other) noexcept
    : size(std::exchange(other.size, 0)), buffer(std::exchange(other.buffer, nullptr)) {}
STRING::STRING(const char* text) { COPY(text); }
STRING::STRING(const char* bytes, int32_t n) { COPY(bytes, n); }
STRING::STRING(char c) { FILL(c, 1); }
STRING::STRING(char c, int32_t n) { FILL(c, n); }
STRING::STRING(int32_t n) { FILL(' ', n); }
STRING::~STRING() { delete[] buffer; }

void STRING::CLEAR() {
  delete[] buffer;
  buffer = nullptr;
  size = 0;
}

// Growing "abc" to 5 with keep gives LEN 5 with two zero bytes at the end, so a copy of the result
// is "abc" again. Shrinking cuts the tail.
void STRING::RESIZE(int32_t n, bool keep) {
  if (n <= 0) {
    CLEAR();
    return;
  }
  // The bytes the contract leaves undefined are zero here.
  char* block = new char[static_cast<size_t>(n) + 1]();
  if (keep && buffer) {
    int32_t old = LEN();
    std::memcpy(block, buffer, static_cast<size_t>(old < n ? old : n));
  }
  delete[] buffer;
  buffer = block;
  size = n + 1;
}

void STRING::COPY(const char* text) { COPY(text, static_cast<int32_t>(std::strlen(text))); }

void STRING::COPY(const STRING& other) {
  if (&other == this) {
    // A self copy still cuts at the first zero byte, like any other copy.
    STRING t = textOf(buffer, LEN());
    *this = std::move(t);
    return;
  }
  if (other.EMPTY()) {
    CLEAR();
    return;
  }
  COPY(other.buffer, other.textLength());
}

// Byte-exact: zeros among the n bytes are kept. The old block is freed last, so bytes may point
// into it.
void STRING::COPY(const char* bytes, int32_t n) {
  if (n <= 0) {
    CLEAR();
    return;
  }
  char* block = new char[static_cast<size_t>(n) + 1];
  std::memcpy(block, bytes, static_cast<size_t>(n));
  block[n] = 0;
  delete[] buffer;
  buffer = block;
  size = n + 1;
}

void STRING::SET(int32_t v) {
  std::string t = decimal(v);
  COPY(t.data(), static_cast<int32_t>(t.size()));
}

// digits counts significant digits, not decimals: 1234.5 with 2 digits becomes "1.2e+03". The
// limit of 20 keeps the text well inside the 64 bytes.
void STRING::SET(double v, int32_t digits) {
  if (digits < 1) digits = 1;
  if (digits > 20) digits = 20;
  char text[64];
  int n = std::snprintf(text, sizeof text, "%.*g", static_cast<int>(digits), v);
  COPY(text, n);
}

void STRING::FILL(char c, int32_t n) {
  if (n <= 0) {
    CLEAR();
    return;
  }
  char* block = new char[static_cast<size_t>(n) + 1];
  std::memset(block, c, static_cast<size_t>(n));
  block[n] = 0;
  delete[] buffer;
  buffer = block;
  size = n + 1;
}

STRING& STRING::operator=(const STRING& other) {
  COPY(other);
  return *this;
}
STRING& STRING::operator=(STRING&& other) noexcept {
  if (&other != this) {
    delete[] buffer;
    size = std::exchange(other.size, 0);
    buffer = std::exchange(other.buffer, nullptr);
  }
  return *this;
}
STRING& STRING::operator=(const char* text) {
  COPY(text);
  return *this;
}
STRING& STRING::operator=(char c) {
  FILL(c, 1);
  return *this;
}
// Assigns the decimal text: s = 5 gives "5", while STRING(5) makes five spaces.
STRING& STRING::operator=(int32_t v) {
  SET(v);
  return *this;
}
STRING& STRING::operator=(double v) {
  SET(v);
  return *this;
}

namespace {

// Appends n bytes to a string's block (the bytes may lie inside that block).
void appendBytes(STRING& s, const char* bytes, int32_t n) {
  if (n <= 0) return;
  int32_t old = s.LEN();
  char* block = new char[static_cast<size_t>(old) + static_cast<size_t>(n) + 1];
  if (old) std::memcpy(block, s.buffer, static_cast<size_t>(old));
  std::memcpy(block + old, bytes, static_cast<size_t>(n));
  block[old + n] = 0;
  // Freed only now, so that s.CONCAT(s) still reads valid bytes above.
  delete[] s.buffer;
  s.buffer = block;
  s.size = old + n + 1;
}

}  // namespace

STRING& STRING::CONCAT(const STRING& other) {
  appendBytes(*this, other.buffer, other.LEN());
  return *this;
}
STRING& STRING::CONCAT(const char* text) {
  appendBytes(*this, text, static_cast<int32_t>(std::strlen(text)));
  return *this;
}
STRING& STRING::CONCAT(char c) {
  appendBytes(*this, &c, 1);
  return *this;
}
STRING& STRING::CONCAT(int32_t v) {
  std::string t = decimal(v);
  appendBytes(*this, t.data(), static_cast<int32_t>(t.size()));
  return *this;
}

// The left side is copied as text, the right side appended byte for byte: "ab\0cd" + "x" is "abx".
STRING STRING::operator+(const STRING& other) const {
  STRING r(*this);
  r.CONCAT(other);
  return r;
}
STRING STRING::operator+(const char* text) const {
  STRING r(*this);
  r.CONCAT(text);
  return r;
}
STRING STRING::operator+(int32_t v) const {
  STRING r(*this);
  r.CONCAT(v);
  return r;
}
STRING STRING::operator+(char c) const {
  STRING r(*this);
  r.CONCAT(c);
  return r;
}

STRING STRING::textOf(const char* bytes, int32_t n) {
  STRING r;
  if (!bytes || n <= 0) return r;
  const void* zero = std::memchr(bytes, 0, static_cast<size_t>(n));
  if (zero) n = static_cast<int32_t>(static_cast<const char*>(zero) - bytes);
  r.COPY(bytes, n);
  return r;
}

int32_t STRING::textLength() const {
  if (!buffer) return 0;
  return static_cast<int32_t>(std::strlen(buffer));
}

STRING STRING::LEFT(int32_t n) const {
  int32_t len = LEN();
  if (n <= 0) return {};
  return textOf(buffer, n < len ? n : len);
}

// The window is measured on the full length and cut at a zero afterwards: for "ab\0cd", RIGHT(2)
// is "cd" but RIGHT(4) is "b".
STRING STRING::RIGHT(int32_t n) const {
  int32_t len = LEN();
  if (n <= 0) return {};
  if (n > len) n = len;
  return textOf(buffer + (len - n), n);
}

// A negative count runs to the end: on "abcdef", MID(2, 3) is "cde" and MID(2, -1) is "cdef". A
// negative start becomes 0 without shortening count.
STRING STRING::MID(int32_t start, int32_t count) const {
  int32_t len = LEN();
  if (EMPTY() || count == 0) return {};
  if (start < 0) start = 0;
  if (start >= len) return {};
  int32_t rest = len - start;
  return textOf(buffer + start, count > 0 && count < rest ? count : rest);
}

STRING STRING::operator()(int32_t start, int32_t count) const {
  // Unlike MID, a count of 0 runs to the end.
  if (count == 0) count = -1;
  return MID(start, count);
}

STRING STRING::TRIM(bool left, bool right) const {
  STRING t = textOf(buffer, LEN());
  int32_t from = 0;
  int32_t to = t.LEN();
  bool removed = true;
  // Each turn takes at most one blank from either end. The second from < to test keeps a lone
  // blank, already taken on the left, from being taken again on the right.
  while (removed && from < to) {
    removed = false;
    if (left && isBlank(t.buffer[from])) {
      ++from;
      removed = true;
    }
    if (from < to && right && isBlank(t.buffer[to - 1])) {
      --to;
      removed = true;
    }
  }
  return textOf(t.buffer ? t.buffer + from : nullptr, to - from);
}

STRING STRING::UCASE() const {
  STRING r = textOf(buffer, LEN());
  for (int32_t i = 0; i < r.LEN(); ++i) r.buffer[i] = upper(r.buffer[i]);
  return r;
}

STRING STRING::LCASE() const {
  STRING r = textOf(buffer, LEN());
  for (int32_t i = 0; i < r.LEN(); ++i) r.buffer[i] = lower(r.buffer[i]);
  return r;
}

STRING STRING::PATH() const {
  for (int32_t i = LEN() - 1; i >= 0; --i)
    if (buffer[i] == '\\') return textOf(buffer, i + 1);
  return {};
}

// Of "C:\a\b.txt" this gives "b.txt" and PATH gives the rest, backslash included. Without a
// backslash both are empty, so a bare "b.txt" yields nothing.
STRING STRING::FILENAME() const {
  int32_t len = LEN();
  for (int32_t i = len - 1; i >= 0; --i)
    if (buffer[i] == '\\') return textOf(buffer + i + 1, len - i - 1);
  return {};
}

void STRING::ERASE(int32_t pos, int32_t count) {
  STRING r = MID(0, pos);
  r.CONCAT(MID(pos + count, -1));
  *this = textOf(r.buffer, r.LEN());
}

// Built in r first, so s may be this string itself. A pos behind the end appends.
void STRING::INSERT(int32_t pos, const STRING& s) {
  STRING r = MID(0, pos);
  r.CONCAT(s);
  r.CONCAT(MID(pos, -1));
  *this = textOf(r.buffer, r.LEN());
}
void STRING::INSERT(int32_t pos, const char* text) { INSERT(pos, STRING(text)); }
void STRING::INSERT(int32_t pos, char c) { INSERT(pos, STRING(c)); }
// Inserts n spaces, not the digits that CONCAT of a number appends.
void STRING::INSERT(int32_t pos, int32_t n) { INSERT(pos, STRING(n)); }

char STRING::PEEK(int32_t pos) const {
  if (pos < 0 || pos >= LEN()) return 0;
  return buffer[pos];
}

void STRING::POKE(int32_t pos, char c) {
  if (pos < 0 || pos >= LEN()) return;
  buffer[pos] = c;
}

// Compares unsigned bytes, so ä sorts behind z. A prefix is smaller ("ab" before "abc"), and both
// sides end at their first zero byte.
int32_t STRING::COMPARE(const char* text, bool caseSensitive) const {
  if (EMPTY()) return text[0] == 0 ? 0 : -1;
  const char* a = buffer;
  const char* b = text;
  for (;; ++a, ++b) {
    auto ca = static_cast<unsigned char>(caseSensitive ? *a : upper(*a));
    auto cb = static_cast<unsigned char>(caseSensitive ? *b : upper(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int32_t STRING::COMPARE(const STRING& other, bool caseSensitive) const {
  return COMPARE(other.EMPTY() ? "" : other.buffer, caseSensitive);
}

int32_t STRING::INSTR(const char* text, int32_t start, bool caseSensitive) const {
  int32_t len = LEN();
  if (start < 0) start = 0;
  int32_t zlen = textLength();
  auto same = [caseSensitive](char a, char b) { return caseSensitive ? a == b : upper(a) == upper(b); };
  if (text[0] == 0) {
    // An empty text matches only a zero byte of this string.
    for (int32_t p = start; p < len; ++p)
      if (buffer[p] == 0) return p;
    return -1;
  }
  for (int32_t p = start; p < len; ++p) {
    for (int32_t i = 0;; ++i) {
      if (text[i] == 0) return p;
      // Here text is longer than what is left, and later starts leave even less room, so the
      // search ends: "abd" in "abcab" gives up at position 3. The test above comes first so that a
      // match ending exactly at the end counts.
      if (p + i >= zlen) return -1;
      if (!same(buffer[p + i], text[i])) break;
    }
  }
  return -1;
}

int32_t STRING::INSTR(const STRING& s, int32_t start, bool caseSensitive) const {
  if (s.EMPTY()) return -1;
  return INSTR(s.buffer, start, caseSensitive);
}

STRING::operator char*() {
  if (buffer) return buffer;
  static char zero = 0;
  // All empty strings share this byte, so it is reset in case an earlier caller wrote to it.
  zero = 0;
  return &zero;
}

// Skips leading white space and stops at the first non-digit: "42px" is 42, "abc" is 0. Values
// beyond 32 bits are clamped: "3000000000" gives 2147483647.
int32_t STRING::LONG() const {
  if (EMPTY()) return 0;
  errno = 0;
  long long v = std::strtoll(buffer, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double STRING::DOUBLE() const {
  if (EMPTY()) return 0.0;
  return std::atof(buffer);
}

// The words match in any case and with blanks around them. Other text counts as a number: "0.5" is
// true, "maybe" reads as 0 and is false.
bool STRING::BOOL() const {
  STRING t = TRIM(true, true).UCASE();
  for (const char* w : {"WAHR", "TRUE", "YES", "JA"})
    if (t.COMPARE(w, true) == 0) return true;
  for (const char* w : {"FALSCH", "FALSE", "NO", "NEIN"})
    if (t.COMPARE(w, true) == 0) return false;
  return VALUE() != 0.0;
}

}  // namespace zrv::nerrix
