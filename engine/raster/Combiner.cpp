// The pixel combiner, the HSV conversions and the members that touch single pixels or the whole
// image without geometry.
#include "engine/raster/Combiner.h"

#include <algorithm>
#include <cstring>

namespace zrv::nerrix {

namespace {

// Works out the value to store from a drawn colour and the pixel already there, for one pixel or a
// whole image. The writing members check hasPixels first and then pass each present pixel through
// combinePixel, except that a FILL in mode 0 writes the colour directly. The hue operations go to
// HSV and back, which leaves the alpha byte 0. This mask holds the bits that choose the operation;
// 1 and 256 to 8192 stay out because they act before or after it.
constexpr uint32_t kSelectorBits = 0x1C0FE;

uint32_t hsvPack(double hue, double saturation, double value) {
  int32_t r = 0, g = 0, b = 0;
  hsvToRgb(hue, saturation, value, r, g, b);
  return (static_cast<uint32_t>(r) & 255) << 16 | (static_cast<uint32_t>(g) & 255) << 8 |
         (static_cast<uint32_t>(b) & 255);
}

void hsvOf(uint32_t c, double& h, double& s, double& v) {
  rgbToHsv(static_cast<int32_t>((c >> 16) & 255), static_cast<int32_t>((c >> 8) & 255),
           static_cast<int32_t>(c & 255), h, s, v);
}

// ColorReplace and ColorRepRange: the destination's hue is swapped for the colour's when it
// matches the key (exactly, or by 60-degree sector); every destination goes through the round trip.
uint32_t replaceHue(uint32_t colour, uint32_t destination, uint32_t keyColour, bool bySector) {
  double dh = 0, ds = 0, dv = 0, kh = 0, ks = 0, kv = 0, ch = 0, cs = 0, cv = 0;
  hsvOf(destination, dh, ds, dv);
  hsvOf(keyColour, kh, ks, kv);
  hsvOf(colour, ch, cs, cv);
  // Pure red has hue 360 and so sector 6 to itself, while an orange of hue 30 shares sector 0 with
  // the greys.
  const bool match = bySector ? std::trunc(dh / 60) == std::trunc(kh / 60) : dh == kh;
  return hsvPack(match ? ch : dh, ds, dv);
}

// The op must return 0..255, since a larger result would spill into the next channel; alpha comes
// out 0.
uint32_t perChannel(uint32_t colour, uint32_t destination, uint32_t (*op)(uint32_t c, uint32_t d)) {
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8)
    out |= op((colour >> shift) & 255, (destination >> shift) & 255) << shift;
  return out;
}

}  // namespace

uint32_t combinePixel(uint32_t colour, uint32_t destination, int32_t drawMode, uint32_t keyColour,
                      unsigned char transparency) {
  // Plain copy and plain alpha are by far the most common modes: they leave at once.
  if (drawMode == 4) return mixColour(colour, destination, colour >> 24);
  if (drawMode == 0) return colour;
  uint32_t mode = static_cast<uint32_t>(drawMode);
  // The comparison covers all 32 bits, so a colour that differs from the key only in alpha is
  // still drawn.
  if ((mode & 1) && colour == keyColour) return destination;
  // Red becomes the alpha and the other channels turn 0: 0x00804020 gives 0x80000000. This follows
  // the key test, which must see the original colour.
  if (mode & 8192) colour = ((colour >> 16) & 255) << 24;
  // With another operation bit set, alpha blending becomes a first step and bit 4 is dropped so
  // the switch can match the other one: mode 12 blends, then runs case 8.
  if ((mode & 4) && (mode & kSelectorBits) != 4) {
    colour = mixColour(colour, destination, colour >> 24);
    mode &= ~4u;
  }
  uint32_t result = colour;
  // The masked value is compared as a whole, so two remaining operation bits, such as 8 and 16
  // giving 24, match no case and leave the colour as it is.
  switch (mode & kSelectorBits) {
    case 4:
      result = mixColour(colour, destination, colour >> 24);
      break;
    case 8:
      result = addColour(colour, destination);
      break;
    case 16:
      result = perChannel(colour, destination, [](uint32_t c, uint32_t d) { return d > c ? d - c : 0; });
      break;
    case 32: {
      double ch = 0, cs = 0, cv = 0, dh = 0, ds = 0, dv = 0;
      hsvOf(colour, ch, cs, cv);
      hsvOf(destination, dh, ds, dv);
      result = hsvPack(ch, ds, dv);
      break;
    }
    case 64:
      result = lightColour(colour, destination);
      break;
    case 16384:
      result = replaceHue(colour, destination, keyColour, false);
      break;
    case 32768:
      result = replaceHue(colour, destination, keyColour, true);
      break;
    case 65536:
      // The alpha byte is inverted too: 0xFF102030 becomes 0x00EFDFCF.
      result = ~destination;
      break;
    default:
      break;
  }
  if (mode & 2) result = mixColour(result, destination, transparency);
  // The destination's own alpha protects it: at 255 its colour stays, at 0 the result shows.
  if (mode & 256) result = mixColour(destination, result, destination >> 24);
  // Blocked channels are restored last, because the mixes above clear alpha and may change every
  // colour channel.
  if (mode & (512 | 1024 | 2048 | 4096)) {
    uint32_t keep = 0;
    if (mode & 512) keep |= 0xFF000000u;
    if (mode & 1024) keep |= 0x00FF0000u;
    if (mode & 2048) keep |= 0x0000FF00u;
    if (mode & 4096) keep |= 0x000000FFu;
    result = (result & ~keep) | (destination & keep);
  }
  return result;
}

void rgbToHsv(int32_t red, int32_t green, int32_t blue, double& hue, double& saturation, double& value) {
  const int32_t max = std::max({red, green, blue});
  const int32_t min = std::min({red, green, blue});
  value = max;
  const double delta = static_cast<double>(max) - min;
  saturation = max == 0 ? 0.0 : delta / max;
  // Greys and black leave here, which keeps delta from being 0 in the divisions below.
  if (saturation == 0) {
    hue = 0;
    return;
  }
  const double rc = (max - red) / delta, gc = (max - green) / delta, bc = (max - blue) / delta;
  if (red == max)
    hue = (green == min ? 5 + bc : 1 - gc) * 60;
  else if (green == max)
    hue = (blue == min ? 1 + rc : 3 - bc) * 60;
  else
    hue = (red == min ? 3 + gc : 5 - rc) * 60;
}

void hsvToRgb(double hue, double saturation, double value, int32_t& red, int32_t& green, int32_t& blue) {
  // Brings 360 back to 0, so pure red lands in the first sector.
  const double h = hue - 360 * std::trunc(hue / 360);
  const double x = h / 60;
  const double i = std::trunc(x);
  const double f = x - i;
  const double p = (1 - saturation) * value, q = (1 - saturation * f) * value, t = (1 - (1 - f) * saturation) * value;
  double r = 0, g = 0, b = 0;
  if (i == 0) r = value, g = t, b = p;
  else if (i == 1) r = q, g = value, b = p;
  else if (i == 2) r = p, g = value, b = t;
  else if (i == 3) r = p, g = q, b = value;
  else if (i == 4) r = t, g = p, b = value;
  else if (i == 5) r = value, g = p, b = q;
  red = truncTo32(r);
  green = truncTo32(g);
  blue = truncTo32(b);
}

void RESOURCE::PIXEL(int32_t x, int32_t y, uint32_t colour, int32_t drawMode, uint32_t keyColour,
                     unsigned char transparency) {
  if (!hasPixels(*this) || x < 0 || y < 0 || x >= width || y >= height) return;
  // Widening before the multiplication keeps the index of a large image from overflowing 32 bits.
  uint32_t& p = longData[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  p = combinePixel(colour, p, drawMode, keyColour, transparency);
}

uint32_t RESOURCE::PIXEL(int32_t x, int32_t y) const {
  if (!hasPixels(*this) || x < 0 || y < 0 || x >= width || y >= height) return 0;
  return longData[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

int32_t RESOURCE::ALPHA(int32_t x, int32_t y) const { return static_cast<int32_t>(PIXEL(x, y) >> 24); }

#if defined(__x86_64__) && defined(__clang__)
bool useWideVectors = __builtin_cpu_supports("avx2");
#else
bool useWideVectors = false;
#endif

void RESOURCE::FILL(uint32_t colour, int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  if (!hasPixels(*this)) return;
  const size_t n = static_cast<size_t>(pixelCount);
  if (drawMode == 0) {
    // The limit is 4 MiB, so a 1024 x 1024 image already streams.
    if (n * 4 >= kStreamingBytes)
      streamFill(longData, n, colour);
    else if (colour == 0)
      std::memset(longData, 0, n * 4);
    else
      std::fill_n(longData, n, colour);
    return;
  }
  for (size_t i = 0; i < n; ++i) longData[i] = combinePixel(colour, longData[i], drawMode, keyColour, transparency);
}

}  // namespace zrv::nerrix
