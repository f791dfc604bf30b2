/*
 * Draws edges, check and option marks, arrows, captions and fills on a device context the caller
 * supplies, and makes the fonts that captions need. Functions that select a pen, brush or font put
 * the previous one back before deleting their own, so the caller's selection survives the call.
 * Measuring and drawing text build a font through createFont for that one call, while FontPair
 * keeps two fonts until it is reset.
 */
#include "platform/forms/StylePainter.h"

#include <cmath>
#include <string>

#include "platform/draw/FontGdi.h"

namespace zrv::forms::style {

using namespace gdi;

COLORREF rgbOf(uint32_t oleColour) {
  COLORREF c = 0;
  // A nonzero result means the translation failed. The low 24 bits then serve as the colour, so
  // 0x12345678 would give 0x00345678.
  if (OleTranslateColor(oleColour, 0, &c) != 0) c = oleColour & 0x00FFFFFFu;
  return c;
}

void fill(HDC dc, const RECT& r, uint32_t oleColour) {
  HBRUSH b = CreateSolidBrush(rgbOf(oleColour));
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void buttonFrame(HDC dc, RECT r, bool pressed, bool isDefault) {
  if (isDefault) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    // The dark frame takes the outermost pixel, so the edge has to go inside it: 0,0,75,25 becomes
    // 1,1,74,24. r is a copy, and the caller's rectangle stays as it was.
    InflateRect(&r, -1, -1);
  }
  if (pressed) {
    // A pressed button shows a flat shadow line, its face moved by a pixel.
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  }
}

void sunkenFrame(HDC dc, RECT r) { DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT); }

void raisedFrame(HDC dc, RECT r) { DrawEdge(dc, &r, EDGE_RAISED, BF_RECT); }

void focusMark(HDC dc, const RECT& r) { DrawFocusRect(dc, &r); }

void checkMark(HDC dc, int x, int y, int value, bool enabled) {
  RECT box{x, y, x + 13, y + 13};
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
  // The sunken edge is two pixels thick, which leaves a 9 by 9 face inside the 13-pixel box.
  RECT face{x + 2, y + 2, x + 11, y + 11};
  FillRect(dc, &face, GetSysColorBrush(value == 2 || !enabled ? COLOR_BTNFACE : COLOR_WINDOW));
  if (value == 0) return;
  // The tick: three strokes of a seven-pixel hook.
  const COLORREF ink = enabled && value != 2 ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  HPEN pen = CreatePen(PS_SOLID, 1, ink);
  HGDIOBJ old = SelectObject(dc, pen);
  // For i = 0 the stroke runs from (3,5) down to (5,7) and up towards (10,2). LineTo leaves out
  // its end point, so the ink covers columns 3 to 9. The other two passes repeat it one pixel
  // lower to thicken the tick.
  for (int i = 0; i < 3; ++i) {
    MoveToEx(dc, x + 3, y + 5 + i, nullptr);
    LineTo(dc, x + 5, y + 7 + i);
    LineTo(dc, x + 10, y + 2 + i);
  }
  // The pen must be out of the context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void radioMark(HDC dc, int x, int y, bool on, bool enabled) {
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = SelectObject(dc, shadow);
  HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  Ellipse(dc, x, y, x + 12, y + 12);
  if (on) {
    // Without a pen the dot has no shadow-coloured outline. The results of these two selections
    // are dropped because oldPen and oldBrush already hold the objects to restore.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetSysColorBrush(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    Ellipse(dc, x + 4, y + 4, x + 9, y + 9);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(shadow);
}

// A single BDR_ flag gives a one-pixel edge; the EDGE_ values used by the other frames combine an
// outer and an inner one.
void thinFrame(HDC dc, RECT r, bool sunken) { DrawEdge(dc, &r, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT); }

void arrow(HDC dc, const RECT& r, Arrow direction, bool enabled) {
  const COLORREF colour = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  HBRUSH b = CreateSolidBrush(colour);
  constexpr int kHalf = 3;  // a triangle 7 pixels across and 4 deep
  const int cx = (r.left + r.right) / 2;
  const int cy = (r.top + r.bottom) / 2;
  // Draws the triangle as four one-pixel lines, from the base to the tip. Pointing down with the
  // centre at (8,8), i = 0 fills columns 5 to 11 of row 6 and i = 3 fills column 8 of row 9.
  for (int i = 0; i <= kHalf; ++i) {
    RECT line{};
    switch (direction) {
      case Arrow::Down: line = RECT{cx - kHalf + i, cy - 2 + i, cx + kHalf - i + 1, cy - 1 + i}; break;
      case Arrow::Up: line = RECT{cx - kHalf + i, cy + 1 - i, cx + kHalf - i + 1, cy + 2 - i}; break;
      case Arrow::Right: line = RECT{cx - 2 + i, cy - kHalf + i, cx - 1 + i, cy + kHalf - i + 1}; break;
      case Arrow::Left: line = RECT{cx + 1 - i, cy - kHalf + i, cx + 2 - i, cy + kHalf - i + 1}; break;
    }
    FillRect(dc, &line, b);
  }
  DeleteObject(b);
}

void etchedFrame(HDC dc, RECT r) { DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); }

// An 8-point font gives 8 * 96 / 72 = 10.67, rounded to a height of -11. A 12-point font gives
// -16.
HFONT createFont(const FontDesc& font) {
  // Points to pixels at the screen's 96 dots per inch; a negative height asks for the character
  // height, as the platform's font dialogs do.
  const int height = -static_cast<int>(std::lround(font.size * 96.0 / 72.0));
  return CreateFontA(height, 0, 0, 0, font.weight, font.italic ? 1 : 0, font.underline ? 1 : 0,
                     font.strikethrough ? 1 : 0, static_cast<DWORD>(font.charset), 0, 0, 0, 0, font.name.c_str());
}

RECT textBounds(std::string_view text, const FontDesc& font, RECT r, uint32_t format) {
  HDC dc = CreateCompatibleDC(0);
  HFONT f = createFont(font);
  HGDIOBJ old = SelectObject(dc, f);
  const std::string t(text);
  DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &r, format | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteObject(f);
  DeleteDC(dc);
  return r;
}

int lineHeight(HDC dc, const FontDesc& font) {
  HFONT f = createFont(font);
  HGDIOBJ old = SelectObject(dc, f);
  SIZE s{};
  GetTextExtentPoint32A(dc, "Ag", 2, &s);
  SelectObject(dc, old);
  DeleteObject(f);
  return s.cy;
}

void caption(HDC dc, std::string_view text, RECT r, uint32_t format, uint32_t oleColour, const FontDesc& font,
             bool enabled) {
  HFONT f = createFont(font);
  HGDIOBJ old = SelectObject(dc, f);
  // With an opaque background the grey text of a disabled caption would wipe out parts of the
  // highlight copy drawn before it.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const std::string t(text);
  if (enabled) {
    SetTextColor(dc, rgbOf(oleColour));
    DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &r, format);
  } else {
    // Etched: a highlight copy one pixel down and right under the grey text.
    RECT shifted = r;
    OffsetRect(&shifted, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &r, format);
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
  DeleteObject(f);
}

gdi::HFONT FontPair::get(const FontDesc& font, bool bold) {
  // The font is read only while nothing is cached, so the owner has to call reset() after a font
  // change or it keeps getting the old handles. Testing plain_ is enough because both fonts are
  // made in the same step.
  if (plain_ == 0) {
    plain_ = createFont(font);
    FontDesc b = font;
    b.weight = 700;
    bold_ = createFont(b);
  }
  return bold ? bold_ : plain_;
}

// Handles handed out by get() are invalid after this. Zeroing both makes a second call, or the
// destructor, do nothing and lets get() build new fonts.
void FontPair::reset() {
  if (plain_ != 0) gdi::DeleteObject(plain_);
  if (bold_ != 0) gdi::DeleteObject(bold_);
  plain_ = bold_ = 0;
}

}  // namespace zrv::forms::style
