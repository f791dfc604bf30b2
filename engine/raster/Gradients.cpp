// Colour ramps: strips along x or y, and bands at any angle drawn as clipped quadrilaterals.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/raster/Combiner.h"
#include "engine/raster/Shapes.h"

namespace zrv::nerrix {

namespace {

using raster::DrawParams;
using raster::Point;

// The shifts used here are 16, 8 and 0, so the top byte of a colour is never read.
uint32_t gradientChannel(uint32_t c, int shift) { return (c >> shift) & 255; }

// colour1 weighted by i against colour2 by 255 - i, per red, green, blue; alpha 0.
uint32_t stripColour(uint32_t colour1, uint32_t colour2, uint32_t i) {
  // The two weights add up to 255, so a channel cannot spill into its neighbour. With 200 in
  // colour1, 100 in colour2 and i = 51 it gives (200 * 51 + 100 * 204) / 255 = 120.
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8)
    out |= ((gradientChannel(colour1, shift) * i + gradientChannel(colour2, shift) * (255 - i)) / 255) << shift;
  return out;
}

// 255 strips, each reaching two steps, so neighbours overlap by one and the later one wins.
void strips(RESOURCE& image, bool alongX, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour1,
            uint32_t colour2, const DrawParams& p) {
  // The far edge (i + 2) / 256 lands exactly on the end coordinate at i = 254. In modes that
  // combine with the target, the shared pixels are combined more than once.
  for (int64_t i = 0; i < 255; ++i) {
    const uint32_t colour = stripColour(colour1, colour2, static_cast<uint32_t>(i));
    if (alongX)
      raster::box(image, x1 + (x2 - x1) * i / 256, y1, x1 + (x2 - x1) * (i + 2) / 256, y2, colour, true, p);
    else
      raster::box(image, x1, y1 + (y2 - y1) * i / 256, x2, y1 + (y2 - y1) * (i + 2) / 256, colour, true, p);
  }
}

Point corner(double x, double y) { return {truncTo32(x), truncTo32(y)}; }

}  // namespace

void RESOURCE::GRADIENTX(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour1, uint32_t colour2,
                         int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  strips(*this, true, x1, y1, x2, y2, colour1, colour2, {drawMode, keyColour, transparency});
}

void RESOURCE::GRADIENTY(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour1, uint32_t colour2,
                         int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  strips(*this, false, x1, y1, x2, y2, colour1, colour2, {drawMode, keyColour, transparency});
}

// Builds one band across the gradient direction, centred on the rectangle, then slides it along
// that direction and changes its colour at each step. The bands reach past the rectangle, and
// clippedTriangle cuts them back to it.
void RESOURCE::GRADIENT(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double angle, uint32_t colour1,
                        uint32_t colour2, int32_t drawMode, uint32_t keyColour, unsigned char transparency) {
  // The four axis directions are plain strips, drawn as they are whatever the draw parameters.
  if (angle == 0) return GRADIENTX(x1, y1, x2, y2, colour1, colour2, 0, 0, 0);
  // Only these exact values take the strip path; 360 or -90 goes through the bands below.
  if (angle == 180) return GRADIENTX(x1, y1, x2, y2, colour2, colour1, 0, 0, 0);
  if (angle == 90) return GRADIENTY(x1, y1, x2, y2, colour1, colour2, 0, 0, 0);
  if (angle == 270) return GRADIENTY(x1, y1, x2, y2, colour2, colour1, 0, 0, 0);
  // NaN fails every comparison above and ends here.
  if (!std::isfinite(angle) || !hasPixels(*this)) return;
  const int64_t left = std::min(x1, x2), top = std::min(y1, y2);
  // Both end pixels count, so the sizes are at least 1 and the diagonal D is never 0.
  const int64_t w = std::llabs(int64_t{x2} - x1) + 1, h = std::llabs(int64_t{y2} - y1) + 1;
  const double cx = static_cast<double>(left + w / 2), cy = static_cast<double>(top + h / 2);
  const double a = angle * 3.14159 / 180;
  const double b = a - 1.570795;
  const double wd = static_cast<double>(w), hd = static_cast<double>(h);
  const double D = std::sqrt(wd * wd + hd * hd);
  const double beta = std::asin(static_cast<double>(h / 2) / (D / 2));
  // Length of a diagonal projected on a direction. L is the larger projection along the gradient,
  // M the larger one across it: 40 by 30 at 45 degrees has D = 50 and L = 49.
  auto extent = [&](double phi) { return std::fabs(std::trunc(std::cos(phi) * D)); };
  const double e1 = extent(1.570795 - a - beta), e2 = extent(1.570795 - a + beta);
  const double e3 = extent(a - beta), e4 = extent(a + beta);
  const double L = std::max(e3, e4), M = std::max(e1, e2);
  // At least two bands, because the colour ramp divides by n - 1.
  const int64_t n = std::max<int64_t>(L < 256 ? truncTo64(L) : 256, 2);
  const double nd = static_cast<double>(n);
  const double ca = std::cos(a), sa = std::sin(a);
  const double sx = ca * (L / nd), sy = sa * (L / nd);
  // For L = 600 the step is 2.34, but s0 = -300 and s1 = -297 make the band 3 wide, so neighbours
  // overlap.
  const double s0 = std::trunc(-L / 2), s1 = std::trunc(s0 + L / nd);
  const double qx = std::cos(b) * (M / 2), qy = std::sin(b) * (M / 2);
  // Corners 1 and 3 lie on the band's near edge, 2 and 4 on its far edge; both triangles share the
  // side from 2 to 3.
  double c1x = ca * s0 + qx + cx, c1y = sa * s0 + qy + cy;
  double c2x = ca * s1 + qx + cx, c2y = sa * s1 + qy + cy;
  double c3x = ca * s0 - qx + cx, c3y = sa * s0 - qy + cy;
  double c4x = ca * s1 - qx + cx, c4y = sa * s1 - qy + cy;
  const DrawParams p{drawMode, keyColour, transparency};
  for (int64_t i = 0; i < n; ++i) {
    uint32_t colour = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
      const int64_t from = gradientChannel(colour1, shift), to = gradientChannel(colour2, shift);
      // Signed arithmetic lets a channel fall as well as rise: 200 to 100 over 5 bands gives 200,
      // 175, 150, 125, 100.
      colour |= (static_cast<uint32_t>(from + (to - from) * i / (n - 1)) & 255) << shift;
    }
    const Point p1 = corner(c1x, c1y), p2 = corner(c2x, c2y), p3 = corner(c3x, c3y), p4 = corner(c4x, c4y);
    raster::clippedTriangle(*this, p1, p2, p3, colour, x1, y1, x2, y2, p);
    raster::clippedTriangle(*this, p3, p2, p4, colour, x1, y1, x2, y2, p);
    // The running corners stay in doubles and only their copies are truncated, so rounding does
    // not build up from band to band.
    c1x += sx, c2x += sx, c3x += sx, c4x += sx;
    c1y += sy, c2y += sy, c3y += sy, c4y += sy;
  }
}

}  // namespace zrv::nerrix
