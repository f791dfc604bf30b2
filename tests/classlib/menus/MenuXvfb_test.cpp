// The mouse and a menu on a real X server (a private Xvfb split into two monitors, xdotool as the
// user): cursor reads and writes reach the server's pointer, the glide takes its steps, BORDER
// confines the pointer on the second monitor and FREE lets it go, and a menu opened at the pointer
// is chosen by a click. Skipped when Xvfb or xdotool is missing; the scenario runs in a child.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "classlib/menus/cls_MenuTool.h"
#include "classlib/menus/cls_Mouse.h"
#include "classlib/menus/frm_DialogMenu.h"
#include "platform/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/window/Backend.h"
#include "platform/window/User.h"
#include "tests/support/Xvfb.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include "tests/support/XvfbMonitors.h"

namespace zrv::stavik {
namespace {

int menuXFail(const char* what) {
  std::fprintf(stderr, "menu scenario: %s\n", what);
  return 1;
}


// Where the server has the pointer.
std::pair<int, int> serverPointer() {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return {-1, -1};
  ::Window root = 0;
  ::Window child = 0;
  int x = -1;
  int y = -1;
  int wx = 0;
  int wy = 0;
  unsigned int mask = 0;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
  XCloseDisplay(d);
  return {x, y};
}

bool xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> all{test::kXdotoolProgram};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = test::spawnProgram(all);
  if (pid <= 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int menuScenario() {
  if (!test::splitIntoMonitors(test::kFullHd, test::kSxga)) return menuXFail("RandR monitors could not be set");
  if (!user::useBackend("sdl")) return menuXFail("the SDL back end did not start");
  EventLoop& loop = EventLoop::current();
  auto mouse = make<cls_Mouse>();
  mouse->SETPOS(300, 200);
  mouse->letx(100);
  if (mouse->x() != 100 || mouse->y() != 200) return menuXFail("cursor read after write");
  if (serverPointer() != std::make_pair(100, 200)) return menuXFail("the server's pointer did not follow");

  // The glide: step 10 of (0,0) to (30,40) is (6,8), seen by the loop between the steps.
  mouse->SETPOS(0, 0);
  std::vector<std::pair<int, int>> seen;
  bool running = true;
  std::function<void()> sample = [&] {
    seen.emplace_back(mouse->x(), mouse->y());
    if (running) loop.post(sample);
  };
  loop.post(sample);
  mouse->MOVE(30, 40);
  running = false;
  if (seen.size() < 30 || seen[27] != std::make_pair(6, 8)) return menuXFail("glide step 10");
  if (serverPointer() != std::make_pair(30, 40)) return menuXFail("glide end on the server");
  loop.yield();  // the sample still queued runs and stops
  seen.clear();
  mouse->SETPOS(10, 0);
  running = true;
  loop.post(sample);
  mouse->MOVE(3, 0, 2);
  running = false;
  if (seen.size() < 4 || seen[0] != std::make_pair(7, 0) || seen[3] != std::make_pair(3, 0))
    return menuXFail("glide of two steps");

  // Confined on the second monitor; free again.
  auto range = make<cls_MouseRange>();
  range->BORDER(2000, 100, 2100, 200);
  loop.waitFor(std::chrono::milliseconds(100));
  xdotool({"mousemove", "500", "500"});
  loop.waitFor(std::chrono::milliseconds(200));
  const auto confined = serverPointer();
  if (confined.first < 2000 || confined.first >= 2100 || confined.second < 100 || confined.second >= 200)
    return menuXFail("BORDER did not confine the pointer");
  range->FREE();
  loop.waitFor(std::chrono::milliseconds(100));
  xdotool({"mousemove", "500", "500"});
  loop.waitFor(std::chrono::milliseconds(200));
  if (serverPointer() != std::make_pair(500, 500)) return menuXFail("FREE did not let the pointer go");

  // A menu at the pointer, its third entry clicked.
  auto menu = make<cls_Menu>();
  menu->CREATE("Open", "OPEN");
  menu->CREATE("Save", "SAVE");
  menu->CREATE("Close", "CLOSE");
  mouse->SETPOS(400, 300);
  bool clicked = false;
  Timer clicker(std::chrono::milliseconds(100), [&] {
    if (clicked) return;
    for (forms::Form* f : forms::loadedForms()) {
      auto* w = dynamic_cast<frm_DialogMenu*>(f);
      if (!w || !w->DLG_VISIBLE) continue;
      user::POINT p{30, w->entryTop(3) + w->entryHeight() / 2};
      user::ClientToScreen(w->hWnd(), &p);
      clicked = true;
      xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
    }
  });
  Timer giveUp(std::chrono::seconds(20), [&] {
    for (forms::Form* f : forms::loadedForms())
      if (dynamic_cast<frm_DialogMenu*>(f) != nullptr) f->unloadForm();
  });
  const std::string answer = menu->EXECUTE();
  if (answer != "CLOSE") return menuXFail(("the click chose '" + answer + "'").c_str());
  user::useBackend("headless");
  return 0;
}

TEST(MenuXvfb, MouseAndAMenuOnARealServer) {
  if (!test::XvfbServer::installed() || access(test::kXdotoolProgram, X_OK) != 0)
    GTEST_SKIP() << "Xvfb or xdotool missing";
  test::XvfbServer server("3200x1080x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, menuScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::stavik
