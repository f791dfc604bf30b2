// The shape rasterisers in 64-bit coordinates, for members whose corners are computed (cells of a
// mosaic, bands of a gradient) and may lie beyond the 32-bit range their public forms take.
#pragma once

#include <cstdint>

#include "engine/data/Resource.h"

namespace zrv::nerrix::raster {

struct DrawParams {
  int32_t mode;
  uint32_t key;
  unsigned char transparency;
};

struct Point {
  int64_t x;
  int64_t y;
};

void plot(RESOURCE& image, int64_t x, int64_t y, uint32_t colour, const DrawParams& p);
void span(RESOURCE& image, int64_t y, int64_t x1, int64_t x2, uint32_t colour, bool clip, const DrawParams& p);
void box(RESOURCE& image, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour, bool filled,
         const DrawParams& p);
void line(RESOURCE& image, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour, const DrawParams& p);
void triangle(RESOURCE& image, Point a, Point b, Point c, uint32_t colour, const DrawParams& p);
// The clip rectangle is inclusive and taken as given (not reordered).
void clippedTriangle(RESOURCE& image, Point a, Point b, Point c, uint32_t colour, int64_t clipX1, int64_t clipY1,
                     int64_t clipX2, int64_t clipY2, const DrawParams& p);

}  // namespace zrv::nerrix::raster
