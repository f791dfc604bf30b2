/*
 * Lets a caller take one START reading and pass the same variable to OUT until it returns true,
 * with OUT doing the waiting, or sleep through a native call instead.
 */
#include "classlib/pim/cls_PortToolTime.h"

#include <algorithm>
#include <chrono>

#include "classlib/Library.h"
#include "native/port/PortDelay.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/NativeLibrary.h"

namespace zrv::stavik {

ZRV_CLASS(cls_PortToolTime, kLibrary, ClassKind::Creatable, "") {
  c.method("DELAY", &cls_PortToolTime::DELAY, {"pMilli"});
  c.method("START", &cls_PortToolTime::START);
  c.method("OUT", &cls_PortToolTime::OUT, {"rStart", "pDuration"});
}

void cls_PortToolTime::DELAY(int16_t pMilli) {
  static NativeFunction<ZrvPortDelayFn> portDelay{ZRV_PORT_LIBRARY, "Port_Delay"};
  portDelay(pMilli);
}

double cls_PortToolTime::START() { return clock::timer(); }

bool cls_PortToolTime::OUT(double& rStart, double& pDuration) {
  const double now = clock::timer();
  // A reading below the start means the timer began again at midnight: a start of 86390 and a
  // reading of 5 make it -10, so 15 seconds count as passed.
  if (now < rStart) rStart -= 86400.0;
  const double left = pDuration - (now - rStart);
  // Written as a negation so that a remainder that is not a number also ends the wait.
  if (!(left > 0)) return true;
  // One pass of the loop, blocking at most one slice and never past the time-out.
  const auto wait = std::min<EventLoop::Clock::duration>(
      EventLoop::kSlice, std::chrono::duration_cast<EventLoop::Clock::duration>(std::chrono::duration<double>(left)));
  EventLoop::current().waitUntil(EventLoop::Clock::now() + wait);
  return false;
}

}  // namespace zrv::stavik
