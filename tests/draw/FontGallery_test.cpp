// Texts in the faces the programs name, their styles, qualities and turns, formatted text and
// outlined text, drawn into one bitmap and written to a PNG file for a person to look at (the path
// is printed). The checks only guard that each call succeeded.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/TempFile.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PngWriter.h"
#include "tests/draw/DrawFixture.h"

namespace zrv::gdi {
namespace {

using testing::Canvas;
using testing::Selected;

HFONT galleryFont(const char* face, int height, int weight = FW_NORMAL, bool italic = false, bool underline = false,
                  bool strike = false, int escapement = 0, BYTE quality = DEFAULT_QUALITY) {
  return CreateFontA(height, 0, escapement, 0, weight, italic, underline, strike, ANSI_CHARSET, 0, 0, quality, 0, face);
}

void galleryText(HDC dc, int x, int y, HFONT font, const std::string& text) {
  Selected f(dc, font);
  EXPECT_EQ(TextOutA(dc, x, y, text.data(), static_cast<int>(text.size())), TRUE) << text;
}

TEST(DrawGallery, TextsInTheNamedFaces) {
  Canvas canvas(760, 620, RGB(255, 255, 255));
  HDC dc = canvas.dc();
  SetBkMode(dc, TRANSPARENT);

  // Column 1: the faces, one line each, with 1252 letters.
  const char* faces[] = {"Tahoma", "MS Sans Serif", "Arial", "Times New Roman", "Courier New", "Courier",
                         "Lucida Console", "Verdana", "Fixedsys", "System", "Unknown Face"};
  int y = 8;
  for (const char* face : faces) {
    galleryText(dc, 10, y, galleryFont(face, -13), std::string(face) + ": Gr\xFC\xDF" "e \x80 12,50 \xC4\xD6\xDC");
    y += 20;
  }
  // Symbol faces: the byte is the glyph code.
  galleryText(dc, 10, y, galleryFont("Symbol", -16), "abgdpSW \xA5\xB3\xD6");
  y += 24;
  galleryText(dc, 10, y, galleryFont("Wingdings", -20), "JKLJ\xFC\xFB");
  y += 28;
  galleryText(dc, 10, y, galleryFont("Marlett", -20), "0123456789");
  galleryText(dc, 220, y, galleryFont("Marlett", -20), "abhijklmnoprtu");
  y += 30;

  // Styles and weights.
  galleryText(dc, 10, y, galleryFont("Arial", -16, FW_BOLD), "Bold");
  galleryText(dc, 70, y, galleryFont("Arial", -16, FW_NORMAL, true), "Italic");
  galleryText(dc, 130, y, galleryFont("Tahoma", -16, FW_NORMAL, true), "Slanted");
  galleryText(dc, 210, y, galleryFont("Arial", -16, FW_NORMAL, false, true), "Underline");
  galleryText(dc, 300, y, galleryFont("Arial", -16, FW_NORMAL, false, false, true), "Strike");
  galleryText(dc, 370, y, galleryFont("Symbol", -16, FW_BOLD), "Made bold");
  galleryText(dc, 470, y, galleryFont("Tahoma", 14, 14), "weight 14");
  galleryText(dc, 560, y, galleryFont("Tahoma", -13, 600), "weight 600");
  y += 26;

  // Qualities 0, 3, 4, 5 and an opaque background.
  int x = 10;
  for (BYTE q : {DEFAULT_QUALITY, NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY, BYTE{5}}) {
    galleryText(dc, x, y, galleryFont("Times New Roman", -18, FW_NORMAL, false, false, false, 0, q),
                "Quality " + std::to_string(q));
    x += 120;
  }
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 160));
  galleryText(dc, x, y, galleryFont("Verdana", -14), "Opaque");
  SetBkMode(dc, TRANSPARENT);

  // Column 2: turned text about one point, every 30 degrees.
  const int cx = 560, cy = 140;
  for (int a = 0; a < 3600; a += 300) {
    SetTextColor(dc, RGB(a / 15, 0, 255 - a / 15));
    galleryText(dc, cx, cy, galleryFont("Arial", -14, FW_NORMAL, false, a == 0, false, a), "  escapement " + std::to_string(a));
  }
  SetTextColor(dc, 0);

  // Formatted text in framed rectangles.
  y = 440;
  struct Box {
    UINT format;
    const char* text;
  } boxes[] = {
      {DT_CENTER | DT_VCENTER | DT_SINGLELINE, "&Centred"},
      {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, "Right, bottom"},
      {DT_WORDBREAK, "Words break at the right edge of the box"},
      {DT_END_ELLIPSIS | DT_SINGLELINE, "An end ellipsis cuts this text"},
      {DT_PATH_ELLIPSIS | DT_SINGLELINE, "C:\\Programme\\Talvor\\Core\\file.txt"},
      {DT_EXPANDTABS, "Tab\tstops\nNext\tline"},
  };
  x = 10;
  Selected font(dc, galleryFont("Tahoma", -11));
  for (const Box& b : boxes) {
    RECT r{x, y, x + 115, y + 50};
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EXPECT_GT(DrawTextA(dc, b.text, -1, &r, b.format), 0) << b.text;
    x += 122;
  }

  // Outlined text through a path, and disabled text.
  {
    Selected big(dc, galleryFont("Times New Roman", -44, FW_BOLD));
    Selected pen(dc, CreatePen(PS_SOLID, 2, RGB(0, 0, 128)));
    Selected brush(dc, CreateSolidBrush(RGB(255, 200, 0)));
    BeginPath(dc);
    TextOutA(dc, 10, 510, "Outlined", 8);
    EndPath(dc);
    EXPECT_EQ(StrokeAndFillPath(dc), TRUE);
  }
  const char* disabled = "&Disabled entry";
  EXPECT_EQ(DrawStateA(dc, 0, nullptr, reinterpret_cast<intptr_t>(disabled), 0, 260, 530, 0, 0,
                       DST_PREFIXTEXT | DSS_DISABLED),
            TRUE);

  const std::string path = temp::folder().host + "draw-gallery-text.png";
  ASSERT_TRUE(draw::writePng(canvas.surface(), path));
  std::printf("gallery: %s\n", path.c_str());
}

}  // namespace
}  // namespace zrv::gdi
