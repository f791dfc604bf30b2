/*
 * Turns the platform's text calls into work for the font engine and puts the resulting coverage on
 * a DC's surface. A call looks up the DC, gets its realised font through fontGdiOf, places or lays
 * out the text, and then either blends coverage masks or, while a path is being recorded, adds the
 * glyph outlines to that path. ExtTextOutA and DrawTextA meet in fontGdiDraw, while DrawState's
 * text is composed separately in fontGdiDrawState, which is registered as a handler during static
 * initialisation. The realised font is kept with its font object under a mutex, and scratch masks
 * and glyph lists are kept per thread.
 */
#include "platform/draw/FontGdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Text.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Font.h"
#include "platform/draw/Paint.h"
#include "platform/draw/TextLayout.h"

namespace zrv::draw {
namespace {

// Converts the record field by field; any non-zero style byte counts as set. The length of the
// face name is bounded by the array, so a name that fills it without a zero is still read within
// bounds.
FontRequest fontGdiRequest(const gdi::LOGFONTA& lf) {
  FontRequest r;
  r.height = lf.lfHeight;
  r.width = lf.lfWidth;
  r.escapement = lf.lfEscapement;
  r.orientation = lf.lfOrientation;
  r.weight = lf.lfWeight;
  r.italic = lf.lfItalic != 0;
  r.underline = lf.lfUnderline != 0;
  r.strikeOut = lf.lfStrikeOut != 0;
  r.charSet = lf.lfCharSet;
  r.outPrecision = lf.lfOutPrecision;
  r.clipPrecision = lf.lfClipPrecision;
  r.quality = lf.lfQuality;
  r.pitchAndFamily = lf.lfPitchAndFamily;
  r.faceName.assign(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
  return r;
}

// The realised font of a font object, made on first use and kept with the object.
std::shared_ptr<const Font> fontGdiRealise(FontObject& object) {
  // The lock is held across open as well as the test, so two threads drawing with the same object
  // for the first time end up with one realised font. The engine field holds a non-const pointer:
  // const is cast away for storing and put back on return, so callers get a read-only font.
  std::lock_guard lock(object.engineMutex);
  if (!object.engine) {
    object.engine = std::const_pointer_cast<Font>(FontEngine::shared().open(fontGdiRequest(object.logFont)));
  }
  return std::static_pointer_cast<const Font>(object.engine);
}

// The font a DC draws with: its selected font, or the system font.
std::shared_ptr<const Font> fontGdiOf(const DeviceContext& dc) {
  // The shared pointer handed back keeps the realised font alive for the caller's whole drawing
  // call. If the stock object can't be had either, a default request still yields a font from the
  // engine.
  std::shared_ptr<FontObject> object = dc.state.font ? dc.state.font : fontFrom(gdi::GetStockObject(gdi::SYSTEM_FONT));
  if (object) return fontGdiRealise(*object);
  return FontEngine::shared().open(FontRequest{});
}

gdi::TEXTMETRICA fontGdiMetrics(const TextMetrics& m) {
  gdi::TEXTMETRICA t;
  t.tmHeight = m.height;
  t.tmAscent = m.ascent;
  t.tmDescent = m.descent;
  t.tmInternalLeading = m.internalLeading;
  t.tmExternalLeading = m.externalLeading;
  t.tmAveCharWidth = m.aveCharWidth;
  t.tmMaxCharWidth = m.maxCharWidth;
  t.tmWeight = m.weight;
  t.tmOverhang = m.overhang;
  t.tmDigitizedAspectX = m.digitizedAspectX;
  t.tmDigitizedAspectY = m.digitizedAspectY;
  t.tmFirstChar = m.firstChar;
  t.tmLastChar = m.lastChar;
  t.tmDefaultChar = m.defaultChar;
  t.tmBreakChar = m.breakChar;
  t.tmItalic = m.italic;
  t.tmUnderlined = m.underlined;
  t.tmStruckOut = m.struckOut;
  t.tmPitchAndFamily = m.pitchAndFamily;
  t.tmCharSet = m.charSet;
  return t;
}

// Maps two opposite corners and sorts them, because a mapping that flips an axis would otherwise
// swap the edges: device corners (40, 30) and (10, 5) give the rectangle 10, 5, 40, 30.
Rect fontGdiSurfaceRect(const DeviceContext& dc, const gdi::RECT& r) {
  const gdi::POINT a = dc.toDevice(gdi::POINT{r.left, r.top}), b = dc.toDevice(gdi::POINT{r.right, r.bottom});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Blends a coverage mask onto the DC, only inside clip (surface pixels) when given; drawable is
// drawableArea(dc).
void fontGdiBlend(DeviceContext& dc, const DrawableArea& drawable, const CoverageMask& m, Pixel color,
                  const Rect* clip) {
  if (m.empty()) return;
  Rect area{m.left, m.top, m.left + m.width, m.top + m.height};
  if (clip) area = area.intersect(*clip);
  if (area.empty()) return;
  // Start of the visible part within the mask. With a mask at left 10, top 20, width 8 and a
  // clipped area starting at (12, 21), the offset is 1 * 8 + 2 = 10. The row stride passed on
  // stays the mask's full width, not the width of the clipped area.
  const uint8_t* first = m.alpha.data() + static_cast<size_t>(area.top - m.top) * static_cast<size_t>(m.width) +
                         static_cast<size_t>(area.left - m.left);
  paintCoverage(dc, drawable, area.left, area.top, first, area.width(), area.height(), m.width, color);
}

// The common body of the text outputs; (x, y) and clip are surface coordinates. Answers the
// baseline point after the text.
PointD fontGdiDraw(DeviceContext& dc, const Font& font, std::string_view text, double x, double y, uint32_t align,
                   const int32_t* dx, const Rect* clip, const DrawableArea* drawableHint = nullptr) {
  const TextPlacement at = font.place(text, x, y, align, dx);
  // While a path is recorded the text becomes path segments and the function returns before any
  // pixel work, so neither background nor glyphs are painted. The end point is still answered, so
  // the current position can advance as in normal drawing.
  if (dc.path.recording) {
    TextOutline outline;
    font.outline(text, at, outline, dx);
    for (const TextOutline::Segment& s : outline.segments) {
      switch (s.kind) {
        case TextOutline::Kind::Move: pathMoveTo(dc, {s.p[0].x, s.p[0].y}); break;
        case TextOutline::Kind::Line: pathLineTo(dc, {s.p[0].x, s.p[0].y}); break;
        case TextOutline::Kind::Bezier:
          pathBezierTo(dc, {s.p[0].x, s.p[0].y}, {s.p[1].x, s.p[1].y}, {s.p[2].x, s.p[2].y});
          break;
        case TextOutline::Kind::Close: pathCloseFigure(dc); break;
      }
    }
    return at.end;
  }
  // Worked out once for all the glyphs of the call (DrawText once for all its lines).
  std::optional<DrawableArea> own;
  // The area is computed here only when the caller has none to share. The reference below then
  // points into own, which has to stay in scope until the last glyph is painted.
  if (!drawableHint) own = drawableArea(dc);
  const DrawableArea& drawable = drawableHint ? *drawableHint : *own;
  thread_local CoverageMask mask;
  // The background box goes first so that the glyphs land on top of it. It also shares the mask
  // with the underlined case below, so it must be blended before render refills that mask.
  if (dc.state.bkMode == gdi::OPAQUE) {
    font.renderBox(at, mask);
    fontGdiBlend(dc, drawable, mask, pixelFromColor(dc.state.bkColor), clip);
  }
  const Pixel color = pixelFromColor(dc.state.textColor);
  // Underlined or struck-out text is rendered as one mask for the whole string, so a pixel shared
  // by a glyph and a line is blended once rather than twice.
  if (font.request().underline || font.request().strikeOut) {
    font.render(text, at, mask, dx);
    fontGdiBlend(dc, drawable, mask, color, clip);
    return at.end;
  }
  // Plain text: each glyph straight from the font's cache, touching only its own pixels.
  thread_local std::vector<GlyphImage> glyphs;
  font.glyphs(text, at, glyphs, dx);
  for (const GlyphImage& g : glyphs) {
    Rect area{g.x, g.y, g.x + g.width, g.y + g.height};
    if (clip) area = area.intersect(*clip);
    if (area.empty()) continue;
    paintCoverage(dc, drawable, area.left, area.top,
                  g.alpha + static_cast<size_t>(area.top - g.y) * static_cast<size_t>(g.width) + static_cast<size_t>(area.left - g.x),
                  area.width(), area.height(), g.width, color);
  }
  return at.end;
}

// The advances a text output uses: dx as given, else the font's plus the DC's character extra
// (null: the font's own).
const int32_t* fontGdiAdvances(const DeviceContext& dc, const Font& font, std::string_view text, const int* dx,
                               std::vector<int32_t>& buffer) {
  // Explicit advances win outright: the character extra is not added to them. Otherwise each byte
  // gets its own advance plus the extra, so 7 with an extra of 2 becomes 9. The result may point
  // into buffer, which the caller must keep alive and unchanged while using it.
  if (dx) return dx;
  if (dc.state.textCharExtra == 0) return nullptr;
  buffer.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    buffer[i] = font.advance(static_cast<unsigned char>(text[i])) + dc.state.textCharExtra;
  }
  return buffer.data();
}

// DrawState's text kinds: the text (its "&" prefixes resolved for DST_PREFIXTEXT) in the DC's
// font; plain it is drawn in the text colour, mono or disabled it becomes a shape for the common
// treatment of DrawState.
gdi::BOOL fontGdiDrawState(gdi::HDC hdc, gdi::HBRUSH brush, intptr_t data, uintptr_t wData, int x, int y, int width,
                           int height, gdi::UINT flags) {
  auto dc = dcFrom(hdc);
  const char* text = reinterpret_cast<const char*>(data);
  if (!dc || !text) return gdi::FALSE;
  // A length of 0 means the text is zero-terminated; a given length is capped at 16777216 bytes.
  const std::string_view s = wData ? std::string_view(text, std::min<uintptr_t>(wData, 1u << 24)) : std::string_view(text);
  auto font = fontGdiOf(*dc);
  uint32_t format = DT_SINGLELINE | DT_NOCLIP;
  if ((flags & 0x000F) != gdi::DST_PREFIXTEXT) format |= DT_NOPREFIX;
  if (flags & gdi::DSS_HIDEPREFIX) format |= DT_HIDEPREFIX;
  if (flags & gdi::DSS_PREFIXONLY) format |= DT_PREFIXONLY;
  const FontMeasure measure(*font);
  // Laid out in an empty rectangle at the origin, so that line and run positions are directly
  // pixel positions in the shape, and the right and bottom bounds serve as its size when the
  // caller gives no width or height.
  const TextLayout layout = layoutText(s, {0, 0, 0, 0}, format, measure);
  const int32_t w = width > 0 ? width : layout.bounds.right, h = height > 0 ? height : layout.bounds.bottom;
  // An empty or oversized shape draws nothing but still answers TRUE. The limit also bounds the
  // allocation below, which takes one byte per pixel.
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return gdi::TRUE;
  const gdi::POINT p = dc->toDevice(gdi::POINT{x, y});
  // The text's own coverage, at (0, 0) of the shape.
  CoverageMask shape;
  shape.width = w;
  shape.height = h;
  shape.alpha.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  CoverageMask piece;
  // Merges a piece into the shape, cut to the shape's edges: a piece at top -1 with height 10
  // touches rows 0 to 8. Taking the larger coverage instead of adding keeps overlapping pieces
  // within 255.
  auto put = [&](const CoverageMask& m) {
    for (int32_t row = std::max(0, m.top); row < std::min(h, m.top + m.height); ++row) {
      for (int32_t col = std::max(0, m.left); col < std::min(w, m.left + m.width); ++col) {
        uint8_t& d = shape.alpha[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)];
        d = std::max(d, m.at(col, row));
      }
    }
  };
  for (const LayoutLine& line : layout.lines) {
    if (layout.drawText) {
      for (const LayoutRun& run : line.runs) {
        font->render(run.text, font->place(run.text, run.x, line.y, gdi::TA_LEFT | gdi::TA_TOP), piece);
        put(piece);
      }
    }
    // This stands outside the drawText test, so an underline can appear even when the layout
    // leaves out the text. Lines are placed by their top, hence the ascent: top 0, ascent 11 and
    // position 1 put the underline at row 12.
    if (line.underlineWidth > 0) {
      piece.left = line.underlineX;
      piece.top = line.y + font->metrics().ascent + font->underlinePosition();
      piece.width = line.underlineWidth;
      piece.height = font->underlineThickness();
      piece.alpha.assign(static_cast<size_t>(piece.width) * static_cast<size_t>(piece.height), 255);
      put(piece);
    }
  }
  // Without mono or disabled the shape is moved to its device position and blended with its smooth
  // edges intact.
  if ((flags & (gdi::DSS_MONO | gdi::DSS_DISABLED)) == 0) {
    shape.left = p.x;
    shape.top = p.y;
    fontGdiBlend(*dc, drawableArea(*dc), shape, pixelFromColor(dc->state.textColor), nullptr);
    return gdi::TRUE;
  }
  auto surface = Surface::create(w, h);
  if (!surface) return gdi::FALSE;
  // The common treatment gets a black shape on white with no grey levels: coverage 128 and up
  // turns black, 127 and below stays white.
  surface->fill(0xFFFFFF);
  for (int32_t row = 0; row < h; ++row) {
    for (int32_t col = 0; col < w; ++col) {
      if (shape.alpha[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)] >= 128) {
        surface->setPixel(col, row, 0);
      }
    }
  }
  auto brushObject = brushFrom(brush);
  // The caller's brush is used if its handle resolves, otherwise the DC's selected brush.
  drawStateShape(*dc, *surface, p.x, p.y, brushObject ? brushObject.get() : dc->state.brush.get(), flags);
  return gdi::TRUE;
}

// Exists for its side effect: initialising it installs the handler, and the comma expression
// supplies the value true.
const bool fontGdiStateRegistered = (setDrawStateTextHandler(&fontGdiDrawState), true);

}  // namespace
}  // namespace zrv::draw

namespace zrv::gdi {

using namespace zrv::draw;

// The record is copied, so the caller's may go away after the call. The last byte of the copied
// name is then forced to zero, which limits names to LF_FACESIZE - 1 bytes.
HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return 0;
  auto object = std::make_shared<FontObject>();
  object->logFont = *font;
  object->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return registerObject(object);
}

// Packs the arguments into a record and leaves the rest to CreateFontIndirectA. The DWORD
// arguments are cut to their low byte, and a null face name is accepted.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName) {
  LOGFONTA lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) std::memcpy(lf.lfFaceName, faceName, strnlen(faceName, LF_FACESIZE - 1));
  return CreateFontIndirectA(&lf);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx) {
  auto dc = dcFrom(hdc);
  if (!dc || (count > 0 && !text) || count > (1u << 24)) return FALSE;
  auto font = fontGdiOf(*dc);
  const std::string_view s(count ? text : "", count);
  const bool updateCp = dc->state.textAlign & TA_UPDATECP;
  // With TA_UPDATECP the DC's current position replaces x and y. The flag is masked out of the
  // alignment handed to the font, because moving the position is done here after drawing.
  const POINT ref = updateCp ? dc->state.position : POINT{x, y};
  const PathPoint dev = dc->toDevice(static_cast<double>(ref.x), static_cast<double>(ref.y));
  Rect clipRect;
  const Rect* clip = nullptr;
  if (rect) {
    clipRect = fontGdiSurfaceRect(*dc, *rect);
    // The fill comes before the text so that the text stays visible on it, and it is skipped
    // during path recording, where nothing may be painted. It doesn't depend on the background
    // mode.
    if ((options & ETO_OPAQUE) && !dc->path.recording && !clipRect.empty()) {
      paintRect(*dc, clipRect, solidPaint(*dc, dc->state.bkColor, 0xF0));
    }
    // The pointer is set even for an empty rectangle, which then clips away the whole text; a null
    // pointer means no clipping.
    if (options & ETO_CLIPPED) clip = &clipRect;
  }
  std::vector<int32_t> advances;
  const PointD end = fontGdiDraw(*dc, *font, s, dev.x, dev.y, dc->state.textAlign & ~TA_UPDATECP,
                                 fontGdiAdvances(*dc, *font, s, dx, advances), clip);
  // fontGdiDraw answers only the end point, so the placement is repeated with the same alignment
  // and advances to find the start. The difference moves the position on both axes, which covers
  // rotated text: from (10, 50) to (10, 20) gives y - 30.
  if (updateCp) {
    // The current position moves along the baseline by the text's advance.
    const PointD start = font->place(s, dev.x, dev.y, dc->state.textAlign & ~TA_UPDATECP, fontGdiAdvances(*dc, *font, s, dx, advances)).origin;
    dc->state.position.x += static_cast<LONG>(std::lround(end.x - start.x));
    dc->state.position.y += static_cast<LONG>(std::lround(end.y - start.y));
  }
  return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, const char* text, int count) {
  // Rejected before the cast, since -1 would turn into a huge unsigned count.
  if (count < 0) return FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int DrawTextA(HDC hdc, const char* text, int count, RECT* rect, UINT format) {
  auto dc = dcFrom(hdc);
  if (!dc || !rect || (!text && count != 0)) return 0;
  // A negative count reads up to the terminating zero. With a count of 0 the text pointer may be
  // null, as an empty literal takes its place.
  const std::string_view s =
      count < 0 ? std::string_view(text) : std::string_view(count ? text : "", static_cast<size_t>(count));
  auto font = fontGdiOf(*dc);
  const FontMeasure measure(*font);
  const TextLayout layout = layoutText(s, {rect->left, rect->top, rect->right, rect->bottom}, format, measure);
  // With DT_TABSTOP, bits 8 to 15 of format carry the tab size and overlap other flags: a tab size
  // of 4 is 0x0400, the same bit as DT_CALCRECT. The bit therefore counts as a measuring request
  // only without DT_TABSTOP.
  if ((format & DT_CALCRECT) && !(format & DT_TABSTOP)) {
    rect->right = layout.bounds.right;
    rect->bottom = layout.bounds.bottom;
    return layout.height;
  }
  const Rect clipRect = fontGdiSurfaceRect(*dc, *rect);
  const Rect* clip = layout.clip ? &clipRect : nullptr;
  // Computed once and passed to each run and underline, sparing fontGdiDraw from working it out
  // again per run.
  const DrawableArea drawable = drawableArea(*dc);
  for (const LayoutLine& line : layout.lines) {
    if (layout.drawText) {
      for (const LayoutRun& run : line.runs) {
        const PathPoint p = dc->toDevice(static_cast<double>(run.x), static_cast<double>(line.y));
        // Null advances make the runs use the font's own widths, matching FontMeasure, which was
        // built from the font alone. Alignment is fixed to left and top because the layout has
        // already positioned each run.
        fontGdiDraw(*dc, *font, run.text, p.x, p.y, TA_LEFT | TA_TOP, nullptr, clip, &drawable);
      }
    }
    // fontGdiDraw checks for path recording itself, but this band is blended directly, so the
    // check is needed here too.
    if (line.underlineWidth > 0 && !dc->path.recording) {
      const POINT p = dc->toDevice(POINT{line.underlineX, line.y});
      CoverageMask band;
      band.left = p.x;
      band.top = p.y + font->metrics().ascent + font->underlinePosition();
      band.width = line.underlineWidth;
      band.height = font->underlineThickness();
      band.alpha.assign(static_cast<size_t>(band.width) * static_cast<size_t>(band.height), 255);
      fontGdiBlend(*dc, drawable, band, pixelFromColor(dc->state.textColor), clip);
    }
  }
  return layout.height;
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int count, SIZE* size) {
  auto dc = dcFrom(hdc);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  auto font = fontGdiOf(*dc);
  const TextSize e = font->extent(std::string_view(count ? text : "", static_cast<size_t>(count)));
  // The extra counts for every byte including the last, in line with fontGdiAdvances: 3 bytes with
  // an extra of 2 add 6 pixels.
  size->cx = e.cx + dc->state.textCharExtra * count;
  size->cy = e.cy;
  return TRUE;
}

// Copies the realised font's metrics, so the first call on a new font object also realises its
// font.
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics) {
  auto dc = dcFrom(hdc);
  if (!dc || !metrics) return FALSE;
  *metrics = fontGdiMetrics(fontGdiOf(*dc)->metrics());
  return TRUE;
}

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, int* widths) {
  auto dc = dcFrom(hdc);
  // The limit of 255 keeps the cast to unsigned char lossless and the inclusive loop from
  // wrapping. widths must hold last - first + 1 entries, so 65 to 67 needs three.
  if (!dc || !widths || first > last || last > 255) return FALSE;
  auto font = fontGdiOf(*dc);
  for (UINT c = first; c <= last; ++c) widths[c - first] = font->advance(static_cast<unsigned char>(c));
  return TRUE;
}

int GetTextFaceA(HDC hdc, int size, char* name) {
  auto dc = dcFrom(hdc);
  if (!dc) return 0;
  const std::string& face = fontGdiOf(*dc)->faceName();
  // The size query comes before the size check, so a null name works with any size. Otherwise at
  // most size - 1 bytes are copied: a 10-byte name with size 5 stores 4 bytes and the zero, and
  // answers 4.
  if (!name) return static_cast<int>(face.size()) + 1;
  if (size <= 0) return 0;
  const size_t n = std::min(face.size(), static_cast<size_t>(size - 1));
  std::memcpy(name, face.data(), n);
  name[n] = 0;
  return static_cast<int>(n);
}

int EnumFontFamiliesA(HDC hdc, const char* family, FONTENUMPROCA proc, intptr_t lParam) {
  if (!dcFrom(hdc) || !proc) return 0;
  int result = 1;
  for (const FaceInfo& face : FontEngine::shared().faces()) {
    // The family filter ignores case; a null family lets every face through.
    if (family && !equalsNoCase(face.name, family)) continue;
    FontRequest r;
    // A negative height asks for the em size rather than the cell height. The record given to the
    // callback carries the resulting cell height, which is positive.
    r.height = -12;
    r.faceName = face.name;
    auto font = FontEngine::shared().open(r);
    const TEXTMETRICA tm = fontGdiMetrics(font->metrics());
    LOGFONTA lf;
    lf.lfHeight = tm.tmHeight;
    lf.lfWidth = tm.tmAveCharWidth;
    lf.lfWeight = tm.tmWeight;
    lf.lfCharSet = tm.tmCharSet;
    // The record's pitch: fixed 1, variable 2 (the metrics' bit 0 means variable).
    lf.lfPitchAndFamily = static_cast<BYTE>(((tm.tmPitchAndFamily & 1) ? VARIABLE_PITCH : FIXED_PITCH) |
                                            (tm.tmPitchAndFamily & 0xF0));
    std::memcpy(lf.lfFaceName, face.name.data(), std::min<size_t>(face.name.size(), LF_FACESIZE - 1));
    // The callback gets pointers to locals of this loop pass, so it has to copy what it wants to
    // keep.
    result = proc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
    if (result == 0) break;
  }
  return result;
}

}  // namespace zrv::gdi
