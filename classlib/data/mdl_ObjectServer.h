// The object factory's procedure: a new, empty instance for a stored class name.
#pragma once

#include <string>

#include "platform/Object.h"

namespace zrv::stavik::mdl_ObjectServer {

// A new instance of the class a stored name stands for ("ZRV_Stavik.cls_Property"), or Nothing
// when no registered class and no host answers it. Never creates an arbitrary name.
ObjectRef hCreateObject(const std::string& pServer);

}  // namespace zrv::stavik::mdl_ObjectServer
