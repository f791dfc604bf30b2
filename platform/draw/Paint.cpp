#include "platform/draw/Paint.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zrv::draw {

using namespace gdi;

namespace {

// The raster operation of truth table R on whole words: bit i of R is the result for the
// pattern, source and destination bits (i >> 2 & 1, i >> 1 & 1, i & 1).
template <unsigned R>
inline Pixel rop3(Pixel p, Pixel s, Pixel d) {
  Pixel r = 0;
  if constexpr ((R & 0x01) != 0) r |= ~p & ~s & ~d;
  if constexpr ((R & 0x02) != 0) r |= ~p & ~s & d;
  if constexpr ((R & 0x04) != 0) r |= ~p & s & ~d;
  if constexpr ((R & 0x08) != 0) r |= ~p & s & d;
  if constexpr ((R & 0x10) != 0) r |= p & ~s & ~d;
  if constexpr ((R & 0x20) != 0) r |= p & ~s & d;
  if constexpr ((R & 0x40) != 0) r |= p & s & ~d;
  if constexpr ((R & 0x80) != 0) r |= p & s & d;
  return r;
}

// Source and pattern may alias the destination (a caller with no source passes dst), so no
// restrict qualifiers; the loops still vectorise, the compiler checks the overlap once.
using RopRowConst = void (*)(Pixel* d, const Pixel* s, Pixel p, int n);
using RopRowArray = void (*)(Pixel* d, const Pixel* s, const Pixel* p, int n);

// The unused fourth byte of a result is cleared, as the platform's 32-bit surfaces show it (only a
// plain copy carries it over).
template <unsigned R>
void ropRowConst(Pixel* d, const Pixel* s, Pixel p, int n) {
  for (int i = 0; i < n; ++i) d[i] = rop3<R>(p, s[i], d[i]) & 0xFFFFFFu;
}
template <unsigned R>
void ropRowArray(Pixel* d, const Pixel* s, const Pixel* p, int n) {
  for (int i = 0; i < n; ++i) d[i] = rop3<R>(p[i], s[i], d[i]) & 0xFFFFFFu;
}

template <size_t... I>
constexpr std::array<RopRowConst, 256> makeConstRows(std::index_sequence<I...>) {
  return {&ropRowConst<I>...};
}
template <size_t... I>
constexpr std::array<RopRowArray, 256> makeArrayRows(std::index_sequence<I...>) {
  return {&ropRowArray<I>...};
}
constexpr auto kRopRowsConst = makeConstRows(std::make_index_sequence<256>{});
constexpr auto kRopRowsArray = makeArrayRows(std::make_index_sequence<256>{});

// A row of the pattern for the pixels x .. x + n - 1 of row y: one period is written, then the
// row doubles itself (each copy a multiple of the period long), so long rows cost a few memcpy.
void patternRow(Pixel* out, int n, int x, int y, const Paint& paint) {
  const Surface& pat = *paint.pattern;
  const int pw = pat.width(), ph = pat.height();
  int py = (y - paint.originY) % ph;
  if (py < 0) py += ph;
  int px = (x - paint.originX) % pw;
  if (px < 0) px += pw;
  const Pixel* src = pat.row(py);
  const int first = std::min(n, pw);
  for (int i = 0; i < first; ++i) {
    const Pixel v = src[px];
    out[i] = paint.monoPattern ? ((v & 0xFFFFFF) ? paint.monoWhite : paint.monoBlack) : v;
    if (paint.toMono) out[i] = monoOf(out[i]);
    if (++px == pw) px = 0;
  }
  for (int done = first; done < n;) {
    const int chunk = std::min(done, n - done);
    std::memcpy(out + done, out, static_cast<size_t>(chunk) * sizeof(Pixel));
    done += chunk;
  }
}

thread_local std::vector<Pixel> tPatternBuffer;

Pixel* paintScratch(std::vector<Pixel>& buffer, int n) {
  if (buffer.size() < static_cast<size_t>(n)) buffer.resize(static_cast<size_t>(n));
  return buffer.data();
}

// Hatch patterns of 8x8 pixels: the set bits are the lines (drawn in the brush colour), the rest
// is background.
constexpr uint8_t kHatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal (top-left to bottom-right)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

const Surface* hatchSurface(int hatch) {
  static const std::array<std::shared_ptr<Surface>, 6> surfaces = [] {
    std::array<std::shared_ptr<Surface>, 6> out;
    for (int h = 0; h < 6; ++h) {
      out[static_cast<size_t>(h)] = Surface::create(8, 8);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          out[static_cast<size_t>(h)]->setPixel(x, y, (kHatchRows[h][y] & (0x80 >> x)) ? 0u : 0xFFFFFFu);
    }
    return out;
  }();
  return surfaces[static_cast<size_t>(std::clamp(hatch, 0, 5))].get();
}

}  // namespace

uint8_t rop3FromRop2(int rop2) noexcept {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
  // Bit (pen * 2 + dest) of rop2 - 1 is the result; spread it over the source bit.
  const unsigned table = static_cast<unsigned>(rop2 - 1);
  uint8_t rop = 0;
  for (unsigned i = 0; i < 8; ++i) {
    const unsigned p = (i >> 2) & 1, d = i & 1;
    if ((table >> (p * 2 + d)) & 1) rop = static_cast<uint8_t>(rop | (1u << i));
  }
  return rop;
}

Paint solidPaint(const DeviceContext& dc, COLORREF color, uint8_t rop) {
  Paint p;
  p.rop = rop;
  p.toMono = dc.bitsPixel() == 1;
  p.color = p.toMono ? monoOf(pixelFromColor(color)) : pixelFromColor(color);
  return p;
}

Paint penPaint(const DeviceContext& dc) {
  return solidPaint(dc, dc.penColor(), rop3FromRop2(dc.state.rop2));
}

Paint brushPaint(const DeviceContext& dc, const BrushObject& brush, uint8_t rop) {
  Paint p;
  p.rop = rop;
  p.toMono = dc.bitsPixel() == 1;
  p.originX = dc.state.brushOrg.x + dc.deviceOrigin.x;
  p.originY = dc.state.brushOrg.y + dc.deviceOrigin.y;
  switch (brush.style) {
    case BS_PATTERN:
      if (brush.pattern) {
        p.pattern = brush.pattern.get();
        p.monoPattern = brush.monoPattern;
        // A monochrome pattern takes the DC's colours: white the background, black the text.
        p.monoWhite = pixelFromColor(dc.state.bkColor);
        p.monoBlack = pixelFromColor(dc.state.textColor);
        return p;
      }
      break;
    case BS_HATCHED:
      p.pattern = hatchSurface(brush.hatch);
      p.monoPattern = true;
      p.monoBlack = pixelFromColor(brush.color);
      p.monoWhite = pixelFromColor(dc.state.bkColor);
      p.transparentGaps = dc.state.bkMode == TRANSPARENT;
      return p;
    default: break;
  }
  const COLORREF c = dc.brushColor(brush);
  p.color = p.toMono ? monoOf(pixelFromColor(c)) : pixelFromColor(c);
  return p;
}

void paintRow(Pixel* dst, const Pixel* src, int n, int x, int y, const Paint& paint) {
  if (n <= 0) return;
  const uint8_t rop = paint.rop;
  if (!src) src = dst;
  if (!paint.pattern || !ropUsesPattern(rop)) {
    const Pixel color = paint.color;
    switch (rop) {
      case 0xF0: std::fill_n(dst, n, color); return;            // PATCOPY
      case 0xCC: std::memmove(dst, src, static_cast<size_t>(n) * sizeof(Pixel)); return;  // SRCCOPY
      case 0xAA: return;                                          // destination unchanged
      case 0x00: std::fill_n(dst, n, Pixel{0}); return;           // BLACKNESS
      case 0xFF: std::fill_n(dst, n, Pixel{0xFFFFFF}); return;    // WHITENESS
      default: break;
    }
    kRopRowsConst[rop](dst, src, color, n);
    return;
  }
  if (rop == 0xF0 && !paint.transparentGaps) {
    patternRow(dst, n, x, y, paint);
    return;
  }
  Pixel* pat = paintScratch(tPatternBuffer, n);
  patternRow(pat, n, x, y, paint);
  if (paint.transparentGaps) {
    // A hatch on a transparent background: only the line pixels take part.
    const Surface& ps = *paint.pattern;
    int py = (y - paint.originY) % ps.height();
    if (py < 0) py += ps.height();
    const Pixel* prow = ps.row(py);
    int px = (x - paint.originX) % ps.width();
    if (px < 0) px += ps.width();
    for (int i = 0; i < n; ++i) {
      if ((prow[px] & 0xFFFFFF) == 0) kRopRowsArray[rop](dst + i, src + i, pat + i, 1);
      if (++px == ps.width()) px = 0;
    }
    return;
  }
  kRopRowsArray[rop](dst, src, pat, n);
}

namespace {

// A box inside a box (lines along an axis, plain fills): painted with no region built.
void paintBoxInBox(Surface& surface, const Rect& clip, const Rect& box, const Paint& paint) {
  const Rect r = box.intersect(clip).intersect({0, 0, surface.width(), surface.height()});
  if (r.empty()) return;
  const int n = r.right - r.left;
  if (!paint.pattern && paint.rop == 0xF0) {
    // A solid colour copied: the commonest case by far (one-pixel lines down a column above
    // all), filled here rather than row by row through the kernels' dispatch.
    const Pixel c = paint.color;
    if (n == 1) {
      for (int y = r.top; y < r.bottom; ++y) surface.row(y)[r.left] = c;
    } else {
      for (int y = r.top; y < r.bottom; ++y) std::fill_n(surface.row(y) + r.left, n, c);
    }
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) paintRow(surface.row(y) + r.left, nullptr, n, r.left, y, paint);
}

}  // namespace

void paintBoxOn(Surface& surface, const Region& clip, const Rect& box, const Paint& paint) {
  if (clip.isRect()) {
    paintBoxInBox(surface, clip.bounds(), box, paint);
    return;
  }
  if (!box.empty()) paintRegionOn(surface, clip, Region(box), paint);
}

void paintRegionOn(Surface& surface, const Region& clip, const Region& shape, const Paint& paint) {
  if (clip.isRect() && shape.isRect()) {
    paintBoxInBox(surface, clip.bounds(), shape.bounds(), paint);
    return;
  }
  const Region area = clip.isRect() ? shape.intersect(clip.bounds()) : Region::combine(shape, clip, Region::Op::And);
  const Rect bounds{0, 0, surface.width(), surface.height()};
  for (const Region::Band& band : area.bands()) {
    const int top = std::max(band.top, 0), bottom = std::min(band.bottom, bounds.bottom);
    for (int y = top; y < bottom; ++y) {
      Pixel* row = surface.row(y);
      for (size_t i = 0; i + 1 < band.xs.size(); i += 2) {
        const int x0 = std::max(band.xs[i], 0), x1 = std::min(band.xs[i + 1], bounds.right);
        if (x0 < x1) paintRow(row + x0, nullptr, x1 - x0, x0, y, paint);
      }
    }
  }
}

void paintRegion(DeviceContext& dc, const Region& shape, const Paint& paint) {
  if (!dc.surface || shape.empty()) return;
  paintRegionOn(*dc.surface, dc.drawable(), shape, paint);
}

void paintRect(DeviceContext& dc, const Rect& r, const Paint& paint) {
  if (r.empty()) return;
  paintRegion(dc, Region(r), paint);
}

bool sharesMemory(const Surface& a, const Surface& b) {
  if (&a == &b) return true;
  const auto* a0 = reinterpret_cast<const std::byte*>(a.memory());
  const auto* b0 = reinterpret_cast<const std::byte*>(b.memory());
  return a0 < b0 + b.byteSize() && b0 < a0 + a.byteSize();
}

void blitBlock(Surface& dst, const Region& clip, int dx, int dy, const Surface& src, int sx, int sy, int width,
               int height, const Paint& paint) {
  if (width <= 0 || height <= 0) return;
  const Region area = clip.intersect({dx, dy, dx + width, dy + height});
  if (area.empty()) return;
  const bool same = &dst == &src;
  if (!same && sharesMemory(dst, src)) {
    // Two views of one memory (other strides or origins): no order of rows is safe in general,
    // so the source block is read whole first.
    auto copy = Surface::create(width, height);
    if (!copy) return;
    for (int r = 0; r < height; ++r) std::memcpy(copy->row(r), src.row(sy + r) + sx, static_cast<size_t>(width) * sizeof(Pixel));
    blitBlock(dst, clip, dx, dy, *copy, 0, 0, width, height, paint);
    return;
  }
  // Rows run bottom to top when the source lies above the destination on the same surface, so a
  // row is read before it is overwritten; within a row paintRow uses memmove or reads each pixel
  // before writing it.
  const bool upward = same && sy < dy;
  std::vector<Pixel> rowCopy;
  const auto& bands = area.bands();
  auto doRow = [&](int y, const Region::Band& band) {
    Pixel* drow = dst.row(y);
    const Pixel* srow = src.row(y - dy + sy);
    for (size_t i = 0; i + 1 < band.xs.size(); i += 2) {
      const int x0 = band.xs[i], x1 = band.xs[i + 1];
      const Pixel* s = srow + (x0 - dx + sx);
      if (same && ropUsesSource(paint.rop) && paint.rop != 0xCC && y - dy + sy == y) {
        // Same row, overlapping: the element-wise kernels need a copy of the source first.
        rowCopy.assign(s, s + (x1 - x0));
        s = rowCopy.data();
      }
      paintRow(drow + x0, s, x1 - x0, x0, y, paint);
    }
  };
  if (upward) {
    for (auto b = bands.rbegin(); b != bands.rend(); ++b)
      for (int y = b->bottom - 1; y >= b->top; --y) doRow(y, *b);
  } else {
    for (const auto& b : bands)
      for (int y = b.top; y < b.bottom; ++y) doRow(y, b);
  }
}

DrawableArea drawableArea(const DeviceContext& dc) {
  DrawableArea area;
  if (!dc.deviceClip && !dc.state.clip) {
    area.rect = dc.surfaceBounds();
    return area;
  }
  Region r = dc.drawable();
  area.rect = r.bounds();
  if (!r.isRect() && !r.empty()) area.region = std::move(r);
  return area;
}

namespace {

// Coverage over n pixels without a branch per pixel (most glyph pixels are partly covered, so such
// a branch mostly mispredicts). With SSE2 four pixels go at once, a channel to a 16-bit lane:
// colour * a + under * (255 - a) + 128 stays below 2^16, and so does the rounding step after it,
// so the lanes give exactly blendCoverage. A pixel under coverage 0 is written back as it was.
inline void coverageBlend(Pixel* d, const uint8_t* cov, int n, Pixel color) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_set1_epi32(static_cast<int>(color));
  const __m128i colour16 = _mm_unpacklo_epi8(colour, zero);
  const __m128i full16 = _mm_set1_epi16(255), half16 = _mm_set1_epi16(128);
  const __m128i full32 = _mm_set1_epi32(255), rgb = _mm_set1_epi32(0x00FFFFFF);
  auto mix = [&](__m128i under16, __m128i a16) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(colour16, a16), _mm_mullo_epi16(under16, _mm_sub_epi16(full16, a16)));
    t = _mm_add_epi16(t, half16);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  // Four pixels at d with their coverage (packed, first pixel in the low byte).
  auto four = [&](__m128i under, uint32_t coverage4) {
    const __m128i a8 = _mm_cvtsi32_si128(static_cast<int>(coverage4));
    const __m128i a16 = _mm_unpacklo_epi8(a8, zero);     // a0 a1 a2 a3 (16-bit)
    const __m128i a32 = _mm_unpacklo_epi16(a16, zero);   // a0 a1 a2 a3 (32-bit)
    const __m128i pairs = _mm_unpacklo_epi16(a16, a16);  // a0 a0 a1 a1 a2 a2 a3 a3
    const __m128i low = mix(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi32(pairs, pairs));
    const __m128i high = mix(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi32(pairs, pairs));
    __m128i out = _mm_and_si128(_mm_packus_epi16(low, high), rgb);
    const __m128i isFull = _mm_cmpeq_epi32(a32, full32), isNone = _mm_cmpeq_epi32(a32, zero);
    out = _mm_or_si128(_mm_and_si128(isFull, colour), _mm_andnot_si128(isFull, out));
    out = _mm_or_si128(_mm_and_si128(isNone, under), _mm_andnot_si128(isNone, out));
    return out;
  };
  // Pixels are read and written one by one: a neighbouring glyph has often just stored some of
  // them, and a wide load over narrower pending stores waits until they reach the cache. The empty
  // asm keeps the compiler from merging the four reads back into one wide load.
  auto in = [](Pixel p0, Pixel p1, Pixel p2, Pixel p3) {
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(p0)), b = _mm_cvtsi32_si128(static_cast<int>(p1));
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(p2)), e = _mm_cvtsi32_si128(static_cast<int>(p3));
    asm("" : "+x"(a), "+x"(b), "+x"(c), "+x"(e));
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, e));
  };
  auto lane0 = [](__m128i v) { return static_cast<Pixel>(_mm_cvtsi128_si32(v)); };
  auto lane1 = [](__m128i v) { return static_cast<Pixel>(_mm_cvtsi128_si32(_mm_srli_si128(v, 4))); };
  auto lane2 = [](__m128i v) { return static_cast<Pixel>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8))); };
  auto lane3 = [](__m128i v) { return static_cast<Pixel>(_mm_cvtsi128_si32(_mm_srli_si128(v, 12))); };
  for (; i + 4 <= n; i += 4) {
    uint32_t coverage4;
    std::memcpy(&coverage4, cov + i, sizeof coverage4);
    if (coverage4 == 0) continue;
    Pixel* px = d + i;
    const __m128i out = four(in(px[0], px[1], px[2], px[3]), coverage4);
    px[0] = lane0(out);
    px[1] = lane1(out);
    px[2] = lane2(out);
    px[3] = lane3(out);
  }
  // The last one to three pixels (a glyph row is often five to seven) as lanes of the same
  // kernel, with coverage 0 in the missing ones.
  Pixel* px = d + i;
  const uint8_t* c = cov + i;
  switch (n - i) {
    case 1:
      if (c[0]) px[0] = lane0(four(in(px[0], 0, 0, 0), c[0]));
      break;
    case 2: {
      const __m128i out = four(in(px[0], px[1], 0, 0), c[0] | uint32_t{c[1]} << 8);
      px[0] = lane0(out);
      px[1] = lane1(out);
      break;
    }
    case 3: {
      const __m128i out = four(in(px[0], px[1], px[2], 0), c[0] | uint32_t{c[1]} << 8 | uint32_t{c[2]} << 16);
      px[0] = lane0(out);
      px[1] = lane1(out);
      px[2] = lane2(out);
      break;
    }
    default: break;
  }
#else
  for (; i < n; ++i) {
    const uint32_t a = cov[i];
    const Pixel mixed = blendCoverage(color, d[i], a);
    d[i] = a == 0 ? d[i] : a == 255 ? color : mixed;
  }
#endif
}

// One row of coverage onto n pixels. Margins without coverage are left alone; the rest goes by
// eight pixels at a time, skipped when none is covered, filled when all are, blended otherwise.
void coverageRow(Pixel* d, const uint8_t* cov, int n, Pixel color, bool mono) {
  if (mono) {
    for (int i = 0; i < n; ++i)
      if (cov[i] >= 128) d[i] = color;
    return;
  }
  // A glyph's row is a few pixels: one pass costs less than looking for runs.
  if (n < 16) {
    coverageBlend(d, cov, n, color);
    return;
  }
  while (n > 0 && cov[n - 1] == 0) --n;
  int i = 0;
  while (i < n && cov[i] == 0) ++i;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, cov + i, sizeof word);
    if (word == 0) continue;
    if (word == ~uint64_t{0}) {
      std::fill_n(d + i, 8, color);
      continue;
    }
    coverageBlend(d + i, cov + i, 8, color);
  }
  coverageBlend(d + i, cov + i, n - i, color);
}

}  // namespace

void paintCoverage(DeviceContext& dc, const DrawableArea& drawable, int x, int y, const uint8_t* coverage, int width,
                   int height, ptrdiff_t strideBytes, Pixel color) {
  if (!dc.surface || !coverage || width <= 0 || height <= 0) return;
  const bool mono = dc.bitsPixel() == 1;
  if (mono) color = monoOf(color);
  Surface& s = *dc.surface;
  const Rect box = drawable.rect.intersect({x, y, x + width, y + height});
  if (box.empty()) return;
  if (!drawable.region) {
    for (int row = box.top; row < box.bottom; ++row) {
      coverageRow(s.row(row) + box.left, coverage + static_cast<ptrdiff_t>(row - y) * strideBytes + (box.left - x),
                  box.right - box.left, color, mono);
    }
    return;
  }
  const Region area = drawable.region->intersect(box);
  for (const Region::Band& band : area.bands()) {
    for (int row = band.top; row < band.bottom; ++row) {
      const uint8_t* cov = coverage + static_cast<ptrdiff_t>(row - y) * strideBytes;
      Pixel* d = s.row(row);
      for (size_t i = 0; i + 1 < band.xs.size(); i += 2) {
        const int x0 = band.xs[i], x1 = band.xs[i + 1];
        coverageRow(d + x0, cov + (x0 - x), x1 - x0, color, mono);
      }
    }
  }
}

void paintCoverage(DeviceContext& dc, int x, int y, const uint8_t* coverage, int width, int height,
                   ptrdiff_t strideBytes, Pixel color) {
  if (!dc.surface || !coverage || width <= 0 || height <= 0) return;
  paintCoverage(dc, drawableArea(dc), x, y, coverage, width, height, strideBytes, color);
}

}  // namespace zrv::draw
