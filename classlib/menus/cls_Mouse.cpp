/*
 * Reads and places the cursor through the Win32 cursor calls, measures its movement and tests it
 * against an object's screen rectangle. The reading methods go through readCursor, which refreshes
 * one cached position from which the answer is then taken. dx and dy each keep a reference point
 * of their own beside it. Since hMouse hands out a shared object, a read of dx or dy by one caller
 * also moves the reference for the others.
 */
#include "classlib/menus/cls_Mouse.h"

#include <cmath>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "platform/EventLoop.h"
#include "platform/NumberText.h"
#include "platform/window/User.h"

namespace zrv::stavik {

ZRV_CLASS(cls_MouseRange, kLibrary, ClassKind::Creatable, "") {
  c.method("BORDER", &cls_MouseRange::BORDER, {"pX1", "pY1", "pX2", "pY2"});
  c.method("OBJECT", &cls_MouseRange::OBJECT, {"pObject"});
  c.method("FREE", &cls_MouseRange::FREE);
}

ZRV_CLASS(cls_Mouse, kLibrary, ClassKind::Creatable, "") {
  c.field("RANGE", &cls_Mouse::RANGE);
  c.prop("x", &cls_Mouse::x, &cls_Mouse::letx);
  c.prop("y", &cls_Mouse::y, &cls_Mouse::lety);
  c.get("dx", &cls_Mouse::dx);
  c.get("dy", &cls_Mouse::dy);
  c.method("OVER", &cls_Mouse::OVER, {"pObject"});
  c.method("SETPOS", &cls_Mouse::SETPOS, {"pToX", "pToY"});
  c.method("GETPOS", &cls_Mouse::GETPOS, {"rCurX", "rCurY"});
  c.method("MOVE", &cls_Mouse::MOVE, {"pToX", "pToY", opt("pSteps", -1)});
  c.method("OVERTOLERANCE", &cls_Mouse::OVERTOLERANCE, {"pObject", "pLeft", "pTop", "pRight", "pBottom"});
}

ZRV_SERVICE("MOUSE", cls_Mouse);

namespace mdl_Global {
Ref<cls_Mouse> hMouse() { return Services::get<cls_Mouse>("MOUSE"); }
}  // namespace mdl_Global

namespace {

// The object's screen rectangle; (0, 0, 0, 0) when it cannot be read.
void mouseObjectRect(const ObjectRef& object, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  x1 = y1 = x2 = y2 = 0;
  try {
    mdl_Global::hAPI()->GUI()->POSITION(Variant(object), x1, y1, x2, y2);
  } catch (const Error&) {
    // POSITION fills the outputs by reference, so a failure midway could leave some of them set.
    x1 = y1 = x2 = y2 = 0;
  }
}

}  // namespace

void cls_MouseRange::BORDER(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2) {
  const user::RECT r{pX1, pY1, pX2, pY2};
  user::ClipCursor(&r);
}

void cls_MouseRange::OBJECT(const ObjectRef& pObject) {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  // An error here reaches the caller before BORDER runs, so an earlier confinement stays in force.
  mdl_Global::hAPI()->GUI()->POSITION(Variant(pObject), x1, y1, x2, y2);
  BORDER(x1, y1, x2, y2);
}

void cls_MouseRange::FREE() { user::ClipCursor(nullptr); }

cls_Mouse::cls_Mouse() {
  readCursor();
  lastX_ = curX_;
  lastY_ = curY_;
}

// When the cursor cannot be read, the cached position stays as it was.
void cls_Mouse::readCursor() {
  user::POINT p{};
  if (user::GetCursorPos(&p) != 0) {
    curX_ = p.x;
    curY_ = p.y;
  }
}

int32_t cls_Mouse::x() {
  readCursor();
  return curX_;
}

int32_t cls_Mouse::y() {
  readCursor();
  return curY_;
}

void cls_Mouse::letx(int32_t pValue) {
  // SetCursorPos takes both coordinates, so y is read afresh and handed back unchanged.
  readCursor();
  user::SetCursorPos(pValue, curY_);
}

void cls_Mouse::lety(int32_t pValue) {
  readCursor();
  user::SetCursorPos(curX_, pValue);
}

int32_t cls_Mouse::dx() {
  readCursor();
  const int32_t d = curX_ - lastX_;
  lastX_ = curX_;
  return d;
}

int32_t cls_Mouse::dy() {
  readCursor();
  const int32_t d = curY_ - lastY_;
  lastY_ = curY_;
  return d;
}

bool cls_Mouse::OVER(const ObjectRef& pObject) { return OVERTOLERANCE(pObject, 0, 0, 0, 0); }

bool cls_Mouse::OVERTOLERANCE(const ObjectRef& pObject, int32_t pLeft, int32_t pTop, int32_t pRight,
                              int32_t pBottom) {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  mouseObjectRect(pObject, x1, y1, x2, y2);
  readCursor();
  // The sums are made in 64 bits, so large margins cannot overflow. An object from 100 to 200 with
  // margins of 16 accepts x from 84 to 216.
  const int64_t left = int64_t{x1} - pLeft;
  const int64_t top = int64_t{y1} - pTop;
  const int64_t right = int64_t{x2} + pRight;
  const int64_t bottom = int64_t{y2} + pBottom;
  if (curX_ < left || curX_ > right) return false;
  if (curY_ < top || curY_ > bottom) return false;
  return true;
}

void cls_Mouse::SETPOS(int32_t pToX, int32_t pToY) { user::SetCursorPos(pToX, pToY); }

void cls_Mouse::GETPOS(int32_t& rCurX, int32_t& rCurY) {
  readCursor();
  rCurX = curX_;
  rCurY = curY_;
}

void cls_Mouse::MOVE(int32_t pToX, int32_t pToY, int32_t pSteps) {
  readCursor();
  const int64_t x0 = curX_;
  const int64_t y0 = curY_;
  const int64_t ddx = int64_t{pToX} - x0;
  const int64_t ddy = int64_t{pToY} - y0;
  int64_t steps = pSteps;
  // From (0, 0) to (3, 4) the distance is 5, giving five steps; step 2 lands on (6 / 5, 8 / 5),
  // that is (1, 1). A count of 0 or below -1 skips the loop and its division, which leaves just
  // the final placement.
  if (pSteps == -1) {
    const double distance = std::sqrt(static_cast<double>(ddx * ddx + ddy * ddy));
    steps = static_cast<int64_t>(numtext::roundHalfEven(distance));
  }
  EventLoop& loop = EventLoop::current();
  for (int64_t k = 1; k <= steps; ++k) {
    user::SetCursorPos(static_cast<int>(x0 + (k * ddx) / steps), static_cast<int>(y0 + (k * ddy) / steps));
    for (int i = 0; i < 3; ++i) loop.yield();
  }
  // Events handled during the yields may have moved the cursor, so the target is set once more.
  user::SetCursorPos(pToX, pToY);
}

}  // namespace zrv::stavik
