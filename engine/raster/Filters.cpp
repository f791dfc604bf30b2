// Colour filters that change an image in place: recolouring, HSV shifts, the tone filters (every
// per-channel formula becomes three 256-entry tables and one pass), marching-ants outlines,
// channel moves, convolution and linear arithmetic between images.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/raster/Combiner.h"
#include "engine/raster/Shapes.h"

namespace zrv::nerrix {

namespace {

using Table = unsigned char[256];

// Clamps NaN to lo: no double reaches an integer conversion undefined.
double clampDouble(double v, double lo, double hi) {
  // The negated comparison is what catches NaN: it fails against anything, so this branch is
  // taken. Written as v < lo, NaN would fall through both tests and be returned.
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

// The clamp has to come before the conversion, so that formulas may overshoot freely: 273 is
// stored as 255 and -56 as 0.
unsigned char tableEntry(double v) { return static_cast<unsigned char>(truncTo64(clampDouble(v, 0, 255))); }

// Channel 0 is the top byte (alpha), 1 red, 2 green and 3 the lowest byte (blue), so channel 1
// gives (3 - 1) * 8 = 16. The argument must have passed validChannel, because 4 would give a
// negative shift.
int shiftOf(int32_t channelNumber) { return (3 - channelNumber) * 8; }
bool validChannel(int32_t c) { return c >= 0 && c <= 3; }
uint32_t byteAt(uint32_t word, int shift) { return (word >> shift) & 255; }
// Clears the target byte, then inserts the low eight bits of value; the mask on value stops a
// larger number from spilling into the neighbouring channels.
uint32_t withByte(uint32_t word, int shift, uint32_t value) {
  return (word & ~(255u << shift)) | (value & 255) << shift;
}

uint32_t clampChannel(int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255)); }

// A sum of two products that saturates instead of wrapping; any saturated value clamps the same.
int64_t addSaturated(int64_t a, int64_t b) {
  int64_t r = 0;
  // Two numbers of opposite sign cannot overflow when added, so on overflow both share a sign and
  // a alone tells which end was passed.
  if (__builtin_add_overflow(a, b, &r)) return a > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

// Common last step of the tone filters. The table pointers must each address 256 entries, since a
// channel byte is used directly as the index with no further check.
void applyTables(RESOURCE& image, const unsigned char* red, const unsigned char* green, const unsigned char* blue,
                 int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  if (!hasPixels(image)) return;
  uint32_t* px = image.longData;
  for (int64_t i = 0; i < image.pixelCount; ++i) {
    const uint32_t c = px[i];
    const uint32_t colour =
        uint32_t{red[(c >> 16) & 255]} << 16 | uint32_t{green[(c >> 8) & 255]} << 8 | uint32_t{blue[c & 255]};
    // The table result carries a zero top byte and is handed over together with the old pixel, so
    // draw mode, key colour and transparency are applied per pixel and are not baked into the
    // tables.
    px[i] = combinePixel(colour, c, drawMode, keyColour, transparency);
  }
}

// Evaluates entry(level, parameter) for the 256 levels of each channel, so even a costly formula
// such as pow runs 768 times whatever the image size. A formula may return any double, because
// tableEntry brings it into range.
template <typename Entry>
void toneFilter(RESOURCE& image, double red, double green, double blue, int32_t drawMode, uint32_t keyColour,
                unsigned char transparency, Entry entry) {
  Table r, g, b;
  for (int i = 0; i < 256; ++i) {
    r[i] = tableEntry(entry(i, red));
    g[i] = tableEntry(entry(i, green));
    b[i] = tableEntry(entry(i, blue));
  }
  applyTables(image, r, g, b, drawMode, keyColour, transparency);
}

}  // namespace

// Replaces the colour bits and keeps each pixel's alpha, ignoring any alpha in the argument. A
// pool holds the images as children, so the call recurses into them and stops there.
void RESOURCE::RECOLOR(uint32_t colour) {
  if (type == ID_ResType_Pool) {
    for (int32_t i = 0; i < childCount; ++i) children[i]->RECOLOR(colour);
    return;
  }
  if (!hasPixels(*this)) return;
  for (int64_t i = 0; i < pixelCount; ++i) longData[i] = (longData[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
}

// Both images are aligned at their top-left corners, and for a pool each child starts again at the
// source's own corner. Pixels the source does not cover turn black but keep their alpha.
void RESOURCE::RECOLOR(RESOURCE source) {
  if (type == ID_ResType_Pool) {
    for (int32_t i = 0; i < childCount; ++i) children[i]->RECOLOR(source);
    return;
  }
  if (!hasPixels(*this)) return;
  // Tested once up front; a source without pixels is not an error here but makes the whole image
  // black through the 0 fallback below.
  const bool sourceOk = hasPixels(source);
  for (int64_t y = 0; y < height; ++y)
    for (int64_t x = 0; x < width; ++x) {
      uint32_t& p = longData[y * width + x];
      const uint32_t from =
          sourceOk && x < source.width && y < source.height ? source.longData[y * source.width + x] : 0;
      p = (p & 0xFF000000u) | (from & 0x00FFFFFFu);
    }
}

void RESOURCE::CHANGEHSV(double hFactor, double hOffset, double sFactor, double sOffset, double vFactor,
                         double vOffset, int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  if (!hasPixels(*this)) return;
  for (int64_t i = 0; i < pixelCount; ++i) {
    const uint32_t c = longData[i];
    double h = 0, s = 0, v = 0;
    rgbToHsv(static_cast<int32_t>((c >> 16) & 255), static_cast<int32_t>((c >> 8) & 255),
             static_cast<int32_t>(c & 255), h, s, v);
    // Hue is clamped and does not wrap round the colour circle: 300 with an offset of 100 ends at
    // 360, not at 40.
    h = clampDouble(h * hFactor + hOffset, 0, 360);
    s = clampDouble(s * sFactor + sOffset, 0, 1);
    v = clampDouble(v * vFactor + vOffset, 0, 255);
    int32_t r = 0, g = 0, b = 0;
    hsvToRgb(h, s, v, r, g, b);
    // Masking each component to eight bits keeps a result outside 0..255 from running into the
    // next channel. The top byte stays zero.
    const uint32_t colour = (static_cast<uint32_t>(r) & 255) << 16 | (static_cast<uint32_t>(g) & 255) << 8 |
                            (static_cast<uint32_t>(b) & 255);
    longData[i] = combinePixel(colour, c, drawMode, keyColour, transparency);
  }
}

// All six pointers are required; if one is null, or there are no pixels, none of the outputs is
// written, so callers should initialise them. Alpha is not looked at, so fully transparent pixels
// count towards the ranges too.
void RESOURCE::GETHSV(double* hMin, double* hMax, double* sMin, double* sMax, double* vMin, double* vMax) const {
  if (!hasPixels(*this) || !hMin || !hMax || !sMin || !sMax || !vMin || !vMax) return;
  auto hsv = [&](int64_t i, double& h, double& s, double& v) {
    const uint32_t c = longData[i];
    rgbToHsv(static_cast<int32_t>((c >> 16) & 255), static_cast<int32_t>((c >> 8) & 255),
             static_cast<int32_t>(c & 255), h, s, v);
  };
  // Seeding the limits from a real pixel avoids inventing start values that might lie outside the
  // image's range. The loop below visits pixel 0 again, which changes nothing.
  hsv(0, *hMin, *sMin, *vMin);
  *hMax = *hMin;
  *sMax = *sMin;
  *vMax = *vMin;
  for (int64_t i = 0; i < pixelCount; ++i) {
    double h = 0, s = 0, v = 0;
    hsv(i, h, s, v);
    if (h < *hMin) *hMin = h;
    if (h > *hMax) *hMax = h;
    if (s < *sMin) *sMin = s;
    if (s > *sMax) *sMax = s;
    if (v < *vMin) *vMin = v;
    if (v > *vMax) *vMax = v;
  }
}

// The tables are raw bytes, not strings: 256 must be readable behind each pointer, and a zero byte
// is an ordinary entry. They are read as unsigned because a plain char may be signed, which would
// turn levels above 127 negative.
void RESOURCE::GAMMA(const char* redTable, const char* greenTable, const char* blueTable, int32_t drawMode,
                     uint32_t keyColour, unsigned char transparency) {
  if (!redTable || !greenTable || !blueTable) return;
  applyTables(*this, reinterpret_cast<const unsigned char*>(redTable),
              reinterpret_cast<const unsigned char*>(greenTable), reinterpret_cast<const unsigned char*>(blueTable),
              drawMode, keyColour, transparency);
}

void RESOURCE::GAMMA(double red, double green, double blue, int32_t drawMode, uint32_t keyColour,
                     unsigned char transparency) {
  // The level is divided by 256, so the base stays below 1 and a parameter above 1 brightens: with
  // 2, level 64 gives sqrt(0.25) * 255 = 127.5, stored as 127. At 0 the exponent becomes infinite
  // and the table is all 0; a negative parameter makes it all 255.
  toneFilter(*this, red, green, blue, drawMode, keyColour, transparency,
             [](int i, double p) { return std::pow(i / 256.0, 1 / p) * 255; });
}
void RESOURCE::GAMMA(double value, int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  GAMMA(value, value, value, drawMode, keyColour, transparency);
}

void RESOURCE::CONTRAST(double red, double green, double blue, int32_t drawMode, uint32_t keyColour,
                        unsigned char transparency) {
  // Level 127 is the pivot and never moves; the parameter is a percentage of the distance from it.
  // With 100, level 100 drops to 73 and 200 reaches 273, stored as 255; with -100 all levels
  // collapse to 127.
  toneFilter(*this, red, green, blue, drawMode, keyColour, transparency,
             [](int i, double p) { return i + (i - 127) * p / 100; });
}
void RESOURCE::CONTRAST(double value, int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  CONTRAST(value, value, value, drawMode, keyColour, transparency);
}

void RESOURCE::BRIGHTNESS(double red, double green, double blue, int32_t drawMode, uint32_t keyColour,
                          unsigned char transparency) {
  // The parameter is a percentage of the full range and not of the level itself: 20 adds 51 to
  // each level, and -100 takes all of them to 0.
  toneFilter(*this, red, green, blue, drawMode, keyColour, transparency,
             [](int i, double p) { return i + p * 255 / 100; });
}
void RESOURCE::BRIGHTNESS(double value, int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  BRIGHTNESS(value, value, value, drawMode, keyColour, transparency);
}

void RESOURCE::INTENSITY(double red, double green, double blue, int32_t drawMode, uint32_t keyColour,
                         unsigned char transparency) {
  // Scales proportionally, so 0 stays 0 and 100 changes nothing. With 150, level 200 becomes 300
  // and is stored as 255; with 50, level 101 becomes 50.5 and is stored as 50.
  toneFilter(*this, red, green, blue, drawMode, keyColour, transparency, [](int i, double p) { return i * p / 100; });
}
void RESOURCE::INTENSITY(double value, int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  INTENSITY(value, value, value, drawMode, keyColour, transparency);
}

void RESOURCE::INVERT(bool red, bool green, bool blue, int32_t drawMode, uint32_t keyColour,
                      unsigned char transparency) {
  // The flags travel through toneFilter's double parameters as 1 or 0, hence the test against 0.
  // An unselected channel gets an identity table.
  toneFilter(*this, red, green, blue, drawMode, keyColour, transparency,
             [](int i, double chosen) { return chosen != 0 ? 255 - i : i; });
}
void RESOURCE::INVERT(int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  INVERT(true, true, true, drawMode, keyColour, transparency);
}

void RESOURCE::STEPS(int32_t red, int32_t green, int32_t blue, int32_t drawMode, uint32_t keyColour,
                     unsigned char transparency) {
  // A level count of 0 or beyond 256 either way has no step size; such a call changes nothing.
  const int32_t levels[3] = {red, green, blue};
  // All three tables are finished before any pixel is touched, so an unusable count in the last
  // channel still leaves the image whole.
  Table tables[3];
  for (int c = 0; c < 3; ++c) {
    if (levels[c] == 0) return;
    // Levels are rounded down to a multiple of step. Four levels give step 64, so 200 becomes 192.
    // Three give step 85 and, because the division truncates, four values: 0, 85, 170 and 255. A
    // negative count yields the same table, as its sign cancels in (i / step) * step.
    const int32_t step = 256 / levels[c];
    if (step == 0) return;
    for (int i = 0; i < 256; ++i) tables[c][i] = tableEntry((i / step) * step);
  }
  applyTables(*this, tables[0], tables[1], tables[2], drawMode, keyColour, transparency);
}
void RESOURCE::STEPS(int32_t levels, int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  STEPS(levels, levels, levels, drawMode, keyColour, transparency);
}

// Draws on covered pixels that have at least one uncovered neighbour above, below, left or right,
// alternating the two colours in dashes of steps pixels. Raising currentStep from call to call
// makes the dashes travel. Equal pixel counts are enough; the two widths may differ.
void RESOURCE::MASK(const RESOURCE& maskFrom, int32_t steps, int32_t currentStep, uint32_t colour1,
                    uint32_t colour2, int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  if (steps < 1 || maskFrom.pixelCount != pixelCount || !hasPixels(*this) || !hasPixels(maskFrom)) return;
  // This image's alpha is kept, so a mask that is this very image reads the same alpha throughout.
  const int32_t mode = drawMode | 512;
  uint32_t a = colour1, b = colour2;
  // A full cycle is one dash of each colour. With steps 4 and currentStep 5 the phase is 5, which
  // becomes 1 with the colours swapped, so the first row opens with three pixels of colour2. The
  // early return for steps below 1 also protects this modulo.
  int64_t phase = int64_t{currentStep} % (2 * int64_t{steps});
  if (phase >= steps) {
    phase -= steps;
    std::swap(a, b);
  }
  const int64_t w = width, h = height, mw = maskFrom.width, mh = maskFrom.height;
  auto covered = [&](int64_t x, int64_t y) {
    // Counting the outside as covered means a shape cut off by the image border gets no line along
    // that border. A position inside this image but beyond the mask is uncovered instead.
    if (x < 0 || y < 0 || x >= w || y >= h) return true;  // beyond this image's border
    if (x >= mw || y >= mh) return false;
    return (maskFrom.longData[y * mw + x] >> 24) != 0;
  };
  for (int64_t y = 0; y < h; ++y) {
    // The dash counter advances for undrawn pixels too, so the pattern belongs to image positions
    // and not to the length of the outline.
    int64_t counter = phase;
    for (int64_t x = 0; x < w; ++x) {
      if (covered(x, y) && (!covered(x - 1, y) || !covered(x + 1, y) || !covered(x, y - 1) || !covered(x, y + 1))) {
        uint32_t& p = longData[y * w + x];
        p = combinePixel(a, p, mode, keyColour, transparency);
      }
      if (++counter >= steps) {
        std::swap(a, b);
        counter = 0;
      }
    }
    // Starting each row one count further on moves the colour changes one pixel to the left per
    // row, which slants the dashes and keeps vertical edges from showing a single colour.
    if (++phase >= steps) {
      std::swap(a, b);
      phase = 0;
    }
  }
}

void RESOURCE::CHANNELSWAP(int32_t channel1, int32_t channel2) {
  if (!validChannel(channel1) || !validChannel(channel2) || !hasPixels(*this)) return;
  const int s1 = shiftOf(channel1), s2 = shiftOf(channel2);
  for (int64_t i = 0; i < pixelCount; ++i) {
    const uint32_t c = longData[i];
    // Both bytes are taken from the saved pixel c, so the first write cannot spoil the second.
    // Swapping channels 1 and 3 turns 0x11223344 into 0x11443322; equal channels leave the pixel
    // as it was.
    longData[i] = withByte(withByte(c, s1, byteAt(c, s2)), s2, byteAt(c, s1));
  }
}

void RESOURCE::CHANNELCOPY(int32_t fromChannel, int32_t toChannel) {
  if (!validChannel(fromChannel) || !validChannel(toChannel) || !hasPixels(*this)) return;
  const int from = shiftOf(fromChannel), to = shiftOf(toChannel);
  for (int64_t i = 0; i < pixelCount; ++i) longData[i] = withByte(longData[i], to, byteAt(longData[i], from));
}

// Copies over the area both images share, aligned at the top left; the rest of this image stays as
// it is. The source may be this image, since a pixel then reads nothing but itself.
void RESOURCE::CHANNELCOPY(const RESOURCE& source, int32_t fromChannel, int32_t toChannel) {
  if (!validChannel(fromChannel) || !validChannel(toChannel) || !hasPixels(*this) || !hasPixels(source)) return;
  const int from = shiftOf(fromChannel), to = shiftOf(toChannel);
  const int64_t w = std::min(width, source.width), h = std::min(height, source.height);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      uint32_t& p = longData[y * width + x];
      p = withByte(p, to, byteAt(source.longData[y * source.width + x], from));
    }
}

void RESOURCE::CHANNELSWAP(RESOURCE& other, int32_t otherChannel, int32_t myChannel) {
  // With one image on both sides the general loop would fail: its second write starts from the old
  // pixel and would undo the first. The single-image overload handles that case.
  if (&other == this) {
    CHANNELSWAP(otherChannel, myChannel);
    return;
  }
  // Pixels are paired by their index in storage, so only the counts have to match; images of 4 x 2
  // and 2 x 4 would exchange channels in storage order, not by position.
  if (!validChannel(otherChannel) || !validChannel(myChannel) || other.pixelCount != pixelCount ||
      !hasPixels(*this) || !hasPixels(other))
    return;
  const int so = shiftOf(otherChannel), sm = shiftOf(myChannel);
  for (int64_t i = 0; i < pixelCount; ++i) {
    const uint32_t theirs = other.longData[i], mine = longData[i];
    other.longData[i] = withByte(theirs, so, byteAt(mine, sm));
    longData[i] = withByte(mine, sm, byteAt(theirs, so));
  }
}

namespace {

// Truncating division by a fixed divisor for results that are clamped to 0..255 afterwards: only
// quotients below 256 need the exact value, and those come from one multiplication by a rounded-up
// reciprocal (exact for every n < 256 * d), which costs far less than a division per channel.
class ClampedDivider {
 public:
  // The divisor must not be zero, as the reciprocal below divides by it; EFFECT returns before
  // building one in that case. Negating in 64 bits keeps the lowest int32_t value representable.
  explicit ClampedDivider(int32_t divisor) : negate_(divisor < 0) {
    d_ = negate_ ? static_cast<uint64_t>(-int64_t{divisor}) : static_cast<uint64_t>(divisor);
    // l is the smallest power with 2^l >= d. For d = 9 it is 4, so the shift is 16 and the
    // multiplier 65536 / 9 rounded up, 7282; a sum of 100 then gives 728200 >> 16 = 11. With this
    // shift the rounding error stays below 1/d, too little to lift a quotient to the next integer.
    int l = 0;
    while ((uint64_t{1} << l) < d_) ++l;
    shift_ = 2 * l + 8;
    // The widest divisor, 2^31, needs a shift of 70, so both this dividend and the product in the
    // call operator require 128 bits.
    multiplier_ = static_cast<uint64_t>(((static_cast<Unsigned128>(1) << shift_) + d_ - 1) / d_);
  }
  uint32_t operator()(int64_t sum) const {
    const int64_t n = negate_ ? -sum : sum;  // trunc(s / -d) = trunc(-s / d)
    // This also catches negative values, whose quotient would be clamped to 0 anyway. Past the
    // next test the result is at most 255, so callers can shift it into place without masking.
    if (n < static_cast<int64_t>(d_)) return 0;
    if (static_cast<uint64_t>(n) >= 256 * d_) return 255;
    return static_cast<uint32_t>((static_cast<Unsigned128>(static_cast<uint64_t>(n)) * multiplier_) >> shift_);
  }

 private:
  __extension__ using Unsigned128 = unsigned __int128;
  bool negate_;
  uint64_t d_ = 1;
  uint64_t multiplier_ = 1;
  int shift_ = 0;
};

// Four channel sums, in 32 bits when the kernel's weights cannot carry them further; a kernel
// too large even for 64-bit sums saturates them instead.
template <typename Sum, bool Saturate>
struct Sums {
  // Order is alpha, red, green, blue, matching the way convolve packs the results.
  Sum v[4] = {};
  void add(int32_t k, uint32_t c) {
    const Sum w = k;
    const Sum parts[4] = {w * static_cast<Sum>(c >> 24), w * static_cast<Sum>((c >> 16) & 255),
                          w * static_cast<Sum>((c >> 8) & 255), w * static_cast<Sum>(c & 255)};
    for (int i = 0; i < 4; ++i) {
      if constexpr (Saturate)
        v[i] = addSaturated(v[i], parts[i]);
      else
        v[i] += parts[i];
    }
  }
};

// Side > 0: a square kernel of that side known at compile time, so the inner loops unroll.
// BordersOnly: only the pixels whose kernel reaches past the image (the rest drawn elsewhere).
template <typename Sum, bool Saturate, int Side = 0, bool BordersOnly = false>
void convolve(RESOURCE& image, const std::vector<uint32_t>& copy, const int32_t* kernel, int64_t kw, int64_t kh,
              const ClampedDivider& divide) {
  if constexpr (Side > 0) kw = kh = Side;
  // The kernel reaches equally far to both sides, so an even side loses its last column or row:
  // width 4 gives rx = 1 and uses three columns. The row stride into the weights remains the full
  // kw.
  const int64_t rx = Side > 0 ? (Side - 1) / 2 : (kw - 1) / 2, ry = Side > 0 ? (Side - 1) / 2 : (kh - 1) / 2;
  const int64_t w = image.width, h = image.height;
  const uint32_t* src = copy.data();
  for (int64_t y = 0; y < h; ++y) {
    const bool rowsInside = y >= ry && y + ry < h;
    for (int64_t x = 0; x < w; ++x) {
      // On reaching the first inside pixel of a row, jump to the first one on the right whose
      // kernel leaves the image: in a row of 10 with rx = 1, from 1 to 9.
      if (BordersOnly && rowsInside && x == rx && x + rx < w) x = std::max(x, w - rx);  // skip the inside
      if (x >= w) break;
      Sums<Sum, Saturate> sum;
      // Here the whole kernel lies within the image, so neighbours are read without bounds checks;
      // weakening this condition would read outside the copy.
      if (rowsInside && x >= rx && x + rx < w) {
        for (int64_t dy = -ry; dy <= ry; ++dy) {
          const uint32_t* row = src + (y + dy) * w + x - rx;
          const int32_t* weights = kernel + (dy + ry) * kw;
          for (int64_t j = 0; j <= 2 * rx; ++j) sum.add(weights[j], row[j]);
        }
      } else {
        // Near the border a neighbour outside the image counts as the centre pixel.
        const uint32_t centre = src[y * w + x];
        for (int64_t dy = -ry; dy <= ry; ++dy) {
          // Points at the middle weight of the row, so that dx can index from -rx to rx.
          const int32_t* weights = kernel + (dy + ry) * kw + rx;
          const int64_t ny = y + dy;
          const bool rowInside = ny >= 0 && ny < h;
          for (int64_t dx = -rx; dx <= rx; ++dx) {
            const int64_t nx = x + dx;
            sum.add(weights[dx], rowInside && nx >= 0 && nx < w ? src[ny * w + nx] : centre);
          }
        }
      }
      // Alpha is filtered like the colours. A kernel whose weights add up to 0, such as 8
      // surrounded by -1, therefore makes areas of constant alpha fully transparent.
      image.longData[y * w + x] =
          divide(sum.v[0]) << 24 | divide(sum.v[1]) << 16 | divide(sum.v[2]) << 8 | divide(sum.v[3]);
    }
  }
}

// The inside of an image under a 3 x 3 kernel whose sums stay below 2^24 in magnitude, with a
// divisor below 2^16, one row at a time over all four channels' bytes as lanes. There the float
// quotient truncates to the exact one whenever that lies in 0..255 (a fraction is at least 1/d
// from the next integer, more than half a float step below 256), and anything outside clamps the
// same way. A negative divisor is taken as negated weights over its magnitude.
struct Kernel3 {
  // Row by row from the top left, already negated when the caller's divisor was negative.
  int32_t w[9];
  float divisor;
};

__attribute__((always_inline)) inline void convolveRow3Body(const Kernel3& k, const uint8_t* above,
                                                             const uint8_t* row, const uint8_t* below, uint8_t* out,
                                                             size_t lanes) {
  // The __restrict promise lets the loop be vectorised and holds because the rows come from
  // EFFECT's copy while the output is the image itself. Passing image rows as input would break
  // it.
  const uint8_t* __restrict r0 = above;
  const uint8_t* __restrict r1 = row;
  const uint8_t* __restrict r2 = below;
  uint8_t* __restrict to = out;
  const float d = k.divisor;
  const int32_t w0 = k.w[0], w1 = k.w[1], w2 = k.w[2], w3 = k.w[3], w4 = k.w[4], w5 = k.w[5], w6 = k.w[6],
                w7 = k.w[7], w8 = k.w[8];
  // Four bytes make a pixel, so i - 4 and i + 4 are the same channel of the left and right
  // neighbours. The bounds leave out the first and last pixel, which lack one of them.
  for (size_t i = 4; i + 4 < lanes; ++i) {
    const int32_t sum = w0 * r0[i - 4] + w1 * r0[i] + w2 * r0[i + 4] + w3 * r1[i - 4] + w4 * r1[i] + w5 * r1[i + 4] +
                        w6 * r2[i - 4] + w7 * r2[i] + w8 * r2[i + 4];
    const auto q = static_cast<int32_t>(static_cast<float>(sum) / d);
    to[i] = static_cast<uint8_t>(std::clamp(q, 0, 255));
  }
}

void convolveRow3(const Kernel3& k, const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* out,
                  size_t lanes) {
  convolveRow3Body(k, above, row, below, out, lanes);
}
#if defined(__x86_64__) && defined(__clang__)
// The same body compiled again with AVX2 enabled; forced inlining is what lets it take on this
// function's instruction set. It must run only on processors that have AVX2, so the call is
// guarded by useWideVectors.
__attribute__((target("avx2"))) void convolveRow3Wide(const Kernel3& k, const uint8_t* above, const uint8_t* row,
                                                      const uint8_t* below, uint8_t* out, size_t lanes) {
  convolveRow3Body(k, above, row, below, out, lanes);
}
#endif

// True when the inside was drawn (the borders are left to the general loop).
bool convolveInside3(RESOURCE& image, const std::vector<uint32_t>& copy, const int32_t* kernel, int32_t divisor,
                     int64_t total) {
  const int64_t magnitude = std::abs(int64_t{divisor});
  // The first test admits an absolute weight total of up to 65793, as 65793 * 255 = 2^24 - 1,
  // which keeps each sum exact as a float. Images under 3 pixels either way have no inside.
  if (total * 255 >= (int64_t{1} << 24) || magnitude >= (int64_t{1} << 16) || image.width < 3 || image.height < 3)
    return false;
  Kernel3 k{};
  // The limit on the total has already ruled out weights large enough for this negation to
  // overflow.
  for (int i = 0; i < 9; ++i) k.w[i] = divisor < 0 ? -kernel[i] : kernel[i];
  k.divisor = static_cast<float>(magnitude);
  const auto w = static_cast<size_t>(image.width), lanes = w * 4;
  const auto* from = reinterpret_cast<const uint8_t*>(copy.data());
  // Working on bytes needs no knowledge of channel order, since the four channels get identical
  // treatment.
  auto* to = reinterpret_cast<uint8_t*>(image.longData);
  for (size_t y = 1; y + 1 < static_cast<size_t>(image.height); ++y) {
    const uint8_t* row = from + y * lanes;
#if defined(__x86_64__) && defined(__clang__)
    if (useWideVectors) {
      convolveRow3Wide(k, row - lanes, row, row + lanes, to + y * lanes, lanes);
      continue;
    }
#endif
    convolveRow3(k, row - lanes, row, row + lanes, to + y * lanes, lanes);
  }
  return true;
}

}  // namespace

void RESOURCE::EFFECT(const int32_t* kernel, int32_t kernelWidth, int32_t kernelHeight, int32_t divisor) {
  if (!kernel || kernelWidth < 1 || kernelHeight < 1 || divisor == 0 || !hasPixels(*this)) return;
  // Reads come from a copy, so no result feeds a later neighbour.
  const std::vector<uint32_t> copy(longData, longData + pixelCount);
  // Built once per call, so the real divisions happen here and not for each pixel.
  const ClampedDivider divide(divisor);
  // The sums stay within the weights' absolute total times 255: 32 bits for ordinary kernels, 64
  // for up to 2^23 weights of any size, saturating beyond.
  const int64_t count = int64_t{kernelWidth} * kernelHeight;
  // Stays 0 for kernels above 2^23 weights, which is why the later branches test count again
  // before relying on it. Below that limit the total is at most 2^54, so multiplying it by 255
  // cannot overflow.
  int64_t total = 0;
  if (count <= (int64_t{1} << 23))
    for (int64_t i = 0; i < count; ++i) total += std::abs(int64_t{kernel[i]});
  // The order runs from cheapest to most general, and convolveInside3 has side effects: once it
  // returns true, the borders-only pass must follow to fill the edge pixels. A box blur of nine
  // ones has total 9 and takes this route; a 3 x 3 total of 100000 falls to the next one.
  if (kernelWidth == 3 && kernelHeight == 3 && convolveInside3(*this, copy, kernel, divisor, total))
    convolve<int32_t, false, 3, true>(*this, copy, kernel, 3, 3, divide);
  else if (kernelWidth == 3 && kernelHeight == 3 && total * 255 <= INT32_MAX)
    convolve<int32_t, false, 3>(*this, copy, kernel, 3, 3, divide);
  else if (count <= (int64_t{1} << 23) && total * 255 <= INT32_MAX)
    convolve<int32_t, false>(*this, copy, kernel, kernelWidth, kernelHeight, divide);
  else if (count <= (int64_t{1} << 23))
    convolve<int64_t, false>(*this, copy, kernel, kernelWidth, kernelHeight, divide);
  else
    convolve<int64_t, true>(*this, copy, kernel, kernelWidth, kernelHeight, divide);
}

// Computes ((mine + myOffset) * myFactor + (theirs + otherOffset) * otherFactor) / divisor per
// colour channel. Factors of 1 and a divisor of 2 average the images: 200 and 101 give 150. Alpha
// stays this image's own, and sizes must match exactly.
void RESOURCE::ADDIMAGE(int32_t myOffset, int32_t myFactor, const RESOURCE& other, int32_t otherOffset,
                        int32_t otherFactor, int32_t divisor) {
  if (divisor == 0 || other.width != width || other.height != height || !hasPixels(*this) || !hasPixels(other))
    return;
  for (int64_t i = 0; i < pixelCount; ++i) {
    const uint32_t mine = longData[i], theirs = other.longData[i];
    uint32_t out = mine & 0xFF000000u;
    for (int shift = 16; shift >= 0; shift -= 8) {
      // Offset and factor are both full 32-bit values, so one product can reach about 2^62; it
      // fits, but the sum of two may not, hence addSaturated.
      const int64_t a = (int64_t{byteAt(mine, shift)} + myOffset) * myFactor;
      const int64_t b = (int64_t{byteAt(theirs, shift)} + otherOffset) * otherFactor;
      out |= clampChannel(addSaturated(a, b) / divisor) << shift;
    }
    longData[i] = out;
  }
}

void RESOURCE::TRANSLATE(int32_t redOffset, int32_t redFactor, int32_t greenOffset, int32_t greenFactor,
                         int32_t blueOffset, int32_t blueFactor, int32_t divisor) {
  if (divisor == 0 || !hasPixels(*this)) return;
  const int64_t offsets[3] = {redOffset, greenOffset, blueOffset}, factors[3] = {redFactor, greenFactor, blueFactor};
  for (int64_t i = 0; i < pixelCount; ++i) {
    const uint32_t c = longData[i];
    uint32_t out = c & 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
      const int shift = 16 - 8 * k;
      // A single product fits in 64 bits, so no saturation is needed. The division truncates
      // before the clamp: offset -128, factor 2 and divisor 1 turn 200 into 144, and 100 into -56,
      // stored as 0.
      out |= clampChannel((byteAt(c, shift) + offsets[k]) * factors[k] / divisor) << shift;
    }
    longData[i] = out;
  }
}

// Fills each cell with the colour of its top-left pixel. Cells do not overlap and that pixel is
// read before its cell is painted, so no copy of the image is needed.
void RESOURCE::MOSAIC(int32_t cellWidth, int32_t cellHeight) {
  if (!hasPixels(*this)) return;
  // Sizes below 2, including negative ones, become 2, which also guarantees that the loops
  // advance. Cells at the right and bottom may extend past the image, so raster::box receives
  // corners that it has to clip.
  const int64_t cw = std::max(cellWidth, 2), ch = std::max(cellHeight, 2);
  for (int64_t y = 0; y < height; y += ch)
    for (int64_t x = 0; x < width; x += cw)
      raster::box(*this, x, y, x + cw - 1, y + ch - 1, longData[y * width + x], true, {0, 0, 0});
}

}  // namespace zrv::nerrix
