// Draws every figure, mix mode, raster operation and user-interface element into one bitmap and
// writes it to a PNG file for a person to look at (the path is printed). The checks only guard
// that each call succeeded; the picture is for the eye.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/TempFile.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PngWriter.h"
#include "tests/draw/DrawFixture.h"

namespace zrv::gdi {
namespace {

using testing::Canvas;
using testing::Selected;

// Fills the box with a gradient from a to b, left to right or top to bottom as mode says.
// TRIVERTEX channels have 16 bits, so each 8-bit channel moves to the high byte: 128 becomes
// 0x8000.
void gradientBox(HDC dc, int x, int y, int w, int h, COLORREF a, COLORREF b, ULONG mode) {
  TRIVERTEX v[2] = {{x, y, static_cast<USHORT>(GetRValue(a) << 8), static_cast<USHORT>(GetGValue(a) << 8),
                     static_cast<USHORT>(GetBValue(a) << 8), 0},
                    {x + w, y + h, static_cast<USHORT>(GetRValue(b) << 8), static_cast<USHORT>(GetGValue(b) << 8),
                     static_cast<USHORT>(GetBValue(b) << 8), 0}};
  GRADIENT_RECT r{0, 1};
  EXPECT_EQ(GradientFill(dc, v, 2, &r, 1, mode), TRUE);
}

// All rows share one DC, so a mix mode or background mode changed for one figure must be put back
// before the next. The enlarged copies at the end read fixed pixel ranges of the finished picture,
// so moving a figure can push it out of them.
TEST(DrawGallery, EveryPrimitiveInOnePicture) {
  Canvas canvas(760, 560, GetSysColor(COLOR_BTNFACE));
  HDC dc = canvas.dc();

  // Row 1: pen styles and widths.
  const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  for (int i = 0; i < 5; ++i) {
    Selected pen(dc, CreatePen(styles[i], 1, RGB(0, 0, 128)));
    MoveToEx(dc, 10, 10 + i * 8, nullptr);
    EXPECT_EQ(LineTo(dc, 120, 10 + i * 8), TRUE);
  }
  for (int w = 1; w <= 5; ++w) {
    // Gives the odd widths 1, 3, 5, 7 and 9.
    Selected pen(dc, CreatePen(PS_SOLID, w * 2 - 1, RGB(128, 0, 0)));
    MoveToEx(dc, 10 + w * 20, 60, nullptr);
    LineTo(dc, 20 + w * 20, 95);
  }
  LOGBRUSH lb{BS_SOLID, RGB(0, 100, 0), 0};
  {
    // A square cap runs half the pen width past each end point, while the flat cap of the next pen
    // stops at it. Two parallel lines of equal length show the difference.
    Selected pen(dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 7, &lb, 0, nullptr));
    MoveToEx(dc, 130, 20, nullptr);
    LineTo(dc, 170, 60);
  }
  {
    Selected pen(dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 7, &lb, 0, nullptr));
    MoveToEx(dc, 150, 20, nullptr);
    LineTo(dc, 190, 60);
  }

  // Row 1, right: figures with pen and brush.
  {
    Selected pen(dc, CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
    Selected brush(dc, CreateSolidBrush(RGB(255, 220, 120)));
    Rectangle(dc, 200, 10, 260, 60);
    RoundRect(dc, 270, 10, 340, 60, 20, 16);
    Ellipse(dc, 350, 10, 420, 60);
    // The last two points only give directions from the centre (460, 40), and the arc runs
    // counterclockwise between them. Here that leaves the top quarter; the Arc call below gives
    // the upper half in the same way.
    Pie(dc, 430, 10, 490, 70, 490, 10, 430, 10);
    Chord(dc, 500, 10, 560, 70, 560, 60, 500, 10);
    Arc(dc, 570, 10, 630, 70, 630, 40, 570, 40);
    const POINT star[] = {{680, 10}, {700, 70}, {645, 30}, {715, 30}, {660, 70}};
    // The star's edges cross, so ALTERNATE leaves the middle pentagon empty and WINDING, set for
    // the second star, fills it.
    SetPolyFillMode(dc, ALTERNATE);
    Polygon(dc, star, 5);
    const POINT star2[] = {{735, 10}, {755, 70}, {700 + 0, 30}, {760, 30}, {715, 70}};
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star2, 5);
  }
  {
    Selected brush(dc, CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 200)));
    Selected pen(dc, CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
    Rectangle(dc, 200, 70, 260, 100);
    Ellipse(dc, 270, 70, 340, 100);
    // In OPAQUE mode the gaps of the hatch and of the dotted pen are filled with the background
    // colour; here they let the canvas show through.
    SetBkMode(dc, TRANSPARENT);
    RoundRect(dc, 350, 70, 420, 100, 12, 12);
    SetBkMode(dc, OPAQUE);
  }

  // Row 2: the sixteen mix modes, a bar of each over a gradient.
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    // R2_BLACK is 1 and R2_WHITE is 16, so the columns start at x = 10 to 700 and the last box
    // ends at 740, inside the 760-pixel canvas.
    const int x = 10 + (mode - 1) * 46;
    gradientBox(dc, x, 110, 40, 60, RGB(255, 0, 0), RGB(0, 0, 255), GRADIENT_FILL_RECT_V);
    SetROP2(dc, mode);
    Selected pen(dc, CreatePen(PS_SOLID, 3, RGB(0, 160, 0)));
    Selected brush(dc, CreateSolidBrush(RGB(0, 160, 0)));
    Rectangle(dc, x + 8, 118, x + 32, 162);
    // Without this, the figures after the loop would be drawn with the last mode, R2_WHITE,
    // whatever their pen and brush.
    SetROP2(dc, R2_COPYPEN);
  }

  // Row 3: gradients and raster operations.
  gradientBox(dc, 10, 180, 120, 40, RGB(0, 0, 128), RGB(16, 132, 208), GRADIENT_FILL_RECT_H);
  gradientBox(dc, 140, 180, 40, 40, RGB(255, 255, 255), RGB(0, 0, 0), GRADIENT_FILL_RECT_V);
  // The channels are already 16-bit here: 0xFF00 is full red, green or blue at the left, top and
  // right corner.
  TRIVERTEX tv[3] = {{190, 220, 0xFF00, 0, 0, 0}, {230, 180, 0, 0xFF00, 0, 0}, {270, 220, 0, 0, 0xFF00, 0}};
  GRADIENT_TRIANGLE tri{0, 1, 2};
  EXPECT_EQ(GradientFill(dc, tv, 3, &tri, 1, GRADIENT_FILL_TRIANGLE), TRUE);

  Canvas source(32, 32);
  {
    Selected brush(source.dc(), CreateSolidBrush(RGB(255, 0, 255)));
    RECT all{0, 0, 32, 32};
    // FillRect takes a brush handle and ignores the selected brush, so the selected one is fetched
    // back from the DC.
    FillRect(source.dc(), &all, static_cast<HBRUSH>(GetCurrentObject(source.dc(), OBJ_BRUSH)));
    Selected b2(source.dc(), CreateSolidBrush(RGB(255, 200, 0)));
    Ellipse(source.dc(), 2, 2, 30, 30);
  }
  const DWORD rops[] = {SRCCOPY, SRCINVERT, SRCAND, SRCPAINT, NOTSRCCOPY, DSTINVERT, PATINVERT, MERGECOPY, SRCERASE};
  {
    // Of the operations in the list, only PATINVERT and MERGECOPY read this brush.
    Selected brush(dc, CreateHatchBrush(HS_BDIAGONAL, RGB(0, 128, 0)));
    for (int i = 0; i < 9; ++i) {
      const int x = 280 + i * 40;
      // Each cell gets a fresh gradient because operations such as SRCAND and DSTINVERT combine
      // with what is already there.
      gradientBox(dc, x, 184, 32, 32, RGB(0, 200, 200), RGB(100, 0, 100), GRADIENT_FILL_RECT_H);
      EXPECT_EQ(BitBlt(dc, x, 184, 32, 32, source.dc(), 0, 0, rops[i]), TRUE);
    }
  }
  EXPECT_EQ(StretchBlt(dc, 10, 230, 64, 48, source.dc(), 0, 0, 32, 32, SRCCOPY), TRUE);
  // The negative width mirrors the picture and extends it to the left of x = 140, towards 76.
  EXPECT_EQ(StretchBlt(dc, 140, 230, -64, 48, source.dc(), 0, 0, 32, 32, SRCCOPY), TRUE);
  // Magenta is the key colour, so the corners of the source are skipped and only the disc lands on
  // the canvas.
  EXPECT_EQ(TransparentBlt(dc, 150, 230, 64, 48, source.dc(), 0, 0, 32, 32, RGB(255, 0, 255)), TRUE);

  // Row 4: edges, focus frame and frame controls.
  const UINT edges[] = {EDGE_RAISED, EDGE_SUNKEN, EDGE_ETCHED, EDGE_BUMP, BDR_RAISEDINNER, BDR_SUNKENOUTER};
  for (int i = 0; i < 6; ++i) {
    RECT r{10 + i * 50, 300, 50 + i * 50, 330};
    EXPECT_EQ(DrawEdge(dc, &r, edges[i], BF_RECT | BF_MIDDLE), TRUE);
  }
  RECT focus{310, 300, 370, 330};
  DrawFocusRect(dc, &focus);
  struct Control {
    UINT type, state;
  } controls[] = {{DFC_BUTTON, DFCS_BUTTONCHECK},
                  {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
                  {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE},
                  {DFC_BUTTON, DFCS_BUTTONRADIO},
                  {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
                  {DFC_BUTTON, DFCS_BUTTONPUSH},
                  {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
                  {DFC_SCROLL, DFCS_SCROLLUP},
                  {DFC_SCROLL, DFCS_SCROLLDOWN},
                  {DFC_SCROLL, DFCS_SCROLLLEFT},
                  {DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE},
                  {DFC_SCROLL, DFCS_SCROLLCOMBOBOX},
                  {DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
                  {DFC_CAPTION, DFCS_CAPTIONCLOSE},
                  {DFC_CAPTION, DFCS_CAPTIONMIN},
                  {DFC_CAPTION, DFCS_CAPTIONMAX},
                  {DFC_CAPTION, DFCS_CAPTIONRESTORE},
                  {DFC_CAPTION, DFCS_CAPTIONHELP},
                  {DFC_MENU, DFCS_MENUARROW},
                  {DFC_MENU, DFCS_MENUCHECK},
                  {DFC_MENU, DFCS_MENUBULLET}};
  int cx = 10;
  for (const Control& c : controls) {
    // Each control is drawn at 16 and at 30 pixels. The 21 entries advance by 34, so the last
    // large one spans x = 690 to 720.
    RECT r{cx, 345, cx + 16, 361};
    EXPECT_EQ(DrawFrameControl(dc, &r, c.type, c.state), TRUE);
    RECT big{cx, 370, cx + 30, 400};
    DrawFrameControl(dc, &big, c.type, c.state);
    cx += 34;
  }

  // Row 5: an icon drawn plainly, mono and disabled; paths; regions.
  Canvas iconColour(16, 16, RGB(0, 0, 0));
  {
    Selected brush(iconColour.dc(), CreateSolidBrush(RGB(0, 120, 255)));
    Selected pen(iconColour.dc(), CreatePen(PS_SOLID, 1, RGB(0, 0, 90)));
    Ellipse(iconColour.dc(), 0, 0, 16, 16);
  }
  HDC maskDc = CreateCompatibleDC(0);
  // The new memory DC still holds its default monochrome bitmap, so a bitmap compatible with it
  // has one bit per pixel, as an icon mask needs.
  HBITMAP mask = CreateCompatibleBitmap(maskDc, 16, 16);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  // White mask pixels keep the background and black ones show the icon. The black ellipse has the
  // same bounds as the coloured one, so the two shapes match.
  PatBlt(maskDc, 0, 0, 16, 16, WHITENESS);
  SelectObject(maskDc, GetStockObject(BLACK_BRUSH));
  SelectObject(maskDc, GetStockObject(BLACK_PEN));
  Ellipse(maskDc, 0, 0, 16, 16);
  // The mask must leave the DC before the icon is built from it, and a bitmap that is still
  // selected cannot be deleted.
  SelectObject(maskDc, oldMask);
  ICONINFO ii{TRUE, 0, 0, mask, iconColour.bitmap()};
  HICON icon = CreateIconIndirect(&ii);
  ASSERT_NE(icon, 0);
  EXPECT_EQ(DrawIcon(dc, 10, 420, icon), TRUE);
  EXPECT_EQ(DrawIconEx(dc, 50, 420, icon, 16, 16, 0, 0, DI_NORMAL), TRUE);
  EXPECT_EQ(DrawStateA(dc, GetSysColorBrush(COLOR_HIGHLIGHT), nullptr, icon, 0, 80, 420, 0, 0, DST_ICON | DSS_MONO),
            TRUE);
  EXPECT_EQ(DrawStateA(dc, 0, nullptr, icon, 0, 110, 420, 0, 0, DST_ICON | DSS_DISABLED), TRUE);
  DestroyIcon(icon);
  // CreateIconIndirect copies its bitmaps, so destroying the icon does not free the mask.
  DeleteObject(mask);
  DeleteDC(maskDc);

  {
    Selected brush(dc, CreateSolidBrush(RGB(200, 0, 0)));
    Selected pen(dc, CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
    BeginPath(dc);
    MoveToEx(dc, 150, 420, nullptr);
    LineTo(dc, 200, 420);
    LineTo(dc, 175, 470);
    // Adds the third side, from (175, 470) back to (150, 420), and joins the corner. The ellipse
    // then becomes a second figure of the same path.
    CloseFigure(dc);
    Ellipse(dc, 210, 420, 260, 470);
    EndPath(dc);
    EXPECT_EQ(StrokeAndFillPath(dc), TRUE);
  }
  HRGN a = CreateEllipticRgn(280, 420, 340, 480), b = CreateRectRgn(310, 440, 380, 500);
  // CombineRgn needs an existing region as its target; the empty rectangle is replaced by the
  // result. XOR drops the overlap of a and b, so the frame below also follows that hole.
  HRGN u = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(u, a, b, RGN_XOR);
  {
    Selected brush(dc, CreateSolidBrush(RGB(0, 150, 150)));
    FillRgn(dc, u, static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH)));
    FrameRgn(dc, u, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 2);
  }
  // R2_NOT inverts the pixels already there, so the brush colour has no part in the result.
  SetROP2(dc, R2_NOT);
  HRGN frame = CreateRectRgn(400, 420, 480, 500);
  FrameRgn(dc, frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 3, 3);
  SetROP2(dc, R2_COPYPEN);
  for (HRGN h : {a, b, u, frame}) DeleteObject(h);

  const std::string path = temp::folder().host + "draw-gallery.png";
  ASSERT_TRUE(draw::writePng(canvas.surface(), path));
  std::printf("gallery: %s\n", path.c_str());
  // The figures and the small frame controls four times as large, to see single pixels.
  Canvas zoom(1520, 880);
  // The left half, 380 by 100, becomes 1520 by 400. The right half goes below it with 120 source
  // rows, which fill the other 480.
  EXPECT_EQ(StretchBlt(zoom.dc(), 0, 0, 1520, 400, dc, 0, 0, 380, 100, SRCCOPY), TRUE);
  EXPECT_EQ(StretchBlt(zoom.dc(), 0, 400, 1520, 480, dc, 380, 0, 380, 120, SRCCOPY), TRUE);
  const std::string zoomPath = temp::folder().host + "draw-gallery-zoom.png";
  ASSERT_TRUE(draw::writePng(zoom.surface(), zoomPath));
  std::printf("zoomed: %s\n", zoomPath.c_str());
  Canvas controlsZoom(760, 240);
  // Doubles the area from y = 340 to 460, which holds both control rows. A width of 380 takes in
  // the first eleven controls, as the eleventh large one spans 350 to 380.
  StretchBlt(controlsZoom.dc(), 0, 0, 760, 240, dc, 0, 340, 380, 120, SRCCOPY);
  const std::string controlsPath = temp::folder().host + "draw-gallery-controls.png";
  ASSERT_TRUE(draw::writePng(controlsZoom.surface(), controlsPath));
  std::printf("controls: %s\n", controlsPath.c_str());
}

}  // namespace
}  // namespace zrv::gdi
