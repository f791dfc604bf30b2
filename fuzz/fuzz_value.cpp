// The number reader on arbitrary texts: VALUE never fails and never gives NaN, upper-cases the
// caller's text exactly, ignores case, and agrees with the converter's reader. The general text
// of any finite double reads back as the value the calculator carries on with (its 15-digit
// passage), which is what lets CALC skip the text on its fast paths.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "classlib/tools/MathNumbers.h"
#include "classlib/script/cls_Math.h"
#include "classlib/tools/cls_MathConvert.h"
#include "platform/Text.h"

using zrv::stavik::cls_MathConvert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto math = zrv::make<zrv::stavik::cls_Math>();
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::string caller = text;
  const double v = math->VALUE(caller);
  if (std::isnan(v)) __builtin_trap();
  if (caller != zrv::upper(text)) __builtin_trap();
  if (cls_MathConvert::read(text) != v) __builtin_trap();
  // Keep the comparison exact: equal values, or both zero.
  if (!(cls_MathConvert::read(caller) == v)) __builtin_trap();

  auto checkPassage = [](double d) {
    if (!std::isfinite(d)) return;
    const auto p = zrv::stavik::math::passage(d);
    const std::string general = cls_MathConvert::general(d);
    const double back = cls_MathConvert::read(general);
    if (back != p.value) __builtin_trap();
    if (p.exponentForm != (general.find('E') != std::string::npos)) __builtin_trap();
    // TEXT writes "," and reads back the same.
    if (cls_MathConvert::read(cls_MathConvert::text(d)) != p.value) __builtin_trap();
  };
  checkPassage(v);
  if (size >= 8) {
    uint64_t bits;
    std::memcpy(&bits, data, 8);
    checkPassage(std::bit_cast<double>(bits));
  }
  return 0;
}
