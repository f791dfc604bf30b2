// STAND-IN for the shared core object; see cls_Core.h.
#include "classlib/core/cls_Core.h"

#include "classlib/Library.h"
#include "classlib/collections/cls_CoreObjects.h"
#include "classlib/core/Services.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Core, kLibrary, ClassKind::NotCreatable, "") { c.get("OBJECTS", &cls_Core::OBJECTS); }
ZRV_SERVICE_STANDIN("CORE", cls_Core);

Ref<cls_CoreObjects> cls_Core::OBJECTS() {
  // Needs no lock as long as callers get the core through hCore, which answers the calling
  // thread's own instance.
  if (!objects_) objects_ = make<cls_CoreObjects>();
  return objects_;
}

// Raises when the service registered as CORE cannot be cast to cls_Core.
Ref<cls_Core> mdl_Global::hCore() { return Services::get<cls_Core>("CORE"); }

}  // namespace zrv::stavik
