// The SDL2 back end under a private Xvfb server: a window shown and clicked with xdotool, the
// click read back as a message; a two-monitor layout read. Skipped when Xvfb is not installed.
// The scenario runs in a child process, so SDL and Xlib state (and their allocations) end with it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/draw/PngWriter.h"
#include "platform/draw/Surface.h"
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

// A layered window over another through the SDL back end: its colour key becomes the host
// window's shape, so the window below shows through on the X screen; the screen is saved as PNG.
int layeredScenario() {
  if (!useBackend("sdl")) return fail("the SDL back end did not start");
  auto filledClass = [](const char* name, gdi::COLORREF c) {
    WNDCLASSA wc{};
    wc.lpszClassName = name;
    wc.hbrBackground = gdi::CreateSolidBrush(c);
    RegisterClassA(&wc);
  };
  filledClass("ZrvSdlBack", gdi::RGB(0, 0, 255));
  filledClass("ZrvSdlGlass", gdi::RGB(255, 0, 0));
  HWND back = CreateWindowExA(0, "ZrvSdlBack", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, 0, 0, 0, 0);
  HWND front = CreateWindowExA(WS_EX_LAYERED, "ZrvSdlGlass", "", WS_POPUP | WS_VISIBLE, 200, 200, 200, 200, 0, 0, 0, 0);
  if (!back || !front) return fail("no windows");
  if (!SetLayeredWindowAttributes(front, gdi::RGB(255, 0, 0), 0, LWA_COLORKEY)) return fail("attributes");
  HDC dc = GetDC(front);
  gdi::HBRUSH green = gdi::CreateSolidBrush(gdi::RGB(0, 255, 0));
  gdi::RECT box{40, 40, 60, 60};
  gdi::FillRect(dc, &box, green);
  gdi::DeleteObject(green);
  ReleaseDC(front, dc);
  EventLoop::current().waitFor(std::chrono::milliseconds(500));
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return fail("no display for the pixel check");
  XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, 500, 500, AllPlanes, ZPixmap);
  if (!img) return fail("no screen image");
  auto shot = draw::Surface::create(500, 500);
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 500; ++x) shot->setPixel(x, y, static_cast<draw::Pixel>(XGetPixel(img, x, y) & 0xFFFFFF));
  XDestroyImage(img);
  XCloseDisplay(d);
  std::filesystem::path out = std::filesystem::temp_directory_path() / "zrv-window-layered-sdl.png";
  if (const char* dir = std::getenv("ZRV_SCREENSHOT_DIR")) out = std::filesystem::path(dir) / "zrv-window-layered-sdl.png";
  if (!draw::writePng(*shot, out.string())) return fail("the screenshot was not written");
  if (shot->pixel(220, 220) != 0x0000FFu) return fail("the key colour does not let the window below show");
  if (shot->pixel(250, 250) != 0x00FF00u) return fail("the square drawn on the layered window is missing");
  if (shot->pixel(150, 150) != 0x0000FFu) return fail("the window below is missing");
  DestroyWindow(front);
  DestroyWindow(back);
  useBackend("headless");
  return 0;
}

TEST(SdlBackend, LayeredWindowWithAColourKeyIsShapedUnderXvfb) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1024x768x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, layeredScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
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
