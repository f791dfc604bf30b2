// The service host's hidden form: a one-second clock that counts seconds and minutes and starts
// an unattended update run every INTERVAL minutes (61 ticks make a minute, so the first run
// comes INTERVAL x 61 seconds after the start, each next one as long after the previous run).
// The clock is off while a run works, so runs never overlap; pausing the service turns it off,
// which freezes both counters.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/SimpleControls.h"

namespace zrv::pellor {

class frm_AppService : public forms::Form {
  ZRV_OBJECT(frm_AppService)
 public:
  frm_AppService();

  forms::Timer& tmr_Clock() { return control<forms::Timer>("tmr_Clock"); }

  int32_t vSeconds = 0;
  int32_t vMinutes = 0;

  // One tick of the clock (the timer calls it every 1000 ms).
  void tmr_Clock_Timer();

  // The run and the minutes between runs; unset: CHECK of the program's engine object and its
  // INTERVAL setting. A run that staged files for the next restart answers true, which keeps the
  // clock off until the service starts again.
  std::function<bool()> check;
  std::function<int32_t()> interval;

  void connectControl(forms::Control& control) override;

 private:
  bool runOnce();
  bool staged_ = false;
};

}  // namespace zrv::pellor
