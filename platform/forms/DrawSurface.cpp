/*
 * Draws figures, text and pictures through GDI, either on the owner's DC or in a kept memory
 * image, and answers the script-facing calls that lead there. A figure call resolves its point
 * against the current position, translates the colour, asks target() for a DC, converts to pixels,
 * draws, restores the selected objects and reports through drawn(). target() and measureDC() first
 * take over the owner's colours and font, so they must run before fontHandle(). One font, one
 * brush and four pens are cached, and they are deleted only while no DC has them selected. The
 * wrappers at the end turn missing Variants into defaults and keep a font object in step with the
 * surface.
 */
#include "platform/forms/DrawSurface.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/StdFont.h"

namespace zrv::forms {

using namespace zrv::gdi;

namespace {

// Pixels are rounded to the nearest; far-away coordinates saturate instead of overflowing.
int roundPixel(double v) {
  // NaN is the one value unequal to itself; it becomes 0 here because casting it to int is
  // undefined.
  if (!(v == v)) return 0;
  // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2. Shapes that cross the origin
  // therefore keep even spacing.
  const double r = std::floor(v + 0.5);
  if (r > 1e9) return 1000000000;
  if (r < -1e9) return -1000000000;
  return static_cast<int>(r);
}

// Missing and Empty both count as not given, so the callee can tell an omitted argument from an
// explicit 0.
std::optional<double> optionalNumber(const Variant& v) {
  if (v.isMissing() || v.isEmpty()) return std::nullopt;
  return v.toDouble();
}

// Returns 64 bits so that -1 can mean "no colour given" beside the full range of 32-bit patterns.
// The Long -2147483630 becomes 0x80000012, a positive number, and is not mistaken for the marker.
int64_t colorArg(const Variant& v) {
  if (v.isMissing() || v.isEmpty()) return -1;
  const int32_t c = v.toLong();
  // A Long is the OLE colour's bit pattern; system colours are negative Longs.
  return static_cast<int64_t>(static_cast<uint32_t>(c));
}

// Where a text's lines break: CR LF, LF or CR.
std::vector<std::string_view> splitLines(std::string_view text) {
  // The views point into the caller's text, which must outlive them. There is at least one line,
  // even for empty text, and a trailing break adds an empty last one: "a" CR LF gives "a" and "".
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      // Skips the LF of a CR LF pair, which would otherwise count as a second break and yield an
      // extra empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

DrawSurface::DrawSurface(SurfaceHost& host) : host_(host) {}

// The cached objects can be deleted here because the drawing methods put back the DC's earlier
// pen, brush and font before they return. Stock objects never enter the caches, so none is
// deleted.
DrawSurface::~DrawSurface() {
  dropImage();
  if (measureDC_ != 0) DeleteDC(measureDC_);
  for (const CachedPen& p : pens_)
    if (p.pen != 0) DeleteObject(p.pen);
  if (brush_ != 0) DeleteObject(brush_);
  if (font_handle_ != 0) DeleteObject(font_handle_);
}

// The range is checked on the 64-bit value, before the narrowing cast could drop high bits.
// Callers holding a colour as int32_t cast it to uint32_t first, or a system colour would arrive
// negative and be refused.
COLORREF DrawSurface::translateColor(int64_t oleColor) {
  COLORREF out = 0;
  if (oleColor < 0 || oleColor > 0xFFFFFFFFll ||
      OleTranslateColor(static_cast<OLE_COLOR>(oleColor), 0, &out) != S_OK)
    raise(err::InvalidPropertyValue);
  return out;
}

// ---- the image and the target DC -----------------------------------------------------------------

void DrawSurface::ensureImage() {
  // Each axis grows on its own and neither shrinks here: an image of 300 x 200 with a drawing area
  // of 200 x 250 becomes 300 x 250. The minimum of 1 keeps a bitmap possible for an owner with no
  // area.
  const ScaleSpace& s = host_.scaleSpace();
  const int w = std::max(1, s.pixelWidth());
  const int h = std::max(1, s.pixelHeight());
  if (imageSurface_ && imageSurface_->width() >= w && imageSurface_->height() >= h) return;
  replaceImage(imageSurface_ ? std::max(w, imageSurface_->width()) : w,
               imageSurface_ ? std::max(h, imageSurface_->height()) : h);
}

void DrawSurface::ownerResized() {
  if (!imageSurface_) return;
  const ScaleSpace& s = host_.scaleSpace();
  const int w = std::max(1, s.pixelWidth());
  const int h = std::max(1, s.pixelHeight());
  // What lies beyond a new, nearer edge is lost: growing again shows the back colour there.
  if (w >= imageSurface_->width() && h >= imageSurface_->height()) return;
  // Only the axes that became smaller are cut: an image of 300 x 200 with an area of 250 x 400
  // becomes 250 x 200. The missing height is added by ensureImage() at the next use.
  replaceImage(std::min(w, imageSurface_->width()), std::min(h, imageSurface_->height()));
}

// Builds the new surface and bitmap completely before touching the old ones, so running out of
// memory at either step leaves the present image usable. Drawing goes through the bitmap while the
// next resize reads rows from the surface, so this relies on both describing the same pixels.
void DrawSurface::replaceImage(int nw, int nh) {
  auto grown = draw::Surface::create(nw, nh);
  if (!grown) raise(err::OutOfMemory);
  // The whole area gets the back colour first; the copied rows then cover the top left, and what
  // remains is the newly gained margin.
  grown->fill(draw::pixelFromColor(translateColor(static_cast<uint32_t>(backColor_))));
  if (imageSurface_) {
    const int keepW = std::min(nw, imageSurface_->width());
    for (int y = 0; y < std::min(nh, imageSurface_->height()); ++y)
      std::copy_n(imageSurface_->row(y), keepW, grown->row(y));
  }
  const HBITMAP bitmap = draw::createBitmapFromSurface(grown);
  if (bitmap == 0) raise(err::OutOfMemory);
  if (imageDC_ == 0) {
    imageDC_ = CreateCompatibleDC(0);
    // The DC's original bitmap is remembered only this once. Later swaps return our own previous
    // bitmap, which must not replace it, since dropImage() needs the original.
    imageOldBitmap_ = SelectObject(imageDC_, bitmap);
  } else {
    // The new bitmap is selected before the old one is deleted, because GDI does not delete a
    // bitmap that is still selected into a DC.
    SelectObject(imageDC_, bitmap);
    DeleteObject(imageBitmap_);
  }
  imageBitmap_ = bitmap;
  imageSurface_ = std::move(grown);
}

// Undoes replaceImage() in the order GDI needs: original bitmap back in, DC deleted, then our
// bitmap. With the handles at 0 a second call does nothing and ensureImage() can start afresh.
void DrawSurface::dropImage() {
  if (imageDC_ != 0) {
    SelectObject(imageDC_, imageOldBitmap_);
    DeleteDC(imageDC_);
    DeleteObject(imageBitmap_);
  }
  imageDC_ = 0;
  imageBitmap_ = 0;
  imageOldBitmap_ = 0;
  imageSurface_.reset();
}

// Passes copies of the colours, so an owner that answers null leaves the surface's own values
// untouched. A changed font only drops the handle; fontHandle() makes the new one when it is
// needed.
void DrawSurface::syncAppearance() {
  int32_t fore = foreColor_, back = backColor_;
  const FontDesc* f = host_.ownerAppearance(fore, back);
  if (f == nullptr) return;
  foreColor_ = fore;
  backColor_ = back;
  if (!(*f == font_)) {
    font_ = *f;
    if (font_handle_ != 0) DeleteObject(font_handle_);
    font_handle_ = 0;
  }
}

// Chooses the DC for drawing and reading. With AutoRedraw the image is created or enlarged first,
// so the result is the memory DC; otherwise it is whatever the owner has now, and callers must
// handle 0.
HDC DrawSurface::target(bool forDrawing) {
  syncAppearance();
  if (autoRedraw_) {
    ensureImage();
    return imageDC_;
  }
  (void)forDrawing;
  return host_.directDC();
}

void DrawSurface::drawn(bool toImage) {
  if (toImage) host_.imageChanged();
}

HDC DrawSurface::hDC() {
  const HDC dc = target(false);
  applyBackgroundMode(dc);
  return dc;
}

void DrawSurface::applyBackgroundMode(HDC dc) {
  // Sets the mode once per DC and then leaves it alone, so a mode set by other code through hDC
  // survives later printing. setFontTransparent() clears bkModeDC_ to force it to be set again.
  if (dc == 0 || dc == bkModeDC_) return;
  SetBkMode(dc, fontTransparent_ ? TRANSPARENT : OPAQUE);
  bkModeDC_ = dc;
}

int DrawSurface::px(double x) const { return roundPixel(host_.scaleSpace().toPixelX(x)); }
int DrawSurface::py(double y) const { return roundPixel(host_.scaleSpace().toPixelY(y)); }

void DrawSurface::resolvePoint(double& x, double& y, bool step) const {
  if (step) {
    x += currentX_;
    y += currentY_;
  }
}

HPEN DrawSurface::penFor(COLORREF color) {
  // Wide pens draw solid whatever the style, as the platform's do.
  int16_t style = drawStyle_;
  // Reduced here and not in setDrawStyle(), so the chosen style returns once DrawWidth is back to
  // 1. Invisible and inside-solid are outside this range and stay as they are.
  if (drawWidth_ > 1 && style >= vbDash && style <= vbDashDotDot) style = vbSolid;
  for (const CachedPen& p : pens_)
    if (p.pen != 0 && p.color == color && p.style == style && p.width == drawWidth_) return p.pen;
  // No match: the slots are reused in turn, the fifth distinct pen replacing the first. The
  // evicted pen may be deleted because callers fetch a pen before selecting it and deselect it
  // before returning.
  CachedPen& slot = pens_[nextPen_];
  nextPen_ = (nextPen_ + 1) % pens_.size();
  if (slot.pen != 0) DeleteObject(slot.pen);
  slot = {CreatePen(style, drawWidth_, color), color, style, drawWidth_};
  return slot.pen;
}

// Shares the single brush slot with fillBrush(), so brushStyle_ must be compared too: a hatch of
// the same colour would otherwise be returned as a solid brush. The result is valid only until the
// next request for a different brush.
HBRUSH DrawSurface::solidBrush(COLORREF color) {
  if (brush_ != 0 && brushStyle_ == vbFSSolid && brushColor_ == color) return brush_;
  if (brush_ != 0) DeleteObject(brush_);
  brush_ = CreateSolidBrush(color);
  brushColor_ = color;
  brushStyle_ = vbFSSolid;
  return brush_;
}

HBRUSH DrawSurface::fillBrush() {
  // The stock brush is returned directly and never stored in brush_, whose contents get deleted.
  if (fillStyle_ == vbFSTransparent) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  const COLORREF color = translateColor(static_cast<uint32_t>(fillColor_));
  if (fillStyle_ == vbFSSolid) return solidBrush(color);
  if (brush_ != 0 && brushStyle_ == fillStyle_ && brushColor_ == color) return brush_;
  static constexpr int kHatch[] = {HS_HORIZONTAL, HS_VERTICAL, HS_BDIAGONAL, HS_FDIAGONAL, HS_CROSS, HS_DIAGCROSS};
  if (brush_ != 0) DeleteObject(brush_);
  // Styles 0 and 1 have returned above and setFillStyle() admits nothing over 7, so the index runs
  // from 0 to 5. Style 4, upward diagonal, gives index 2, HS_BDIAGONAL.
  brush_ = CreateHatchBrush(kHatch[fillStyle_ - vbHorizontalLine], color);
  brushColor_ = color;
  brushStyle_ = fillStyle_;
  return brush_;
}

// The cache is keyed by pixel height alone; changes of face, weight or other attributes drop the
// handle in setFont() and syncAppearance(). Call it after target() or measureDC(), which bring the
// font up to date.
HFONT DrawSurface::fontHandle() {
  // Points to the device's pixels: 1440 twips an inch, 20 twips a point.
  const int pixels = std::max(1, roundPixel(font_.size * 20.0 / host_.scaleSpace().twipsPerPixel()));
  if (font_handle_ != 0 && fontPixels_ == pixels) return font_handle_;
  if (font_handle_ != 0) DeleteObject(font_handle_);
  LOGFONTA lf;
  // A negative height asks for that em height rather than the cell height including internal
  // leading. A font of 8.25 points at 15 twips a pixel gives 8.25 * 20 / 15 = 11, so -11.
  lf.lfHeight = -pixels;
  lf.lfWeight = font_.weight;
  lf.lfItalic = font_.italic ? 1 : 0;
  lf.lfUnderline = font_.underline ? 1 : 0;
  lf.lfStrikeOut = font_.strikethrough ? 1 : 0;
  lf.lfCharSet = static_cast<BYTE>(font_.charset);
  const size_t n = std::min(font_.name.size(), static_cast<size_t>(LF_FACESIZE - 1));
  std::copy_n(font_.name.data(), n, lf.lfFaceName);
  font_handle_ = CreateFontIndirectA(&lf);
  fontPixels_ = pixels;
  return font_handle_;
}

// ---- drawing ------------------------------------------------------------------------------------

void DrawSurface::line(double x1, double y1, double x2, double y2, int64_t color, std::string_view box,
                       int16_t step) {
  bool boxed = false, filled = false;
  if (equalsNoCase(box, "B")) {
    boxed = true;
  } else if (equalsNoCase(box, "BF")) {
    boxed = filled = true;
  } else if (!box.empty()) {
    raise(err::InvalidCall);
  }
  // kFromCurrent wins over kStepFirst and ignores the x1, y1 passed in.
  if (step & kFromCurrent) {
    x1 = currentX_;
    y1 = currentY_;
  } else {
    resolvePoint(x1, y1, (step & kStepFirst) != 0);
  }
  // Runs after the first point is final, since the second is relative to it. With the current X at
  // 100, both step flags, x1 = 10 and x2 = 20, the line goes from 110 to 130.
  if (step & kStepSecond) {
    x2 += x1;
    y2 += y1;
  }
  const COLORREF c = translateColor(color < 0 ? static_cast<uint32_t>(foreColor_) : color);
  // The position moves after the box text and colour have been accepted but before the DC is asked
  // for, so it advances even when there is nothing to draw on.
  currentX_ = x2;
  currentY_ = y2;
  const HDC dc = target(true);
  if (dc == 0) return;
  const int ax = px(x1), ay = py(y1), bx = px(x2), by = py(y2);
  SetROP2(dc, drawMode_);
  const HGDIOBJ oldPen = SelectObject(dc, penFor(c));
  if (boxed) {
    const HGDIOBJ oldBrush = SelectObject(dc, filled ? solidBrush(c) : fillBrush());
    // Rectangle leaves out its right and bottom edges, hence the + 1: corners at 10 and 20 pass 10
    // and 21 and cover pixels 10 to 20. Min and max accept the corners in either order.
    Rectangle(dc, std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1);
    SelectObject(dc, oldBrush);
  } else {
    MoveToEx(dc, ax, ay, nullptr);
    LineTo(dc, bx, by);
  }
  SelectObject(dc, oldPen);
  drawn(autoRedraw_);
}

void DrawSurface::circle(double x, double y, double radius, int64_t color, std::optional<double> start,
                         std::optional<double> end, double aspect, int16_t step) {
  resolvePoint(x, y, (step & kStepFirst) != 0);
  const COLORREF c = translateColor(color < 0 ? static_cast<uint32_t>(foreColor_) : color);
  currentX_ = x;
  currentY_ = y;
  const HDC dc = target(true);
  if (dc == 0) return;
  const ScaleSpace& s = host_.scaleSpace();
  // Both half-axes come from the horizontal scale, so a circle stays round on screen even when the
  // vertical scale units differ.
  const double base = std::fabs(s.sizeToPixelsX(radius));
  aspect = std::fabs(aspect);
  double rx = base, ry = base;
  // The longer half-axis keeps the full radius: with 100 pixels, aspect 0.5 gives 100 x 50 and
  // aspect 2 gives 50 x 100.
  if (aspect < 1.0)
    ry = base * aspect;
  else if (aspect > 1.0)
    rx = base / aspect;
  const int cx = px(x), cy = py(y);
  const int irx = roundPixel(rx), iry = roundPixel(ry);
  // The extra 1 makes up for the right and bottom edges GDI excludes: centre 50 with radius 10
  // spans 40 to 61 and covers pixels 40 to 60, the same distance on both sides.
  const int left = cx - irx, top = cy - iry, right = cx + irx + 1, bottom = cy + iry + 1;
  SetROP2(dc, drawMode_);
  const HGDIOBJ oldPen = SelectObject(dc, penFor(c));
  if (!start && !end) {
    const HGDIOBJ oldBrush = SelectObject(dc, fillBrush());
    Ellipse(dc, left, top, right, bottom);
    SelectObject(dc, oldBrush);
  } else {
    // A single given angle is completed by 0 for the start or a full turn for the end. The sign is
    // only a flag for the radius line and fabs removes it later; an angle of 0 cannot carry that
    // flag.
    const double a0 = start.value_or(0.0), a1 = end.value_or(2 * std::numbers::pi);
    const bool radius0 = a0 < 0, radius1 = a1 < 0;
    // The arc's ends as points on rays from the centre, far enough out to name the angle exactly.
    const double far = 4.0 * (rx + ry + 4.0);
    auto rayX = [&](double a) { return roundPixel(cx + far * std::cos(std::fabs(a))); };
    // Subtracts because pixel rows count downward while the angles run counter-clockwise.
    auto rayY = [&](double a) { return roundPixel(cy - far * std::sin(std::fabs(a))); };
    if (radius0 && radius1) {
      const HGDIOBJ oldBrush = SelectObject(dc, fillBrush());
      Pie(dc, left, top, right, bottom, rayX(a0), rayY(a0), rayX(a1), rayY(a1));
      SelectObject(dc, oldBrush);
    } else {
      Arc(dc, left, top, right, bottom, rayX(a0), rayY(a0), rayX(a1), rayY(a1));
      // Draws from the arc's end inward; LineTo leaves out its last point, so this line does not
      // set the centre pixel itself.
      auto toCentre = [&](double a) {
        const double ex = cx + rx * std::cos(std::fabs(a)), ey = cy - ry * std::sin(std::fabs(a));
        MoveToEx(dc, roundPixel(ex), roundPixel(ey), nullptr);
        LineTo(dc, cx, cy);
      };
      if (radius0) toCentre(a0);
      if (radius1) toCentre(a1);
    }
  }
  SelectObject(dc, oldPen);
  drawn(autoRedraw_);
}

void DrawSurface::pset(double x, double y, int64_t color, int16_t step) {
  resolvePoint(x, y, (step & kStepFirst) != 0);
  const COLORREF c = translateColor(color < 0 ? static_cast<uint32_t>(foreColor_) : color);
  currentX_ = x;
  currentY_ = y;
  const HDC dc = target(true);
  if (dc == 0) return;
  const int ix = px(x), iy = py(y);
  SetROP2(dc, drawMode_);
  if (drawWidth_ <= 1) {
    // A one-pixel line, so the mix mode applies as it does to every other figure.
    const HGDIOBJ oldPen = SelectObject(dc, penFor(c));
    MoveToEx(dc, ix, iy, nullptr);
    // LineTo excludes its end point, so a line to ix + 1 sets exactly the pixel at ix.
    LineTo(dc, ix + 1, iy);
    SelectObject(dc, oldPen);
  } else {
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const HGDIOBJ oldBrush = SelectObject(dc, solidBrush(c));
    const int r = drawWidth_ / 2;
    // Without an outline GDI fills a figure one pixel smaller each way, which the + 1 offsets.
    // DrawWidth 3 gives r = 1 and a box from ix - 1 to ix + 3 for a dot three pixels wide.
    Ellipse(dc, ix - r, iy - r, ix - r + drawWidth_ + 1, iy - r + drawWidth_ + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
  }
  drawn(autoRedraw_);
}

int32_t DrawSurface::point(double x, double y) {
  const ScaleSpace& s = host_.scaleSpace();
  const int ix = px(x), iy = py(y);
  // Tested against the present drawing area, since the image can be larger than it. Testing first
  // also avoids creating an image just to answer -1.
  if (ix < 0 || iy < 0 || ix >= s.pixelWidth() || iy >= s.pixelHeight()) return -1;
  const HDC dc = target(false);
  if (dc == 0) return -1;
  const COLORREF c = GetPixel(dc, ix, iy);
  return c == CLR_INVALID ? -1 : static_cast<int32_t>(c);
}

void DrawSurface::cls() {
  // Needed here because the back colour is read below before any DC is requested, and the direct
  // path does not go through target() at all.
  syncAppearance();
  currentX_ = 0;
  currentY_ = 0;
  const COLORREF back = translateColor(static_cast<uint32_t>(backColor_));
  auto clear = [&](HDC dc, int w, int h) {
    const HBRUSH b = CreateSolidBrush(back);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(b);
    if (!background_.empty()) background_.render(dc, 0, 0);
  };
  if (autoRedraw_) {
    ensureImage();
    // Clears the full image, including what it holds beyond the drawing area, so old drawing does
    // not reappear when the owner grows.
    clear(imageDC_, imageSurface_->width(), imageSurface_->height());
    drawn(true);
    return;
  }
  const HDC dc = host_.directDC();
  if (dc == 0) return;
  const ScaleSpace& s = host_.scaleSpace();
  // Without AutoRedraw a kept image is the background the window clears to.
  if (imageDC_ != 0)
    BitBlt(dc, 0, 0, s.pixelWidth(), s.pixelHeight(), imageDC_, 0, 0, SRCCOPY);
  else
    clear(dc, s.pixelWidth(), s.pixelHeight());
}

// A memory DC kept for measuring, so text sizes and line feeds work while the owner has no DC.
// Users select the font and put the old one back, which leaves the cached font free to be deleted.
HDC DrawSurface::measureDC() {
  syncAppearance();
  if (measureDC_ == 0) measureDC_ = CreateCompatibleDC(0);
  return measureDC_;
}

int DrawSurface::zoneWidthPixels() {
  const HDC dc = measureDC();
  const HGDIOBJ old = SelectObject(dc, fontHandle());
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  // An average width of 5 pixels gives zones of 70. The minimum of 1 protects the division in
  // nextZone().
  return std::max(1, static_cast<int>(tm.tmAveCharWidth) * 14);
}

void DrawSurface::printLine(std::string_view text) {
  if (text.empty()) return;
  const HDC dc = target(true);
  const int count = static_cast<int>(std::min<size_t>(text.size(), 0x7FFFFFFF));
  SIZE size;
  // With nothing to draw on, the text is still measured so that CurrentX advances as if it had
  // been printed.
  if (dc == 0) {
    const HDC m = measureDC();
    const HGDIOBJ old = SelectObject(m, fontHandle());
    GetTextExtentPoint32A(m, text.data(), count, &size);
    SelectObject(m, old);
  } else {
    const HGDIOBJ oldFont = SelectObject(dc, fontHandle());
    // Set on each call because code using hDC may have left another alignment; the coordinates
    // must mean the text's top left and GDI must not track a position of its own.
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    SetTextColor(dc, translateColor(static_cast<uint32_t>(foreColor_)));
    SetBkColor(dc, translateColor(static_cast<uint32_t>(backColor_)));
    applyBackgroundMode(dc);
    TextOutA(dc, px(currentX_), py(currentY_), text.data(), count);
    GetTextExtentPoint32A(dc, text.data(), count, &size);
    SelectObject(dc, oldFont);
    drawn(autoRedraw_);
  }
  currentX_ += host_.scaleSpace().sizeFromPixelsX(size.cx);
}

void DrawSurface::newLine() {
  const HDC m = measureDC();
  const HGDIOBJ old = SelectObject(m, fontHandle());
  TEXTMETRICA tm;
  GetTextMetricsA(m, &tm);
  SelectObject(m, old);
  const ScaleSpace& s = host_.scaleSpace();
  currentX_ = s.left();
  currentY_ += s.sizeFromPixelsY(tm.tmHeight + tm.tmExternalLeading);
}

void DrawSurface::nextZone() {
  const ScaleSpace& s = host_.scaleSpace();
  const int zone = zoneWidthPixels();
  const double at = s.toPixelX(currentX_);
  // Moves to the next zone even from exactly on a boundary: with zones of 70, pixel 65 goes to 70
  // and pixel 70 to 140. The small addend keeps a boundary that conversion left just under 70 from
  // yielding 70 again.
  const double next = (std::floor(at / zone + 1e-9) + 1) * zone;
  currentX_ = s.fromPixelX(next);
}

// Breaks go between lines and the chosen ending comes once after the last, so text that ends in a
// line break and is printed with LineEnd moves down twice.
void DrawSurface::print(std::string_view text, PrintEnd end) {
  const auto lines = splitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) newLine();
    printLine(lines[i]);
  }
  if (end == PrintEnd::LineEnd)
    newLine();
  else if (end == PrintEnd::NextZone)
    nextZone();
}

void DrawSurface::paintPicture(const draw::Picture& picture, double x1, double y1, std::optional<double> width1,
                               std::optional<double> height1, std::optional<double> x2, std::optional<double> y2,
                               std::optional<double> width2, std::optional<double> height2, DWORD opcode) {
  if (picture.empty()) return;
  const ScaleSpace& s = host_.scaleSpace();
  const int pw = picture.pixelWidth(), ph = picture.pixelHeight();
  const int dx = px(x1), dy = py(y1);
  // Signs survive the conversion, so a negative size reaches the drawing call and mirrors. The
  // source rectangle is converted by the owner's scale too, not read as picture pixels.
  const int dw = width1 ? roundPixel(s.sizeToPixelsX(*width1)) : pw;
  const int dh = height1 ? roundPixel(s.sizeToPixelsY(*height1)) : ph;
  const int sx = x2 ? roundPixel(s.sizeToPixelsX(*x2)) : 0;
  const int sy = y2 ? roundPixel(s.sizeToPixelsY(*y2)) : 0;
  const int sw = width2 ? roundPixel(s.sizeToPixelsX(*width2)) : pw;
  const int sh = height2 ? roundPixel(s.sizeToPixelsY(*height2)) : ph;
  const HDC dc = target(true);
  if (dc == 0) return;
  // Other raster operations need a bitmap that can be selected into a DC, so pictures of another
  // type are rendered normally and their opcode is ignored.
  if (opcode == SRCCOPY || picture.type() != draw::PictureType::Bitmap) {
    picture.render(dc, dx, dy, dw, dh, sx, sy, sw, sh);
  } else {
    const HDC src = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(src, picture.handle());
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, dx, dy, dw, dh, src, sx, sy, sw, sh, opcode);
    // Deselected before the DC goes, because GDI allows a bitmap in only one DC at a time and the
    // picture still owns this one.
    SelectObject(src, old);
    DeleteDC(src);
  }
  drawn(autoRedraw_);
}

double DrawSurface::textWidth(std::string_view text) {
  const HDC m = measureDC();
  const HGDIOBJ old = SelectObject(m, fontHandle());
  int widest = 0;
  for (std::string_view l : splitLines(text)) {
    SIZE size;
    GetTextExtentPoint32A(m, l.data(), static_cast<int>(std::min<size_t>(l.size(), 0x7FFFFFFF)), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  SelectObject(m, old);
  return host_.scaleSpace().sizeFromPixelsX(widest);
}

// Counts lines as splitLines() does, so empty text is one line high and a trailing break adds
// another. The line step equals the one newLine() uses.
double DrawSurface::textHeight(std::string_view text) {
  const HDC m = measureDC();
  const HGDIOBJ old = SelectObject(m, fontHandle());
  TEXTMETRICA tm;
  GetTextMetricsA(m, &tm);
  SelectObject(m, old);
  const auto lines = static_cast<int>(splitLines(text).size());
  return host_.scaleSpace().sizeFromPixelsY(static_cast<double>(lines) * (tm.tmHeight + tm.tmExternalLeading));
}

// ---- settings -------------------------------------------------------------------------------------

void DrawSurface::setAutoRedraw(bool value) {
  // Switching off keeps the image, which cls() and paint() then use as background; switching on
  // again continues with that image instead of starting over.
  if (value == autoRedraw_) return;
  syncAppearance();
  autoRedraw_ = value;
  // Switching it on starts from what the owner shows: its background.
  if (value && imageDC_ == 0) {
    ensureImage();
    if (!background_.empty()) background_.render(imageDC_, 0, 0);
  }
}

void DrawSurface::setDrawMode(int16_t v) {
  if (v < R2_BLACK || v > R2_WHITE) raise(err::InvalidPropertyValue);
  drawMode_ = v;
}
void DrawSurface::setDrawStyle(int16_t v) {
  if (v < vbSolid || v > vbInsideSolid) raise(err::InvalidPropertyValue);
  drawStyle_ = v;
}
void DrawSurface::setDrawWidth(int16_t v) {
  if (v < 1) raise(err::InvalidPropertyValue);
  drawWidth_ = v;
}
void DrawSurface::setFillStyle(int16_t v) {
  if (v < vbFSSolid || v > vbDiagonalCross) raise(err::InvalidPropertyValue);
  fillStyle_ = v;
}
void DrawSurface::setFillColor(int32_t v) {
  // Called only for its check: an invalid colour raises before the field changes. The untranslated
  // value is stored, so a system colour is looked up again at each use.
  translateColor(static_cast<uint32_t>(v));
  fillColor_ = v;
}
void DrawSurface::setForeColor(int32_t v) {
  translateColor(static_cast<uint32_t>(v));
  foreColor_ = v;
}
void DrawSurface::setBackColor(int32_t v) {
  translateColor(static_cast<uint32_t>(v));
  backColor_ = v;
  // Clearing also returns CurrentX/Y to 0, 0; initColors() avoids both effects.
  cls();
}
void DrawSurface::initColors(int32_t fore, int32_t back) {
  // Both colours are checked before either is stored, so a refused one leaves the pair unchanged.
  translateColor(static_cast<uint32_t>(fore));
  translateColor(static_cast<uint32_t>(back));
  foreColor_ = fore;
  backColor_ = back;
}

void DrawSurface::setFont(const FontDesc& f) {
  if (f.size <= 0 || f.size > 2160) raise(err::InvalidPropertyValue);
  // An equal font returns early and keeps the handle; this is also what makes the empty change in
  // FontObject() harmless.
  if (f == font_) return;
  font_ = f;
  if (font_handle_ != 0) DeleteObject(font_handle_);
  font_handle_ = 0;
}
namespace {
// Changes one field of a surface's font; the surface checks the whole and drops its font handle.
template <class Change>
void changeSurfaceFont(DrawSurface& surface, Change change) {
  FontDesc f = surface.font();
  change(f);
  surface.setFont(f);
}
}  // namespace

// The surface is changed first, so a refused font raises before the font object is touched. When
// no object has been handed out yet, there is nothing further to update.
void SurfaceAppearance::changeFont(const std::function<void(FontDesc&)>& change) {
  changeSurfaceFont(drawSurface(), change);
  auto* obj = dynamic_cast<draw::StdFont*>(fontObject_.get());
  if (obj == nullptr || syncingFont_) return;
  // The object handed out follows; its change notices come back and are ignored.
  const FontDesc& f = drawSurface().font();
  syncingFont_ = true;
  // The flag must be cleared on failure too; left set, it would cut the link between object and
  // surface for good.
  try {
    obj->setName(f.name);
    // Currency holds ten-thousandths, so 8.25 points becomes 82500.
    obj->setSize(Currency::fromScaled(static_cast<int64_t>(std::llround(f.size * 10000.0))));
    obj->setWeight(static_cast<int16_t>(f.weight));
    obj->setItalic(f.italic);
    obj->setUnderline(f.underline);
    obj->setStrikethrough(f.strikethrough);
    obj->setCharset(static_cast<int16_t>(f.charset));
  } catch (...) {
    syncingFont_ = false;
    throw;
  }
  syncingFont_ = false;
}

ObjectRef SurfaceAppearance::FontObject() {
  if (!fontObject_) {
    auto obj = make<draw::StdFont>();
    fontObject_ = obj;
    // An empty change that copies the surface's present font into the new object. It comes before
    // the watch is connected, so this filling sends nothing back.
    changeFont([](FontDesc&) {});
    fontWatch_ = obj->FontChanged.connect([this](const std::string&) {
      // Ignores notices caused by changeFont() writing the object. For other changes it copies
      // every field, whichever one changed, and bypasses changeFont() so the object is not written
      // back to.
      if (syncingFont_) return;
      auto* f = dynamic_cast<draw::StdFont*>(fontObject_.get());
      syncingFont_ = true;
      try {
        changeSurfaceFont(drawSurface(), [f](FontDesc& d) {
          d.name = f->Name();
          d.size = static_cast<double>(f->Size().scaled) / 10000.0;
          d.weight = f->Weight();
          d.italic = f->Italic();
          d.underline = f->Underline();
          d.strikethrough = f->Strikethrough();
          d.charset = f->Charset();
        });
      } catch (...) {
        syncingFont_ = false;
        throw;
      }
      syncingFont_ = false;
    });
  }
  return fontObject_;
}

// Copies the settings and does not adopt the object: later changes to the given one have no effect
// here, and an object handed out by FontObject() stays the linked one. A null reference is refused
// like an object of another type.
void SurfaceAppearance::setFontObject(const ObjectRef& value) {
  auto* given = dynamic_cast<draw::StdFont*>(value.get());
  if (given == nullptr) raise(err::InvalidPropertyValue);
  changeFont([given](FontDesc& d) {
    d.name = given->Name();
    d.size = static_cast<double>(given->Size().scaled) / 10000.0;
    d.weight = given->Weight();
    d.italic = given->Italic();
    d.underline = given->Underline();
    d.strikethrough = given->Strikethrough();
    d.charset = given->Charset();
  });
}

void SurfaceAppearance::letFontName(const std::string& v) {
  changeFont([&](FontDesc& f) { f.name = v; });
}
void SurfaceAppearance::letFontSize(double v) {
  changeFont([&](FontDesc& f) { f.size = v; });
}
void SurfaceAppearance::letFontBold(bool v) {
  // Bold collapses the weight to two values: setting it on a weight of 900 gives 700, while
  // reading counts 600 and up as bold.
  changeFont([&](FontDesc& f) { f.weight = v ? 700 : 400; });
}
void SurfaceAppearance::letFontItalic(bool v) {
  changeFont([&](FontDesc& f) { f.italic = v; });
}
void SurfaceAppearance::letFontUnderline(bool v) {
  changeFont([&](FontDesc& f) { f.underline = v; });
}
void SurfaceAppearance::letFontStrikethru(bool v) {
  changeFont([&](FontDesc& f) { f.strikethrough = v; });
}

draw::Picture DrawSurface::image() {
  syncAppearance();
  // Creates the image when there is none, even with AutoRedraw off, so hasImage() is true
  // afterwards.
  ensureImage();
  const ScaleSpace& s = host_.scaleSpace();
  const int w = std::max(1, s.pixelWidth()), h = std::max(1, s.pixelHeight());
  if (w == imageSurface_->width() && h == imageSurface_->height()) return draw::Picture::fromBitmapHandle(imageBitmap_);
  // Only the drawing area, not what the image keeps beyond it.
  const HDC dc = CreateCompatibleDC(0);
  const HBITMAP part = CreateBitmap(w, h, 1, 32, nullptr);
  const HGDIOBJ old = SelectObject(dc, part);
  BitBlt(dc, 0, 0, w, h, imageDC_, 0, 0, SRCCOPY);
  // The bitmap must leave the DC before the picture is made from it. It is deleted right after, so
  // this relies on fromBitmapHandle() taking its own copy of the pixels.
  SelectObject(dc, old);
  DeleteDC(dc);
  draw::Picture p = draw::Picture::fromBitmapHandle(part);
  DeleteObject(part);
  return p;
}

bool DrawSurface::paint(HDC targetDC) {
  if (imageDC_ == 0 || targetDC == 0) return false;
  const ScaleSpace& s = host_.scaleSpace();
  // The area can be larger than the image until ensureImage() next runs, so the smaller size on
  // each axis is copied.
  BitBlt(targetDC, 0, 0, std::min(s.pixelWidth(), imageSurface_->width()),
         std::min(s.pixelHeight(), imageSurface_->height()), imageDC_, 0, 0, SRCCOPY);
  return true;
}

// ---- late-bound forms ------------------------------------------------------------------------------

void SurfaceMembers::Line(double pX1, double pY1, double pX2, double pY2, const Variant& pColor, const std::string& pBox,
                       int16_t pStep) {
  drawSurface().line(pX1, pY1, pX2, pY2, colorArg(pColor), pBox, pStep);
}

void SurfaceMembers::Circle(double pX, double pY, double pRadius, const Variant& pColor, const Variant& pStart,
                         const Variant& pEnd, const Variant& pAspect, int16_t pStep) {
  drawSurface().circle(pX, pY, pRadius, colorArg(pColor), optionalNumber(pStart), optionalNumber(pEnd),
         optionalNumber(pAspect).value_or(1.0), pStep);
}

void SurfaceMembers::PSet(double pX, double pY, const Variant& pColor, int16_t pStep) {
  drawSurface().pset(pX, pY, colorArg(pColor), pStep);
}

namespace {
// Each item but the last ends at the next zone and only the last takes the requested ending: "a",
// "b" with LineEnd prints a, a zone step, b, a new line. Missing items print as empty text and
// still take up their zone.
void printItems(DrawSurface& s, ParamArray items, DrawSurface::PrintEnd end) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Variant& v = items[i];
    const std::string text = v.isMissing() || v.isEmpty() ? std::string() : v.toString();
    const bool last = i + 1 == items.size();
    s.print(text, last ? end : DrawSurface::PrintEnd::NextZone);
  }
  // The loop does nothing for an empty list, so a bare Print needs its line end here; the other
  // two endings then do nothing.
  if (items.empty() && end == DrawSurface::PrintEnd::LineEnd) s.newLine();
}
}  // namespace

void SurfaceMembers::Print(ParamArray pItems) { printItems(drawSurface(), pItems, DrawSurface::PrintEnd::LineEnd); }
void SurfaceMembers::PrintOn(ParamArray pItems) { printItems(drawSurface(), pItems, DrawSurface::PrintEnd::Stay); }
void SurfaceMembers::PrintZone(ParamArray pItems) {
  printItems(drawSurface(), pItems, DrawSurface::PrintEnd::NextZone);
}

void SurfaceMembers::PaintPicture(const ObjectRef& pPicture, double pX1, double pY1, const Variant& pWidth1,
                               const Variant& pHeight1, const Variant& pX2, const Variant& pY2,
                               const Variant& pWidth2, const Variant& pHeight2, const Variant& pOpcode) {
  auto pic = std::dynamic_pointer_cast<draw::StdPicture>(pPicture);
  // The cast gives null both for no object and for one of another type, so the reference itself is
  // tested first to raise the right error.
  if (!pPicture) raise(err::ObjectNotSet);
  if (!pic) raise(err::TypeMismatch);
  // Read as a double, which holds every 32-bit Long exactly, so no bit of the raster operation is
  // lost on the way.
  const auto op = optionalNumber(pOpcode);
  drawSurface().paintPicture(pic->picture(), pX1, pY1, optionalNumber(pWidth1), optionalNumber(pHeight1), optionalNumber(pX2),
               optionalNumber(pY2), optionalNumber(pWidth2), optionalNumber(pHeight2),
               op ? static_cast<DWORD>(static_cast<uint32_t>(Variant(*op).toLong())) : SRCCOPY);
}

// ---- scale members ---------------------------------------------------------------------------------

namespace {
constexpr int kHimetric = 8;
// ScaleSpace's conversion plus HiMetric (hundredths of a millimetre), which is not a mode of a space.
double scaleConvert(const ScaleSpace& s, double v, int from, int to, bool vertical) {
  // Goes by way of millimetres: 2540 units become 25.4 mm, one inch, which is 1440 in twips. The
  // factor of 100 is undone on the result when the target is HiMetric.
  if (from == kHimetric) {
    v /= 100.0;
    from = vbMillimeters;
  }
  const bool toHimetric = to == kHimetric;
  if (toHimetric) to = vbMillimeters;
  const double r = vertical ? s.convertY(v, from, to) : s.convertX(v, from, to);
  return toHimetric ? r * 100.0 : r;
}
int modeArg(const Variant& v, int fallback) {
  if (v.isMissing() || v.isEmpty()) return fallback;
  return v.toInteger();
}
}  // namespace

double ScaleMembers::ScaleX(double pWidth, const Variant& pFromScale, const Variant& pToScale) {
  ScaleSpace& s = scaleSpaceOf();
  return scaleConvert(s, pWidth, modeArg(pFromScale, kHimetric), modeArg(pToScale, s.mode()), false);
}

double ScaleMembers::ScaleY(double pHeight, const Variant& pFromScale, const Variant& pToScale) {
  ScaleSpace& s = scaleSpaceOf();
  return scaleConvert(s, pHeight, modeArg(pFromScale, kHimetric), modeArg(pToScale, s.mode()), true);
}

void ScaleMembers::Scale(const Variant& pX1, const Variant& pY1, const Variant& pX2, const Variant& pY2) {
  ScaleSpace& s = scaleSpaceOf();
  const auto x1 = optionalNumber(pX1), y1 = optionalNumber(pY1), x2 = optionalNumber(pX2), y2 = optionalNumber(pY2);
  // Four arguments or none: without any the space is reset, while a partial set raises and leaves
  // the scale as it was.
  if (!x1 && !y1 && !x2 && !y2) {
    s.reset();
    return;
  }
  if (!x1 || !y1 || !x2 || !y2) raise(err::InvalidCall);
  s.setCorners(*x1, *y1, *x2, *y2);
}

}  // namespace zrv::forms
