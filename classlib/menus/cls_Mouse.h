// The mouse cursor: position read and set, movement since the last read, whether it lies over a
// window or control (with or without a margin), a glide to a point in steps; and the confinement
// of the cursor to a rectangle or an object (cls_MouseRange).
//
// The library keeps one cls_Mouse per thread (sys_Global.MOUSE, mdl_Global::hMouse). Positions are
// screen pixels with the origin at the primary screen's top left corner. OVER and OVERTOLERANCE
// read the cursor anew on every call, since the menu window asks them every 25 ms. FREE lifts the
// confinement: confining to the primary screen would trap the pointer on one of several monitors.
// Reading RANGE before anything was assigned gives nothing.
#pragma once

#include <cstdint>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_MouseRange : public Object {
  ZRV_OBJECT(cls_MouseRange)
 public:
  // Confines the cursor to the rectangle (left, top, right, bottom), handed on unchecked.
  void BORDER(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2);
  // Confines the cursor to the object's screen rectangle.
  void OBJECT(const ObjectRef& pObject);
  // Lets the cursor go anywhere on the desktop again.
  void FREE();
};

class cls_Mouse : public Object {
  ZRV_OBJECT(cls_Mouse)
 public:
  cls_Mouse();

  ObjectRef RANGE;

  int32_t x();
  void letx(int32_t pValue);
  int32_t y();
  void lety(int32_t pValue);
  // Movement since the last read of dx (dy); the reference point moves to the position read.
  int32_t dx();
  int32_t dy();
  // Whether the cursor lies in the object's screen rectangle, edges included; never raises.
  bool OVER(const ObjectRef& pObject);
  void SETPOS(int32_t pToX, int32_t pToY);
  void GETPOS(int32_t& rCurX, int32_t& rCurY);
  // Glides to the point: -1 steps is one step per pixel of straight distance; each step lets the
  // message loop run three times; the target is always placed last.
  void MOVE(int32_t pToX, int32_t pToY, int32_t pSteps = -1);
  // As OVER, with the rectangle widened by the margins (negative margins narrow it).
  bool OVERTOLERANCE(const ObjectRef& pObject, int32_t pLeft, int32_t pTop, int32_t pRight, int32_t pBottom);

 private:
  void readCursor();
  int32_t curX_ = 0;
  int32_t curY_ = 0;
  int32_t lastX_ = 0;
  int32_t lastY_ = 0;
};

namespace mdl_Global {
// The calling thread's shared mouse.
Ref<cls_Mouse> hMouse();
}  // namespace mdl_Global

}  // namespace zrv::stavik
