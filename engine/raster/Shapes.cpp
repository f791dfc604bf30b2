// Lines, rectangles, circles and filled triangles. Coordinates are widened to 64 bits inside, so
// end points near the 32-bit limits, their shifted copies and the fixed-point edge walks of the
// triangles cannot overflow; what is drawn is clipped to the image pixel by pixel or span by span.
#include "engine/raster/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/raster/Combiner.h"

namespace zrv::nerrix::raster {

namespace {

__extension__ using Wide = __int128;

// The crossing of the segment inside -> outside with a clip line, truncated toward zero. The
// product of two 33-bit differences needs more than 64 bits.
int64_t crossing(int64_t along0, int64_t across0, int64_t along1, int64_t across1, int64_t c) {
  return across0 + static_cast<int64_t>(static_cast<Wide>(across1 - across0) * (c - along0) / (along1 - along0));
}

}  // namespace

void plot(RESOURCE& image, int64_t x, int64_t y, uint32_t colour, const DrawParams& p) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height || !hasPixels(image)) return;
  uint32_t& d = image.longData[y * image.width + x];
  // Mode 0 gives the colour whatever the pixel holds: the pixel need not be read.
  d = p.mode == 0 ? colour : combinePixel(colour, d, p.mode, p.key, p.transparency);
}

void span(RESOURCE& image, int64_t y, int64_t x1, int64_t x2, uint32_t colour, bool clip, const DrawParams& p) {
  if (x1 > x2 || !hasPixels(image)) return;
  int64_t first = 0, last = 0;
  if (clip) {
    if (y < 0 || y >= image.height || x2 < 0 || x1 >= image.width) return;
    first = y * image.width + std::max<int64_t>(x1, 0);
    last = y * image.width + std::min<int64_t>(x2, image.width - 1);
  } else {
    // Without clipping a span may run on into the next row; indices outside the block are skipped.
    first = std::max<int64_t>(y * image.width + x1, 0);
    last = std::min<int64_t>(y * image.width + x2, int64_t{image.pixelCount} - 1);
  }
  uint32_t* px = image.longData;
  if (p.mode == 0) {
    for (int64_t i = first; i <= last; ++i) px[i] = colour;
    return;
  }
  for (int64_t i = first; i <= last; ++i) px[i] = combinePixel(colour, px[i], p.mode, p.key, p.transparency);
}

void box(RESOURCE& image, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour, bool filled,
         const DrawParams& p) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (filled) {
    const int64_t top = std::max<int64_t>(y1, 0), bottom = std::min<int64_t>(y2, image.height - 1);
    const int64_t left = std::max<int64_t>(x1, 0), right = std::min<int64_t>(x2, image.width - 1);
    if (top > bottom || left > right) return;
    for (int64_t y = top; y <= bottom; ++y) span(image, y, left, right, colour, false, p);
    return;
  }
  span(image, y1, x1, x2, colour, true, p);
  span(image, y2, x1, x2, colour, true, p);
  const int64_t top = std::max<int64_t>(y1 + 1, 0), bottom = std::min<int64_t>(y2 - 1, int64_t{image.height} - 1);
  for (int64_t y = top; y <= bottom; ++y) {
    plot(image, x1, y, colour, p);
    plot(image, x2, y, colour, p);
  }
}

void line(RESOURCE& image, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour, const DrawParams& p) {
  // The same midpoint walk for both directions: the end points are put in order along the major
  // axis first, so a line and its reverse cover the same pixels.
  const bool xMajor = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
  int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1, a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const int64_t step = b2 > b1 ? 1 : -1;
  const int64_t da = a2 - a1, db = std::llabs(b2 - b1);
  // Only the steps whose major coordinate lies inside the image are walked. The walk that starts
  // with the decision 2 * db - da, steps diagonally on a value of 0 or more and begins by undoing
  // its first decision puts step k at minor offset floor((2 * db * k + da) / (2 * da)), so the
  // walk can start anywhere; the products need more than 64 bits for far-apart end points.
  const int64_t size = xMajor ? image.width : image.height;
  const int64_t kFirst = std::max<int64_t>(0, -a1), kLast = std::min<int64_t>(da, size - 1 - a1);
  if (kFirst > kLast) return;
  // offset = quotient, rest = remainder of (2 * db * k + da) / (2 * da), carried from step to step.
  const int64_t denominator = std::max<int64_t>(2 * da, 1);
  const Wide start = static_cast<Wide>(2 * db) * kFirst + da;
  int64_t offset = static_cast<int64_t>(start / denominator), rest = static_cast<int64_t>(start % denominator);
  if (!hasPixels(image)) return;
  // The major coordinate is inside the image at every step walked; only the minor one is tested.
  const int64_t minorSize = xMajor ? image.height : image.width;
  const int64_t majorStride = xMajor ? 1 : image.width, minorStride = xMajor ? image.width : 1;
  uint32_t* px = image.longData;
  for (int64_t k = kFirst; k <= kLast; ++k) {
    const int64_t a = a1 + k, b = b1 + step * offset;
    if (b >= 0 && b < minorSize) {
      uint32_t& d = px[a * majorStride + b * minorStride];
      d = p.mode == 0 ? colour : combinePixel(colour, d, p.mode, p.key, p.transparency);
    }
    rest += 2 * db;
    if (rest >= denominator) {
      rest -= denominator;
      ++offset;
    }
  }
}

void triangle(RESOURCE& image, Point v1, Point v2, Point v3, uint32_t colour, const DrawParams& p) {
  const Point v[3] = {v1, v2, v3};
  int top = 0;
  for (int k = 1; k < 3; ++k)
    if (v[k].y < v[top].y) top = k;
  int bottom = 0;
  int64_t maxY = v[top].y;
  for (int k = 0; k < 3; ++k)
    if (v[k].y > maxY) {
      bottom = k;
      maxY = v[k].y;
    }
  int mid = 0;
  for (int k = 0; k < 3; ++k)
    if (k != top && k != bottom) mid = k;
  const Point t = v[top], m = v[mid], b = v[bottom];
  const int64_t h = image.height;
  if (t.y > h || b.y < 0) return;
  const int64_t stepMid = m.y == t.y ? 0 : (m.x - t.x) * 1024 / (m.y - t.y + 1);
  const int64_t stepLong = b.y == t.y ? 0 : (b.x - t.x) * 1024 / (b.y - t.y + 1);
  auto drawRow = [&](int64_t row, int64_t ea, int64_t eb) {
    span(image, row, (std::min(ea, eb) >> 10) - 1, (std::max(ea, eb) >> 10) + 1, colour, true, p);
  };
  // Upper half. A half wholly above the image draws nothing, so its edges are not walked there.
  if (m.y >= 0) {
    int64_t ea = t.x * 1024, eb = ea, first = t.y;
    if (first < 0) {
      ea += stepMid * -first;
      eb += stepLong * -first;
      first = 0;
    }
    const int64_t last = std::min(m.y, h - 1);
    for (int64_t row = first; row <= last; ++row) {
      ea += stepMid;
      eb += stepLong;
      drawRow(row, ea, eb);
    }
  }
  // Lower half.
  const int64_t stepLow = b.y == m.y ? 0 : (b.x - m.x) * 1024 / (b.y - m.y + 1);
  int64_t ea = m.x * 1024, eb = t.x * 1024 + stepLong * (m.y - t.y), first = m.y;
  if (first < 0) {
    ea += stepLow * -first;
    eb += stepLong * -first;
    first = 0;
  }
  const int64_t last = std::min(b.y, h - 1);
  ++first;
  ea += stepLow;
  eb += stepLong;
  for (int64_t row = first; row <= last; ++row) {
    ea += stepLow;
    eb += stepLong;
    drawRow(row, ea, eb);
  }
}

void clippedTriangle(RESOURCE& image, Point a, Point b, Point c, uint32_t colour, int64_t clipX1, int64_t clipY1,
                     int64_t clipX2, int64_t clipY2, const DrawParams& p) {
  Point v[3] = {a, b, c};
  for (;;) {
    auto all = [&](auto pred) { return pred(v[0]) && pred(v[1]) && pred(v[2]); };
    if (all([&](const Point& q) { return q.x <= clipX1; }) || all([&](const Point& q) { return q.x >= clipX2; }) ||
        all([&](const Point& q) { return q.y <= clipY1; }) || all([&](const Point& q) { return q.y >= clipY2; }))
      return;
    bool moved = false;
    for (int edge = 0; edge < 4 && !moved; ++edge) {
      const bool vertical = edge < 2;
      const int64_t line = edge == 0 ? clipX1 : edge == 1 ? clipX2 : edge == 2 ? clipY1 : clipY2;
      auto outside = [&](const Point& q) {
        const int64_t s = vertical ? q.x : q.y;
        return (edge == 0 || edge == 2) ? s < line : s > line;
      };
      // The point where the edge from the outside vertex o to the inside vertex i meets the line.
      auto cross = [&](const Point& o, const Point& i) {
        if (vertical) return Point{line, crossing(i.x, i.y, o.x, o.y, line)};
        return Point{crossing(i.y, i.x, o.y, o.x, line), line};
      };
      const bool o0 = outside(v[0]), o1 = outside(v[1]), o2 = outside(v[2]);
      if (o0 && o1) {
        v[0] = cross(v[0], v[2]);
        v[1] = cross(v[1], v[2]);
        moved = true;
      } else if (o0 && o2) {
        v[0] = cross(v[0], v[1]);
        v[2] = cross(v[2], v[1]);
        moved = true;
      } else if (o1 && o2) {
        v[1] = cross(v[1], v[0]);
        v[2] = cross(v[2], v[0]);
        moved = true;
      } else if (o0) {
        const Point pp = cross(v[0], v[1]), qq = cross(v[0], v[2]);
        clippedTriangle(image, pp, v[1], v[2], colour, clipX1, clipY1, clipX2, clipY2, p);
        clippedTriangle(image, pp, v[2], qq, colour, clipX1, clipY1, clipX2, clipY2, p);
        return;
      } else if (o1) {
        const Point pp = cross(v[1], v[0]), qq = cross(v[1], v[2]);
        clippedTriangle(image, pp, qq, v[2], colour, clipX1, clipY1, clipX2, clipY2, p);
        clippedTriangle(image, pp, v[2], v[0], colour, clipX1, clipY1, clipX2, clipY2, p);
        return;
      } else if (o2) {
        const Point pp = cross(v[2], v[1]), qq = cross(v[2], v[0]);
        clippedTriangle(image, pp, v[0], v[1], colour, clipX1, clipY1, clipX2, clipY2, p);
        clippedTriangle(image, pp, qq, v[0], colour, clipX1, clipY1, clipX2, clipY2, p);
        return;
      }
    }
    if (!moved) {
      triangle(image, v[0], v[1], v[2], colour, p);
      return;
    }
  }
}

}  // namespace zrv::nerrix::raster

namespace zrv::nerrix {

using raster::DrawParams;
using raster::Point;

void RESOURCE::LINE(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t drawMode,
                    uint32_t keyColour, unsigned char transparency) {
  raster::line(*this, x1, y1, x2, y2, colour, {drawMode, keyColour, transparency});
}

void RESOURCE::LINEAA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, unsigned char transparency) {
  // Eight faint copies around the line, then the line itself on top.
  static constexpr int kShifts[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  const DrawParams soft{2, 0, transparency};
  for (const auto& s : kShifts)
    raster::line(*this, int64_t{x1} + s[0], int64_t{y1} + s[1], int64_t{x2} + s[0], int64_t{y2} + s[1], colour, soft);
  raster::line(*this, x1, y1, x2, y2, colour, {0, 0, 0});
}

void RESOURCE::LINEX(int32_t y, int32_t x1, int32_t x2, uint32_t colour, bool clip, int32_t drawMode,
                     uint32_t keyColour, unsigned char transparency) {
  raster::span(*this, y, x1, x2, colour, clip, {drawMode, keyColour, transparency});
}

void RESOURCE::BOX(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, bool filled, int32_t drawMode,
                   uint32_t keyColour, unsigned char transparency) {
  raster::box(*this, x1, y1, x2, y2, colour, filled, {drawMode, keyColour, transparency});
}

void RESOURCE::BORDERDOTTED(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour1, uint32_t colour2,
                            int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  if (!hasPixels(*this)) return;
  const DrawParams p{drawMode, keyColour, transparency};
  int64_t ax = std::min(x1, x2), bx = std::max(x1, x2), ay = std::min(y1, y2), by = std::max(y1, y2);
  // Only the dots inside the image are visited; the parity keeps each colour on its own dots.
  auto row = [&](int64_t y, int64_t parity, uint32_t colour) {
    if (y < 0 || y >= height) return;
    int64_t x = std::max<int64_t>(ax + parity, 0);
    if ((x - ax - parity) % 2) ++x;
    for (const int64_t end = std::min<int64_t>(bx, width - 1); x <= end; x += 2) plot(*this, x, y, colour, p);
  };
  auto column = [&](int64_t x, int64_t parity, uint32_t colour) {
    if (x < 0 || x >= width) return;
    int64_t y = std::max<int64_t>(ay + parity, 0);
    if ((y - ay - parity) % 2) ++y;
    for (const int64_t end = std::min<int64_t>(by - 1, height - 1); y <= end; y += 2) plot(*this, x, y, colour, p);
  };
  auto dots = [&](uint32_t colour, int64_t rowParity, int64_t columnParity) {
    if (drawMode != 0 && colour == keyColour) return;
    row(ay, rowParity, colour);
    row(by, rowParity, colour);
    column(ax, columnParity, colour);
    column(bx, columnParity, colour);
  };
  dots(colour1, 0, 1);
  dots(colour2, 1, 2);
}

void RESOURCE::CIRCLE(int32_t x, int32_t y, int32_t radius, uint32_t colour, bool filled, int32_t drawMode,
                      uint32_t keyColour, unsigned char transparency) {
  if (radius < 0) return;
  const DrawParams p{drawMode, keyColour, transparency};
  const double r = radius;
  const double step = 6.283 / (2 * r * 3.1415);
  if (!hasPixels(*this)) return;
  // Only the row offsets whose rows y + dy or y - dy lie inside the image draw anything, and dy
  // grows with the angle: the walk ends past the last of them, and for a radius so large that
  // millions of steps come before the first one it starts just before it.
  const int64_t cy = y, h = height;
  int64_t dyMin = INT64_MAX, dyMax = -1;
  for (const auto& [lo, hi] : {std::pair<int64_t, int64_t>{-cy, h - 1 - cy}, {cy - h + 1, cy}}) {
    if (hi < 0 || hi < lo) continue;
    dyMin = std::min(dyMin, std::max<int64_t>(lo, 0));
    dyMax = std::max(dyMax, hi);
  }
  if (dyMax < 0 || dyMin > radius) return;
  double a = 0.0;
  if (dyMin > 0 && dyMin <= radius) {
    const double skip = std::floor(std::asin(static_cast<double>(dyMin) / r) / step) - 2;
    if (skip > 1048576) a = skip * step;
  }
  bool first = true;
  int64_t lastDy = 0;
  for (; a < 1.57075; a += step) {
    const int64_t dx = truncTo64(std::cos(a) * r), dy = truncTo64(std::sin(a) * r);
    if (dy > dyMax) break;
    if (first || dy != lastDy) {
      if (filled) {
        raster::span(*this, int64_t{y} + dy, int64_t{x} - dx, int64_t{x} + dx, colour, true, p);
        if (dy != 0) raster::span(*this, int64_t{y} - dy, int64_t{x} - dx, int64_t{x} + dx, colour, true, p);
      } else {
        raster::plot(*this, int64_t{x} + dx, int64_t{y} + dy, colour, p);
        raster::plot(*this, int64_t{x} - dx, int64_t{y} + dy, colour, p);
        raster::plot(*this, int64_t{x} + dx, int64_t{y} - dy, colour, p);
        raster::plot(*this, int64_t{x} - dx, int64_t{y} - dy, colour, p);
      }
    }
    first = false;
    lastDy = dy;
  }
}

void RESOURCE::POLY(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint32_t colour,
                    int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  raster::triangle(*this, {x1, y1}, {x2, y2}, {x3, y3}, colour, {drawMode, keyColour, transparency});
}

void RESOURCE::POLY4(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4,
                     uint32_t colour, int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  const DrawParams p{drawMode, keyColour, transparency};
  raster::triangle(*this, {x1, y1}, {x2, y2}, {x3, y3}, colour, p);
  raster::triangle(*this, {x3, y3}, {x2, y2}, {x4, y4}, colour, p);
}

void RESOURCE::POLYCLIP(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint32_t colour,
                        int32_t clipX1, int32_t clipY1, int32_t clipX2, int32_t clipY2, int32_t drawMode,
                        uint32_t keyColour, unsigned char transparency) {
  raster::clippedTriangle(*this, {x1, y1}, {x2, y2}, {x3, y3}, colour, clipX1, clipY1, clipX2, clipY2,
                          {drawMode, keyColour, transparency});
}

void RESOURCE::POLYCLIP4(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                         int32_t y4, uint32_t colour, int32_t clipX1, int32_t clipY1, int32_t clipX2, int32_t clipY2,
                         int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  const DrawParams p{drawMode, keyColour, transparency};
  raster::clippedTriangle(*this, {x1, y1}, {x2, y2}, {x3, y3}, colour, clipX1, clipY1, clipX2, clipY2, p);
  raster::clippedTriangle(*this, {x3, y3}, {x2, y2}, {x4, y4}, colour, clipX1, clipY1, clipX2, clipY2, p);
}

}  // namespace zrv::nerrix
