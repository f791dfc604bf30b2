#include "classlib/tools/MathNumbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zrv::stavik::math {
namespace {

constexpr int kTable = 400;

const std::array<double, 2 * kTable + 1>& powTable() {
  static const auto table = [] {
    std::array<double, 2 * kTable + 1> t{};
    for (int k = -kTable; k <= kTable; ++k) t[static_cast<size_t>(k + kTable)] = std::pow(10.0, k);
    return t;
  }();
  return table;
}

constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double exactPow10(int k) { return kExact[k]; }

double pow10(double e) {
  if (e >= -kTable && e <= kTable) {
    const double whole = std::trunc(e);
    if (whole == e) return powTable()[static_cast<size_t>(static_cast<int>(whole) + kTable)];
  }
  return std::pow(10.0, e);
}

double scale10(double mantissa, double exponent) {
  if (mantissa == 0) return 0;
  const double r = pow10(exponent) * mantissa;
  return std::isnan(r) ? 0 : r;
}

size_t general15(double v, char* buf) {
  if (v == 0) {
    buf[0] = '0';
    return 1;
  }
  if (std::isnan(v)) {
    std::memcpy(buf, "NaN", 3);
    return 3;
  }
  if (std::isinf(v)) {
    if (v > 0) {
      std::memcpy(buf, "Infinity", 8);
      return 8;
    }
    std::memcpy(buf, "-Infinity", 9);
    return 9;
  }
  // "%.15G": fixed form for exponents -5 < x < 15, else mantissa and at least two exponent
  // digits; trailing zeros dropped.
  auto r = std::to_chars(buf, buf + 40, v, std::chars_format::general, 15);
  for (char* p = buf; p < r.ptr; ++p)
    if (*p == 'e') *p = 'E';
  return static_cast<size_t>(r.ptr - buf);
}

Passage passage(double v) {
  if (v == 0) return {0.0, false};
  const double a = std::fabs(v);
  // Whole numbers below 10^15 are written with all their digits and read back unchanged.
  auto whole = [](double x) { return static_cast<double>(static_cast<int64_t>(x)) == x; };  // x < 2^63
  if (a < 1e15 && whole(a)) return {v, false};
  // Decimals of a few places: when v is the double nearest to m / 10^k for a whole m below 10^15,
  // v lies within half a unit of its last bit of that decimal, far closer than half a unit of the
  // 15th digit, so its 15-digit text is that decimal (in fixed form from 0.001 on), and the text
  // reads back as the double nearest to it: v.
  if (a >= 1e-3 && a < 1e14) {
    for (int k = 1; k <= 8; ++k) {
      const double m = a * kExact[k];
      if (m >= 1e15) break;
      if (whole(m) && m / kExact[k] == a) return {v, false};
    }
  }
  char buf[40];
  const size_t n = general15(v, buf);
  const char* e = static_cast<const char*>(std::memchr(buf, 'E', n));
  double value = 0;
  if (e == nullptr) {
    std::from_chars(buf, buf + n, value);
    return {value, false};
  }
  double mantissa = 0;
  std::from_chars(buf, e, mantissa);
  int exponent = 0;
  const char* x = e + 1;
  const bool negative = *x == '-';
  std::from_chars(x + 1, buf + n, exponent);
  return {scale10(mantissa, negative ? -exponent : exponent), true};
}

}  // namespace zrv::stavik::math
