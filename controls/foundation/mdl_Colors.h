// Colour arithmetic for the owner-drawn controls: every control computes its shades from a few
// base colours on every redraw, so these are plain functions on integers.
//
// A colour is the platform's 32-bit value: red in the low byte, then green, then blue; a negative
// value names a system colour (high bit set, index in the low byte), which is first translated to
// what the screen shows. Translations are kept per thread (asking the drawing layer on every
// split of every redraw would cost more than the drawing), so a change of the system colours
// while the program runs is not seen by colours translated before.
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

// The colour as the screen shows it, high byte 0; values of 0 or more unchanged.
int32_t hTranslateSystemColor(int32_t pColor);
typRGB hSplitColor(int32_t pColor);
int32_t hJoinColor(typRGB& pRGB);
// The channel-wise mean of two colours.
int32_t hMixColors(int32_t pColor1, int32_t pColor2);
// pWeight 0 gives pColor1, 256 gives pColor2; not clamped.
typRGB hBlendColors(int32_t pColor1, int32_t pWeight, int32_t pColor2);
// Channel-wise mean, truncated toward zero.
typRGB hAverageRGB(const typRGB& pRGB1, const typRGB& pRGB2);
// Channels above 0 grow by pPercent; channels of 0 or less gain pPercent of 255, so black can be
// lightened. Joined with clamping.
int32_t hLighten(int32_t pColor, double pPercent);
// Each channel shrinks by pPercent (a negative percentage lightens); joined with clamping.
int32_t hDarken(int32_t pColor, double pPercent);
typRGB hLightenRGB(const typRGB& pRGB, double pPercent);
typRGB hDarkenRGB(const typRGB& pRGB, double pPercent);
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
