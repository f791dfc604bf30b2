// The SDL2 back end under a private Xvfb server: a window shown and clicked with xdotool, the
// click read back as a message; a two-monitor layout read. Skipped when Xvfb is not installed.
// The scenario runs in a child process, so SDL and Xlib state (and their allocations) end with it.
#include <cstdio>
#include <string>

#include "platform/window/Backend.h"
#include "tests/support/Xvfb.h"
#include "tests/window/WindowFixture.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include "tests/support/XvfbMonitors.h"

namespace zrv::user::testing {
namespace {

using test::kXdotoolProgram;
using test::spawnProgram;

int fail(const char* what) {
  std::fprintf(stderr, "sdl scenario: %s\n", what);
  return 1;
}

std::vector<Logged> gClicks;


int scenario() {
  if (!test::splitIntoMonitors(test::kFullHd, test::kSxga)) return fail("RandR monitors could not be set");
  if (!useBackend("sdl")) return fail("the SDL back end did not start");
  if (GetSystemMetrics(SM_CMONITORS) != 2) return fail("not two monitors");
  HMONITOR second = MonitorFromPoint(POINT{2000, 500}, MONITOR_DEFAULTTONULL);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoA(second, &mi) || mi.rcMonitor.left != 1920 || mi.rcMonitor.right != 3200 ||
      mi.rcMonitor.bottom != 1024 || (mi.dwFlags & MONITORINFOF_PRIMARY)) {
    return fail("the second monitor's rectangle is wrong");
  }
  if (GetSystemMetrics(SM_CXVIRTUALSCREEN) != 3200) return fail("virtual screen width");

  WNDCLASSA wc{};
  wc.lpszClassName = "ZrvSdlTest";
  wc.lpfnWndProc = makeWindowProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_LBUTTONDOWN) gClicks.push_back(Logged{h, m, w, l});
    return DefWindowProcA(h, m, w, l);
  });
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "ZrvSdlTest", "SDL", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150, 0, 0, 0, 0);
  if (!h) return fail("no window");
  EventLoop& loop = EventLoop::current();
  loop.waitFor(std::chrono::milliseconds(500));
  // The host window shows our frame: its corner pixel is the raised edge's light colour.
  {
    ::Display* d = XOpenDisplay(nullptr);
    if (!d) return fail("no display for the pixel check");
    XImage* img = XGetImage(d, DefaultRootWindow(d), 100, 100, 10, 10, AllPlanes, ZPixmap);
    unsigned long corner = img ? XGetPixel(img, 0, 0) & 0xFFFFFF : 0;
    if (img) XDestroyImage(img);
    XCloseDisplay(d);
    DWORD light = GetSysColor(COLOR_3DLIGHT);
    unsigned long expected = ((light & 0xFF) << 16) | (light & 0xFF00) | ((light >> 16) & 0xFF);
    if (corner != expected) return fail("the host window does not show the frame");
  }
  pid_t xd = spawnProgram({kXdotoolProgram, "mousemove", "150", "170", "click", "1"});
  // The client area starts after the sizing frame and the caption.
  const int clientX = 150 - 100 - GetSystemMetrics(SM_CXFRAME);
  const int clientY = 170 - 100 - GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION);
  if (xd <= 0) return fail("xdotool did not start");
  int status = 0;
  waitpid(xd, &status, 0);
  if (!loop.waitForTrue([] { return !gClicks.empty(); }, std::chrono::seconds(10))) return fail("no click arrived");
  if (gClicks[0].hwnd != h || GET_X_LPARAM(gClicks[0].l) != clientX || GET_Y_LPARAM(gClicks[0].l) != clientY) {
    return fail("the click arrived at the wrong place");
  }
  POINT p{};
  GetCursorPos(&p);
  if (p.x != 150 || p.y != 170) return fail("pointer position");
  DestroyWindow(h);
  useBackend("headless");
  return 0;
}

TEST(SdlBackend, WindowShownClickedAndTwoMonitorsReadUnderXvfb) {
  if (!test::XvfbServer::installed() || access(kXdotoolProgram, X_OK) != 0) GTEST_SKIP() << "Xvfb or xdotool missing";
  test::XvfbServer server("3200x1080x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, scenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::user::testing
