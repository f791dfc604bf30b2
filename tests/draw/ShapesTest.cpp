/*
 * Draws lines, figures, paths, fills and single pixels on small canvases and compares the result
 * with pictures written as text, one character per pixel: '.' is white, '#' is black, other
 * letters are tied to a colour by canvas.name. Each test makes its own Canvas, sets pens, brushes
 * and modes on its DC, draws through that DC and reads back with picture() or at(). Settings on a
 * DC last from one call to the next, so the order of selecting and drawing matters. With extreme
 * coordinates no pixels are compared; there the calls must return, and bad handles must be
 * refused.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/draw/Gdi.h"
#include "tests/draw/DrawFixture.h"

namespace zrv::gdi {
namespace {

using testing::Canvas;
using testing::Selected;
using Picture = std::vector<std::string>;

TEST(DrawShapes, LinesLeaveOutTheirEndPoint) {
  struct Case {
    const char* name;
    POINT from, to;
    Picture expected;
  } cases[] = {
      {"right", {0, 1}, {4, 1}, {"......", "####..", "......", "......"}},
      {"left", {4, 1}, {0, 1}, {"......", ".####.", "......", "......"}},
      {"down", {2, 0}, {2, 3}, {"..#...", "..#...", "..#...", "......"}},
      {"diagonal", {0, 0}, {3, 3}, {"#.....", ".#....", "..#...", "......"}},
      {"shallow", {0, 0}, {6, 2}, {"##....", "..###.", ".....#", "......"}},
      {"single point", {3, 2}, {3, 2}, {"......", "......", "......", "......"}},
      {"off the canvas", {-5, 2}, {20, 2}, {"......", "......", "######", "......"}},
  };
  for (const auto& c : cases) {
    Canvas canvas(6, 4);
    MoveToEx(canvas.dc(), c.from.x, c.from.y, nullptr);
    EXPECT_EQ(LineTo(canvas.dc(), c.to.x, c.to.y), TRUE);
    EXPECT_EQ(canvas.picture(), c.expected) << c.name;
    // The current position becomes the end point itself, although that pixel was not drawn and may
    // lie off the canvas (x = 20 in the last case). A following LineTo therefore starts on the
    // pixel this one left out.
    POINT pos;
    GetCurrentPositionEx(canvas.dc(), &pos);
    EXPECT_EQ(pos.x, c.to.x) << c.name;
  }
}

TEST(DrawShapes, PolylineDrawsEachJointOnce) {
  Canvas canvas(5, 5);
  SetROP2(canvas.dc(), R2_NOT);  // a pixel drawn twice would come back white
  // Four segments of four pixels make the 16 pixels of the outline. Each leaves its end to the
  // next one, and the last ends on (0,0), which the first has already drawn; drawing it again
  // would turn that corner white.
  const POINT pts[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  Polyline(canvas.dc(), pts, 5);
  EXPECT_EQ(canvas.picture(), (Picture{"#####", "#...#", "#...#", "#...#", "#####"}));
}

// A dot pen repeats 3 pixels on and 3 off, a dash pen 18 on and 6 off. In the default opaque mode
// the gaps are painted in the background colour, which is why red is set and named here.
TEST(DrawShapes, DashedAndDottedPens) {
  Canvas canvas(30, 2);
  canvas.name(RGB(255, 0, 0), 'r');
  {
    Selected pen(canvas.dc(), CreatePen(PS_DOT, 1, 0));
    SetBkColor(canvas.dc(), RGB(255, 0, 0));
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    LineTo(canvas.dc(), 12, 0);
    // A transparent background leaves the gaps alone.
    SetBkMode(canvas.dc(), TRANSPARENT);
    MoveToEx(canvas.dc(), 0, 1, nullptr);
    LineTo(canvas.dc(), 12, 1);
  }
  EXPECT_EQ(canvas.picture()[0].substr(0, 12), "###rrr###rrr");
  EXPECT_EQ(canvas.picture()[1].substr(0, 12), "###...###...");
  {
    Selected pen(canvas.dc(), CreatePen(PS_DASH, 1, 0));
    canvas.clear(RGB(255, 255, 255));
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    // The 30 pixels hold one full period of 24 and the first 6 of the next dash. The gaps stay
    // white because the DC is still in the TRANSPARENT mode set above.
    LineTo(canvas.dc(), 30, 0);
  }
  EXPECT_EQ(canvas.picture()[0], std::string(18, '#') + std::string(6, '.') + std::string(6, '#'));
}

// The right and bottom coordinates are exclusive: (1,1)-(6,5) covers columns 1 to 5 and rows 1 to
// 4, outline included, which leaves 3 by 2 pixels for the brush.
TEST(DrawShapes, RectanglesLeaveOutTheRightAndBottomEdge) {
  Canvas canvas(7, 6);
  canvas.name(RGB(0, 0, 255), 'b');
  {
    Selected brush(canvas.dc(), CreateSolidBrush(RGB(0, 0, 255)));
    Rectangle(canvas.dc(), 1, 1, 6, 5);
  }
  EXPECT_EQ(canvas.picture(), (Picture{".......", ".#####.", ".#bbb#.", ".#bbb#.", ".#####.", "......."}));

  // Without a pen the fill is one pixel smaller on the right and at the bottom.
  canvas.clear(RGB(255, 255, 255));
  // The null pen stays selected for the next drawing. The fill then reaches columns 1 to 4 and
  // rows 1 to 3 and does not grow into the place of the missing outline.
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  {
    Selected brush(canvas.dc(), CreateSolidBrush(RGB(0, 0, 255)));
    Rectangle(canvas.dc(), 1, 1, 6, 5);
  }
  EXPECT_EQ(canvas.picture(), (Picture{".......", ".bbbb..", ".bbbb..", ".bbbb..", ".......", "......."}));

  // Corners given the other way round make the same rectangle.
  canvas.clear(RGB(255, 255, 255));
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  // With the null brush the interior keeps the white of the clear, so the picture shows the
  // outline alone.
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  Rectangle(canvas.dc(), 6, 5, 1, 1);
  EXPECT_EQ(canvas.picture(), (Picture{".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));
}

TEST(DrawShapes, FillRectUsesTheBrushAndIgnoresTheMixMode) {
  Canvas canvas(5, 4);
  canvas.name(RGB(192, 192, 192), 'g');
  SetROP2(canvas.dc(), R2_NOT);
  RECT r{1, 1, 4, 3};
  // A system colour index plus one stands in for a brush handle; the plus one keeps index 0 apart
  // from a null handle. R2_NOT is in force, yet the pixels come out in the brush colour and not
  // inverted.
  EXPECT_EQ(FillRect(canvas.dc(), &r, static_cast<HBRUSH>(COLOR_BTNFACE + 1)), 1);
  EXPECT_EQ(canvas.picture(), (Picture{".....", ".ggg.", ".ggg.", "....."}));
  EXPECT_EQ(InvertRect(canvas.dc(), &r), TRUE);
  // Inverting takes each channel from 255: 255 - 192 = 63.
  EXPECT_EQ(canvas.at(1, 1), RGB(63, 63, 63));
  // The rectangle is 3 wide and 2 high, so a frame one pixel thick leaves no interior and row 1 is
  // black throughout.
  EXPECT_EQ(FrameRect(canvas.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_EQ(canvas.picture()[1], ".###.");
  EXPECT_EQ(FillRect(canvas.dc(), &r, 0), 0);
  EXPECT_EQ(FillRect(canvas.dc(), nullptr, GetStockObject(BLACK_BRUSH)), 0);
}

TEST(DrawShapes, PolygonFillModes) {
  // Two squares, the inner one inside the outer one, both drawn in the same direction.
  const POINT pts[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {2, 2}, {6, 2}, {6, 6}, {2, 6}};
  // The counts cut the one point array into two figures: the first four points are the outer
  // square, the last four the inner one.
  const int counts[] = {4, 4};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas canvas(9, 9);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(canvas.dc(), mode);
    PolyPolygon(canvas.dc(), pts, counts, 2);
    const Picture pic = canvas.picture();
    EXPECT_EQ(pic[0], "########.") << mode;  // right edge left out
    EXPECT_EQ(pic[8], ".........") << mode;  // bottom edge left out
    // Row 3 crosses both squares. In columns 2 to 5 a ray meets two edges, an even number, so
    // ALTERNATE leaves a hole; the windings add up to 2 because both squares turn the same way, so
    // WINDING fills it.
    EXPECT_EQ(pic[3], mode == ALTERNATE ? "##....##." : "########.") << mode;
  }
}

// The points visit every second tip, so the edges run twice round the centre. Pixel (10,10) thus
// has winding number 2, filled by WINDING and left open by ALTERNATE, while (10,3) in the top tip
// is enclosed once and is filled in both modes.
TEST(DrawShapes, PentagramCentreDependsOnTheFillMode) {
  const POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas canvas(21, 20);
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(canvas.dc(), mode);
    Polygon(canvas.dc(), star, 5);
    EXPECT_EQ(canvas.at(10, 10), mode == WINDING ? RGB(0, 0, 0) : RGB(255, 255, 255)) << mode;
    EXPECT_EQ(canvas.at(10, 3), RGB(0, 0, 0)) << mode;  // a point of the star
  }
}

TEST(DrawShapes, PolygonOutlineAndFillMixEachPixelOnce) {
  Canvas canvas(8, 8);
  canvas.name(RGB(0, 255, 0), 'g');
  const Picture before = canvas.picture();
  SetROP2(canvas.dc(), R2_XORPEN);
  // Pen and brush have the same colour, so outline and interior give the same result: 0xFFFFFF XOR
  // 0xFF00FF = 0x00FF00.
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, RGB(255, 0, 255)));
  Selected brush(canvas.dc(), CreateSolidBrush(RGB(255, 0, 255)));
  const POINT tri[] = {{1, 1}, {6, 2}, {3, 6}};
  Polygon(canvas.dc(), tri, 3);
  // White XOR magenta is green everywhere the figure covers: no pixel was mixed twice.
  const Picture once = canvas.picture();
  for (const auto& row : once)
    for (char c : row) EXPECT_TRUE(c == '.' || c == 'g') << row;
  // XOR with the same colour undoes itself, green XOR magenta being white, provided the second
  // drawing touches the same pixels as the first.
  Polygon(canvas.dc(), tri, 3);
  EXPECT_EQ(canvas.picture(), before);
}

TEST(DrawShapes, MixModesFollowTheirTruthTables) {
  // In the low byte the pen is 00001111 and the destination 11001100, which brings together all
  // four pairs of a pen bit and a destination bit. The sixteen modes therefore all give different
  // results, for example 0xC3 for XORPEN and 0x0C for MASKPEN.
  const uint32_t pen = 0x00A5C30F, dest = 0x0033F0CC;
  struct Case {
    int mode;
    uint32_t expected;
  } cases[] = {
      {R2_BLACK, 0},
      {R2_NOTMERGEPEN, ~(pen | dest)},
      {R2_MASKNOTPEN, ~pen & dest},
      {R2_NOTCOPYPEN, ~pen},
      {R2_MASKPENNOT, pen & ~dest},
      {R2_NOT, ~dest},
      {R2_XORPEN, pen ^ dest},
      {R2_NOTMASKPEN, ~(pen & dest)},
      {R2_MASKPEN, pen & dest},
      {R2_NOTXORPEN, ~(pen ^ dest)},
      {R2_NOP, dest},
      {R2_MERGENOTPEN, ~pen | dest},
      {R2_COPYPEN, pen},
      {R2_MERGEPENNOT, pen | ~dest},
      {R2_MERGEPEN, pen | dest},
      {R2_WHITE, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    Canvas canvas(4, 1, dest);
    Selected p(canvas.dc(), CreatePen(PS_SOLID, 1, pen));
    SetROP2(canvas.dc(), c.mode);
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    LineTo(canvas.dc(), 2, 0);
    // The complements in the table also set the top byte, which is no part of a colour, so it is
    // masked off before comparing.
    EXPECT_EQ(canvas.at(0, 0), c.expected & 0xFFFFFF) << "mode " << c.mode;
    // Pixel 2 is the end point of the line and must keep the destination colour in every mode.
    EXPECT_EQ(canvas.at(2, 0), dest) << "mode " << c.mode;
  }
}

// All three modes amount to XOR with a constant: all ones for R2_NOT, the pen for R2_XORPEN, the
// complemented pen for R2_NOTXORPEN. Overlapping figures may therefore be undone in any order, as
// long as the second pass touches each pixel as often as the first.
TEST(DrawShapes, NotAndXorDrawingRestoresTheImage) {
  Canvas canvas(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) canvas.set(x, y, RGB(x * 6, y * 8, (x * y) & 0xFF));
  const Picture before = canvas.picture();
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) pixels.push_back(canvas.at(x, y));
  // The image is not reset between modes, so each mode starts from what the one before left, and
  // the check after the loop covers all three.
  for (int mode : {R2_NOT, R2_XORPEN, R2_NOTXORPEN}) {
    HDC dc = canvas.dc();
    SetROP2(dc, mode);
    Selected pen(dc, CreatePen(PS_SOLID, 3, RGB(200, 30, 90)));
    Selected brush(dc, CreateSolidBrush(RGB(17, 99, 230)));
    const POINT star[] = {{20, 1}, {26, 28}, {3, 10}, {37, 10}, {14, 28}};
    for (int pass = 0; pass < 2; ++pass) {
      Ellipse(dc, 2, 2, 25, 20);
      Rectangle(dc, 10, 5, 35, 25);
      RoundRect(dc, 5, 8, 30, 28, 10, 8);
      Polygon(dc, star, 5);
      Pie(dc, 0, 0, 30, 30, 30, 0, 0, 15);
      Chord(dc, 8, 2, 38, 22, 38, 10, 8, 2);
      Arc(dc, 1, 1, 39, 29, 0, 0, 39, 29);
      MoveToEx(dc, 0, 29, nullptr);
      LineTo(dc, 39, 0);
    }
  }
  // The index only counts up, so this loop must walk the pixels row by row, in the order in which
  // they were stored.
  size_t i = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(canvas.at(x, y), pixels[i++]) << x << "," << y;
}

TEST(DrawShapes, EllipsesStayInsideTheirBox) {
  Canvas canvas(12, 10);
  Ellipse(canvas.dc(), 1, 1, 11, 9);
  const Picture pic = canvas.picture();
  // Nothing in column 11, row 9 or outside (1..10, 1..8), and the extreme points are drawn.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x)
      if (x < 1 || x > 10 || y < 1 || y > 8) EXPECT_EQ(pic[static_cast<size_t>(y)][static_cast<size_t>(x)], '.') << x << "," << y;
  // The box is 10 by 8 pixels, so its centre falls between columns 5 and 6 and between rows 4 and
  // 5. Row 4 and column 5 are thus among the middle ones, where the curve must touch the sides.
  EXPECT_EQ(pic[4][1], '#');
  EXPECT_EQ(pic[4][10], '#');
  EXPECT_EQ(pic[1][5], '#');
  EXPECT_EQ(pic[8][5], '#');
  EXPECT_EQ(pic[4][5], '.');  // white brush inside
}

// A pen of width 3 reaches one pixel to each side of the line, here rows 2 to 4. Unlike a thin
// line, it also covers the end point, column 8.
TEST(DrawShapes, WidePensAndSquareCaps) {
  Canvas canvas(12, 7);
  {
    Selected pen(canvas.dc(), CreatePen(PS_SOLID, 3, 0));
    MoveToEx(canvas.dc(), 3, 3, nullptr);
    LineTo(canvas.dc(), 8, 3);
  }
  Picture pic = canvas.picture();
  // Only columns 3 to 8 are compared, as the default round caps may add pixels beyond both ends.
  EXPECT_EQ(pic[2].substr(3, 6), "######");
  EXPECT_EQ(pic[3].substr(3, 6), "######");
  EXPECT_EQ(pic[4].substr(3, 6), "######");
  EXPECT_EQ(pic[1], "............");
  canvas.clear(RGB(255, 255, 255));
  LOGBRUSH lb{BS_SOLID, 0, 0};
  {
    Selected pen(canvas.dc(), ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 3, &lb, 0, nullptr));
    MoveToEx(canvas.dc(), 3, 3, nullptr);
    LineTo(canvas.dc(), 8, 3);
  }
  pic = canvas.picture();
  // Square caps lengthen the line by half the pen width at each end, so columns 3 to 8 become 2 to
  // 9, eight pixels in full height.
  EXPECT_EQ(pic[3], "..########..");
  EXPECT_EQ(pic[2], "..########..");
}

TEST(DrawShapes, PathsFillLikeTheirFigures) {
  Canvas a(10, 10), b(10, 10);
  const POINT tri[] = {{1, 1}, {8, 2}, {4, 8}};
  // FillPath does not use the pen, so the polygon it is compared with is drawn without one.
  SelectObject(a.dc(), GetStockObject(NULL_PEN));
  SelectObject(a.dc(), GetStockObject(BLACK_BRUSH));
  Polygon(a.dc(), tri, 3);

  SelectObject(b.dc(), GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(FillPath(b.dc()), FALSE);  // no path yet
  BeginPath(b.dc());
  MoveToEx(b.dc(), 1, 1, nullptr);
  LineTo(b.dc(), 8, 2);
  LineTo(b.dc(), 4, 8);
  // The path holds just two lines so far; closing the figure adds the edge from (4,8) back to
  // (1,1).
  CloseFigure(b.dc());
  EXPECT_EQ(b.picture(), Picture(10, ".........."));  // recorded, not drawn
  EndPath(b.dc());
  EXPECT_EQ(FillPath(b.dc()), TRUE);
  EXPECT_EQ(b.picture(), a.picture());
  EXPECT_EQ(FillPath(b.dc()), FALSE);  // the path was used up

  // StrokeAndFillPath outlines the same figure with the pen as well.
  Canvas c(10, 10);
  SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
  BeginPath(c.dc());
  // While a path is open, Rectangle is recorded as well. Its exclusive edges still hold, so the
  // figure ends at column 6 and row 6.
  Rectangle(c.dc(), 2, 2, 7, 7);
  EndPath(c.dc());
  StrokeAndFillPath(c.dc());
  EXPECT_EQ(c.picture()[2], "..#####...");
  EXPECT_EQ(c.picture()[6], "..#####...");
  EXPECT_EQ(c.picture()[7], "..........");
}

TEST(DrawShapes, SetAndGetPixel) {
  Canvas canvas(3, 3);
  EXPECT_EQ(SetPixel(canvas.dc(), 1, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(canvas.dc(), 1, 2), RGB(10, 20, 30));
  // Column 3 is the first one outside a canvas 3 wide. A pixel that cannot be reached gives
  // CLR_INVALID, for writing as for reading.
  EXPECT_EQ(SetPixel(canvas.dc(), 3, 0, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(canvas.dc(), -1, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(0, 0, 0), CLR_INVALID);
  EXPECT_EQ(SetPixelV(canvas.dc(), 0, 0, 0), TRUE);
  // The origin moves what a coordinate means.
  SetViewportOrgEx(canvas.dc(), 1, 1, nullptr);
  // With the origin at (1,1), logical (0,1) is device pixel (1,2), the one set at the start.
  EXPECT_EQ(GetPixel(canvas.dc(), 0, 1), RGB(10, 20, 30));
}

TEST(DrawShapes, FloodFillStopsAtTheBorder) {
  Canvas canvas(7, 5);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  // The outline reaches from the top row to the bottom row, so it parts the canvas into column 0,
  // the interior and column 6, with no way round.
  Rectangle(canvas.dc(), 1, 0, 6, 5);
  Selected brush(canvas.dc(), CreateSolidBrush(RGB(0, 0, 255)));
  canvas.name(RGB(0, 0, 255), 'b');
  EXPECT_EQ(FloodFill(canvas.dc(), 3, 2, RGB(0, 0, 0)), TRUE);
  EXPECT_EQ(canvas.picture(), (Picture{".#####.", ".#bbb#.", ".#bbb#.", ".#bbb#.", ".#####."}));
  // FLOODFILLSURFACE spreads over pixels that have the given colour, whereas FloodFill spreads
  // until it meets it. From (0,0) it fills column 0; column 6 stays white behind the outline.
  EXPECT_EQ(ExtFloodFill(canvas.dc(), 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE), TRUE);
  EXPECT_EQ(canvas.picture()[0], "b#####.");
}

TEST(DrawShapes, HostileCoordinatesAndHandlesAreHarmless) {
  Canvas canvas(16, 16);
  HDC dc = canvas.dc();
  const int big[] = {INT_MIN, INT_MIN / 2, -100000, 100000, INT_MAX / 2, INT_MAX};
  for (int v : big) {
    // INT_MIN has no positive counterpart, and negating it would overflow, so INT_MAX takes its
    // place. Even INT_MIN / 2 is enough to strain the drawing code: its width w - v is 2147483648,
    // one more than an int holds.
    const int w = v == INT_MIN ? INT_MAX : -v;
    MoveToEx(dc, v, w, nullptr);
    LineTo(dc, w, v);
    // For positive v the corners arrive in reverse order, so the same call covers both
    // orientations.
    Rectangle(dc, v, v, w, w);
    Ellipse(dc, -5, -5, v, 8);
    RoundRect(dc, v, 0, 5, v, v, v);
    Pie(dc, 0, 0, v, v, v, 0, 0, v);
    const POINT pts[] = {{v, 0}, {0, v}, {w, w}, {5, 5}};
    Polygon(dc, pts, 4);
    Polyline(dc, pts, 4);
    BitBlt(dc, v, v, 10, 10, dc, 0, 0, SRCCOPY);
    BitBlt(dc, 0, 0, v, v, dc, v, w, SRCINVERT);
    StretchBlt(dc, 0, 0, 16, 16, dc, v, v, 3, 3, SRCCOPY);
    StretchBlt(dc, v, v, v, 3, dc, 0, 0, 16, 16, SRCCOPY);
    PatBlt(dc, v, 0, w, v, PATINVERT);
    TRIVERTEX vx[2] = {{v, v, 0, 0, 0, 0}, {w, 8, 0xFF00, 0, 0, 0}};
    GRADIENT_RECT gr{0, 1};
    GradientFill(dc, vx, 2, &gr, 1, GRADIENT_FILL_RECT_H);
    RECT r{v, v, w, 3};
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    DrawFocusRect(dc, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  // Calls on handles that are no DC fail without touching anything.
  HBRUSH brush = CreateSolidBrush(0);
  // The brush is a live object of another kind, so a lookup that checks only whether a handle
  // exists would let it through. It is deleted after the loop for that reason.
  for (HDC bad : {0, -1, 12345, static_cast<HDC>(brush)}) {
    EXPECT_EQ(LineTo(bad, 1, 1), FALSE);
    EXPECT_EQ(Rectangle(bad, 0, 0, 4, 4), FALSE);
    EXPECT_EQ(BitBlt(bad, 0, 0, 4, 4, dc, 0, 0, SRCCOPY), FALSE);
    EXPECT_EQ(BitBlt(dc, 0, 0, 4, 4, bad, 0, 0, SRCCOPY), FALSE);
    EXPECT_EQ(SetBkColor(bad, 0), CLR_INVALID);
    EXPECT_EQ(SetROP2(bad, R2_NOT), 0);
    EXPECT_EQ(BeginPath(bad), FALSE);
  }
  DeleteObject(brush);
}

}  // namespace
}  // namespace zrv::gdi
