// The text functions on device contexts: font objects, metrics through the DC, text output with
// its alignment, background and clipping, formatted text, text into paths, and bad input. Pixel
// checks use non-antialiased fonts (quality 3), so every pixel is the text colour or untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <vector>
#include <string>

#include "platform/draw/Font.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Paint.h"
#include "tests/draw/DrawFixture.h"

namespace zrv::gdi {
namespace {

using testing::Canvas;
using testing::Selected;

constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kBack = RGB(0, 0, 255);

HFONT fontGdiMake(const char* face, int height, int escapement = 0, BYTE quality = NONANTIALIASED_QUALITY,
                  bool underline = false) {
  return CreateFontA(height, 0, escapement, 0, FW_NORMAL, 0, underline ? 1 : 0, 0, ANSI_CHARSET, 0, 0, quality, 0, face);
}

// The box around every pixel that is not the paper colour; empty (right < left) when none.
RECT fontGdiInk(const Canvas& c, int width, int height, COLORREF paper = kPaper) {
  RECT r{width, height, -1, -1};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (c.at(x, y) == paper) continue;
      r.left = std::min<LONG>(r.left, x);
      r.top = std::min<LONG>(r.top, y);
      r.right = std::max<LONG>(r.right, x);
      r.bottom = std::max<LONG>(r.bottom, y);
    }
  }
  return r;
}

int fontGdiCount(const Canvas& c, int width, int height, COLORREF colour) {
  int n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) n += c.at(x, y) == colour;
  return n;
}

TEST(FontGdi, FontObjectsCarryTheirRecordAndMetrics) {
  Canvas c(10, 10);
  TEXTMETRICA tm;
  // A fresh DC draws with the system font: a cell of 16 pixels.
  ASSERT_EQ(GetTextMetricsA(c.dc(), &tm), TRUE);
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmWeight, 700);
  char face[32];
  EXPECT_EQ(GetTextFaceA(c.dc(), sizeof face, face), 6);
  EXPECT_STREQ(face, "System");
  EXPECT_EQ(GetTextFaceA(c.dc(), 0, nullptr), 7);

  LOGFONTA lf;
  lf.lfHeight = -11;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  std::strcpy(lf.lfFaceName, "Tahoma");
  HFONT font = CreateFontIndirectA(&lf);
  ASSERT_NE(font, 0);
  EXPECT_EQ(GetObjectType(font), OBJ_FONT);
  LOGFONTA back;
  ASSERT_EQ(GetObjectA(font, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
  {
    Selected s(c.dc(), font);
    ASSERT_EQ(GetTextMetricsA(c.dc(), &tm), TRUE);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent, 11);
    EXPECT_EQ(tm.tmWeight, 700);
    EXPECT_EQ(tm.tmItalic, 255);
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    EXPECT_EQ(GetTextFaceA(c.dc(), sizeof face, face), 6);
    EXPECT_STREQ(face, "Tahoma");
    // Extents are the sums of the character widths, plus the DC's character extra.
    int widths[256];
    ASSERT_EQ(GetCharWidth32A(c.dc(), 0, 255, widths), TRUE);
    const char* text = "Gr\xFC\xDF" "e";
    SIZE size;
    ASSERT_EQ(GetTextExtentPoint32A(c.dc(), text, 5, &size), TRUE);
    int sum = 0;
    for (int i = 0; i < 5; ++i) sum += widths[static_cast<unsigned char>(text[i])];
    EXPECT_EQ(size.cx, sum);
    EXPECT_EQ(size.cy, 13);
    SetTextCharacterExtra(c.dc(), 2);
    ASSERT_EQ(GetTextExtentPoint32A(c.dc(), text, 5, &size), TRUE);
    EXPECT_EQ(size.cx, sum + 10);
    SetTextCharacterExtra(c.dc(), 0);
    ASSERT_EQ(GetCharWidth32A(c.dc(), 'a', 'c', widths), TRUE);
    EXPECT_EQ(widths[1], draw::FontEngine::shared().open([] {
      draw::FontRequest r;
      r.height = -11;
      r.weight = 700;
      r.italic = true;
      r.faceName = "Tahoma";
      return r;
    }())->advance('b'));
  }
  // Deselected and deleted: the DC is back on the system font.
  EXPECT_EQ(GetTextMetricsA(c.dc(), &tm), TRUE);
  EXPECT_EQ(tm.tmHeight, 16);
}

TEST(FontGdi, StockFonts) {
  Canvas c(4, 4);
  struct Case {
    int index;
    LONG height;
    const char* face;
  } cases[] = {{OEM_FIXED_FONT, 12, "Terminal"},     {ANSI_FIXED_FONT, 13, "Courier"},
               {ANSI_VAR_FONT, 13, "MS Sans Serif"}, {SYSTEM_FONT, 16, "System"},
               {DEVICE_DEFAULT_FONT, 16, "System"},  {SYSTEM_FIXED_FONT, 15, "Fixedsys"},
               {DEFAULT_GUI_FONT, 13, "MS Shell Dlg"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.face);
    HGDIOBJ old = SelectObject(c.dc(), GetStockObject(k.index));
    ASSERT_NE(old, 0);
    TEXTMETRICA tm;
    ASSERT_EQ(GetTextMetricsA(c.dc(), &tm), TRUE);
    EXPECT_EQ(tm.tmHeight, k.height);
    char face[32];
    GetTextFaceA(c.dc(), sizeof face, face);
    EXPECT_STREQ(face, k.face);
    if (k.index == ANSI_FIXED_FONT) EXPECT_EQ(tm.tmPitchAndFamily & 1, 0);  // fixed pitch
    SelectObject(c.dc(), old);
  }
}

TEST(FontGdi, BadInputAnswersFailure) {
  Canvas c(10, 10);
  SIZE size;
  TEXTMETRICA tm;
  int widths[4];
  RECT r{0, 0, 10, 10};
  HFONT font = fontGdiMake("Arial", -12);
  EXPECT_EQ(TextOutA(0, 0, 0, "a", 1), FALSE);
  EXPECT_EQ(TextOutA(font, 0, 0, "a", 1), FALSE);  // a font is no DC
  EXPECT_EQ(TextOutA(c.dc(), 0, 0, "a", -1), FALSE);
  EXPECT_EQ(TextOutA(c.dc(), 0, 0, nullptr, 3), FALSE);
  EXPECT_EQ(TextOutA(c.dc(), 0, 0, nullptr, 0), TRUE);
  EXPECT_EQ(GetTextExtentPoint32A(c.dc(), "a", 1, nullptr), FALSE);
  EXPECT_EQ(GetTextExtentPoint32A(c.dc(), "a", -2, &size), FALSE);
  EXPECT_EQ(GetTextMetricsA(c.dc(), nullptr), FALSE);
  EXPECT_EQ(GetTextMetricsA(12345, &tm), FALSE);
  EXPECT_EQ(GetCharWidth32A(c.dc(), 5, 4, widths), FALSE);
  EXPECT_EQ(GetCharWidth32A(c.dc(), 250, 300, widths), FALSE);
  EXPECT_EQ(DrawTextA(c.dc(), "a", 1, nullptr, 0), 0);
  EXPECT_EQ(DrawTextA(0, "a", 1, &r, 0), 0);
  EXPECT_EQ(CreateFontIndirectA(nullptr), 0);
  // A deleted font cannot be selected.
  EXPECT_EQ(DeleteObject(font), TRUE);
  EXPECT_EQ(SelectObject(c.dc(), font), 0);
  EXPECT_EQ(fontGdiCount(c, 10, 10, kPaper), 100);
}

TEST(FontGdi, TextOutKeepsToItsCellAndItsAlignment) {
  Canvas c(200, 60);
  Selected f(c.dc(), fontGdiMake("Arial", -20));
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextColor(c.dc(), kInk);
  SIZE size;
  GetTextExtentPoint32A(c.dc(), "Held", 4, &size);
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc(), &tm);
  struct Case {
    UINT align;
    int left, top;  // the cell's top-left corner for the reference point (100, 30)
  } cases[] = {
      {TA_LEFT | TA_TOP, 100, 30},
      {TA_RIGHT | TA_TOP, 100 - size.cx, 30},
      {TA_CENTER | TA_BASELINE, 100 - size.cx / 2, 30 - tm.tmAscent},
      {TA_LEFT | TA_BOTTOM, 100, 30 - tm.tmHeight},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.align);
    c.clear(kPaper);
    SetTextAlign(c.dc(), k.align);
    ASSERT_EQ(TextOutA(c.dc(), 100, 30, "Held", 4), TRUE);
    const RECT ink = fontGdiInk(c, 200, 60);
    EXPECT_GE(ink.left, k.left);
    EXPECT_GE(ink.top, k.top);
    EXPECT_LT(ink.right, k.left + size.cx);
    EXPECT_LT(ink.bottom, k.top + tm.tmHeight);
    EXPECT_GT(ink.right - ink.left, size.cx / 2);
    EXPECT_EQ(fontGdiCount(c, 200, 60, kInk) + fontGdiCount(c, 200, 60, kPaper), 200 * 60);
  }
  // Opaque: the whole cell takes the background colour, nothing beyond it.
  c.clear(kPaper);
  SetTextAlign(c.dc(), TA_LEFT | TA_TOP);
  SetBkMode(c.dc(), OPAQUE);
  SetBkColor(c.dc(), kBack);
  TextOutA(c.dc(), 10, 5, "Held", 4);
  EXPECT_EQ(fontGdiCount(c, 200, 60, kBack) + fontGdiCount(c, 200, 60, kInk), size.cx * tm.tmHeight);
  const RECT box = fontGdiInk(c, 200, 60);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 5);
  EXPECT_EQ(box.right, 10 + size.cx - 1);
  EXPECT_EQ(box.bottom, 5 + tm.tmHeight - 1);
}

TEST(FontGdi, UpdateCpMovesTheCurrentPosition) {
  Canvas c(200, 40);
  Selected f(c.dc(), fontGdiMake("Tahoma", -11));
  SIZE size;
  GetTextExtentPoint32A(c.dc(), "abc", 3, &size);
  SetTextAlign(c.dc(), TA_UPDATECP);
  MoveToEx(c.dc(), 7, 3, nullptr);
  EXPECT_EQ(TextOutA(c.dc(), 100, 100, "abc", 3), TRUE);
  POINT p;
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 7 + size.cx);
  EXPECT_EQ(p.y, 3);
  const RECT ink = fontGdiInk(c, 200, 40);
  EXPECT_GE(ink.left, 7);
  EXPECT_LE(ink.right, 7 + size.cx);  // a glyph may reach a pixel past its advance
}

TEST(FontGdi, ExtTextOutFillsAndClipsToItsRectangle) {
  Canvas c(120, 40);
  Selected f(c.dc(), fontGdiMake("Arial", -24));
  SetBkMode(c.dc(), TRANSPARENT);
  SetBkColor(c.dc(), kBack);
  RECT r{10, 10, 30, 20};
  ASSERT_EQ(ExtTextOutA(c.dc(), 5, 2, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWW", 4, nullptr), TRUE);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 10 && y < 20;
      if (!inside) EXPECT_EQ(c.at(x, y), kPaper) << x << "," << y;
      else EXPECT_NE(c.at(x, y), kPaper) << x << "," << y;
    }
  }
  EXPECT_GT(fontGdiCount(c, 120, 40, kInk), 0);
  // Advances given one by one replace the font's.
  c.clear(kPaper);
  const int dx[3] = {30, 30, 30};
  ExtTextOutA(c.dc(), 0, 0, 0, nullptr, "iii", 3, dx);
  const RECT ink = fontGdiInk(c, 120, 40);
  EXPECT_GE(ink.right, 60);
}

TEST(FontGdi, EscapementTurnsTheOutput) {
  Canvas c(100, 200);
  Selected f(c.dc(), fontGdiMake("Arial", -20, 900));
  SetBkMode(c.dc(), TRANSPARENT);
  SIZE size;
  GetTextExtentPoint32A(c.dc(), "Tilt", 4, &size);
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc(), &tm);
  TextOutA(c.dc(), 30, 150, "Tilt", 4);
  // A quarter turn: the text runs up from (30, 150), its cell to the right of the reference.
  const RECT ink = fontGdiInk(c, 100, 200);
  EXPECT_GE(ink.left, 30);
  EXPECT_LT(ink.right, 30 + tm.tmHeight);
  EXPECT_GE(ink.top, 150 - size.cx);
  EXPECT_LE(ink.bottom, 150);
  EXPECT_GT(ink.bottom - ink.top, size.cx / 2);
}

TEST(FontGdi, DrawTextMeasuresAndDrawsInItsRectangle) {
  Canvas c(200, 80);
  Selected f(c.dc(), fontGdiMake("Tahoma", -11));
  SetBkMode(c.dc(), TRANSPARENT);
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc(), &tm);
  SIZE size;
  GetTextExtentPoint32A(c.dc(), "Open", 4, &size);
  RECT r{10, 10, 10, 10};
  EXPECT_EQ(DrawTextA(c.dc(), "&Open", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  EXPECT_EQ(r.right, 10 + size.cx);
  EXPECT_EQ(r.bottom, 10 + tm.tmHeight);
  EXPECT_EQ(fontGdiCount(c, 200, 80, kPaper), 200 * 80);  // measuring draws nothing
  // Centred in a rectangle: the ink sits in the middle, the prefix underline below the "O".
  RECT box{0, 0, 200, 80};
  EXPECT_EQ(DrawTextA(c.dc(), "&Open", 5, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE), (80 - tm.tmHeight) / 2 + tm.tmHeight);
  RECT ink = fontGdiInk(c, 200, 80);
  const int left = (200 - size.cx) / 2, top = (80 - tm.tmHeight) / 2;
  EXPECT_GE(ink.left, left);
  EXPECT_LT(ink.right, left + size.cx);
  EXPECT_GE(ink.top, top);
  EXPECT_LT(ink.bottom, top + tm.tmHeight);
  EXPECT_GT(ink.bottom, top + tm.tmAscent);  // the underline is below the baseline
  // Clipped to the rectangle unless DT_NOCLIP.
  c.clear(kPaper);
  RECT small{20, 20, 30, 26};
  DrawTextA(c.dc(), "WWWWWW", -1, &small, DT_LEFT);
  ink = fontGdiInk(c, 200, 80);
  EXPECT_GE(ink.left, 20);
  EXPECT_LT(ink.right, 30);
  EXPECT_LT(ink.bottom, 26);
  c.clear(kPaper);
  DrawTextA(c.dc(), "WWWWWW", -1, &small, DT_LEFT | DT_NOCLIP);
  EXPECT_GT(fontGdiInk(c, 200, 80).right, 40);
}

TEST(FontGdi, TextGoesIntoAnOpenPath) {
  Canvas c(200, 60);
  Selected f(c.dc(), fontGdiMake("Arial", -40));
  SetBkMode(c.dc(), OPAQUE);
  ASSERT_EQ(BeginPath(c.dc()), TRUE);
  ASSERT_EQ(TextOutA(c.dc(), 10, 5, "HO", 2), TRUE);
  ASSERT_EQ(EndPath(c.dc()), TRUE);
  EXPECT_EQ(fontGdiCount(c, 200, 60, kPaper), 200 * 60);  // nothing drawn while recording
  Selected brush(c.dc(), CreateSolidBrush(kInk));
  Selected pen(c.dc(), CreatePen(PS_NULL, 0, 0));
  ASSERT_EQ(FillPath(c.dc()), TRUE);
  // The filled outlines cover about what the glyphs cover, and the O keeps its hole.
  Canvas drawn(200, 60);
  {
    Selected f2(drawn.dc(), fontGdiMake("Arial", -40));
    SetBkMode(drawn.dc(), TRANSPARENT);
    TextOutA(drawn.dc(), 10, 5, "HO", 2);
  }
  const int filled = fontGdiCount(c, 200, 60, kInk), glyphs = fontGdiCount(drawn, 200, 60, kInk);
  EXPECT_GT(filled, glyphs * 8 / 10);
  EXPECT_LT(filled, glyphs * 12 / 10);
  SIZE size;
  GetTextExtentPoint32A(c.dc(), "HO", 2, &size);
  const int32_t oCentre = 10 + size.cx - (size.cx - draw::FontEngine::shared().open([] {
    draw::FontRequest r;
    r.height = -40;
    r.faceName = "Arial";
    return r;
  }())->advance('H')) / 2;
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc(), &tm);
  EXPECT_EQ(c.at(oCentre, 5 + tm.tmAscent - 14), kPaper);
}

TEST(FontGdi, FaceListThroughTheCallback) {
  Canvas c(4, 4);
  struct Seen {
    std::set<std::string> names;
    int marlettCharset = -1;
    int calls = 0;
  } seen;
  auto collect = [](const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, intptr_t lParam) -> int {
    auto* s = reinterpret_cast<Seen*>(lParam);
    s->names.insert(lf->lfFaceName);
    if (std::string(lf->lfFaceName) == "Marlett") s->marlettCharset = tm->tmCharSet;
    EXPECT_EQ(type, TRUETYPE_FONTTYPE);
    ++s->calls;
    return 1;
  };
  EXPECT_EQ(EnumFontFamiliesA(c.dc(), nullptr, collect, reinterpret_cast<intptr_t>(&seen)), 1);
  EXPECT_TRUE(seen.names.count("Tahoma"));
  EXPECT_TRUE(seen.names.count("Times New Roman"));
  EXPECT_EQ(seen.marlettCharset, SYMBOL_CHARSET);
  seen.calls = 0;
  EXPECT_EQ(EnumFontFamiliesA(c.dc(), "arial", collect, reinterpret_cast<intptr_t>(&seen)), 1);
  EXPECT_EQ(seen.calls, 1);
  auto stop = [](const LOGFONTA*, const TEXTMETRICA*, DWORD, intptr_t lParam) -> int {
    ++*reinterpret_cast<int*>(lParam);
    return 0;
  };
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesA(c.dc(), nullptr, stop, reinterpret_cast<intptr_t>(&calls)), 0);
  EXPECT_EQ(calls, 1);
}

TEST(FontGdi, DrawStateDrawsText) {
  Canvas c(100, 30, GetSysColor(COLOR_BTNFACE));
  Selected f(c.dc(), fontGdiMake("Tahoma", -11));
  const char* text = "&Disabled";
  EXPECT_EQ(DrawStateA(c.dc(), 0, nullptr, reinterpret_cast<intptr_t>(text), 0, 5, 5, 0, 0, DST_PREFIXTEXT | DSS_DISABLED),
            TRUE);
  // Embossed: highlight and shadow colours, nothing else.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const int shadow = fontGdiCount(c, 100, 30, GetSysColor(COLOR_BTNSHADOW));
  const int light = fontGdiCount(c, 100, 30, GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_GT(shadow, 10);
  EXPECT_GT(light, 10);
  EXPECT_EQ(shadow + light + fontGdiCount(c, 100, 30, face), 100 * 30);
  c.clear(face);
  SetTextColor(c.dc(), RGB(200, 0, 0));
  EXPECT_EQ(DrawStateA(c.dc(), 0, nullptr, reinterpret_cast<intptr_t>(text), 4, 5, 5, 0, 0, DST_TEXT), TRUE);
  EXPECT_GT(fontGdiCount(c, 100, 30, RGB(200, 0, 0)), 5);
}

// The shift form of the blend against the division it replaces, for every colour, pixel and
// coverage value, through paintCoverage (its four-at-a-time path, its runs and its scalar tail).
// Pixel (x, y) lies under coverage (x + y) % 256 and holds x in one channel, so every column sees
// every coverage; each channel gets a different pair, so across the colours every channel sees
// every (colour, pixel, coverage) triple. Coverage 0 keeps the pixel (its unused byte too), 255
// writes the colour.
TEST(FontGdi, CoverageBlendEqualsRoundedDivisionForAllInputs) {
  for (uint32_t v = 0; v <= 255 * 255; ++v) ASSERT_EQ(draw::div255(v), (v + 127) / 255) << v;
  auto divide = [](uint32_t c, uint32_t o, uint32_t a) { return (c * a + o * (255 - a) + 127) / 255; };
  Canvas canvas(256, 256);
  auto dc = draw::dcFrom(canvas.dc());
  draw::Surface& s = canvas.surface();
  std::vector<uint8_t> coverage(256 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) coverage[static_cast<size_t>(y * 256 + x)] = static_cast<uint8_t>((x + y) & 255);
  // Rows of glyph size (4 at a time plus a tail of 3) for every colour; tails of 1 and 2 and long
  // rows (runs of 8 into the same kernel) for some.
  for (int width : {7, 5, 6, 256}) {
    int wrong = 0;
    for (uint32_t c = 0; c < 256; c += width == 7 ? 1 : 15) {
      const draw::Pixel colour = c << 16 | (255 - c) << 8 | (c ^ 0x5A);
      for (int y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) s.row(y)[x] = 0x7F000000u | x << 16 | c << 8 | (x ^ 0xA5);
      for (int x0 = 0; x0 < 256; x0 += width) {
        const int w = std::min(width, 256 - x0);
        draw::paintCoverage(*dc, x0, 0, coverage.data() + x0, w, 256, 256, colour);
      }
      for (int y = 0; y < 256; ++y) {
        const draw::Pixel* row = s.row(y);
        for (uint32_t x = 0; x < 256; ++x) {
          const uint32_t a = (x + static_cast<uint32_t>(y)) & 255;
          const draw::Pixel under = 0x7F000000u | x << 16 | c << 8 | (x ^ 0xA5);
          const draw::Pixel want = a == 0     ? under
                                   : a == 255 ? colour
                                              : divide(c, x, a) << 16 | divide(255 - c, c, a) << 8 |
                                                    divide(c ^ 0x5A, x ^ 0xA5, a);
          wrong += row[x] != want;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << width;
  }
}

// Antialiased text under each kind of clip (a region of two boxes, a clip rectangle, a device
// clip as a window's DC has) is exactly the unclipped text inside the clip and untouched outside;
// TextOut and DrawText alike.
TEST(FontGdi, AntialiasedTextKeepsToTheClip) {
  constexpr int kW = 160, kH = 40;
  constexpr COLORREF kGround = RGB(40, 180, 90);
  auto inA = [](int x, int y) { return x >= 5 && x < 40 && y >= 3 && y < 25; };
  auto inB = [](int x, int y) { return x >= 60 && x < 150 && y >= 12 && y < 38; };
  auto inRect = [](int x, int y) { return x >= 17 && x < 101 && y >= 9 && y < 30; };
  struct Case {
    const char* name;
    std::function<void(HDC)> clip;
    std::function<bool(int, int)> inside;
  };
  const Case cases[] = {
      {"region",
       [](HDC dc) {
         HRGN a = CreateRectRgn(5, 3, 40, 25), b = CreateRectRgn(60, 12, 150, 38);
         CombineRgn(a, a, b, RGN_OR);
         SelectClipRgn(dc, a);
         DeleteObject(a);
         DeleteObject(b);
       },
       [&](int x, int y) { return inA(x, y) || inB(x, y); }},
      {"rectangle", [](HDC dc) { IntersectClipRect(dc, 17, 9, 101, 30); }, inRect},
      {"device clip",
       [](HDC dc) {
         draw::Region r = draw::Region::combine(draw::Region({5, 3, 40, 25}), draw::Region({60, 12, 150, 38}),
                                                draw::Region::Op::Or);
         draw::dcFrom(dc)->deviceClip = r;
       },
       [&](int x, int y) { return inA(x, y) || inB(x, y); }},
  };
  auto draw = [](HDC dc, bool drawText) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(250, 20, 120));
    if (drawText) {
      RECT r{0, 0, kW, kH};
      DrawTextA(dc, "Wavy ribbons", -1, &r, DT_SINGLELINE);
    } else {
      TextOutA(dc, 2, 4, "Wavy ribbons", 12);
    }
  };
  for (bool drawText : {false, true}) {
    Canvas whole(kW, kH, kGround);
    Selected wf(whole.dc(), fontGdiMake("Arial", -28, 0, ANTIALIASED_QUALITY));
    draw(whole.dc(), drawText);
    int blended = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) blended += whole.at(x, y) != kGround && whole.at(x, y) != RGB(250, 20, 120);
    ASSERT_GT(blended, 20);  // the font really is antialiased
    for (const Case& k : cases) {
      Canvas c(kW, kH, kGround);
      Selected f(c.dc(), fontGdiMake("Arial", -28, 0, ANTIALIASED_QUALITY));
      k.clip(c.dc());
      draw(c.dc(), drawText);
      int wrong = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) wrong += c.at(x, y) != (k.inside(x, y) ? whole.at(x, y) : kGround);
      EXPECT_EQ(wrong, 0) << k.name << (drawText ? " DrawText" : " TextOut");
    }
  }
}

}  // namespace
}  // namespace zrv::gdi
