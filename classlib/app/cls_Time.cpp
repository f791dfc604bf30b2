/*
 * Measures elapsed time, waits and formats times of day. PASSED turns the runtime clock into
 * seconds that keep growing over midnight, and WAIT compares two such readings, with the monotonic
 * clock as a second limit. CURTIME cuts the clock to whole seconds and lets formatTime write them
 * in the locale's pattern. The first PASSED fixes the day from which later calls on the same
 * object count.
 */
#include "classlib/app/cls_Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/app/cls_TimeTDC.h"
#include "native/port/PortDelay.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/Locale.h"
#include "platform/NativeLibrary.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Time, kLibrary, ClassKind::Creatable, "") {
  c.method("PASSED", &cls_Time::PASSED);
  c.method("WAIT", &cls_Time::WAIT, {"pDelaySeconds", opt("pDoEvents", true)});
  c.method("DELAY", &cls_Time::DELAY, {"pMilli"});
  c.method("CURTIME", &cls_Time::CURTIME);
  c.get("TDC", &cls_Time::TDC);
}
ZRV_SERVICE("TIME", cls_Time);

double cls_Time::PASSED() {
  // One reading of the clock, so the day and the time of day always belong together.
  const double serial = clock::now().serial;
  // The whole part of the serial is the day, the fraction the time. First asked at 45000.75,
  // PASSED gives 64800; at 45001.25 it gives 21600 + 86400 = 108000, a difference of 43200.
  const double day = std::floor(serial);
  if (!started_) {
    started_ = true;
    firstDay_ = day;
  }
  return (serial - day) * 86400.0 + (day - firstDay_) * 86400.0;
}

void cls_Time::WAIT(double pDelaySeconds, bool pDoEvents) {
  using Steady = EventLoop::Clock;
  EventLoop& loop = EventLoop::current();
  if (!(pDelaySeconds > 0)) {  // also NaN
    // No delay still gives waiting events one turn.
    if (pDoEvents) loop.yield();
    return;
  }
  const double start = PASSED();
  // Beyond about 30 years the monotonic bound is of no interest; keeps the deadline in range.
  const double bound = std::min(pDelaySeconds, 1e9);
  // The cap of 1e9 seconds is 1e18 nanoseconds, which fits a 64-bit count.
  const Steady::time_point deadline =
      Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(bound));
  // Follows the runtime clock, while the deadline follows the monotonic one; whichever is reached
  // first ends the wait.
  auto done = [&] { return PASSED() - start >= pDelaySeconds; };
  if (pDoEvents) {
    loop.waitUntilTrue(done, deadline);
    return;
  }
  while (!done()) {
    const Steady::time_point now = Steady::now();
    if (now >= deadline) return;
    // Sleeps no longer than one slice, so a jump of the runtime clock is noticed at the next
    // round.
    std::this_thread::sleep_for(std::min<Steady::duration>(deadline - now, EventLoop::kSlice));
  }
}

void cls_Time::DELAY(int16_t pMilli) {
  // Static, so all threads and objects share one binding.
  static NativeFunction<ZrvPortDelayFn> portDelay{ZRV_PORT_LIBRARY, "Port_Delay"};
  portDelay(pMilli);
}

std::string cls_Time::formatTime(double serial, const std::string& format, const std::string& am,
                                 const std::string& pm) {
  const datetime::Parts p = datetime::toParts(Date{serial});
  auto two = [](int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
  };
  std::string out;
  for (size_t i = 0; i < format.size();) {
    const char c = format[i];
    // Length of the run of equal characters. A token longer than two counts as two: HHH writes the
    // same as HH.
    size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    switch (c) {
      case 'h': {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        out += run >= 2 ? two(h12) : std::to_string(h12);
        break;
      }
      case 'H': out += run >= 2 ? two(p.hour) : std::to_string(p.hour); break;
      case 'm': out += run >= 2 ? two(p.minute) : std::to_string(p.minute); break;
      case 's': out += run >= 2 ? two(p.second) : std::to_string(p.second); break;
      case 't': {
        const std::string& mark = p.hour < 12 ? am : pm;
        // A single t takes the first character of the mark; an empty mark adds nothing.
        out += run >= 2 ? mark : mark.substr(0, 1);
        break;
      }
      case '"':
      case '\'': {
        // Without a closing quote the rest of the format is literal. The index is moved here, so
        // continue skips the step by run, which would be wrong for two adjacent quotes.
        const size_t close = format.find(c, i + 1);
        const size_t end = close == std::string::npos ? format.size() : close;
        out.append(format, i + 1, end - i - 1);
        i = close == std::string::npos ? format.size() : close + 1;
        continue;
      }
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

std::string cls_Time::CURTIME() {
  // Shown to the second: the fraction is cut, so the text never runs ahead of the clock.
  const double serial = clock::now().serial;
  const double day = std::floor(serial);
  // Within a microsecond of midnight this can reach 86400, a serial of 1.0, which formats as the
  // midnight that follows.
  const double seconds = std::floor((serial - day) * 86400.0 + 1e-6);
  const LocaleSettings& loc = locale::current();
  return formatTime(seconds / 86400.0, loc.longTime, loc.am, loc.pm);
}

Ref<cls_TimeTDC> cls_Time::TDC() { return mdl_Global::hTDC(); }

namespace mdl_Global {
Ref<cls_Time> hTime() { return Services::get<cls_Time>("TIME"); }
}  // namespace mdl_Global

}  // namespace zrv::stavik
