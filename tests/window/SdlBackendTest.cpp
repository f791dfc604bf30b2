// The SDL2 back end under a private Xvfb server: a window shown and clicked with xdotool, the
// click read back as a message; a two-monitor layout read. Skipped when Xvfb is not installed.
// The scenario runs in a child process, so SDL and Xlib state (and their allocations) end with it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/window/Backend.h"
#include "tests/window/WindowFixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

extern char** environ;

namespace zrv::user::testing {
namespace {

const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kXdotool = "/usr/bin/xdotool";

pid_t spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Starts Xvfb with one 3200x1080 screen; the display number comes back through -displayfd once
// the server is ready.
pid_t startXvfb(std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  posix_spawn_file_actions_adddup2(&actions, devnull, 2);
  pid_t pid = spawn({kXvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "3200x1080x24", "-noreset", "-nolisten", "tcp"},
                    &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(devnull);
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (pid > 0 && poll(&p, 1, 15000) == 1) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) {
    if (pid > 0) kill(pid, SIGTERM);
    return -1;
  }
  display = ":" + number;
  return pid;
}

int fail(const char* what) {
  std::fprintf(stderr, "sdl scenario: %s\n", what);
  return 1;
}

std::vector<Logged> gClicks;

// Splits the screen into two RandR 1.5 monitors: 1920x1080 (primary, on the screen's output)
// and 1280x1024 to its right.
bool splitScreen() {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  ::Window root = DefaultRootWindow(d);
  XRRScreenResources* res = XRRGetScreenResources(d, root);
  if (!res || res->noutput < 1) return false;
  XRRMonitorInfo* a = XRRAllocateMonitor(d, 1);
  a->name = XInternAtom(d, "ZRV-A", False);
  a->primary = True;
  a->x = 0;
  a->y = 0;
  a->width = 1920;
  a->height = 1080;
  a->mwidth = 508;
  a->mheight = 286;
  a->outputs[0] = res->outputs[0];
  XRRSetMonitor(d, root, a);
  XRRMonitorInfo* b = XRRAllocateMonitor(d, 0);
  b->name = XInternAtom(d, "ZRV-B", False);
  b->x = 1920;
  b->y = 0;
  b->width = 1280;
  b->height = 1024;
  b->mwidth = 338;
  b->mheight = 270;
  XRRSetMonitor(d, root, b);
  XSync(d, False);
  XFree(a);
  XFree(b);
  XRRFreeScreenResources(res);
  XCloseDisplay(d);
  return true;
}

int scenario() {
  if (!splitScreen()) return fail("RandR monitors could not be set");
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
  pid_t xd = spawn({kXdotool, "mousemove", "150", "170", "click", "1"});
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
  if (access(kXvfb, X_OK) != 0 || access(kXdotool, X_OK) != 0) GTEST_SKIP() << "Xvfb or xdotool missing";
  std::string display;
  pid_t server = startXvfb(display);
  ASSERT_GT(server, 0) << "Xvfb did not start";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    _exit(scenario());
  }
  int status = 0;
  waitpid(child, &status, 0);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the scenario crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::user::testing
