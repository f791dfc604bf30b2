// A rectangle of the X server's screen (the one DISPLAY names), for tests that run windows through
// the SDL back end under Xvfb. Include it last: Xlib's macros clash with the project's names.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <optional>

#include "platform/draw/Image.h"

namespace zrv::test {

// The screen's pixels from (x, y), w by h, opaque; nothing when there is no server, no picture or
// an empty rectangle.
inline std::optional<draw::Image> grabScreen(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return std::nullopt;
  ::Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return std::nullopt;
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                          ZPixmap);
  if (img == nullptr) {
    XCloseDisplay(d);
    return std::nullopt;
  }
  draw::Image shot;
  shot.width = w;
  shot.height = h;
  shot.pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx)
      shot.pixels.push_back(0xFF000000u | static_cast<uint32_t>(XGetPixel(img, xx, yy) & 0xFFFFFFu));
  XDestroyImage(img);
  XCloseDisplay(d);
  return shot;
}

}  // namespace zrv::test
