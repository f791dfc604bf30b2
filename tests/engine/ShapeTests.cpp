/*
 * The drawing calls of RESOURCE are checked on small images, mostly as the set of pixels that
 * differ from a zero background. Mode 0 with kInk shows where a shape lands; mode 8 adds, so kOne
 * shows how many times a pixel was touched. Shapes with far-away coordinates or outside the image
 * are included, because clipping has to happen without 32-bit overflow and without leaving marks
 * on the edge. Triangles come out one pixel wider to each side, and the limits in their checks
 * allow for that.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "tests/engine/RasterImages.h"

using namespace zrv::nerrix;
using namespace zrv::enginetest;

namespace {
// Its four bytes all differ, so a swapped or lost channel would show.
constexpr uint32_t kInk = 0xFF102030;
constexpr uint32_t kOne = 0x00010101;  // drawn in add mode, it counts how often a pixel was hit
}  // namespace

TEST(EngineShapes, LineCoversTheSamePixelsBothWays) {
  // At x = 1 the exact height is 0.5 and at x = 3 it is 1.5; both round up to the next row,
  // whichever end the line starts from. The steep line below does the same with x and y exchanged.
  const std::set<Spot> expected = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
  RESOURCE forward = image(6, 4), backward = image(6, 4);
  forward.LINE(0, 0, 4, 2, kInk, 0, 0, 0);
  backward.LINE(4, 2, 0, 0, kInk, 0, 0, 0);
  EXPECT_EQ(drawn(forward), expected);
  EXPECT_EQ(drawn(backward), expected);

  RESOURCE steep = image(4, 6), steepBack = image(4, 6);
  steep.LINE(0, 0, 2, 4, kInk, 0, 0, 0);
  steepBack.LINE(2, 4, 0, 0, kInk, 0, 0, 0);
  EXPECT_EQ(drawn(steep), (std::set<Spot>{{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}));
  EXPECT_EQ(drawn(steepBack), drawn(steep));

  RESOURCE dot = image(3, 3);
  dot.LINE(1, 1, 1, 1, kInk, 8, 0, 0);
  EXPECT_EQ(drawn(dot), (std::set<Spot>{{1, 1}}));
  EXPECT_EQ(dot.PIXEL(1, 1), 0x00102030u);  // add mode: alpha 0

  RESOURCE clipped = image(4, 4);  // far-away end points: only the part inside is drawn
  // The ends are 4000000000 apart, more than an int32_t holds, yet the line must still cover the
  // four pixels of row 1.
  clipped.LINE(-2000000000, 1, 2000000000, 1, kInk, 0, 0, 0);
  EXPECT_EQ(drawn(clipped).size(), 4u);
}

TEST(EngineShapes, SoftLineIsABandAroundTheLine) {
  RESOURCE img = image(9, 5, 0x00FFFFFF);
  img.LINEAA(2, 2, 6, 2, kInk, 255);
  for (int32_t x = 1; x <= 7; ++x)
    for (int32_t y = 1; y <= 3; ++y) {
      // On the line itself the full colour word arrives. The one-pixel frame around it, including
      // one column past each end, gets the ink's colour with alpha 0.
      const uint32_t want = (y == 2 && x >= 2 && x <= 6) ? kInk : 0x00102030;
      EXPECT_EQ(img.PIXEL(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(img.PIXEL(0, 2), 0x00FFFFFFu);
  EXPECT_EQ(img.PIXEL(8, 2), 0x00FFFFFFu);
}

TEST(EngineShapes, Spans) {
  RESOURCE img = image(4, 3);
  img.LINEX(1, 3, 2, kInk, true, 0, 0, 0);  // reversed: nothing
  EXPECT_TRUE(drawn(img).empty());
  img.LINEX(1, -10, 14, kInk, true, 0, 0, 0);
  EXPECT_EQ(drawn(img), (std::set<Spot>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));

  RESOURCE run = image(4, 3);  // unclipped: runs on into the next row, stops at the block's ends
  // Columns 2 to 5 of row 0 are words 2 to 5 of the block; with a width of 4, words 4 and 5 are
  // the first two pixels of row 1.
  run.LINEX(0, 2, 5, kInk, false, 0, 0, 0);
  EXPECT_EQ(drawn(run), (std::set<Spot>{{2, 0}, {3, 0}, {0, 1}, {1, 1}}));
  RESOURCE ends = image(4, 3);
  // Starts at word 2 * 4 + 2 = 10, so words 10 and 11 are left before the block ends. The next
  // call covers words -104 to -3, wholly before the block, and draws nothing.
  ends.LINEX(2, 2, 100, kOne, false, 8, 0, 0);
  ends.LINEX(-1, -100, 1, kOne, false, 8, 0, 0);
  EXPECT_EQ(drawn(ends), (std::set<Spot>{{2, 2}, {3, 2}}));
}

TEST(EngineShapes, Boxes) {
  RESOURCE a = image(6, 5), b = image(6, 5);
  a.BOX(1, 1, 4, 3, kInk, false, 0, 0, 0);
  b.BOX(4, 3, 1, 1, kInk, false, 0, 0, 0);
  EXPECT_EQ(pixels(a), pixels(b));
  EXPECT_EQ(drawn(a).size(), 10u);  // 4 + 4 on the rows, 1 + 1 between
  EXPECT_EQ(a.PIXEL(2, 2), 0u);

  // The columns arrive in reverse order, 3 before 2, and are still filled; (2, 2) was empty inside
  // the outline before.
  a.BOX(3, 1, 2, 3, kInk, true, 0, 0, 0);
  EXPECT_EQ(a.PIXEL(2, 2), kInk);
  RESOURCE left = image(6, 5);
  // A box wholly left of the image must vanish, not be clamped onto column 0.
  left.BOX(-10, 0, -1, 4, kInk, true, 0, 0, 0);
  EXPECT_TRUE(drawn(left).empty());

  RESOURCE thin = image(6, 5);  // one row: drawn twice
  thin.BOX(0, 2, 5, 2, kOne, false, 8, 0, 0);
  EXPECT_EQ(thin.PIXEL(3, 2), 0x00020202u);
}

TEST(EngineShapes, DottedBorder) {
  constexpr uint32_t c1 = 0xFF0000FF, c2 = 0xFFFF0000;
  RESOURCE both = image(5, 5);
  both.BORDERDOTTED(0, 0, 4, 4, c1, c2, 0, c2, 0);
  EXPECT_EQ(both.PIXEL(0, 0), c1);
  EXPECT_EQ(both.PIXEL(1, 0), c2);
  EXPECT_EQ(both.PIXEL(4, 0), c1);
  EXPECT_EQ(both.PIXEL(0, 1), c1);  // the corner and the pixel below it share colour1
  EXPECT_EQ(both.PIXEL(0, 2), c2);
  EXPECT_EQ(both.PIXEL(4, 3), c1);
  EXPECT_EQ(both.PIXEL(2, 2), 0u);
  EXPECT_EQ(drawn(both).size(), 16u);

  RESOURCE keyed = image(5, 5);
  // With the flag at 1 and c2 as the key, the dots of c2 are left out. Of the 16 border pixels, 10
  // have c1, more than half because the pattern starts afresh below the corner. The swapped
  // corners change nothing.
  keyed.BORDERDOTTED(4, 4, 0, 0, c1, c2, 1, c2, 0);
  for (const Spot& s : drawn(keyed)) EXPECT_EQ(keyed.PIXEL(s.first, s.second), c1);
  EXPECT_EQ(drawn(keyed).size(), 10u);
}

TEST(EngineShapes, Circles) {
  RESOURCE zero = image(3, 3);
  zero.CIRCLE(1, 1, 0, kOne, false, 8, 0, 0);
  EXPECT_EQ(drawn(zero), (std::set<Spot>{{1, 1}}));
  EXPECT_EQ(zero.PIXEL(1, 1), 0x00040404u);  // mixed four times
  RESOURCE filledZero = image(3, 3);
  filledZero.CIRCLE(1, 1, 0, kOne, true, 8, 0, 0);
  // Filled, the single pixel is mixed once, not four times as by the outline.
  EXPECT_EQ(filledZero.PIXEL(1, 1), kOne);
  RESOURCE negative = image(3, 3);
  negative.CIRCLE(1, 1, -5, kInk, true, 0, 0, 0);
  EXPECT_TRUE(drawn(negative).empty());

  RESOURCE ring = image(21, 21);
  ring.CIRCLE(10, 10, 8, kInk, false, 0, 0, 0);
  EXPECT_EQ(ring.PIXEL(18, 10), kInk);  // the columns x +- r are reached
  EXPECT_EQ(ring.PIXEL(2, 10), kInk);
  EXPECT_EQ(ring.PIXEL(10, 18), 0u);  // the rows y +- r are not
  EXPECT_EQ(ring.PIXEL(10, 10), 0u);
  RESOURCE disc = image(21, 21);
  disc.CIRCLE(10, 10, 8, kInk, true, 0, 0, 0);
  EXPECT_EQ(disc.PIXEL(10, 10), kInk);
  EXPECT_EQ(disc.PIXEL(10, 17), kInk);
  EXPECT_EQ(disc.PIXEL(10, 18), 0u);
  // (17, 17) is about 9.9 away from the centre, outside the radius of 8.
  EXPECT_EQ(disc.PIXEL(17, 17), 0u);

  // Far larger than the image: only the steps that reach its rows are walked.
  RESOURCE cover = image(10, 10);
  // Centre plus radius exceeds an int32_t here, and the disc still has to cover all 100 pixels.
  cover.CIRCLE(5, 5, 2147483647, kInk, true, 0, 0, 0);
  EXPECT_EQ(drawn(cover).size(), 100u);
  RESOURCE rim = image(10, 10);
  // The lower edge lies at -2000000000 + 2000000005 = 5, so row 0 is inside the disc and row 9 is
  // below it.
  rim.CIRCLE(5, -2000000000, 2000000005, kInk, true, 0, 0, 0);
  EXPECT_EQ(rim.PIXEL(5, 0), kInk);
  EXPECT_EQ(rim.PIXEL(5, 9), 0u);
  RESOURCE away = image(10, 10);
  away.CIRCLE(5, -2000000000, 5, kInk, true, 0, 0, 0);
  EXPECT_TRUE(drawn(away).empty());
}

TEST(EngineShapes, Triangles) {
  RESOURCE flat = image(10, 4);
  // With no height, the triangle leaves three pixels around its first vertex at x = 5, not the
  // span from 1 to 8.
  flat.POLY(5, 2, 1, 2, 8, 2, kInk, 0, 0, 0);
  EXPECT_EQ(drawn(flat), (std::set<Spot>{{4, 2}, {5, 2}, {6, 2}}));

  RESOURCE outside = image(10, 10);
  outside.POLY(0, 11, 5, 20, 9, 15, kInk, 0, 0, 0);
  outside.POLY(0, -11, 5, -20, 9, -1, kInk, 0, 0, 0);
  EXPECT_TRUE(drawn(outside).empty());

  RESOURCE tri = image(20, 20);
  tri.POLY(2, 2, 17, 2, 2, 17, kInk, 0, 0, 0);
  EXPECT_EQ(tri.PIXEL(3, 3), kInk);
  EXPECT_EQ(tri.PIXEL(1, 5), kInk);  // one pixel wider on each side
  // The slanted side runs along x + y = 19, so (16, 16) is well beyond it.
  EXPECT_EQ(tri.PIXEL(16, 16), 0u);

  RESOURCE quad = image(20, 20);
  // The corners go row by row, the two upper ones and then the two lower ones, not around the
  // shape. The fourth adds the half that holds (16, 16).
  quad.POLY4(2, 2, 17, 2, 2, 17, 17, 17, kInk, 0, 0, 0);
  EXPECT_EQ(quad.PIXEL(16, 16), kInk);
  EXPECT_EQ(quad.PIXEL(9, 9), kInk);

  RESOURCE huge = image(8, 8);  // fixed-point steps of far vertices stay defined
  // No pixel is compared here; what counts is that both calls return. The least int is written as
  // -2147483647 - 1 because 2147483648 does not fit in an int.
  huge.POLY(-2000000000, -2000000000, 2000000000, 3, 4, 2000000000, kInk, 0, 0, 0);
  huge.POLYCLIP(-2000000000, -2000000000, 2000000000, 3, 4, 2000000000, kInk, -2147483647 - 1, -5, 2147483647, 5,
                0, 0, 0);
}

TEST(EngineShapes, ClippedTriangles) {
  RESOURCE plain = image(20, 20), clipped = image(20, 20);
  plain.POLY(4, 4, 15, 5, 8, 14, kInk, 0, 0, 0);
  clipped.POLYCLIP(4, 4, 15, 5, 8, 14, kInk, 0, 0, 19, 19, 0, 0, 0);
  EXPECT_EQ(pixels(plain), pixels(clipped));

  // Two vertices left of the clip line: only the part from the line rightwards (plus the
  // one-pixel widening) is drawn.
  RESOURCE left = image(20, 20);
  left.POLYCLIP(-10, 2, -10, 17, 15, 10, kInk, 5, 0, 19, 19, 0, 0, 0);
  // The loop below would pass over an empty set without checking anything, so something must have
  // been drawn first.
  ASSERT_FALSE(drawn(left).empty());
  // The clip line is at 5 and the widening allows one column more, so 4 is the limit.
  for (const Spot& s : drawn(left)) EXPECT_GE(s.first, 4);
  EXPECT_EQ(left.PIXEL(6, 10), kInk);

  // One vertex outside the top: split in two, still inside the rectangle's rows (+ widening).
  RESOURCE top = image(20, 20);
  top.POLYCLIP(10, -10, 2, 15, 18, 15, kInk, 0, 3, 19, 19, 0, 0, 0);
  ASSERT_FALSE(drawn(top).empty());
  // The triangle's widening goes sideways: no row above 3 may be touched.
  for (const Spot& s : drawn(top)) EXPECT_GE(s.second, 3);
  EXPECT_EQ(top.PIXEL(10, 12), kInk);

  RESOURCE onLine = image(20, 20);
  // All three vertices lie on the clip line itself. Nothing may appear, not even the strip that
  // the widening would give.
  onLine.POLYCLIP(5, 2, 5, 17, 5, 10, kInk, 5, 0, 19, 19, 0, 0, 0);
  EXPECT_TRUE(drawn(onLine).empty());

  RESOURCE quad = image(20, 20);
  quad.POLYCLIP4(-5, -5, 30, -5, -5, 30, 30, 30, kInk, 2, 3, 12, 13, 0, 0, 0);
  // The rectangle is 2 to 12 by 3 to 13, and the limits allow one pixel more on each side. The
  // pixel check after the loop proves that something was drawn.
  for (const Spot& s : drawn(quad)) {
    EXPECT_GE(s.first, 1);
    EXPECT_LE(s.first, 13);
    EXPECT_GE(s.second, 2);
    EXPECT_LE(s.second, 14);
  }
  EXPECT_EQ(quad.PIXEL(7, 8), kInk);
}
