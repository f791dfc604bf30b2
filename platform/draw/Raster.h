// Rasterisers: figures to regions of whole pixels, by the platform's pixel rules.
//
// Pixels are the integer points of the plane. A polygon covers the points inside it with its left
// and top edges and without its right and bottom ones, so two polygons that share an edge never
// both cover a pixel; a line covers the points Bresenham's walk visits, leaving out the last one so
// that a polyline draws each joint once. Every rasteriser takes a limit rectangle (the part of the
// surface that can be drawn on) and produces nothing outside it, so huge or hostile coordinates
// cost no more than the surface is large.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Region.h"

namespace zrv::draw {

// The inside of one or more closed polygons (gdi::ALTERNATE or gdi::WINDING).
Region polygonRegion(const std::vector<std::vector<PathPoint>>& polygons, int fillMode, const Rect& limit);

// The same pixels as runs handed to a sink, row by row from the top, left to right within a row
// and never overlapping: for painting a polygon at once without building its region.
class SpanSink {
 public:
  virtual void span(int y, int x0, int x1) = 0;  // pixels x0 <= x < x1 of row y

 protected:
  ~SpanSink() = default;
};
void polygonSpans(const std::vector<std::vector<PathPoint>>& polygons, int fillMode, const Rect& limit, SpanSink& sink);

// The pixels of a box with rounded corners: the box runs from (left, top) to (right, bottom)
// inclusive and its corners are quarter ellipses of radii rx and ry (0 for square corners; half the
// box for an ellipse).
Region roundBoxRegion(double left, double top, double right, double bottom, double rx, double ry, const Rect& limit);

// A line style: the lengths of alternate on and off runs (empty for solid) and where along it the
// next pixel falls; the position carries over from one segment of a polyline to the next.
struct LineStyle {
  std::vector<int> runs;
  int position = 0;
  bool on() const noexcept;
  void step() noexcept;
};
LineStyle lineStyleOf(gdi::UINT penStyle);

// One-pixel line from a to b without b: on-pixels into on, off-pixels (gaps of a styled line) into
// off when given.
void lineSpans(Region::Builder& on, Region::Builder* off, gdi::POINT a, gdi::POINT b, LineStyle& style,
               const Rect& limit);

// A line of the given width along the points (closed: back to the first), with round joins and
// the pen's end caps (gdi::PS_ENDCAP_*).
Region wideLineRegion(const std::vector<PathPoint>& points, bool closed, int width, gdi::UINT endCap,
                      const Rect& limit);

// Flattened curves in surface coordinates.
void appendBezier(std::vector<PathPoint>& out, PathPoint p0, PathPoint p1, PathPoint p2, PathPoint p3);
// Points of an elliptic arc of the ellipse centred at (cx, cy) with radii rx, ry from angle a0
// sweeping by sweep (radians; positive is counter-clockwise on the screen).
void appendArc(std::vector<PathPoint>& out, double cx, double cy, double rx, double ry, double a0, double sweep);

// The inside of the DC's path (its figures closed, the DC's fill mode), in surface coordinates.
Region pathRegion(const DeviceContext& dc, const Rect& limit);

}  // namespace zrv::draw
