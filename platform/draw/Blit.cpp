// Block transfers: BitBlt, StretchBlt, PatBlt, TransparentBlt, StretchDIBits and GradientFill.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/draw/Dib.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Paint.h"
#include "platform/draw/Raster.h"

namespace zrv::draw {

using namespace gdi;

namespace {

struct BlitSource {
  const Surface* surface = nullptr;
  int bitsPixel = 32;
  Pixel background = 0xFFFFFF;  // the source DC's background colour (colour -> monochrome)
};

// Monochrome and colour meet: a monochrome source's black takes the destination's text colour and
// its white the background colour; a colour source on a monochrome destination is white where it
// equals the source's background colour.
struct BlitConversion {
  enum class Kind { None, MonoToColour, ColourToMono } kind = Kind::None;
  Pixel text = 0, background = 0xFFFFFF, sourceBackground = 0xFFFFFF;

  void apply(const Pixel* in, Pixel* out, int n) const {
    switch (kind) {
      case Kind::MonoToColour:
        for (int i = 0; i < n; ++i) out[i] = (in[i] & 0xFFFFFF) ? background : text;
        break;
      case Kind::ColourToMono:
        for (int i = 0; i < n; ++i) out[i] = (in[i] & 0xFFFFFF) == sourceBackground ? 0xFFFFFFu : 0u;
        break;
      case Kind::None: std::memcpy(out, in, static_cast<size_t>(n) * sizeof(Pixel)); break;
    }
  }
};

BlitConversion conversionFor(const DeviceContext& dst, const BlitSource& src) {
  BlitConversion c;
  const int dbpp = dst.bitsPixel();
  if (src.bitsPixel == 1 && dbpp != 1) {
    c.kind = BlitConversion::Kind::MonoToColour;
    c.text = pixelFromColor(dst.state.textColor);
    c.background = pixelFromColor(dst.state.bkColor);
  } else if (src.bitsPixel != 1 && dbpp == 1) {
    c.kind = BlitConversion::Kind::ColourToMono;
    c.sourceBackground = src.background;
  }
  return c;
}

Paint blitPaint(const DeviceContext& dst, uint8_t rop) {
  if (ropUsesPattern(rop) && dst.state.brush && dst.state.brush->style != BS_NULL)
    return brushPaint(dst, *dst.state.brush, rop);
  Paint p;
  p.rop = rop;
  p.toMono = dst.bitsPixel() == 1;
  return p;
}

thread_local std::vector<Pixel> tBlitRow;
thread_local std::vector<Pixel> tBlitConverted;

// One axis of a stretch: destination positions [d0, d0 + n) map to source positions; a negative
// extent on one side only mirrors. Extents of a negative size count back from their origin.
struct StretchAxis {
  int64_t dStart = 0, dLen = 0, sStart = 0, sLen = 0;
  bool mirror = false;

  StretchAxis(int64_t d, int64_t dw, int64_t s, int64_t sw) {
    mirror = (dw < 0) != (sw < 0);
    dLen = std::llabs(dw);
    sLen = std::llabs(sw);
    dStart = dw < 0 ? d + dw + 1 : d;
    sStart = sw < 0 ? s + sw + 1 : s;
  }
  // The source position of destination position dStart + j (the sample at the pixel's centre).
  int64_t source(int64_t j) const {
    const int64_t k = ((2 * j + 1) * sLen) / (2 * dLen);
    return mirror ? sStart + sLen - 1 - k : sStart + k;
  }
};

// The general transfer: destination block (x, y, w, h) and source block (sx, sy, sw, sh) in
// surface coordinates; sizes may be negative (mirroring); pixels of the transparent colour are
// left out when one is given.
void stretchBlock(DeviceContext& dst, const BlitSource& src, int64_t x, int64_t y, int64_t w, int64_t h, int64_t sx,
                  int64_t sy, int64_t sw, int64_t sh, uint8_t rop, std::optional<Pixel> transparent) {
  if (!dst.surface || w == 0 || h == 0 || (src.surface && (sw == 0 || sh == 0))) return;
  const Paint paint = blitPaint(dst, rop);
  const Region clip = dst.drawable();
  const bool needSource = ropUsesSource(rop) || transparent.has_value();
  if (!needSource || !src.surface) {
    Rect r{static_cast<int>(std::clamp<int64_t>(w < 0 ? x + w + 1 : x, INT32_MIN / 2, INT32_MAX / 2)),
           static_cast<int>(std::clamp<int64_t>(h < 0 ? y + h + 1 : y, INT32_MIN / 2, INT32_MAX / 2)), 0, 0};
    r.right = static_cast<int>(std::clamp<int64_t>(int64_t{r.left} + std::llabs(w), INT32_MIN / 2, INT32_MAX / 2));
    r.bottom = static_cast<int>(std::clamp<int64_t>(int64_t{r.top} + std::llabs(h), INT32_MIN / 2, INT32_MAX / 2));
    paintRegionOn(*dst.surface, clip, Region(r), paint);
    return;
  }
  const Surface& s = *src.surface;
  const BlitConversion conv = conversionFor(dst, src);
  const StretchAxis ax(x, w, sx, sw), ay(y, h, sy, sh);

  // Same size, no mirror, no transparency: rows go straight through the kernels.
  if (!transparent && !ax.mirror && !ay.mirror && ax.dLen == ax.sLen && ay.dLen == ay.sLen) {
    // Keep the source block inside the source surface, moving the destination along.
    int64_t dx = ax.dStart, dy = ay.dStart, ssx = ax.sStart, ssy = ay.sStart, bw = ax.dLen, bh = ay.dLen;
    if (ssx < 0) { dx -= ssx; bw += ssx; ssx = 0; }
    if (ssy < 0) { dy -= ssy; bh += ssy; ssy = 0; }
    bw = std::min(bw, s.width() - ssx);
    bh = std::min(bh, s.height() - ssy);
    // And the destination block inside the destination surface.
    const Rect db = clip.bounds();
    if (dx < db.left) { ssx += db.left - dx; bw -= db.left - dx; dx = db.left; }
    if (dy < db.top) { ssy += db.top - dy; bh -= db.top - dy; dy = db.top; }
    bw = std::min<int64_t>(bw, db.right - dx);
    bh = std::min<int64_t>(bh, db.bottom - dy);
    if (bw <= 0 || bh <= 0) return;
    if (conv.kind == BlitConversion::Kind::None) {
      blitBlock(*dst.surface, clip, static_cast<int>(dx), static_cast<int>(dy), s, static_cast<int>(ssx),
                static_cast<int>(ssy), static_cast<int>(bw), static_cast<int>(bh), paint);
      return;
    }
    auto converted = Surface::create(static_cast<int>(bw), static_cast<int>(bh));
    if (!converted) return;
    for (int r = 0; r < bh; ++r)
      conv.apply(s.row(static_cast<int>(ssy) + r) + ssx, converted->row(r), static_cast<int>(bw));
    blitBlock(*dst.surface, clip, static_cast<int>(dx), static_cast<int>(dy), *converted, 0, 0, static_cast<int>(bw),
              static_cast<int>(bh), paint);
    return;
  }

  // Stretching: a source column for every destination column, then row by row. A source on the
  // destination's memory is read whole first, since rows are read as they are written.
  std::shared_ptr<Surface> snapshot;
  if (sharesMemory(*dst.surface, s)) {
    snapshot = Surface::create(s.width(), s.height());
    if (!snapshot) return;
    for (int r = 0; r < s.height(); ++r)
      std::copy(s.row(r), s.row(r) + s.width(), snapshot->row(r));
  }
  const Surface& from = snapshot ? *snapshot : s;
  const Rect db = clip.bounds();
  const int64_t cx0 = std::max<int64_t>(ax.dStart, db.left), cx1 = std::min<int64_t>(ax.dStart + ax.dLen, db.right);
  const int64_t cy0 = std::max<int64_t>(ay.dStart, db.top), cy1 = std::min<int64_t>(ay.dStart + ay.dLen, db.bottom);
  if (cx0 >= cx1 || cy0 >= cy1) return;
  const int n = static_cast<int>(cx1 - cx0);
  std::vector<int> columns(static_cast<size_t>(n));
  // The mapping is monotonic, so the columns with a source form one run [valid0, valid1).
  int valid0 = n, valid1 = 0;
  for (int i = 0; i < n; ++i) {
    const int64_t sxi = ax.source(cx0 + i - ax.dStart);
    const bool inside = sxi >= 0 && sxi < from.width();
    columns[static_cast<size_t>(i)] = inside ? static_cast<int>(sxi) : 0;
    if (inside) {
      valid0 = std::min(valid0, i);
      valid1 = i + 1;
    }
  }
  if (valid0 >= valid1) return;
  if (tBlitRow.size() < static_cast<size_t>(n)) tBlitRow.resize(static_cast<size_t>(n));
  if (tBlitConverted.size() < static_cast<size_t>(n)) tBlitConverted.resize(static_cast<size_t>(n));
  Pixel* gathered = tBlitRow.data();
  Pixel* converted = conv.kind == BlitConversion::Kind::None ? gathered : tBlitConverted.data();
  const int* col = columns.data();
  int64_t lastSourceRow = -1;
  for (int64_t yy = cy0; yy < cy1; ++yy) {
    const int64_t syi = ay.source(yy - ay.dStart);
    if (syi < 0 || syi >= from.height()) continue;
    if (syi != lastSourceRow) {
      const Pixel* srow = from.row(static_cast<int>(syi));
      for (int i = valid0; i < valid1; ++i) gathered[i] = srow[col[i]];
      if (conv.kind != BlitConversion::Kind::None) conv.apply(gathered + valid0, converted + valid0, valid1 - valid0);
      lastSourceRow = syi;
    }
    Pixel* drow = dst.surface->row(static_cast<int>(yy));
    const int y32 = static_cast<int>(yy);
    // The row's spans inside the clip, each cut to the columns that have a source.
    const Region rowClip = clip.isRect() ? Region(Rect{static_cast<int>(cx0) + valid0, y32, static_cast<int>(cx0) + valid1, y32 + 1})
                                         : clip.intersect({static_cast<int>(cx0) + valid0, y32, static_cast<int>(cx0) + valid1, y32 + 1});
    for (const Region::Band& band : rowClip.bands())
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
        const int a = band.xs[k] - static_cast<int>(cx0), b = band.xs[k + 1] - static_cast<int>(cx0);
        if (!transparent) {
          paintRow(drow + cx0 + a, converted + a, b - a, static_cast<int>(cx0) + a, y32, paint);
          continue;
        }
        // Runs of pixels that are not of the transparent colour.
        int i = a;
        while (i < b) {
          while (i < b && (gathered[i] & 0xFFFFFF) == *transparent) ++i;
          int j = i;
          while (j < b && (gathered[j] & 0xFFFFFF) != *transparent) ++j;
          if (j > i) paintRow(drow + cx0 + i, converted + i, j - i, static_cast<int>(cx0) + i, y32, paint);
          i = j;
        }
      }
  }
}

struct BlitEnds {
  std::shared_ptr<DeviceContext> dst;
  std::shared_ptr<DeviceContext> src;
};

// Logical sizes in device pixels, keeping their sign.
int64_t scaledLength(const DeviceContext& dc, int length, bool vertical) {
  const int m = vertical ? dc.scaleY(length) : dc.scaleX(length);
  return length < 0 ? -int64_t{m} : int64_t{m};
}

BlitSource sourceOf(const DeviceContext& src) {
  BlitSource b;
  b.surface = src.surface.get();
  b.bitsPixel = src.bitsPixel();
  b.background = pixelFromColor(src.state.bkColor);
  return b;
}

// Brings the rows a block transfer touches of a 24-bit DIB section in step around it: those rows
// of the drawing copy are loaded from the caller's pixels now and, for the destination, stored
// back when the guard goes. A transfer of a few rows into a large section converts those rows
// only, not the whole picture twice.
class NativeRows {
 public:
  NativeRows(const DeviceContext& dc, int64_t first, int64_t end, bool store)
      : bitmap_(dc.state.bitmap), first_(std::min(first, end) - 1), end_(std::max(first, end) + 1), store_(store) {
    if (bitmap_ && bitmap_->native) bitmap_->loadNativeRows(first_, end_);
  }
  ~NativeRows() {
    if (store_ && bitmap_ && bitmap_->native) bitmap_->storeNativeRows(first_, end_);
  }
  NativeRows(const NativeRows&) = delete;
  NativeRows& operator=(const NativeRows&) = delete;

 private:
  std::shared_ptr<BitmapObject> bitmap_;
  int64_t first_, end_;
  bool store_;
};

BOOL transfer(HDC dest, int x, int y, int width, int height, HDC src, int xs, int ys, int sw, int sh, DWORD rop,
              std::optional<COLORREF> transparent) {
  auto dst = dcStateFrom(dest);
  if (!dst || !dst->surface) return FALSE;
  const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  const bool needSource = ropUsesSource(code) || transparent.has_value();
  std::shared_ptr<DeviceContext> source;
  if (needSource) {
    source = dcStateFrom(src);
    if (!source || !source->surface) return FALSE;
  }
  const PathPoint d = dst->toDevice(static_cast<double>(x), static_cast<double>(y));
  const int64_t dx = static_cast<int64_t>(std::floor(d.x + 0.5)), dy = static_cast<int64_t>(std::floor(d.y + 0.5));
  const int64_t dw = scaledLength(*dst, width, false), dh = scaledLength(*dst, height, true);
  if (!source) {
    const NativeRows rows(*dst, dy, dy + dh, true);
    stretchBlock(*dst, BlitSource{}, dx, dy, dw, dh, 0, 0, 0, 0, code, std::nullopt);
    return TRUE;
  }
  const PathPoint s = source->toDevice(static_cast<double>(xs), static_cast<double>(ys));
  const int64_t sx = static_cast<int64_t>(std::floor(s.x + 0.5)), sy = static_cast<int64_t>(std::floor(s.y + 0.5));
  const int64_t sww = scaledLength(*source, sw, false), shh = scaledLength(*source, sh, true);
  // The source's rows first: when both are one section, the destination's store comes last.
  const NativeRows sourceRows(*source, sy, sy + shh, false);
  const NativeRows destRows(*dst, dy, dy + dh, true);
  std::optional<Pixel> key;
  if (transparent) key = pixelFromColor(*transparent & 0xFFFFFF);
  // The destination keeps the source alive while it reads it (both may be the same DC).
  stretchBlock(*dst, sourceOf(*source), dx, dy, dw, dh, sx, sy, sww, shh, code, key);
  return TRUE;
}

// ---- gradients -----------------------------------------------------------------------------------

Pixel gradientColour(const TRIVERTEX& a, const TRIVERTEX& b, int64_t i, int64_t n) {
  auto channel = [&](USHORT ca, USHORT cb) -> Pixel {
    const int64_t v = (int64_t{ca} * (n - i) + int64_t{cb} * i) / n;
    return static_cast<Pixel>((v >> 8) & 0xFF);
  };
  return channel(a.Red, b.Red) << 16 | channel(a.Green, b.Green) << 8 | channel(a.Blue, b.Blue);
}

void gradientRect(DeviceContext& dc, const Region& clip, const TRIVERTEX& v1, const TRIVERTEX& v2, bool vertical) {
  const PathPoint p1 = dc.toDevice(static_cast<double>(v1.x), static_cast<double>(v1.y));
  const PathPoint p2 = dc.toDevice(static_cast<double>(v2.x), static_cast<double>(v2.y));
  auto rnd = [](double v) { return static_cast<int64_t>(std::floor(std::clamp(v, -1e9, 1e9) + 0.5)); };
  int64_t x1 = rnd(p1.x), y1 = rnd(p1.y), x2 = rnd(p2.x), y2 = rnd(p2.y);
  // The colours stay with their corners when the rectangle is given the other way round.
  const TRIVERTEX* first = &v1;
  const TRIVERTEX* second = &v2;
  if (vertical ? y1 > y2 : x1 > x2) std::swap(first, second);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return;
  const Rect b = clip.bounds();
  const int64_t cx0 = std::max<int64_t>(x1, b.left), cx1 = std::min<int64_t>(x2, b.right);
  const int64_t cy0 = std::max<int64_t>(y1, b.top), cy1 = std::min<int64_t>(y2, b.bottom);
  if (cx0 >= cx1 || cy0 >= cy1) return;
  const Region area = clip.intersect({static_cast<int>(cx0), static_cast<int>(cy0), static_cast<int>(cx1), static_cast<int>(cy1)});
  const bool mono = dc.bitsPixel() == 1;
  Surface& s = *dc.surface;
  if (vertical) {
    for (const Region::Band& band : area.bands())
      for (int y = band.top; y < band.bottom; ++y) {
        Pixel c = gradientColour(*first, *second, y - y1, y2 - y1);
        if (mono) c = monoOf(c);
        Pixel* row = s.row(y);
        for (size_t i = 0; i + 1 < band.xs.size(); i += 2) std::fill(row + band.xs[i], row + band.xs[i + 1], c);
      }
    return;
  }
  std::vector<Pixel> colours(static_cast<size_t>(cx1 - cx0));
  for (int64_t x = cx0; x < cx1; ++x) {
    Pixel c = gradientColour(*first, *second, x - x1, x2 - x1);
    colours[static_cast<size_t>(x - cx0)] = mono ? monoOf(c) : c;
  }
  for (const Region::Band& band : area.bands())
    for (int y = band.top; y < band.bottom; ++y) {
      Pixel* row = s.row(y);
      for (size_t i = 0; i + 1 < band.xs.size(); i += 2)
        std::copy(colours.begin() + (band.xs[i] - cx0), colours.begin() + (band.xs[i + 1] - cx0), row + band.xs[i]);
    }
}

void gradientTriangle(DeviceContext& dc, const Region& clip, const TRIVERTEX& a, const TRIVERTEX& b,
                      const TRIVERTEX& c) {
  const PathPoint pa = dc.toDevice(static_cast<double>(a.x), static_cast<double>(a.y));
  const PathPoint pb = dc.toDevice(static_cast<double>(b.x), static_cast<double>(b.y));
  const PathPoint pc = dc.toDevice(static_cast<double>(c.x), static_cast<double>(c.y));
  const double det = (pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y);
  if (det == 0) return;
  const Region area = Region::combine(polygonRegion({{pa, pb, pc}}, ALTERNATE, clip.bounds()), clip, Region::Op::And);
  const bool mono = dc.bitsPixel() == 1;
  auto mix = [](USHORT ca, USHORT cb, USHORT cc, double wa, double wb, double wc) -> Pixel {
    const double v = std::clamp(ca * wa + cb * wb + cc * wc, 0.0, 65535.0);
    return static_cast<Pixel>(static_cast<uint32_t>(v) >> 8);
  };
  for (const Region::Band& band : area.bands())
    for (int y = band.top; y < band.bottom; ++y) {
      Pixel* row = dc.surface->row(y);
      for (size_t i = 0; i + 1 < band.xs.size(); i += 2)
        for (int x = band.xs[i]; x < band.xs[i + 1]; ++x) {
          const double wb = ((x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (y - pa.y)) / det;
          const double wc = ((pb.x - pa.x) * (y - pa.y) - (x - pa.x) * (pb.y - pa.y)) / det;
          const double wa = 1 - wb - wc;
          Pixel p = mix(a.Red, b.Red, c.Red, wa, wb, wc) << 16 | mix(a.Green, b.Green, c.Green, wa, wb, wc) << 8 |
                    mix(a.Blue, b.Blue, c.Blue, wa, wb, wc);
          row[x] = mono ? monoOf(p) : p;
        }
    }
}

}  // namespace

}  // namespace zrv::draw

namespace zrv::gdi {

using namespace zrv::draw;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  // Negative sizes count back from the origin on both sides alike (no mirror).
  int64_t x64 = x, y64 = y, w64 = width, h64 = height, sx64 = xSrc, sy64 = ySrc;
  if (w64 < 0) {
    x64 += w64;
    sx64 += w64;
    w64 = -w64;
  }
  if (h64 < 0) {
    y64 += h64;
    sy64 += h64;
    h64 = -h64;
  }
  auto fit = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  return transfer(dest, fit(x64), fit(y64), fit(w64), fit(h64), src, fit(sx64), fit(sy64), fit(w64), fit(h64), rop,
                  std::nullopt);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
  return transfer(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop, std::nullopt);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  if (ropUsesSource(code)) return FALSE;
  return transfer(hdc, x, y, width, height, 0, 0, 0, 0, 0, rop, std::nullopt);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparent) {
  if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
  return transfer(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY, transparent);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto dc = dcFrom(hdc);
  DibFormat f;
  if (!dc || !dc->surface || !bits || !f.read(info, usage)) return 0;
  auto surface = decodeDib(f, bits, 0, static_cast<UINT>(f.height));
  if (!surface) return 0;
  BlitSource src;
  src.surface = surface.get();
  src.bitsPixel = f.bitCount == 1 ? 1 : 32;
  // A bottom-up bitmap counts the source's y from its bottom row.
  int64_t sy = ySrc, sh = srcHeight;
  if (f.bottomUp) {
    sy = int64_t{f.height} - ySrc - srcHeight;
    if (srcHeight < 0) sy = int64_t{f.height} - ySrc - 1, sh = srcHeight;
  }
  const PathPoint d = dc->toDevice(static_cast<double>(xDest), static_cast<double>(yDest));
  stretchBlock(*dc, src, static_cast<int64_t>(std::floor(d.x + 0.5)), static_cast<int64_t>(std::floor(d.y + 0.5)),
               scaledLength(*dc, destWidth, false), scaledLength(*dc, destHeight, true), xSrc, sy, srcWidth, sh,
               static_cast<uint8_t>((rop >> 16) & 0xFF), std::nullopt);
  return std::abs(srcHeight);
}

BOOL GradientFill(HDC hdc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount,
                  ULONG mode) {
  auto dc = dcFrom(hdc);
  if (!dc || !dc->surface || !vertices || !mesh || mode > GRADIENT_FILL_TRIANGLE) return FALSE;
  const Region clip = dc->drawable();
  if (mode == GRADIENT_FILL_TRIANGLE) {
    const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
      const GRADIENT_TRIANGLE& t = tris[i];
      if (t.Vertex1 >= vertexCount || t.Vertex2 >= vertexCount || t.Vertex3 >= vertexCount) return FALSE;
      gradientTriangle(*dc, clip, vertices[t.Vertex1], vertices[t.Vertex2], vertices[t.Vertex3]);
    }
    return TRUE;
  }
  const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
  for (ULONG i = 0; i < meshCount; ++i) {
    const GRADIENT_RECT& r = rects[i];
    if (r.UpperLeft >= vertexCount || r.LowerRight >= vertexCount) return FALSE;
    gradientRect(*dc, clip, vertices[r.UpperLeft], vertices[r.LowerRight], mode == GRADIENT_FILL_RECT_V);
  }
  return TRUE;
}

}  // namespace zrv::gdi
