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

#include <cstddef>
#include <cstdint>
#include <optional>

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
// The same for one box: no region is built when the clip is a box too.
void paintBoxOn(Surface& surface, const Region& clip, const Rect& box, const Paint& paint);

// One row: dst[0..n) = rop(pattern, src[0..n), dst[0..n)) for the pixels at (x, y) of the
// surface (the pattern's phase depends on them). src may be null when the operation reads none.
void paintRow(Pixel* dst, const Pixel* src, int n, int x, int y, const Paint& paint);

// Copies a width x height block of src at (sx, sy) to dst at (dx, dy) through the raster
// operation, inside clip (dst coordinates). Both rectangles are already inside their surfaces.
// Works when src and dst are the same surface and the blocks overlap.
// Whether two surfaces lie (partly) on the same memory: the same surface, or two views of one
// block. A copy between them must read its source before writing.
bool sharesMemory(const Surface& a, const Surface& b);
void blitBlock(Surface& dst, const Region& clip, int dx, int dy, const Surface& src, int sx, int sy, int width,
               int height, const Paint& paint);

// round(v / 255) for v in [0, 255 * 255] with two shifts and adds instead of a division; exact
// over that whole range, which is all a blend of two 8-bit values can produce.
constexpr uint32_t div255(uint32_t v) noexcept {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

// color over under at coverage a (1..254): each channel round((c * a + u * (255 - a)) / 255).
// Red and blue are worked out side by side in one word; the sums stay below 2^16 per channel, so
// neither carries into the other. The unused byte comes out 0.
constexpr Pixel blendCoverage(Pixel color, Pixel under, uint32_t a) noexcept {
  const uint32_t na = 255 - a;
  uint32_t rb = (color & 0xFF00FFu) * a + (under & 0xFF00FFu) * na + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  uint32_t g = (color & 0xFF00u) * a + (under & 0xFF00u) * na + 0x8000u;
  g = ((g + ((g >> 8) & 0xFF00u)) >> 8) & 0xFF00u;
  return rb | g;
}

// What a DC may touch (DeviceContext::drawable), worked out once for many paints of one call: a
// rectangle when there is no clip or the clip is one rectangle (no region is built then), else
// the region.
struct DrawableArea {
  Rect rect;
  std::optional<Region> region;
};
DrawableArea drawableArea(const DeviceContext& dc);

// Blends color into the DC's surface through an 8-bit coverage mask whose top-left lies at (x, y)
// of the surface (glyphs): 255 paints the colour, 0 leaves the pixel, values between mix linearly;
// on a monochrome bitmap coverage of 128 and more paints. Inside what the DC may touch; the
// second form takes that from drawableArea(dc), which must be current.
void paintCoverage(DeviceContext& dc, int x, int y, const uint8_t* coverage, int width, int height,
                   ptrdiff_t strideBytes, Pixel color);
void paintCoverage(DeviceContext& dc, const DrawableArea& area, int x, int y, const uint8_t* coverage, int width,
                   int height, ptrdiff_t strideBytes, Pixel color);

}  // namespace zrv::draw
