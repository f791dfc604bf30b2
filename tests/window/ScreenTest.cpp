// Monitors on a layout the test sets, metrics, twips, the pointer and its confinement.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/window/WindowFixture.h"

namespace zrv::user::testing {
namespace {

using Screen = WindowTest;

// A 1920x1080 primary with a task bar, and a 1280x1024 monitor to its left, lower by 56 pixels.
void twoMonitors() {
  MonitorLayout primary;
  primary.bounds = RECT{0, 0, 1920, 1080};
  primary.work = RECT{0, 0, 1920, 1040};
  MonitorLayout left;
  left.bounds = RECT{-1280, 56, 0, 1080};
  left.work = left.bounds;
  left.bitsPerPixel = 16;
  left.refreshRate = 75;
  setMonitorLayout({primary, left});
}

TEST_F(Screen, TwoMonitorLookupsByPointAndRect) {
  twoMonitors();
  ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  HMONITOR p = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL);
  HMONITOR l = MonitorFromPoint(POINT{-1, 500}, MONITOR_DEFAULTTONULL);
  ASSERT_NE(p, 0);
  ASSERT_NE(l, 0);
  EXPECT_NE(p, l);
  // In the gap above the left monitor: nothing, the primary, or the nearest.
  POINT gap{-600, 10};
  EXPECT_EQ(MonitorFromPoint(gap, MONITOR_DEFAULTTONULL), 0);
  EXPECT_EQ(MonitorFromPoint(gap, MONITOR_DEFAULTTOPRIMARY), p);
  EXPECT_EQ(MonitorFromPoint(gap, MONITOR_DEFAULTTONEAREST), l);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONEAREST), p);
  // A rectangle across both belongs to the one with the larger share.
  RECT mostlyLeft{-300, 100, 100, 200};
  RECT mostlyPrimary{-100, 100, 300, 200};
  EXPECT_EQ(MonitorFromRect(&mostlyLeft, MONITOR_DEFAULTTONULL), l);
  EXPECT_EQ(MonitorFromRect(&mostlyPrimary, MONITOR_DEFAULTTONULL), p);
  RECT outside{3000, 0, 3100, 100};
  EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTONULL), 0);
  // A 1x1 rectangle is what the components use for a point.
  RECT one{-1, 500, 0, 501};
  EXPECT_EQ(MonitorFromRect(&one, MONITOR_DEFAULTTONULL), l);

  MONITORINFOEXA ex{};
  ex.cbSize = sizeof ex;
  ASSERT_TRUE(GetMonitorInfoA(l, reinterpret_cast<MONITORINFO*>(&ex)));
  EXPECT_EQ(ex.rcMonitor.left, -1280);
  EXPECT_EQ(ex.rcMonitor.top, 56);
  EXPECT_EQ(ex.dwFlags, 0u);
  EXPECT_STREQ(ex.szDevice, "\\\\.\\DISPLAY2");
  MONITORINFO mi{};
  mi.cbSize = 40;
  ASSERT_TRUE(GetMonitorInfoA(p, &mi));
  EXPECT_EQ(mi.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  EXPECT_EQ(mi.rcWork.bottom, 1040);
  mi.cbSize = 12;
  EXPECT_FALSE(GetMonitorInfoA(p, &mi));

  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
  EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_SAMEDISPLAYFORMAT), 0);

  DEVMODEA dm{};
  ASSERT_TRUE(EnumDisplaySettingsA("\\\\.\\Display2", ENUM_CURRENT_SETTINGS, &dm));
  EXPECT_EQ(dm.dmBitsPerPel, 16u);
  EXPECT_EQ(dm.dmDisplayFrequency, 75u);
  EXPECT_EQ(dm.dmPelsWidth, 1280u);
  EXPECT_STREQ(dm.dmDeviceName, "\\\\.\\DISPLAY2");
  EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\Display3", ENUM_CURRENT_SETTINGS, &dm));

  int count = 0;
  EnumDisplayMonitors(0, nullptr, [&](HMONITOR, HDC, RECT*, LPARAM) { return ++count, 1; }, 0);
  EXPECT_EQ(count, 2);

  // A new layout ends the old monitors' handles.
  setMonitorLayout({});
  EXPECT_FALSE(GetMonitorInfoA(l, &mi));
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
}

TEST_F(Screen, WindowsFindTheirMonitorAndMaximiseOntoItsWorkArea) {
  twoMonitors();
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, -900, 300, 400, 300);
  HMONITOR l = MonitorFromPoint(POINT{-10, 500}, MONITOR_DEFAULTTONULL);
  EXPECT_EQ(MonitorFromWindow(h, MONITOR_DEFAULTTONULL), l);
  ShowWindow(h, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(h));
  RECT c{};
  GetClientRect(h, &c);
  EXPECT_EQ(c.right, 1280);
  ShowWindow(h, SW_RESTORE);
  RECT w{};
  GetWindowRect(h, &w);
  EXPECT_EQ(w.left, -900);
  EXPECT_EQ(w.right - w.left, 400);
}

TEST_F(Screen, AMaximisedWindowWithoutCaptionCoversItsWholeMonitor) {
  twoMonitors();
  HWND show = topLevel(WS_POPUP | WS_VISIBLE, 100, 100, 400, 300);
  ShowWindow(show, SW_SHOWMAXIMIZED);
  RECT r{};
  GetWindowRect(show, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 1920);
  EXPECT_EQ(r.bottom, 1080);  // over the task bar
  // A captioned window keeps to the work area.
  HWND captioned = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  ShowWindow(captioned, SW_SHOWMAXIMIZED);
  RECT c{};
  GetClientRect(captioned, &c);
  POINT bottom{0, c.bottom};
  ClientToScreen(captioned, &bottom);
  EXPECT_LE(bottom.y, 1040);
}

TEST_F(Screen, TwipsMetricsAndThePointer) {
  EXPECT_EQ(twipsPerPixel(), 15);
  setTwipsPerPixel(12);
  EXPECT_EQ(twipsPerPixel(), 12);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CLEANBOOT), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
  EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);

  SetCursorPos(500, 400);
  POINT p{};
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 500);
  RECT box{10, 20, 110, 120};
  ClipCursor(&box);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 109);
  EXPECT_EQ(p.y, 119);
  SetCursorPos(0, 0);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  ClipCursor(nullptr);
  SetCursorPos(0, 0);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 0);
}


// In a fresh process the screen's first user may be a metric or the screen DC, before anything
// made the desktop window: the monitors are set up then and place the desktop, which must not wait
// for the screen's own lock. The child runs it with an alarm, so a hang fails instead of blocking.
TEST(ScreenStart, FirstScreenDCOfAProcessDoesNotHang) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::alarm(5);
        const HDC dc = GetDC(0);
        std::_Exit(dc != 0 && GetSystemMetrics(SM_CXSCREEN) > 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zrv::user::testing
