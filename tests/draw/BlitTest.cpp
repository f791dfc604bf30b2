#include <gtest/gtest.h>

#include <vector>

#include "platform/HandleTable.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Surface.h"
#include "tests/draw/DrawFixture.h"

namespace zrv::gdi {
namespace {

using testing::Canvas;
using testing::Selected;
using Picture = std::vector<std::string>;

// The truth table of a raster operation evaluated bit by bit, independently of the kernels.
uint32_t referenceRop(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int bit = 0; bit < 24; ++bit) {
    const unsigned index = ((p >> bit) & 1) << 2 | ((s >> bit) & 1) << 1 | ((d >> bit) & 1);
    out |= ((rop >> index) & 1u) << bit;
  }
  return out;
}

TEST(DrawBlit, EveryRasterOperationFollowsItsTruthTable) {
  const COLORREF pattern = RGB(0x3C, 0xA5, 0x0F), source = RGB(0x55, 0xF0, 0x99), dest = RGB(0xC3, 0x0F, 0x66);
  Canvas src(3, 2, source);
  Canvas dst(3, 2, dest);
  Selected brush(dst.dc(), CreateSolidBrush(pattern));
  for (int rop = 0; rop < 256; ++rop) {
    dst.clear(dest);
    // The low word of a raster operation code is not looked at.
    ASSERT_EQ(BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, static_cast<DWORD>(rop) << 16 | 0x1234), TRUE);
    const uint32_t expected = referenceRop(static_cast<uint8_t>(rop), pattern, source, dest);
    ASSERT_EQ(dst.at(1, 1), expected) << "rop " << rop;
    ASSERT_EQ(dst.at(2, 1), dest) << "rop " << rop;
  }
  // The named codes are the operations their names say.
  struct Named {
    DWORD rop;
    uint32_t expected;
  } named[] = {{SRCCOPY, source},           {SRCPAINT, source | dest},   {SRCAND, source & dest},
               {SRCINVERT, source ^ dest},  {SRCERASE, source & ~dest},  {NOTSRCCOPY, ~source},
               {NOTSRCERASE, ~(source | dest)}, {MERGECOPY, source & pattern}, {MERGEPAINT, ~source | dest},
               {PATCOPY, pattern},          {PATINVERT, pattern ^ dest}, {DSTINVERT, ~dest},
               {BLACKNESS, 0},              {WHITENESS, 0xFFFFFF},       {PATPAINT, pattern | ~source | dest}};
  for (const Named& n : named) {
    dst.clear(dest);
    BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, n.rop);
    EXPECT_EQ(dst.at(0, 0), n.expected & 0xFFFFFF) << std::hex << n.rop;
  }
}

TEST(DrawBlit, PatternBrushesRepeatFromTheBrushOrigin) {
  // A 2x2 monochrome checker: white pixels take the background colour, black the text colour.
  const uint8_t rows[4] = {0x40, 0, 0x80, 0};  // 01, 10 (bit set = white; rows of 16 bits)
  HBITMAP bits = CreateBitmap(2, 2, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(bits);
  DeleteObject(bits);  // the brush keeps its own copy
  Canvas canvas(5, 2);
  canvas.name(RGB(255, 0, 0), 'r');
  SetTextColor(canvas.dc(), RGB(0, 0, 0));
  SetBkColor(canvas.dc(), RGB(255, 0, 0));
  RECT r{0, 0, 5, 2};
  FillRect(canvas.dc(), &r, brush);
  EXPECT_EQ(canvas.picture(), (Picture{"#r#r#", "r#r#r"}));
  SetBrushOrgEx(canvas.dc(), 1, 0, nullptr);
  FillRect(canvas.dc(), &r, brush);
  EXPECT_EQ(canvas.picture(), (Picture{"r#r#r", "#r#r#"}));
  DeleteObject(brush);

  // Hatches on a transparent background paint only their lines.
  Canvas hatch(8, 8);
  SetBkMode(hatch.dc(), TRANSPARENT);
  SelectObject(hatch.dc(), GetStockObject(NULL_PEN));
  Selected h(hatch.dc(), CreateHatchBrush(HS_HORIZONTAL, 0));
  Rectangle(hatch.dc(), 0, 0, 9, 9);
  int black = 0;
  for (const auto& row : hatch.picture()) black += static_cast<int>(std::count(row.begin(), row.end(), '#'));
  EXPECT_EQ(black, 8);
}

TEST(DrawBlit, OverlappingCopiesOnOneSurface) {
  Canvas canvas(6, 1);
  for (int x = 0; x < 6; ++x) canvas.set(x, 0, RGB(x, 0, 0));
  BitBlt(canvas.dc(), 1, 0, 4, 1, canvas.dc(), 0, 0, SRCCOPY);
  for (int x = 1; x < 5; ++x) EXPECT_EQ(canvas.at(x, 0), RGB(x - 1, 0, 0));
  Canvas column(1, 6);
  for (int y = 0; y < 6; ++y) column.set(0, y, RGB(y, 0, 0));
  BitBlt(column.dc(), 0, 2, 1, 4, column.dc(), 0, 0, SRCINVERT);  // each row with the one two above
  for (int y = 2; y < 6; ++y) EXPECT_EQ(column.at(0, y), RGB(y ^ (y - 2), 0, 0)) << y;
}

// Two surfaces that are views of one memory (here: the second starts two rows into the first)
// copy as if the source were read first, straight and stretched.
TEST(DrawBlit, OverlappingCopiesBetweenTwoViewsOfOneMemory) {
  struct Case {
    const char* what;
    bool stretch;
  } cases[] = {{"same size", false}, {"stretched", true}};
  for (const Case& c : cases) {
    std::vector<draw::Pixel> memory(8 * 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) memory[static_cast<size_t>(y * 8 + x)] = draw::pixelFromColor(RGB(y, x, 0));
    const std::vector<draw::Pixel> before = memory;
    auto whole = draw::Surface::wrap(memory.data(), 8, 16, 8 * 4, false);
    auto lower = draw::Surface::wrap(memory.data() + 2 * 8, 8, 14, 8 * 4, false);
    ASSERT_TRUE(whole && lower);
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    HBITMAP ba = draw::createBitmapFromSurface(whole), bb = draw::createBitmapFromSurface(lower);
    HGDIOBJ oa = SelectObject(a, ba), ob = SelectObject(b, bb);
    // Rows 0-9 of the lower view (memory rows 2-11) to rows 4-13 of the whole.
    if (c.stretch) StretchBlt(a, 0, 4, 8, 10, b, 0, 0, 4, 10, SRCCOPY);  // each source column twice
    else BitBlt(a, 0, 4, 8, 10, b, 0, 0, SRCCOPY);
    for (int y = 4; y < 14; ++y)
      for (int x = 0; x < 8; ++x) {
        const int sx = c.stretch ? x / 2 : x;
        ASSERT_EQ(memory[static_cast<size_t>(y * 8 + x)], before[static_cast<size_t>((y - 2) * 8 + sx)])
            << c.what << " at " << x << "," << y;
      }
    EXPECT_EQ(memory[3 * 8], before[3 * 8]) << "rows above the copy stay";
    SelectObject(a, oa);
    SelectObject(b, ob);
    DeleteDC(a);
    DeleteDC(b);
    DeleteObject(ba);
    DeleteObject(bb);
  }
}

TEST(DrawBlit, StretchAndMirror) {
  Canvas src(2, 2);
  src.set(0, 0, RGB(255, 0, 0));
  src.set(1, 1, RGB(0, 0, 0));
  Canvas dst(4, 4);
  dst.name(RGB(255, 0, 0), 'r');
  StretchBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.picture(), (Picture{"rr..", "rr..", "..##", "..##"}));
  // A negative destination width mirrors, counting back from x.
  StretchBlt(dst.dc(), 3, 0, -4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.picture(), (Picture{"..rr", "..rr", "##..", "##.."}));
  // Shrinking takes the pixel at (or just past) the centre of each block: of rows 1 and 2
  // ("..rr", "##.."), row 2, and of its columns 1 and 3.
  Canvas small(2, 1, RGB(0, 0, 255));
  StretchBlt(small.dc(), 0, 0, 2, 1, dst.dc(), 0, 1, 4, 2, SRCCOPY);
  EXPECT_EQ(small.at(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(small.at(1, 0), RGB(255, 255, 255));
}

TEST(DrawBlit, TransparentCopyLeavesTheKeyColourOut) {
  const COLORREF magenta = RGB(255, 0, 255);
  Canvas src(3, 1, magenta);
  src.set(1, 0, RGB(0, 0, 0));
  Canvas dst(6, 2, RGB(0, 255, 0));
  dst.name(RGB(0, 255, 0), 'g');
  EXPECT_EQ(TransparentBlt(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, 3, 1, magenta), TRUE);
  EXPECT_EQ(dst.picture()[0], "g#gggg");
  // Stretched to twice the size.
  EXPECT_EQ(TransparentBlt(dst.dc(), 0, 0, 6, 2, src.dc(), 0, 0, 3, 1, magenta), TRUE);
  EXPECT_EQ(dst.picture(), (Picture{"g###gg", "gg##gg"}));
  EXPECT_EQ(TransparentBlt(dst.dc(), 0, 0, -3, 1, src.dc(), 0, 0, 3, 1, magenta), FALSE);
}

TEST(DrawBlit, GradientEndColumns) {
  TRIVERTEX v[2] = {{0, 0, 0x0000, 0x0000, 0x0000, 0}, {10, 2, 0xFF00, 0x8000, 0x0000, 0}};
  GRADIENT_RECT r{0, 1};
  Canvas canvas(12, 3);
  EXPECT_EQ(GradientFill(canvas.dc(), v, 2, &r, 1, GRADIENT_FILL_RECT_H), TRUE);
  EXPECT_EQ(canvas.at(0, 0), RGB(0, 0, 0));
  // The last drawn column is one step (a tenth) short of the second colour.
  EXPECT_EQ(canvas.at(9, 1), RGB(229, 115, 0));
  EXPECT_EQ(canvas.at(10, 0), RGB(255, 255, 255));
  EXPECT_EQ(canvas.at(0, 2), RGB(255, 255, 255));

  // Vertical, as the gradient helpers call it: vertices one past the inclusive corner.
  TRIVERTEX w[2] = {{0, 0, 0xFF00, 0xFF00, 0xFF00, 0}, {10, 10, 0x0000, 0x0000, 0x0000, 0}};
  Canvas square(10, 10, RGB(1, 2, 3));
  GradientFill(square.dc(), w, 2, &r, 1, GRADIENT_FILL_RECT_V);
  EXPECT_EQ(square.at(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(square.at(9, 0), RGB(255, 255, 255));
  EXPECT_EQ(square.at(0, 9), RGB(25, 25, 25));
  for (int y = 1; y < 10; ++y) EXPECT_LT(square.at(0, y) & 0xFF, square.at(0, y - 1) & 0xFF);

  // Indices outside the vertices fail.
  GRADIENT_RECT bad{0, 2};
  EXPECT_EQ(GradientFill(canvas.dc(), v, 2, &bad, 1, GRADIENT_FILL_RECT_H), FALSE);
  GRADIENT_TRIANGLE tri{0, 1, 5};
  EXPECT_EQ(GradientFill(canvas.dc(), v, 2, &tri, 1, GRADIENT_FILL_TRIANGLE), FALSE);
}

TEST(DrawBlit, MonochromeAndColourMeet) {
  // Colour to monochrome: the source's background colour becomes white, the rest black.
  Canvas colour(3, 1, RGB(10, 20, 30));
  colour.set(1, 0, RGB(255, 0, 255));
  HDC mdc = CreateCompatibleDC(0);
  HBITMAP mono = CreateCompatibleBitmap(mdc, 3, 1);
  HGDIOBJ old = SelectObject(mdc, mono);
  SetBkColor(colour.dc(), RGB(255, 0, 255));
  BitBlt(mdc, 0, 0, 3, 1, colour.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mdc, 1, 0), RGB(255, 255, 255));
  // Monochrome to colour: black takes the text colour, white the background colour.
  Canvas back(3, 1);
  SetTextColor(back.dc(), RGB(0, 0, 200));
  SetBkColor(back.dc(), RGB(0, 200, 0));
  BitBlt(back.dc(), 0, 0, 3, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(back.at(0, 0), RGB(0, 0, 200));
  EXPECT_EQ(back.at(1, 0), RGB(0, 200, 0));
  // Drawing on a monochrome bitmap keeps it black and white.
  SetPixel(mdc, 2, 0, RGB(200, 200, 200));
  EXPECT_EQ(GetPixel(mdc, 2, 0), RGB(255, 255, 255));
  SelectObject(mdc, old);
  DeleteObject(mono);
  DeleteDC(mdc);
}

TEST(DrawBlit, DeviceIndependentRowsInAndOut) {
  // Two rows of 8-bit palette pixels, bottom row first.
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = 3;
  bi.bmiHeader.biHeight = 2;
  bi.bmiHeader.biBitCount = 8;
  bi.bmiHeader.biClrUsed = 2;
  bi.bmiColors[0] = {0, 0, 255, 0};  // red
  bi.bmiColors[1] = {255, 0, 0, 0};  // blue
  const uint8_t rows[8] = {0, 1, 0, 0, 1, 1, 0, 0};
  Canvas canvas(4, 3);
  EXPECT_EQ(SetDIBitsToDevice(canvas.dc(), 1, 1, 3, 2, 0, 0, 0, 2, rows, &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(canvas.at(1, 2), RGB(255, 0, 0));  // bottom row: red blue red
  EXPECT_EQ(canvas.at(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(canvas.at(1, 1), RGB(0, 0, 255));  // top row: blue blue red
  EXPECT_EQ(canvas.at(3, 1), RGB(255, 0, 0));
  EXPECT_EQ(canvas.at(0, 0), RGB(255, 255, 255));

  // Back out as 24-bit rows, top-down.
  BITMAPINFO out;
  out.bmiHeader.biWidth = 4;
  out.bmiHeader.biHeight = -3;
  out.bmiHeader.biBitCount = 24;
  std::vector<uint8_t> bytes(12 * 3, 0xEE);
  EXPECT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 3, bytes.data(), &out, DIB_RGB_COLORS), 3);
  EXPECT_EQ(bytes[12 + 3 * 1 + 0], 255);  // row 1, pixel 1: blue
  EXPECT_EQ(bytes[12 + 3 * 1 + 2], 0);
  EXPECT_EQ(bytes[24 + 3 * 1 + 2], 255);  // row 2, pixel 1: red

  // Stretched from the bitmap.
  Canvas big(6, 4);
  StretchDIBits(big.dc(), 0, 0, 6, 4, 0, 0, 3, 2, rows, &bi, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(big.at(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(big.at(5, 3), RGB(255, 0, 0));
  EXPECT_EQ(SetDIBitsToDevice(canvas.dc(), 0, 0, 3, 2, 0, 0, 0, 2, nullptr, &bi, DIB_RGB_COLORS), 0);

  // On a monochrome bitmap the rows become black and white.
  HDC mono = CreateCompatibleDC(0);
  HBITMAP mbmp = CreateCompatibleBitmap(mono, 3, 2);
  HGDIOBJ oldMono = SelectObject(mono, mbmp);
  bi.bmiColors[1] = {200, 200, 200, 0};
  SetDIBitsToDevice(mono, 0, 0, 3, 2, 0, 0, 0, 2, rows, &bi, DIB_RGB_COLORS);
  EXPECT_EQ(GetPixel(mono, 0, 0), RGB(255, 255, 255));  // light grey
  EXPECT_EQ(GetPixel(mono, 2, 0), RGB(0, 0, 0));        // red
  SelectObject(mono, oldMono);
  DeleteObject(mbmp);
  DeleteDC(mono);
}

TEST(DrawBlit, ClipRegionsLimitDrawing) {
  Canvas canvas(6, 3);
  HRGN clip = CreateRectRgn(1, 0, 3, 3);
  EXPECT_EQ(SelectClipRgn(canvas.dc(), clip), SIMPLEREGION);
  DeleteObject(clip);  // the DC keeps a copy
  PatBlt(canvas.dc(), 0, 0, 6, 3, BLACKNESS);
  EXPECT_EQ(canvas.picture()[1], ".##...");
  ExcludeClipRect(canvas.dc(), 2, 1, 3, 2);
  canvas.clear(RGB(255, 255, 255));
  PatBlt(canvas.dc(), 0, 0, 6, 3, BLACKNESS);
  EXPECT_EQ(canvas.picture(), (Picture{".##...", ".#....", ".##..."}));
  RECT box;
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.right, 3);
  SelectClipRgn(canvas.dc(), 0);
  canvas.clear(RGB(255, 255, 255));
  PatBlt(canvas.dc(), 0, 0, 6, 3, BLACKNESS);
  EXPECT_EQ(canvas.picture()[1], "######");
}

}  // namespace
}  // namespace zrv::gdi

namespace zrv::gdi {
namespace {

// A block transfer into a 24-bit DIB section converts only the rows it covers: the rest of the
// caller's bytes stay exactly as the caller left them, and what the copy wrote reads back.
TEST(DrawBlit, TransfersIntoA24BitSectionTouchOnlyTheirRows) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 7;
  info.bmiHeader.biHeight = 6;  // bottom-up
  info.bmiHeader.biBitCount = 24;
  HDC dc = CreateCompatibleDC(0);
  int32_t bits = 0;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits);
  ASSERT_NE(section, 0);
  HGDIOBJ old = SelectObject(dc, section);
  const size_t stride = 24;  // 7 x 3 bytes, padded to 4
  std::vector<uint8_t> pattern(stride * 6);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 1);
  ASSERT_TRUE(HandleTable::instance().write(bits, pattern.data(), pattern.size()));

  HDC sourceDC = CreateCompatibleDC(0);
  BITMAPINFO sourceInfo{};
  sourceInfo.bmiHeader.biWidth = 3;
  sourceInfo.bmiHeader.biHeight = -2;
  sourceInfo.bmiHeader.biBitCount = 32;
  int32_t sourceBits = 0;
  HBITMAP sourceSection = CreateDIBSection(sourceDC, &sourceInfo, DIB_RGB_COLORS, &sourceBits);
  const uint32_t red[6] = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000};
  HandleTable::instance().write(sourceBits, red, sizeof red);
  HGDIOBJ oldSource = SelectObject(sourceDC, sourceSection);
  ASSERT_TRUE(BitBlt(dc, 2, 1, 3, 2, sourceDC, 0, 0, SRCCOPY));

  std::vector<uint8_t> after(pattern.size());
  ASSERT_TRUE(HandleTable::instance().read(bits, after.data(), after.size()));
  for (size_t row = 0; row < 6; ++row)
    for (size_t x = 0; x < stride; ++x) {
      const size_t topRow = 5 - row;  // bottom-up rows
      const size_t pixel = x / 3;
      const bool copied = (topRow == 1 || topRow == 2) && pixel >= 2 && pixel <= 4 && x < 21;
      const uint8_t expected = copied ? (x % 3 == 2 ? 0xFF : 0) : pattern[row * stride + x];
      EXPECT_EQ(after[row * stride + x], expected) << "row " << topRow << " byte " << x;
    }
  SelectObject(sourceDC, oldSource);
  DeleteObject(sourceSection);
  DeleteDC(sourceDC);
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
}

}  // namespace
}  // namespace zrv::gdi
