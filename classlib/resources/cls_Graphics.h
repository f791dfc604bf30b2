// The graphics service (sys_Global.GRAPHICS, mdl_Global::hGraphics): a holder without behaviour
// that hands out one colour tool (COLOR), one graphics file tool (FILES), one bitmap tool (BITMAP)
// and one drawing front (DRAW). Each member makes its object on the first read and keeps it;
// assigning another object replaces it.
//
// The file tool, the bitmap tool and the drawing front are made by class name
// ("ZRV_Stavik.cls_GraphicsFiles", "...Bitmap", "...Draw"), so the holder does not depend on
// their code: while a class is not part of the library, reading its member raises 4000
// "GRAPHICS.<MEMBER>".
#pragma once

#include <string_view>

#include "classlib/resources/cls_GraphicsColor.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Graphics : public Object {
  ZRV_OBJECT(cls_Graphics)
 public:
  Ref<cls_GraphicsColor> COLOR();
  void setCOLOR(const Ref<cls_GraphicsColor>& pValue) { color_ = pValue; }
  ObjectRef FILES();
  void setFILES(const ObjectRef& pValue) { files_ = pValue; }
  ObjectRef BITMAP();
  void setBITMAP(const ObjectRef& pValue) { bitmap_ = pValue; }
  ObjectRef DRAW();
  void setDRAW(const ObjectRef& pValue) { draw_ = pValue; }

 private:
  static ObjectRef makeByName(std::string_view className, std::string_view member);

  Ref<cls_GraphicsColor> color_;
  ObjectRef files_;
  ObjectRef bitmap_;
  ObjectRef draw_;
};

namespace mdl_Global {
// The calling thread's graphics service.
Ref<cls_Graphics> hGraphics();
}  // namespace mdl_Global

}  // namespace zrv::stavik
