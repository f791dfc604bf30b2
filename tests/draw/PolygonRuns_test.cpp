// A polygon filled without an outline on a plain clip paints its runs straight onto the surface;
// it must cover exactly the pixels of its region. Random polygons (triangles, concave and
// self-crossing shapes, both fill modes, clipped by the surface and by a clip rectangle) are
// filled both ways and compared pixel by pixel.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/draw/DrawFixture.h"

namespace zrv::gdi::testing {
namespace {

TEST(PolygonRuns, TheDirectFillCoversExactlyThePolygonsRegion) {
  Canvas direct(64, 48), byRegion(64, 48);
  std::mt19937 random(4711);
  auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const HBRUSH brush = CreateSolidBrush(RGB(200, 40, 10));
  for (int round = 0; round < 200; ++round) {
    const int count = coord(3, 7);
    std::vector<POINT> points;
    for (int i = 0; i < count; ++i) points.push_back(POINT{coord(-20, 84), coord(-20, 68)});
    const int mode = round % 2 == 0 ? ALTERNATE : WINDING;
    const bool clipped = round % 3 == 0;
    SCOPED_TRACE(std::to_string(round));
    direct.clear(RGB(255, 255, 255));
    byRegion.clear(RGB(255, 255, 255));
    for (Canvas* c : {&direct, &byRegion}) {
      SetPolyFillMode(c->dc(), mode);
      SelectClipRgn(c->dc(), 0);
      if (clipped) {
        const HRGN clip = CreateRectRgn(5, 7, 50, 40);
        SelectClipRgn(c->dc(), clip);
        DeleteObject(clip);
      }
    }
    const HGDIOBJ oldPen = SelectObject(direct.dc(), GetStockObject(NULL_PEN));
    const HGDIOBJ oldBrush = SelectObject(direct.dc(), brush);
    Polygon(direct.dc(), points.data(), count);
    SelectObject(direct.dc(), oldBrush);
    SelectObject(direct.dc(), oldPen);
    const HRGN shape = CreatePolygonRgn(points.data(), count, mode);
    FillRgn(byRegion.dc(), shape, brush);
    DeleteObject(shape);
    int differ = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) differ += direct.at(x, y) != byRegion.at(x, y) ? 1 : 0;
    ASSERT_EQ(differ, 0);
  }
  DeleteObject(brush);
}

}  // namespace
}  // namespace zrv::gdi::testing
