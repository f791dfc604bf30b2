// The hidden form of the shared event queue: no window, only its timer control tmr_Event, which
// ticks every 10 ms while it is on and then runs one pass of the queue that loaded the form.
//
// Each queue loads its own form, so the form lives on the queue's thread and ticks from that
// thread's message loop (EventLoop): deferred topics arrive whenever the thread waits or yields,
// exactly like the timer messages of a hidden window.
#pragma once

#include <chrono>
#include <functional>

#include "platform/Declare.h"
#include "platform/EventLoop.h"

namespace zrv::stavik {

class frm_SharedEvents : public Object {
  ZRV_OBJECT(frm_SharedEvents)
 public:
  static constexpr std::chrono::milliseconds kInterval{10};

  // onTimer is what each tick runs; the timer is off when the form is loaded.
  explicit frm_SharedEvents(std::function<void()> onTimer);

  bool timerEnabled() const { return tmr_Event.enabled(); }
  void setTimerEnabled(bool on) { tmr_Event.setEnabled(on); }

 private:
  Timer tmr_Event;
};

}  // namespace zrv::stavik
