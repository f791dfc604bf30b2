// STAND-IN for the core's performance object (cls_Core.PERFORMANCE).
//
// The real object belongs to the system services (it measures through cls_APISystem, with the
// registry overrides) and replaces these files. Until then MEMORY is the installed physical memory
// in megabytes as the kernel reports it, measured once when the object is made.
#pragma once

#include <cstdint>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CorePerformance : public Object {
  ZRV_OBJECT(cls_CorePerformance)
 public:
  cls_CorePerformance();
  int32_t MEMORY() const { return memory_; }

 private:
  int32_t memory_ = 0;
};

}  // namespace zrv::stavik
