/*
 * Takes one memory reading through late-bound calls during construction and derives the initial
 * caching switch from it.
 */
#include "classlib/app/cls_CorePerformance.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CorePerformance, kLibrary, ClassKind::Creatable, "") {
  c.field("AUTOCACHE", &cls_CorePerformance::AUTOCACHE);
  c.get("MEMORY", &cls_CorePerformance::MEMORY);
}

cls_CorePerformance::cls_CorePerformance() {
  try {
    const ObjectRef system = dispatch::get(Services::get("API"), "SYSTEM").toObject();
    memory_ = dispatch::invoke(system, "MEMORY", true, true).toLong();
  } catch (const Error&) {
    memory_ = 0;  // no system information: nothing measured, no caching
  }
  // Exactly 300 leaves caching off, 301 turns it on; a failed reading counts as 0, hence off.
  AUTOCACHE = memory_ > 300;
}

}  // namespace zrv::stavik
