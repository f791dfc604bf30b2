/*
 * Checks drawing by reading back single pixels from a canvas that has a bitmap in place of a
 * window. A drawing call goes to the canvas's own device context or, with AutoRedraw, to a
 * persistent image, and at() and pixels() read whichever of the two is in use. repaint() clears
 * the window and shows the persistent image again, which is how the tests tell kept drawing from
 * lost drawing. Coordinates are pixels unless a test changes the scale mode. The last test reaches
 * the same operations by member name through dispatch.
 */
#include "platform/forms/DrawSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/draw/DrawObjects.h"

namespace zrv::forms {

using namespace zrv::gdi;

// A surface owner standing in for a window: its "window" is a bitmap of its own, which the test
// repaints (clears) to see what AutoRedraw keeps.
class SurfaceTestCanvas : public Object, public DrawSurface, public SurfaceHost, public SurfaceMembers, public SurfaceAppearance, public ScaleMembers {
  ZRV_OBJECT(SurfaceTestCanvas)
 public:
  // The DrawSurface base is built before the SurfaceHost base and before space and dc, so its
  // constructor may keep the host reference but must not call through it. The scale mode and size
  // are set in the body, once the members exist.
  SurfaceTestCanvas() : DrawSurface(static_cast<SurfaceHost&>(*this)) {
    space.setMode(vbPixels);
    resize(40, 30);
    // Black on white. inked() takes white as blank, so a test that sets another background has to
    // compare colours with at().
    initColors(0, 0xFFFFFF);
  }
  // The first bitmap goes back into the context before anything is deleted, because GDI does not
  // delete a bitmap that is still selected into a device context.
  ~SurfaceTestCanvas() override {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // The window got a new size: a new, blank window bitmap.
  void resize(int w, int h) {
    space.setPixelSize(w, h);
    window = draw::Surface::create(w, h);
    // Tests draw through dc and read window directly, so the bitmap has to share its pixels with
    // the surface and not copy them.
    const HBITMAP b = draw::createBitmapFromSurface(window);
    // The first call creates the context and keeps its initial bitmap in old for the destructor.
    // Later calls select the new bitmap first, which frees the former one to be deleted.
    if (dc == 0) {
      dc = CreateCompatibleDC(0);
      old = SelectObject(dc, b);
    } else {
      SelectObject(dc, b);
      DeleteObject(bitmap);
    }
    bitmap = b;
    repaint();
  }
  // What a paint pass does: the window cleared, then the persistent image shown.
  void repaint() {
    // Wipes the pixels behind dc directly, so whatever is visible afterwards was put there by
    // paint().
    window->fill(draw::pixelFromColor(0xFFFFFF));
    paint(dc);
  }
  // Both accessors return the same object, so a ScaleMode set by name also governs the coordinates
  // of drawing calls.
  ScaleSpace& scaleSpace() override { return space; }
  ScaleSpace& scaleSpaceOf() override { return space; }
  DrawSurface& drawSurface() override { return *this; }
  HDC directDC() override { return dc; }
  void imageChanged() override { ++changes; }

  // The colour (COLORREF) of a window pixel, or of the image's with AutoRedraw.
  COLORREF at(int x, int y) const {
    // With AutoRedraw this reads the image and not the window. A test that wants to know what the
    // window shows calls repaint() or resize() and then reads window itself.
    const draw::Surface* s = autoRedraw() ? imagePixels() : window.get();
    return draw::colorFromPixel(s->pixel(x, y));
  }
  bool inked(int x, int y) const { return at(x, y) != 0xFFFFFF; }
  // Row by row over the present size, as raw pixel values and not COLORREFs; meant for comparing
  // two snapshots of one canvas.
  std::vector<uint32_t> pixels() const {
    const draw::Surface* s = autoRedraw() ? imagePixels() : window.get();
    std::vector<uint32_t> out;
    for (int y = 0; y < space.pixelHeight(); ++y)
      for (int x = 0; x < space.pixelWidth(); ++x) out.push_back(s->pixel(x, y));
    return out;
  }

  // 15 twips to a pixel, so the 40 pixel wide canvas measures 600 in twips.
  ScaleSpace space{15};
  std::shared_ptr<draw::Surface> window;
  HBITMAP bitmap = 0;
  HDC dc = 0;
  HGDIOBJ old = 0;
  int changes = 0;
};

ZRV_CLASS(SurfaceTestCanvas, "forms_tests", ClassKind::Creatable, "") {
  addSurfaceMembers(c);
  addScaleMembers(c);
}

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(DrawSurface, LinesAndBoxesCoverTheirPixels) {
  // Each row is drawn on a fresh canvas. A line leaves out its last point, so 2 to 8 inks 2
  // through 7, while a box includes both corners, which may come in either order. The letters of
  // box work in lower case too.
  struct Row {
    const char* what;
    double x1, y1, x2, y2;
    const char* box;
    std::vector<std::pair<int, int>> inked, blank;
  } rows[] = {
      {"horizontal: first point in, last out", 2, 3, 8, 3, "", {{2, 3}, {7, 3}}, {{8, 3}, {1, 3}, {5, 4}}},
      {"vertical", 4, 9, 4, 2, "", {{4, 9}, {4, 3}}, {{4, 2}, {5, 5}}},
      {"diagonal", 1, 1, 6, 6, "", {{1, 1}, {3, 3}, {5, 5}}, {{6, 6}, {1, 2}}},
      {"box: both corners, hollow", 10, 12, 5, 4, "B", {{5, 4}, {10, 12}, {10, 4}, {5, 12}}, {{7, 8}, {11, 12}}},
      {"filled box", 5, 4, 10, 12, "bf", {{5, 4}, {10, 12}, {7, 8}}, {{11, 8}, {7, 13}}},
  };
  for (const auto& r : rows) {
    SurfaceTestCanvas s;
    s.line(r.x1, r.y1, r.x2, r.y2, kRed, r.box);
    for (auto [x, y] : r.inked) EXPECT_EQ(s.at(x, y), kRed) << r.what << " at " << x << "," << y;
    for (auto [x, y] : r.blank) EXPECT_FALSE(s.inked(x, y)) << r.what << " at " << x << "," << y;
    // The position moves to the second point as given, even where that pixel is not drawn or is
    // the box's upper-left corner.
    EXPECT_EQ(s.currentX(), r.x2) << r.what;
    EXPECT_EQ(s.currentY(), r.y2) << r.what;
  }
}

TEST(DrawSurface, StepFormsCountFromTheCurrentPoint) {
  SurfaceTestCanvas s;
  s.setCurrentX(3);
  s.setCurrentY(5);
  // Starts at the current point (3, 5), while the end is absolute. The position is then (6, 5),
  // from which the next Step counts.
  s.line(0, 0, 6, 5, kRed, "", kFromCurrent);  // Line -(6, 5)
  EXPECT_EQ(s.at(3, 5), kRed);
  EXPECT_EQ(s.at(5, 5), kRed);
  // The second Step counts from the line's first point: 8 + 4 = 12. Counted from the old position
  // it would end at x = 10.
  s.line(2, 2, 4, 0, kBlue, "", kStepFirst | kStepSecond);  // Line Step(2, 2)-Step(4, 0): (8,7)-(12,7)
  EXPECT_EQ(s.at(8, 7), kBlue);
  EXPECT_EQ(s.at(11, 7), kBlue);
  EXPECT_DOUBLE_EQ(s.currentX(), 12);
  // One right and one down from (12, 7), where the last line ended.
  s.pset(1, 1, kRed, kStepFirst);
  EXPECT_EQ(s.at(13, 8), kRed);
  // A box argument other than the B and F forms is an error, not a plain line.
  EXPECT_THROW(s.line(0, 0, 1, 1, kRed, "X"), Error);
}

TEST(DrawSurface, CircleIsSymmetricAboutItsCentre) {
  for (double aspect : {1.0, 0.5, 2.0}) {
    SurfaceTestCanvas s;
    s.circle(15, 12, 8, kRed, {}, {}, aspect);
    // The radius applies to the longer axis and the aspect shortens the other: 0.5 gives 8 across
    // and 4 down, 2.0 gives 4 across and 8 down.
    const int rx = aspect > 1 ? 4 : 8, ry = aspect < 1 ? 4 : 8;
    EXPECT_EQ(s.at(15 + rx, 12), kRed) << aspect;
    EXPECT_EQ(s.at(15 - rx, 12), kRed) << aspect;
    EXPECT_EQ(s.at(15, 12 - ry), kRed) << aspect;
    EXPECT_EQ(s.at(15, 12 + ry), kRed) << aspect;
    EXPECT_FALSE(s.inked(15 + rx + 1, 12)) << aspect;
    EXPECT_FALSE(s.inked(15, 12)) << aspect;
    // The centre is (15, 12), so x mirrors to 30 - x and y to 24 - y. The assertions stop at the
    // first mismatch instead of reporting hundreds of pixels.
    for (int y = 0; y <= 24; ++y)
      for (int x = 0; x <= 30; ++x) {
        ASSERT_EQ(s.at(x, y), s.at(30 - x, y)) << aspect << " mirrored left-right at " << x << "," << y;
        ASSERT_EQ(s.at(x, y), s.at(x, 24 - y)) << aspect << " mirrored top-bottom at " << x << "," << y;
      }
    EXPECT_EQ(s.currentX(), 15);
  }
}

TEST(DrawSurface, NegativeAnglesDrawRadiiAndPies) {
  using std::numbers::pi;
  // The upper-left quarter: from 90 degrees (straight up) to 180 (left), counter-clockwise.
  SurfaceTestCanvas pie;
  pie.setFillStyle(vbFSSolid);
  pie.setFillColor(static_cast<int32_t>(kBlue));
  // A minus sign asks for the radius at that end, and the angle itself is the absolute value. With
  // both radii the outline is closed, so the fill applies.
  pie.circle(15, 15, 10, kRed, -pi / 2, -pi);
  EXPECT_EQ(pie.at(15, 7), kRed) << "the radius up";
  EXPECT_EQ(pie.at(8, 15), kRed) << "the radius to the left";
  EXPECT_EQ(pie.at(10, 10), kBlue) << "inside the pie";
  EXPECT_FALSE(pie.inked(20, 15)) << "no radius to the right";
  EXPECT_FALSE(pie.inked(20, 20)) << "the other quarters stay empty";
  EXPECT_FALSE(pie.inked(20, 10));

  // One negative angle: an arc with one radius, never filled.
  SurfaceTestCanvas arc;
  arc.setFillStyle(vbFSSolid);
  arc.circle(15, 15, 10, kRed, -pi / 2, pi);
  EXPECT_EQ(arc.at(15, 8), kRed) << "the radius at the start";
  EXPECT_FALSE(arc.inked(9, 15)) << "no radius at the end";
  // The point is searched for in a 3 x 3 block, because rounding decides which pixel next to 7.9
  // the arc takes.
  bool arcInked = false;  // half-way, at 135 degrees: (7.9, 7.9)
  for (int y = 7; y <= 9; ++y)
    for (int x = 7; x <= 9; ++x) arcInked = arcInked || arc.at(x, y) == kRed;
  EXPECT_TRUE(arcInked) << "the arc";
  EXPECT_FALSE(arc.inked(10, 10)) << "an arc is not filled";
  EXPECT_FALSE(arc.inked(25, 15)) << "the arc stops at 180 degrees";
}

TEST(DrawSurface, ExclusiveOrAndInvertTwiceRestore) {
  for (int16_t mode : {int16_t{R2_XORPEN}, int16_t{R2_NOT}, int16_t{R2_NOTXORPEN}}) {
    SurfaceTestCanvas s;
    // A mixed background, so that the modes are tried over blue, red and white-free areas; it is
    // drawn before the mode changes.
    s.line(0, 0, 39, 29, kBlue, "BF");
    s.circle(20, 15, 9, kRed);
    const auto before = s.pixels();
    s.setDrawMode(mode);
    s.setDrawWidth(3);
    // Each of these modes undoes itself when applied again with the same pen. Both rounds touch
    // the same pixels equally often, so overlaps between the shapes cancel as well.
    for (int round = 0; round < 2; ++round) {
      s.line(2, 3, 30, 20, kRed);
      s.line(5, 5, 25, 25, kRed, "B");
      s.circle(12, 12, 6, RGB(10, 200, 30));
      s.pset(33, 4, kRed);
      if (round == 0) EXPECT_NE(s.pixels(), before) << mode;
    }
    EXPECT_EQ(s.pixels(), before) << mode;
  }
}

TEST(DrawSurface, PointAnswersColoursInsideAndMinusOneOutside) {
  SurfaceTestCanvas s;
  s.pset(4, 5, kRed);
  EXPECT_EQ(s.point(4, 5), static_cast<int32_t>(kRed));
  EXPECT_EQ(s.point(5, 5), 0xFFFFFF);
  // 40 and 30 are the first coordinates beyond the edges. 1e12 does not fit an int, so the range
  // has to be checked before the value is converted.
  for (auto [x, y] : {std::pair{-1.0, 0.0}, {0.0, -1.0}, {40.0, 0.0}, {0.0, 30.0}, {1e12, 1e12}})
    EXPECT_EQ(s.point(x, y), -1) << x << "," << y;
  s.setAutoRedraw(true);
  s.pset(6, 7, kBlue);
  EXPECT_EQ(s.point(6, 7), static_cast<int32_t>(kBlue));
  EXPECT_EQ(s.point(40, 7), -1);
}

TEST(DrawSurface, PrintMovesTheDrawingPosition) {
  SurfaceTestCanvas s;
  s.resize(400, 200);
  // Font metrics differ between machines, so the test measures them and states its expectations as
  // multiples.
  const double h = s.textHeight("Ag");
  const double w = s.textWidth("Ag");
  ASSERT_GT(h, 5);
  ASSERT_GT(w, 5);
  // A carriage return with line feed counts as one break, and so does a lone line feed: three
  // lines. The width is that of the widest line.
  EXPECT_DOUBLE_EQ(s.textHeight("Ag\r\nx\ny"), 3 * h);
  EXPECT_DOUBLE_EQ(s.textWidth("Ag\r\nAgAg"), s.textWidth("AgAg"));

  s.print("Ag", DrawSurface::PrintEnd::Stay);
  EXPECT_DOUBLE_EQ(s.currentX(), w);
  EXPECT_DOUBLE_EQ(s.currentY(), 0);
  bool ink = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ink = ink || s.inked(x, y);
  EXPECT_TRUE(ink) << "the text was drawn";

  // Empty text still moves on to the next print zone. Zones start at 0, so the position reached
  // here is also the width of a zone, and the "x" after it ends at twice that.
  s.print("", DrawSurface::PrintEnd::NextZone);
  const double zone = s.currentX();
  EXPECT_GT(zone, w);
  s.print("x", DrawSurface::PrintEnd::NextZone);
  EXPECT_DOUBLE_EQ(s.currentX(), 2 * zone);

  s.print("line");
  EXPECT_DOUBLE_EQ(s.currentX(), 0);
  EXPECT_DOUBLE_EQ(s.currentY(), h);
  // Begins on the second line and ends two lines further down: h + 2h = 3h.
  s.print("two\r\nlines");
  EXPECT_DOUBLE_EQ(s.currentY(), 3 * h);

  // In twips the same moves, 15 to a pixel.
  s.space.setMode(vbTwips);
  s.setCurrentY(0);
  s.print("x");
  // h was measured in pixels, before the mode changed, hence the factor 15.
  EXPECT_DOUBLE_EQ(s.currentY(), 15 * h);
}

// FontTransparent sets the device context's background mode; a mode another caller sets on hDC
// (as the graphics service's background-mode call does) holds for Print until FontTransparent is
// set again.
TEST(DrawSurface, PrintKeepsTheBackgroundModeSetOnItsDeviceContext) {
  constexpr COLORREF kGreen = RGB(0, 255, 0);
  // The steps run in order on one canvas, and a mode set by one carries into the next. Opaque text
  // fills its cell with the green BackColor; transparent text leaves the blue beneath. When
  // FontTransparent is set to True after the opaque steps, the setter has to write the mode
  // although nothing has set it to False before.
  struct Step {
    const char* what;
    std::function<void(SurfaceTestCanvas&)> act;
    COLORREF cell;  // a pixel of the text cell the glyph leaves alone
  } steps[] = {
      {"default: transparent", [](SurfaceTestCanvas&) {}, kBlue},
      {"opaque set on hDC", [](SurfaceTestCanvas& c) { SetBkMode(c.hDC(), OPAQUE); }, kGreen},
      {"still opaque", [](SurfaceTestCanvas&) {}, kGreen},
      {"FontTransparent True again", [](SurfaceTestCanvas& c) { c.setFontTransparent(true); }, kBlue},
      {"FontTransparent False", [](SurfaceTestCanvas& c) { c.setFontTransparent(false); }, kGreen},
      {"transparent set on hDC", [](SurfaceTestCanvas& c) { SetBkMode(c.hDC(), TRANSPARENT); }, kBlue},
  };
  SurfaceTestCanvas s;
  s.resize(60, 30);
  s.initColors(0, static_cast<int32_t>(kGreen));
  for (const Step& st : steps) {
    // Covers the last step's text. It also moves the position to (59, 29), so the position is set
    // back before printing.
    s.line(0, 0, 59, 29, kBlue, "BF");
    s.setCurrentX(0);
    s.setCurrentY(0);
    st.act(s);
    s.print(".");
    EXPECT_EQ(s.at(0, 0), st.cell) << st.what;
  }
}

TEST(DrawSurface, AutoRedrawKeepsTheDrawingAcrossResizeAndRepaint) {
  SurfaceTestCanvas s;
  s.setAutoRedraw(true);
  s.line(1, 1, 20, 1, kRed);
  EXPECT_GT(s.changes, 0) << "the owner learns that the image changed";
  // Drawing went to the image only; the window shows it after a paint pass.
  s.repaint();
  EXPECT_EQ(draw::colorFromPixel(s.window->pixel(10, 1)), kRed);

  s.resize(10, 10);  // smaller: the image keeps what lies beyond
  EXPECT_EQ(s.point(15, 1), -1);
  // resize() repaints, so the window can be read at once. Column 15 lay outside the 10 pixel
  // window and returns because the image did not shrink with it.
  s.resize(60, 50);  // larger again
  EXPECT_EQ(draw::colorFromPixel(s.window->pixel(15, 1)), kRed);
  s.line(50, 45, 55, 45, kBlue);  // the grown part is drawable
  s.repaint();
  EXPECT_EQ(draw::colorFromPixel(s.window->pixel(52, 45)), kBlue);
  EXPECT_EQ(draw::colorFromPixel(s.window->pixel(52, 40)), 0xFFFFFFu);

  // The image as a picture holds the drawing over the present size.
  const draw::Picture image = s.image();
  EXPECT_EQ(image.pixelWidth(), 60);
  EXPECT_EQ(image.pixelHeight(), 50);

  // Without AutoRedraw the drawing goes to the window and a repaint loses it.
  SurfaceTestCanvas plain;
  plain.line(1, 1, 20, 1, kRed);
  EXPECT_EQ(plain.at(5, 1), kRed);
  plain.repaint();
  EXPECT_FALSE(plain.inked(5, 1));
}

TEST(DrawSurface, ClsClearsToBackColorAndResetsThePosition) {
  // Both targets are tried, since at() reads the window in one round and the image in the other.
  for (bool autoRedraw : {false, true}) {
    SurfaceTestCanvas s;
    s.setAutoRedraw(autoRedraw);
    s.line(0, 0, 30, 20, kRed, "BF");
    s.setCurrentX(7);
    s.setCurrentY(9);
    s.cls();
    EXPECT_EQ(s.currentX(), 0);
    EXPECT_EQ(s.currentY(), 0);
    EXPECT_EQ(s.at(5, 5), 0xFFFFFFu) << autoRedraw;
    // Setting BackColor clears as well, to the new colour; a system colour is looked up.
    s.line(0, 0, 30, 20, kRed, "BF");
    // The high bit marks a system colour and the low byte is its index: 0x0F is 15, which is
    // COLOR_BTNFACE.
    s.setBackColor(static_cast<int32_t>(0x8000000Fu));
    EXPECT_EQ(s.at(5, 5), GetSysColor(COLOR_BTNFACE)) << autoRedraw;
  }
}

TEST(DrawSurface, SettingsRefuseValuesOutsideTheirRange) {
  SurfaceTestCanvas s;
  // Returns 0 when nothing is thrown, so a value that is wrongly accepted fails the comparison
  // with 380.
  auto code = [](auto fn) {
    try {
      fn();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  };
  // 0 and 17 lie just outside the draw modes 1 to 16. Likewise 7 is one past the last draw style
  // and 8 one past the last fill style.
  EXPECT_EQ(code([&] { s.setDrawMode(0); }), 380);
  EXPECT_EQ(code([&] { s.setDrawMode(17); }), 380);
  EXPECT_EQ(code([&] { s.setDrawStyle(7); }), 380);
  EXPECT_EQ(code([&] { s.setDrawWidth(0); }), 380);
  EXPECT_EQ(code([&] { s.setFillStyle(8); }), 380);
  // A colour with a top byte that is neither 0 nor the system colour mark is refused, and so is a
  // system colour whose index, here 255, does not exist.
  EXPECT_EQ(code([&] { s.setForeColor(0x01000000); }), 380);
  EXPECT_EQ(code([&] { s.setForeColor(static_cast<int32_t>(0x800000FFu)); }), 380);
  EXPECT_EQ(code([&] { s.letFontSize(0); }), 380);
  // The refused values leave the old ones.
  EXPECT_EQ(s.drawMode(), R2_COPYPEN);
  EXPECT_EQ(s.foreColor(), 0);
  // A system colour draws as the table has it.
  s.setForeColor(static_cast<int32_t>(0x80000000u | COLOR_HIGHLIGHT));
  // With the colour left out, pset uses ForeColor.
  s.pset(3, 3);
  EXPECT_EQ(s.at(3, 3), GetSysColor(COLOR_HIGHLIGHT));
}

TEST(DrawSurface, FillStylesAndDrawStyles) {
  // Hatched fills leave gaps, solid ones none; the invisible pen draws no outline.
  SurfaceTestCanvas s;
  s.setFillColor(static_cast<int32_t>(kBlue));
  s.setFillStyle(vbCross);
  s.line(0, 0, 19, 19, kRed, "B");
  int blue = 0, white = 0;
  // Only the 18 x 18 interior is counted, so the red outline stays out. The bounds are loose
  // because the exact hatch pattern is not fixed here.
  for (int y = 1; y < 19; ++y)
    for (int x = 1; x < 19; ++x) {
      if (s.at(x, y) == kBlue)
        ++blue;
      else if (!s.inked(x, y))
        ++white;
    }
  EXPECT_GT(blue, 10);
  EXPECT_GT(white, 100);
  s.setDrawStyle(vbInvisible);
  s.setFillStyle(vbFSSolid);
  s.line(20, 0, 30, 10, kRed, "B");
  EXPECT_EQ(s.at(25, 5), kBlue);
  EXPECT_NE(s.at(20, 5), kRed);
  // Dotted lines leave gaps; a wide pen draws solid whatever the style.
  s.setDrawStyle(vbDot);
  s.line(0, 25, 30, 25, kRed);
  int dots = 0;
  // Adds 1 for each red pixel; a solid line would reach 30 and fail the upper bound.
  for (int x = 0; x < 30; ++x) dots += s.at(x, 25) == kRed;
  EXPECT_GT(dots, 5);
  EXPECT_LT(dots, 25);
  s.setDrawWidth(3);
  s.line(0, 28, 30, 28, kRed);
  // The draw style is still vbDot. The ends are left out, because their shape depends on how a
  // wide pen caps a line.
  for (int x = 2; x < 28; ++x) EXPECT_EQ(s.at(x, 28), kRed) << x;
}

TEST(DrawSurface, PaintPictureStretchesAndCombines) {
  // A 2 x 2 picture: red, blue / blue, red.
  auto img = draw::Surface::create(2, 2);
  img->setPixel(0, 0, draw::pixelFromColor(kRed));
  img->setPixel(1, 0, draw::pixelFromColor(kBlue));
  img->setPixel(0, 1, draw::pixelFromColor(kBlue));
  img->setPixel(1, 1, draw::pixelFromColor(kRed));
  const HBITMAP b = draw::createBitmapFromSurface(img);
  const draw::Picture pic = draw::Picture::fromBitmapHandle(b);
  // The picture has to stay usable after its source bitmap is deleted.
  DeleteObject(b);

  SurfaceTestCanvas s;
  // Each source pixel becomes a 4 x 4 block, so the result covers 4 to 11 both ways and 12 is the
  // first blank column.
  s.paintPicture(pic, 4, 4, 8.0, 8.0);
  EXPECT_EQ(s.at(4, 4), kRed);
  EXPECT_EQ(s.at(11, 4), kBlue);
  EXPECT_EQ(s.at(11, 11), kRed);
  EXPECT_FALSE(s.inked(12, 12));
  // A part of the picture: its right column at its own size (a missing size would be the picture's).
  s.paintPicture(pic, 20, 0, 1.0, 2.0, 1.0, 0.0, 1.0, 2.0);
  // The source part starts at column 1, row 0, and is 1 x 2, so blue is above red.
  EXPECT_EQ(s.at(20, 0), kBlue);
  EXPECT_EQ(s.at(20, 1), kRed);
  EXPECT_FALSE(s.inked(21, 0));
  // Exclusive-or twice restores.
  const auto before = s.pixels();
  // Empty source values stand for the whole picture. Applying the same exclusive-or again cancels
  // it, as with the draw modes.
  s.paintPicture(pic, 2, 2, 10.0, 10.0, {}, {}, {}, {}, SRCINVERT);
  EXPECT_NE(s.pixels(), before);
  s.paintPicture(pic, 2, 2, 10.0, 10.0, {}, {}, {}, {}, SRCINVERT);
  EXPECT_EQ(s.pixels(), before);
}

TEST(DrawSurface, MembersAnswerLateBound) {
  auto canvas = make<SurfaceTestCanvas>();
  ObjectRef o = canvas;
  dispatch::let(o, "DrawWidth", Variant(int16_t{1}));
  dispatch::invoke(o, "Line", 1.0, 1.0, 10.0, 8.0, static_cast<int32_t>(kRed), std::string("BF"));
  EXPECT_EQ(canvas->at(5, 5), kRed);
  dispatch::invoke(o, "PSet", 20.0, 20.0);  // colour left out: ForeColor
  // 0 is black, the initial ForeColor; an untouched pixel would answer white.
  EXPECT_EQ(dispatch::invoke(o, "Point", 20.0, 20.0).toLong(), 0);
  dispatch::let(o, "CurrentX", Variant(0.0));
  dispatch::let(o, "CurrentY", Variant(0.0));
  dispatch::invoke(o, "PrintOn", std::string("ab"));
  EXPECT_DOUBLE_EQ(dispatch::get(o, "CurrentX").toDouble(), canvas->textWidth("ab"));
  // PrintOn left the position after "ab" on the first line, so these texts follow it there and
  // only one line break is counted.
  dispatch::invoke(o, "Print", std::string("a"), std::string("b"));
  EXPECT_DOUBLE_EQ(dispatch::get(o, "CurrentX").toDouble(), 0);
  EXPECT_DOUBLE_EQ(dispatch::get(o, "CurrentY").toDouble(), canvas->textHeight("a"));
  dispatch::let(o, "ScaleMode", Variant(int16_t{vbTwips}));
  EXPECT_DOUBLE_EQ(dispatch::get(o, "ScaleWidth").toDouble(), 600);
  // With both units left out, the value is taken as HiMetric and converted to the current mode:
  // 2540 is one inch, or 1440 twips.
  EXPECT_NEAR(dispatch::invoke(o, "ScaleX", 2540.0).toDouble(), 1440, 1e-9) << "HiMetric to twips";
  EXPECT_NEAR(dispatch::invoke(o, "ScaleY", 15.0, int16_t{vbTwips}, int16_t{vbPixels}).toDouble(), 1, 1e-9);
  dispatch::let(o, "FontBold", Variant(true));
  EXPECT_EQ(canvas->font().weight, 700);
  dispatch::let(o, "AutoRedraw", Variant(true));
  EXPECT_NE(dispatch::get(o, "hDC").toLong(), canvas->dc) << "with AutoRedraw the image's DC";
  ObjectRef image = dispatch::get(o, "Image").toObject();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->typeName(), "StdPicture");
  dispatch::invoke(o, "PaintPicture", Variant(image), 0.0, 0.0);
  try {
    dispatch::invoke(o, "PaintPicture", Variant(ObjectRef()), 0.0, 0.0);
    ADD_FAILURE() << "no picture: 91";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 91);
  }
  dispatch::invoke(o, "Cls");
  // AutoRedraw is on by now, so this reads the image and not the window the red box was drawn in.
  EXPECT_EQ(canvas->at(5, 5), 0xFFFFFFu);
}

}  // namespace
}  // namespace zrv::forms
