/*
 * Draws 3D edges, focus rectangles, icons, frame controls and framed regions on small canvases and
 * checks the pixels that come back. Exact shapes are compared as pictures, one string per row, in
 * which a character stands for a colour; a test gives the colours it cares about their characters
 * with name() before it reads the picture. Where the exact look is not the point, the tests check
 * return values, adjusted rectangles or a count of changed pixels instead. Two of them draw the
 * same thing twice, since inverting a pixel a second time must bring the first colour back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/draw/Gdi.h"
#include "tests/draw/DrawFixture.h"

namespace zrv::gdi {
namespace {

using testing::Canvas;
using testing::Selected;
using Picture = std::vector<std::string>;

TEST(DrawControls, RaisedAndSunkenEdges) {
  Canvas canvas(6, 6);
  canvas.name(GetSysColor(COLOR_3DLIGHT), 'l');
  canvas.name(GetSysColor(COLOR_3DSHADOW), 's');
  canvas.name(GetSysColor(COLOR_3DFACE), 'f');
  canvas.name(GetSysColor(COLOR_3DHILIGHT), '.');
  RECT r{0, 0, 6, 6};
  EXPECT_EQ(DrawEdge(canvas.dc(), &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST), TRUE);
  // Outer ring: light at top and left, black at bottom and right (which own the top-right and
  // bottom-left corners);
  // inner ring: highlight and shadow; the middle in the face colour.
  EXPECT_EQ(canvas.picture(), (Picture{"lllll#", "l...s#", "l.ffs#", "l.ffs#", "lssss#", "######"}));
  // BF_ADJUST moves each side in by the two one-pixel rings: left 0 to 2, bottom 6 to 4.
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 4);

  canvas.clear(RGB(1, 1, 1));
  // The clear colour gets its own character, so pixels the drawing never touched show up as '_'.
  canvas.name(RGB(1, 1, 1), '_');
  RECT s{0, 0, 4, 4};
  DrawEdge(canvas.dc(), &s, EDGE_SUNKEN, BF_RECT);
  // Sunken swaps the lighting: shadow at top and left, highlight at bottom and right. The two
  // rings fill the 4x4 rectangle completely, so no middle is left to see without BF_MIDDLE.
  EXPECT_EQ(canvas.picture()[0].substr(0, 4), "sss.");
  EXPECT_EQ(canvas.picture()[1].substr(0, 4), "s#l.");
  EXPECT_EQ(canvas.picture()[2].substr(0, 4), "sll.");
  EXPECT_EQ(canvas.picture()[3].substr(0, 4), "....");
  // One border only.
  canvas.clear(RGB(1, 1, 1));
  RECT one{0, 0, 4, 4};
  DrawEdge(canvas.dc(), &one, BDR_RAISEDINNER, BF_BOTTOM);
  // The fifth column is included to show that the line stops before the exclusive right side, x =
  // 4.
  EXPECT_EQ(canvas.picture()[3].substr(0, 5), "ssss_");
  EXPECT_EQ(canvas.picture()[0].substr(0, 4), "____");
}

TEST(DrawControls, EdgesOfRectanglesAtTheIntegerLimitsSaturate) {
  // Sides at the ends of an int: drawing clips to the surface, adjusting stays at the limit.
  struct Case {
    RECT in;
    // What the rectangle holds after BF_ADJUST has taken two pixels off each side.
    RECT adjusted;
  };
  constexpr int kMax = INT32_MAX, kMin = INT32_MIN;
  // Left and top grow by 2 and stop at kMax, right and bottom shrink by 2 and stop at kMin. In the
  // last case left would be kMax + 1 and stays at kMax while right becomes kMax - 2: the result
  // may be inverted and is not reordered. The third case has a width that does not fit in an int.
  const Case cases[] = {
      {{kMax, kMax, kMax, kMax}, {kMax, kMax, kMax - 2, kMax - 2}},
      {{kMin, kMin, kMin, kMin}, {kMin + 2, kMin + 2, kMin, kMin}},
      {{kMin, kMin, kMax, kMax}, {kMin + 2, kMin + 2, kMax - 2, kMax - 2}},
      {{kMax - 1, 0, kMax, 6}, {kMax, 2, kMax - 2, 4}},
  };
  for (const Case& c : cases) {
    Canvas canvas(6, 6);
    RECT r = c.in;
    EXPECT_EQ(DrawEdge(canvas.dc(), &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST), TRUE);
    EXPECT_EQ(r.left, c.adjusted.left);
    EXPECT_EQ(r.top, c.adjusted.top);
    EXPECT_EQ(r.right, c.adjusted.right);
    EXPECT_EQ(r.bottom, c.adjusted.bottom);
  }
}

TEST(DrawControls, FocusRectangleIsSelfInverse) {
  Canvas canvas(9, 7);
  // Every pixel gets a different colour, so a pixel restored from the wrong place would be
  // noticed.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) canvas.set(x, y, RGB(x * 20, y * 30, 77));
  std::vector<COLORREF> before;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) before.push_back(canvas.at(x, y));
  RECT r{1, 1, 8, 6};
  DrawFocusRect(canvas.dc(), &r);
  // before is stored row by row, so (x, y) is at y * 9 + x. The mask drops the top byte that ~
  // sets, which a colour read back does not have.
  EXPECT_EQ(canvas.at(1, 1), 0xFFFFFF & ~before[9 + 1]);  // a dot, inverted
  EXPECT_EQ(canvas.at(2, 1), before[9 + 2]);             // a gap
  EXPECT_EQ(canvas.at(4, 3), before[3 * 9 + 4]);         // inside stays
  DrawFocusRect(canvas.dc(), &r);
  size_t i = 0;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(canvas.at(x, y), before[i++]);
}

TEST(DrawControls, IconsDrawThroughTheirMask) {
  // A 2x2 icon: the left column opaque red, the right column transparent.
  Canvas colour(2, 2, RGB(255, 0, 0));
  // The transparent column is black because icon colours are combined by XOR after the mask has
  // been ANDed; any other colour there would change the background.
  colour.set(1, 0, RGB(0, 0, 0));
  colour.set(1, 1, RGB(0, 0, 0));
  const uint8_t maskRows[4] = {0x40, 0, 0x40, 0};  // 01: left black (opaque), right white
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, maskRows);
  ICONINFO info{TRUE, 0, 0, mask, colour.bitmap()};
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, 0);
  // The icon must hold its own copy of the mask, as it is drawn only after this.
  DeleteObject(mask);
  Canvas canvas(4, 2, RGB(0, 255, 0));
  canvas.name(RGB(0, 255, 0), 'g');
  canvas.name(RGB(255, 0, 0), 'r');
  // Zero width and height without DI_DEFAULTSIZE mean the icon's own 2x2 size, so red lands in
  // column 1 and column 2 keeps the background.
  EXPECT_EQ(DrawIconEx(canvas.dc(), 1, 0, icon, 0, 0, 0, 0, DI_NORMAL), TRUE);
  EXPECT_EQ(canvas.picture(), (Picture{"grgg", "grgg"}));
  // DrawIcon takes the standard icon size.
  Canvas big(40, 40, RGB(0, 255, 0));
  EXPECT_EQ(DrawIcon(big.dc(), 0, 0, icon), TRUE);
  // At 32x32 each icon pixel becomes a 16x16 block: x 0-15 is red, x 16-31 transparent, and row 32
  // lies below the icon.
  EXPECT_EQ(big.at(15, 31), RGB(255, 0, 0));
  EXPECT_EQ(big.at(16, 31), RGB(0, 255, 0));
  EXPECT_EQ(big.at(0, 32), RGB(0, 255, 0));

  // DrawState: mono paints the shape with the brush, disabled embosses it.
  canvas.clear(RGB(0, 255, 0));
  Selected blue(canvas.dc(), CreateSolidBrush(RGB(0, 0, 255)));
  canvas.name(RGB(0, 0, 255), 'b');
  EXPECT_EQ(DrawStateA(canvas.dc(), static_cast<HBRUSH>(GetCurrentObject(canvas.dc(), OBJ_BRUSH)), nullptr, icon, 0, 0,
                       0, 0, 0, DST_ICON | DSS_MONO),
            TRUE);
  EXPECT_EQ(canvas.picture(), (Picture{"bggg", "bggg"}));
  canvas.clear(RGB(0, 255, 0));
  canvas.name(GetSysColor(COLOR_3DSHADOW), 's');
  canvas.name(GetSysColor(COLOR_3DHILIGHT), 'h');
  DrawStateA(canvas.dc(), 0, nullptr, icon, 0, 0, 0, 0, 0, DST_ICON | DSS_DISABLED);
  // The shape appears in highlight one pixel right and down, and in shadow at the origin. The
  // highlight's second row would be y = 2, off the canvas, so a single 'h' remains.
  EXPECT_EQ(canvas.picture(), (Picture{"sggg", "shgg"}));

  ICONINFO back;
  ASSERT_EQ(GetIconInfo(icon, &back), TRUE);
  BITMAP bm;
  GetObjectA(back.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 2);
  // GetIconInfo hands out new bitmaps that the caller has to delete; the icon itself is still
  // alive here.
  DeleteObject(back.hbmColor);
  DeleteObject(back.hbmMask);
  EXPECT_EQ(DestroyIcon(icon), TRUE);
  // Once destroyed, the handle is refused both for drawing and for a second destroy.
  EXPECT_EQ(DrawIcon(canvas.dc(), 0, 0, icon), FALSE);
  EXPECT_EQ(DestroyIcon(icon), FALSE);
}

TEST(DrawControls, FrameControlsDrawInsideTheirRectangle) {
  struct Case {
    UINT type, state;
  } cases[] = {{DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED}, {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
               {DFC_BUTTON, DFCS_BUTTONPUSH},                  {DFC_SCROLL, DFCS_SCROLLUP},
               {DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE},  {DFC_CAPTION, DFCS_CAPTIONCLOSE},
               {DFC_CAPTION, DFCS_CAPTIONMAX},                 {DFC_MENU, DFCS_MENUCHECK},
               {DFC_SCROLL, DFCS_SCROLLSIZEGRIP}};
  for (const Case& c : cases) {
    // The background is a colour no control is expected to paint, since a pixel painted in it
    // would count as untouched.
    Canvas canvas(20, 20, RGB(1, 2, 3));
    RECT r{2, 2, 16, 16};
    EXPECT_EQ(DrawFrameControl(canvas.dc(), &r, c.type, c.state), TRUE);
    int inside = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool in = x >= 2 && x < 16 && y >= 2 && y < 16;
        if (!in) EXPECT_EQ(canvas.at(x, y), RGB(1, 2, 3)) << c.type << "/" << c.state << " at " << x << "," << y;
        if (in && canvas.at(x, y) != RGB(1, 2, 3)) ++inside;
      }
    // Of the 14 x 14 = 196 pixels inside, more than 20 must change, which rules out a control that
    // succeeds without drawing.
    EXPECT_GT(inside, 20) << c.type << "/" << c.state;
  }
  Canvas canvas(4, 4);
  RECT r{0, 0, 4, 4};
  // An unknown control type fails.
  EXPECT_EQ(DrawFrameControl(canvas.dc(), &r, 99, 0), FALSE);
}

TEST(DrawControls, InvertedFrameThroughARegion) {
  // A frame three pixels wide drawn with R2_NOT through FrameRgn inverts exactly the frame, and a
  // second time restores it.
  Canvas canvas(10, 10);
  HRGN rgn = CreateRectRgn(0, 0, 10, 10);
  HBRUSH brush = CreateSolidBrush(0);
  SetROP2(canvas.dc(), R2_NOT);
  EXPECT_EQ(FrameRgn(canvas.dc(), rgn, brush, 3, 3), TRUE);
  const Picture once = canvas.picture();
  // R2_NOT ignores the brush colour and inverts the white canvas to black. Each frame pixel must
  // be touched exactly once: if the sides overlapped at the corners, those would be inverted back
  // to white.
  EXPECT_EQ(once[0], "##########");
  EXPECT_EQ(once[3], "###....###");
  EXPECT_EQ(once[6], "###....###");
  EXPECT_EQ(once[7], "##########");
  FrameRgn(canvas.dc(), rgn, brush, 3, 3);
  EXPECT_EQ(canvas.picture(), Picture(10, ".........."));

  // Combining regions.
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), out = CreateRectRgn(0, 0, 0, 0);
  // The destination has to be an existing region, and each call replaces its contents. Here the
  // overlap is the square from 2 to 4.
  EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), SIMPLEREGION);
  RECT box;
  GetRgnBox(out, &box);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 4);
  EXPECT_EQ(CombineRgn(out, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(PtInRegion(out, 5, 5), TRUE);
  // (5, 1) is within the bounding box of the union but in neither square.
  EXPECT_EQ(PtInRegion(out, 5, 1), FALSE);
  EXPECT_EQ(CombineRgn(out, a, b, RGN_XOR), COMPLEXREGION);
  EXPECT_EQ(PtInRegion(out, 3, 3), FALSE);
  EXPECT_EQ(CombineRgn(out, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(CombineRgn(out, a, brush, RGN_AND), ERROR);  // a brush is no region
  HRGN e = CreateEllipticRgn(0, 0, 7, 7);
  EXPECT_EQ(PtInRegion(e, 3, 3), TRUE);
  EXPECT_EQ(PtInRegion(e, 0, 0), FALSE);
  // The right side is exclusive: a box from 0 to 7 gives an ellipse over columns 0-6.
  EXPECT_EQ(PtInRegion(e, 0, 3), TRUE);
  EXPECT_EQ(PtInRegion(e, 6, 3), TRUE);
  EXPECT_EQ(PtInRegion(e, 7, 3), FALSE);
  for (HRGN h : {rgn, a, b, out, e}) EXPECT_EQ(DeleteObject(h), TRUE);
  DeleteObject(brush);
}

}  // namespace
}  // namespace zrv::gdi
