/*
 * Runs the RESOURCE pixel filters on small images and compares 0xAARRGGBB words with values worked
 * out by hand or by a plain reference loop. Filters work in place, so within a test later checks
 * often start from the result of earlier calls. Alpha is part of what is checked: RECOLOR, MASK
 * and the arithmetic filters keep it, HSV changes and the tone tables write 0, and convolution
 * treats it like a colour channel. Refused and extreme arguments are mixed in; they must leave the
 * image alone or simply return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/engine/RasterImages.h"

using namespace zrv::nerrix;
using namespace zrv::enginetest;

namespace {

// Every red, green and blue value 0..255 once per channel, alpha 255.
RESOURCE ramp() {
  RESOURCE r(256, 1, "ramp");
  // Green runs against red and blue, so a filter that mixes up channels shows: entry 10 is
  // 0xFF0AF50A.
  for (uint32_t i = 0; i < 256; ++i) r.longData[i] = 0xFF000000u | i << 16 | (255 - i) << 8 | i;
  return r;
}

}  // namespace

TEST(EngineFilters, Recolor) {
  RESOURCE img = image(2, 1, {0x10203040, 0xFF506070});
  // The alpha byte of the colour is ignored and each pixel keeps its own: 0x10203040 becomes
  // 0x10FF0000.
  img.RECOLOR(0x00FF0000);
  EXPECT_EQ(pixels(img), (std::vector<uint32_t>{0x10FF0000, 0xFFFF0000}));

  RESOURCE pool;
  pool.ADD(image(1, 1, 0x80000000), "a");
  pool.ADD(image(1, 1, 0x40000000), "b");
  // On a node with children the filter reaches each child. The 0x12 in the colour is dropped; 0x80
  // and 0x40 stay.
  pool.RECOLOR(0x12345678);
  EXPECT_EQ(pool.GET("a").PIXEL(0, 0), 0x80345678u);
  EXPECT_EQ(pool.GET("b").PIXEL(0, 0), 0x40345678u);

  RESOURCE big = image(2, 2, 0x7FABCDEF);
  // The 1 x 2 source covers the left column only: (0, 0) takes 0x010203, (1, 0) has no source
  // pixel, and both keep alpha 0x7F.
  big.RECOLOR(image(1, 2, 0xFF010203));  // outside the source: black
  EXPECT_EQ(pixels(big), (std::vector<uint32_t>{0x7F010203, 0x7F000000, 0x7F010203, 0x7F000000}));
}

TEST(EngineFilters, HsvShiftsAndRanges) {
  RESOURCE img = image(3, 1, {0xFFFF0000, 0x8000FFFF, 0x00808080});
  // Factors of 1 and shifts of 0 keep the colours, so the one visible change is alpha going to 0.
  img.CHANGEHSV(1, 0, 1, 0, 1, 0, 0, 0, 0);
  EXPECT_EQ(pixels(img), (std::vector<uint32_t>{0x00FF0000, 0x0000FFFF, 0x00808080}));
  img.CHANGEHSV(1, 180, 1, 0, 1, 0, 0, 0, 0);  // red stays red (clamped at 360), cyan turns red
  EXPECT_EQ(img.PIXEL(0, 0), 0x00FF0000u);
  EXPECT_EQ(img.PIXEL(1, 0), 0x00FF0000u);
  img.CHANGEHSV(0.0 / 0.0, 1e300, -1e300, 0, 1e308, 1e308, 0, 0, 0);  // undefined and huge values are clamped

  double h = -1, H = -1, s = -1, S = -1, v = -1, V = -1;
  // The hues are 60 for yellow, 240 for blue and 0 for grey, so the range is 0 to 240. Grey also
  // sets the lowest saturation, 0, and the lowest value, 0x40 = 64. Starting from -1 shows that
  // each output was written.
  image(3, 1, {0x00FFFF00, 0x000000FF, 0x00404040}).GETHSV(&h, &H, &s, &S, &v, &V);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(H, 240);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(S, 1);
  EXPECT_EQ(v, 64);
  EXPECT_EQ(V, 255);
  double untouched[6] = {7, 7, 7, 7, 7, 7};
  // An empty node has no pixels to take a range from, so the caller's variable keeps its 7.
  RESOURCE().GETHSV(&untouched[0], &untouched[1], &untouched[2], &untouched[3], &untouched[4], &untouched[5]);
  EXPECT_EQ(untouched[0], 7);
}

TEST(EngineFilters, ToneTables) {
  RESOURCE gamma = ramp();
  gamma.GAMMA(1.0, 0, 0, 0);  // darkens by one step
  EXPECT_EQ(gamma.PIXEL(0, 0), 0x0000FE00u);
  // Index 255 is left out: its green is already 0, and 254 - i would wrap around in unsigned
  // arithmetic.
  for (uint32_t i = 1; i < 255; ++i)
    EXPECT_EQ(gamma.longData[i], (i - 1) << 16 | (254 - i) << 8 | (i - 1)) << i;

  // The unary plus turns each lambda into a plain function pointer, which gives the list one
  // element type. The settings are the neutral ones, 100 for INTENSITY and 0 for the others, so
  // only alpha changes.
  for (auto filter : {+[](RESOURCE& r) { r.CONTRAST(0, 0, 0, 0); }, +[](RESOURCE& r) { r.BRIGHTNESS(0, 0, 0, 0); },
                      +[](RESOURCE& r) { r.INTENSITY(100, 0, 0, 0); }}) {
    RESOURCE img = ramp();
    filter(img);
    for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(img.longData[i], ramp().longData[i] & 0x00FFFFFF);
  }

  RESOURCE steps = ramp();
  // Two steps leave the levels 0 and 128. Entry 127 holds red and blue 127, which drop to 0, and
  // green 128, which stays; entry 128 is the mirror case.
  steps.STEPS(2, 0, 0, 0);
  EXPECT_EQ(steps.longData[127], 0x00008000u);
  EXPECT_EQ(steps.longData[128], 0x00800080u);
  RESOURCE keep = ramp();
  keep.STEPS(256, 0, 0, 0);
  EXPECT_EQ(keep.longData[77], ramp().longData[77] & 0x00FFFFFF);
  // Step counts outside 1 to 256 are refused before any pixel is written: even the alpha of 255
  // survives, unlike after a successful call.
  for (int32_t bad : {0, 257, -300}) {
    RESOURCE same = ramp();
    same.STEPS(bad, 0, 0, 0);
    EXPECT_EQ(pixels(same), pixels(ramp())) << bad;
  }

  RESOURCE inv = ramp();
  // Entry 10 is 0A, F5, 0A, and 255 minus each gives F5, 0A, F5. A second call brings the colours
  // back, but not the alpha that the first one cleared.
  inv.INVERT(0, 0, 0);
  EXPECT_EQ(inv.longData[10], 0x00F50AF5u);
  inv.INVERT(0, 0, 0);
  EXPECT_EQ(inv.longData[10], ramp().longData[10] & 0x00FFFFFF);
  RESOURCE redOnly = ramp();
  // This overload picks the channels: only red goes from 0A to F5, green F5 and blue 0A stay.
  redOnly.INVERT(true, false, false, 0, 0, 0);
  EXPECT_EQ(redOnly.longData[10], 0x00F5F50Au);

  RESOURCE brighter = ramp();
  brighter.BRIGHTNESS(100, 0, 0, 0);  // clamped at 255
  EXPECT_EQ(brighter.longData[3], 0x00FFFFFFu);
}

TEST(EngineFilters, MaskDrawsMarchingAntsAroundTheCoverage) {
  // The covered area is x 1 to 6 and y 1 to 4, one pixel away from every image edge, so the whole
  // outline can be drawn.
  RESOURCE mask = image(8, 6, 0u);
  for (int32_t y = 1; y <= 4; ++y)
    for (int32_t x = 1; x <= 6; ++x) mask.longData[y * 8 + x] = 0xFF000000;
  constexpr uint32_t a = 0x00AA0000, b = 0x0000BB00;
  RESOURCE img = image(8, 6, 0x77000000);
  img.MASK(mask, 2, 0, a, b, 0, 0, 0);
  // The ring of the rectangle only; the alpha of this image is kept.
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      const bool ring = x >= 1 && x <= 6 && y >= 1 && y <= 4 && (x == 1 || x == 6 || y == 1 || y == 4);
      EXPECT_EQ(img.PIXEL(x, y) != 0x77000000, ring) << x << "," << y;
    }
  // The colours change every 2 pixels along the row (row 1 starts one step into the pattern).
  const uint32_t row1[6] = {b, b, a, a, b, b};
  // For these pixels the colour is b where (x + y) / 2 is odd: x = 1 and 2 give 1, x = 3 and 4
  // give 2, x = 5 and 6 give 3.
  for (int32_t x = 1; x <= 6; ++x) EXPECT_EQ(img.PIXEL(x, 1), 0x77000000 | row1[x - 1]) << x;
  RESOURCE next = image(8, 6, 0x77000000);
  next.MASK(mask, 2, 1, a, b, 0, 0, 0);  // one step later the pattern moved by one pixel
  // Stops at 5 because x + 1 must still lie on the ring, which ends at 6.
  for (int32_t x = 1; x <= 5; ++x) EXPECT_EQ(next.PIXEL(x, 1), img.PIXEL(x + 1, 1)) << x;

  RESOURCE unchanged = image(8, 6, 0x77000000);
  // A mask of another size and a dash length of 0 are both refused.
  unchanged.MASK(image(4, 4, 0xFF000000u), 2, 0, a, b, 0, 0, 0);
  unchanged.MASK(mask, 0, 0, a, b, 0, 0, 0);
  EXPECT_TRUE(drawn(unchanged, 0x77000000).empty());
}

TEST(EngineFilters, Channels) {
  RESOURCE img = image(1, 1, 0x11223344);
  // Channels count from the top byte: 0 is alpha, 1 red, 2 green and 3 blue. The source comes
  // first, so red 0x22 lands in alpha.
  img.CHANNELCOPY(1, 0);
  EXPECT_EQ(img.PIXEL(0, 0), 0x22223344u);
  img.CHANNELSWAP(2, 3);
  EXPECT_EQ(img.PIXEL(0, 0), 0x22224433u);
  // Channel numbers outside 0 to 3 change nothing.
  img.CHANNELSWAP(4, 0);
  img.CHANNELCOPY(-1, 0);
  EXPECT_EQ(img.PIXEL(0, 0), 0x22224433u);

  RESOURCE mine = image(2, 1, 0x00AA0000), other = image(1, 2, 0x00550000);
  // The shapes differ, 2 x 1 against 1 x 2, but both hold two pixels and all of them are
  // exchanged. Both images are modified.
  mine.CHANNELSWAP(other, 1, 1);
  EXPECT_EQ(pixels(mine), (std::vector<uint32_t>{0x00550000, 0x00550000}));
  EXPECT_EQ(pixels(other), (std::vector<uint32_t>{0x00AA0000, 0x00AA0000}));

  RESOURCE wide = image(3, 2, 0u);
  // The shared area of 3 x 2 and 2 x 3 is 2 x 2, so (1, 1) gets the blue 0xFF as its alpha and (2,
  // 1) keeps 0.
  wide.CHANNELCOPY(image(2, 3, 0x000000FF), 3, 0);  // the common top-left area only
  EXPECT_EQ(wide.PIXEL(1, 1), 0xFF000000u);
  EXPECT_EQ(wide.PIXEL(2, 1), 0u);
}

TEST(EngineFilters, Convolution) {
  RESOURCE img = image(3, 3, {0, 0, 0, 0, 0x09090909, 0, 0, 0, 0x12000000});
  const RESOURCE before(img);
  const int32_t identity[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  img.EFFECT(identity, 3, 3, 1);
  EXPECT_EQ(pixels(img), pixels(before));

  const int32_t box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  // The sum at (1, 1) is its own 9 plus, in alpha only, 0x12 = 18 from the corner: 27 / 9 = 3 for
  // alpha and 9 / 9 = 1 for the colours.
  img.EFFECT(box, 3, 3, 9);
  EXPECT_EQ(img.PIXEL(0, 0), 0x01010101u);  // border pixels count their own value for missing neighbours
  EXPECT_EQ(img.PIXEL(1, 1), 0x03010101u);
  // (2, 2): five missing neighbours and itself give 6 * 18 alpha, (1, 1) adds 9: 117 / 9 = 13
  EXPECT_EQ(img.PIXEL(2, 2), 0x0D010101u);

  // Every divisor divides exactly, truncating toward zero, before the clamp.
  const int32_t weights[9] = {3, -1, 7, 2, 5, 11, -4, 1, 9};
  for (const int32_t divisor : {1, -1, 2, 3, 7, 9, 16, 255, 1000, -7, 65537, 2147483647, -2147483647 - 1}) {
    RESOURCE one = image(3, 3, {0x10203040, 0xFFFFFFFF, 0x00000000, 0x80808080, 0x7F01FE02, 0x11111111, 0x01020304,
                                0xFEDCBA98, 0x55AA55AA});
    const RESOURCE copy(one);
    one.EFFECT(weights, 3, 3, divisor);
    // The expected word is built from the copy, since the filter has overwritten its input. The
    // alpha sum is 1886: divisor 9 gives 209, divisor 7 gives 269 and clamps to 255, and negative
    // divisors end at 0.
    uint32_t want = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
      int64_t sum = 0;
      for (int i = 0; i < 9; ++i) sum += int64_t{weights[i]} * ((copy.longData[i] >> shift) & 255);
      want |= static_cast<uint32_t>(std::clamp<int64_t>(sum / divisor, 0, 255)) << shift;
    }
    EXPECT_EQ(one.PIXEL(1, 1), want) << divisor;
  }

  RESOURCE same = image(2, 2, 0x01020304);
  // A zero divisor, a zero kernel width and a null kernel are refused. The 3 x 1 call after them
  // does run, but averaging equal pixels gives the same pixels.
  same.EFFECT(box, 3, 3, 0);
  same.EFFECT(box, 0, 3, 1);
  same.EFFECT(nullptr, 3, 3, 1);
  const int32_t wideKernel[3] = {1, 1, 1};  // rows of kernelWidth: a 3 x 1 kernel reads three weights
  same.EFFECT(wideKernel, 3, 1, 3);
  EXPECT_EQ(pixels(same), std::vector<uint32_t>(4, 0x01020304));
}

// A 3 x 3 convolution as defined: every neighbour outside the image counts as the centre pixel,
// 64-bit sums per channel, a truncating division, then the clamp.
RESOURCE convolved3(const RESOURCE& img, const int32_t* kernel, int32_t divisor) {
  // Results go to a copy while all reads come from img; writing in place would feed filtered
  // pixels into the sums of their neighbours.
  RESOURCE out(img);
  for (int32_t y = 0; y < img.height; ++y)
    for (int32_t x = 0; x < img.width; ++x) {
      uint32_t word = 0;
      for (int shift = 24; shift >= 0; shift -= 8) {
        int64_t sum = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            const bool inside = nx >= 0 && ny >= 0 && nx < img.width && ny < img.height;
            const uint32_t c = img.longData[inside ? ny * img.width + nx : y * img.width + x];
            sum += int64_t{kernel[(dy + 1) * 3 + dx + 1]} * ((c >> shift) & 255);
          }
        word |= static_cast<uint32_t>(std::clamp<int64_t>(sum / divisor, 0, 255)) << shift;
      }
      out.longData[y * img.width + x] = word;
    }
  return out;
}

TEST(EngineFilters, Effect3x3MatchesTheDefinitionOnEverySize) {
  // Blur, sharpen, edges with odd and negative divisors, and weights at the largest sums (and one
  // step past them) the quick inside path accepts.
  struct Case {
    // Eight weights of 7311 and one of 7305 add up to 65793, and times 255 that is 16777215, or
    // 2^24 - 1. With 7306 the largest sum becomes 16777470, just past that limit.
    int32_t kernel[9];
    int32_t divisor;
  } const cases[] = {{{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16},
                     {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
                     {{-1, -1, -1, -1, 8, -1, -1, -1, -1}, -3},
                     {{3, -1, 7, 2, 5, 11, -4, 1, 9}, 7},
                     {{7311, 7311, 7311, 7311, 7311, 7311, 7311, 7311, 7305}, 65535},
                     {{7311, -7311, 7311, 7311, 7311, 7311, 7311, 7311, 7305}, 257},
                     {{7311, 7311, 7311, 7311, 7311, 7311, 7311, 7311, 7306}, 65535},
                     {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 65536}};
  // The inside rows are 1, 2, 5, 31 and 68 pixels long, none a multiple of 8, so code working on
  // groups of 8 or more has leftovers to handle.
  const std::pair<int32_t, int32_t> sizes[] = {{3, 3}, {4, 3}, {7, 5}, {33, 9}, {70, 4}};
  uint32_t seed = 99;
  for (const auto& size : sizes) {
    const int32_t w = size.first, h = size.second;
    RESOURCE img(w, h, "img");
    for (int32_t i = 0; i < img.pixelCount; ++i) {
      // The fixed seed and the defined wrap of unsigned arithmetic give the same pixels on every
      // run, so a failure can be repeated.
      seed = seed * 1103515245 + 12345;
      img.longData[i] = seed ^ (seed >> 15);
    }
    // Pixel (1, 1), the first inside one, gets the largest value in every channel.
    img.longData[w + 1] = 0xFFFFFFFF;
    for (const Case& c : cases)
      withEachVectorWidth([&] {
        RESOURCE out(img);
        out.EFFECT(c.kernel, 3, 3, c.divisor);
        // ASSERT_EQ returns from the lambda only, so the loops around it continue with the next
        // case.
        ASSERT_EQ(pixels(out), pixels(convolved3(img, c.kernel, c.divisor))) << w << "x" << h << " / " << c.divisor;
      });
  }
}

TEST(EngineFilters, ArithmeticAndMosaic) {
  RESOURCE img = image(2, 1, {0x80102030, 0x80FFFFFF});
  // Each colour is ((c + add) * factor of this image + (c + add) * factor of the other) / divisor:
  // red is (0x10 + 0x30) / 2 = 0x20.
  img.ADDIMAGE(0, 1, image(2, 1, {0x00302010, 0x00FFFFFF}), 0, 1, 2);
  EXPECT_EQ(pixels(img), (std::vector<uint32_t>{0x80202020, 0x80FFFFFF}));
  img.ADDIMAGE(0, 1, image(1, 1, 0u), 0, 1, 2);
  img.ADDIMAGE(0, 1, image(2, 1, 0u), 0, 1, 0);
  // Adding comes before multiplying, so both products are positive and close to 2^62. Their sum
  // still fits 64 bits and clamps to 0xFF.
  img.ADDIMAGE(-2147483647 - 1, -2147483647 - 1, image(2, 1, 0u), -2147483647 - 1, -2147483647 - 1, 1);
  EXPECT_EQ(pixels(img), (std::vector<uint32_t>{0x80FFFFFF, 0x80FFFFFF}));

  RESOURCE t = image(1, 1, 0x40102030);
  // An addend and a factor for red, green and blue, then the divisor: (0x10 + 0) * 2 = 0x20, 0x20
  // + 10 = 0x2A, 0x30 - 0x30 = 0.
  t.TRANSLATE(0, 2, 10, 1, -0x30, 1, 1);
  EXPECT_EQ(t.PIXEL(0, 0), 0x40202A00u);

  RESOURCE one = numbered(5, 5), two = numbered(5, 5);
  // A block size of 1 acts like 2. Each block takes its top-left pixel: (3, 4) reads (2, 4), which
  // is 4 * 5 + 2 = 22.
  one.MOSAIC(1, 1);
  two.MOSAIC(2, 2);
  EXPECT_EQ(pixels(one), pixels(two));
  EXPECT_EQ(one.PIXEL(1, 1), 0u);
  EXPECT_EQ(one.PIXEL(3, 4), 22u);
}

TEST(EngineFilters, Gradients) {
  constexpr uint32_t c1 = 0xFFFF0000, c2 = 0xFF0000FF;
  RESOURCE strip = image(256, 2);
  strip.GRADIENTX(0, 0, 255, 1, c1, c2, 0, 0, 0);
  EXPECT_EQ(strip.PIXEL(0, 0), 0x000100FEu);  // (c1 * 1 + c2 * 254) / 255
  EXPECT_GT(strip.PIXEL(255, 1) >> 16 & 255, 250u);
  RESOURCE flat = image(40, 10, 0xFF123456);
  // Two equal end colours must give exactly that colour everywhere, with no rounding loss, and its
  // alpha of 0 replaces the old 0xFF.
  flat.GRADIENTY(0, 0, 39, 9, 0x00ABCDEF, 0x00ABCDEF, 0, 0, 0);
  EXPECT_EQ(pixels(flat), std::vector<uint32_t>(400, 0x00ABCDEF));

  RESOURCE zero = image(64, 16), strips = image(64, 16);
  zero.GRADIENT(0, 0, 63, 15, 0, c1, c2, 4, 0, 0);  // the draw parameters are not used at 0 degrees
  strips.GRADIENTX(0, 0, 63, 15, c1, c2, 0, 0, 0);
  EXPECT_EQ(pixels(zero), pixels(strips));

  RESOURCE tilted = image(64, 16);
  tilted.GRADIENT(0, 0, 63, 15, 0.5, c1, c2, 0, 0, 0);
  EXPECT_GT(tilted.PIXEL(1, 8) >> 16 & 255, 240u);  // colour1 at the left
  EXPECT_GT(tilted.PIXEL(62, 8) & 255, 240u);

  RESOURCE diagonal = image(32, 32, 0x12345678);
  diagonal.GRADIENT(0, 0, 31, 31, 45, c1, c2, 0, 0, 0);
  EXPECT_TRUE(drawn(diagonal, 0x12345678).size() == 32u * 32u);  // the whole square
  EXPECT_GT(diagonal.PIXEL(0, 0) >> 16 & 255, 200u);
  EXPECT_GT(diagonal.PIXEL(31, 31) & 255, 200u);

  RESOURCE odd = image(16, 16);  // undefined and far-out angles end without drawing outside
  odd.GRADIENT(0, 0, 15, 15, 0.0 / 0.0, c1, c2, 0, 0, 0);
  odd.GRADIENT(0, 0, 15, 15, 1e300, c1, c2, 0, 0, 0);
  // The width of this rectangle, 2^32 - 1, does not fit 32-bit arithmetic. These calls have no
  // expected picture; they only have to return.
  odd.GRADIENT(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, 200, c1, c2, 0, 0, 0);
}
