#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/HandleTable.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"

namespace zrv::gdi {
namespace {

BITMAPINFO dibInfo(int width, int height, int bits = 32) {
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = height;
  bi.bmiHeader.biBitCount = static_cast<WORD>(bits);
  return bi;
}

TEST(DrawObjects, HandlesOfEveryKindReachOnlyTheirOwnKind) {
  HDC dc = CreateCompatibleDC(0);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  ASSERT_NE(dc, 0);
  ASSERT_NE(pen, 0);
  ASSERT_NE(brush, 0);
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
  EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
  // A DC is no drawing object, a pen no DC.
  EXPECT_EQ(SelectObject(pen, brush), 0);
  EXPECT_EQ(DeleteObject(dc), FALSE);
  EXPECT_EQ(DeleteDC(pen), FALSE);
  LOGPEN lp;
  EXPECT_EQ(GetObjectA(brush, sizeof lp, &lp), static_cast<int>(sizeof(LOGBRUSH)));

  // Deleted handles reach nothing, and deleting again fails.
  EXPECT_EQ(DeleteObject(pen), TRUE);
  EXPECT_EQ(DeleteObject(pen), FALSE);
  EXPECT_EQ(SelectObject(dc, pen), 0);
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(DeleteDC(dc), TRUE);
  EXPECT_EQ(SelectObject(dc, brush), 0);
  EXPECT_EQ(DeleteObject(brush), TRUE);
  // Numbers nobody handed out.
  for (HGDIOBJ h : {0, 1, -1, 0x12345670, INT32_MAX}) {
    EXPECT_EQ(GetObjectType(h), 0u);
    EXPECT_EQ(DeleteObject(h), FALSE);
    EXPECT_EQ(GetObjectA(h, sizeof lp, &lp), 0);
  }
}

TEST(DrawObjects, SelectingAnswersThePreviousObject) {
  HDC dc = CreateCompatibleDC(0);
  HPEN pen = CreatePen(PS_DASH, 1, 0);
  HPEN defaultPen = static_cast<HPEN>(SelectObject(dc, pen));
  EXPECT_EQ(defaultPen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(SelectObject(dc, defaultPen), pen);
  // The default brush is white, the default font the stock system font.
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  LOGFONTA lf;
  ASSERT_EQ(GetObjectA(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, 16);
  // Stock objects survive deletion.
  EXPECT_EQ(DeleteObject(GetStockObject(BLACK_PEN)), TRUE);
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
  DeleteObject(pen);
  DeleteDC(dc);
}

// Lookups remember recent objects per thread; a remembered object must stop answering for its
// handle the moment it is deleted, also while a DC keeps it alive, and on other threads.
TEST(DrawObjects, DeletedHandlesReachNothingAfterRecentUse) {
  HDC dc = CreateCompatibleDC(0);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 8, 7));
  HGDIOBJ old = SelectObject(dc, pen);
  EXPECT_EQ(SelectObject(dc, pen), pen);  // selected again: answers itself
  // Deleted while selected: the DC keeps drawing with it, but the handle is gone.
  EXPECT_EQ(DeleteObject(pen), TRUE);
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(SelectObject(dc, pen), 0);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(SelectObject(dc, old), pen);

  HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);  // remembered on this thread
  std::thread([&] {
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);  // and on that one
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    EXPECT_EQ(DeleteObject(brush), TRUE);
  }).join();
  EXPECT_EQ(GetObjectType(brush), 0u);
  EXPECT_EQ(SelectObject(dc, brush), 0);

  EXPECT_EQ(SetPixel(dc, 0, 0, RGB(255, 255, 255)), RGB(255, 255, 255));
  std::thread([&] { EXPECT_EQ(DeleteDC(dc), TRUE); }).join();
  EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
  EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(DrawObjects, DisplayDcMakesColourBitmaps) {
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(display, 0);
  EXPECT_EQ(CreateDCA("WINSPOOL", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(CreateDCA(nullptr, nullptr, nullptr, nullptr), 0);
  HBITMAP b = CreateCompatibleBitmap(display, 5, 5);
  BITMAP bm;
  GetObjectA(b, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(GetDeviceCaps(display, HORZRES), 1024);
  DeleteObject(b);
  EXPECT_EQ(DeleteDC(display), TRUE);
}

TEST(DrawObjects, CompatibleBitmapSizes) {
  HDC screen = CreateCompatibleDC(0);
  HBITMAP colour = CreateCompatibleBitmap(screen, 40, 30);
  ASSERT_NE(colour, 0);
  BITMAP bm;
  ASSERT_EQ(GetObjectA(colour, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 40);
  EXPECT_EQ(bm.bmHeight, 30);
  // A fresh memory DC holds a monochrome bitmap, so bitmaps compatible with it are monochrome.
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HGDIOBJ old = SelectObject(screen, CreateBitmap(4, 4, 1, 32, nullptr));
  HBITMAP colour32 = CreateCompatibleBitmap(screen, 8, 8);
  ASSERT_EQ(GetObjectA(colour32, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmWidthBytes, 32);

  struct Case {
    int w, h;
    bool made;
  } cases[] = {{-1, 10, false}, {10, -1, false}, {INT32_MIN, 5, false}, {100000, 100000, false},
               {40000, 1, false}, {0, 0, true}, {0, 7, true}, {1, 1, true}};
  for (const Case& c : cases) {
    HBITMAP b = CreateCompatibleBitmap(screen, c.w, c.h);
    EXPECT_EQ(b != 0, c.made) << c.w << "x" << c.h;
    if (b) {
      ASSERT_EQ(GetObjectA(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
      if (c.w == 0 || c.h == 0) EXPECT_EQ(bm.bmWidth * bm.bmHeight, 1);
      DeleteObject(b);
    }
  }
  EXPECT_EQ(CreateCompatibleBitmap(0, 10, 10), 0);
  DeleteObject(SelectObject(screen, old));
  DeleteObject(colour);
  DeleteObject(colour32);
  DeleteDC(screen);
}

TEST(DrawObjects, DibSectionPixelsAreReachedThroughTheHandleTable) {
  BITMAPINFO bi = dibInfo(4, 3);  // bottom-up
  int32_t bits = 0;
  HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits);
  ASSERT_NE(bmp, 0);
  ASSERT_NE(bits, 0);
  BITMAP bm;
  GetObjectA(bmp, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBits, bits);
  EXPECT_EQ(bm.bmWidthBytes, 16);

  HandleTable& t = HandleTable::instance();
  // The first row in memory is the bottom one: pixel (1, 2) is at bits + 4.
  const uint32_t red = 0x00FF0000;
  ASSERT_TRUE(t.write(bits + 4, &red, 4));
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bmp);
  auto ctx = draw::dcFrom(dc);
  ASSERT_TRUE(ctx);
  EXPECT_EQ(ctx->surface->pixel(1, 2), red);
  // Past the block's end reaches nothing.
  uint32_t v = 1;
  EXPECT_FALSE(t.read(bits + 48, &v, 4));
  EXPECT_TRUE(t.read(bits + 44, &v, 4));

  // A selected bitmap is not deleted; once free, its pixels read 0.
  EXPECT_EQ(DeleteObject(bmp), FALSE);
  SelectObject(dc, old);
  EXPECT_EQ(DeleteObject(bmp), TRUE);
  v = 1;
  EXPECT_FALSE(t.read(bits + 4, &v, 4));
  EXPECT_EQ(v, 0u);
  DeleteDC(dc);

  // Top-down: the first row in memory is the top one.
  bi = dibInfo(2, 2);
  bi.bmiHeader.biHeight = -2;
  HBITMAP td = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits);
  ASSERT_NE(td, 0);
  ASSERT_TRUE(t.write(bits + 4, &red, 4));
  EXPECT_EQ(draw::bitmapFrom(td)->surface->pixel(1, 0), red);
  DeleteObject(td);

  for (BITMAPINFO bad : {dibInfo(0, 5), dibInfo(5, 0), dibInfo(-3, 3), dibInfo(3, 3, 7), dibInfo(70000, 2)}) {
    bits = 5;
    EXPECT_EQ(CreateDIBSection(0, &bad, DIB_RGB_COLORS, &bits), 0);
    EXPECT_EQ(bits, 0);
  }
  EXPECT_EQ(CreateDIBSection(0, nullptr, DIB_RGB_COLORS, &bits), 0);
}

TEST(DrawObjects, ABitmapLivesInOneDcAtATime) {
  HDC a = CreateCompatibleDC(0);
  HDC b = CreateCompatibleDC(0);
  HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
  EXPECT_NE(SelectObject(a, bmp), 0);
  EXPECT_EQ(SelectObject(b, bmp), 0);
  DeleteDC(a);  // frees it
  EXPECT_NE(SelectObject(b, bmp), 0);
  DeleteDC(b);
  EXPECT_EQ(DeleteObject(bmp), TRUE);
}

TEST(DrawObjects, SaveAndRestoreDc) {
  HDC dc = CreateCompatibleDC(0);
  SetROP2(dc, R2_XORPEN);
  const int level = SaveDC(dc);
  EXPECT_EQ(level, 1);
  SetROP2(dc, R2_NOT);
  HBRUSH brush = CreateSolidBrush(0);
  SelectObject(dc, brush);
  EXPECT_EQ(RestoreDC(dc, -1), TRUE);
  EXPECT_EQ(GetROP2(dc), R2_XORPEN);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(RestoreDC(dc, 1), FALSE);
  DeleteObject(brush);
  DeleteDC(dc);
}

TEST(DrawObjects, DeviceCapsAndSystemColours) {
  HDC dc = CreateCompatibleDC(0);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(0, LOGPIXELSY), 0);
  DeleteDC(dc);

  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(COLOR_COUNT), 0u);
  EXPECT_NE(GetSysColorBrush(COLOR_BTNFACE), 0);
  EXPECT_EQ(GetSysColorBrush(99), 0);

  struct Case {
    OLE_COLOR in;
    HRESULT result;
    COLORREF out;
  } cases[] = {{0x00123456, S_OK, 0x123456},
               {0x80000000u + COLOR_BTNSHADOW, S_OK, RGB(128, 128, 128)},
               {0x80000000u + COLOR_WINDOWTEXT, S_OK, 0},
               {0x80000000u + 200, E_INVALIDARG, 7},
               {0x02112233, S_OK, 0x112233},
               {0x40000000, E_INVALIDARG, 7}};
  for (const Case& c : cases) {
    COLORREF out = 7;
    EXPECT_EQ(OleTranslateColor(c.in, 0, &out), c.result) << std::hex << c.in;
    EXPECT_EQ(out, c.out) << std::hex << c.in;
  }

  // Changing a system colour changes what its brush paints.
  const int index = COLOR_BTNFACE;
  const COLORREF pink = RGB(255, 0, 255);
  SetSysColors(1, &index, &pink);
  LOGBRUSH lb;
  GetObjectA(GetSysColorBrush(COLOR_BTNFACE), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, pink);
  draw::resetSysColors();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
}

}  // namespace
}  // namespace zrv::gdi

namespace zrv::gdi {
namespace {

TEST(DrawObjects, WindowDcDrawsInsideItsAreaOnly) {
  // A 10x6 frame buffer; the DC sees the area from (2, 1), 5x3 pixels, as its own (0, 0).
  std::vector<uint32_t> frame(60, 0x00FFFFFF);
  auto surface = draw::Surface::wrap(frame.data(), 10, 6, 40, false);
  HDC dc = draw::createSurfaceDC(surface);
  ASSERT_NE(dc, 0);
  EXPECT_EQ(GetObjectType(dc), OBJ_DC);
  auto ctx = draw::dcFrom(dc);
  ctx->deviceOrigin = {2, 1};
  ctx->deviceClip = draw::Region(draw::Rect{2, 1, 7, 4});
  PatBlt(dc, -5, -5, 100, 100, BLACKNESS);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(frame[static_cast<size_t>(y * 10 + x)], (x >= 2 && x < 7 && y >= 1 && y < 4) ? 0u : 0xFFFFFFu)
          << x << "," << y;
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 0), CLR_INVALID);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(box.bottom, 3);
  // A window DC holds no bitmap.
  EXPECT_EQ(SelectObject(dc, CreateBitmap(1, 1, 1, 32, nullptr)), 0);
  DeleteDC(dc);
}

TEST(DrawObjects, MapModesScaleAndFlip) {
  HDC dc = CreateCompatibleDC(0);
  SetMapMode(dc, MM_LOENGLISH);  // a hundredth of an inch, y up
  POINT p{100, -50};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 96);
  EXPECT_EQ(p.y, 48);
  DPtoLP(dc, &p, 1);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, -50);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 10, 10, nullptr);
  SetViewportExtEx(dc, 20, 30, nullptr);
  p = {5, 5};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 15);
  SetMapMode(dc, MM_ISOTROPIC);  // one scale: the smaller
  p = {5, 5};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 10);
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 3, 4, nullptr);
  p = {3, 4};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(SetMapMode(dc, 42), 0);
  DeleteDC(dc);
}

}  // namespace
}  // namespace zrv::gdi

namespace zrv::gdi {
namespace {

TEST(DrawObjects, TwentyFourBitDibSectionsKeepTheirLayout) {
  // 3 pixels of 3 bytes make rows of 9 bytes padded to 12; bottom-up, so the top row is last.
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = 3;
  bi.bmiHeader.biHeight = 2;
  bi.bmiHeader.biBitCount = 24;
  int32_t bits = 0;
  HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits);
  ASSERT_NE(bmp, 0);
  BITMAP bm;
  GetObjectA(bmp, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  EXPECT_EQ(bm.bmWidthBytes, 12);
  HandleTable& t = HandleTable::instance();
  uint8_t probe = 0;
  EXPECT_TRUE(t.read(bits + 23, &probe, 1));
  EXPECT_FALSE(t.read(bits + 24, &probe, 1));

  // What the caller writes, the drawing calls see.
  const uint8_t bgr[3] = {0x30, 0x20, 0x10};
  ASSERT_TRUE(t.write(bits + 12 + 3, bgr, 3));  // top row, pixel 1
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x10, 0x20, 0x30));
  // What they draw, the caller reads.
  SetPixel(dc, 2, 1, RGB(0xAA, 0xBB, 0xCC));
  uint8_t out[3] = {};
  ASSERT_TRUE(t.read(bits + 6, out, 3));  // bottom row, pixel 2
  EXPECT_EQ(out[0], 0xCC);
  EXPECT_EQ(out[1], 0xBB);
  EXPECT_EQ(out[2], 0xAA);
  // Blits out of it see the caller's bytes too.
  ASSERT_TRUE(t.write(bits, bgr, 3));  // bottom row, pixel 0
  HDC other = CreateCompatibleDC(0);
  HBITMAP copy = CreateBitmap(3, 2, 1, 32, nullptr);
  HGDIOBJ oldCopy = SelectObject(other, copy);
  BitBlt(other, 0, 0, 3, 2, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(other, 0, 1), RGB(0x10, 0x20, 0x30));
  SelectObject(other, oldCopy);
  DeleteObject(copy);
  DeleteDC(other);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_EQ(DeleteObject(bmp), TRUE);
  EXPECT_FALSE(t.read(bits, &probe, 1));
}

}  // namespace
}  // namespace zrv::gdi
