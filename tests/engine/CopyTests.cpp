/*
 * Tests how pictures held in RESOURCE nodes are copied, scaled, turned and joined, by building
 * small images with known numbers and comparing pixels at chosen places or as a whole. Sources
 * come from numbered(), where neighbouring pixels differ, so a wrong offset shows up as a wrong
 * value. The expected values are literals, pixels of the source, or, for general shrinking, the
 * result of a slow reference function kept beside the tests. The last test repeats fills and
 * copies on images of several megabytes, where the border around the copied area must survive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/raster/Combiner.h"
#include "platform/PathMap.h"
#include "tests/engine/RasterImages.h"
#include "tests/support/TempFolder.h"

using namespace zrv::nerrix;
using namespace zrv::enginetest;

TEST(EngineCopies, ClipPlacesClipsAndScales) {
  const RESOURCE src = numbered(8, 8, 1);

  RESOURCE corner = image(8, 8);  // at (-5, -5): the source from (5, 5) onwards lands at (0, 0)
  corner.CLIP(-5, -5, src, 0, 0, 0, 0);
  EXPECT_EQ(corner.PIXEL(0, 0), src.PIXEL(5, 5));
  EXPECT_EQ(corner.PIXEL(2, 2), src.PIXEL(7, 7));
  // Target (3, 3) would need source (8, 8), one past the last pixel, so it keeps the value it had
  // before.
  EXPECT_EQ(corner.PIXEL(3, 3), 0u);

  const RESOURCE small = numbered(3, 2, 1);
  RESOURCE twice = image(6, 4);
  // The target corners are inclusive: 0..5 by 0..3 is 6 x 4 pixels, exactly double the 3 x 2
  // source, so target x reads source x / 2.
  twice.CLIP(0, 0, 5, 3, small, 0, 0, 0, 0);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(twice.PIXEL(x, y), small.PIXEL(x / 2, y / 2)) << x << "," << y;

  RESOURCE half = image(4, 4);
  // Shrinking with CLIP picks pixels and does not average: 8 onto 4 reads every second one, so
  // target 3 shows source 6.
  half.CLIP(0, 0, 3, 3, src, 0, 0, 0, 0);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(half.PIXEL(x, y), src.PIXEL(2 * x, 2 * y));

  RESOURCE ordered = image(8, 8), reversed = image(8, 8);
  // Both rectangles are 6 x 4, so this copies one to one. Giving the corners in the opposite order
  // on both sides must not mirror the picture.
  ordered.CLIP(1, 2, 6, 5, src, 0, 1, 5, 4, 0, 0, 0, 0);
  reversed.CLIP(6, 5, 1, 2, src, 5, 4, 0, 1, 0, 0, 0, 0);
  EXPECT_EQ(pixels(ordered), pixels(reversed));
  // Ties the result to the source, as two equally wrong pictures would pass the comparison above.
  EXPECT_EQ(ordered.PIXEL(1, 2), src.PIXEL(0, 1));

  RESOURCE viaOrigin = image(8, 8), plain = image(8, 8);
  viaOrigin.CLIP(2, 1, src, 0, 0, 0, 0, 0, 0);
  plain.CLIP(2, 1, src, 0, 0, 0, 0);
  EXPECT_EQ(pixels(viaOrigin), pixels(plain));

  RESOURCE whole = image(4, 4);
  whole.CLIP(src, 4, 4, 0, 0, 0, 0);  // (4, 4) .. (7, 7) over the whole target
  EXPECT_EQ(whole.PIXEL(0, 0), src.PIXEL(4, 4));
  EXPECT_EQ(whole.PIXEL(3, 3), src.PIXEL(7, 7));

  RESOURCE outside = image(4, 4);
  // Column 4 is one past the last column of the 4 wide target, so the whole source falls outside.
  outside.CLIP(4, 0, src, 0, 0, 0, 0);
  // The target spans 2^32 columns over 8 source pixels, 2^29 columns to a pixel. Column 0 lies
  // 2^31 from the left edge, which gives source column 4, and the same holds for rows. The lowest
  // value is written as a subtraction because 2147483648 does not fit an int32_t.
  outside.CLIP(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, src, 0, 0, 0, 0);
  EXPECT_EQ(pixels(outside), std::vector<uint32_t>(16, src.PIXEL(4, 4)));  // a far-reaching target shows the middle
}

TEST(EngineCopies, ClipModes) {
  constexpr uint32_t key = 0xFF00FF00;
  const RESOURCE src = image(2, 2, {key, 0x11111111, 0x22222222, key});
  RESOURCE keyed = image(2, 2, 0x99999999);
  keyed.CLIP(0, 0, src, 1, key, 0, 0);
  EXPECT_EQ(pixels(keyed), (std::vector<uint32_t>{0x99999999, 0x11111111, 0x22222222, 0x99999999}));

  RESOURCE silhouette = image(2, 2, 0x99999999);
  // Pixels other than the key are replaced by the last argument, whatever their own colour; key
  // pixels leave the target as it was.
  silhouette.CLIP(0, 0, src, kDrawSilhouette, key, 0, 0xFF000000);
  EXPECT_EQ(pixels(silhouette), (std::vector<uint32_t>{0x99999999, 0xFF000000, 0xFF000000, 0x99999999}));

  RESOURCE added = image(2, 2, 0x00010101);
  added.CLIP(0, 0, src, 8, 0, 0, 0);
  // Each colour byte is 0x11 + 0x01 = 0x12, while the top byte comes out 0 although the source has
  // 0x11 there.
  EXPECT_EQ(added.PIXEL(1, 0), 0x00121212u);

  RESOURCE same = image(2, 2);
  same.CLIP(src);
  EXPECT_EQ(pixels(same), pixels(src));
  RESOURCE stretched = image(4, 4);
  stretched.CLIP(src);
  EXPECT_EQ(stretched.PIXEL(3, 1), src.PIXEL(1, 0));
}

TEST(EngineCopies, ANodeCopiedOntoItselfReadsAsACopy) {
  RESOURCE img = numbered(4, 4, 1);
  const RESOURCE before(img);
  img.CLIP(1, 1, img, 0, 0, 0, 0);
  EXPECT_EQ(img.PIXEL(1, 1), before.PIXEL(0, 0));
  // A plain forward copy in place would carry pixel (0, 0) down the diagonal and put it here; the
  // value of (2, 2) shows that the source was read as it stood before.
  EXPECT_EQ(img.PIXEL(3, 3), before.PIXEL(2, 2));

  RESOURCE turned = numbered(3, 2, 1);
  // The turn changes the size from 3 x 2 to 2 x 3, so the old pixels must stay readable while the
  // same node takes its new shape.
  turned.TURNRIGHT(turned);
  RESOURCE expected = image(1, 1);
  expected.TURNRIGHT(numbered(3, 2, 1));
  EXPECT_EQ(pixels(turned), pixels(expected));
}

TEST(EngineCopies, TurnsAndMirrors) {
  const RESOURCE src = numbered(3, 2, 1);  // 1 2 3 / 4 5 6
  const struct {
    const char* what;
    void (RESOURCE::*member)(const RESOURCE&);
    // Size after the call: quarter turns swap the sides. A right turn makes the left column, read
    // upwards, the first row: 4 1.
    int32_t w, h;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"right", &RESOURCE::TURNRIGHT, 2, 3, {4, 1, 5, 2, 6, 3}},
      {"left", &RESOURCE::TURNLEFT, 2, 3, {3, 6, 2, 5, 1, 4}},
      {"half", &RESOURCE::TURN, 3, 2, {6, 5, 4, 3, 2, 1}},
      {"left-right", &RESOURCE::FLIPX, 3, 2, {3, 2, 1, 6, 5, 4}},
      {"top-bottom", &RESOURCE::FLIPY, 3, 2, {4, 5, 6, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    // The target starts with a name and a child, so the checks below show that the call replaces
    // the whole node and not just its pixels.
    RESOURCE out("old", "x");
    out.ADD(RESOURCE(), "child");
    (out.*c.member)(src);
    EXPECT_EQ(out.type, ID_ResType_Bitmap) << c.what;
    EXPECT_EQ(out.width, c.w) << c.what;
    EXPECT_EQ(out.height, c.h) << c.what;
    EXPECT_EQ(out.childCount, 0) << c.what;
    EXPECT_TRUE(out.name.EMPTY()) << c.what;
    EXPECT_EQ(pixels(out), c.expected) << c.what;
  }
}

TEST(EngineCopies, Scale) {
  RESOURCE src = image(8, 8, 0xFF000000);
  src.longData[0] = 0xFF040810;
  src.longData[1] = 0xFF000000;
  src.longData[8] = 0xFF000000;
  src.longData[9] = 0xFF040404;
  RESOURCE half = image(4, 4, 0xFFFFFFFF);
  // An exact halving averages blocks of 2 x 2: red (4 + 4) / 4 = 2, green (8 + 4) / 4 = 3, blue
  // (16 + 4) / 4 = 5. The range walk of shrunkPixel would give 0x00010205 here, so it does not
  // describe this case.
  half.SCALE(src);
  EXPECT_EQ(half.PIXEL(0, 0), 0x00020305u);  // box average, alpha 0
  EXPECT_EQ(half.PIXEL(3, 3), 0u);

  const RESOURCE same = numbered(4, 4, 0xFF102030);
  RESOURCE equal = image(4, 4);
  equal.SCALE(same);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(equal.longData[i], same.longData[i] & 0x00FFFFFF);

  RESOURCE grey = image(5, 5, 0x00404040);
  RESOURCE bigger = image(9, 9), smaller = image(3, 3);
  bigger.SCALE(grey);
  smaller.SCALE(grey);
  EXPECT_EQ(bigger.PIXEL(4, 4), 0x00404040u);  // a flat picture stays flat inside
  EXPECT_EQ(smaller.PIXEL(1, 1), 0x00404040u);

  // Shrinking averages the source range around each pixel and mixes it with the nearest pixel of
  // the other axis: (average * 128 + nearest * 127) / 255.
  const std::vector<uint32_t> three = {3, 6, 12};
  RESOURCE across = image(2, 1), down = image(1, 2);
  // The factor is (3 - 1) / (2 - 1) = 2, so both ranges cover all three pixels, average 7. Across
  // gives (7 * 128 + 3 * 127) / 255 = 5 and (7 * 128 + 12 * 127) / 255 = 9. Down swaps the
  // weights: (3 * 128 + 7 * 127) / 255 = 4, just under 5.
  across.SCALE(image(3, 1, three));
  down.SCALE(image(1, 3, three));
  EXPECT_EQ(pixels(across), (std::vector<uint32_t>{5, 9}));
  EXPECT_EQ(pixels(down), (std::vector<uint32_t>{4, 9}));

  RESOURCE column = image(1, 3);  // a side of 1 takes the first column
  column.SCALE(numbered(4, 3, 0));
  EXPECT_EQ(column.PIXEL(0, 1) & 0xFF, 4u);
}

// Shrinking written out step by step as the resampler is defined: the walk over the range, the
// missing reads skipped, the truncating averages and the 128/127 mix.
uint32_t shrunkPixel(const RESOURCE& src, int32_t tw, int32_t th, int32_t x, int32_t y) {
  const int64_t w = src.width, h = src.height;
  // A target side of 1 takes factor 0: the first column or row.
  const double fx = tw > 1 ? static_cast<double>(w - 1) / (tw - 1) : 0.0;
  const double fy = th > 1 ? static_cast<double>(h - 1) / (th - 1) : 0.0;
  // The nearest pixel is found by truncating, not rounding: x = 3 with factor 1.5 gives 4.
  const auto ix = static_cast<int64_t>(x * fx), iy = static_cast<int64_t>(y * fy);
  auto sample = [&](bool across) {
    const double f = across ? fx : fy;
    const int32_t i = across ? x : y;
    int64_t sums[3] = {}, count = 0;
    // Both ends count: factor 1.5 and i = 2 run from 1 to 4, four pixels. For i = 0 the walk
    // starts below zero, and with factor 0 it reads pixel 0 alone.
    for (auto p = static_cast<int64_t>((i - 1) * f); (i + 1) * f >= static_cast<double>(p); ++p) {
      const int64_t px = across ? p : ix, py = across ? iy : p;
      // Skipped reads do not add to count, so edges average fewer pixels. The walk passes the
      // nearest pixel, which lies inside, so count is at least 1 for the division.
      if (px < 0 || py < 0 || px >= w || py >= h) continue;
      const uint32_t c = src.longData[py * w + px];
      for (int k = 0; k < 3; ++k) sums[k] += (c >> (16 - 8 * k)) & 255;
      ++count;
    }
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) out |= static_cast<uint32_t>(sums[k] / count) << (16 - 8 * k);
    return out;
  };
  const uint32_t hs = sample(true), vs = sample(false);
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8)
    out |= ((((hs >> shift) & 255) * 128 + ((vs >> shift) & 255) * 127) / 255) << shift;
  return out;
}

TEST(EngineCopies, ScaleShrinksExactlyAsDefined) {
  // Ratios near 1.5 (ranges of 2 to 4 pixels), up to 16-pixel ranges, longer ranges on one side
  // or both, odd widths that leave pixels after the last group of four, and sides of 1.
  struct Case {
    int32_t w, h, tw, th;
  } const cases[] = {{61, 37, 41, 25}, {193, 108, 128, 72}, {9, 7, 5, 3},   {37, 5, 7, 4},
                     {130, 50, 19, 9}, {301, 211, 23, 17}, {40, 300, 39, 7}, {255, 3, 2, 2},
                     {9, 7, 1, 1},     {40, 30, 1, 5}};
  uint32_t seed = 7;
  for (const Case& c : cases) {
    RESOURCE src(c.w, c.h, "src");
    for (int32_t i = 0; i < src.pixelCount; ++i) {
      seed = seed * 1103515245 + 12345;
      // The low bits of such a generator repeat quickly, so higher bits are mixed into them. The
      // fixed seed gives the same pictures in every run.
      src.longData[i] = seed ^ (seed >> 13);
    }
    // Saturated corners test the largest sums.
    src.longData[0] = 0xFFFFFFFF;
    src.longData[src.pixelCount - 1] = 0xFFFFFFFF;
    withEachVectorWidth([&] {
      // The fill makes a pixel that SCALE skipped visible, and its top byte must be cleared too,
      // as the reference leaves it 0.
      RESOURCE out = image(c.tw, c.th, 0xDEADBEEF);
      out.SCALE(src);
      for (int32_t y = 0; y < c.th; ++y)
        for (int32_t x = 0; x < c.tw; ++x)
          ASSERT_EQ(out.PIXEL(x, y), shrunkPixel(src, c.tw, c.th, x, y))
              << c.w << "x" << c.h << " to " << c.tw << "x" << c.th << " at " << x << "," << y;
    });
  }
  // A white picture stays white (the largest sums and quotients).
  withEachVectorWidth([] {
    RESOURCE white = image(97, 61, 0xFFFFFFFF), small = image(13, 11);
    small.SCALE(white);
    for (uint32_t p : pixels(small)) ASSERT_EQ(p, 0x00FFFFFFu);
  });
}

TEST(EngineCopies, CombineTakesAlphaFromTheMapsRed) {
  const RESOURCE bitmap = image(3, 2, 0x00123456);
  RESOURCE out;
  EXPECT_EQ(out.COMBINE(bitmap, image(3, 2, 0x00FF0000)), ID_Return_Done);
  EXPECT_EQ(pixels(out), std::vector<uint32_t>(6, 0xFF123456));
  // The map covers columns 0 and 1, so (0, 1) takes alpha 0x80 from its red and (2, 1) lies beyond
  // it.
  out.COMBINE(bitmap, image(2, 2, 0x00800000));  // a smaller map: beyond its pixels alpha 0
  EXPECT_EQ(out.PIXEL(0, 1), 0x80123456u);
  EXPECT_EQ(out.PIXEL(2, 1), 0x00123456u);
}

TEST(EngineCopies, AddImportsABmpAsAChild) {
  zrv::test::TempFolder tmp;
  const std::string host = tmp.file("p.bmp");
  ASSERT_EQ(image(3, 2, 0x00102030).EXPORT(zrv::path::toWindows(host).c_str()), ID_Return_Done);
  RESOURCE pool;
  RESOURCE& child = pool.ADD(zrv::path::toWindows(host).c_str(), nullptr, "pic");
  EXPECT_EQ(pool.childCount, 1);
  EXPECT_TRUE(child.name == "pic");
  EXPECT_EQ(child.width, 3);
  EXPECT_EQ(child.PIXEL(2, 1) & 0x00FFFFFF, 0x00102030u);
  pool.ADD(zrv::path::toWindows(tmp.file("missing.bmp")).c_str(), nullptr, "none");  // added all the same
  EXPECT_EQ(pool.childCount, 2);
}

TEST(EngineCopies, LargeFillsAndCopiesReachEveryPixel) {
  // Blocks of several megabytes take the cache-bypassing path; odd offsets and widths give it
  // unaligned heads and tails.
  RESOURCE big = image(1201, 1001, 0x12345678);
  big.FILL(0xCAFEF00D, 0, 0, 0);
  EXPECT_EQ(drawn(big, 0xCAFEF00D).size(), 0u);
  const RESOURCE src = numbered(1199, 999, 7);
  // The copy covers 1..1199 by 1..999 and leaves a border one pixel wide, which must keep the fill
  // colour.
  big.CLIP(1, 1, src, 0, 0, 0, 0);
  EXPECT_EQ(big.PIXEL(0, 0), 0xCAFEF00Du);
  EXPECT_EQ(big.PIXEL(1200, 1000), 0xCAFEF00Du);
  EXPECT_EQ(big.PIXEL(0, 500), 0xCAFEF00Du);
  // One flag stands for about 1.2 million comparisons, and the outer loop stops after the first
  // bad row.
  bool same = true;
  for (int32_t y = 0; y < 999 && same; ++y)
    for (int32_t x = 0; x < 1199; ++x) same = same && big.PIXEL(x + 1, y + 1) == src.PIXEL(x, y);
  EXPECT_TRUE(same);
  EXPECT_EQ(big.PIXEL(1200, 500), 0xCAFEF00Du);
}
