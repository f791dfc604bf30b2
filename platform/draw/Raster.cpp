#include "platform/draw/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zrv::draw {

using namespace gdi;

namespace {

struct RasterEdge {
  double x0, y0, x1, y1;
  int dir;
};

// Coordinates far outside any surface only cost time; clamp them to a range that still keeps the
// direction of every edge through the limit rectangle.
constexpr double kRasterFar = 1.0e7;

double rasterClamp(double v) { return std::clamp(v, -kRasterFar, kRasterFar); }

// A number of curve steps for a length (NaN and huge lengths included).
int curveSteps(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;
  if (v > hi) return hi;
  return static_cast<int>(v);
}

}  // namespace

Region polygonRegion(const std::vector<std::vector<PathPoint>>& polygons, int fillMode, const Rect& limit) {
  struct ToRegion final : SpanSink {
    Region::Builder builder;
    void span(int y, int x0, int x1) override { builder.add(y, x0, x1); }
  } sink;
  polygonSpans(polygons, fillMode, limit, sink);
  return sink.builder.finish();
}

void polygonSpans(const std::vector<std::vector<PathPoint>>& polygons, int fillMode, const Rect& limit, SpanSink& sink) {
  std::vector<RasterEdge> edges;
  double ymin = 1e300, ymax = -1e300;
  for (const auto& poly : polygons) {
    const size_t n = poly.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      const PathPoint& a = poly[i];
      const PathPoint& b = poly[(i + 1) % n];
      const double ax = rasterClamp(a.x), ay = rasterClamp(a.y), bx = rasterClamp(b.x), by = rasterClamp(b.y);
      if (ay == by || !std::isfinite(ax + ay + bx + by)) continue;
      edges.push_back({ax, ay, bx, by, by > ay ? 1 : -1});
      ymin = std::min({ymin, ay, by});
      ymax = std::max({ymax, ay, by});
    }
  }
  if (edges.empty() || limit.empty()) return;
  const int y0 = std::max(limit.top, static_cast<int>(std::ceil(ymin)));
  const int y1 = std::min(limit.bottom - 1, static_cast<int>(std::ceil(ymax)) - 1);
  struct Crossing {
    double x;
    int dir;
  };
  // Each edge's row range and differences, worked out once (the same values the crossing needs).
  struct Span {
    double lo, hi, dx, dy;
  };
  std::vector<Span> spans;
  spans.reserve(edges.size());
  for (const RasterEdge& e : edges)
    spans.push_back({std::min(e.y0, e.y1), std::max(e.y0, e.y1), e.x1 - e.x0, e.y1 - e.y0});
  std::vector<Crossing> xs;
  xs.reserve(edges.size());
  for (int y = y0; y <= y1; ++y) {
    xs.clear();
    for (size_t k = 0; k < edges.size(); ++k) {
      const Span& sp = spans[k];
      if (y < sp.lo || y >= sp.hi) continue;
      const RasterEdge& e = edges[k];
      xs.push_back({e.x0 + (y - e.y0) * sp.dx / sp.dy, e.dir});
    }
    // Ordered by x; equal crossings enclose no pixel, so their order changes nothing. A row meets
    // few edges as a rule, and a short insertion sort is cheaper than a general one.
    if (xs.size() <= 16) {
      for (size_t i = 1; i < xs.size(); ++i) {
        const Crossing c = xs[i];
        size_t at = i;
        for (; at > 0 && c.x < xs[at - 1].x; --at) xs[at] = xs[at - 1];
        xs[at] = c;
      }
    } else {
      std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    }
    int winding = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      winding += fillMode == WINDING ? xs[i].dir : 1;
      const bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
      if (!inside) continue;
      // Pixels x with xa <= x < xb: the left edge belongs to the figure, the right one not.
      const double xa = std::max(std::ceil(xs[i].x), static_cast<double>(limit.left));
      const double xb = std::min(std::ceil(xs[i + 1].x), static_cast<double>(limit.right));
      if (xa < xb) sink.span(y, static_cast<int>(xa), static_cast<int>(xb));
    }
  }
}

Region roundBoxRegion(double left, double top, double right, double bottom, double rx, double ry,
                      const Rect& limit) {
  if (!(right >= left && bottom >= top) || limit.empty()) return {};
  left = rasterClamp(left);
  right = rasterClamp(right);
  top = rasterClamp(top);
  bottom = rasterClamp(bottom);
  rx = std::clamp(rx, 0.0, (right - left) / 2);
  ry = std::clamp(ry, 0.0, (bottom - top) / 2);
  if (rx == 0 && ry == 0) {
    // Square corners: one band.
    const Rect box{static_cast<int>(std::ceil(left)), static_cast<int>(std::ceil(top)),
                   static_cast<int>(std::floor(right)) + 1, static_cast<int>(std::floor(bottom)) + 1};
    return Region(box.intersect(limit));
  }
  const double upperCentre = top + ry, lowerCentre = bottom - ry;
  const double leftCentre = left + rx, rightCentre = right - rx;
  const int y0 = std::max(limit.top, static_cast<int>(std::ceil(top)));
  const int y1 = std::min(limit.bottom - 1, static_cast<int>(std::floor(bottom)));
  Region::Builder builder;
  for (int y = y0; y <= y1; ++y) {
    double dy = 0;
    if (y < upperCentre)
      dy = upperCentre - y;
    else if (y > lowerCentre)
      dy = y - lowerCentre;
    // Radii grow by half a pixel so the extreme pixels (at the box's edges) belong to the figure.
    double half = rx + 0.5;
    if (dy > 0) {
      const double t = dy / (ry + 0.5);
      half = t >= 1 ? -1 : (rx + 0.5) * std::sqrt(1 - t * t);
    }
    if (half < 0) continue;
    const double xa = std::max(std::ceil(leftCentre - half - 1e-9), static_cast<double>(limit.left));
    const double xb = std::min(std::floor(rightCentre + half + 1e-9) + 1, static_cast<double>(limit.right));
    if (xa < xb) builder.add(y, static_cast<int>(xa), static_cast<int>(xb));
  }
  return builder.finish();
}

bool LineStyle::on() const noexcept {
  if (runs.empty()) return true;
  int p = position;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (p < runs[i]) return (i & 1) == 0;
    p -= runs[i];
  }
  return true;
}

void LineStyle::step() noexcept {
  if (runs.empty()) return;
  int total = 0;
  for (int r : runs) total += r;
  if (++position >= total) position = 0;
}

LineStyle lineStyleOf(UINT penStyle) {
  LineStyle s;
  switch (penStyle & PS_STYLE_MASK) {
    case PS_DASH: s.runs = {18, 6}; break;
    case PS_DOT: s.runs = {3, 3}; break;
    case PS_DASHDOT: s.runs = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: s.runs = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: s.runs = {1, 1}; break;
    default: break;
  }
  return s;
}

void lineSpans(Region::Builder& on, Region::Builder* off, POINT a, POINT b, LineStyle& style, const Rect& limit) {
  // Coordinates beyond 2^28 are pulled in so the products below stay inside 64 bits.
  constexpr int64_t kFar = int64_t{1} << 28;
  const int64_t x0 = std::clamp<int64_t>(a.x, -kFar, kFar), y0 = std::clamp<int64_t>(a.y, -kFar, kFar);
  const int64_t x1 = std::clamp<int64_t>(b.x, -kFar, kFar), y1 = std::clamp<int64_t>(b.y, -kFar, kFar);
  const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  const int64_t steps = std::max(dx, dy);
  if (steps == 0) return;
  const bool xMajor = dx >= dy;
  const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const int64_t majorLen = xMajor ? dx : dy, minorLen = xMajor ? dy : dx;
  const int majorStep = (xMajor ? x1 > x0 : y1 > y0) ? 1 : -1;
  const int minorStep = (xMajor ? y1 > y0 : x1 > x0) ? 1 : -1;
  int total = 0;
  for (int r : style.runs) total += r;
  const int64_t startPosition = style.position;
  if (total > 0) style.position = static_cast<int>((startPosition + steps) % total);
  // Only the steps whose major coordinate lies inside the limit are visited.
  const int64_t lo = xMajor ? limit.left : limit.top, hi = xMajor ? limit.right : limit.bottom;
  int64_t from, to;
  if (majorStep > 0) {
    from = std::max<int64_t>(0, lo - major0);
    to = std::min<int64_t>(steps, hi - major0);
  } else {
    from = std::max<int64_t>(0, major0 - hi + 1);
    to = std::min<int64_t>(steps, major0 - lo + 1);
  }
  const int64_t minorLo = xMajor ? limit.top : limit.left, minorHi = xMajor ? limit.bottom : limit.right;
  // Neighbouring pixels of one row that go to the same builder are handed over as one span: the
  // builder would merge them anyway, and a flat line then costs one span rather than one a pixel.
  Region::Builder* runTo = nullptr;
  int runY = 0, runX0 = 0, runX1 = 0;
  auto flush = [&] {
    if (runTo) runTo->add(runY, runX0, runX1);
  };
  auto pixel = [&](Region::Builder* to, int px, int py) {
    if (to == runTo && py == runY && (px == runX1 || px + 1 == runX0)) {
      runX0 = std::min(runX0, px);
      runX1 = std::max(runX1, px + 1);
      return;
    }
    flush();
    runTo = to;
    runY = py;
    runX0 = px;
    runX1 = px + 1;
  };
  for (int64_t i = from; i < to; ++i) {
    // Bresenham's walk with its error term starting at 2*minor - major and a minor step whenever
    // the term is positive, in closed form: step i has ceil((2*minor*i - major) / (2*major)) minor steps.
    const int64_t num = 2 * minorLen * i - majorLen;
    const int64_t m = num <= 0 ? 0 : (num + 2 * majorLen - 1) / (2 * majorLen);
    const int64_t minor = minor0 + minorStep * m;
    if (minor < minorLo || minor >= minorHi) continue;
    const int64_t major = major0 + majorStep * i;
    const int px = static_cast<int>(xMajor ? major : minor), py = static_cast<int>(xMajor ? minor : major);
    bool isOn = true;
    if (total > 0) {
      int p = static_cast<int>((startPosition + i) % total);
      for (size_t k = 0; k < style.runs.size(); ++k) {
        if (p < style.runs[k]) {
          isOn = (k & 1) == 0;
          break;
        }
        p -= style.runs[k];
      }
    }
    if (isOn)
      pixel(&on, px, py);
    else if (off)
      pixel(off, px, py);
  }
  flush();
}

Region wideLineRegion(const std::vector<PathPoint>& points, bool closed, int width, UINT endCap, const Rect& limit) {
  const double half = width / 2.0;
  Region out;
  std::vector<std::vector<PathPoint>> quads;
  const size_t n = points.size();
  if (n == 0) return {};
  const size_t segments = closed ? n : n - 1;
  auto disc = [&](PathPoint c) {
    return roundBoxRegion(c.x - half + 0.5, c.y - half + 0.5, c.x + half - 0.5, c.y + half - 0.5, half - 0.5,
                          half - 0.5, limit);
  };
  for (size_t i = 0; i < segments; ++i) {
    PathPoint a = points[i], b = points[(i + 1) % n];
    const double vx = b.x - a.x, vy = b.y - a.y;
    const double len = std::hypot(vx, vy);
    if (len == 0) continue;
    const double ux = vx / len, uy = vy / len;
    if (!closed && endCap == PS_ENDCAP_SQUARE) {
      if (i == 0) a = {a.x - ux * half, a.y - uy * half};
      if (i + 1 == segments) b = {b.x + ux * half, b.y + uy * half};
    }
    const double nx = -uy * half, ny = ux * half;
    // Pixels are points: a band of width w covers the points within w/2 of the centre line, so the
    // quad is shifted by half a pixel to hold exactly w of them across.
    quads.push_back({{a.x + nx + 0.5, a.y + ny + 0.5},
                     {b.x + nx + 0.5, b.y + ny + 0.5},
                     {b.x - nx + 0.5, b.y - ny + 0.5},
                     {a.x - nx + 0.5, a.y - ny + 0.5}});
  }
  out = polygonRegion(quads, WINDING, limit);
  // Round joins, and round caps at the two ends of an open line.
  for (size_t i = 0; i < n; ++i) {
    const bool end = !closed && (i == 0 || i + 1 == n);
    if (end && endCap != PS_ENDCAP_ROUND) continue;
    if (n == 1 && endCap != PS_ENDCAP_ROUND) continue;
    out = Region::combine(out, disc(points[i]), Region::Op::Or);
  }
  return out;
}

void appendBezier(std::vector<PathPoint>& out, PathPoint p0, PathPoint p1, PathPoint p2, PathPoint p3) {
  const double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                     std::hypot(p3.x - p2.x, p3.y - p2.y);
  const int steps = curveSteps(len / 3, 2, 256);
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

void appendArc(std::vector<PathPoint>& out, double cx, double cy, double rx, double ry, double a0, double sweep) {
  const double arcLength = std::abs(sweep) * std::max(rx, ry);
  const int steps = curveSteps(arcLength / 2, 4, 720);
  for (int i = 0; i <= steps; ++i) {
    const double a = a0 + sweep * i / steps;
    out.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
  }
}

}  // namespace zrv::draw
