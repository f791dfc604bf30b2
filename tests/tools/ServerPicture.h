// A window as the X server shows it, written to a PNG file: for the tools' windows run through the
// SDL back end under Xvfb. Include it last, in files built outside the unity batches (Xlib's macros).
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/draw/PngWriter.h"
#include "platform/window/User.h"
#include "tests/support/XScreen.h"

namespace zrv::test {

// Runs the thread's loop for a while, so the back end presents what was painted.
inline void presentFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) EventLoop::current().waitFor(std::chrono::milliseconds(20));
}

// The window's rectangle of the server's screen as PNG; false when the server gave no picture or
// the picture is one colour (nothing was shown).
inline bool pictureFromServer(user::HWND window, const std::string& pngPath) {
  gdi::RECT area{};
  user::GetWindowRect(window, &area);
  const auto shot = grabScreen(area.left, area.top, area.right - area.left, area.bottom - area.top);
  if (!shot) return false;
  const std::vector<uint8_t> png = draw::encodePng(*shot);
  std::ofstream(pngPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  for (uint32_t p : shot->pixels) {
    if (p != shot->pixels.front()) return true;
  }
  return false;
}

}  // namespace zrv::test
