// The dialog library's menu window and monitor chooser on a real X server (a private Xvfb split
// into two monitors, the SDL back end, xdotool as the user): the chooser maps the server's real
// layout, and a menu opened at a point opens its sub-menu as the pointer moves over the row and
// hands back the sub-menu entry clicked. Skipped when Xvfb or xdotool is missing; the scenario
// runs in a child.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "classlib/menus/cls_Menu.h"
#include "classlib/menus/frm_DialogMenu.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "classlib/system/cls_APIGUIMonitors.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/menu/frm_DialogMenu.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Backend.h"
#include "platform/window/User.h"
#include "tests/support/Xvfb.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include "tests/support/XvfbMonitors.h"

namespace zrv::gorvan {
namespace {

int fail(const char* what) {
  std::fprintf(stderr, "dialog menu scenario: %s\n", what);
  return 1;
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

int scenario() {
  if (!test::splitIntoMonitors(test::kFullHd, test::kSxga)) return fail("RandR monitors could not be set");
  if (!user::useBackend("sdl")) return fail("the SDL back end did not start");
  EventLoop& loop = EventLoop::current();

  // The chooser maps the server's two monitors side by side.
  auto list = std::dynamic_pointer_cast<stavik::cls_APIGUIMonitors>(mdl_CoreDevWrapper::hAPI()->GUI()->MONITORS());
  if (!list) return fail("no monitor list");
  list->UPDATE();
  if (list->count() != 2) return fail("the list does not hold two monitors");
  std::vector<std::string> captions;
  std::vector<int> lefts;
  {
    forms::TestDriver d;
    d.whenModal("frm_DialogMonitor", [&](forms::Form& f) {
      for (int16_t i = 1; f.findControl("but_Monitor", i) != nullptr; ++i) {
        forms::Control* b = f.findControl("but_Monitor", i);
        captions.push_back(dispatch::get(b->self(), "TEXT").toString());
        lefts.push_back(b->pixelRect().left);
      }
      f.unloadForm();
    });
    list->DIALOG();
    d.run(50);
  }
  if (captions != std::vector<std::string>{"Prim\xE4r 1", "2"}) return fail("the map's captions");
  if (lefts.size() != 2 || lefts[0] >= lefts[1]) return fail("the map's order");

  // A menu at a point; the pointer moves over its first row, which opens the sub-menu; the
  // sub-menu's entry is clicked.
  auto menu = make<stavik::cls_Menu>();
  menu->CREATE("Mehr", "M")->CREATE("Innen", "IN");
  menu->CREATE("Ende", "END");
  auto w = make<frm_DialogMenu>();
  w->POS_X = 400 * 15;
  w->POS_Y = 300 * 15;
  w->DLG_VISIBLE = true;
  w->vMenu = menu;
  w->show(false);
  loop.waitFor(std::chrono::milliseconds(200));
  forms::Label& row = w->menu_item(1);
  const int rx = static_cast<int>(w->Left() / 15 + row.Left() + row.Width() / 2);
  const int ry = static_cast<int>(w->Top() / 15 + row.Top() + row.Height() / 2);
  xdotool({"mousemove", std::to_string(rx), std::to_string(ry)});
  for (int i = 0; i < 40 && !w->subOpen(); ++i) loop.waitFor(std::chrono::milliseconds(50));
  if (!w->subOpen()) return fail("moving over the row opened no sub-menu");
  auto* sub = dynamic_cast<stavik::frm_DialogMenu*>(w->subMenu().get());
  if (sub == nullptr) return fail("the sub-menu is not the class library's menu window");
  loop.waitFor(std::chrono::milliseconds(200));
  user::POINT p{30, sub->entryTop(1) + sub->entryHeight() / 2};
  user::ClientToScreen(sub->hWnd(), &p);
  xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
  for (int i = 0; i < 100 && w->DLG_VISIBLE; ++i) loop.waitFor(std::chrono::milliseconds(50));
  if (w->DLG_VISIBLE) {
    w->unloadForm();
    return fail("the menu did not close after the sub-menu's choice");
  }
  if (w->SEL_ID != "IN" || w->SEL_LONG != 0 || w->DLG_CHOICE != 1)
    return fail(("the choice came back as '" + w->SEL_ID + "'").c_str());
  user::useBackend("headless");
  return 0;
}

TEST(DialogMenuXvfb, TheChooserAndAMenuOnARealServer) {
  if (!test::XvfbServer::installed() || access(test::kXdotoolProgram, X_OK) != 0)
    GTEST_SKIP() << "Xvfb or xdotool missing";
  test::XvfbServer server("3200x1080x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, scenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::gorvan
