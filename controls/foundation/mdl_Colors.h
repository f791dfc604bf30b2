// Colour arithmetic for the owner-drawn controls: every control computes its shades from a few
// base colours on every redraw, so these are plain functions on integers.
//
// A colour is the platform's 32-bit value: red in the low byte, then green, then blue; a negative
// value names a system colour (high bit set, index in the low byte), which is first translated to
// what the screen shows. Translations are kept per thread (asking the drawing layer on every
// split of every redraw would cost more than the drawing), so a change of the system colours
// while the program runs is not seen by colours translated before.
//
// The arithmetic is inline: it runs for every shade of every paint, and a call into the library
// for a few integer operations would cost more than they do.
//
// Rounding is to the nearest whole number, a half to the even neighbour (2.5 gives 2, 3.5 gives 4).
// Channels of typRGB may lie outside 0..255 between operations; only hJoinColor clamps, and it
// writes the clamped channels back into the caller's record.
#pragma once

#include <cstdint>

#include "platform/Variant.h"

namespace zrv::kavrin {

struct typRGB {
  int32_t Red = 0;
  int32_t Green = 0;
  int32_t Blue = 0;
  friend bool operator==(const typRGB&, const typRGB&) = default;
};

namespace mdl_Colors {

namespace detail {
// The common system colours (high bit set, index below 256) as translated on this thread, by
// index: 0 while not yet translated, else the translation with kTranslated set. A plain table
// read inline, so a colour found costs no call; kept in the library, filled by
// translateSystemColor.
constexpr int32_t kTranslated = 0x01000000;
extern constinit thread_local int32_t tSystemColors[256];
constexpr bool inSystemTable(int32_t pColor) { return (pColor & 0x7FFFFF00) == 0; }

// The cache's side of a translation (a negative colour not in the table yet).
int32_t translateSystemColor(int32_t pColor);

// Half to even; results beyond 32 bits (absurd percentages) stay at the nearest representable
// value, which the joins clamp anyway. Adding and taking away 1.5 * 2^52 leaves the whole number
// the current rounding mode picks, as std::nearbyint does, for any value below 2^51 in size,
// without a call into the maths library (which saves and restores the floating-point state).
inline int32_t roundEven(double value) {
  constexpr double kShift = 6755399441055744.0;
  if (!(value >= -2147483648.0)) return INT32_MIN;  // rounds below the range, or not a number
  if (value > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>((value + kShift) - kShift);
}
inline int32_t clampChannel(int32_t c) { return c < 0 ? 0 : (c > 255 ? 255 : c); }
// The factors are worked out once per colour, not once per channel (the same values).
struct Lightening {
  double grow;  // for channels above 0
  double lift;  // added to channels of 0 or less
  explicit Lightening(double p) : grow(1.0 + p / 100.0), lift(p * 255.0 / 100.0) {}
  int32_t operator()(int32_t c) const { return c > 0 ? roundEven(c * grow) : roundEven(lift + c); }
};
struct Darkening {
  double keep;
  explicit Darkening(double p) : keep(1.0 - p / 100.0) {}
  int32_t operator()(int32_t c) const { return roundEven(c * keep); }
};
}  // namespace detail

// The colour as the screen shows it, high byte 0; values of 0 or more unchanged.
inline int32_t hTranslateSystemColor(int32_t pColor) {
  if (pColor >= 0) return pColor;
  if (detail::inSystemTable(pColor)) {
    const int32_t known = detail::tSystemColors[pColor & 0xFF];
    if (known != 0) return known & 0xFFFFFF;
  }
  return detail::translateSystemColor(pColor);
}

inline typRGB hSplitColor(int32_t pColor) {
  const int32_t c = hTranslateSystemColor(pColor);
  return typRGB{c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
}

inline int32_t hJoinColor(typRGB& pRGB) {
  pRGB.Red = detail::clampChannel(pRGB.Red);
  pRGB.Green = detail::clampChannel(pRGB.Green);
  pRGB.Blue = detail::clampChannel(pRGB.Blue);
  return pRGB.Red + 256 * pRGB.Green + 65536 * pRGB.Blue;
}

// The channel-wise mean of two colours (within 0..255, so joined without clamping).
inline int32_t hMixColors(int32_t pColor1, int32_t pColor2) {
  const typRGB a = hSplitColor(pColor1);
  const typRGB b = hSplitColor(pColor2);
  return detail::roundEven((a.Red + b.Red) / 2.0) + 256 * detail::roundEven((a.Green + b.Green) / 2.0) +
         65536 * detail::roundEven((a.Blue + b.Blue) / 2.0);
}

// pWeight 0 gives pColor1, 256 gives pColor2; not clamped.
inline typRGB hBlendColors(int32_t pColor1, int32_t pWeight, int32_t pColor2) {
  const typRGB a = hSplitColor(pColor1);
  const typRGB b = hSplitColor(pColor2);
  const double w = pWeight;
  auto mix = [w](int32_t first, int32_t second) {
    return detail::roundEven(second * w / 256.0 + first * (256.0 - w) / 256.0);
  };
  return typRGB{mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue)};
}

// Channel-wise mean, truncated toward zero.
inline typRGB hAverageRGB(const typRGB& pRGB1, const typRGB& pRGB2) {
  auto mean = [](int32_t x, int32_t y) { return static_cast<int32_t>((int64_t{x} + y) / 2); };
  return typRGB{mean(pRGB1.Red, pRGB2.Red), mean(pRGB1.Green, pRGB2.Green), mean(pRGB1.Blue, pRGB2.Blue)};
}

// Channels above 0 grow by pPercent; channels of 0 or less gain pPercent of 255, so black can be
// lightened. Not clamped.
inline typRGB hLightenRGB(const typRGB& pRGB, double pPercent) {
  const detail::Lightening f(pPercent);
  return typRGB{f(pRGB.Red), f(pRGB.Green), f(pRGB.Blue)};
}

// Each channel shrinks by pPercent (a negative percentage lightens). Not clamped.
inline typRGB hDarkenRGB(const typRGB& pRGB, double pPercent) {
  const detail::Darkening f(pPercent);
  return typRGB{f(pRGB.Red), f(pRGB.Green), f(pRGB.Blue)};
}

// As the RGB forms, joined with clamping.
inline int32_t hLighten(int32_t pColor, double pPercent) {
  typRGB c = hLightenRGB(hSplitColor(pColor), pPercent);
  return hJoinColor(c);
}
inline int32_t hDarken(int32_t pColor, double pPercent) {
  typRGB c = hDarkenRGB(hSplitColor(pColor), pPercent);
  return hJoinColor(c);
}

// Entry pIndex (-2 light ... 1 dark) of scheme pScheme (1 blue-grey, 2 gold, 3 red, 4 green,
// 5 blue); 0 for any scheme or index outside the tables.
Variant hSchemeColor(int32_t pScheme, int32_t pIndex);

// The number of system colours translated on this thread so far (each costs one translation).
int32_t translatedSystemColors();

}  // namespace mdl_Colors

namespace mdl_Draw {
// RGB(0, 106, 181).
constexpr int32_t hColorBlue() { return 11889152; }
// RGB(0, 24, 87).
constexpr int32_t hColorDarkBlue() { return 5707776; }
}  // namespace mdl_Draw

}  // namespace zrv::kavrin
