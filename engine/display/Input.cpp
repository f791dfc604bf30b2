/*
 * Implements the copying of the key table, the mouse hit tests and the clock behind the stopwatch
 * and the delay. Time comes from a millisecond tick count, and PASSED is the difference between
 * NOW and the start that CLEAR recorded. DELAY prefers the replaceable sleep function and falls
 * back to the thread's own sleep.
 */
#include "engine/display/Input.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/Clock.h"
#include "platform/window/User.h"

namespace zrv::nerrix {

namespace {

// The tick count when the library was loaded: NOW counts from there.
const uint64_t gStartTick = clock::tickCount64();

// The static inside the function is built on first use, so start-up code in other files can
// already set it.
std::function<void(uint32_t)>& sleeper() {
  static std::function<void(uint32_t)> s;
  return s;
}

}  // namespace

KEYBOARD::KEYBOARD() : keys(new unsigned char[kKeyCount]()) {}

KEYBOARD::~KEYBOARD() { delete[] keys; }

KEYBOARD::KEYBOARD(const KEYBOARD& other)
    : keys(new unsigned char[kKeyCount]), lastKey(other.lastKey), currentKey(other.currentKey) {
  std::memcpy(keys, other.keys, kKeyCount);
}

KEYBOARD& KEYBOARD::operator=(const KEYBOARD& other) {
  // memcpy must not copy a table onto itself. Both tables have kKeyCount bytes, so nothing is
  // reallocated.
  if (this != &other) {
    std::memcpy(keys, other.keys, kKeyCount);
    lastKey = other.lastKey;
    currentKey = other.currentKey;
  }
  return *this;
}

// Both edges belong to the rectangle: x1 = 10 and x2 = 20 cover 11 positions.
bool MOUSE::OVER(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

bool MOUSE::DOWN(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  return buttons != 0 && OVER(x1, y1, x2, y2);
}

enm_ReturnCode MOUSE::RANGE(int32_t, int32_t, int32_t, int32_t) { return ID_Return_Done; }

enm_ReturnCode MOUSE::SET(int32_t px, int32_t py) {
  user::SetCursorPos(px, py);
  return ID_Return_Done;
}

double TIME::NOW() { return static_cast<double>(static_cast<int64_t>(clock::tickCount64() - gStartTick)) / 1000.0; }

void TIME::CLEAR() { start = NOW(); }

double TIME::PASSED() const { return NOW() - start; }

void TIME::DELAY(double seconds) {
  double ms = seconds * 1000.0;
  // Negative, not-a-number and beyond the 32-bit sleep time: no near-endless sleep.
  if (!(ms >= 0.0)) return;
  // The cap comes before the cast, because converting a double beyond the uint32_t range is
  // undefined.
  auto count = static_cast<uint32_t>(std::min(ms, 4294967295.0));
  if (sleeper()) {
    sleeper()(count);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(count));
}

void setDelaySleeper(std::function<void(uint32_t)> s) { sleeper() = std::move(s); }

}  // namespace zrv::nerrix
