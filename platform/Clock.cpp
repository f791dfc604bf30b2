/*
 * Answers time queries from a replaceable source, falling back to the host's clocks for each
 * function the source leaves empty. Date, time of day and now() share one reading path; tick
 * counts use a separate, steady one.
 */
#include "platform/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "platform/DateTime.h"

namespace zrv::clock {
namespace {

Date hostNow() {
  using namespace std::chrono;
  auto tp = system_clock::now();
  std::time_t t = system_clock::to_time_t(tp);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto ms = duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000;
  datetime::Parts p;
  p.year = tm.tm_year + 1900;
  p.month = tm.tm_mon + 1;
  p.day = tm.tm_mday;
  p.hour = tm.tm_hour;
  p.minute = tm.tm_min;
  // A leap second reported as 60 is folded into 59.
  p.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  p.millisecond = static_cast<int>(ms < 0 ? 0 : ms);
  return datetime::fromParts(p).value_or(Date{});
}

uint64_t hostTicks() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::mutex gMutex;
Source gSource;  // guarded by gMutex; empty members mean the host's

}  // namespace

Date now() {
  std::function<Date()> f;
  {
    std::lock_guard lock(gMutex);
    // Copied under the lock and called after it, so a source may itself call setSource without
    // deadlock.
    f = gSource.now;
  }
  return f ? f() : hostNow();
}

Date today() { return Date{std::floor(now().serial)}; }

double timer() {
  Date d = now();
  double frac = d.serial - std::trunc(d.serial);
  // The sign is dropped because only the fraction counts: 2.75 gives 64800, and -1.25 gives 21600.
  return std::fabs(frac) * 86400.0;
}

uint64_t tickCount64() {
  std::function<uint64_t()> f;
  {
    std::lock_guard lock(gMutex);
    f = gSource.ticks;
  }
  return f ? f() : hostTicks();
}

// Keeps the low 32 bits, so 4294967296 becomes 0.
uint32_t tickCount() { return static_cast<uint32_t>(tickCount64()); }

void setSource(Source source) {
  std::lock_guard lock(gMutex);
  gSource = std::move(source);
}

void resetSource() { setSource(Source{}); }

}  // namespace zrv::clock
