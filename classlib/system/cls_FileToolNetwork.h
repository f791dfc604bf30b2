// STAND-IN for the file tool's network object (cls_FileTool.NETWORK): the network neighbourhood,
// shares and network drives. The real class is later work; until then the object exists, so
// callers can hold it, but it has no members (late-bound calls answer 438).
#pragma once

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_FileToolNetwork : public Object {
  ZRV_OBJECT(cls_FileToolNetwork)
};

}  // namespace zrv::stavik
