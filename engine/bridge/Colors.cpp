// Colour arithmetic on engine colours 0xAARRGGBB, computed bit for bit as the class layer has always
// received it: integer divisions truncate, nothing rounds, and the mixes keep the wrap-arounds of
// their 32-bit intermediates (callers passing weights beyond 0..255 get what that arithmetic gives).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/bridge/Vessik.h"

namespace {

// The cast makes the shift fill with zeros; a colour with alpha from 0x80 up is a negative
// int32_t.
uint32_t channelOf(int32_t c, int shift) { return (static_cast<uint32_t>(c) >> shift) & 255u; }

// Keeps the low byte of each channel instead of clamping: 256 becomes 0 and -1 becomes 255.
int32_t packRgb(int32_t r, int32_t g, int32_t b) {
  return static_cast<int32_t>(((static_cast<uint32_t>(r) & 255u) << 16) | ((static_cast<uint32_t>(g) & 255u) << 8) |
                              (static_cast<uint32_t>(b) & 255u));
}

// A signed 32-bit product or sum with the wrap of the machine it was written for, without the
// undefined behaviour of signed overflow.
int32_t wrapMul(int64_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a * b)); }
int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// One channel of a per-channel operation applied to all three; alpha 0.
template <class F>
int32_t perChannel(int32_t c1, int32_t c2, F f) {
  uint32_t out = 0;
  // The mask wraps what f returns, so an operation that must stop at 0 or 255 has to clamp by
  // itself.
  for (int shift : {16, 8, 0}) out |= (static_cast<uint32_t>(f(channelOf(c1, shift), channelOf(c2, shift))) & 255u) << shift;
  return static_cast<int32_t>(out);
}

// Gives hue in degrees, saturation as a share of 1 and value on the channel scale, the highest
// channel itself. Grey has no hue and gets 0. Pure red comes out as 360, not 0: g equals the
// minimum, bc is 1, and 5 + 1 times 60 is 360. hsvToRgb takes that full turn off again.
void rgbToHsv(int32_t r, int32_t g, int32_t b, double& hue, double& saturation, double& value) {
  int32_t mx = std::max({r, g, b});
  int32_t mn = std::min({r, g, b});
  value = mx;
  if (mx == 0) {
    saturation = 0;
    hue = 0;
    return;
  }
  double d = static_cast<double>(mx) - static_cast<double>(mn);
  saturation = d / static_cast<double>(mx);
  // Equal channels make d zero, which must not reach the divisions below.
  if (saturation == 0) {
    hue = 0;
    return;
  }
  // Distance from the highest channel as a share of the spread: 0 for the highest, 1 for the
  // lowest.
  double rc = (static_cast<double>(mx) - r) / d;
  double gc = (static_cast<double>(mx) - g) / d;
  double bc = (static_cast<double>(mx) - b) / d;
  double h;
  if (r == mx)
    h = g == mn ? 5 + bc : 1 - gc;
  else if (g == mx)
    h = b == mn ? 1 + rc : 3 - bc;
  else
    h = r == mn ? 3 + gc : 5 - rc;
  hue = h * 60;
}

// Truncation toward zero into 32 bits; values beyond the range (or not numbers) saturate rather
// than being undefined.
int32_t truncToLong(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

void hsvToRgb(double hue, double saturation, double value, int32_t& r, int32_t& g, int32_t& b) {
  double k = std::trunc(hue * 0.002777777777777778);
  double h = hue - 360 * k;
  double x = h * 0.016666666666666666;
  double sector = std::trunc(x);
  double f = x - sector;
  double p = (1 - saturation) * value;
  double q = (1 - saturation * f) * value;
  double t = (1 - saturation * (1 - f)) * value;
  // These zeros stand when no sector matches: hue -90 stays negative, gives sector -1 and comes
  // out black.
  double rr = 0, gg = 0, bb = 0;
  if (sector == 0) {
    rr = value, gg = t, bb = p;
  } else if (sector == 1) {
    rr = q, gg = value, bb = p;
  } else if (sector == 2) {
    rr = p, gg = value, bb = t;
  } else if (sector == 3) {
    rr = p, gg = q, bb = value;
  } else if (sector == 4) {
    rr = t, gg = p, bb = value;
  } else if (sector == 5) {
    rr = value, gg = p, bb = q;
  }
  r = truncToLong(rr);
  g = truncToLong(gg);
  b = truncToLong(bb);
}

}  // namespace

extern "C" {

int32_t GE_Color_RGB(int32_t r, int32_t g, int32_t b) { return packRgb(r, g, b); }
int32_t GE_Color_ARGB(int32_t a, int32_t r, int32_t g, int32_t b) {
  return static_cast<int32_t>((static_cast<uint32_t>(a) & 255u) << 24 | static_cast<uint32_t>(packRgb(r, g, b)));
}
int32_t GE_Color_A(int32_t colour) { return static_cast<int32_t>(channelOf(colour, 24)); }
int32_t GE_Color_R(int32_t colour) { return static_cast<int32_t>(channelOf(colour, 16)); }
int32_t GE_Color_G(int32_t colour) { return static_cast<int32_t>(channelOf(colour, 8)); }
int32_t GE_Color_B(int32_t colour) { return static_cast<int32_t>(channelOf(colour, 0)); }
// Alpha is flipped with the rest: 0xFF000000 becomes 0x00FFFFFF.
int32_t GE_Color_Invert(int32_t colour) { return static_cast<int32_t>(~static_cast<uint32_t>(colour)); }

int32_t GE_Color_Mix2(int32_t colour1, int32_t weight1, int32_t colour2, int32_t weight2) {
  // Each channel is mixed where it lies in the word: blue and green in signed arithmetic, red in
  // unsigned, so red's products can wrap past 2^32 before the division.
  int32_t blue = wrapAdd(wrapMul(colour1 & 0xFF, weight1), wrapMul(colour2 & 0xFF, weight2)) / 255;
  // The division leaves bits below green, which the mask at the end drops: 0x8000 at weight 128,
  // with nothing added, gives 16448, that is 0x4040, and so green 0x40.
  int32_t green = wrapAdd(wrapMul(colour1 & 0xFF00, weight1), wrapMul(colour2 & 0xFF00, weight2)) / 255;
  // Weights from 0 up that add to 255 reach at most 0xFF0000 * 255 = 4261478400, which fits below
  // 2^32 but not in a signed word.
  uint32_t red = ((static_cast<uint32_t>(colour1) & 0xFF0000u) * static_cast<uint32_t>(weight1) +
                  (static_cast<uint32_t>(colour2) & 0xFF0000u) * static_cast<uint32_t>(weight2)) /
                 255u;
  return static_cast<int32_t>((red & 0xFF0000u) | (static_cast<uint32_t>(green) & 0xFF00u) |
                              (static_cast<uint32_t>(blue) & 0xFFu));
}

// Weight 255 gives the channels of colour1 and 0 those of colour2, with alpha 0 either way.
int32_t GE_Color_Mix(int32_t colour1, int32_t weight, int32_t colour2) {
  return GE_Color_Mix2(colour1, weight, colour2, static_cast<int32_t>(255u - static_cast<uint32_t>(weight)));
}

// Nothing clamps here: factor 255 keeps a channel, while 200 at factor 510 makes 400 and wraps to
// 144.
int32_t GE_Color_Shade(int32_t colour, int32_t factor) {
  return perChannel(colour, 0, [&](uint32_t ch, uint32_t) { return wrapMul(ch, factor) / 255; });
}
int32_t GE_Color_Light(int32_t colour, int32_t light) {
  return perChannel(colour, light, [](uint32_t a, uint32_t b) { return (a * b) / 255; });
}
// A plain mean of the three channels, so pure red, green and blue all give 85.
int32_t GE_Color_Bright(int32_t colour) {
  return static_cast<int32_t>((channelOf(colour, 16) + channelOf(colour, 8) + channelOf(colour, 0)) / 3);
}
int32_t GE_Color_Add(int32_t colour1, int32_t colour2) {
  return perChannel(colour1, colour2, [](uint32_t a, uint32_t b) { return std::min(255u, a + b); });
}
int32_t GE_Color_AddTrans(int32_t colour, int32_t addColour, int32_t weight) {
  uint32_t w = static_cast<uint32_t>(weight) & 255u;
  return perChannel(colour, addColour, [&](uint32_t a, uint32_t b) { return std::min(255u, a + (b * w) / 255); });
}
int32_t GE_Color_Sub(int32_t colour1, int32_t colour2) {
  // Compared before subtracting, since the unsigned difference would wrap instead of going below
  // 0.
  return perChannel(colour1, colour2, [](uint32_t a, uint32_t b) { return a > b ? a - b : 0u; });
}

// Takes the hue from hueSource and keeps the saturation and value of colour. A grey colour stays
// grey, as its saturation is 0; a grey hueSource has hue 0 and so tints toward red.
int32_t GE_Color_Recolor(int32_t colour, int32_t hueSource) {
  double hueA, satA, valA, hueB, satB, valB;
  rgbToHsv(GE_Color_R(colour), GE_Color_G(colour), GE_Color_B(colour), hueA, satA, valA);
  rgbToHsv(GE_Color_R(hueSource), GE_Color_G(hueSource), GE_Color_B(hueSource), hueB, satB, valB);
  int32_t r, g, b;
  hsvToRgb(hueB, satA, valA, r, g, b);
  return packRgb(r, g, b);
}

void GE_Color_RGB2HSV(int32_t r, int32_t g, int32_t b, double* hue, double* saturation, double* value) {
  double h, s, v;
  rgbToHsv(r, g, b, h, s, v);
  if (hue) *hue = h;
  if (saturation) *saturation = s;
  if (value) *value = v;
}
void GE_Color_RGB2HSVFnc(int32_t colour, double* hue, double* saturation, double* value) {
  GE_Color_RGB2HSV(GE_Color_R(colour), GE_Color_G(colour), GE_Color_B(colour), hue, saturation, value);
}
void GE_Color_HSV2RGB(double hue, double saturation, double value, int32_t* r, int32_t* g, int32_t* b) {
  int32_t rr, gg, bb;
  hsvToRgb(hue, saturation, value, rr, gg, bb);
  if (r) *r = rr;
  if (g) *g = gg;
  if (b) *b = bb;
}
int32_t GE_Color_HSV2RGBFnc(double hue, double saturation, double value) {
  int32_t r, g, b;
  hsvToRgb(hue, saturation, value, r, g, b);
  // Packing keeps the low byte, so a grey of value 256 wraps to 0 here, while GE_Color_HSV2RGB
  // hands out 256.
  return packRgb(r, g, b);
}

}  // extern "C"
