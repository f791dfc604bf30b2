// The monitor list on monitor layouts the test sets in the headless window layer: the grid scan
// and its numbering, each monitor's own display settings, scale modes, lookups by point, area and
// form, rebuilding when the desktop changes, hiding and centring forms, and the monitor chooser
// of the dialog library through the dialog bridge, answered through the test driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/system/cls_APIGUIMonitors.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {

// A form as the monitor list reaches it: position and size in twips, and MOVE.
class cls_MonitorTestForm : public Object {
  ZRV_OBJECT(cls_MonitorTestForm)
 public:
  double LEFT = 0;
  double TOP = 0;
  double Width = 3000;
  double Height = 2000;
  void MOVE(double pLeft, double pTop) {
    LEFT = pLeft;
    TOP = pTop;
  }
};

ZRV_CLASS(cls_MonitorTestForm, kLibrary, ClassKind::NotCreatable, "") {
  c.field("LEFT", &cls_MonitorTestForm::LEFT);
  c.field("TOP", &cls_MonitorTestForm::TOP);
  c.field("Width", &cls_MonitorTestForm::Width);
  c.field("Height", &cls_MonitorTestForm::Height);
  c.method("MOVE", &cls_MonitorTestForm::MOVE, {"pLeft", "pTop"});
}

namespace {

using test::errorOf;

user::MonitorLayout layoutMonitorAt(int left, int top, int width, int height, int bpp = 32, int hz = 60, int taskBar = 0) {
  user::MonitorLayout m;
  m.bounds = user::RECT{left, top, left + width, top + height};
  m.work = user::RECT{left, top, left + width, top + height - taskBar};
  m.bitsPerPixel = bpp;
  m.refreshRate = hz;
  return m;
}

class Monitors : public ::testing::Test {
 protected:
  void TearDown() override {
    user::setMonitorLayout({layoutMonitorAt(0, 0, 1024, 768, 32, 60, 30)});
    user::setTwipsPerPixel(15);
  }
  // The primary 1024 x 768 with a task bar and a 1280 x 1024 monitor to its right.
  static Ref<cls_APIGUIMonitors> sideBySide() {
    user::setMonitorLayout({layoutMonitorAt(0, 0, 1024, 768, 32, 60, 30), layoutMonitorAt(1024, 0, 1280, 1024, 16, 75)});
    return make<cls_APIGUIMonitors>();
  }
};

TEST_F(Monitors, TheScanNumbersMonitorsByRowsAndListsEachOnce) {
  auto list = sideBySide();
  ASSERT_EQ(list->count(), 2);
  auto primary = list->MONITOR(1);
  auto second = list->MONITOR(2);
  EXPECT_EQ(primary->handle(), user::MonitorFromPoint(user::POINT{0, 0}, 0));
  EXPECT_EQ(second->handle(), user::MonitorFromPoint(user::POINT{1500, 10}, 0));
  EXPECT_EQ((std::vector<double>{primary->LEFT(), primary->TOP(), primary->RIGHT(), primary->BOTTOM()}),
            (std::vector<double>{0, 0, 1024, 768}));
  EXPECT_EQ((std::vector<double>{primary->WORKLEFT(), primary->WORKTOP(), primary->WORKRIGHT(), primary->WORKBOTTOM()}),
            (std::vector<double>{0, 0, 1024, 738}));
  EXPECT_EQ((std::vector<double>{second->LEFT(), second->Width(), second->Height()}), (std::vector<double>{1024, 1280, 1024}));
  EXPECT_EQ((std::vector<int32_t>{primary->BPP(), primary->HZ(), second->BPP(), second->HZ()}),
            (std::vector<int32_t>{32, 60, 16, 75}));
  EXPECT_EQ(second->DEVICENAME(), "\\\\.\\DISPLAY2");
  EXPECT_EQ((std::vector<int32_t>{list->DESKTOPLEFT(), list->DESKTOPTOP(), list->DESKTOPWIDTH(), list->DESKTOPHEIGHT()}),
            (std::vector<int32_t>{0, 0, 2304, 1024}));

  // One 1024 x 768 screen: four probe points, one monitor.
  user::setMonitorLayout({layoutMonitorAt(0, 0, 1024, 768)});
  EXPECT_EQ(make<cls_APIGUIMonitors>()->count(), 1);
}

TEST_F(Monitors, EachMonitorCarriesItsOwnDisplaySettingsWhateverItsPlaceInTheList) {
  // The second device lies above the primary, so the scan meets it first.
  user::setMonitorLayout({layoutMonitorAt(0, 0, 1024, 768, 32, 60), layoutMonitorAt(-1280, -600, 1280, 600, 16, 75)});
  auto list = make<cls_APIGUIMonitors>();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->MONITOR(1)->LEFT(), -1280);
  EXPECT_EQ(list->MONITOR(1)->DEVICENAME(), "\\\\.\\DISPLAY2");
  EXPECT_EQ(list->MONITOR(1)->BPP(), 16);
  EXPECT_EQ(list->MONITOR(1)->HZ(), 75);
  EXPECT_EQ(list->MONITOR(2)->DEVICENAME(), "\\\\.\\DISPLAY1");
  EXPECT_EQ(list->MONITOR(2)->BPP(), 32);
}

TEST_F(Monitors, AMonitorNoProbeFallsOnIsNotListed) {
  user::setMonitorLayout({layoutMonitorAt(0, 0, 1024, 768), layoutMonitorAt(1024, 0, 200, 200)});
  EXPECT_EQ(make<cls_APIGUIMonitors>()->count(), 1);
  // A primary too small for the first probe leaves the list empty: positions raise 9 and the
  // lookups answer Nothing.
  user::setMonitorLayout({layoutMonitorAt(0, 0, 200, 200)});
  auto empty = make<cls_APIGUIMonitors>();
  EXPECT_EQ(empty->count(), 0);
  EXPECT_EQ(errorOf([&] { empty->MONITOR(1); }), err::Subscript);
  EXPECT_EQ(empty->FROMPOINT(10, 10), nullptr);
}

TEST_F(Monitors, LookupsByPositionHandlePointAndArea) {
  auto list = sideBySide();
  const int32_t secondHandle = list->MONITOR(2)->handle();
  EXPECT_TRUE(same(list->MONITOR(secondHandle), list->MONITOR(2)));
  EXPECT_TRUE(same(dispatch::invoke(list, "", secondHandle).toObject(), list->MONITOR(2))) << "ITEM is the default";
  for (const int32_t other : {0, 3, -7}) EXPECT_TRUE(same(list->MONITOR(other), list->MONITOR(1))) << other;

  EXPECT_TRUE(same(list->FROMPOINT(1100, 900), list->MONITOR(2)));
  // Below the primary (768 and lower) at x 500 lies no monitor.
  EXPECT_FALSE(list->VALIDPOINT(500, 900));
  EXPECT_TRUE(list->VALIDPOINT(1100, 900));
  EXPECT_TRUE(same(list->FROMPOINT(500, 900, ID_APIMonitorFind_NotFoundNull), list->MONITOR(1)));
  EXPECT_TRUE(same(list->FROMPOINT(2000, 5000, ID_APIMonitorFind_Nearest), list->MONITOR(2)));
  // An area mostly on the second monitor.
  EXPECT_TRUE(same(list->FROMAREA(900, 100, 400, 300), list->MONITOR(2)));
  EXPECT_TRUE(same(list->FROMAREA(600, 100, 500, 300), list->MONITOR(1)));
}

TEST_F(Monitors, TheListsScaleModeIsNotTheMonitors) {
  auto list = sideBySide();
  list->letSCALEMODE(1);
  EXPECT_EQ(list->DESKTOPWIDTH(), 2304 * 15);
  EXPECT_TRUE(same(list->FROMPOINT(1100 * 15, 100 * 15), list->MONITOR(2)));
  EXPECT_FALSE(list->VALIDPOINT(1100, 900 * 15)) << "read as twips: x 73 px, y 900 px lies on no monitor";
  auto second = list->MONITOR(2);
  EXPECT_EQ(second->LEFT(), 1024);
  second->letSCALEMODE(1);
  EXPECT_EQ(second->LEFT(), 1024 * 15);
  const struct {
    int32_t mode;
    double width;  // 1280 pixels at 15 twips per pixel, as the nearest single-precision value
  } modes[] = {{2, 960}, {3, 1280}, {4, 160}, {5, 13.333333}, {6, 338.666656}, {7, 33.866665}, {8, 33866.668}};
  for (const auto& m : modes) {
    second->letSCALEMODE(m.mode);
    EXPECT_NEAR(second->Width(), m.width, 1e-3) << m.mode;
    list->letSCALEMODE(m.mode);
    EXPECT_TRUE(same(list->PRIMARY(), list->MONITOR(1))) << m.mode;
  }
  list->letSCALEMODE(0);
  EXPECT_EQ(errorOf([&] { list->DESKTOPWIDTH(); }), err::InvalidCall);
  EXPECT_EQ(errorOf([&] { list->FROMPOINT(1, 1); }), err::InvalidCall);
  second->letSCALEMODE(9);
  EXPECT_EQ(errorOf([&] { second->LEFT(); }), err::InvalidCall);
}

TEST_F(Monitors, ADesktopThatChangesIsReadAgainByTheLookupsOnly) {
  auto list = sideBySide();
  user::setMonitorLayout({layoutMonitorAt(0, 0, 1024, 768), layoutMonitorAt(1024, 0, 1280, 1024), layoutMonitorAt(-800, 0, 800, 600)});
  EXPECT_EQ(list->count(), 2) << "count does not refresh";
  auto left = list->FROMPOINT(-400, 300);
  EXPECT_EQ(list->count(), 3);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->LEFT(), -800);
  EXPECT_TRUE(same(list->MONITOR(1), left)) << "the scan starts at the left edge";
  EXPECT_EQ(list->DESKTOPLEFT(), -800);
}

TEST_F(Monitors, FormsAreFoundHiddenAndCentred) {
  auto list = sideBySide();
  auto form = make<cls_MonitorTestForm>();
  form->LEFT = 1100 * 15;
  form->TOP = 100 * 15;
  EXPECT_TRUE(same(list->FROMWINDOW(form), list->MONITOR(2)));

  list->HIDE(form);
  EXPECT_EQ(form->LEFT, -3015);
  EXPECT_EQ(form->TOP, 100 * 15);

  // A form whose centre lies below the primary, nearest to it.
  form->LEFT = 100 * 15;
  form->TOP = 2000 * 15;
  list->CENTERFORM(form);
  EXPECT_EQ(form->LEFT, (15 * 1024 - 3000) / 2);
  EXPECT_EQ(form->TOP, (15 * 768 - 2000) / 2);
  list->MONITOR(2)->CENTERFORM(form);
  EXPECT_EQ(form->LEFT, (15 * 1280 - 3000) / 2 + 15 * 1024);

  // The single-screen entry of a system without the multi-monitor calls: the primary screen.
  auto screen = make<cls_APIGUIMonitor>();
  screen->FILLSCREEN();
  EXPECT_EQ((std::vector<double>{static_cast<double>(screen->handle()), screen->RIGHT(), screen->BOTTOM(),
                                 screen->WORKBOTTOM()}),
            (std::vector<double>{0, 1024, 768, 768}));
}

// The chooser as the user sees it: the captions of its monitor buttons, then its close box.
// (The dialog library's own tests click the buttons and the commands.)
TEST_F(Monitors, TheChooserOpensThroughTheDialogBridge) {
  auto list = sideBySide();
  std::string prompt = "p";
  std::string caption = "c";
  Variant owner = Variant::missing();
  EXPECT_EQ(list->ShowMonitorDialog(prompt, caption, owner), 0);

  forms::TestDriver d;
  bool shown = false;
  std::vector<std::string> captions;
  d.whenModal("frm_DialogMonitor", [&](forms::Form& f) {
    shown = true;
    for (int16_t i = 1; f.findControl("but_Monitor", i) != nullptr; ++i)
      captions.push_back(dispatch::get(f.findControl("but_Monitor", i)->self(), "TEXT").toString());
    forms::TestDriver::close(f.Name());
  });
  d.when([&] { return shown && forms::TestDriver::form("frm_DialogMonitor") == nullptr; }, [] {}, 200);
  EXPECT_EQ(list->DIALOG(list->MONITOR(2)), nullptr) << "closed without a choice";
  d.run(50);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(captions, (std::vector<std::string>{"Prim\xE4r 1", "2<br>(Ausgew\xE4hlt)"}));
}

}  // namespace
}  // namespace zrv::stavik

