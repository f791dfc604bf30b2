// The queue's hidden form; see frm_SharedEvents.h.
#include "classlib/system/frm_SharedEvents.h"

#include <utility>

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS(frm_SharedEvents, kLibrary, ClassKind::NotCreatable, "") {}

frm_SharedEvents::frm_SharedEvents(std::function<void()> onTimer)
    : tmr_Event(kInterval, std::move(onTimer), false) {}

}  // namespace zrv::stavik
