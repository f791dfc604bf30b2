// The monitor list on a real X server through the SDL back end: two RandR monitors side by side,
// listed, numbered and looked up as the layer reports them. Runs only with ZRV_DISPLAY=sdl, under
// an X server wide enough for both, for instance:
//   ZRV_DISPLAY=sdl xvfb-run -a -s "-screen 0 2304x1024x24" \
//     build/ci/bin/classlib_system_tests --gtest_filter='MonitorsOnTheHost.*'
// The scenario runs in a child process, so SDL's and Xlib's state (and allocations) end with it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "classlib/system/cls_APIGUIMonitors.h"
#include "platform/window/Backend.h"
#include "platform/window/User.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include "tests/support/XvfbMonitors.h"

namespace zrv::stavik {
namespace {

int hostFail(const char* what) {
  std::fprintf(stderr, "monitor scenario: %s\n", what);
  return 1;
}

// 1024 x 768 (primary, on the screen's output) and 1280 x 1024 to its right. The connection stays
// open for the scenario: a server that resets when its last client leaves (as xvfb-run starts it)
// would forget the monitors.
::Display* splitHostScreen() {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  if (!test::splitIntoMonitors(d, {1024, 768, 270, 203}, test::kSxga)) {
    XCloseDisplay(d);
    return nullptr;
  }
  return d;
}

int hostScenario() {
  ::Display* server = splitHostScreen();
  if (server == nullptr) return hostFail("RandR monitors could not be set");
  if (!user::useBackend("sdl")) return hostFail("the SDL back end did not start");
  if (user::GetSystemMetrics(user::SM_CMONITORS) != 2) {
    std::fprintf(stderr, "monitors: %d\n", user::GetSystemMetrics(user::SM_CMONITORS));
    for (const auto& m : user::monitorLayout())
      std::fprintf(stderr, "  %d,%d-%d,%d\n", static_cast<int>(m.bounds.left), static_cast<int>(m.bounds.top),
                   static_cast<int>(m.bounds.right), static_cast<int>(m.bounds.bottom));
    return hostFail("the layer does not see two monitors");
  }
  auto list = make<cls_APIGUIMonitors>();
  if (list->count() != 2) return hostFail("the list does not hold two monitors");
  auto left = list->MONITOR(1);
  auto right = list->MONITOR(2);
  std::printf("monitor 1: %s %g,%g-%g,%g; monitor 2: %s %g,%g-%g,%g\n", left->DEVICENAME().c_str(), left->LEFT(),
              left->TOP(), left->RIGHT(), left->BOTTOM(), right->DEVICENAME().c_str(), right->LEFT(), right->TOP(),
              right->RIGHT(), right->BOTTOM());
  if (left->LEFT() != 0 || left->RIGHT() != 1024 || left->BOTTOM() != 768) return hostFail("first monitor's rectangle");
  if (right->LEFT() != 1024 || right->RIGHT() != 2304 || right->BOTTOM() != 1024)
    return hostFail("second monitor's rectangle");
  if (left->DEVICENAME() == right->DEVICENAME()) return hostFail("both monitors carry one device's settings");
  if (!same(list->FROMPOINT(2000, 900), right) || !same(list->PRIMARY(), left)) return hostFail("lookups");
  if (list->VALIDPOINT(500, 900)) return hostFail("a point below the first monitor lies on none");
  if (list->DESKTOPWIDTH() != 2304 || list->DESKTOPHEIGHT() != 1024) return hostFail("desktop bounds");
  user::useBackend("headless");
  XCloseDisplay(server);
  return 0;
}

TEST(MonitorsOnTheHost, TwoMonitorsOfAnXServerAreListedAndFound) {
  const char* chosen = std::getenv("ZRV_DISPLAY");
  if (chosen == nullptr || std::string(chosen) != "sdl") GTEST_SKIP() << "only with ZRV_DISPLAY=sdl";
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run)";
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int code = hostScenario();
    std::fflush(stdout);
    _exit(code);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the scenario crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::stavik
