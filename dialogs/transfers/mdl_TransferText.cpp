/*
 * Reads numbers out of free text and tests, splits or converts strings, keeping no state between
 * calls. hReadWhole hands "&H" and "&O" texts to radixNumber; for the rest it collects the
 * accepted characters into a string for strtod and rounds the result. Callers must look at fits32
 * before they narrow the value.
 */
#include "dialogs/transfers/mdl_TransferText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zrv::gorvan::mdl_TransferText {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "&H" or "&O" and its digits, starting at i (on the "&"); the pattern read into a signed value.
WholeNumber radixNumber(std::string_view s, size_t i) {
  const bool hex = s[i + 1] == 'h' || s[i + 1] == 'H';
  const int base = hex ? 16 : 8;
  uint64_t value = 0;
  int digits = 0;
  bool overflow = false;
  for (i += 2; i < s.size(); ++i) {
    if (blank(s[i])) continue;
    const int d = hexDigit(s[i]);
    if (d < 0 || d >= base) break;
    // One step from a 32-bit value reaches at most 36 bits, so the test below sees the overflow
    // before the 64-bit value can wrap, and the flag then stays set.
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (value > 0xFFFFFFFFull) overflow = true;
    ++digits;
  }
  WholeNumber w;
  if (overflow) {
    w.fits32 = false;
    w.value = static_cast<double>(std::numeric_limits<int32_t>::max());
    return w;
  }
  // Short texts are 16-bit patterns, as the platform's Val reads them.
  const bool shortText = hex ? digits <= 4 : value <= 0xFFFFull;
  // Hex goes by the count of digits, leading zeros included, octal by size: &HFFFF gives -1,
  // &H0FFFF with its five digits gives 65535, &O177777 gives -1.
  if (shortText && value <= 0xFFFFull)
    w.value = static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(value)));
  else
    w.value = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
  return w;
}

}  // namespace

WholeNumber hReadWhole(std::string_view s) {
  size_t i = 0;
  const auto skip = [&] {
    while (i < s.size() && blank(s[i])) ++i;
  };
  skip();
  if (i + 1 < s.size() && s[i] == '&') {
    const char k = s[i + 1];
    if (k == 'h' || k == 'H' || k == 'o' || k == 'O') return radixNumber(s, i);
  }
  std::string digits;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) digits += s[i++];
  bool any = false;
  bool point = false;
  // Blanks between digits are dropped: "1 234.5" collects 1234.5 and is rounded to 1234. A second
  // point ends the number.
  for (skip(); i < s.size(); skip()) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      any = true;
    } else if (c == '.' && !point) {
      digits += c;
      point = true;
    } else {
      break;
    }
    ++i;
  }
  WholeNumber w;
  if (!any) return w;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::string exponent = "e";
    size_t j = i + 1;
    while (j < s.size() && blank(s[j])) ++j;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) exponent += s[j++];
    size_t k = j;
    // More exponent digits than any double can use are cut; the value is out of range anyway.
    while (k < s.size() && ((s[k] >= '0' && s[k] <= '9') || blank(s[k]))) {
      if (!blank(s[k]) && exponent.size() < 8) exponent += s[k];
      ++k;
    }
    // An exponent mark without digits is ignored, so "5e-" reads as 5. A D has become e by now, as
    // strtod does not know it.
    if (k > j && exponent.size() > 1 && std::isdigit(static_cast<unsigned char>(exponent.back()))) digits += exponent;
  }
  double v = std::strtod(digits.c_str(), nullptr);
  // A text such as 1e999 makes strtod return infinity; the largest double keeps value finite and
  // still fails the 32-bit test.
  if (!std::isfinite(v)) v = v < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  v = std::nearbyint(v);  // the default rounding mode: halves to even
  if (v == 0) v = 0;      // no negative zero
  w.value = v;
  // Tested after rounding: 2147483647.4 still fits, while 2147483647.5 goes to 2147483648 and does
  // not.
  w.fits32 = v >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
             v <= static_cast<double>(std::numeric_limits<int32_t>::max());
  return w;
}

bool hIsPlainFileName(std::string_view n) {
  if (n.empty() || n == "." || n.find("..") != std::string_view::npos) return false;
  for (const char c : n) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters, which would refuse names with umlauts.
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

bool hIsSafeLocalName(std::string_view n) {
  if (n.empty() || n == "." || n == "..") return false;
  if (n.find("..") != std::string_view::npos) return false;
  for (const char c : n) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// "a.tar.gz" gives "gz" here and "a.tar" from hNoPostfix.
std::string hPostfix(std::string_view n) {
  const size_t dot = n.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(n.substr(dot + 1));
}

std::string hNoPostfix(std::string_view n) {
  const size_t dot = n.rfind('.');
  return std::string(dot == std::string_view::npos ? n : n.substr(0, dot));
}

// Expects bare LF: a text that already has CR LF would come out with CR CR LF.
std::string hCrLf(std::string_view t) {
  std::string out;
  out.reserve(t.size() + t.size() / 16);
  for (const char c : t) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool hHasHttp(std::string_view t) {
  // Written as i + 4 because size() - 4 would wrap for texts under four characters.
  for (size_t i = 0; i + 4 <= t.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(t[i])) == 'H' && std::toupper(static_cast<unsigned char>(t[i + 1])) == 'T' &&
        std::toupper(static_cast<unsigned char>(t[i + 2])) == 'T' && std::toupper(static_cast<unsigned char>(t[i + 3])) == 'P')
      return true;
  }
  return false;
}

}  // namespace zrv::gorvan::mdl_TransferText
