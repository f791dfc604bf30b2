// Figures (lines, boxes, ellipses, arcs, polygons), pixels, flood fills, the user-interface fills
// and paths.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Paint.h"
#include "platform/draw/Raster.h"

namespace zrv::draw {

using namespace gdi;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// What a figure call works with: the DC, what it may touch and the bounds of that.
struct ShapeTarget {
  // Holds a share of the device context, so it stays alive for the whole call.
  std::shared_ptr<DeviceContext> dc;
  // In surface pixels, taken once by shapeTarget and not refreshed during the call.
  Region clip;
  // Handed to the span and region builders to keep their work small; clip still decides the exact
  // pixels when painting.
  Rect limit;
};

// Fails for an unknown handle or a DC without a surface. An empty drawable region is no failure:
// the call goes on, paints nothing and still returns TRUE, so side effects such as moving the
// current position happen as usual.
bool shapeTarget(HDC hdc, ShapeTarget& t) {
  t.dc = dcFrom(hdc);
  if (!t.dc || !t.dc->surface) return false;
  t.clip = t.dc->drawable();
  t.limit = t.clip.bounds();
  return true;
}

bool penVisible(const DeviceContext& dc) { return dc.state.pen && dc.state.pen->lineStyle() != PS_NULL; }
bool brushVisible(const DeviceContext& dc) { return dc.state.brush && dc.state.brush->style != BS_NULL; }
// Never less than 1, so a pen of width 0, or one that scales down to nothing, still draws
// one-pixel lines.
int penWidth(const DeviceContext& dc) { return dc.state.pen ? std::max(1, dc.scaleX(dc.state.pen->width)) : 1; }

PathPoint devicePoint(const DeviceContext& dc, int x, int y) {
  return dc.toDevice(static_cast<double>(x), static_cast<double>(y));
}

// Whether a drawing call may touch the surface pixel (x, y): the test of drawable() for one pixel,
// without building the region.
bool drawableAt(const DeviceContext& dc, int x, int y) {
  const Rect bounds = dc.surfaceBounds();
  if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) return false;
  // The two clips use different origins: deviceClip is tested in surface coordinates, state.clip
  // relative to deviceOrigin.
  if (dc.deviceClip && !dc.deviceClip->contains(x, y)) return false;
  // Subtracted in 64 bits because the difference can leave the int range. Such a pixel counts as
  // outside the clip instead of wrapping round into it.
  const int64_t cx = int64_t{x} - dc.deviceOrigin.x, cy = int64_t{y} - dc.deviceOrigin.y;
  if (dc.state.clip && (cx < INT32_MIN || cx > INT32_MAX || cy < INT32_MIN || cy > INT32_MAX ||
                        !dc.state.clip->contains(static_cast<int>(cx), static_cast<int>(cy))))
    return false;
  return true;
}

// Halves go up on both sides of zero (2.5 gives 3, -2.5 gives -2), so a figure keeps its shape
// when moved across the origin. The clamp keeps the cast to LONG defined and leaves room for the
// small additions made afterwards.
POINT roundPoint(PathPoint p) {
  auto r = [](double v) { return static_cast<LONG>(std::clamp(std::floor(v + 0.5), -1.0e9, 1.0e9)); };
  return {r(p.x), r(p.y)};
}

// Strokes points with the DC's pen: one-pixel pens walk each segment without its end point and
// follow the pen's style (gaps take the background colour when the background is opaque); wider
// pens are solid bands with round joins.
void strokePoints(ShapeTarget& t, const std::vector<PathPoint>& pts, bool closed) {
  DeviceContext& dc = *t.dc;
  if (!penVisible(dc) || pts.size() < 2 || t.limit.empty()) return;
  const PenObject& pen = *dc.state.pen;
  const int w = penWidth(dc);
  if (w <= 1) {
    // A one-pixel inside-frame pen has no width to move inwards, so it is walked as a plain solid
    // line.
    LineStyle style = lineStyleOf(pen.lineStyle() == PS_INSIDEFRAME ? PS_SOLID : pen.style);
    // Empty runs mean a solid line. Closed figures are kept out because their way back would cover
    // the end pixel as well.
    if (style.runs.empty() && !closed && pts.size() == 2) {
      // A solid line along an axis is a box one pixel across, its end pixel left out.
      const POINT a = roundPoint(pts[0]), b = roundPoint(pts[1]);
      // From (2,5) to (6,5) the box covers x 2 to 5; drawn the other way it covers 3 to 6. The
      // left-out pixel is the end of the line, not its right side.
      Rect box;
      if (a.y == b.y && a.x != b.x)
        box = a.x < b.x ? Rect{a.x, a.y, b.x, a.y + 1} : Rect{b.x + 1, a.y, a.x + 1, a.y + 1};
      else if (a.x == b.x && a.y != b.y)
        box = a.y < b.y ? Rect{a.x, a.y, a.x + 1, b.y} : Rect{a.x, b.y + 1, a.x + 1, a.y + 1};
      // Slanted lines and lines whose ends round to the same pixel set no box and go on to the
      // general walk below.
      if (!box.empty()) {
        paintBoxOn(*dc.surface, t.clip, box.intersect(t.limit), penPaint(dc));
        return;
      }
    }
    // All segments are gathered before painting, so a pixel shared by several segments is mixed
    // only once with the surface.
    Region::Builder on, off;
    const size_t n = pts.size();
    // A closed figure has one more segment, from the last point back to the first. Each segment
    // omits its end but the next one starts there, so only an open line lacks its last point.
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i)
      lineSpans(on, &off, roundPoint(pts[i]), roundPoint(pts[(i + 1) % n]), style, t.limit);
    paintRegionOn(*dc.surface, t.clip, on.finish(), penPaint(dc));
    if (!style.runs.empty() && dc.state.bkMode == OPAQUE)
      paintRegionOn(*dc.surface, t.clip, off.finish(), solidPaint(dc, dc.state.bkColor, rop3FromRop2(dc.state.rop2)));
    return;
  }
  // Only extended pens carry an end cap in their style bits; the others get round ends.
  const UINT cap = pen.kind == OBJ_EXTPEN ? (pen.style & PS_ENDCAP_MASK) : PS_ENDCAP_ROUND;
  std::vector<PathPoint> centres;
  centres.reserve(pts.size());
  // Centres snap to whole pixels by the same rule as roundPoint, so wide and thin pens follow the
  // same track.
  for (const PathPoint& p : pts) centres.push_back({std::floor(p.x + 0.5), std::floor(p.y + 0.5)});
  paintRegionOn(*dc.surface, t.clip, wideLineRegion(centres, closed, w, cap, t.limit), penPaint(dc));
}

// Expects an interior already in surface pixels. The brush is mixed by the DC's rop2, and without
// a visible brush the surface stays untouched.
void paintInterior(ShapeTarget& t, const Region& interior) {
  DeviceContext& dc = *t.dc;
  if (!brushVisible(dc) || interior.empty()) return;
  paintRegionOn(*dc.surface, t.clip, interior, brushPaint(dc, *dc.state.brush, rop3FromRop2(dc.state.rop2)));
}

// ---- paths ---------------------------------------------------------------------------------------

void recordFigure(DeviceContext& dc, std::vector<PathPoint> pts, bool closed) {
  // Keeps figures without points out of the path; pathBezierTo reads the last point of a figure
  // without checking.
  if (pts.empty()) return;
  PathFigure f;
  f.points = std::move(pts);
  f.closed = closed;
  dc.path.figures.push_back(std::move(f));
}

// Appends to the figure being drawn, starting one at the current position when there is none.
void recordLine(DeviceContext& dc, std::vector<PathPoint> pts) {
  auto& figs = dc.path.figures;
  // A closed figure is never extended. The new one starts at the DC's current position, so callers
  // must record before they move that position.
  if (figs.empty() || figs.back().closed) {
    PathFigure f;
    f.points.push_back(devicePoint(dc, dc.state.position.x, dc.state.position.y));
    figs.push_back(std::move(f));
  }
  auto& dest = figs.back().points;
  dest.insert(dest.end(), pts.begin(), pts.end());
}

// ---- boxes ---------------------------------------------------------------------------------------

// A box call's rectangle in surface pixels, right and bottom inclusive, before any pen widening.
struct ShapeBox {
  // Doubles, because centres and radii derived from the box can fall on half pixels.
  double left, top, right, bottom;
};

// With no scaling or offset, corners (10,10) and (20,15) give left 10, top 10, right 19, bottom
// 14. Sorting the corners first lets mirrored map modes work. A box of no width ends up with right
// one less than left, which callers test for.
ShapeBox shapeBoxOf(const DeviceContext& dc, int left, int top, int right, int bottom) {
  const POINT a = roundPoint(devicePoint(dc, left, top));
  const POINT b = roundPoint(devicePoint(dc, right, bottom));
  const double l = std::min(a.x, b.x), r = std::max(a.x, b.x), tp = std::min(a.y, b.y), bt = std::max(a.y, b.y);
  return {l, tp, r - 1, bt - 1};
}

// The outer region of a box's outline and the inner region the brush fills. Without a pen the
// fill covers the box less its right column and bottom row; a pen's outline lies inside the box
// (PS_INSIDEFRAME and one-pixel pens) or centred on its edge.
struct ShapeRings {
  Region inner;
  // Stays empty when there is no visible pen.
  Region outline;
  double cx, cy, rx, ry;  // the ellipse of the outline's centre line (for arcs)
};

ShapeRings shapeRings(ShapeTarget& t, ShapeBox box, double cornerX, double cornerY, bool ellipse) {
  DeviceContext& dc = *t.dc;
  ShapeRings out{};
  out.cx = (box.left + box.right) / 2;
  out.cy = (box.top + box.bottom) / 2;
  out.rx = (box.right - box.left) / 2;
  out.ry = (box.bottom - box.top) / 2;
  // An ellipse is handled as a rounded box whose corner radii are half the box, replacing whatever
  // radii were passed in.
  if (ellipse) {
    cornerX = out.rx;
    cornerY = out.ry;
  }
  if (!penVisible(dc)) {
    // Right and bottom are inclusive, so a box of 0 to 9 is filled from 0 to 8. An ellipse's radii
    // must be taken again from the smaller box, or they would no longer fit it.
    ShapeBox b{box.left, box.top, box.right - 1, box.bottom - 1};
    const double rx = ellipse ? (b.right - b.left) / 2 : cornerX, ry = ellipse ? (b.bottom - b.top) / 2 : cornerY;
    out.inner = roundBoxRegion(b.left, b.top, b.right, b.bottom, rx, ry, t.limit);
    return out;
  }
  const int w = penWidth(dc);
  const bool insideFrame = dc.state.pen->lineStyle() == PS_INSIDEFRAME;
  // Integer division. With the box from 10 to 19 and a pen of 5, grow is 2: the outer edge runs 8
  // to 21 and the inner area 13 to 16, so the bands are centred on 10 and 19. A pen of 4 grows by
  // 1 and puts its odd pixel inside.
  const double grow = (w <= 1 || insideFrame) ? 0 : (w - 1) / 2;
  const ShapeBox outer{box.left - grow, box.top - grow, box.right + grow, box.bottom + grow};
  // Square corners stay square under a wide pen; only radii above zero grow with the outer edge.
  const double orx = cornerX > 0 ? cornerX + grow : 0, ory = cornerY > 0 ? cornerY + grow : 0;
  const Region outerRgn = roundBoxRegion(outer.left, outer.top, outer.right, outer.bottom, orx, ory, t.limit);
  out.inner = roundBoxRegion(outer.left + w, outer.top + w, outer.right - w, outer.bottom - w, std::max(0.0, orx - w),
                             std::max(0.0, ory - w), t.limit);
  // Taking the outline as the difference means it shares no pixel with the inner region, so brush
  // and pen never mix on the same pixel.
  out.outline = Region::combine(outerRgn, out.inner, Region::Op::Diff);
  return out;
}

// Picks out the pens that need their pattern followed along the line. Wider pens are drawn solid
// whatever their style.
bool styledThinPen(const DeviceContext& dc) {
  if (!penVisible(dc) || penWidth(dc) > 1) return false;
  const UINT s = dc.state.pen->lineStyle();
  return s != PS_SOLID && s != PS_INSIDEFRAME;
}

// The corners are the inclusive edge pixels. The closing side is implied, so the first corner is
// not repeated.
std::vector<PathPoint> boxOutline(const ShapeBox& b) {
  return {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
}

std::vector<PathPoint> ellipseOutline(double cx, double cy, double rx, double ry) {
  std::vector<PathPoint> pts;
  appendArc(pts, cx, cy, rx, ry, 0, kTwoPi);
  // A full turn ends where it began; the repeated point goes because the outline is used as a
  // closed figure.
  pts.pop_back();
  return pts;
}

BOOL drawBox(HDC hdc, int left, int top, int right, int bottom, int cornerW, int cornerH, bool ellipse) {
  ShapeTarget t;
  if (!shapeTarget(hdc, t)) return FALSE;
  DeviceContext& dc = *t.dc;
  const ShapeBox box = shapeBoxOf(dc, left, top, right, bottom);
  // Turns the corner ellipse's full width into a radius between pixel centres: 9 gives 4 when
  // unscaled. Widths of 0 and 1 mean a square corner.
  const double cx = cornerW > 1 ? (dc.scaleX(cornerW) - 1) / 2.0 : 0;
  const double cy = cornerH > 1 ? (dc.scaleY(cornerH) - 1) / 2.0 : 0;
  // While a path is recorded nothing is painted; the figure is stored in device coordinates, and
  // pen and brush are chosen when the path is used.
  if (dc.path.recording) {
    if (ellipse)
      recordFigure(dc, ellipseOutline((box.left + box.right) / 2, (box.top + box.bottom) / 2,
                                      (box.right - box.left) / 2, (box.bottom - box.top) / 2),
                   true);
    else
      recordFigure(dc, boxOutline(box), true);
    return TRUE;
  }
  // A box without pixels is a success that draws nothing.
  if (box.right < box.left || box.bottom < box.top) return TRUE;
  ShapeRings rings = shapeRings(t, box, cx, cy, ellipse);
  paintInterior(t, rings.inner);
  // The brush has filled only the inner region, so the gaps of a dashed pen show the old surface
  // unless the background is opaque.
  if (styledThinPen(dc)) {
    strokePoints(t, ellipse ? ellipseOutline(rings.cx, rings.cy, rings.rx, rings.ry) : boxOutline(box), true);
  } else if (!rings.outline.empty()) {
    paintRegionOn(*dc.surface, t.clip, rings.outline, penPaint(dc));
  }
  return TRUE;
}

// ---- arcs ----------------------------------------------------------------------------------------

enum class ArcKind { Arc, Pie, Chord };

// Surface rows grow downwards, so y is negated: angles run counter-clockwise as seen on screen,
// and a point straight above the centre gives a quarter turn.
double screenAngle(double cx, double cy, PathPoint p) { return std::atan2(-(p.y - cy), p.x - cx); }

// The point where the ray from the centre at angle a meets the ellipse.
PathPoint ellipsePoint(double cx, double cy, double rx, double ry, double a) {
  const double c = std::cos(a), s = std::sin(a);
  // The distance to the ellipse along the ray. With rx 20, ry 10 and a ray straight up it is 10. A
  // flat ellipse gives 0, so the result is the centre and nothing is divided by zero.
  const double k = (rx > 0 && ry > 0) ? 1 / std::sqrt((c * c) / (rx * rx) + (s * s) / (ry * ry)) : 0;
  return {cx + k * c, cy - k * s};
}

BOOL drawArc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye, ArcKind kind) {
  ShapeTarget t;
  if (!shapeTarget(hdc, t)) return FALSE;
  DeviceContext& dc = *t.dc;
  const ShapeBox box = shapeBoxOf(dc, left, top, right, bottom);
  const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const double rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
  // Only the direction from the centre counts, so the given points need not lie on the ellipse.
  double a0 = screenAngle(cx, cy, devicePoint(dc, xs, ys));
  double a1 = screenAngle(cx, cy, devicePoint(dc, xe, ye));
  // The y axis of a map mode that points up turns the drawing direction round.
  const bool flipped = dc.state.mapMode != MM_TEXT && (dc.state.viewportExt.cy < 0) != (dc.state.windowExt.cy < 0);
  // The comparison works as an exclusive or: a flipped axis swaps the two directions.
  const bool clockwise = (dc.state.arcDirection == AD_CLOCKWISE) != flipped;
  // Starts as a1 - a0 either way, and the loops then give it the sign of the direction: negative
  // for clockwise. From 0 to a quarter turn stays a quarter counter-clockwise but becomes minus
  // three quarters clockwise. Equal angles give a whole turn, not an empty arc.
  double sweep = clockwise ? -(a0 - a1) : a1 - a0;
  if (clockwise) {
    while (sweep >= 0) sweep -= kTwoPi;
  } else {
    while (sweep <= 0) sweep += kTwoPi;
  }
  const PathPoint pStart = ellipsePoint(cx, cy, rx, ry, a0), pEnd = ellipsePoint(cx, cy, rx, ry, a0 + sweep);
  if (dc.path.recording) {
    std::vector<PathPoint> pts;
    // With the centre first, closing the figure adds both legs of the pie. A chord closes straight
    // from arc end to arc start, and a plain arc stays open.
    if (kind == ArcKind::Pie) pts.push_back({cx, cy});
    appendArc(pts, cx, cy, rx, ry, a0, sweep);
    recordFigure(dc, std::move(pts), kind != ArcKind::Arc);
    return TRUE;
  }
  if (box.right < box.left || box.bottom < box.top) return TRUE;
  // The rings are made for the whole ellipse and then cut to the kept part, so arcs, pies and
  // chords match the pixels of a full ellipse.
  ShapeRings rings = shapeRings(t, box, 0, 0, true);
  // The part of the plane the figure keeps: a sector (arc, pie) or the arc's side of the chord.
  const double far = 4 * (std::max(rx, ry) + penWidth(dc) + 4);
  // With radii 20 and 10 and a one-pixel pen, far is 100, so the outer edges of this polygon pass
  // well clear of the figure and only its cuts through the ellipse matter.
  std::vector<PathPoint> keep;
  if (kind == ArcKind::Chord) {
    const double dx = pEnd.x - pStart.x, dy = pEnd.y - pStart.y;
    const double len = std::hypot(dx, dy);
    // When both ends coincide there is no chord direction, so a horizontal one stands in and
    // avoids a division by zero.
    const double ux = len > 0 ? dx / len : 1, uy = len > 0 ? dy / len : 0;
    const PathPoint mid = ellipsePoint(cx, cy, rx, ry, a0 + sweep / 2);
    double nx = -uy, ny = ux;
    // The middle of the arc shows which side to keep: a negative product means the normal points
    // away from it and must be turned round. This also holds for arcs longer than half a turn.
    if ((mid.x - pStart.x) * nx + (mid.y - pStart.y) * ny < 0) {
      nx = -nx;
      ny = -ny;
    }
    // The chord, lengthened at both ends and pushed out towards the arc's side.
    keep = {{pStart.x - ux * far, pStart.y - uy * far},
            {pEnd.x + ux * far, pEnd.y + uy * far},
            {pEnd.x + ux * far + nx * far, pEnd.y + uy * far + ny * far},
            {pStart.x - ux * far + nx * far, pStart.y - uy * far + ny * far}};
  } else {
    keep.push_back({cx, cy});
    appendArc(keep, cx, cy, far, far, a0, sweep);
  }
  const Region keepRgn = polygonRegion({keep}, WINDING, t.limit);
  // A plain arc has no interior, so the brush is left out of it.
  if (kind != ArcKind::Arc) paintInterior(t, Region::combine(rings.inner, keepRgn, Region::Op::And));
  if (!penVisible(dc)) return TRUE;
  Region outline = Region::combine(rings.outline, keepRgn, Region::Op::And);
  // The straight edges join the outline before painting, so pixels where they meet the curve are
  // mixed once.
  if (kind != ArcKind::Arc && penWidth(dc) <= 1) {
    Region::Builder lines;
    LineStyle solid;
    if (kind == ArcKind::Pie) {
      // Both legs are walked outwards from the centre, so the centre is covered and the pixel each
      // walk leaves out is the one at the arc.
      lineSpans(lines, nullptr, roundPoint({cx, cy}), roundPoint(pStart), solid, t.limit);
      lineSpans(lines, nullptr, roundPoint({cx, cy}), roundPoint(pEnd), solid, t.limit);
    } else {
      lineSpans(lines, nullptr, roundPoint(pStart), roundPoint(pEnd), solid, t.limit);
    }
    outline = Region::combine(outline, lines.finish(), Region::Op::Or);
  } else if (kind != ArcKind::Arc) {
    // The pie's legs form one line through the centre, which gives them a round join there.
    std::vector<PathPoint> legs = kind == ArcKind::Pie ? std::vector<PathPoint>{pStart, {cx, cy}, pEnd}
                                                       : std::vector<PathPoint>{pStart, pEnd};
    outline = Region::combine(outline, wideLineRegion(legs, false, penWidth(dc), PS_ENDCAP_ROUND, t.limit),
                              Region::Op::Or);
  }
  paintRegionOn(*dc.surface, t.clip, outline, penPaint(dc));
  return TRUE;
}

// The caller must make sure that n points can be read.
std::vector<PathPoint> devicePoints(const DeviceContext& dc, const POINT* pts, size_t n) {
  std::vector<PathPoint> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(devicePoint(dc, pts[i].x, pts[i].y));
  return out;
}

// Fills polygons and outlines them; the outline's pixels are left out of the fill so that every
// pixel is mixed once.
BOOL drawPolygons(HDC hdc, const POINT* points, const int* counts, int polygons) {
  ShapeTarget t;
  if (!shapeTarget(hdc, t) || !points || !counts || polygons <= 0) return FALSE;
  DeviceContext& dc = *t.dc;
  std::vector<std::vector<PathPoint>> polys;
  // The polygons lie one after another in points: with counts 3 and 4, the second starts at index
  // 3.
  size_t offset = 0;
  for (int i = 0; i < polygons; ++i) {
    // All counts are checked before anything is painted or recorded, so a bad one leaves no
    // partial figure.
    if (counts[i] < 2) return FALSE;
    polys.push_back(devicePoints(dc, points + offset, static_cast<size_t>(counts[i])));
    offset += static_cast<size_t>(counts[i]);
  }
  if (dc.path.recording) {
    for (auto& p : polys) recordFigure(dc, std::move(p), true);
    return TRUE;
  }
  if (!penVisible(dc) && t.clip.isRect()) {
    // No outline to leave out and a plain clip: the runs go straight onto the surface, the same
    // pixels the region would give without building it (a face fill draws many small polygons).
    if (brushVisible(dc)) {
      struct ToSurface final : SpanSink {
        Surface* surface = nullptr;
        Rect area;
        Paint paint;
        void span(int y, int x0, int x1) override {
          // The sink clips for itself because it writes through a raw row pointer, where a run
          // outside the area would reach other memory.
          if (y < area.top || y >= area.bottom) return;
          x0 = std::max(x0, area.left);
          x1 = std::min(x1, area.right);
          if (x0 < x1) paintRow(surface->row(y) + x0, nullptr, x1 - x0, x0, y, paint);
        }
      } sink;
      sink.surface = dc.surface.get();
      // The clip is a single rectangle here, so its bounds are the clip itself and no test per
      // pixel is needed.
      sink.area = t.clip.bounds().intersect(Rect{0, 0, dc.surface->width(), dc.surface->height()});
      sink.paint = brushPaint(dc, *dc.state.brush, rop3FromRop2(dc.state.rop2));
      polygonSpans(polys, dc.state.polyFillMode, t.limit, sink);
    }
    for (const auto& p : polys) strokePoints(t, p, true);
    return TRUE;
  }
  Region fill = polygonRegion(polys, dc.state.polyFillMode, t.limit);
  if (penVisible(dc) && !styledThinPen(dc)) {
    // Collect the outline as a region first so the fill can leave it out.
    Region outline;
    const int w = penWidth(dc);
    // The outlines of all the polygons become one region before painting, so edges shared by
    // neighbours are mixed once.
    for (const auto& p : polys) {
      if (w <= 1) {
        Region::Builder b;
        LineStyle solid;
        // The remainder closes the polygon. A polygon of two points is walked there and back,
        // which covers both its ends.
        for (size_t k = 0; k < p.size(); ++k) lineSpans(b, nullptr, roundPoint(p[k]), roundPoint(p[(k + 1) % p.size()]), solid, t.limit);
        outline = Region::combine(outline, b.finish(), Region::Op::Or);
      } else {
        std::vector<PathPoint> c;
        for (const PathPoint& q : p) c.push_back({std::floor(q.x + 0.5), std::floor(q.y + 0.5)});
        outline = Region::combine(outline, wideLineRegion(c, true, w, PS_ENDCAP_ROUND, t.limit), Region::Op::Or);
      }
    }
    paintInterior(t, Region::combine(fill, outline, Region::Op::Diff));
    paintRegionOn(*dc.surface, t.clip, outline, penPaint(dc));
    return TRUE;
  }
  // Reached with a dashed one-pixel pen, or with no pen under a clip that is not a rectangle. The
  // fill runs under the dashes too; without a pen strokePoints returns at once.
  paintInterior(t, fill);
  for (const auto& p : polys) strokePoints(t, p, true);
  return TRUE;
}

// The brush a user-interface fill names: a brush handle, or a system colour index + 1.
std::shared_ptr<BrushObject> uiBrush(HBRUSH brush) {
  // Small values are taken as colour indexes before any handle lookup: 5 names system colour 4.
  if (brush > 0 && brush <= COLOR_COUNT) return brushFrom(GetSysColorBrush(brush - 1));
  return brushFrom(brush);
}

// Right and bottom are exclusive here, unlike in ShapeBox. A null rectangle returns false and
// leaves out unset.
bool deviceRect(const DeviceContext& dc, const RECT* r, Rect& out) {
  if (!r) return false;
  const POINT a = roundPoint(devicePoint(dc, r->left, r->top));
  const POINT b = roundPoint(devicePoint(dc, r->right, r->bottom));
  out = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return true;
}

}  // namespace

// ---- paths for the text engine --------------------------------------------------------------------

void pathMoveTo(DeviceContext& dc, PathPoint p) {
  // Takes device coordinates and does nothing outside recording. The other path calls for text
  // follow the same rule.
  if (!dc.path.recording) return;
  PathFigure f;
  f.points.push_back(p);
  dc.path.figures.push_back(std::move(f));
}

void pathLineTo(DeviceContext& dc, PathPoint p) {
  if (!dc.path.recording) return;
  // With no open figure the point itself starts one; unlike recordLine, the DC's current position
  // is not used.
  if (dc.path.figures.empty() || dc.path.figures.back().closed) {
    pathMoveTo(dc, p);
    return;
  }
  dc.path.figures.back().points.push_back(p);
}

void pathBezierTo(DeviceContext& dc, PathPoint c1, PathPoint c2, PathPoint end) {
  if (!dc.path.recording) return;
  // With no open figure the curve starts at its first control point. This must come before pts is
  // taken, since adding a figure can move the others in memory.
  if (dc.path.figures.empty() || dc.path.figures.back().closed) pathMoveTo(dc, c1);
  auto& pts = dc.path.figures.back().points;
  // Copied, because appending to pts can reallocate it and leave a reference to its last point
  // dangling.
  const PathPoint start = pts.back();
  appendBezier(pts, start, c1, c2, end);
}

void pathCloseFigure(DeviceContext& dc) {
  if (dc.path.recording && !dc.path.figures.empty()) dc.path.figures.back().closed = true;
}

// Every figure is filled as a polygon, whether marked closed or not. The result is in surface
// coordinates. The caller checks that the path is complete and clears it afterwards.
Region pathRegion(const DeviceContext& dc, const Rect& limit) {
  std::vector<std::vector<PathPoint>> polys;
  for (const PathFigure& f : dc.path.figures) polys.push_back(f.points);
  return polygonRegion(polys, dc.state.polyFillMode, limit);
}

}  // namespace zrv::draw

namespace zrv::gdi {

using namespace zrv::draw;

BOOL LineTo(HDC hdc, int x, int y) {
  ShapeTarget t;
  if (!shapeTarget(hdc, t)) return FALSE;
  DeviceContext& dc = *t.dc;
  if (dc.path.recording) {
    // Must run before the position changes below, because recordLine may start a figure at the old
    // position.
    recordLine(dc, {devicePoint(dc, x, y)});
  } else {
    strokePoints(t, {devicePoint(dc, dc.state.position.x, dc.state.position.y), devicePoint(dc, x, y)}, false);
  }
  // Kept in logical units, and moved even when no pen is visible.
  dc.state.position = {x, y};
  return TRUE;
}

// Neither uses nor moves the current position, in contrast to PolylineTo.
BOOL Polyline(HDC hdc, const POINT* points, int count) {
  ShapeTarget t;
  if (!shapeTarget(hdc, t) || !points || count < 2) return FALSE;
  auto pts = devicePoints(*t.dc, points, static_cast<size_t>(count));
  if (t.dc->path.recording)
    recordFigure(*t.dc, std::move(pts), false);
  else
    strokePoints(t, pts, false);
  return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) {
  ShapeTarget t;
  if (!shapeTarget(hdc, t) || !points || count == 0) return FALSE;
  DeviceContext& dc = *t.dc;
  auto pts = devicePoints(dc, points, count);
  if (dc.path.recording) {
    recordLine(dc, std::move(pts));
  } else {
    // The current position supplies the first point, so a single given point is enough for a line.
    pts.insert(pts.begin(), devicePoint(dc, dc.state.position.x, dc.state.position.y));
    strokePoints(t, pts, false);
  }
  // Read from the caller's array, because pts holds device coordinates and the position is
  // logical.
  dc.state.position = points[count - 1];
  return TRUE;
}

namespace {
// Needs at least one point. Each curve takes three more and starts at the end of the one before:
// seven points give two curves that share the fourth.
std::vector<PathPoint> flattenBeziers(const std::vector<PathPoint>& p) {
  std::vector<PathPoint> out{p[0]};
  for (size_t i = 1; i + 2 < p.size(); i += 3) appendBezier(out, p[i - 1], p[i], p[i + 1], p[i + 2]);
  return out;
}
}  // namespace

BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count) {
  ShapeTarget t;
  // One start point and three for each curve: 4, 7, 10 and so on.
  if (!shapeTarget(hdc, t) || !points || count < 4 || (count - 1) % 3 != 0) return FALSE;
  auto pts = flattenBeziers(devicePoints(*t.dc, points, count));
  if (t.dc->path.recording)
    recordFigure(*t.dc, std::move(pts), false);
  else
    strokePoints(t, pts, false);
  return TRUE;
}

BOOL PolyBezierTo(HDC hdc, const POINT* points, DWORD count) {
  ShapeTarget t;
  // The start is the current position, so the count is a plain multiple of three.
  if (!shapeTarget(hdc, t) || !points || count < 3 || count % 3 != 0) return FALSE;
  DeviceContext& dc = *t.dc;
  auto pts = devicePoints(dc, points, count);
  pts.insert(pts.begin(), devicePoint(dc, dc.state.position.x, dc.state.position.y));
  auto flat = flattenBeziers(pts);
  if (dc.path.recording) {
    // The start point is dropped because the open figure already ends there, or recordLine adds
    // the position itself.
    flat.erase(flat.begin());
    recordLine(dc, std::move(flat));
  } else {
    strokePoints(t, flat, false);
  }
  dc.state.position = points[count - 1];
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return drawBox(hdc, left, top, right, bottom, 0, 0, false);
}
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  // drawBox treats sizes of 1 or less as square, so negative sizes are made positive first.
  return drawBox(hdc, left, top, right, bottom, std::abs(ellipseWidth), std::abs(ellipseHeight), false);
}
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return drawBox(hdc, left, top, right, bottom, 0, 0, true);
}
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  return drawArc(hdc, left, top, right, bottom, xs, ys, xe, ye, ArcKind::Arc);
}
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  return drawArc(hdc, left, top, right, bottom, xs, ys, xe, ye, ArcKind::Pie);
}
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  return drawArc(hdc, left, top, right, bottom, xs, ys, xe, ye, ArcKind::Chord);
}

BOOL ArcTo(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  auto dc = dcFrom(hdc);
  if (!dc) return FALSE;
  // A line from the current position to where the arc starts, the arc, and the position at its end.
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double rx = std::abs(right - left) / 2.0, ry = std::abs(bottom - top) / 2.0;
  // Worked out in logical units because LineTo expects them. Both helpers negate y, so the two
  // turns cancel and the point lands on the correct side.
  const PathPoint start = ellipsePoint(cx, cy, rx, ry, screenAngle(cx, cy, {static_cast<double>(xs), static_cast<double>(ys)}));
  const PathPoint end = ellipsePoint(cx, cy, rx, ry, screenAngle(cx, cy, {static_cast<double>(xe), static_cast<double>(ye)}));
  const POINT s = roundPoint(start), e = roundPoint(end);
  LineTo(hdc, s.x, s.y);
  Arc(hdc, left, top, right, bottom, xs, ys, xe, ye);
  // Set last: Arc leaves the position alone, and LineTo has moved it only to the start of the arc.
  dc->state.position = e;
  return TRUE;
}

// A single polygon is passed as a list with one count.
BOOL Polygon(HDC hdc, const POINT* points, int count) { return drawPolygons(hdc, points, &count, 1); }

BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons) {
  return drawPolygons(hdc, points, counts, polygons);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = dcFrom(hdc);
  if (!dc || !dc->surface) return CLR_INVALID;
  const POINT p = dc->toDevice(POINT{x, y});
  // Pixels outside the surface or the clip are not written and give CLR_INVALID.
  if (!drawableAt(*dc, p.x, p.y)) return CLR_INVALID;
  Pixel px = pixelFromColor(color & 0xFFFFFF);
  if (dc->bitsPixel() == 1) px = monoOf(px);
  dc->surface->setPixel(p.x, p.y, px);
  // The colour actually stored, which on a one-bit DC can differ from the one asked for.
  return colorFromPixel(px);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
  return SetPixel(hdc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = dcFrom(hdc);
  if (!dc || !dc->surface) return CLR_INVALID;
  const POINT p = dc->toDevice(POINT{x, y});
  // The clip limits reading as well: a pixel hidden by it gives CLR_INVALID even though the
  // surface has a value there.
  if (!dc->drawable().contains(p.x, p.y)) return CLR_INVALID;
  return colorFromPixel(dc->surface->pixel(p.x, p.y));
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
  ShapeTarget t;
  if (!shapeTarget(hdc, t) || (type != FLOODFILLBORDER && type != FLOODFILLSURFACE)) return FALSE;
  DeviceContext& dc = *t.dc;
  const POINT start = dc.toDevice(POINT{x, y});
  if (!t.clip.contains(start.x, start.y)) return FALSE;
  const Surface& s = *dc.surface;
  Pixel target = pixelFromColor(color & 0xFFFFFF);
  if (dc.bitsPixel() == 1) target = monoOf(target);
  auto fillable = [&](int px, int py) {
    const Pixel v = s.row(py)[px] & 0xFFFFFF;
    // A surface fill spreads over pixels of the given colour; a border fill spreads until it meets
    // that colour.
    return type == FLOODFILLSURFACE ? v == target : v != target;
  };
  // If the start pixel itself may not be filled, the call fails and nothing is painted.
  if (!fillable(start.x, start.y)) return FALSE;
  // Span filling with a stack of seeds; visited pixels are marked in a bitmap of the limit.
  const Rect lim = t.limit;
  // One byte for each pixel of the limit, so memory use follows the clip's bounds and not the size
  // of the filled area.
  std::vector<uint8_t> seen(static_cast<size_t>(lim.width()) * static_cast<size_t>(lim.height()), 0);
  auto mark = [&](int px, int py) -> uint8_t& {
    return seen[static_cast<size_t>(py - lim.top) * static_cast<size_t>(lim.width()) + static_cast<size_t>(px - lim.left)];
  };
  // The bounds tests must come first, because mark and the row read index memory without checks.
  auto ok = [&](int px, int py) {
    return px >= lim.left && px < lim.right && py >= lim.top && py < lim.bottom && !mark(px, py) &&
           t.clip.contains(px, py) && fillable(px, py);
  };
  // Pixels are collected and painted only at the end. Painting during the search would change the
  // colours that fillable still has to read.
  Region::Builder filled;
  std::vector<POINT> stack{start};
  while (!stack.empty()) {
    const POINT p = stack.back();
    stack.pop_back();
    // A seed may have been covered by another run after it was pushed.
    if (!ok(p.x, p.y)) continue;
    int x0 = p.x, x1 = p.x;
    while (ok(x0 - 1, p.y)) --x0;
    while (ok(x1 + 1, p.y)) ++x1;
    for (int i = x0; i <= x1; ++i) mark(i, p.y) = 1;
    // The end is exclusive, hence one past x1.
    filled.add(p.y, x0, x1 + 1);
    // Only the first pixel of each fillable stretch above and below is pushed: with 3, 4 and 7
    // free, the seeds are 3 and 7. Each seed later widens both ways, past this run's ends if it
    // can.
    for (int dy : {-1, 1}) {
      const int ny = p.y + dy;
      bool run = false;
      for (int i = x0; i <= x1; ++i) {
        const bool can = ok(i, ny);
        if (can && !run) stack.push_back({i, ny});
        run = can;
      }
    }
  }
  paintInterior(t, filled.finish());
  return TRUE;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF border) { return ExtFloodFill(hdc, x, y, border, FLOODFILLBORDER); }

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = dcFrom(hdc);
  auto b = uiBrush(brush);
  Rect r;
  if (!dc || !b || !deviceRect(*dc, rect, r)) return 0;
  // A null brush counts as success with nothing painted.
  if (b->style == BS_NULL) return 1;
  // The raster operation is fixed, so the DC's rop2 has no effect here or in FrameRect.
  paintRect(*dc, r, brushPaint(*dc, *b, 0xF0));
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = dcFrom(hdc);
  auto b = uiBrush(brush);
  Rect r;
  if (!dc || !b || !deviceRect(*dc, rect, r)) return 0;
  if (r.empty() || b->style == BS_NULL) return 1;
  // The frame is one device pixel wide whatever the map mode. A 4 by 3 rectangle loses its inner 2
  // pixels and keeps 10.
  const Region frame =
      Region::combine(Region(r), Region(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}), Region::Op::Diff);
  paintRegion(*dc, frame, brushPaint(*dc, *b, 0xF0));
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  auto dc = dcFrom(hdc);
  Rect r;
  if (!dc || !deviceRect(*dc, rect, r)) return FALSE;
  Paint p;
  // The same operation as InvertRgn, with neither the DC's brush nor its rop2 involved.
  p.rop = 0x55;
  paintRect(*dc, r, p);
  return TRUE;
}

// ---- paths ------------------------------------------------------------------------------------------

BOOL BeginPath(HDC hdc) {
  auto dc = dcFrom(hdc);
  if (!dc) return FALSE;
  // Drops any earlier path, finished or not, so figures never carry over.
  dc->path = Path{};
  dc->path.recording = true;
  return TRUE;
}

BOOL EndPath(HDC hdc) {
  auto dc = dcFrom(hdc);
  if (!dc || !dc->path.recording) return FALSE;
  dc->path.recording = false;
  // The path becomes usable only now: filling, stroking and turning it into a region all require
  // this flag.
  dc->path.complete = true;
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  auto dc = dcFrom(hdc);
  if (!dc) return FALSE;
  // Succeeds even when there is no path to drop.
  dc->path = Path{};
  return TRUE;
}

BOOL CloseFigure(HDC hdc) {
  auto dc = dcFrom(hdc);
  if (!dc || !dc->path.recording || dc->path.figures.empty()) return FALSE;
  // The next line drawn starts a new figure, since closed ones are not extended.
  dc->path.figures.back().closed = true;
  return TRUE;
}

namespace {
enum class PathUse { Fill, Stroke, Both };

BOOL usePath(HDC hdc, PathUse use) {
  ShapeTarget t;
  if (!shapeTarget(hdc, t) || !t.dc->path.complete) return FALSE;
  DeviceContext& dc = *t.dc;
  // The fill comes first so that the stroke lies on top of it.
  if (use != PathUse::Stroke) paintInterior(t, pathRegion(dc, t.limit));
  if (use != PathUse::Fill)
    for (const PathFigure& f : dc.path.figures) strokePoints(t, f.points, f.closed);
  // Using the path consumes it. A second call fails until BeginPath and EndPath have run again.
  dc.path = Path{};
  return TRUE;
}
}  // namespace

BOOL FillPath(HDC hdc) { return usePath(hdc, PathUse::Fill); }
BOOL StrokePath(HDC hdc) { return usePath(hdc, PathUse::Stroke); }
BOOL StrokeAndFillPath(HDC hdc) { return usePath(hdc, PathUse::Both); }

}  // namespace zrv::gdi
