// Layered windows: top-level windows with WS_EX_LAYERED that the screen composes over what lies
// below them, either from their own painting with a constant alpha and/or a colour key
// (SetLayeredWindowAttributes) or from a bitmap with per-pixel alpha (UpdateLayeredWindow).
//
// Composition rules (exact, so headless pixels can be checked):
//   constant alpha a:   out = (src * a + dst * (255 - a) + 127) / 255 per channel;
//   colour key:         pixels of the key colour are not drawn (the screen below shows);
//   per-pixel alpha:    the bitmap is premultiplied (as the platform requires): with the constant
//                       alpha c, s' = (s * c + 127) / 255 for the colours and the alpha A, then
//                       out = s' + (dst * (255 - A') + 127) / 255.
// Points where nothing of the window is drawn (colour key, alpha 0) are not hit by the mouse.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw/Region.h"
#include "platform/draw/Surface.h"
#include "platform/window/User.h"

namespace zrv::user::core {

// Composes a layered window's pixels onto the screen inside clip (screen surface coordinates),
// the window's top-left corner at origin; false when the window is not layered (the caller then
// copies its frame buffer).
bool composeLayered(HWND h, draw::Surface& screen, const draw::Region& clip, POINT origin,
                    const draw::Surface& framePixels);
// Whether a screen point inside a layered window's rectangle shows any of it (true for windows
// that are not layered).
bool layeredHit(HWND h, POINT screenPoint);
// What a back end can show of a layered window: a whole-window opacity (255 when none) and the
// window's opaque parts as rectangles in window coordinates (empty when all of it shows).
struct LayeredLook {
  bool layered = false;
  uint8_t opacity = 255;
  std::vector<RECT> visible;
  bool shaped = false;
};
LayeredLook layeredLook(HWND h);
// The bitmap UpdateLayeredWindow gave (what the window shows in place of its painting), or null.
std::shared_ptr<draw::Surface> layeredBitmap(HWND h);
// The window is gone or no longer layered.
void forgetLayered(HWND h);
void resetLayered();

}  // namespace zrv::user::core
