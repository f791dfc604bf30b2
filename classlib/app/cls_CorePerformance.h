// The machine's memory figure and the switch for automatic caching (cls_Core.PERFORMANCE).
//
// The figure is measured once, when the object is made, by the system information's MEMORY in
// megabytes with the user's RAM override (API.SYSTEM.MEMORY, reached by name: the system services
// sit above this folder); AUTOCACHE starts True above 300 MB and may then be changed freely.
// Later changes of the override or the machine are not seen by an existing object.
#pragma once

#include <cstdint>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CorePerformance : public Object {
  ZRV_OBJECT(cls_CorePerformance)
 public:
  cls_CorePerformance();
  bool AUTOCACHE = false;
  int32_t MEMORY() const { return memory_; }

 private:
  int32_t memory_ = 0;
};

}  // namespace zrv::stavik
