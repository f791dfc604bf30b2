// Delays and midnight-proof time-outs in seconds, for the serial port's waits.
#pragma once

#include <cstdint>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_PortToolTime : public Object {
  ZRV_OBJECT(cls_PortToolTime)
 public:
  // Sleeps pMilli milliseconds through Port_Delay of ZRV_Brindel (negative counts wait 0 ms).
  void DELAY(int16_t pMilli);
  // The start of a time-out: the timer, seconds since midnight.
  double START();
  // Whether pDuration seconds have passed since rStart. Past midnight rStart is lowered by 86,400
  // (the caller's variable), so later tests of the same wait stay right. While the time is not up
  // the thread's loop waits once, for at most one slice and not past the time-out.
  bool OUT(double& rStart, double& pDuration);
};

}  // namespace zrv::stavik
