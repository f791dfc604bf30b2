// Splits an X server's screen into two RandR 1.5 monitors side by side, the left one primary and
// on the screen's output. Only for tests that link X11 and Xrandr.
// Include it after every other header: Xlib defines macros (None, Bool, Status) that others use as names.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace zrv::test {

struct MonitorSize {
  int width, height;      // pixels
  int mwidth, mheight;    // millimetres
};

// Sets the two monitors on the server of `d` (the connection stays the caller's); false when the
// server has no output to put them on. A server that resets when its last client leaves forgets
// them, so keep a connection open for as long as they are wanted.
inline bool splitIntoMonitors(::Display* d, MonitorSize left, MonitorSize right) {
  ::Window root = DefaultRootWindow(d);
  XRRScreenResources* res = XRRGetScreenResources(d, root);
  if (!res) return false;
  if (res->noutput < 1) {
    XRRFreeScreenResources(res);
    return false;
  }
  XRRMonitorInfo* a = XRRAllocateMonitor(d, 1);
  a->name = XInternAtom(d, "ZRV-LEFT", False);
  a->primary = True;
  a->x = 0;
  a->y = 0;
  a->width = left.width;
  a->height = left.height;
  a->mwidth = left.mwidth;
  a->mheight = left.mheight;
  a->outputs[0] = res->outputs[0];
  XRRSetMonitor(d, root, a);
  XRRMonitorInfo* b = XRRAllocateMonitor(d, 0);
  b->name = XInternAtom(d, "ZRV-RIGHT", False);
  b->x = left.width;
  b->y = 0;
  b->width = right.width;
  b->height = right.height;
  b->mwidth = right.mwidth;
  b->mheight = right.mheight;
  XRRSetMonitor(d, root, b);
  XSync(d, False);
  XFree(a);
  XFree(b);
  XRRFreeScreenResources(res);
  return true;
}

// The same on a connection of its own, closed again (for servers started with -noreset).
inline bool splitIntoMonitors(MonitorSize left, MonitorSize right) {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const bool done = splitIntoMonitors(d, left, right);
  XCloseDisplay(d);
  return done;
}

// 1920x1080 (primary) and 1280x1024 to its right.
inline constexpr MonitorSize kFullHd{1920, 1080, 508, 286};
inline constexpr MonitorSize kSxga{1280, 1024, 338, 270};

}  // namespace zrv::test
