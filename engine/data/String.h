// The engine's byte string: every name, path, line and packed image of the engine travels in one.
//
// Two families of operations live side by side and must not be confused. The byte-exact ones
// (SET from bytes and a count, CONCAT of a STRING, PEEK, POKE, LEN) treat zero bytes as data, so a
// string can carry a JPEG stream or a packed item. The text ones (copies, parts, case mapping)
// read their source only up to its first zero byte, as the C texts they came from did: a copy of
// "ab\0cd" is "ab". The length is always size - 1, never a search for the terminator.
//
// Case is the engine's own rule, not the platform's: a-z and the three German umlauts only, so é
// and É stay different. Positions are 0-based; out-of-range positions are absorbed, never errors.
// "long" of the engine is a signed 32-bit value (int32_t here).
#pragma once

#include <cstdint>

namespace zrv::nerrix {

class STRING {
 public:
  // Bytes held including the terminating zero (length + 1); 0 when empty, never 1.
  int32_t size = 0;
  // Owned block of exactly size bytes ending in 0; null when empty.
  char* buffer = nullptr;

  STRING() = default;
  STRING(const STRING& other);
  STRING(STRING&& other) noexcept;
  explicit STRING(const char* text);
  STRING(const char* bytes, int32_t n);
  explicit STRING(char c);
  STRING(char c, int32_t n);
  // n spaces (not the decimal text of n).
  explicit STRING(int32_t n);
  ~STRING();

  // Setting the whole contents.
  void CLEAR();
  void RESIZE(int32_t n, bool keep);
  void COPY(const char* text);
  void COPY(const STRING& other);
  void COPY(const char* bytes, int32_t n);
  void SET(const char* text) { COPY(text); }
  void SET(const STRING& other) { COPY(other); }
  void SET(const char* bytes, int32_t n) { COPY(bytes, n); }
  void SET(char c) { FILL(c, 1); }
  void SET(int32_t v);
  void SET(double v) { SET(v, 20); }
  void SET(double v, int32_t digits);
  void FILL(char c, int32_t n);
  STRING& operator=(const STRING& other);
  STRING& operator=(STRING&& other) noexcept;
  STRING& operator=(const char* text);
  STRING& operator=(char c);
  STRING& operator=(int32_t v);
  STRING& operator=(double v);

  // Appending in place; each returns the string itself.
  STRING& CONCAT(const STRING& other);
  STRING& CONCAT(const char* text);
  STRING& CONCAT(char c);
  STRING& CONCAT(int32_t v);
  STRING& operator+=(const STRING& other) { return CONCAT(other); }
  STRING& operator+=(const char* text) { return CONCAT(text); }
  STRING& operator+=(char c) { return CONCAT(c); }
  STRING& operator+=(int32_t v) { return CONCAT(v); }
  STRING& operator<<(const STRING& other) { return CONCAT(other); }
  STRING& operator<<(const char* text) { return CONCAT(text); }
  STRING& operator<<(char c) { return CONCAT(c); }
  STRING& operator<<(int32_t v) { return CONCAT(v); }
  STRING operator+(const STRING& other) const;
  STRING operator+(const char* text) const;
  STRING operator+(int32_t v) const;
  STRING operator+(char c) const;

  // Parts, as text copies.
  STRING LEFT(int32_t n) const;
  STRING RIGHT(int32_t n) const;
  STRING MID(int32_t start, int32_t count) const;
  STRING operator()(int32_t start, int32_t count) const;
  STRING TRIM(bool left = true, bool right = true) const;
  STRING UCASE() const;
  STRING LCASE() const;
  STRING PATH() const;
  STRING FILENAME() const;

  // Editing in place, built from the parts.
  void ERASE(int32_t pos, int32_t count);
  void INSERT(int32_t pos, const STRING& s);
  void INSERT(int32_t pos, const char* text);
  void INSERT(int32_t pos, char c);
  void INSERT(int32_t pos, int32_t n);

  char PEEK(int32_t pos) const;
  char operator()(int32_t pos) const { return PEEK(pos); }
  void POKE(int32_t pos, char c);

  int32_t COMPARE(const char* text, bool caseSensitive) const;
  int32_t COMPARE(const STRING& other, bool caseSensitive) const;
  bool operator==(const STRING& o) const { return COMPARE(o, true) == 0; }
  bool operator!=(const STRING& o) const { return COMPARE(o, true) != 0; }
  bool operator<(const STRING& o) const { return COMPARE(o, true) < 0; }
  bool operator<=(const STRING& o) const { return COMPARE(o, true) < 1; }
  bool operator>(const STRING& o) const { return COMPARE(o, true) > 0; }
  bool operator>=(const STRING& o) const { return COMPARE(o, true) >= 0; }
  bool operator==(const char* t) const { return COMPARE(t, true) == 0; }
  bool operator!=(const char* t) const { return COMPARE(t, true) != 0; }
  bool operator<(const char* t) const { return COMPARE(t, true) < 0; }
  bool operator<=(const char* t) const { return COMPARE(t, true) < 1; }
  bool operator>(const char* t) const { return COMPARE(t, true) > 0; }
  bool operator>=(const char* t) const { return COMPARE(t, true) >= 0; }
  int32_t INSTR(const char* text, int32_t start = 0, bool caseSensitive = true) const;
  int32_t INSTR(const STRING& s, int32_t start = 0, bool caseSensitive = true) const;

  // The block, or one shared zero byte for an empty string.
  operator char*();
  char* GETCHARS() const { return buffer; }
  int32_t LONG() const;
  double DOUBLE() const;
  double VALUE() const { return DOUBLE(); }
  bool BOOL() const;

  int32_t LEN() const { return size < 1 ? 0 : size - 1; }
  int32_t LENGTH() const { return LEN(); }
  bool EMPTY() const { return size < 2; }

  // The engine's case rules for one byte (Windows-1252).
  static char upper(char c);
  static char lower(char c);

 private:
  // A string of the bytes up to n or the first zero byte, whichever comes first.
  static STRING textOf(const char* bytes, int32_t n);
  int32_t textLength() const;
};

}  // namespace zrv::nerrix
