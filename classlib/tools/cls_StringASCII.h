// The character-code tools of the string services (their ASCII member).
// The framework names this tool but none of its users needs a member of it yet; it exists so
// that the member answers an object, and members are added when a user needs one.
#pragma once

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_StringASCII : public Object {
  ZRV_OBJECT(cls_StringASCII)
};

}  // namespace zrv::stavik
