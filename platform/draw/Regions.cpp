// Region objects, painting regions and the DC's clip.
#include <algorithm>
#include <climits>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Paint.h"
#include "platform/draw/Raster.h"

namespace zrv::draw {

using namespace gdi;

namespace {

// Regions are made in a space of this size around the origin; parts beyond it are cut off.
// Rectangles take one band whatever their size; figures with curved or slanted edges take a band
// per row, so they are made in the space a surface can have.
constexpr Rect kRegionSpace{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27};
constexpr Rect kFigureSpace{-32768, -32768, 32768, 32768};

// Erosion by a segment of 2 * reach + 1 pixels along one axis: the pixels whose neighbours up to
// reach away on that axis all belong to the region. Built from steps that each take away a
// distance no larger than what is already taken away plus one, so log2(reach) steps suffice.
Region erodeRegion(Region r, int reach, bool vertical) {
  int done = 0;
  while (done < reach && !r.empty()) {
    const int step = std::min(done + 1, reach - done);
    Region a = r, b = r;
    a.offset(vertical ? 0 : step, vertical ? step : 0);
    b.offset(vertical ? 0 : -step, vertical ? -step : 0);
    r = Region::combine(Region::combine(r, a, Region::Op::And), b, Region::Op::And);
    done += step;
  }
  return r;
}

int regionKind(const Region& r) {
  if (r.empty()) return NULLREGION;
  return r.isRect() ? SIMPLEREGION : COMPLEXREGION;
}

HRGN newRegion(Region r) {
  auto o = std::make_shared<RegionObject>();
  o->region = std::move(r);
  return registerObject(o);
}

Rect normalRect(int left, int top, int right, int bottom) {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

Region::Op regionOpOf(int mode) {
  switch (mode) {
    case RGN_AND: return Region::Op::And;
    case RGN_XOR: return Region::Op::Xor;
    case RGN_DIFF: return Region::Op::Diff;
    default: return Region::Op::Or;
  }
}

// A region in logical units where it is painted: shifted by the DC's origins.
Region regionOnSurface(const DeviceContext& dc, const Region& r) {
  const POINT o = dc.toDevice(POINT{0, 0});
  Region out = r;
  out.offset(o.x, o.y);
  return out;
}

// The DC's clip as it stands (the whole surface when there is none), in device coordinates.
Region currentClip(const DeviceContext& dc) {
  if (dc.state.clip) return *dc.state.clip;
  Rect b = dc.surfaceBounds();
  b.left -= dc.deviceOrigin.x;
  b.right -= dc.deviceOrigin.x;
  b.top -= dc.deviceOrigin.y;
  b.bottom -= dc.deviceOrigin.y;
  return Region(b);
}

int combineClip(DeviceContext& dc, const Region* r, int mode) {
  if (mode == RGN_COPY) {
    if (r)
      dc.state.clip = *r;
    else
      dc.state.clip.reset();
  } else {
    if (!r) return ERROR;
    dc.state.clip = Region::combine(currentClip(dc), *r, regionOpOf(mode));
  }
  return dc.state.clip ? regionKind(*dc.state.clip) : SIMPLEREGION;
}

Rect logicalRectToDevice(const DeviceContext& dc, int left, int top, int right, int bottom) {
  POINT a = dc.toDevice(POINT{left, top}), b = dc.toDevice(POINT{right, bottom});
  a.x -= dc.deviceOrigin.x;
  a.y -= dc.deviceOrigin.y;
  b.x -= dc.deviceOrigin.x;
  b.y -= dc.deviceOrigin.y;
  return normalRect(a.x, a.y, b.x, b.y);
}

}  // namespace

}  // namespace zrv::draw

namespace zrv::gdi {

using namespace zrv::draw;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return newRegion(Region(normalRect(left, top, right, bottom).intersect(kRegionSpace)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return 0;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  const Rect r = normalRect(left, top, right, bottom);
  if (r.empty()) return newRegion(Region());
  const double rx = ellipseWidth > 1 ? (std::abs(ellipseWidth) - 1) / 2.0 : 0;
  const double ry = ellipseHeight > 1 ? (std::abs(ellipseHeight) - 1) / 2.0 : 0;
  return newRegion(roundBoxRegion(r.left, r.top, r.right - 1, r.bottom - 1, rx, ry, kFigureSpace));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  const Rect r = normalRect(left, top, right, bottom);
  if (r.empty()) return newRegion(Region());
  return newRegion(roundBoxRegion(r.left, r.top, r.right - 1, r.bottom - 1, (r.width() - 1) / 2.0,
                                  (r.height() - 1) / 2.0, kFigureSpace));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  if (!rect) return 0;
  return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode) {
  if (!points || !counts || polygons <= 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return 0;
  std::vector<std::vector<PathPoint>> polys;
  size_t offset = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 0) return 0;
    std::vector<PathPoint> p;
    for (int k = 0; k < counts[i]; ++k)
      p.push_back({static_cast<double>(points[offset + static_cast<size_t>(k)].x),
                   static_cast<double>(points[offset + static_cast<size_t>(k)].y)});
    offset += static_cast<size_t>(counts[i]);
    polys.push_back(std::move(p));
  }
  return newRegion(polygonRegion(polys, fillMode, kFigureSpace));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  auto d = regionFrom(dest);
  auto a = regionFrom(src1);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->region = a->region;
    return regionKind(d->region);
  }
  auto b = regionFrom(src2);
  if (!b) return ERROR;
  d->region = Region::combine(a->region, b->region, regionOpOf(mode));
  return regionKind(d->region);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = regionFrom(region);
  if (!r) return FALSE;
  r->region = Region(normalRect(left, top, right, bottom).intersect(kRegionSpace));
  return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = regionFrom(region);
  if (!r) return ERROR;
  const Rect b = r->region.bounds();
  // A shift that would carry the region out of its space leaves it where it is.
  if (!r->region.empty() && (int64_t{b.left} + dx < kRegionSpace.left || int64_t{b.right} + dx > kRegionSpace.right ||
                             int64_t{b.top} + dy < kRegionSpace.top || int64_t{b.bottom} + dy > kRegionSpace.bottom))
    return ERROR;
  r->region.offset(dx, dy);
  return regionKind(r->region);
}

int GetRgnBox(HRGN region, RECT* out) {
  auto r = regionFrom(region);
  if (!r || !out) return ERROR;
  const Rect b = r->region.bounds();
  *out = {b.left, b.top, b.right, b.bottom};
  return regionKind(r->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = regionFrom(region);
  return r && r->region.contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  auto r = regionFrom(region);
  if (!r || !rect) return FALSE;
  return r->region.intersect(normalRect(rect->left, rect->top, rect->right, rect->bottom)).empty() ? FALSE : TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = regionFrom(a);
  auto rb = regionFrom(b);
  if (!ra || !rb) return ERROR;
  return ra->region == rb->region ? TRUE : FALSE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  auto dc = dcFrom(hdc);
  auto r = regionFrom(region);
  auto b = brushFrom(brush);
  if (!dc || !r || !b) return FALSE;
  if (b->style != BS_NULL) paintRegion(*dc, regionOnSurface(*dc, r->region), brushPaint(*dc, *b, rop3FromRop2(dc->state.rop2)));
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
  auto dc = dcFrom(hdc);
  auto r = regionFrom(region);
  if (!dc || !r || !dc->state.brush) return FALSE;
  const BrushObject& b = *dc->state.brush;
  if (b.style != BS_NULL) paintRegion(*dc, regionOnSurface(*dc, r->region), brushPaint(*dc, b, rop3FromRop2(dc->state.rop2)));
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
  auto dc = dcFrom(hdc);
  auto r = regionFrom(region);
  auto b = brushFrom(brush);
  if (!dc || !r || !b || width <= 0 || height <= 0) return FALSE;
  // The frame is what the region loses when every pixel must have width pixels of the region on
  // both sides and height pixels above and below. Only the part near what the DC can touch
  // matters: the region is cut to that, with a margin wider than the frame, before eroding.
  const int w = std::min(width, 1 << 20), h = std::min(height, 1 << 20);
  Rect near = dc->drawable().bounds();
  const POINT o = dc->toDevice(POINT{0, 0});
  near = {near.left - o.x - w - 1, near.top - o.y - h - 1, near.right - o.x + w + 1, near.bottom - o.y + h + 1};
  const Region part = r->region.intersect(near);
  const Region inner = erodeRegion(erodeRegion(part, w, false), h, true);
  const Region frame = Region::combine(part, inner, Region::Op::Diff);
  if (b->style != BS_NULL) paintRegion(*dc, regionOnSurface(*dc, frame), brushPaint(*dc, *b, rop3FromRop2(dc->state.rop2)));
  return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN region) {
  auto dc = dcFrom(hdc);
  auto r = regionFrom(region);
  if (!dc || !r) return FALSE;
  Paint p;
  p.rop = 0x55;
  paintRegion(*dc, regionOnSurface(*dc, r->region), p);
  return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
  auto dc = dcFrom(hdc);
  if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (!region) {
    if (mode != RGN_COPY) return ERROR;
    dc->state.clip.reset();
    return SIMPLEREGION;
  }
  auto r = regionFrom(region);
  if (!r) return ERROR;
  return combineClip(*dc, &r->region, mode);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = dcFrom(hdc);
  if (!dc) return ERROR;
  const Region r(logicalRectToDevice(*dc, left, top, right, bottom));
  return combineClip(*dc, &r, RGN_AND);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = dcFrom(hdc);
  if (!dc) return ERROR;
  const Region r(logicalRectToDevice(*dc, left, top, right, bottom));
  return combineClip(*dc, &r, RGN_DIFF);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  auto dc = dcFrom(hdc);
  if (!dc) return ERROR;
  if (!dc->state.clip) return SIMPLEREGION;
  dc->state.clip->offset(dc->scaleX(dx) * (dx < 0 ? -1 : 1), dc->scaleY(dy) * (dy < 0 ? -1 : 1));
  return regionKind(*dc->state.clip);
}

int GetClipBox(HDC hdc, RECT* out) {
  auto dc = dcFrom(hdc);
  if (!dc || !out) return ERROR;
  Region r = dc->drawable();
  r.offset(-dc->deviceOrigin.x, -dc->deviceOrigin.y);
  const Rect b = r.bounds();
  // Back to logical units (the translation only; scaled map modes give device sizes).
  POINT o = dc->toDevice(POINT{0, 0});
  o.x -= dc->deviceOrigin.x;
  o.y -= dc->deviceOrigin.y;
  *out = {b.left - o.x, b.top - o.y, b.right - o.x, b.bottom - o.y};
  return regionKind(r);
}

int GetClipRgn(HDC hdc, HRGN region) {
  auto dc = dcFrom(hdc);
  auto r = regionFrom(region);
  if (!dc || !r) return -1;
  if (!dc->state.clip) return 0;
  r->region = *dc->state.clip;
  return 1;
}

HRGN PathToRegion(HDC hdc) {
  auto dc = dcFrom(hdc);
  if (!dc || !dc->path.complete) return 0;
  Region r = pathRegion(*dc, kFigureSpace);
  r.offset(-dc->deviceOrigin.x, -dc->deviceOrigin.y);
  dc->path = Path{};
  return newRegion(std::move(r));
}

BOOL SelectClipPath(HDC hdc, int mode) {
  auto dc = dcFrom(hdc);
  if (!dc || !dc->path.complete || mode < RGN_AND || mode > RGN_COPY) return FALSE;
  Region r = pathRegion(*dc, kFigureSpace);
  r.offset(-dc->deviceOrigin.x, -dc->deviceOrigin.y);
  dc->path = Path{};
  combineClip(*dc, &r, mode);
  return TRUE;
}

}  // namespace zrv::gdi
