// The one clock of the runtime: time of day, date and tick count.
//
// Everything that reads the time (Now, Timer, tick counts, time stamps, time-outs measured by
// components) reads it here, so tests can replace the source and, for instance, run a measurement
// across a simulated midnight.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Variant.h"

namespace zrv::clock {

struct Source {
  // Local date and time as a serial date (Now).
  std::function<Date()> now;
  // Milliseconds since an arbitrary start, monotonic (GetTickCount without the 32-bit wrap).
  std::function<uint64_t()> ticks;
};

Date now();             // Now
Date today();           // Date: midnight of now()
double timer();         // Timer: seconds since local midnight, with fractions
uint32_t tickCount();   // the platform's 32-bit millisecond tick count (wraps after 49.7 days)
uint64_t tickCount64(); // without the wrap

// Replaces the source for the whole process; an empty function member keeps the host's.
void setSource(Source source);
void resetSource();

}  // namespace zrv::clock
