// The text functions of the drawing interface, under the platform's names: font objects, text
// output, formatted text, measuring, the installed faces, and text into paths.
//
// Fonts are objects of the handle table like pens and brushes (a FontObject keeps the record it
// was made from); the font engine (Font.h) realises the record the first time the font draws or
// measures and keeps the result with the object. A DC without a font of its own draws with the
// stock system font. Texts are 1252 bytes. DrawState's text kinds are drawn here as well.
//
// Coordinates: the reference point goes through the DC's mapping like every other point; sizes
// (the font's height, extents, widths) are device pixels, which they equal in the text mapping
// mode every caller uses.
//
// Failure results, as the platform's: 0 / FALSE for a handle that is not a DC (or not a font),
// a null output pointer or a negative count; nothing raises.
#pragma once

#include <cstdint>

#include "platform/draw/Gdi.h"

namespace zrv::gdi {

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// A font object from the record (face name: up to 31 bytes, ends at the first zero); 0 for null.
HFONT CreateFontIndirectA(const LOGFONTA* font);
inline HFONT CreateFontIndirect(const LOGFONTA* font) { return CreateFontIndirectA(font); }
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName);
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                        DWORD quality, DWORD pitchAndFamily, const char* faceName) {
  return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                     outPrecision, clipPrecision, quality, pitchAndFamily, faceName);
}

// Draws count bytes at (x, y) by the DC's text alignment, text colour, background mode and colour.
// Inside an open path the glyph outlines join the path and nothing is drawn.
BOOL TextOutA(HDC hdc, int x, int y, const char* text, int count);
inline BOOL TextOut(HDC hdc, int x, int y, const char* text, int count) { return TextOutA(hdc, x, y, text, count); }
// TextOut with an optional rectangle (ETO_OPAQUE fills it with the background colour, ETO_CLIPPED
// clips the text to it) and optional advances, one per byte.
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                 const int* dx);
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                       const int* dx) {
  return ExtTextOutA(hdc, x, y, options, rect, text, count, dx);
}
// Formatted text in a rectangle (layout rules: TextLayout.h), count -1 for a zero-terminated text.
// Answers the text's height (0 on failure); with DT_CALCRECT it only measures and writes the
// right and bottom edges of the bounds into rect.
int DrawTextA(HDC hdc, const char* text, int count, RECT* rect, UINT format);
inline int DrawText(HDC hdc, const char* text, int count, RECT* rect, UINT format) {
  return DrawTextA(hdc, text, count, rect, format);
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int count, SIZE* size);
inline BOOL GetTextExtentPoint32(HDC hdc, const char* text, int count, SIZE* size) {
  return GetTextExtentPoint32A(hdc, text, count, size);
}
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);
inline BOOL GetTextMetrics(HDC hdc, TEXTMETRICA* metrics) { return GetTextMetricsA(hdc, metrics); }
// Advances of the bytes first .. last (at most 255) into widths.
BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, int* widths);
inline BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, int* widths) {
  return GetCharWidth32A(hdc, first, last, widths);
}
inline BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths) { return GetCharWidth32A(hdc, first, last, widths); }
// The face name of the selected font into name (at most size bytes with the zero); answers the
// bytes copied without the zero, or with name null the size needed.
int GetTextFaceA(HDC hdc, int size, char* name);

// The installed faces (FontEngine::faces), one call per face with its record and metrics at an
// em of 12 pixels and the kind TRUETYPE_FONTTYPE; with family given only that face. Stops when
// the callback answers 0; answers the last callback's result (1 when there was no call).
inline constexpr DWORD TRUETYPE_FONTTYPE = 4;
using FONTENUMPROCA = int (*)(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD type, intptr_t lParam);
int EnumFontFamiliesA(HDC hdc, const char* family, FONTENUMPROCA proc, intptr_t lParam);

}  // namespace zrv::gdi
