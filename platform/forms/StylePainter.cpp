#include "platform/forms/StylePainter.h"

#include <cmath>
#include <string>

#include "platform/draw/FontGdi.h"

namespace zrv::forms::style {

using namespace gdi;

COLORREF rgbOf(uint32_t oleColour) {
  COLORREF c = 0;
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

HFONT createFont(const FontDesc& font) {
  // Points to pixels at the screen's 96 dots per inch; a negative height asks for the character
  // height, as the platform's font dialogs do.
  const int height = -static_cast<int>(std::lround(font.size * 96.0 / 72.0));
  return CreateFontA(height, 0, 0, 0, font.weight, font.italic ? 1 : 0, font.underline ? 1 : 0,
                     font.strikethrough ? 1 : 0, static_cast<DWORD>(font.charset), 0, 0, 0, 0, font.name.c_str());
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

}  // namespace zrv::forms::style
