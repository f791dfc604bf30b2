// A source image drawn under a free transform: the rotating, scaling stamp (each target pixel is
// mapped back into the source, optionally sampled bilinearly) and the affine texture mapping of a
// whole source onto a quadrilateral as two triangles in 7-bit fixed point.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/data/Vector.h"
#include "engine/raster/Combiner.h"

namespace zrv::nerrix {

namespace {

uint32_t lerpColour(uint32_t a, uint32_t b, float f) {
  const uint32_t w = static_cast<uint32_t>(truncTo64(static_cast<double>(f * 255.0f)));
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8)
    out |= ((((b >> shift) & 255) * w + ((a >> shift) & 255) * (255 - w)) / 255) << shift;
  return out;
}

// Drawing an image onto itself would read pixels already overwritten, so that case works from a
// copy. The caller owns the optional, which must live as long as the returned reference is used.
const RESOURCE& readable(const RESOURCE& source, const RESOURCE& target, std::optional<RESOURCE>& copy) {
  if (&source != &target) return source;
  copy.emplace(source);
  return *copy;
}

}  // namespace

// Walks the target pixels around (x, y) and looks up the source position for each, so enlarging or
// turning leaves no holes and each pixel is combined at most once.
void RESOURCE::STAMP(int32_t x, int32_t y, double angle, double scale, const RESOURCE& source, int32_t drawMode,
                     uint32_t keyColour, unsigned char transparency, bool antiAlias) {
  std::optional<RESOURCE> copy;
  const RESOURCE& src = readable(source, *this, copy);
  if (!hasPixels(*this) || !hasPixels(src)) return;
  const int64_t hw = src.width / 2, hh = src.height / 2;
  // Half the source diagonal, scaled, encloses the stamp at any angle: a 60 by 80 source at scale
  // 2 gives r = 100.
  const double r = std::sqrt(static_cast<double>(hw * hw + hh * hh)) * scale;
  // A scale of 0 has no inverse; undefined sizes and angles draw nothing either.
  if (scale == 0 || !std::isfinite(r) || !std::isfinite(angle)) return;
  // The enclosing square gets a margin of one pixel and is cut to the target, so the loops need no
  // bounds test of their own. Off the target the ranges are empty.
  const int64_t x0 = std::max<int64_t>(truncTo64(x - r - 1), 0);
  const int64_t x1 = std::min<int64_t>(truncTo64(x + r + 1), width - 1);
  const int64_t y0 = std::max<int64_t>(truncTo64(y - r - 1), 0);
  const int64_t y1 = std::min<int64_t>(truncTo64(y + r + 1), height - 1);
  MATRIX2D s, rot, t;
  s.SET_SCALE(VECTOR2D(static_cast<float>(1 / scale), static_cast<float>(1 / scale)));
  rot.SET_ROTATE(static_cast<float>(angle));
  t.SET_TRANSLATE(VECTOR2D(static_cast<float>(-x), static_cast<float>(-y)));
  // The inverse of the placement: shift the centre to the origin, turn, then divide by the scale.
  const MATRIX2D m = s % rot % t;
  const VECTOR2D half(static_cast<float>(hw), static_cast<float>(hh));
  const float W = static_cast<float>(src.width), H = static_cast<float>(src.height);
  for (int64_t py = y0; py <= y1; ++py)
    for (int64_t px = x0; px <= x1; ++px) {
      // The target pixel (x, y) becomes zero under m, so adding half puts it on the source centre.
      const VECTOR2D uv = m % VECTOR2D(static_cast<float>(px), static_cast<float>(py)) + half;
      // Written as a negated conjunction so that NaN is rejected too; past it, the truncated
      // coordinates are valid indices.
      if (!(uv.x >= 0 && uv.x < W && uv.y >= 0 && uv.y < H)) continue;
      const uint32_t colour =
          antiAlias ? src.SUBTEXEL(uv.x, uv.y)
                    : src.longData[static_cast<int64_t>(uv.y) * src.width + static_cast<int64_t>(uv.x)];
      uint32_t& d = longData[py * width + px];
      d = combinePixel(colour, d, drawMode, keyColour, transparency);
    }
}

// Blends the four texels around a point, first along x in both rows, then along y. Neighbours
// outside the image count as 0, so samples at the right and bottom edges fade towards black.
uint32_t RESOURCE::SUBTEXEL(float x, float y) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0;
  // floor rather than truncation keeps the fraction positive left of zero: x = -0.25 gives column
  // -1 and fraction 0.75.
  const float flx = std::floor(x), fly = std::floor(y);
  const float fx = x - flx, fy = y - fly;
  const int64_t ix = truncTo64(flx), iy = truncTo64(fly);
  auto at = [&](int64_t px, int64_t py) -> uint32_t {
    if (!hasPixels(*this) || px < 0 || py < 0 || px >= width || py >= height) return 0;
    return longData[py * width + px];
  };
  const uint32_t c00 = at(ix, iy), c10 = at(ix + 1, iy), c01 = at(ix, iy + 1), c11 = at(ix + 1, iy + 1);
  uint32_t top = c00, bottom = c01;
  // On a whole coordinate the texel is taken unchanged, top byte included, which lerpColour would
  // clear. A fraction of exactly 1 can arise by rounding when x is a tiny negative number.
  if (fx != 0) {
    top = fx == 1.0f ? c10 : lerpColour(c00, c10, fx);
    bottom = fx == 1.0f ? c11 : lerpColour(c01, c11, fx);
  }
  if (fy == 0) return top;
  if (fy == 1.0f) return bottom;
  return lerpColour(top, bottom, fy);
}

namespace {

// x and y are target pixels, u and v source texels.
struct TexVertex {
  double x, y, u, v;
};

// Where a texture span reads its texels: rows by shift for the power-of-two widths, by
// multiplication for the others (the same texels), and the offset wrapped over the source.
struct Texels {
  const RESOURCE& src;
  // Negative means that the width is not a handled power of two and rows are found by
  // multiplication.
  int rowShift = -1;
  int64_t offset = 0;
  // u and v carry 7 fraction bits. With width 64 and rowShift 6, u = 300 and v = 400 are column 2,
  // row 3, index 194. An index outside the source reads as 0.
  uint32_t at(int64_t u, int64_t v) const {
    int64_t index = rowShift >= 0 ? ((v >> 7) << rowShift) + (u >> 7) : (v >> 7) * src.width + (u >> 7);
    if (offset != 0) index = (index + offset) % src.pixelCount;
    return index >= 0 && index < src.pixelCount ? src.longData[index] : 0;
  }
};

struct TextureDraw {
  RESOURCE& target;
  const Texels& texels;
  int32_t drawMode;
  uint32_t keyColour;
  unsigned char transparency;

  // Draws one row with both ends included, stepping the texture position evenly from end A to end
  // B.
  void span(int64_t row, int64_t xA, int64_t xB, int64_t uA, int64_t vA, int64_t uB, int64_t vB) const {
    // The texture ends are swapped along with the x ends, so each keeps its own texel.
    if (xA > xB) {
      std::swap(xA, xB);
      std::swap(uA, uB);
      std::swap(vA, vB);
    }
    const int64_t TW = target.width, TH = target.height;
    if (xB < 0 || xA >= TW || row < 0 || row >= TH) return;
    const int64_t W = texels.src.width, H = texels.src.height;
    // Drops the fraction and holds the coordinate inside the source, so the far corner value W
    // becomes column W - 1. For size 64, 9000 becomes 63 * 128 = 8064.
    auto whole = [](int64_t c, int64_t size) { return std::clamp<int64_t>(c >> 7, 0, size - 1) << 7; };
    uA = whole(uA, W);
    uB = whole(uB, W);
    vA = whole(vA, H);
    vB = whole(vB, H);
    const int64_t n = xB - xA + 1;
    // The added 128 counts the last texel as a full one: 8 pixels over texels 0 to 7 give (896 +
    // 128) / 8 = 128, one texel per pixel. The steps come from the unclipped length, so clipping
    // does not stretch the texture.
    const int64_t du = (uB - uA + 128) / n, dv = (vB - vA + 128) / n;
    xB = std::min(xB, TW - 1);
    if (xA < 0) {
      uA += du * -xA;
      vA += dv * -xA;
      xA = 0;
    }
    uint32_t* out = target.longData + row * TW;
    int64_t u = uA, v = vA;
    for (int64_t x = xA; x <= xB; ++x, u += du, v += dv) {
      const uint32_t texel = texels.at(u, v);
      if (drawMode == 0)
        out[x] = texel;
      else if (drawMode == 1) {
        if (texel != keyColour) out[x] = texel;
      } else {
        out[x] = combinePixel(texel, out[x], drawMode, keyColour, transparency);
      }
    }
  }

  // Sorts the vertices by y and fills the triangle in two parts, above and below the middle
  // vertex, with the long side from top to bottom bounding both.
  void triangle(const TexVertex& v1, const TexVertex& v2, const TexVertex& v3) const {
    const TexVertex* v[3] = {&v1, &v2, &v3};
    int top = 0;
    int64_t minY = truncTo64(v1.y);
    for (int k = 0; k < 3; ++k)
      if (static_cast<double>(minY) > v[k]->y) {
        top = k;
        minY = truncTo64(v[k]->y);
      }
    // If all three vertices share a row, top and bottom are both vertex 0 and walk finds no rows
    // to draw.
    int bottom = 0;
    int64_t maxY = truncTo64(v[top]->y);
    for (int k = 0; k < 3; ++k)
      if (static_cast<double>(maxY) < v[k]->y) {
        bottom = k;
        maxY = truncTo64(v[k]->y);
      }
    int mid = 0;
    for (int k = 0; k < 3; ++k)
      if (k != top && k != bottom) mid = k;
    const TexVertex &t = *v[top], &m = *v[mid], &b = *v[bottom];
    const int64_t TW = target.width, TH = target.height;
    if (t.y >= static_cast<double>(TH) || b.y < 0) return;
    // Skips a triangle lying wholly left or right of the target before any edge is walked.
    bool anyRight = false, anyLeft = false;
    for (const TexVertex* p : v) {
      anyRight = anyRight || p->x >= 0;
      anyLeft = anyLeft || p->x < static_cast<double>(TW);
    }
    if (!anyRight || !anyLeft) return;

    struct Edge {
      int64_t x, u, v, dx, du, dv;
      // Takes k rows in one multiplication, so rows above the image cost no loop.
      void advance(int64_t k) {
        x += dx * k;
        u += du * k;
        v += dv * k;
      }
    };
    auto fixed = [](double c) { return truncTo64(c * 128); };
    auto edge = [&](const TexVertex& p, const TexVertex& q) {
      // q is never above p, so the added 1 keeps the divisor positive even for a level edge.
      const double rows = q.y - p.y + 1;
      return Edge{fixed(p.x),
                  fixed(p.u),
                  fixed(p.v),
                  truncTo64((q.x - p.x) * 128 / rows),
                  truncTo64((q.u - p.u) * 128 / rows),
                  truncTo64((q.v - p.v) * 128 / rows)};
    };
    // Steps both edges before drawing each row and leaves out row end, so the middle vertex's row
    // belongs to the lower part alone.
    auto walk = [&](Edge& ea, Edge& eb, int64_t first, int64_t end) {
      end = std::min(end, TH - 1);
      if (first >= end) return;  // nothing of this part is drawn, so its edges need not be walked there
      if (first < 0) {
        ea.advance(-first);
        eb.advance(-first);
        first = 0;
      }
      for (int64_t row = first; row < end; ++row) {
        ea.advance(1);
        eb.advance(1);
        span(row, ea.x >> 7, (eb.x >> 7) + 1, ea.u, ea.v, eb.u, eb.v);
      }
    };
    Edge a = edge(t, m), bSide = edge(t, b);
    walk(a, bSide, truncTo64(t.y), truncTo64(m.y));
    a = edge(m, b);
    const Edge full = edge(t, b);
    // The long side is computed afresh because the upper walk may have stopped early or not run.
    // It starts one step short since walk advances before drawing: rows 10 to 20 give k = 9, and
    // the first row uses 10 steps.
    const double k = m.y - t.y - 1;
    bSide = Edge{truncTo64(t.x * 128 + static_cast<double>(full.dx) * k),
                 truncTo64(t.u * 128 + static_cast<double>(full.du) * k),
                 truncTo64(t.v * 128 + static_cast<double>(full.dv) * k),
                 full.dx,
                 full.du,
                 full.dv};
    walk(a, bSide, truncTo64(m.y), truncTo64(b.y));
  }
};

}  // namespace

// Points 1 to 4 receive the source's top left, top right, bottom left and bottom right corners.
// The two triangles share the side from 2 to 3.
void RESOURCE::TEXTURE(const RESOURCE& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                       int32_t x4, int32_t y4, int32_t offsetX, int32_t offsetY, int32_t drawMode, uint32_t keyColour,
                       unsigned char transparency) {
  std::optional<RESOURCE> copy;
  const RESOURCE& src = readable(source, *this, copy);
  if (!hasPixels(*this) || !hasPixels(src)) return;
  Texels texels{src};
  // Covers widths from 2 to 2048.
  for (int s = 1; s <= 11; ++s)
    if (src.width == (1 << s)) texels.rowShift = s;
  // The offset is reduced over the source first, so any offset scrolls with wrap-around.
  const int64_t pc = src.pixelCount;
  // The second modulo lifts negative offsets into range: 100 pixels with offsetX = -1 and offsetY
  // = 0 give 99.
  texels.offset = ((int64_t{offsetY} * src.width + offsetX) % pc + pc) % pc;
  const TextureDraw draw{*this, texels, drawMode, keyColour, transparency};
  const double W = src.width, H = src.height;
  const TexVertex p1{double(x1), double(y1), 0, 0}, p2{double(x2), double(y2), W, 0};
  const TexVertex p3{double(x3), double(y3), 0, H}, p4{double(x4), double(y4), W, H};
  draw.triangle(p1, p2, p3);
  draw.triangle(p3, p2, p4);
}

}  // namespace zrv::nerrix
