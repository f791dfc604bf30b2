// The monitor chooser through the monitor list's DIALOG on monitor layouts the test sets: the map
// of one, two and three monitors (the primary on the right, monitors left of and above it), the
// preselection's look and line, the tool tips, and the three ways out (a monitor clicked, the
// abort command, the help command that keeps it open); pictures of the maps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "classlib/system/cls_APIGUIMonitors.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/monitor/frm_DialogMonitor.h"
#include "platform/Dispatch.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/dialogs/common/DialogFixture.h"

namespace zrv::gorvan {
namespace {

using forms::TestDriver;

user::MonitorLayout monitorAt(int left, int top, int width, int height) {
  user::MonitorLayout m;
  m.bounds = user::RECT{left, top, left + width, top + height};
  m.work = m.bounds;
  m.bitsPerPixel = 32;
  m.refreshRate = 60;
  return m;
}

struct Place {
  std::string caption;
  int left, top, width, height;
};

class MonitorDialog : public test::DialogTest {
 protected:
  void TearDown() override {
    user::setMonitorLayout({monitorAt(0, 0, 1024, 768)});
    DialogTest::TearDown();
  }
  static Ref<stavik::cls_APIGUIMonitors> monitors(const std::vector<user::MonitorLayout>& layout) {
    user::setMonitorLayout(layout);
    auto list = std::dynamic_pointer_cast<stavik::cls_APIGUIMonitors>(mdl_CoreDevWrapper::hAPI()->GUI()->MONITORS());
    list->UPDATE();
    return list;
  }
  // Opens the chooser through the list with pAction as the user; answers what DIALOG returns.
  static Ref<stavik::cls_APIGUIMonitor> choose(stavik::cls_APIGUIMonitors& list,
                                               const Ref<stavik::cls_APIGUIMonitor>& preselected,
                                               const std::function<void(frm_DialogMonitor&)>& action) {
    TestDriver d;
    bool shown = false;
    d.whenModal("frm_DialogMonitor", [&](forms::Form& f) {
      shown = true;
      action(dynamic_cast<frm_DialogMonitor&>(f));
    });
    // The driver keeps waiting until the chooser has closed.
    d.when([&] { return shown && TestDriver::form("frm_DialogMonitor") == nullptr; }, [] {}, 200);
    auto got = list.DIALOG(preselected);
    d.run(50);
    EXPECT_TRUE(d.finished()) << d.failures();
    return got;
  }
  // The buttons as placed: caption and pixel rectangle inside the inner panel.
  static std::vector<Place> places(frm_DialogMonitor& f) {
    std::vector<Place> out;
    for (int16_t i = 1; i <= f.buttonCount(); ++i) {
      const auto r = f.but_Monitor(i).pixelRect();
      out.push_back({f.but_Monitor(i).TEXT(), r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    return out;
  }
  static void close(frm_DialogMonitor& f) { TestDriver::close(f.Name()); }
};

TEST_F(MonitorDialog, OneMonitorFillsThePanelLessTenPixelsCentred) {
  auto list = monitors({monitorAt(0, 0, 1024, 768)});
  std::vector<Place> seen;
  std::string tip;
  bool templateHidden = false;
  choose(*list, nullptr, [&](frm_DialogMonitor& f) {
    seen = places(f);
    tip = f.but_Monitor(1).ToolTipText();
    templateHidden = !f.but_Monitor(0).Visible();
    EXPECT_EQ(f.Caption(), "Monitor ausw\xE4hlen");
    EXPECT_TRUE(f.but_Monitor(1).Visible());
    EXPECT_EQ(f.but_Monitor(1).Tag(), std::to_string(list->MONITOR(1)->handle()));
    picture(f, "monitor-one.png");
    close(f);
  });
  ASSERT_EQ(seen.size(), 1u);
  const auto inner = seen[0];
  // The panel is 457 x 353 pixels: the width decides, 447 pixels, and the height follows it.
  EXPECT_EQ(inner.caption, "Prim\xE4r 1");
  EXPECT_EQ(inner.width, 447);
  EXPECT_EQ(inner.height, 335);
  EXPECT_EQ(inner.left, 5);
  EXPECT_EQ(inner.top, 9);
  EXPECT_TRUE(templateHidden);
  EXPECT_EQ(tip, "Aufl\xF6sung: 1024 x 768 Pixel");
}

TEST_F(MonitorDialog, MonitorsKeepTheirProportionsAndTouchWhereTheyTouch) {
  // The list numbers monitors by rows from the top left, so the primary is not always first.
  struct Case {
    const char* what;
    std::vector<user::MonitorLayout> layout;
    std::vector<std::string> captions;
    bool diagonal;
  };
  const Case cases[] = {
      {"the primary on the right", {monitorAt(0, 0, 1024, 768), monitorAt(-1280, 0, 1280, 1024)}, {"2", "Prim\xE4r 1"}, false},
      {"one left of and above", {monitorAt(0, 0, 1024, 768), monitorAt(-800, -600, 800, 600)}, {"2", "Prim\xE4r 1"}, true},
      {"three in a row",
       {monitorAt(0, 0, 1024, 768), monitorAt(-1280, 0, 1280, 1024), monitorAt(1024, 0, 800, 600)},
       {"2", "Prim\xE4r 1", "3"},
       false},
  };
  for (const Case& c : cases) {
    auto list = monitors(c.layout);
    std::vector<Place> seen;
    std::vector<std::vector<double>> bounds;
    for (int32_t i = 1; i <= list->count(); ++i) {
      auto m = list->MONITOR(i);
      bounds.push_back({m->LEFT(), m->TOP(), m->Width(), m->Height()});
    }
    choose(*list, nullptr, [&](frm_DialogMonitor& f) {
      seen = places(f);
      if (c.captions.size() == 3) picture(f, "monitor-three.png");
      if (c.diagonal) picture(f, "monitor-diagonal.png");
      close(f);
    });
    ASSERT_EQ(seen.size(), c.captions.size()) << c.what;
    // Every button inside the panel, the whole map centred, 5 pixels in where it fits exactly.
    int minLeft = 1000, minTop = 1000, maxRight = 0, maxBottom = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
      const Place& p = seen[i];
      EXPECT_EQ(p.caption, c.captions[i]) << c.what;
      EXPECT_NEAR(static_cast<double>(p.width) / p.height, bounds[i][2] / bounds[i][3], 0.01) << c.what;
      minLeft = std::min(minLeft, p.left);
      minTop = std::min(minTop, p.top);
      maxRight = std::max(maxRight, p.left + p.width);
      maxBottom = std::max(maxBottom, p.top + p.height);
    }
    EXPECT_TRUE(minLeft == 5 || minTop == 5) << c.what << " " << minLeft << "," << minTop;
    EXPECT_NEAR(minLeft, 457 - maxRight, 1) << c.what;
    EXPECT_NEAR(minTop, 353 - maxBottom, 1) << c.what;
    // Neighbours touch: each button's right edge is where the next one starts.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
      EXPECT_NEAR(seen[i].left + seen[i].width, seen[i + 1].left, 1) << c.what;
      if (c.diagonal) EXPECT_NEAR(seen[i].top + seen[i].height, seen[i + 1].top, 1) << c.what;
      else EXPECT_EQ(seen[i].top, seen[i + 1].top) << c.what;
    }
  }
}

TEST_F(MonitorDialog, ThePreselectedMonitorIsMarked) {
  auto list = monitors({monitorAt(0, 0, 1024, 768), monitorAt(1024, 0, 1280, 1024)});
  auto colors = mdl_CoreDevWrapper::hGraphics()->COLOR();
  const int32_t desk = colors->SYSTEM(1);
  std::vector<std::string> captions;
  std::vector<int32_t> marked, plain;
  choose(*list, list->MONITOR(2), [&](frm_DialogMonitor& f) {
    captions = {f.but_Monitor(1).TEXT(), f.but_Monitor(2).TEXT()};
    marked = {f.but_Monitor(2).BorderColor(), f.but_Monitor(2).BorderColor2()};
    plain = {f.but_Monitor(1).BorderColor(), f.but_Monitor(1).BorderColor2()};
    picture(f, "monitor-preselected.png");
    close(f);
  });
  EXPECT_EQ(captions, (std::vector<std::string>{"Prim\xE4r 1", "2<br>(Ausgew\xE4hlt)"}));
  EXPECT_EQ(marked, (std::vector<int32_t>{colors->BRIGHTER(desk, 50), colors->DARKER(desk, 50)}));
  // The others keep the template's colours: the desktop colour lighter and darker by 20.
  EXPECT_EQ(plain, (std::vector<int32_t>{colors->BRIGHTER(desk, 20), colors->DARKER(desk, 20)}));
  // A monitor that is not in the list marks nothing.
  auto stranger = make<stavik::cls_APIGUIMonitor>();
  choose(*list, stranger, [&](frm_DialogMonitor& f) {
    EXPECT_EQ(f.but_Monitor(1).TEXT(), "Prim\xE4r 1");
    EXPECT_EQ(f.but_Monitor(2).TEXT(), "2");
    close(f);
  });
}

TEST_F(MonitorDialog, AClickAnswersThatMonitorAbortAndCloseAnswerNothingHelpStaysOpen) {
  auto list = monitors({monitorAt(0, 0, 1024, 768), monitorAt(1024, 0, 1280, 1024)});
  auto got = choose(*list, nullptr, [](frm_DialogMonitor& f) { f.but_Monitor(2).Clicked.raise(); });
  EXPECT_TRUE(same(got, list->MONITOR(2)));
  EXPECT_EQ(got->LEFT(), 1024);

  EXPECT_EQ(choose(*list, list->MONITOR(1), [](frm_DialogMonitor& f) { f.barExecute("dialog.abort();"); }), nullptr);
  EXPECT_EQ(choose(*list, list->MONITOR(1), [](frm_DialogMonitor& f) { close(f); }), nullptr);

  // Help shows the note and leaves the chooser open; a click afterwards still answers.
  TestDriver d;
  std::vector<std::string> shown;
  bool stillOpen = false;
  d.whenModal("frm_DialogMonitor", [&](forms::Form& f) {
    dynamic_cast<frm_DialogMonitor&>(f).barExecute("DIALOG.HELP();");
  });
  d.whenModal("frm_DialogMessage", [&](forms::Form& f) {
    shown.push_back(f.Name());
    TestDriver::close(f.Name());
  });
  d.whenModal("frm_DialogMonitor", [&](forms::Form& f) {
    stillOpen = f.loaded();
    dynamic_cast<frm_DialogMonitor&>(f).barExecute("DIALOG.OTHER();");
    dynamic_cast<frm_DialogMonitor&>(f).but_Monitor(1).Clicked.raise();
  });
  got = list->DIALOG();
  d.run(50);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(shown, std::vector<std::string>{"frm_DialogMessage"});
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(same(got, list->MONITOR(1)));
}

}  // namespace
}  // namespace zrv::gorvan
