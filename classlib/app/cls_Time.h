// The time service (sys_Global.TIME, mdl_Global::hTime): the clock that every time-out of the
// framework is measured with, waits, the millisecond delay and the time of day as text.
//
// PASSED counts seconds since midnight of the day this object was first asked, going on past
// midnight (86400 more per day), so differences of two readings stay right across midnight. It
// reads the runtime's clock (platform/Clock.h), which tests replace to run over a simulated
// midnight. WAIT never spins a core: each round blocks in the thread's message loop for at most
// one slice (or sleeps, when events are not to run) until PASSED has grown by the delay.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_TimeTDC;

class cls_Time : public Object {
  ZRV_OBJECT(cls_Time)
 public:
  // Seconds since midnight (with fractions) plus 86400 for each day since the day of this object's
  // first PASSED.
  double PASSED();
  // Returns once PASSED has grown by pDelaySeconds. With pDoEvents the thread's timers, sockets
  // and posted work run while it waits (the message loop's wait); without, the thread sleeps. A
  // clock set back meanwhile does not stretch the wait: it also ends when that many seconds have
  // passed on the monotonic clock.
  void WAIT(double pDelaySeconds, bool pDoEvents = true);
  // Sleeps pMilli milliseconds through Port_Delay of ZRV_Brindel (bound at the first call; a
  // missing library raises 53, a missing entry point 453). Negative counts wait 0 ms.
  void DELAY(int16_t pMilli);
  // The time of day in the user's time format (the locale's long time: "14:05:09" in Germany,
  // "2:05:09 PM" in the US).
  std::string CURTIME();
  // The time stamp service (the thread's shared one, sys_Global.TDC).
  Ref<cls_TimeTDC> TDC();

  // The time of day of a date in a long-time format (tokens h hh H HH m mm s ss t tt; other
  // characters are copied, text in double or single quotes literally).
  static std::string formatTime(double serial, const std::string& format, const std::string& am,
                                const std::string& pm);

 private:
  bool started_ = false;
  double firstDay_ = 0;  // the serial day of the first PASSED
};

namespace mdl_Global {
// The calling thread's shared time service (sys_Global.TIME).
Ref<cls_Time> hTime();
}  // namespace mdl_Global

}  // namespace zrv::stavik
