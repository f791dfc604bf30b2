// Pictures, through the SDL2 back end on a private Xvfb server, of a form with a tool tip showing
// and of a long list view scrolled down: the X server's pixels of the windows, written to the
// build tree's screenshots folder and compared with the windows' own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/draw/PngWriter.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/ToolTip.h"
#include "platform/window/Backend.h"
#include "tests/forms/FormFixture.h"
#include "tests/support/Xvfb.h"

#include "tests/support/XScreen.h"

namespace zrv::forms {
namespace {

constexpr const char* kPictureDesign = R"(ZRVFORM 1
Begin Form frmPicture
  Caption = "Files"
  Left = 600
  Top = 600
  Width = 6600
  Height = 4200
  Begin CommandButton cmdGo
    Caption = "&Go"
    Left = 120
    Top = 120
    Width = 1200
    Height = 400
    ToolTipText = "Start the run"
  End
  Begin ListView lvwRows
    Left = 120
    Top = 660
    Width = 6200
    Height = 2800
    View = 3
    FullRowSelect = True
    Begin ColumnHeader colName
      Text = "Name"
      Width = 2400
    End
    Begin ColumnHeader colSize
      Text = "Size"
      Width = 1500
    End
  End
End
)";

// Runs the loop for a while (the back end presents what was painted).
void runFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) EventLoop::current().waitFor(std::chrono::milliseconds(20));
}

std::string screenshotPath(const std::string& name) {
  std::filesystem::create_directories(ZRV_FORMS_SCREENSHOTS);
  return (std::filesystem::path(ZRV_FORMS_SCREENSHOTS) / name).string();
}

Ref<Form> showPicture() {
  auto f = make<Form>(std::string_view(kPictureDesign));
  f->loadForm();
  auto& lv = f->control<ListView>("lvwRows");
  const Variant none = Variant::missing();
  for (int i = 0; i < 5000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Row %06d", i);
    lv.ListItemsObject()->Add(none, none, Variant(std::string(name)), none, none)->setSubItems(1, std::to_string(i * 7));
  }
  f->show();
  return f;
}

// The X server's pixels of a screen rectangle beside the composed screen's own; the pixels that
// lie inside one of `windows` must agree (elsewhere the X root shows, which the layer does not
// draw). The server's picture goes to pngName. 0 when they agree.
int compareWithServer(const RECT& area, const std::vector<RECT>& windows, const std::string& pngName,
                      const char* what) {
  auto fail = [what](const char* message) {
    std::fprintf(stderr, "%s under Xvfb: %s\n", what, message);
    return 1;
  };
  runFor(700);
  const int w = area.right - area.left;
  const int h = area.bottom - area.top;
  const auto grabbed = test::grabScreen(area.left, area.top, w, h);
  if (!grabbed) return fail("no image of the screen");
  const draw::Image& shot = *grabbed;
  const std::vector<uint8_t> png = draw::encodePng(shot);
  std::ofstream(screenshotPath(pngName), std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

  std::vector<uint32_t> mine;
  int sw = 0;
  int sh = 0;
  if (!user::captureScreen(mine, sw, sh)) return fail("no picture of the screen");
  size_t compared = 0;
  size_t differing = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const user::POINT p{area.left + x, area.top + y};
      bool inside = false;
      for (const RECT& r : windows) inside = inside || gdi::PtInRect(&r, p);
      if (!inside || p.x >= sw || p.y >= sh) continue;
      ++compared;
      const uint32_t own = mine[static_cast<size_t>(p.y) * static_cast<size_t>(sw) + static_cast<size_t>(p.x)];
      differing += (own & 0xFFFFFFu) != (shot.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFFu);
    }
  }
  if (compared == 0) return fail("nothing to compare");
  if (differing > compared / 100) {
    std::fprintf(stderr, "%s under Xvfb: %zu of %zu pixels differ\n", what, differing, compared);
    return 1;
  }
  return 0;
}

// Runs in the child: the tip over the button, through the SDL back end.
int toolTipScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "tool tip under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  auto timer = std::make_shared<SteppedToolTipTimer>();
  ToolTips::current().setTimer(timer);
  auto f = showPicture();
  runFor(300);
  TestDriver::mouseMoveTo("frmPicture.cmdGo", 30, 12);
  timer->step(500);
  int result = 1;
  if (!ToolTips::current().showing()) {
    std::fprintf(stderr, "tool tip under Xvfb: no tip showing\n");
  } else {
    RECT form{};
    RECT tip{};
    user::GetWindowRect(f->window(), &form);
    user::GetWindowRect(ToolTips::current().window(), &tip);
    RECT both{};
    gdi::UnionRect(&both, &form, &tip);
    result = compareWithServer(both, {form, tip}, "tooltip-sdl.png", "tool tip");
  }
  resetFormsForTests();
  user::useBackend("headless");
  return result;
}

// Runs in the child: a long list paged down and wheeled, through the SDL back end.
int scrolledListScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "scrolled list under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  auto f = showPicture();
  runFor(300);
  TestDriver::clickAt("frmPicture.lvwRows", 40, 30);
  TestDriver::keys("{PGDN}{PGDN}{DOWN}{DOWN}");
  user::input::mouseWheel(-120);
  RECT form{};
  user::GetWindowRect(f->window(), &form);
  const int result = compareWithServer(form, {form}, "listview-scrolled-sdl.png", "scrolled list");
  resetFormsForTests();
  user::useBackend("headless");
  return result;
}

using ViewScreenshotTest = testing::FormTest;

struct Scenario {
  const char* name;
  int (*run)();
};

TEST_F(ViewScreenshotTest, ATipAndAScrolledListThroughTheSdlBackEndUnderXvfb) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  for (const Scenario& s : {Scenario{"tool tip", toolTipScenario}, Scenario{"scrolled list", scrolledListScenario}}) {
    SCOPED_TRACE(s.name);
    test::XvfbServer server("1280x1024x24");
    ASSERT_TRUE(server.started()) << "Xvfb did not start";
    const int result = test::runOnDisplay(server, s.run);
    ASSERT_NE(result, -1) << "the scenario crashed";
    EXPECT_EQ(result, 0) << "see the scenario's message above";
  }
}

}  // namespace
}  // namespace zrv::forms
