// One-pixel lines are painted as runs (a flat stretch of a row at once, a line along an axis as
// one box) and single pixels are tested against the clip without building it. Both must touch
// exactly the pixels of Bresenham's walk, the end left out, inside the clip, each once: random
// lines in every direction, on and off the surface, with and without a clip rectangle, are drawn
// with the inverting mix (a pixel painted twice comes back white) and compared with the walk
// plotted pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tests/draw/DrawFixture.h"

namespace zrv::gdi::testing {
namespace {

constexpr int kW = 40, kH = 30;

// Bresenham's walk from a to b without b, as the incremental textbook loop.
template <class Plot>
void walk(POINT a, POINT b, Plot plot) {
  const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  const bool xMajor = dx >= dy;
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int sx = b.x > a.x ? 1 : -1, sy = b.y > a.y ? 1 : -1;
  int x = a.x, y = a.y, err = 2 * minor - major;
  for (int i = 0; i < major; ++i) {
    plot(x, y);
    if (err > 0) {
      if (xMajor)
        y += sy;
      else
        x += sx;
      err -= 2 * major;
    }
    err += 2 * minor;
    if (xMajor)
      x += sx;
    else
      y += sy;
  }
}

TEST(LineRuns, LinesCoverTheWalkOnceInsideTheClip) {
  Canvas drawn(kW, kH), plotted(kW, kH);
  std::mt19937 random(2718);
  auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const RECT clipBox{6, 4, 31, 22};
  for (int round = 0; round < 300; ++round) {
    POINT a{coord(-15, kW + 15), coord(-15, kH + 15)}, b{coord(-15, kW + 15), coord(-15, kH + 15)};
    if (round % 4 == 1) b.y = a.y;  // along the x axis
    if (round % 4 == 2) b.x = a.x;  // along the y axis
    const bool clipped = round % 3 == 0;
    SCOPED_TRACE("round " + std::to_string(round) + ": (" + std::to_string(a.x) + "," + std::to_string(a.y) + ")-(" +
                 std::to_string(b.x) + "," + std::to_string(b.y) + ")" + (clipped ? " clipped" : ""));
    drawn.clear(RGB(255, 255, 255));
    plotted.clear(RGB(255, 255, 255));
    SelectClipRgn(drawn.dc(), 0);
    if (clipped) {
      const HRGN clip = CreateRectRgn(clipBox.left, clipBox.top, clipBox.right, clipBox.bottom);
      SelectClipRgn(drawn.dc(), clip);
      DeleteObject(clip);
    }
    SetROP2(drawn.dc(), R2_NOT);
    MoveToEx(drawn.dc(), a.x, a.y, nullptr);
    LineTo(drawn.dc(), b.x, b.y);
    walk(a, b, [&](int x, int y) {
      if (x < 0 || y < 0 || x >= kW || y >= kH) return;
      if (clipped && (x < clipBox.left || x >= clipBox.right || y < clipBox.top || y >= clipBox.bottom)) return;
      plotted.set(x, y, RGB(0, 0, 0));
    });
    ASSERT_EQ(drawn.picture(), plotted.picture());
  }
}

TEST(LineRuns, SinglePixelsFollowAClipOfManyPieces) {
  Canvas canvas(12, 8);
  // Two boxes and a hole: the clip is no rectangle.
  const HRGN clip = CreateRectRgn(1, 1, 6, 7);
  const HRGN second = CreateRectRgn(8, 2, 11, 5);
  const HRGN hole = CreateRectRgn(3, 3, 4, 4);
  CombineRgn(clip, clip, second, RGN_OR);
  CombineRgn(clip, clip, hole, RGN_DIFF);
  SelectClipRgn(canvas.dc(), clip);
  for (int y = -1; y <= 8; ++y)
    for (int x = -1; x <= 12; ++x) {
      const bool inside = PtInRegion(clip, x, y) != 0;
      EXPECT_EQ(SetPixel(canvas.dc(), x, y, RGB(0, 0, 0)) != CLR_INVALID, inside) << x << "," << y;
    }
  EXPECT_EQ(canvas.picture(), (std::vector<std::string>{"............", ".#####......", ".#####..###.",
                                                        ".##.##..###.", ".#####..###.", ".#####......",
                                                        ".#####......", "............"}));
  DeleteObject(hole);
  DeleteObject(second);
  DeleteObject(clip);
}

}  // namespace
}  // namespace zrv::gdi::testing
