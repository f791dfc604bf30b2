// The painting core: raster operations applied to rows of pixels, region by region.
//
// Every drawing call ends here. A figure becomes a Region in surface coordinates, a pen or brush
// becomes a Paint (a solid colour or a pattern, and a ternary raster operation), and paintRegion
// walks the region's spans inside what the DC may touch. Blits hand rows of source pixels to the
// same kernels. The kernels are one small loop per raster operation, instantiated for all 256
// codes so that each is straight-line bit logic the compiler vectorises; the hot ones (copy,
// pattern copy, invert) have plain fills and copies of their own.
//
// The mix modes of pens (R2_*) are raster operations without a source: rop3FromRop2 maps them.
#pragma once

#include <cstdint>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Region.h"
#include "platform/draw/Surface.h"

namespace zrv::draw {

// What a figure is painted with.
struct Paint {
  uint8_t rop = 0xF0;  // ternary raster operation (PATCOPY by default)
  Pixel color = 0;     // the pattern colour when pattern is null
  // A pattern repeats from (originX, originY) of the surface; a monochrome pattern's white pixels
  // become monoWhite and its black ones monoBlack.
  const Surface* pattern = nullptr;
  bool monoPattern = false;
  Pixel monoWhite = 0xFFFFFF;
  Pixel monoBlack = 0;
  int originX = 0;
  int originY = 0;
  // Only the black pixels of a monochrome pattern are painted (hatches on a transparent background).
  bool transparentGaps = false;
  // Drawing into a monochrome bitmap: colours become black or white first.
  bool toMono = false;
};

// The raster operation of a mix mode (R2_BLACK .. R2_WHITE); R2_COPYPEN for anything else.
uint8_t rop3FromRop2(int rop2) noexcept;
// Whether a raster operation reads the source / the pattern.
constexpr bool ropUsesSource(uint8_t rop) noexcept { return ((rop >> 2) & 0x33) != (rop & 0x33); }
constexpr bool ropUsesPattern(uint8_t rop) noexcept { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }

// The nearest of black and white (what a monochrome bitmap stores for a colour).
constexpr Pixel monoOf(Pixel p) noexcept {
  const uint32_t sum = (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
  return sum >= 383 ? 0xFFFFFFu : 0u;
}

// The paint of the DC's pen / brush with its mix mode (the mix mode applies to figures; the
// fills of the user-interface calls (FillRect and friends) use PATCOPY through brushPaint's rop
// argument).
Paint penPaint(const DeviceContext& dc);
Paint brushPaint(const DeviceContext& dc, const BrushObject& brush, uint8_t rop);
Paint solidPaint(const DeviceContext& dc, gdi::COLORREF color, uint8_t rop);

// Paints a region (surface coordinates) inside what the DC may touch.
void paintRegion(DeviceContext& dc, const Region& shape, const Paint& paint);
void paintRect(DeviceContext& dc, const Rect& r, const Paint& paint);
// The same on a bare surface, inside clip.
void paintRegionOn(Surface& surface, const Region& clip, const Region& shape, const Paint& paint);

// One row: dst[0..n) = rop(pattern, src[0..n), dst[0..n)) for the pixels at (x, y) of the
// surface (the pattern's phase depends on them). src may be null when the operation reads none.
void paintRow(Pixel* dst, const Pixel* src, int n, int x, int y, const Paint& paint);

// Copies a width x height block of src at (sx, sy) to dst at (dx, dy) through the raster
// operation, inside clip (dst coordinates). Both rectangles are already inside their surfaces.
// Works when src and dst are the same surface and the blocks overlap.
void blitBlock(Surface& dst, const Region& clip, int dx, int dy, const Surface& src, int sx, int sy, int width,
               int height, const Paint& paint);

// Blends color into the DC's surface through an 8-bit coverage mask whose top-left lies at (x, y)
// of the surface (glyphs): 255 paints the colour, 0 leaves the pixel, values between mix linearly;
// on a monochrome bitmap coverage of 128 and more paints. Inside what the DC may touch.
void paintCoverage(DeviceContext& dc, int x, int y, const uint8_t* coverage, int width, int height,
                   ptrdiff_t strideBytes, Pixel color);

}  // namespace zrv::draw
