// STAND-IN of the control tools (sys_Global.CONTROLTOOLS, service "CONTROLTOOLS"): of its parts
// only IMAGELIST, the image-list lookup, made at its first use and kept (docs/STANDINS.md).
#pragma once

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_ControltoolsImageList;

class cls_Controltools : public Object {
  ZRV_OBJECT(cls_Controltools)
 public:
  Ref<cls_ControltoolsImageList> IMAGELIST();

 private:
  Ref<cls_ControltoolsImageList> imageList_;
};

}  // namespace zrv::stavik
