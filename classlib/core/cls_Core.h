// STAND-IN for the shared core object (sys_Global.CORE, mdl_Global::hCore).
//
// The real core object (core and application information, errors, the shared event queue ...)
// comes later and replaces these files. Until then this small class holds
// the one member the persistence layer needs: OBJECTS, the thread's object factory with the host's
// callback, created on first use. It registers as a stand-in of the "CORE" service, so the real
// class wins whatever the order of registration.
#pragma once

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CoreObjects;

class cls_Core : public Object {
  ZRV_OBJECT(cls_Core)
 public:
  // The object factory of this thread's core; created on first use, then always the same.
  Ref<cls_CoreObjects> OBJECTS();

 private:
  Ref<cls_CoreObjects> objects_;
};

namespace mdl_Global {
// The calling thread's shared core object (sys_Global.CORE).
Ref<cls_Core> hCore();
}  // namespace mdl_Global

}  // namespace zrv::stavik
