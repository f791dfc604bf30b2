// The user-interface drawing calls: three-dimensional edges, focus frames, frame controls (check
// boxes, radio buttons, scroll arrows, caption and menu glyphs drawn as vectors) and DrawState, and
// the rectangle helpers.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Paint.h"
#include "platform/draw/Raster.h"

namespace zrv::draw {

using namespace gdi;

namespace {

// Paints control parts by turning each shape into rectangles or pixel regions in surface
// coordinates and filling them with system colours. The calls in zrv::gdi resolve the device
// context, map the caller's rectangle with surfaceRect and pass it to a helper that draws the
// frame first and the glyph on top. DrawFrameControl narrows the context's clip while its helper
// runs and puts it back on return. DrawStateA reduces an icon or bitmap to a silhouette for
// drawStateShape, and sends text to this shared handler, so text kinds fail until one is set. The
// rectangle helpers at the end work on plain RECT values and need no context.
std::atomic<DrawStateTextHandler> gDrawStateText{nullptr};

// Empty rectangles are dropped here, so callers may pass whatever is left after shrinking without
// testing it first.
void fillSolid(DeviceContext& dc, const Rect& r, COLORREF c) {
  if (!r.empty()) paintRect(dc, r, solidPaint(dc, c, 0xF0));
}
void fillSolid(DeviceContext& dc, const Region& r, COLORREF c) {
  if (!r.empty()) paintRegion(dc, r, solidPaint(dc, c, 0xF0));
}

// Both corners are mapped and then sorted, so a mapping that flips an axis, or a RECT with swapped
// sides, still gives an ordered rectangle. With an identity mapping, {10, 0, 0, 10} becomes {0, 0,
// 10, 10}.
Rect surfaceRect(const DeviceContext& dc, const RECT& r) {
  const POINT a = dc.toDevice(POINT{r.left, r.top}), b = dc.toDevice(POINT{r.right, r.bottom});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// One edge line of DrawEdge: the top-left colour on the left column and top row, then the
// bottom-right colour on the right column and bottom row, which so own the top-right and
// bottom-left corners.
void edgeRing(DeviceContext& dc, const Rect& r, UINT sides, COLORREF topLeft, COLORREF bottomRight) {
  // The strips below are one pixel thick whatever the rectangle's size. Without this test a
  // rectangle of width 0 would still get a left column painted outside it.
  if (r.empty()) return;
  if (sides & BF_LEFT) fillSolid(dc, Rect{r.left, r.top, r.left + 1, r.bottom}, topLeft);
  if (sides & BF_TOP) fillSolid(dc, Rect{r.left, r.top, r.right, r.top + 1}, topLeft);
  if (sides & BF_RIGHT) fillSolid(dc, Rect{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  if (sides & BF_BOTTOM) fillSolid(dc, Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

// Sides at the extremes of an int stay there rather than overflow.
int saturated(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Moves just the sides named in the flags, so a side without an edge stays put and the next ring
// reaches right up to it. {0, 0, 10, 10} with BF_LEFT and BF_TOP becomes {1, 1, 10, 10}. Narrow
// rectangles may come out inverted; edgeRing and fillSolid skip those.
Rect shrink(const Rect& r, UINT sides, int n = 1) {
  Rect o = r;
  if (sides & BF_LEFT) o.left = saturated(int64_t{o.left} + n);
  if (sides & BF_TOP) o.top = saturated(int64_t{o.top} + n);
  if (sides & BF_RIGHT) o.right = saturated(int64_t{o.right} - n);
  if (sides & BF_BOTTOM) o.bottom = saturated(int64_t{o.bottom} - n);
  return o;
}

// Draws the edges and answers the rectangle inside them (surface coordinates).
Rect drawEdgeOn(DeviceContext& dc, Rect r, UINT edge, UINT flags) {
  const UINT sides = flags & BF_RECT;
  const bool mono = (flags & BF_MONO) != 0, flat = (flags & BF_FLAT) != 0;
  // The outer ring comes first, and r shrinks past it before the inner ring is drawn. An edge with
  // one ring therefore moves r by one pixel per named side, and an edge with both moves it by two.
  if (edge & BDR_OUTER) {
    COLORREF tl, br;
    if (mono) {
      // Mono is tested before flat, so it wins when both flags are set.
      tl = br = GetSysColor(COLOR_WINDOWFRAME);
    } else if (flat) {
      tl = br = GetSysColor(COLOR_3DSHADOW);
    } else if (edge & BDR_RAISEDOUTER) {
      // BF_SOFT swaps the two light colours between the rings: the highlight moves to the outer
      // top-left and the lighter face shade to the inner one. The choice in the inner block must
      // stay the mirror of this one.
      tl = GetSysColor((flags & BF_SOFT) ? COLOR_3DHILIGHT : COLOR_3DLIGHT);
      br = GetSysColor(COLOR_3DDKSHADOW);
    } else {
      tl = GetSysColor(COLOR_3DSHADOW);
      br = GetSysColor(COLOR_3DHILIGHT);
    }
    edgeRing(dc, r, sides, tl, br);
    r = shrink(r, sides);
  }
  if (edge & BDR_INNER) {
    COLORREF tl, br;
    if (mono) {
      tl = br = GetSysColor(COLOR_WINDOW);
    } else if (flat) {
      tl = br = GetSysColor(COLOR_3DFACE);
    } else if (edge & BDR_RAISEDINNER) {
      tl = GetSysColor((flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_3DHILIGHT);
      br = GetSysColor(COLOR_3DSHADOW);
    } else {
      tl = GetSysColor(COLOR_3DDKSHADOW);
      br = GetSysColor(COLOR_3DLIGHT);
    }
    edgeRing(dc, r, sides, tl, br);
    r = shrink(r, sides);
  }
  // Filled last, so that it covers just what the rings left over. Without BF_MIDDLE the interior
  // keeps its old pixels.
  if (flags & BF_MIDDLE) fillSolid(dc, r, GetSysColor((mono || flat) ? COLOR_WINDOW : COLOR_3DFACE));
  return r;
}

// The classic 7x7 check mark, scaled by whole pixels.
constexpr const char* kCheckGlyph[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};

// Turns each '#' into a square of scale by scale pixels; other characters add nothing. With x =
// 10, y = 10 and scale 2, the mark in column 6 of row 0 covers x 22 to 23 and y 10 to 11.
Region glyphRegion(const char* const* rows, int w, int h, int x, int y, int scale) {
  Region::Builder b;
  for (int gy = 0; gy < h; ++gy)
    for (int gx = 0; gx < w; ++gx)
      if (rows[gy][gx] == '#') b.addRect({x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale});
  return b.finish();
}

// The scale is one step per nine pixels of the shorter side, which leaves a margin around the
// seven-cell glyph. A box of 13 gets scale 1 and an offset of 3; a box of 18 gets scale 2, a
// 14-pixel glyph and an offset of 2. Below 7 pixels the glyph is larger than the box, and the clip
// set by DrawFrameControl trims it.
Region checkRegion(const Rect& box) {
  const int size = std::min(box.width(), box.height());
  const int scale = std::max(1, size / 9);
  const int g = 7 * scale;
  return glyphRegion(kCheckGlyph, 7, 7, box.left + (box.width() - g) / 2, box.top + (box.height() - g) / 2, scale);
}

enum class ArrowDir { Up, Down, Left, Right };

// A solid arrow head of rows 1, 3, 5 ... pixels wide, centred in the box.
Region arrowRegion(const Rect& box, ArrowDir dir) {
  // The depth counts the rows from tip to base and is at least 2. A box of 16 gives 14 / 4 + 1 = 4
  // rows, which are 1, 3, 5 and 7 pixels wide.
  const int size = std::min(box.width(), box.height());
  const int depth = std::max(2, (size - 2) / 4 + 1);
  Region::Builder b;
  const int cx = box.left + box.width() / 2, cy = box.top + box.height() / 2;
  for (int i = 0; i < depth; ++i) {
    const int half = i;
    switch (dir) {
      // Step 0 is the tip, and each later step moves one pixel towards the base. Up and Left start
      // at the low coordinate and count upwards, Down and Right start at the high one and count
      // back. The end coordinate is exclusive, hence the + 1.
      case ArrowDir::Up: b.add(cy - depth / 2 + i, cx - half, cx + half + 1); break;
      case ArrowDir::Down: b.add(cy + depth / 2 - i, cx - half, cx + half + 1); break;
      case ArrowDir::Left: b.addRect({cx - depth / 2 + i, cy - half, cx - depth / 2 + i + 1, cy + half + 1}); break;
      case ArrowDir::Right: b.addRect({cx + depth / 2 - i, cy - half, cx + depth / 2 - i + 1, cy + half + 1}); break;
    }
  }
  return b.finish();
}

// A glyph in the button text colour, or embossed when inactive.
void paintGlyph(DeviceContext& dc, Region glyph, UINT state) {
  // The glyph is taken by value, so this shift, which makes it follow a pressed button down and
  // right, leaves the caller's region alone.
  if (state & DFCS_PUSHED) glyph.offset(1, 1);
  if (state & DFCS_INACTIVE) {
    // The highlight copy must be painted before the shadow one. Where they overlap the shadow
    // wins, and the highlight shows just as a rim to the lower right.
    Region light = glyph;
    light.offset(1, 1);
    fillSolid(dc, light, GetSysColor(COLOR_3DHILIGHT));
    fillSolid(dc, glyph, GetSysColor(COLOR_3DSHADOW));
    return;
  }
  fillSolid(dc, glyph, GetSysColor(COLOR_BTNTEXT));
}

// A straight stroke between two points. The square caps lengthen it by half its width at both
// ends, and the callers here pass the surface bounds as limit.
Region lineRegion(PathPoint a, PathPoint b, int width, const Rect& limit) {
  return wideLineRegion({a, b}, false, width, PS_ENDCAP_SQUARE, limit);
}

// Shrinks r to the button's face, so that callers centre their glyph inside the frame and not over
// it. Checked sinks the frame just as pushed does, so a caller that doesn't want this must clear
// the bit.
void drawButtonFrame(DeviceContext& dc, Rect& r, UINT state) {
  UINT flags = BF_RECT | BF_MIDDLE | BF_SOFT;
  if (state & DFCS_FLAT) flags |= BF_FLAT;
  if (state & DFCS_MONO) flags |= BF_MONO;
  const UINT edge = (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED;
  r = drawEdgeOn(dc, r, edge, flags);
}

void drawCheckBox(DeviceContext& dc, Rect r, UINT state) {
  const int size = std::min(r.width(), r.height());
  // The box is a square on the shorter side, at the left edge and centred vertically. A control 13
  // wide and 20 high gets a 13-pixel box that starts 3 pixels below its top.
  Rect box{r.left, r.top + (r.height() - size) / 2, r.left + size, r.top + (r.height() - size) / 2 + size};
  const bool flat = (state & (DFCS_FLAT | DFCS_MONO)) != 0;
  // The flat and mono styles draw one ring in the window frame colour, so the interior begins one
  // pixel in; the normal sunken edge has two rings and begins it two pixels in.
  Rect inner = drawEdgeOn(dc, box, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT | (flat ? BF_MONO : 0));
  const bool grey = (state & (DFCS_PUSHED | DFCS_INACTIVE)) != 0;
  fillSolid(dc, inner, GetSysColor(grey ? COLOR_3DFACE : COLOR_WINDOW));
  if (state & (DFCS_CHECKED | DFCS_BUTTON3STATE)) {
    const bool dim = (state & DFCS_INACTIVE) || (state & DFCS_BUTTON3STATE);
    fillSolid(dc, checkRegion(inner), GetSysColor(dim ? COLOR_3DSHADOW : COLOR_WINDOWTEXT));
  }
}

void drawRadio(DeviceContext& dc, Rect r, UINT state) {
  const int size = std::min(r.width(), r.height());
  // Below two pixels there is no room for a ring, so nothing is drawn.
  if (size < 2) return;
  const double x0 = r.left, y0 = r.top + (r.height() - size) / 2;
  // These are the coordinates of the last pixel, not one past it, which puts the centre on a pixel
  // for odd sizes. A button of 13 at 0 spans 0 to 12 with its centre at 6.
  const double x1 = x0 + size - 1, y1 = y0 + size - 1;
  const Rect limit = dc.surfaceBounds();
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // The button's circle drawn in by inset pixels on all sides. For size 13 the radius is 6 at
  // inset 0, 5 at inset 1 and 4 at inset 2, so neighbouring insets differ by a band about one
  // pixel wide.
  auto disc = [&](double inset) {
    return roundBoxRegion(x0 + inset, y0 + inset, x1 - inset, y1 - inset, (x1 - x0) / 2 - inset, (y1 - y0) / 2 - inset,
                          limit);
  };
  // Upper-left and lower-right halves of a ring, split along the anti-diagonal.
  const double far = size * 4.0;
  // The triangle only has to be large enough to hold the upper-left half of the circle. For size
  // 13 at the origin its corners are (-46, 58), (58, -46) and (-46, -46), and its long side passes
  // through the centre.
  const Region upperLeft =
      polygonRegion({{{cx - far, cy + far}, {cx + far, cy - far}, {cx - far, cy - far}}}, WINDING, limit);
  // Both halves are cut from the same band with the same triangle, once with And and once with
  // Diff. Each pixel of the band thus falls in exactly one half, with no gap or overlap along the
  // split.
  auto ring = [&](double inset, COLORREF ul, COLORREF lr) {
    const Region band = Region::combine(disc(inset), disc(inset + 1), Region::Op::Diff);
    fillSolid(dc, Region::combine(band, upperLeft, Region::Op::And), ul);
    fillSolid(dc, Region::combine(band, upperLeft, Region::Op::Diff), lr);
  };
  if (state & (DFCS_FLAT | DFCS_MONO)) {
    fillSolid(dc, Region::combine(disc(0), disc(1), Region::Op::Diff), GetSysColor(COLOR_WINDOWFRAME));
  } else {
    ring(0, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
    ring(1, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
  }
  const bool grey = (state & (DFCS_PUSHED | DFCS_INACTIVE)) != 0;
  fillSolid(dc, disc(2), GetSysColor(grey ? COLOR_3DFACE : COLOR_WINDOW));
  if (state & DFCS_CHECKED) {
    // The dot is a third of the button, rounded down and at least one pixel. Size 13 gives a dot
    // of 4 with its corner at floor(6 - 1.5) = 4, so it covers pixels 4 to 7. The rounding keeps
    // its edges on whole pixels.
    const double dot = std::max(1.0, std::floor(size / 3.0));
    const double d0x = std::floor(cx - (dot - 1) / 2), d0y = std::floor(cy - (dot - 1) / 2);
    fillSolid(dc, roundBoxRegion(d0x, d0y, d0x + dot - 1, d0y + dot - 1, (dot - 1) / 2, (dot - 1) / 2, limit),
              GetSysColor((state & DFCS_INACTIVE) ? COLOR_3DSHADOW : COLOR_WINDOWTEXT));
  }
}

void drawCaptionButton(DeviceContext& dc, Rect r, UINT state) {
  // This must come first: it shrinks r to the face, and the glyph size and position below are
  // worked out from that.
  drawButtonFrame(dc, r, state);
  const int size = std::min(r.width(), r.height());
  // The glyph square is two thirds of the shorter side of the face. An 18-pixel button has a
  // 14-pixel face after its two rings, so g is 9, the offset is 2 and the stroke unit is 1.
  const int g = std::max(4, size * 2 / 3);
  const Rect box{r.left + (r.width() - g) / 2, r.top + (r.height() - g) / 2, r.left + (r.width() - g) / 2 + g,
                 r.top + (r.height() - g) / 2 + g};
  const Rect limit = dc.surfaceBounds();
  const int thick = std::max(1, g / 6);
  // End points of the strokes, half a pixel inside the outermost pixels of the box. With box.left
  // at 0 and g = 9 they run from 0.5 to 7.5, which leaves some room for the square caps.
  const double l = box.left + 0.5, t = box.top + 0.5, rr = box.right - 1.5, bb = box.bottom - 1.5;
  Region glyph;
  // The low byte holds the kind and the higher bits hold the state flags. DFCS_CAPTIONCLOSE is 0,
  // so a state without kind bits draws the close cross.
  switch (state & 0xFF) {
    case DFCS_CAPTIONCLOSE:
      glyph = Region::combine(lineRegion({l, t}, {rr, bb}, thick + 1, limit), lineRegion({rr, t}, {l, bb}, thick + 1, limit),
                              Region::Op::Or);
      break;
    case DFCS_CAPTIONMIN: glyph = Region(Rect{box.left, box.bottom - 2 * thick, box.left + g * 2 / 3, box.bottom}); break;
    case DFCS_CAPTIONMAX:
      // Cutting a smaller rectangle out of the box leaves a window outline: one pixel at the sides
      // and bottom, and a title bar of twice the stroke unit at the top.
      glyph = Region::combine(Region(box), Region(Rect{box.left + 1, box.top + 2 * thick, box.right - 1, box.bottom - 1}),
                              Region::Op::Diff);
      break;
    case DFCS_CAPTIONRESTORE: {
      // Two outlines of two thirds of the glyph size, one in the upper right corner and one in the
      // lower left. For g = 9 each is 6 pixels wide and they sit 3 pixels apart in both
      // directions.
      const int s = g * 2 / 3;
      auto frame = [&](int x, int y) {
        return Region::combine(Region(Rect{x, y, x + s, y + s}), Region(Rect{x + 1, y + 2, x + s - 1, y + s - 1}),
                               Region::Op::Diff);
      };
      glyph = Region::combine(frame(box.right - s, box.top), frame(box.left, box.bottom - s), Region::Op::Or);
      break;
    }
    case DFCS_CAPTIONHELP: {
      std::vector<PathPoint> hook;
      // The arc forms the hook of the question mark, and the point added after it draws the stem
      // from the arc's end. The dot is a separate rectangle on the box's bottom edge, so the stem
      // stops at about 65 percent of the height.
      appendArc(hook, (l + rr) / 2, t + g / 4.0, g / 4.0, g / 4.0, 3.14159 * 0.9, -3.14159 * 1.4);
      hook.push_back({(l + rr) / 2, t + g * 0.65});
      glyph = wideLineRegion(hook, false, thick + 1, PS_ENDCAP_FLAT, limit);
      glyph = Region::combine(glyph, Region(Rect{box.left + g / 2 - thick, box.bottom - 2 * thick, box.left + g / 2 + thick,
                                                 box.bottom}),
                              Region::Op::Or);
      break;
    }
    // The frame is already painted at this point, so an unknown kind leaves a blank button.
    default: return;
  }
  paintGlyph(dc, glyph, state);
}

void drawScrollButton(DeviceContext& dc, Rect r, UINT state) {
  const UINT kind = state & 0xFF;
  if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
    fillSolid(dc, r, GetSysColor(COLOR_3DFACE));
    const Rect limit = dc.surfaceBounds();
    // Three pairs of diagonal lines in the lower-right corner.
    for (int k = 0; k < 3; ++k) {
      // The offsets are 2, 6 and 10. For 6 the highlight runs from (right - 6, bottom - 1) up to
      // (right - 1, bottom - 6), and the two shadow lines lie one and two pixels nearer the
      // corner.
      const int off = 2 + k * 4;
      const double x0 = r.right - off, y0 = r.bottom - 1, x1 = r.right - 1, y1 = r.bottom - off;
      fillSolid(dc, lineRegion({x0, y0}, {x1, y1}, 1, limit), GetSysColor(COLOR_3DHILIGHT));
      fillSolid(dc, lineRegion({x0 + 1, y0}, {x1, y1 + 1}, 1, limit), GetSysColor(COLOR_3DSHADOW));
      fillSolid(dc, lineRegion({x0 + 2, y0}, {x1, y1 + 2}, 1, limit), GetSysColor(COLOR_3DSHADOW));
    }
    return;
  }
  // drawButtonFrame sinks a checked button, so the bit is removed and just DFCS_PUSHED can sink a
  // scroll arrow.
  drawButtonFrame(dc, r, state & ~DFCS_CHECKED);
  // Down also serves the kinds without a case below, which include the combo box button.
  ArrowDir dir = ArrowDir::Down;
  switch (kind) {
    case DFCS_SCROLLUP: dir = ArrowDir::Up; break;
    case DFCS_SCROLLLEFT: dir = ArrowDir::Left; break;
    case DFCS_SCROLLRIGHT: dir = ArrowDir::Right; break;
    default: break;
  }
  paintGlyph(dc, arrowRegion(r, dir), state);
}

void drawMenuGlyph(DeviceContext& dc, Rect r, UINT state) {
  // Menu glyphs are masks: black shapes on white, for the caller to combine.
  fillSolid(dc, r, RGB(255, 255, 255));
  Region glyph;
  switch (state & 0xFF) {
    case DFCS_MENUARROW: glyph = arrowRegion(r, ArrowDir::Right); break;
    // Despite its name this kind is the arrow that points left, for submenus of right-to-left
    // menus.
    case DFCS_MENUARROWRIGHT: glyph = arrowRegion(r, ArrowDir::Left); break;
    case DFCS_MENUCHECK: glyph = checkRegion(r); break;
    case DFCS_MENUBULLET: {
      // A third of the shorter side, but at least 2 pixels: a 13 by 13 cell gets a bullet of 4
      // that covers pixels 4 to 7.
      const int size = std::max(2, std::min(r.width(), r.height()) / 3);
      const double x0 = r.left + (r.width() - size) / 2, y0 = r.top + (r.height() - size) / 2;
      glyph = roundBoxRegion(x0, y0, x0 + size - 1, y0 + size - 1, (size - 1) / 2.0, (size - 1) / 2.0, dc.surfaceBounds());
      break;
    }
    default: return;
  }
  fillSolid(dc, glyph, RGB(0, 0, 0));
}

}  // namespace

// Affects later calls. A DrawStateA that has already loaded the old pointer on another thread
// still calls it, so the old function must stay callable. Null switches text drawing off again.
void setDrawStateTextHandler(DrawStateTextHandler handler) { gDrawStateText = handler; }

// Paints the black pixels of shape with its top-left corner at x, y, which are surface
// coordinates, already mapped. The disabled look ignores the brush; otherwise a null brush means
// the text colour.
void drawStateShape(DeviceContext& dc, const Surface& shape, int x, int y, const BrushObject* brush, UINT flags) {
  Region::Builder b;
  for (int sy = 0; sy < shape.height(); ++sy) {
    const Pixel* row = shape.row(sy);
    int sx = 0;
    // Skips to the next black pixel, then collects the run up to the next other one. A row white,
    // black, black, white with x = 10 adds the run 11 to 13, end excluded. The high byte is masked
    // off, so alpha doesn't affect the match.
    while (sx < shape.width()) {
      while (sx < shape.width() && (row[sx] & 0xFFFFFF) != 0) ++sx;
      const int start = sx;
      while (sx < shape.width() && (row[sx] & 0xFFFFFF) == 0) ++sx;
      if (sx > start) b.add(y + sy, x + start, x + sx);
    }
  }
  Region region = b.finish();
  if (flags & DSS_DISABLED) {
    Region light = region;
    light.offset(1, 1);
    fillSolid(dc, light, GetSysColor(COLOR_3DHILIGHT));
    fillSolid(dc, region, GetSysColor(COLOR_3DSHADOW));
    return;
  }
  if (brush)
    paintRegion(dc, region, brushPaint(dc, *brush, 0xF0));
  else
    fillSolid(dc, region, dc.state.textColor);
}

}  // namespace zrv::draw

namespace zrv::gdi {

using namespace zrv::draw;

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  auto dc = dcFrom(hdc);
  if (!dc || !rect) return FALSE;
  const Rect r = surfaceRect(*dc, *rect);
  const Rect inside = drawEdgeOn(*dc, r, edge, flags);
  // The caller's rectangle is in logical coordinates, so it gets the distance each side moved and
  // not the surface values. {0, 0, 100, 20} with a full raised edge becomes {2, 2, 98, 18}. The
  // 64-bit sums keep sides near the int limits from overflowing before they are clamped.
  if (flags & BF_ADJUST) {
    rect->left = saturated(int64_t{rect->left} + inside.left - r.left);
    rect->top = saturated(int64_t{rect->top} + inside.top - r.top);
    rect->right = saturated(int64_t{rect->right} - r.right + inside.right);
    rect->bottom = saturated(int64_t{rect->bottom} - r.bottom + inside.bottom);
  }
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  auto dc = dcFrom(hdc);
  if (!dc || !rect) return FALSE;
  const Rect r = surfaceRect(*dc, *rect);
  if (r.empty()) return TRUE;
  // Every other pixel of the one-pixel frame, inverted; only the part inside the surface is walked.
  const Rect lim = dc->surfaceBounds();
  // Cutting the ranges to the surface bounds the loops even for a huge rectangle. The vertical
  // range leaves out the top and bottom rows, because the horizontal pass already covers the
  // corners.
  const int x0 = std::max(r.left, lim.left), x1 = std::min(r.right, lim.right);
  const int y0 = std::max(r.top + 1, lim.top), y1 = std::min(r.bottom - 1, lim.bottom);
  Region::Builder b;
  auto dot = [&](int x, int y) {
    // The pattern depends on surface coordinates and not on the rectangle's corner, so a given
    // pixel is on or off whichever rectangle passes over it.
    if (((x + y) & 1) == 0) b.add(y, x, x + 1);
  };
  for (int x = x0; x < x1; ++x) {
    dot(x, r.top);
    // A frame one pixel high has the same top and bottom row, which must not be added twice. The
    // vertical pass tests the width likewise.
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = y0; y < y1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  Paint p;
  // Inverting means that a second call with the same rectangle restores the pixels, which is how
  // callers remove the focus frame. The dots are painted as one region for that reason.
  p.rop = 0x55;
  paintRegion(*dc, b.finish(), p);
  return TRUE;
}

BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state) {
  auto dc = dcFrom(hdc);
  if (!dc || !rect) return FALSE;
  Rect r = surfaceRect(*dc, *rect);
  // Glyph work grows with the rectangle, so an oversized control is first cut to the surface and
  // then laid out in the part that remains.
  if (r.width() > 4096 || r.height() > 4096) r = r.intersect(dc->surfaceBounds());
  // Glyphs never leave the control's rectangle: it joins the clip while the control is drawn.
  std::optional<Region> savedClip = dc->state.clip;
  // The clip is kept relative to the device origin while r is in surface coordinates, so the
  // origin is subtracted before the two are combined.
  Region inside(Rect{r.left - dc->deviceOrigin.x, r.top - dc->deviceOrigin.y, r.right - dc->deviceOrigin.x,
                     r.bottom - dc->deviceOrigin.y});
  dc->state.clip = savedClip ? Region::combine(*savedClip, inside, Region::Op::And) : inside;
  // The destructor restores the clip on each return below, also for an unknown type. It holds a
  // reference to savedClip, so it has to be declared after it and thus be destroyed before it.
  struct RestoreClip {
    DeviceContext& dc;
    std::optional<Region>& saved;
    ~RestoreClip() { dc.state.clip = std::move(saved); }
  } restore{*dc, savedClip};
  switch (type) {
    case DFC_BUTTON:
      // The push bit is tested first, and a button state with neither push nor radio bits is a
      // check box.
      if (state & DFCS_BUTTONPUSH) {
        drawButtonFrame(*dc, r, state);
      } else if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        drawRadio(*dc, r, state);
      } else {
        drawCheckBox(*dc, r, state);
      }
      return TRUE;
    case DFC_CAPTION: drawCaptionButton(*dc, r, state); return TRUE;
    case DFC_SCROLL: drawScrollButton(*dc, r, state); return TRUE;
    case DFC_MENU:
    case DFC_POPUPMENU: drawMenuGlyph(*dc, r, state); return TRUE;
    default: return FALSE;
  }
}

BOOL DrawStateA(HDC hdc, HBRUSH brush, void* callback, intptr_t data, uintptr_t wData, int x, int y, int width,
                int height, UINT flags) {
  (void)callback;
  auto dc = dcFrom(hdc);
  if (!dc || !dc->surface) return FALSE;
  const UINT kind = flags & 0x000F;
  if (kind == DST_TEXT || kind == DST_PREFIXTEXT) {
    // Loaded once, so the null test and the call see the same pointer even if another thread
    // changes the handler in between.
    DrawStateTextHandler handler = gDrawStateText.load();
    return handler ? handler(hdc, brush, data, wData, x, y, width, height, flags) : FALSE;
  }
  if (kind != DST_ICON && kind != DST_BITMAP) return FALSE;
  const POINT p = dc->toDevice(POINT{x, y});
  std::shared_ptr<Surface> shape;
  if (kind == DST_ICON) {
    auto icon = iconFrom(static_cast<HICON>(data));
    if (!icon) return FALSE;
    const int w = width > 0 ? width : icon->width, h = height > 0 ? height : icon->height;
    // Without the mono or disabled flag the icon is drawn in its real colours at the requested
    // size. The silhouette below is built for the other cases.
    if ((flags & (DSS_MONO | DSS_DISABLED)) == 0) return drawIconOn(*dc, *icon, p.x, p.y, w, h, DI_NORMAL) ? TRUE : FALSE;
    // The icon's shape: its opaque pixels (black in the mask), at the icon's own size.
    shape = Surface::create(icon->width, icon->height);
    if (!shape) return FALSE;
    for (int yy = 0; yy < icon->height; ++yy)
      for (int xx = 0; xx < icon->width; ++xx) {
        bool opaque = (icon->mask->row(yy)[xx] & 0xFFFFFF) == 0;
        // An alpha channel takes precedence over the mask. Alpha 128 and above counts as opaque,
        // since a silhouette can't hold partial coverage.
        if (icon->colorHasAlpha) opaque = (icon->color->row(yy)[xx] >> 24) >= 128;
        shape->row(yy)[xx] = opaque ? 0u : 0xFFFFFFu;
      }
  } else {
    auto bm = bitmapFrom(static_cast<HBITMAP>(data));
    if (!bm) return FALSE;
    const Surface& s = *bm->surface;
    // A requested size can crop the bitmap but doesn't stretch it: asking for 50 pixels of a
    // 32-pixel bitmap gives 32, and zero or less means the full size.
    const int w = std::min(width > 0 ? width : s.width(), s.width());
    const int h = std::min(height > 0 ? height : s.height(), s.height());
    if ((flags & (DSS_MONO | DSS_DISABLED)) == 0) {
      Paint paint;
      paint.rop = 0xCC;
      Region clip = dc->drawable();
      blitBlock(*dc->surface, clip, p.x, p.y, s, 0, 0, w, h, paint);
      return TRUE;
    }
    // A bitmap's shape: every pixel that is not white.
    shape = Surface::create(w, h);
    if (!shape) return FALSE;
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx) shape->row(yy)[xx] = (s.row(yy)[xx] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFu : 0u;
  }
  std::shared_ptr<BrushObject> b = brush ? brushFrom(brush) : nullptr;
  // By Win32 convention a small brush value is a system colour index plus one, so 16 selects index
  // 15. The offset keeps index 0 apart from a null brush, which falls through to the context's own
  // brush.
  if (brush > 0 && brush <= COLOR_COUNT) b = brushFrom(GetSysColorBrush(brush - 1));
  if (!b) b = dc->state.brush;
  drawStateShape(*dc, *shape, p.x, p.y, b.get(), flags);
  return TRUE;
}

// ---- rectangles -----------------------------------------------------------------------------------

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = {left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(RECT* dest, const RECT* src) {
  if (!dest || !src) return FALSE;
  *dest = *src;
  return TRUE;
}
// A null pointer counts as empty, and so does a rectangle with swapped sides.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top ? TRUE : FALSE; }
// The left and top sides belong to the rectangle, the right and bottom ones don't: {0, 0, 10, 10}
// holds (9, 9) but not (10, 9).
BOOL PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom ? TRUE : FALSE;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
// Negative amounts shrink and may turn the rectangle inside out: {0, 0, 4, 4} by -3 becomes {3, 3,
// 1, 1}, which IsRectEmpty reports as empty.
BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // Built in a local first, so dest may be the same rectangle as a or b. Rectangles that merely
  // touch give a zero width or height, hence a cleared dest and FALSE.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dest = RECT{};
    return FALSE;
  }
  *dest = r;
  return TRUE;
}
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // An empty rectangle is left out and doesn't stretch the result to its corner: {0, 0, 0, 0} with
  // {5, 5, 9, 9} gives {5, 5, 9, 9}.
  if (IsRectEmpty(a)) {
    *dest = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *dest = *a;
  } else {
    *dest = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
             std::max(a->bottom, b->bottom)};
  }
  return IsRectEmpty(dest) ? FALSE : TRUE;
}
// Compares coordinates, so two empty rectangles at different places are unequal, and a null
// pointer makes the answer FALSE.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE : FALSE;
}

}  // namespace zrv::gdi
