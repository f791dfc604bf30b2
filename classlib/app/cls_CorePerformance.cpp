// STAND-IN for the core's performance object; see cls_CorePerformance.h.
#include "classlib/app/cls_CorePerformance.h"

#include <unistd.h>

#include <algorithm>

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CorePerformance, kLibrary, ClassKind::NotCreatable, "") { c.get("MEMORY", &cls_CorePerformance::MEMORY); }

cls_CorePerformance::cls_CorePerformance() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) {
    const long long mb = static_cast<long long>(pages) * pageSize / (1024 * 1024);
    memory_ = static_cast<int32_t>(std::min<long long>(mb, INT32_MAX));
  }
}

}  // namespace zrv::stavik
