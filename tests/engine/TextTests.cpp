// Text in images: the built-in dot font, bitmap fonts of glyph images and platform text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/Resource.h"
#include "platform/draw/Gdi.h"
#include "tests/engine/RasterImages.h"

namespace zrv::nerrix {
namespace {

using enginetest::drawn;

TEST(DotFont, AdvancesAndTheUnknownAndUmlautGlyphs) {
  RESOURCE r(64, 64, "r");
  EXPECT_EQ(r.PRINTCHAR(10, 10, '1', 0xFFFFFFFFu, 100), 18);
  EXPECT_EQ(r.PRINTCHAR(10, 10, 'l', 0xFFFFFFFFu, 100), 12);
  EXPECT_EQ(r.PRINTCHAR(0, 0, ' ', 0xFFFFFFFFu, 100), 5) << "space: minimum width 3 -> trunc(3 x 1.6 + 0.8)";
  // A byte without a glyph draws the box; the same box for every such byte.
  RESOURCE a(16, 32, "a"), b(16, 32, "b");
  a.PRINTCHAR(2, 2, '@', 0xFFFFFFFFu, 100);
  b.PRINTCHAR(2, 2, '\x7F', 0xFFFFFFFFu, 100);
  EXPECT_EQ(enginetest::pixels(a), enginetest::pixels(b));
  EXPECT_FALSE(drawn(a).empty());
  // An umlaut is its letter with two dots above: ä = a plus the dots, one cell above the lowered a.
  RESOURCE plain(16, 32, "p"), umlaut(16, 32, "u");
  plain.PRINTCHAR(0, 8, 'a', 0xFFFFFFFFu, 100);
  umlaut.PRINTCHAR(0, 8, '\xE4', 0xFFFFFFFFu, 100);
  auto extra = drawn(umlaut);
  for (const auto& spot : drawn(plain)) extra.erase(spot);
  // a lowered by trunc(3.2) = 3 to y = 11, t = 2.56: dots at y = trunc(11 - 1.28) = 9, x = 2 and 5.
  EXPECT_EQ(extra, (std::set<enginetest::Spot>{{2, 9}, {5, 9}}));
}

TEST(DotFont, TableAsPicture) {
  // Every byte from 0x20 to 0xFF in rows of 16, size 200, written for a look.
  RESOURCE r(16 * 20, 14 * 36, "table");
  r.FILL(0xFF000000u, 0, 0, 255);
  for (int c = 0x20; c <= 0xFF; ++c) {
    const int i = c - 0x20;
    r.PRINTCHAR((i % 16) * 20 + 2, (i / 16) * 36 + 6, static_cast<char>(c), 0xFFFFFFFFu, 200);
  }
  r.PRINT(2, 13 * 36 + 4, "Hallo 123", 0xFFFFFF00u, 100);
  enginetest::writePicture(r, "zrv-engine-dotfont.png");
}

// A glyph image of w x h pixels with the background 0xFF00FF and the given columns drawn.
RESOURCE glyph(const char* name, int32_t w, int32_t h, std::vector<int> columns) {
  RESOURCE g(w, h, name);
  g.FILL(0xFF00FFu, 0, 0, 255);
  for (int c : columns) g.LINE(c, 0, c, h - 1, 0xFF112233u, 0, 0, 255);
  return g;
}

TEST(BitmapFont, FontSetFindsTheLastUsedColumn) {
  struct Case {
    std::vector<int> columns;
    bool proportional;
    int32_t last;
  };
  for (const Case& c : std::vector<Case>{{{0, 2}, true, 2}, {{0, 2}, false, 5}, {{}, true, -1}, {{0}, true, 0}}) {
    RESOURCE g = glyph("A", 6, 4, c.columns);
    g.FONTSET(3, c.proportional);
    EXPECT_EQ(static_cast<int32_t>(g.param1), c.last) << c.columns.size() << c.proportional;
    EXPECT_EQ(g.param2, 3u);
    EXPECT_EQ(g.pixelCount, 24);
  }
  RESOURCE font;
  font.ADD(glyph("A", 6, 4, {1}));
  font.ADD(glyph("B", 7, 4, {6}));
  font.FONTSET(2, 5, true);
  EXPECT_EQ(font.param2, 2u);
  EXPECT_EQ(font.pixelCount, 5);
  EXPECT_EQ(font.GET("A").param1, 1u);
  EXPECT_EQ(font.GET("A").param2, 2u);
  EXPECT_EQ(font.GET("B").pixelCount, 28);
}

// Glyphs A (advance 5) and B (advance 6), heights 8 and 10, h = 1.
RESOURCE sampleFont() {
  RESOURCE font;
  font.ADD(glyph("A", 5, 8, {0, 4}));
  font.ADD(glyph("B", 6, 10, {0, 5}));
  font.FONTSET(1, false);
  return font;
}

TEST(BitmapFont, WidthHeightSpacesAndLines) {
  RESOURCE font = sampleFont();
  RESOURCE r;
  EXPECT_EQ(r.FONTWIDTH(font, "AB", 100), 13);
  EXPECT_EQ(r.FONTWIDTH(font, "AB", 200), 10 + 1 + 12 + 1);
  EXPECT_EQ(r.FONTWIDTH(font, "A?A", 100), 12) << "no glyph: skipped without advancing";
  EXPECT_EQ(r.FONTWIDTH(font, "AB\nA", 100), 13);
  EXPECT_EQ(r.FONTHEIGHT(font, "AB", 100), 10);
  EXPECT_EQ(r.FONTHEIGHT(font, "B\nA", 100), 8);
  EXPECT_EQ(r.FONTHEIGHT(font, "AB\n", 100), 0);
  font.param2 = 2;
  EXPECT_EQ(r.FONTWIDTH(font, " ", 100), 9);
  font.param2 = 0;
  EXPECT_EQ(r.FONTWIDTH(font, " ", 100), 3);
}

TEST(BitmapFont, HitsAndPositions) {
  RESOURCE font = sampleFont();
  RESOURCE r;
  // "AB" at (10, 20): A spans 10..16 (after it x = 16), B 16..23.
  EXPECT_EQ(r.FONTGETCHAR(font, 10, 20, "AB", 100, 11, 22), 0);
  EXPECT_EQ(r.FONTGETCHAR(font, 10, 20, "AB", 100, 14, 22), 1);
  EXPECT_EQ(r.FONTGETCHAR(font, 10, 20, "AB", 100, 21, 22), 2);
  EXPECT_EQ(r.FONTGETCHAR(font, 10, 20, "AB", 100, 40, 22), -1);
  EXPECT_EQ(r.FONTGETCHAR(font, 10, 20, "AB", 100, 11, 5), -1);
  int32_t x = -1, y = -1;
  r.FONTGETPOS(font, 10, 20, "AB\nB", 100, 1, x, y);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 20);
  r.FONTGETPOS(font, 10, 20, "AB\nB", 100, 4, x, y);
  EXPECT_EQ(x, 17);
  EXPECT_EQ(y, 20 + 10 + 1);
  x = y = -7;
  r.FONTGETPOS(font, 10, 20, "AB", 100, 3, x, y);
  r.FONTGETPOS(font, 10, 20, "AB", 100, -1, x, y);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);
}

TEST(BitmapFont, PrintCopiesGlyphsWithoutTheKeyColour) {
  RESOURCE font = sampleFont();
  RESOURCE r(40, 20, "r");
  r.PRINT(font, 2, 3, "AB", 100, 128);
  std::set<enginetest::Spot> expected;
  for (int y = 3; y < 11; ++y) {
    expected.insert({2, y});
    expected.insert({6, y});
  }
  for (int y = 3; y < 13; ++y) {
    expected.insert({8, y});
    expected.insert({13, y});
  }
  EXPECT_EQ(drawn(r), expected);
  EXPECT_EQ(r.PIXEL(2, 3) & 0xFFFFFFu, 0x112233u);
  RESOURCE big(40, 30, "big");
  big.PRINT(font, 0, 0, "A", 200, 255);
  EXPECT_EQ(big.PIXEL(0, 15) & 0xFFFFFFu, 0x112233u);
  EXPECT_EQ(big.PIXEL(5, 5), 0u);
  EXPECT_EQ(big.PIXEL(9, 0) & 0xFFFFFFu, 0x112233u);
}

// The bounding box of pixels that changed from 0.
struct Box {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};
Box boxOf(const RESOURCE& r) {
  Box b;
  for (const auto& [x, y] : drawn(r)) {
    b.x1 = std::min(b.x1, x);
    b.y1 = std::min(b.y1, y);
    b.x2 = std::max(b.x2, x);
    b.y2 = std::max(b.y2, y);
  }
  return b;
}

TEST(PlatformText, AlignmentAnglesAndOutlines) {
  auto draw = [](int32_t align, int32_t outline, int32_t angle) {
    RESOURCE r(200, 120, "t");
    r.TEXTOUT(100, 60, "Hello", 0x0000FF, "Arial", 16, align, false, false, outline, 0xFF0000, angle, 0);
    return r;
  };
  const Box left = boxOf(draw(4, 0, 0)), right = boxOf(draw(2 | 4, 0, 0)), centre = boxOf(draw(1 | 4, 0, 0));
  ASSERT_GE(left.x2, 0);
  EXPECT_GE(left.x1, 100);
  EXPECT_LE(left.x1, 103);
  EXPECT_LE(right.x2, 100);
  EXPECT_GE(right.x2, 95);
  EXPECT_LT(centre.x1, 100);
  EXPECT_GT(centre.x2, 100);
  EXPECT_GE(left.y1, 60) << "top alignment";
  EXPECT_LE(boxOf(draw(8, 0, 0)).y2, 60) << "bottom alignment";
  EXPECT_EQ(boxOf(draw(3 | 4, 0, 0)).x1, left.x1) << "horizontal 3 is placed as left";
  // Turned by 90 degrees the text runs upwards from (100, 60).
  const Box turned = boxOf(draw(4, 0, 90));
  EXPECT_GT(turned.y2 - turned.y1, turned.x2 - turned.x1);
  EXPECT_LE(turned.y2, 62);
  // Outlines widen the text by a pixel each side; outline 1 leaves no pen or brush selected.
  const Box thick = boxOf(draw(4, 3, 0));
  EXPECT_EQ(thick.x1, left.x1 - 1);
  EXPECT_EQ(thick.x2, left.x2 + 1);
  RESOURCE one = draw(4, 1, 0);
  EXPECT_LE(boxOf(one).x1, left.x1);
  int outlinePixels = 0;
  for (uint32_t p : enginetest::pixels(one)) outlinePixels += (p & 0xFFFFFFu) == 0x0000FFu;
  EXPECT_GT(outlinePixels, 20) << "the stroked path shows around the text";
  const gdi::HGDIOBJ pen = gdi::GetCurrentObject(one.memoryDC, gdi::OBJ_PEN);
  const gdi::HGDIOBJ brush = gdi::GetCurrentObject(one.memoryDC, gdi::OBJ_BRUSH);
  EXPECT_EQ(pen, gdi::GetStockObject(gdi::BLACK_PEN));
  EXPECT_EQ(brush, gdi::GetStockObject(gdi::WHITE_BRUSH));
  // Blue outline, red text (platform colours 0x00BBGGRR; pixels 0xAARRGGBB).
  bool red = false, blue = false;
  for (uint32_t p : enginetest::pixels(draw(4, 3, 0))) {
    red |= (p & 0xFFFFFFu) == 0x0000FFu;
    blue |= (p & 0xFFFFFFu) == 0xFF0000u;
  }
  EXPECT_TRUE(red && blue);
  // No device context: nothing.
  RESOURCE plain;
  plain.TEXTOUT(0, 0, "x", 0, "Arial", 10, 4, false, false, 0, 0, 0, 0);
  plain.TXOUT(0, 0, "x");
  RESOURCE yellow(60, 30, "y");
  yellow.TXOUT(2, 2, "Hi");
  bool anyYellow = false;
  for (uint32_t p : enginetest::pixels(yellow)) anyYellow |= (p & 0xFFFFFFu) == 0xFFFF00u;
  EXPECT_TRUE(anyYellow);
}

TEST(PlatformText, GalleryAsPicture) {
  // Angles 0, 45, 90, 180 and 270, outlines 0, 1 and 3, the nine alignments around crosses.
  RESOURCE r(640, 360, "gallery");
  r.FILL(0xFFFFFFFFu, 0, 0, 255);
  int32_t x = 60;
  for (int32_t angle : {0, 45, 90, 180, 270}) {
    r.TEXTOUT(x, 80, "Angle", 0x000000, "Arial", 14, 4, false, true, 0, 0, angle, 0);
    r.LINE(x - 3, 80, x + 3, 80, 0xFFFF0000u, 0, 0, 255);
    x += 120;
  }
  for (int32_t outline : {0, 1, 3}) {
    r.TEXTOUT(40 + outline * 150, 170, "Outline", 0x00FFFF, "Arial", 20, 4, false, true, outline, 0x800000, 0, 0);
  }
  for (int32_t v = 0; v < 3; ++v) {
    for (int32_t h = 0; h < 3; ++h) {
      const int32_t cx = 120 + h * 200, cy = 240 + v * 45;
      r.TEXTOUT(cx, cy, "Align", 0x000080, "Arial", 12, h | (4 << v), true, false, 0, 0, 0, 0);
      r.LINE(cx - 4, cy, cx + 4, cy, 0xFFFF0000u, 0, 0, 255);
      r.LINE(cx, cy - 4, cx, cy + 4, 0xFFFF0000u, 0, 0, 255);
    }
  }
  enginetest::writePicture(r, "zrv-engine-textout.png");
}

}  // namespace
}  // namespace zrv::nerrix
