// The display server's picture through the SDL back end under SDL's dummy video driver, read back
// from the window's renderer, against the picture the headless back end put into the window's
// pixels. The scenario runs in a child process, which takes the server's window down itself (its
// destruction would end the process).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "engine/display/Server.h"
#include "platform/window/Backend.h"
#include "platform/window/Constants.h"
#include "platform/window/User.h"
#include "platform/window/WindowCore.h"

namespace zrv::nerrix {
namespace {

using namespace zrv::user;

int fail(const char* what) {
  std::fprintf(stderr, "engine dummy-video scenario: %s\n", what);
  return 1;
}

// The renderer SDL made for the window the back end shows (the only window with one).
SDL_Renderer* pictureRenderer() {
  for (Uint32 id = 1; id < 256; ++id) {
    if (SDL_Window* w = SDL_GetWindowFromID(id)) {
      if (SDL_Renderer* r = SDL_GetRenderer(w)) return r;
    }
  }
  return nullptr;
}

// `screen` x `screen` stretched into an 800 x 600 client area, first headless, then on SDL.
int scenario(int screenWidth, int screenHeight) {
  QZSERVER& s = vServer;
  s.windowWidth = 800;
  s.windowHeight = 600;
  s.windowStyle = WS_VISIBLE;
  s.fullScreen = false;
  s.className = "ZrvEngineDummyVideo";
  s.screen.width = screenWidth;
  s.screen.height = screenHeight;
  s.SETUP(0);
  if (!s.window) return fail("no window");
  for (int y = 0; y < screenHeight; ++y)
    for (int x = 0; x < screenWidth; ++x)
      s.screen.longData[y * screenWidth + x] = 0xFF000000u | uint32_t(x * 7 & 0xFF) << 16 | uint32_t(y * 5 & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
  s.RENDER();
  RECT wr{};
  GetWindowRect(s.window, &wr);
  POINT o{0, 0};
  ClientToScreen(s.window, &o);
  const int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
  std::vector<uint32_t> headless(static_cast<size_t>(ww * wh));
  if (!core::copyWindowPixels(s.window, headless.data(), ww * 4, ww, wh, true)) return fail("no window pixels");

  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  const bool started = useBackend("sdl");
  ::unsetenv("SDL_VIDEODRIVER");
  if (!started) return fail("the SDL back end did not start under the dummy driver");
  // Shown again, the window gets its SDL window; the next frame goes through the renderer.
  ShowWindow(s.window, SW_HIDE);
  ShowWindow(s.window, SW_SHOW);
  s.RENDER();
  SDL_Renderer* r = pictureRenderer();
  if (!r) return fail("no renderer on the SDL window");
  const int cx = o.x - wr.left, cy = o.y - wr.top;
  const SDL_Rect client{cx, cy, 800, 600};
  std::vector<uint32_t> shown(800 * 600);
  if (SDL_RenderReadPixels(r, &client, SDL_PIXELFORMAT_RGB888, shown.data(), 800 * 4) != 0) return fail("no read-back");
  int differ = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const uint32_t want = headless[static_cast<size_t>((cy + y) * ww + cx + x)] & 0xFFFFFFu;
      const uint32_t got = shown[static_cast<size_t>(y * 800 + x)] & 0xFFFFFFu;
      if (want != got && differ++ == 0) std::fprintf(stderr, "first difference at %d,%d: %06x, headless %06x\n", x, y, got, want);
    }
  }
  if (differ) return fail("the frames differ");
  // Full screen (NumLock) is a pop-up covering the monitor, which SDL shows full screen; back in
  // a window it is an ordinary window again.
  SDL_Window* shownWindow = SDL_RenderGetWindow(r);
  if (!shownWindow) return fail("no SDL window");
  auto fullScreenShown = [&] {
    return (SDL_GetWindowFlags(shownWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  };
  if (fullScreenShown()) return fail("the window starts full screen");
  input::keyDown(VK_NUMLOCK);
  input::keyUp(VK_NUMLOCK);
  s.DOEVENTS();
  if (!s.fullScreen || !fullScreenShown()) return fail("the monitor-sized pop-up is not shown full screen");
  input::keyDown(VK_NUMLOCK);
  input::keyUp(VK_NUMLOCK);
  s.DOEVENTS();
  if (s.fullScreen || fullScreenShown()) return fail("the window stays full screen");
  SetWindowLongA(s.window, GWL_WNDPROC, defWindowProc());
  DestroyWindow(s.window);
  useBackend("headless");
  return 0;
}

int inChild(int screenWidth, int screenHeight) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(scenario(screenWidth, screenHeight));
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EngineDummyVideo, RendererFrameEqualsTheHeadlessOne) {
  // An exact double size, and a size that does not divide the client area.
  for (auto [w, h] : {std::pair{400, 300}, std::pair{300, 220}}) {
    const int result = inChild(w, h);
    ASSERT_NE(result, -1) << "the scenario crashed at " << w << " x " << h;
    EXPECT_EQ(result, 0) << w << " x " << h << ": see the scenario's message above";
  }
}

}  // namespace
}  // namespace zrv::nerrix
