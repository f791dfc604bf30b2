#include "platform/draw/FontShapes.h"

#include <cmath>
#include <numbers>

namespace zrv::draw {
namespace {

// The shapes are drawn on a grid of 20 units to the em, as the glyphs of the symbol face are.
constexpr double kGrid = 20.0;

using Contour = std::vector<PointD>;

Contour shapePolygon(std::initializer_list<PointD> points) {
  Contour c;
  for (const PointD& p : points) c.push_back({p.x / kGrid, p.y / kGrid});
  return c;
}

// Counter-clockwise (in y-up units) rectangle; clockwise when hole is set.
Contour shapeRect(double x0, double y0, double x1, double y1, bool hole = false) {
  if (hole) return shapePolygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
  return shapePolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// An arc band between two radii from angle a0 to a1 (degrees, counter-clockwise), or a full disc
// when inner is 0 and the sweep is 360.
Contour shapeArc(double cx, double cy, double inner, double outer, double a0, double a1) {
  constexpr int kSteps = 32;
  Contour c;
  const double rad = std::numbers::pi / 180.0;
  for (int i = 0; i <= kSteps; ++i) {
    const double a = (a0 + (a1 - a0) * i / kSteps) * rad;
    c.push_back({(cx + outer * std::cos(a)) / kGrid, (cy + outer * std::sin(a)) / kGrid});
  }
  if (inner > 0) {
    for (int i = kSteps; i >= 0; --i) {
      const double a = (a0 + (a1 - a0) * i / kSteps) * rad;
      c.push_back({(cx + inner * std::cos(a)) / kGrid, (cy + inner * std::sin(a)) / kGrid});
    }
  }
  return c;
}

Contour shapeCheck(double dx, double dy) {
  return shapePolygon({{5 + dx, 10 + dy}, {8 + dx, 7 + dy}, {14 + dx, 13 + dy}, {14 + dx, 15 + dy},
                       {8 + dx, 9 + dy}, {5 + dx, 12 + dy}});
}

// Diagonal stripes of the size grip, from the lower right corner.
void shapeGrip(std::vector<Contour>& out, double width) {
  for (double d : {4.0, 8.0, 12.0}) {
    out.push_back(shapePolygon({{20 - d, 0}, {20 - d + width, 0}, {20, d - width}, {20, d}}));
  }
}

}  // namespace

bool marlettShape(unsigned char c, std::vector<std::vector<PointD>>& contours) {
  contours.clear();
  switch (c) {
    case '0':  // minimise
      contours.push_back(shapeRect(2, 2, 13, 5));
      break;
    case '1':  // maximise: a window frame with a thick title edge
      contours.push_back(shapeRect(1, 2, 16, 16));
      contours.push_back(shapeRect(3, 3, 15, 14, true));
      break;
    case '2':  // restore: two overlapping frames
      contours.push_back(shapeRect(5, 7, 16, 16));
      contours.push_back(shapeRect(6, 8, 15, 14, true));
      contours.push_back(shapeRect(1, 2, 12, 11));
      contours.push_back(shapeRect(2, 3, 11, 9, true));
      break;
    case 'r': {  // close: a cross of two bands
      const double w = 1.5;
      contours.push_back(shapePolygon({{3, 3 + w}, {3 + w, 3}, {17, 17 - w}, {17 - w, 17}}));
      contours.push_back(shapePolygon({{3, 17 - w}, {17 - w, 3}, {17, 3 + w}, {3 + w, 17}}));
      break;
    }
    case '3':  // arrows: left, right, up, down (and the scroll arrows t, u)
      contours.push_back(shapePolygon({{5, 11}, {11, 5}, {11, 17}}));
      break;
    case '4':
      contours.push_back(shapePolygon({{8, 5}, {14, 11}, {8, 17}}));
      break;
    case '5':
    case 't':
      contours.push_back(shapePolygon({{3, 7}, {16, 7}, {9.5, 13.5}}));
      break;
    case '6':
    case 'u':
      contours.push_back(shapePolygon({{9.5, 6.5}, {16, 13}, {3, 13}}));
      break;
    case '7':  // down arrow over a bar (the drop-down button)
      contours.push_back(shapePolygon({{9.5, 9}, {16, 15}, {3, 15}}));
      contours.push_back(shapeRect(3, 5, 16, 7));
      break;
    case '8':  // submenu arrow
      contours.push_back(shapePolygon({{7, 6}, {12, 10.5}, {7, 15}}));
      break;
    case 'a':  // check marks
      contours.push_back(shapeCheck(0, 0));
      break;
    case 'b':
      contours.push_back(shapeCheck(0, 1));
      break;
    case 'h':  // bullets
      contours.push_back(shapeArc(10, 10.5, 0, 3.2, 0, 360));
      break;
    case 'i':
      contours.push_back(shapeArc(10, 10, 0, 4, 0, 360));
      break;
    case 'j':  // radio button: outer edges (upper left, lower right), inner edges, face
      contours.push_back(shapeArc(10, 9.5, 7.5, 8.5, 45, 225));
      break;
    case 'k':
      contours.push_back(shapeArc(10, 9.5, 7.5, 8.5, 225, 405));
      break;
    case 'l':
      contours.push_back(shapeArc(10, 9.5, 6.5, 7.5, 45, 225));
      break;
    case 'm':
      contours.push_back(shapeArc(10, 9.5, 6.5, 7.5, 225, 405));
      break;
    case 'n':
      contours.push_back(shapeArc(10, 9.5, 0, 7, 0, 360));
      break;
    case 'o':  // size grips
      shapeGrip(contours, 1);
      break;
    case 'p':
      shapeGrip(contours, 2);
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace zrv::draw
