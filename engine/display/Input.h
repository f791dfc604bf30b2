// Keyboard and mouse state of the display server and a stopwatch in seconds. The server's window
// procedure writes the keyboard and mouse; programs read the fields directly.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/data/Resource.h"

namespace zrv::nerrix {

class KEYBOARD {
 public:
  static constexpr int32_t kKeyCount = 2000;
  // One byte per virtual-key code: 1 while the key is down.
  unsigned char* keys = nullptr;
  int32_t lastKey = 0;
  // A key pressed since the server's last DOEVENTS began, else 0.
  int32_t currentKey = 0;

  KEYBOARD();
  ~KEYBOARD();
  // A copy gets a table of its own (sharing one would free it twice).
  KEYBOARD(const KEYBOARD& other);
  KEYBOARD& operator=(const KEYBOARD& other);
};

class MOUSE {
 public:
  int32_t x = 0;
  int32_t y = 0;
  int32_t dx = 0;
  int32_t dy = 0;
  // 1 left button, 2 right button, 4 Shift held.
  int32_t buttons = 0;

  bool OVER(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  bool DOWN(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  enm_ReturnCode RANGE(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Moves the system pointer in desktop coordinates; the fields follow with the next mouse message.
  enm_ReturnCode SET(int32_t px, int32_t py);
};

class TIME {
 public:
  double start = 0.0;

  // Seconds since the process started, in whole milliseconds.
  static double NOW();
  void CLEAR();
  double PASSED() const;
  // Sleeps seconds x 1000 milliseconds (truncated); a negative time returns at once.
  static void DELAY(double seconds);
};

// The sleep DELAY uses, in milliseconds; tests put a recorder here (an empty function restores the
// real sleep).
void setDelaySleeper(std::function<void(uint32_t)> sleeper);

}  // namespace zrv::nerrix
