/*
 * Samples, stamps and stretches RESOURCE images and checks which source texel each target pixel
 * ends up showing. The sources made by numbered give texels distinct values, so a pixel's value
 * tells where it came from. The drawing tests fill a fresh target, draw into it, then compare
 * single pixels, the whole pixel list or the spots that drawn reports as changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tests/engine/RasterImages.h"

using namespace zrv::nerrix;
using namespace zrv::enginetest;

TEST(EngineStamps, SubTexel) {
  RESOURCE img = image(5, 5, 0u);
  img.longData[3 * 5 + 2] = 0x80FF0000;
  img.longData[3 * 5 + 3] = 0x400000FF;
  EXPECT_EQ(img.SUBTEXEL(2.0f, 3.0f), 0x80FF0000u);
  // weight trunc(0.5 * 255) = 127 for (3, 3): red (255 * 128) / 255, blue (255 * 127) / 255, alpha 0
  EXPECT_EQ(img.SUBTEXEL(2.5f, 3.0f), 0x0080007Fu);
  EXPECT_EQ(img.SUBTEXEL(4.5f, 4.5f), 0u);  // beyond the edge the neighbours are 0
  // NaN and 1e30 have no defined conversion to int32_t, so they must yield 0 before any texel
  // index is formed from them.
  EXPECT_EQ(img.SUBTEXEL(0.0f / 0.0f, 1e30f), 0u);
}

TEST(EngineStamps, StampCopiesTurnsAndSkips) {
  const RESOURCE src = numbered(4, 4, 0xFF000001);
  RESOURCE flat = image(10, 10);
  flat.STAMP(5, 5, 0, 1, src, 0, 0, 0, false);
  // Centre (2, 2) of the source on (5, 5).
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(flat.PIXEL(3 + x, 3 + y), src.PIXEL(x, y)) << x << "," << y;
  EXPECT_EQ(drawn(flat).size(), 16u);

  // A quarter turn: the source's right side points down, so its top-right corner lands bottom-right.
  RESOURCE turned = image(10, 10);
  turned.STAMP(5, 5, std::numbers::pi / 2, 1, src, 0, 0, 0, false);
  EXPECT_GE(drawn(turned).size(), 12u);  // single-precision turns may miss an edge pixel or two
  const Spot topRight = [&] {
    for (const Spot& s : drawn(turned))
      if (turned.PIXEL(s.first, s.second) == src.PIXEL(3, 0)) return s;
    return Spot{-1, -1};
  }();
  const Spot topLeft = [&] {
    for (const Spot& s : drawn(turned))
      if (turned.PIXEL(s.first, s.second) == src.PIXEL(0, 0)) return s;
    return Spot{-1, -1};
  }();
  // The fallback spot cannot hide a missing corner: if neither is found, this line passes with -1
  // on both sides, but the next compares -1 with 2 and fails.
  EXPECT_EQ(topRight.first, topLeft.first);
  EXPECT_EQ(topRight.second, topLeft.second + 3);

  RESOURCE soft = image(10, 10);
  soft.STAMP(5, 5, 0.3, 1.5, src, 0, 0, 0, true);
  EXPECT_FALSE(drawn(soft).empty());

  RESOURCE none = image(10, 10);
  // A scale of 0 has no inverse and a NaN angle no direction, so both calls must leave the target
  // untouched.
  none.STAMP(5, 5, 0, 0, src, 0, 0, 0, false);
  none.STAMP(5, 5, 0.0 / 0.0, 1, src, 0, 0, 0, true);
  EXPECT_TRUE(drawn(none).empty());
  RESOURCE huge = image(10, 10);  // an inverse scale that rounds to 0 shows the centre texel everywhere
  huge.STAMP(5, 5, 0, 1e300, src, 0, 0, 0, false);
  EXPECT_EQ(pixels(huge), std::vector<uint32_t>(100, src.PIXEL(2, 2)));

  RESOURCE self = numbered(4, 4, 0xFF000001);
  // Source and target are the same image here. With centre (2, 2) placed on (2, 2) each pixel is
  // copied onto itself, so nothing may change.
  self.STAMP(2, 2, 0, 1, self, 0, 0, 0, false);
  EXPECT_EQ(pixels(self), pixels(src));
}

namespace {

// Maps a numbered source onto a square and returns the texel index every target pixel shows.
std::vector<uint32_t> mapped(int32_t w, int32_t h, int32_t offsetX, int32_t offsetY) {
  // 0xFFFFFFFF marks pixels the mapping never reached; no texel number comes near it. The corners
  // go in row by row: (2, 2), (21, 2), (2, 21), (21, 21).
  RESOURCE target = image(24, 24, 0xFFFFFFFF);
  target.TEXTURE(numbered(w, h), 2, 2, 21, 2, 2, 21, 21, 21, offsetX, offsetY, 0, 0, 0);
  return pixels(target);
}

}  // namespace

TEST(EngineStamps, TextureOffsetsScrollWithWrapAround) {
  for (const int32_t w : {8, 6}) {  // a power of two and a width that is none
    const int32_t h = 8, count = w * h;
    const std::vector<uint32_t> plain = mapped(w, h, 0, 0);
    size_t covered = 0;
    for (const uint32_t t : plain)
      if (t != 0xFFFFFFFF) {
        ++covered;
        ASSERT_LT(t, static_cast<uint32_t>(count));
      }
    EXPECT_GT(covered, 300u) << w;
    const auto first = std::find_if(plain.begin(), plain.end(), [](uint32_t t) { return t != 0xFFFFFFFF; });
    EXPECT_EQ(*first, 0u) << w;  // the top-left corner shows texel 0
    EXPECT_EQ(plain.back(), 0xFFFFFFFFu);

    // The shift is counted in texel numbers over the whole image, so a step right from the end of
    // a row enters the next one: at w = 8, offset 1 turns texel 7 into 8. Whole multiples of count
    // cancel out, which leaves 3 * count + 1 equal to 1.
    const struct {
      int32_t ox, oy, shift;
    } offsets[] = {{1, 0, 1}, {-1, -1, -(w + 1)}, {0, 1, w}, {3 * count + 1, 0, 1}, {-5 * count, 0, 0}};
    for (const auto& o : offsets) {
      const std::vector<uint32_t> moved = mapped(w, h, o.ox, o.oy);
      for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == 0xFFFFFFFF) {
          EXPECT_EQ(moved[i], 0xFFFFFFFF);
          continue;
        }
        // The remainder keeps the sign of its left side, so count is added before the second one.
        // For w = 8, texel 0 and shift -9 give -9, then 55.
        const int64_t want = ((int64_t{plain[i]} + o.shift) % count + count) % count;
        ASSERT_EQ(moved[i], static_cast<uint32_t>(want)) << w << " offset " << o.ox << "," << o.oy << " at " << i;
      }
    }
  }
}

TEST(EngineStamps, TextureModesAndFarCorners) {
  RESOURCE src = image(2, 2, {0xFF00FF00, 0x11111111, 0x22222222, 0xFF00FF00});
  RESOURCE keyed = image(8, 8, 0x99999999);
  keyed.TEXTURE(src, 0, 0, 7, 0, 0, 7, 7, 7, 0, 0, 1, 0xFF00FF00, 0);
  for (const Spot& s : drawn(keyed, 0x99999999)) EXPECT_NE(keyed.PIXEL(s.first, s.second), 0xFF00FF00u);
  EXPECT_FALSE(drawn(keyed, 0x99999999).empty());

  RESOURCE far = image(8, 8);
  // Nothing is expected of the pixels; the call only has to return. The distance between such
  // corners does not fit int32_t.
  far.TEXTURE(src, -2147483647 - 1, -2147483647 - 1, 2147483647, -5, -3, 2147483647, 2147483647, 2147483647,
              -2147483647 - 1, -2147483647 - 1, 8, 0, 0);
  RESOURCE self = numbered(8, 8);
  self.TEXTURE(self, 0, 0, 7, 0, 0, 7, 7, 7, 0, 0, 0, 0, 0);
}
