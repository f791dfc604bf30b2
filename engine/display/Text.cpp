// Text in images: platform fonts through the image's device context, bitmap fonts kept in the
// resource tree (a Pool node of glyph images), and the built-in 5 x 5 dot font.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/Resource.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"

namespace zrv::nerrix {

namespace {

// ---- bitmap fonts ----------------------------------------------------------------------------

RESOURCE* glyphOf(RESOURCE& font, unsigned char c) {
  // Glyph nodes are found by name, the name being the character itself as a one-letter string.
  const char name[2] = {static_cast<char>(c), 0};
  const int32_t i = font.FIND(name);
  return i < 0 ? nullptr : font.children[i];
}

// An unprepared glyph (last used column 0) counts with its full width.
int32_t advanceOf(RESOURCE& glyph) {
  // Writes the full width back into the glyph, so even measuring a text can change the font. A
  // blank glyph prepared as proportional holds 0xFFFFFFFF, which reads back as -1 and gives an
  // advance of 0.
  if (glyph.param1 == 0) glyph.param1 = static_cast<uint32_t>(glyph.width - 1);
  return static_cast<int32_t>(glyph.param1) + 1;
}

// What `after` receives. A line break has already moved x back to the left edge, y down and
// tallest to 0, so startX can be greater than x.
struct Step {
  uint32_t index;
  int32_t startX;  // where the character began
  int32_t x, y;    // after it
  int32_t tallest;
};

// Walks a text as the bitmap fonts lay it out. `before` runs ahead of each character (returning
// false stops the walk), `glyph` where a glyph is drawn, `after` once it was handled.
template <typename Before, typename Glyph, typename After>
void walk(RESOURCE& font, int32_t x0, int32_t y0, const char* text, int32_t zoom, Before before, Glyph glyph,
          After after) {
  if (!text) return;
  // Both spacings come from the font's Pool node as FONTSET stored them; a vertical spacing of 0
  // falls back to the horizontal one.
  const auto h = static_cast<int32_t>(font.param2);
  const int32_t v = font.pixelCount != 0 ? font.pixelCount : h;
  int32_t x = x0, y = y0, tallest = 0;
  // Texts longer than 65535 bytes keep counting: the index has 32 bits.
  uint32_t i = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p, ++i) {
    // Returning false also skips the closing call of `before` after the loop.
    if (!before(i, x, y)) return;
    const int32_t startX = x;
    // CR and LF each break the line, so a CR LF pair moves down twice. With tallest 10 and v 2 the
    // first adds 12 and the second, on an empty line, only 2.
    if (*p == 10 || *p == 13) {
      x = x0;
      y += tallest + v;
      tallest = 0;
    } else if (*p == 32) {
      // Neither a space nor the gap between glyphs is scaled by zoom: spacing 1 makes a space 5
      // wide, spacing 0 makes it 3.
      x += h != 0 ? 4 * h + 1 : 3;
    } else if (RESOURCE* g = glyphOf(font, *p)) {
      // aw is in glyph pixels, gw and gh in zoomed ones, rounded down: an advance of 7 at zoom 150
      // gives 10. The products are made in 64 bits to avoid overflow. A character with no glyph
      // takes no room but still counts in the index.
      const int32_t aw = advanceOf(*g);
      const int32_t gw = static_cast<int32_t>(int64_t{aw} * zoom / 100);
      const int32_t gh = static_cast<int32_t>(int64_t{g->height} * zoom / 100);
      glyph(*g, x, y, aw, gw, gh);
      x += gw + h;
      tallest = std::max(tallest, gh);
    }
    after(Step{i, startX, x, y, tallest}, v);
  }
  // One more call with the index just past the text, which lets FONTGETPOS find the position after
  // the last character.
  before(i, x, y);
}

// ---- the built-in font -----------------------------------------------------------------------

struct DotGlyph {
  unsigned char code;
  const char* cells;  // 25 cells, rows from the top
  // The fewest columns PRINTCHAR advances by, for characters with few dots or none.
  int minWidth;
};

constexpr DotGlyph kDotGlyphs[] = {
#include "engine/display/DotFont.inc"
};

// A frame with a diagonal cross, drawn for codes that have no entry in the table.
constexpr const char* kBoxGlyph = "XXXXXXX.XXX.X.XXX.XXXXXXX";

const DotGlyph& dotGlyph(unsigned char c) {
  // Built once, on the first call; codes without an entry stay null. Should a code be listed
  // twice, the later entry counts.
  static const std::array<const DotGlyph*, 256> table = [] {
    std::array<const DotGlyph*, 256> t{};
    for (const DotGlyph& g : kDotGlyphs) t[g.code] = &g;
    return t;
  }();
  static const DotGlyph box{0, kBoxGlyph, 0};
  return table[c] ? *table[c] : box;
}

// Fonts of recent TEXTOUT calls: a program prints many strings in few styles, and an equal
// request takes the font already made (and realised) instead of making another. Kept per thread
// (GDI objects are used on the thread that made them); the oldest goes when the cache is full.
class FontCache {
 public:
  ~FontCache() {
    for (const Entry& e : entries_) gdi::DeleteObject(e.font);
  }
  // The cache keeps ownership of the handle: callers must not delete it, nor keep it past a later
  // get, which may evict it.
  gdi::HFONT get(const gdi::LOGFONTA& lf) {
    for (const Entry& e : entries_) {
      // Compares raw bytes, so the request must be zeroed before it is filled in; stray bytes
      // behind the face name would make equal requests differ.
      if (std::memcmp(&e.request, &lf, sizeof lf) == 0) return e.font;
    }
    const gdi::HFONT font = gdi::CreateFontIndirectA(&lf);
    // Evicts the entry made first, even if it was used a moment ago, because a hit doesn't move an
    // entry.
    if (entries_.size() == kSize) {
      gdi::DeleteObject(entries_.front().font);
      entries_.erase(entries_.begin());
    }
    entries_.push_back(Entry{lf, font});
    return font;
  }

 private:
  static constexpr size_t kSize = 16;
  struct Entry {
    gdi::LOGFONTA request;
    gdi::HFONT font;
  };
  std::vector<Entry> entries_;
};

thread_local FontCache tFonts;

}  // namespace

void RESOURCE::TXOUT(int32_t x, int32_t y, const char* text) {
  if (!memoryDC || !text) return;
  // Colours are 0x00BBGGRR, so this is full red and green: yellow. Font and background mode are
  // whatever the context has selected.
  gdi::SetTextColor(memoryDC, 0xFFFF);
  gdi::TextOutA(memoryDC, x, y, text, static_cast<int>(std::strlen(text)));
}

void RESOURCE::TEXTOUT(int32_t x, int32_t y, const char* text, uint32_t colour, const char* faceName, double size,
                       int32_t align, bool italic, bool bold, int32_t outline, uint32_t outlineColour, int32_t angle,
                       int32_t quality) {
  if (!memoryDC || !text || !*text) return;
  const gdi::HDC dc = memoryDC;
  const int length = static_cast<int>(std::strlen(text));
  // Zeroed in full: the cache compares every byte, and the zeros also end a face name that strncpy
  // had to cut.
  gdi::LOGFONTA lf{};
  // Points to pixels; the minus sign asks for character height instead of cell height. 12 points
  // at 96 dpi give -16.
  lf.lfHeight = -static_cast<int32_t>(std::trunc(gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY) * size / 72.0));
  // GDI counts in tenths of a degree.
  lf.lfEscapement = angle * 10;
  lf.lfWeight = bold ? 600 : 300;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfQuality = static_cast<unsigned char>(quality & 0xFF);
  if (faceName) std::strncpy(lf.lfFaceName, faceName, sizeof lf.lfFaceName - 1);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  const gdi::HFONT font = tFonts.get(lf);
  const gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, font);
  // The extent places all but top-left text; measuring has no effect of its own, so top-left text
  // goes without it.
  gdi::SIZE extent{};
  // The low two bits of align place horizontally: 1 centre, 2 right, otherwise left. The next two
  // place vertically: 4 top, 8 bottom, otherwise middle. An align of 0 is therefore left and
  // middle, and needs the extent.
  if ((align & 3) == 1 || (align & 3) == 2 || (align & 12) != 4) gdi::GetTextExtentPoint32A(dc, text, length, &extent);

  // Horizontal 3 (block alignment) is placed as left.
  int32_t dx = 0, dy = 0;
  // dx and dy lead from the anchor to the text's top-left corner before rotation. With align 5 and
  // an extent of 100 x 20 they are -50 and 0.
  if ((align & 3) == 1) dx = -extent.cx / 2;
  if ((align & 3) == 2) dx = -extent.cx;
  if ((align & 12) == 8) dy = -extent.cy;
  if ((align & 12) == 0 || (align & 12) == 12) dy = -extent.cy / 2;
  double c = 1.0, s = 0.0;
  if (angle != 0) {
    // Turns the offset with the text so that the anchor stays at (x, y). GDI turns
    // counter-clockwise while y grows downwards, hence 360 - angle. At 90 degrees an offset of
    // (-50, 0) starts the text about 50 pixels below the anchor, from where it runs upwards.
    const double a = (360 - angle) * 3.14159 / 180;
    c = std::cos(a);
    s = std::sin(a);
  }
  const auto px = static_cast<int32_t>(std::trunc(dx * c - dy * s + x));
  const auto py = static_cast<int32_t>(std::trunc(dx * s + dy * c + y));

  gdi::SetTextColor(dc, colour);
  if (outline == 1) {
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(outlineColour);
    const gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, outline * 2, outlineColour);
    const gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, brush);
    const gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
    // Between BeginPath and EndPath the text is recorded as a shape, not drawn. StrokeAndFillPath
    // then paints it in the outline colour, with a pen 2 wide that reaches past the letter edges.
    gdi::BeginPath(dc);
    gdi::TextOutA(dc, px, py, text, length);
    gdi::EndPath(dc);
    gdi::StrokeAndFillPath(dc);
    // The old objects go back first, because a brush or pen should not be deleted while selected
    // in a context.
    gdi::SelectObject(dc, oldBrush);
    gdi::SelectObject(dc, oldPen);
    gdi::DeleteObject(brush);
    gdi::DeleteObject(pen);
  } else if (outline >= 2) {
    // Eight copies, each one pixel off, form the rim; a larger outline value doesn't make it
    // thicker.
    gdi::SetTextColor(dc, outlineColour);
    for (int i = -1; i <= 1; ++i) {
      for (int j = -1; j <= 1; ++j) {
        if (i != 0 || j != 0) gdi::TextOutA(dc, px + i, py + j, text, length);
      }
    }
    gdi::SetTextColor(dc, colour);
  }
  // Drawn last, so that the text covers the inner part of its outline.
  gdi::TextOutA(dc, px, py, text, length);
  // The font stays in the cache for the next equal request.
  gdi::SelectObject(dc, oldFont);
}

void RESOURCE::FONTSET(int32_t spacingX, int32_t spacingY, bool proportional) {
  // A Pool node keeps the spacings for walk and passes them down to its glyphs. Its pixelCount is
  // the vertical spacing, whereas in a bitmap it bounds the pixels, so the bitmap branch below
  // leaves it alone.
  if (type == ID_ResType_Pool) {
    param2 = static_cast<uint32_t>(spacingX);
    pixelCount = spacingY;
    for (int32_t i = 0; i < childCount; ++i) children[i]->FONTSET(spacingX, spacingY, proportional);
    return;
  }
  if (type != ID_ResType_Bitmap) return;
  int32_t last = -1;
  if (longData && width > 0 && height > 0 && int64_t{width} * height <= int64_t{pixelCount}) {
    // The top right pixel is taken as background. Columns are searched from the right until one
    // holds another colour: a glyph 8 wide with its last mark in column 4 gets param1 4, an
    // advance of 5. A blank glyph leaves last at -1.
    const uint32_t background = longData[width - 1];
    for (int32_t col = width - 1; col >= 0 && last < 0; --col) {
      for (int32_t row = 0; row < height; ++row) {
        if (longData[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] != background) {
          last = col;
          break;
        }
      }
    }
  }
  param2 = static_cast<uint32_t>(spacingX);
  param1 = static_cast<uint32_t>(proportional ? last : width - 1);
}

void RESOURCE::PRINT(RESOURCE& font, int32_t x, int32_t y, const char* text, int32_t zoom, unsigned char) {
  // Glyphs are copied opaque whatever the transparency asked for.
  walk(
      font, x, y, text, zoom, [](uint32_t, int32_t, int32_t) { return true; },
      [&](RESOURCE& g, int32_t gx, int32_t gy, int32_t aw, int32_t gw, int32_t gh) {
        // At 100 the glyph is copied unscaled. The scaled call takes inclusive corners, hence the
        // -1s, and a glyph shrunk to nothing is skipped: an advance of 1 at zoom 50 gives a width
        // of 0.
        if (zoom == 100) {
          CLIP(gx, gy, g, 0, 0, aw - 1, g.height - 1, 6, 0xFF00FFu, 255, 0);
        } else if (gw > 0 && gh > 0) {
          CLIP(gx, gy, gx + gw - 1, gy + gh - 1, g, 0, 0, aw - 1, g.height - 1, 4, 0xFF00FFu, 255, 0);
        }
      },
      [](const Step&, int32_t) {});
}

int32_t RESOURCE::FONTWIDTH(RESOURCE& font, const char* text, int32_t zoom) {
  int32_t widest = 0;
  walk(
      font, 0, 0, text, zoom, [](uint32_t, int32_t, int32_t) { return true; },
      [](RESOURCE&, int32_t, int32_t, int32_t, int32_t, int32_t) {},
      [&](const Step& s, int32_t) { widest = std::max(widest, s.x); });
  return widest;
}

int32_t RESOURCE::FONTHEIGHT(RESOURCE& font, const char* text, int32_t zoom) {
  int32_t tallest = 0;
  walk(
      font, 0, 0, text, zoom, [](uint32_t, int32_t, int32_t) { return true; },
      [](RESOURCE&, int32_t, int32_t, int32_t, int32_t, int32_t) {},
      [&](const Step& s, int32_t) { tallest = s.tallest; });
  return tallest;
}

int32_t RESOURCE::FONTGETCHAR(RESOURCE& font, int32_t x, int32_t y, const char* text, int32_t zoom, int32_t hitX,
                              int32_t hitY) {
  int32_t result = -1;
  walk(
      font, x, y, text, zoom, [&](uint32_t, int32_t, int32_t) { return result < 0; },
      [](RESOURCE&, int32_t, int32_t, int32_t, int32_t, int32_t) {},
      [&](const Step& s, int32_t v) {
        if (result >= 0) return;
        // The box spans the character and its spacing, and downwards the tallest glyph met so far
        // on its line plus the vertical spacing. Both ends count; on the edge two characters
        // share, the earlier one is taken.
        if (s.startX <= hitX && hitX <= s.x && s.y <= hitY && int64_t{hitY} <= int64_t{s.y} + s.tallest + v) {
          // Chooses the nearer gap between characters, as for a text cursor: for a character from
          // 10 to 18 the middle is 14, so 13 gives its index and 14 the next. The result is -1
          // when nothing is hit.
          const int64_t middle = (int64_t{s.startX} + s.x) / 2;
          result = static_cast<int32_t>(hitX >= middle ? s.index + 1 : s.index);
        }
      });
  return result;
}

void RESOURCE::FONTGETPOS(RESOURCE& font, int32_t x, int32_t y, const char* text, int32_t zoom, int32_t index,
                          int32_t& outX, int32_t& outY) {
  if (index < 0) return;
  walk(
      font, x, y, text, zoom,
      [&](uint32_t i, int32_t cx, int32_t cy) {
        // An index equal to the text's length gives the end position; a negative or larger one
        // leaves outX and outY as they were.
        if (i != static_cast<uint32_t>(index)) return true;
        outX = cx;
        outY = cy;
        return false;
      },
      [](RESOURCE&, int32_t, int32_t, int32_t, int32_t, int32_t) {}, [](const Step&, int32_t) {});
}

int32_t RESOURCE::PRINTCHAR(int32_t x, int32_t y, char ch, uint32_t colour, int32_t size) {
  auto c = static_cast<unsigned char>(ch);
  bool dots = true;
  switch (c) {
    // The Latin-1 umlauts are drawn as their base letter with two dots above.
    case 0xC4: c = 'A'; break;
    case 0xD6: c = 'O'; break;
    case 0xDC: c = 'U'; break;
    case 0xE4: c = 'a'; break;
    case 0xF6: c = 'o'; break;
    case 0xFC: c = 'u'; break;
    default: dots = false; break;
  }
  const DotGlyph& g = dotGlyph(c);
  // A cell is a fifth of a character box of 8 x 16 at size 100: w is 1.6 and t is 3.2.
  const float w = static_cast<float>(size) * 8 / 100 / 5;
  float t = static_cast<float>(size) * 16 / 100 / 5;
  float fy = static_cast<float>(y);
  const auto fx = static_cast<float>(x);
  // Small letters start one row lower with rows of 4/5 the height: at size 100 they begin 3 pixels
  // down with t 2.56, and so end near the same base line as capitals.
  if (c >= 'a' && c <= 'z') {
    fy += std::trunc(t);
    t = t * 4 / 5;
  }
  // False outside the 5 x 5 grid, so the neighbour tests below need no bounds of their own.
  auto set = [&](int r, int col) { return r >= 0 && r < 5 && col >= 0 && col < 5 && g.cells[r * 5 + col] == 'X'; };
  if (dots) {
    // One row above the centre of the top row, over the middles of columns 1 and 3.
    const auto dy = static_cast<int32_t>(fy - t / 2);
    PIXEL(static_cast<int32_t>(fx + w + w / 2), dy, colour, 0, 0, 0);
    PIXEL(static_cast<int32_t>(fx + 3 * w + w / 2), dy, colour, 0, 0, 0);
  }
  const auto tw = static_cast<int32_t>(w), tt = static_cast<int32_t>(t);
  int lastColumn = -1;
  for (int r = 0; r < 5; ++r) {
    for (int col = 0; col < 5; ++col) {
      if (!set(r, col)) continue;
      lastColumn = std::max(lastColumn, col);
      const auto px = static_cast<int32_t>(fx + static_cast<float>(col) * w + w / 2);
      const auto py = static_cast<int32_t>(fy + static_cast<float>(r) * t + t / 2);
      PIXEL(px, py, colour, 0, 0, 0);
      // Each dot is joined to its right, lower and diagonal neighbours on the right, so a pair is
      // linked once. A diagonal is drawn only if both cells beside it are empty; otherwise it
      // would cut across a corner that the straight lines already form.
      if (set(r, col + 1)) LINE(px, py, px + tw, py, colour, 0, 0, 0);
      if (set(r + 1, col)) LINE(px, py + tt, px, py, colour, 0, 0, 0);
      if (set(r + 1, col + 1) && !set(r + 1, col) && !set(r, col + 1)) LINE(px, py, px + tw, py + tt, colour, 0, 0, 0);
      if (set(r - 1, col + 1) && !set(r - 1, col) && !set(r, col + 1)) LINE(px, py, px + tw, py - tt, colour, 0, 0, 0);
    }
  }
  // The advance is the used columns plus half a cell as gap: five columns at size 100 give 5 * 1.6
  // + 0.8 = 8.8, cut to 8.
  const int used = std::max(g.minWidth, lastColumn + 1);
  return x + static_cast<int32_t>(static_cast<float>(used) * w + w / 2);
}

void RESOURCE::PRINT(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t size) {
  if (!text) return;
  // The x returned for one character is where the next begins. Line breaks are not handled: codes
  // 10 and 13 go to PRINTCHAR like any other.
  for (const char* p = text; *p; ++p) x = PRINTCHAR(x, y, *p, colour, size);
}

}  // namespace zrv::nerrix
