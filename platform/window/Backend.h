// Back ends: where top-level windows appear and where input comes from. The headless one (the
// default) keeps everything in memory and takes input from tests; the SDL2 one shows top-level
// windows as borderless host windows that draw our own frames and feeds real input through the
// thread's event loop. Chosen by the environment variable ZRV_DISPLAY ("headless" or "sdl").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/Clipboard.h"
#include "platform/window/User.h"

namespace zrv::user {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string name() const = 0;
  // A top-level window appeared, changed place or size, disappeared or was destroyed.
  virtual void windowShown(HWND) {}
  virtual void windowPlaced(HWND) {}
  virtual void windowHidden(HWND) {}
  virtual void windowDestroyed(HWND) {}
  // Pixels of a top-level window changed (after a paint pass).
  virtual void windowPainted(HWND) {}
  // A program's own picture for the client rectangle `client` of a top-level window (in window
  // coordinates): `width` x `height` pixels of 0x00RRGGBB, rows `pitch` bytes apart, scaled by
  // nearest sampling into `target` (client coordinates), the rest of the client area black. True
  // when the back end showed it itself; false leaves it to the window's pixels.
  virtual bool present(HWND /*top*/, const uint32_t* /*pixels*/, int /*width*/, int /*height*/, int /*pitch*/,
                       const RECT& /*client*/, const RECT& /*target*/) {
    return false;
  }
  // The program moved or confined the pointer.
  virtual void warpPointer(POINT) {}
  virtual void confinePointer(const RECT*) {}
  // The pointer shape changed (a cursor number of LoadCursor, IDC_ARROW ...).
  virtual void pointerShape(HCURSOR) {}
  // The monitors the host reports, when it has any.
  virtual std::optional<std::vector<MonitorLayout>> monitors() { return std::nullopt; }
  // The program's clipboard changed to what it now holds (maybe nothing): a back end with a host
  // clipboard offers it to other programs.
  virtual void clipboardChanged(const clipboard::Data&) {}
  // The host clipboard's contents while another program owns it (its picture only when asked
  // for); nothing while the program's own data is current or there is no host clipboard.
  virtual std::optional<clipboard::Data> hostClipboard(bool /*withPicture*/) { return std::nullopt; }
};

// The back end in use; chosen from ZRV_DISPLAY on first use.
Backend& backend();
// Switches the back end ("headless" or "sdl"); false (and headless) when it cannot start. For
// tests and programs that choose for themselves; windows shown before keep no host window.
bool useBackend(const std::string& name);

// Made by the SDL back end's file; null when SDL cannot start a video driver. The driver is x11,
// or SDL's dummy driver (no host windows to see, no input) when SDL_VIDEODRIVER is "dummy".
std::unique_ptr<Backend> makeSdlBackend();

}  // namespace zrv::user
