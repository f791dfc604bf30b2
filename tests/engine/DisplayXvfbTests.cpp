// The display server through the SDL back end on a private Xvfb server: the picture on the X
// screen, keys and a click from xdotool read back, the pointer moved by MOUSE.SET, and windowed
// and full-screen screenshots. The scenario runs in a child process and takes the server's window
// down itself (its destruction would end the child).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/display/Server.h"
#include "platform/EventLoop.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/Surface.h"
#include "platform/window/Backend.h"
#include "platform/window/Constants.h"
#include "platform/window/User.h"
#include "tests/support/Xvfb.h"

// Last: Xlib's macros.
#include "tests/support/XScreen.h"

namespace zrv::nerrix {
namespace {

using namespace zrv::user;

int fail(const char* what) {
  std::fprintf(stderr, "engine xvfb scenario: %s\n", what);
  return 1;
}

// The X screen's pixels of a rectangle, also written as PNG for a look.
std::shared_ptr<draw::Surface> shoot(int x, int y, int w, int h, const char* name) {
  const auto grabbed = zrv::test::grabScreen(x, y, w, h);
  if (!grabbed) return nullptr;
  auto shot = draw::Surface::create(w, h);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx)
      shot->setPixel(xx, yy, static_cast<draw::Pixel>(grabbed->pixels[static_cast<size_t>(yy * w + xx)] & 0xFFFFFF));
  std::filesystem::path out = std::filesystem::temp_directory_path() / name;
  if (const char* dir = std::getenv("ZRV_SCREENSHOT_DIR")) out = std::filesystem::path(dir) / name;
  draw::writePng(*shot, out.string());
  return shot;
}

// The source pixel under an output pixel's centre, in SDL's 16.16 steps.
int under(int at, int size, int toSize) {
  const int64_t step = (int64_t{size} << 16) / toSize;
  return static_cast<int>((step / 2 + at * step) >> 16);
}

uint32_t pattern(int x, int y) { return (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | 0x40u; }

int run(const std::string& what) {
  std::string cmd = std::string(test::kXdotoolProgram) + " " + what + " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

int scenario() {
  if (!useBackend("sdl")) return fail("the SDL back end did not start");
  QZSERVER& s = vServer;
  // Earlier tests of this process may have set the server up: SETUP adds the frame and the style
  // bits to these fields, so they start from the defaults again.
  s.windowWidth = 800;
  s.windowHeight = 600;
  s.windowStyle = WS_VISIBLE;
  s.fullScreen = false;
  s.className = "ZrvEngineXvfb";
  s.screen.width = 400;
  s.screen.height = 300;
  s.SETUP(0);
  if (!s.window) return fail("no window");
  auto paint = [&] {
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) s.screen.longData[y * 400 + x] = 0xFF000000u | pattern(x, y);
  };
  paint();
  s.RENDER();
  EventLoop& loop = EventLoop::current();
  POINT o{0, 0};
  ClientToScreen(s.window, &o);
  // The X server shows the frame once the host window is up and painted: look until it does.
  auto shows = [&](int x0, int y0, int w, int h, int outW, int outH, const char* name) {
    return loop.waitForTrue([&] {
      s.DOEVENTS();
      auto shot = shoot(x0, y0, w, h, name);
      if (!shot) return false;
      for (auto [cx, cy] : {std::pair{0, 0}, {w - 1, h - 1}, {w / 2 + 1, 17}, {123, h / 2 + 6}}) {
        if (shot->pixel(cx, cy) != pattern(under(cx, 400, outW), under(cy, 300, outH))) return false;
      }
      return true;
    }, std::chrono::seconds(10));
  };
  if (!shows(o.x, o.y, 800, 600, 800, 600, "zrv-engine-windowed.png")) return fail("the X screen shows another picture");
  // A key and a click from another X client.
  run("mousemove " + std::to_string(o.x + 400) + " " + std::to_string(o.y + 300) + " key a click 1");
  if (!loop.waitForTrue([&] {
        s.DOEVENTS();
        return s.keyboard.lastKey == 'A' && s.mouse.x == 200 && s.mouse.y == 150;
      }, std::chrono::seconds(10))) {
    return fail("the key or the click did not arrive");
  }
  s.mouse.SET(321, 123);
  loop.waitFor(std::chrono::milliseconds(200));
  ::Display* d = XOpenDisplay(nullptr);
  ::Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
  XCloseDisplay(d);
  if (rx != 321 || ry != 123) return fail("MOUSE.SET did not move the X pointer");
  // Full screen: the picture fills the 1024 x 768 screen, aspect kept (400 x 300 fits exactly).
  input::keyDown(VK_NUMLOCK);
  input::keyUp(VK_NUMLOCK);
  // Two buffers now: each frame is drawn into the one RENDER handed back.
  paint();
  s.RENDER();
  paint();
  s.RENDER();
  if (!shows(0, 0, 1024, 768, 1024, 768, "zrv-engine-fullscreen.png")) return fail("full screen shows another picture");
  SetWindowLongA(s.window, GWL_WNDPROC, defWindowProc());
  DestroyWindow(s.window);
  useBackend("headless");
  return 0;
}

TEST(EngineXvfb, PictureKeysClickPointerAndScreenshots) {
  if (!test::XvfbServer::installed() || access(test::kXdotoolProgram, X_OK) != 0) GTEST_SKIP() << "Xvfb or xdotool missing";
  test::XvfbServer server("1024x768x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, scenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::nerrix
