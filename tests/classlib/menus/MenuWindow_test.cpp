// The popup menu window headless, with injected input on a fake two-monitor layout: placement in
// the three modes, submenus, scrolling, keys, titles, radio runs, leaving the window, the flash and
// the busy guard of the tool.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "classlib/menus/cls_MenuTool.h"
#include "classlib/menus/cls_Mouse.h"
#include "classlib/menus/frm_DialogMenu.h"
#include "platform/EventLoop.h"
#include "platform/SystemInfo.h"
#include "platform/window/User.h"
#include "tests/classlib/menus/MenuFixture.h"

namespace zrv::stavik {
namespace {

using menutest::menuOf;
// Opens popup menus without a real display, plays the user with injected mouse and key input, and
// checks placement, selection and the answer left in the window. Most tests go through open(),
// which returns at once, and then read SEL_ID, DLG_CHOICE or the window rectangle. Whatever hangs
// on the window's timer is awaited by running the event loop. The tests that call EXECUTE block
// until a choice is made, so a Timer acts as the user in the meantime. Window positions are set in
// twips and read back in pixels, with kTw twips to a pixel.
constexpr int kTw = 15;

// Primary 1024x768 at the origin, a second monitor 1280x1024 to its right.
class MenuWindowTest : public ::testing::Test {
 protected:
  // The memory size is fixed at 512 megabytes because the flash of a chosen entry depends on it;
  // otherwise the result would vary with the machine.
  void SetUp() override {
    forms::resetFormsForTests();
    user::setMonitorLayout({{{0, 0, 1024, 768}, {0, 0, 1024, 738}}, {{1024, 0, 2304, 1024}, {1024, 0, 2304, 1024}}});
    sysinfo::setMemoryTotalSource([] { return uint64_t{512} << 20; });
  }
  // Layout and memory source are global, so both are put back for the tests that follow.
  void TearDown() override {
    sysinfo::setMemoryTotalSource({});
    forms::resetFormsForTests();
    user::setMonitorLayout({{{0, 0, 1024, 768}, {0, 0, 1024, 738}}});
  }

  // A window shown as the tool shows it, without waiting.
  static Ref<frm_DialogMenu> open(const Ref<cls_Menu>& menu, int mode, int x, int y, int x2 = 0, int y2 = 0) {
    auto w = make<frm_DialogMenu>();
    w->DLG_FLAGS = mode;
    // Mode 2 takes an area with two corners, the other modes a single point; x2 and y2 are ignored
    // there.
    if (mode == 2) {
      w->POS_X1 = x * kTw;
      w->POS_Y1 = y * kTw;
      w->POS_X2 = x2 * kTw;
      w->POS_Y2 = y2 * kTw;
    } else {
      w->POS_X = x * kTw;
      w->POS_Y = y * kTw;
    }
    w->DLG_VISIBLE = true;
    w->vMenu = menu;
    w->show(false);
    return w;
  }

  // Screen pixels including the frame. Right and bottom lie just outside the window, so plain
  // differences give its size.
  static user::RECT rectOf(const frm_DialogMenu& w) {
    user::RECT r{};
    user::GetWindowRect(w.hWnd(), &r);
    return r;
  }
  // The screen point at the middle of entry i.
  static user::POINT entryPoint(const frm_DialogMenu& w, int32_t i) {
    // Works only for an entry that is shown: entryTop answers INT32_MIN for one hidden in a folded
    // group.
    user::POINT p{10, w.entryTop(i) + w.entryHeight() / 2};
    user::ClientToScreen(w.hWnd(), &p);
    return p;
  }
  static void hover(const frm_DialogMenu& w, int32_t i) {
    const user::POINT p = entryPoint(w, i);
    user::input::mouseMove(p.x, p.y);
  }
  static void clickEntry(const frm_DialogMenu& w, int32_t i) {
    const user::POINT p = entryPoint(w, i);
    user::input::click(p.x, p.y);
  }
  // No window is named, so the key goes to whichever one takes the input; with two menus open the
  // tests count on the newer one.
  static void key(int vk) {
    user::input::keyDown(static_cast<user::UINT>(vk));
    user::input::keyUp(static_cast<user::UINT>(vk));
  }
  // Runs the loop in slices of 26 milliseconds, so ticks(3) lasts about 78. Timers fire only while
  // the loop runs.
  static void ticks(int n) {
    for (int i = 0; i < n; ++i) EventLoop::current().waitFor(std::chrono::milliseconds(26));
  }
  // Gives up after five seconds and returns false. Prefer it to a fixed number of ticks where a
  // slow machine could be late.
  static bool waitFor(const std::function<bool()>& done) {
    return EventLoop::current().waitForTrue(done, std::chrono::seconds(5));
  }
};

TEST_F(MenuWindowTest, PlacesInTheThreeModesAndClampsToTheMonitor) {
  auto menu = menuOf({"Open", "Save as ...", "Close"});
  struct Case {
    const char* what;
    int mode, x, y, x2, y2;
    // The expected corner is computed from the measured size, since width and height come from the
    // window itself.
    std::function<user::POINT(int w, int h)> corner;
  };
  // Mode 0 pushes the window back inside, mode 1 turns it over so that its lower right corner
  // meets the point. Mode 2 starts at the area's right and lower edge. For the area 2200,300 to
  // 2290,320 there is no room on the right, so the window ends at x = 2200 and its top is 320.
  const std::vector<Case> cases = {
      {"mode 0 in the open", 0, 1100, 100, 0, 0, [](int, int) { return user::POINT{1100, 100}; }},
      {"mode 0 near the bottom right is pushed inside", 0, 2290, 1010, 0, 0,
       [](int w, int h) { return user::POINT{2304 - w, 1024 - h}; }},
      {"mode 1 near the bottom right flips", 1, 2290, 1010, 0, 0,
       [](int w, int h) { return user::POINT{2290 - w, 1010 - h}; }},
      {"mode 1 near the primary's corner flips", 1, 1020, 760, 0, 0,
       [](int w, int h) { return user::POINT{1020 - w, 760 - h}; }},
      {"mode 2 beside the area", 2, 1200, 300, 1400, 300, [](int, int) { return user::POINT{1400, 300}; }},
      {"mode 2 flips left of the area", 2, 2200, 300, 2290, 320,
       [](int w, int) { return user::POINT{2200 - w, 320}; }},
      {"mode 2 without height ends at the bottom", 2, 1200, 1015, 1400, 1015,
       [](int, int h) { return user::POINT{1400, 1024 - h}; }},
      {"mode 0 left of the desktop is clamped", 0, -50, 100, 0, 0, [](int, int) { return user::POINT{0, 100}; }},
  };
  for (const Case& c : cases) {
    auto w = open(menu, c.mode, c.x, c.y, c.x2, c.y2);
    const user::RECT r = rectOf(*w);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    EXPECT_EQ(width, w->POS_W) << c.what;
    EXPECT_EQ(height, w->POS_H) << c.what;
    EXPECT_EQ(height, 3 * w->entryHeight() + 6) << c.what;  // a fixed frame of 3 pixels, no caption
    const user::POINT want = c.corner(width, height);
    EXPECT_EQ(r.left, want.x) << c.what;
    EXPECT_EQ(r.top, want.y) << c.what;
    // Showing the window uses up the mode: DLG_FLAGS reads -1 from then on.
    EXPECT_EQ(w->DLG_FLAGS, -1) << c.what;
    EXPECT_EQ(w->selection(), 1) << c.what;
    w->unloadForm();
  }
}

TEST_F(MenuWindowTest, SubmenusOpenBesideTheOpenerOverlappingByFourPixels) {
  auto menu = menuOf({"Alpha", "More", "Omega"});
  auto more = menu->ITEM(Variant(2));
  more->CREATE("Inner 1", "I1");
  more->CREATE("Inner 2", "I2");
  // At 1100 there is room on the right. At 2200 only 104 pixels remain to the monitor's edge at
  // 2304, so the submenu has to open on the left.
  for (int x : {1100, 2200}) {
    auto w = open(menu, 0, x, 200);
    hover(*w, 2);
    ASSERT_TRUE(w->submenu()) << x;
    const user::RECT o = rectOf(*w);
    const user::RECT s = rectOf(*w->submenu());
    if (x == 1100)
      EXPECT_EQ(s.left, o.right - 4);
    else
      EXPECT_EQ(s.right, o.left + 4);
    // Both windows have the same 3 pixel frame, so this puts the first inner entry level with
    // entry 2 of the opener.
    EXPECT_EQ(s.top, o.top + w->entryTop(2));
    // Hovering an entry without children closes it at the next tick; one with children replaces it.
    hover(*w, 3);
    ASSERT_TRUE(waitFor([&] { return !w->submenu(); }));
    w->unloadForm();
  }
}

TEST_F(MenuWindowTest, AChoiceInTheSubmenuTravelsUpThroughTheTool) {
  auto menu = menuOf({"Alpha", "More"});
  auto more = menu->ITEM(Variant(2));
  more->CREATE("Inner 1", "I1");
  more->CREATE("Inner 2", "");
  std::string answer = "unset";
  // Plays the user while EXECUTE blocks. One turn hovers entry 2 until the submenu is open, a
  // later one finds the window whose vMenu is that entry and clicks its second line.
  Timer driver(std::chrono::milliseconds(30), [&] {
    for (forms::Form* f : forms::loadedForms()) {
      auto* w = dynamic_cast<frm_DialogMenu*>(f);
      if (!w || !w->DLG_VISIBLE) continue;
      if (w->vMenu == menu && !w->submenu()) hover(*w, 2);
      if (w->vMenu == more) clickEntry(*w, 2);
    }
  });
  answer = menu->EXECUTE(1100 * kTw, 100 * kTw);
  EXPECT_EQ(answer, "2");  // the second entry of the submenu has no identifier
}

TEST_F(MenuWindowTest, TallMenusScrollInTheirZones) {
  std::vector<std::string> names;
  for (int i = 1; i <= 42; ++i) names.push_back("Entry " + std::to_string(i));
  auto menu = menuOf(names);
  auto w = open(menu, 0, 100, 100);
  ASSERT_TRUE(w->scrolling());
  // The window takes the full 768 pixels of the monitor, not the 738 of the second rectangle, and
  // moves up from y = 100 to 0.
  EXPECT_EQ(rectOf(*w).bottom - rectOf(*w).top, 768);
  EXPECT_EQ(rectOf(*w).top, 0);
  const int A = w->zoneHeight();
  // A scroll zone is half an entry, rounded up: a height of 17 gives 9.
  EXPECT_EQ(A, (w->entryHeight() + 1) / 2);
  // One and a half zones are added to the entries and the frame. With entries 20 high and a client
  // height of 762, A is 10 and the limit is 15 + 840 + 6 - 762 = 99.
  EXPECT_EQ(w->maxScrollOffset(),
            static_cast<int>(std::lround(A * 1.5 + 42 * w->entryHeight() + 6 - w->clientHeight())));
  // Resting in the lower zone scrolls by a quarter entry every tick, never past the end.
  user::POINT p{20, w->clientHeight() - 2};
  user::ClientToScreen(w->hWnd(), &p);
  user::input::mouseMove(p.x, p.y);
  // A zone is not an entry, so nothing is selected while the pointer rests there.
  EXPECT_EQ(w->selection(), 0);
  EXPECT_TRUE(waitFor([&] { return w->scrollOffset() >= std::lround(w->entryHeight() / 4.0); }));
  while (w->scrollOffset() < w->maxScrollOffset()) ticks(20);
  // A few more ticks at the end show that the offset stays at its limit.
  ticks(3);
  EXPECT_EQ(w->scrollOffset(), w->maxScrollOffset());
  // Up from the first entry wraps to the last one, which scrolls into view above the lower zone.
  auto w2 = open(menu, 0, 100, 100);
  key(user::VK_UP);
  EXPECT_EQ(w2->selection(), 42);
  // The bottom of entry 42 touches the top of the lower zone exactly.
  EXPECT_EQ(w2->entryTop(42) + w2->entryHeight(), w2->clientHeight() - A);
  w->unloadForm();
  w2->unloadForm();
}

TEST_F(MenuWindowTest, KeysWalkSelectableEntriesAndChooseOrCancel) {
  auto menu = menuOf({"One", "-", "Two", "Three"});
  menu->ITEM(Variant(3))->ENABLED = false;
  auto w = open(menu, 0, 100, 100);
  // From entry 1, Down skips the separator and the disabled entry 3 and lands on 4; the next Down
  // wraps to 1.
  key(user::VK_DOWN);
  EXPECT_EQ(w->selection(), 4);
  key(user::VK_DOWN);
  EXPECT_EQ(w->selection(), 1);
  key(user::VK_UP);
  EXPECT_EQ(w->selection(), 4);
  // There is no opener to go back to, so Left changes nothing.
  key(user::VK_LEFT);
  EXPECT_EQ(w->selection(), 4);
  key(user::VK_RETURN);
  EXPECT_FALSE(w->DLG_VISIBLE);
  EXPECT_EQ(w->SEL_ID, "THREE");
  EXPECT_EQ(w->SEL_LONG, 4);
  // DLG_CHOICE is 1 after a choice and 2 after a cancel; SEL_LONG holds the index of the entry.
  EXPECT_EQ(w->DLG_CHOICE, 1);

  auto w2 = open(menu, 0, 100, 100);
  key(user::VK_ESCAPE);
  EXPECT_FALSE(w2->DLG_VISIBLE);
  EXPECT_EQ(w2->SEL_ID, "");
  EXPECT_EQ(w2->DLG_CHOICE, 2);

  // Nothing selectable: one cycle and the selection stays; a separator chosen answers its index.
  auto dead = menuOf({"-", "x"});
  dead->ITEM(Variant(2))->ENABLED = false;
  auto w3 = open(dead, 0, 100, 100);
  key(user::VK_DOWN);
  key(user::VK_UP);
  EXPECT_EQ(w3->selection(), 1);
  key(user::VK_RETURN);
  EXPECT_EQ(w3->SEL_ID, "1");
}

TEST_F(MenuWindowTest, ClickingATitleFoldsItsGroup) {
  auto menu = make<cls_Menu>();
  menu->CREATETITLE("Recent", "R");
  menu->CREATE("First");
  menu->CREATE("Second");
  // The end mark counts as an entry, so "After" is number 5, but it adds no height: folding takes
  // away just the two entries of the group.
  menu->CREATETITLEEND();
  menu->CREATE("After");
  auto w = open(menu, 0, 1100, 100);
  const user::RECT before = rectOf(*w);
  clickEntry(*w, 1);
  EXPECT_TRUE(w->DLG_VISIBLE);
  EXPECT_FALSE(menu->ITEM(Variant(1))->TITLEEXPANDED);
  const user::RECT after = rectOf(*w);
  EXPECT_EQ(before.bottom - after.bottom, 2 * w->entryHeight());
  // Folding changes the height only; the width stays even if the widest entry is hidden.
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(w->entryTop(2), INT32_MIN);
  EXPECT_NE(w->entryTop(5), INT32_MIN);
  clickEntry(*w, 1);
  EXPECT_EQ(rectOf(*w).bottom, before.bottom);
}

TEST_F(MenuWindowTest, RadioRunsAndCheckBoxesWithAutoCheck) {
  auto menu = menuOf({"R1", "R2", "R3", "-", "S1", "S2", "Box"});
  // The separator at 4 splits the radio entries into two runs, 1 to 3 and 5 to 6. A click clears
  // only its own run.
  for (int i : {1, 2, 3, 5, 6}) menu->ITEM(Variant(i))->RADIO = true;
  menu->ITEM(Variant(1))->CHECKED = true;
  menu->ITEM(Variant(5))->CHECKED = true;
  menu->ITEM(Variant(7))->CHECKBOX = true;
  menu->CHECKAUTO = true;
  // CHECKHOLD keeps the window open after an automatic check, so several clicks can follow one
  // another.
  menu->CHECKHOLD = true;
  auto w = open(menu, 0, 1100, 100);
  clickEntry(*w, 3);
  EXPECT_TRUE(w->DLG_VISIBLE);
  std::vector<bool> checked;
  for (int i = 1; i <= 7; ++i) checked.push_back(menu->ITEM(Variant(i))->CHECKED);
  // Clicking 3 took the mark from 1, while 5 in the other run kept its own.
  EXPECT_EQ(checked, (std::vector<bool>{false, false, true, false, true, false, false}));
  clickEntry(*w, 7);
  EXPECT_TRUE(menu->ITEM(Variant(7))->CHECKED);
  // Without CHECKHOLD the automatic check also chooses.
  menu->CHECKHOLD = false;
  clickEntry(*w, 6);
  EXPECT_FALSE(w->DLG_VISIBLE);
  EXPECT_EQ(w->SEL_ID, "S2");
  EXPECT_TRUE(menu->ITEM(Variant(6))->CHECKED);
  EXPECT_FALSE(menu->ITEM(Variant(5))->CHECKED);
  EXPECT_TRUE(menu->ITEM(Variant(3))->CHECKED);
}

TEST_F(MenuWindowTest, LeavingByMoreThanSixteenPixelsCloses) {
  auto menu = menuOf({"One", "Two"});
  // The pointer is parked far from the menu first. Until it has been near once, distance does not
  // close the window.
  user::input::mouseMove(900, 600);
  auto never = open(menu, 0, 1100, 100);
  ticks(3);
  EXPECT_TRUE(never->DLG_VISIBLE);  // the pointer never came near
  never->unloadForm();

  auto w = open(menu, 0, 1100, 100);
  const user::RECT r = rectOf(*w);
  // right is the first pixel outside the window: right + 16 still counts as near, right + 17 as
  // gone.
  user::input::mouseMove(r.right + 16, r.top + 5);
  // The window's timer notices the pointer; a busy machine may take more than a few ticks.
  EXPECT_TRUE(waitFor([&] { return w->MOUSE_IN; }));
  EXPECT_TRUE(w->DLG_VISIBLE);
  user::input::mouseMove(r.right + 17, r.top + 5);
  ASSERT_TRUE(waitFor([&] { return !w->DLG_VISIBLE; }));
  EXPECT_EQ(w->DLG_CHOICE, 2);
}

TEST_F(MenuWindowTest, TheChoiceFlashesOnlyWithSixtyFourMegabytes) {
  auto menu = menuOf({"One", "Two"});
  // The memory size is read as a module size: 61 to 66 megabytes count as 64.
  for (uint64_t mb : {uint64_t{60}, uint64_t{62}}) {
    sysinfo::setMemoryTotalSource([mb] { return mb << 20; });
    auto w = open(menu, 0, 1100, 100);
    ticks(2);
    // The first paints are done by now, so the counter sees only those of the flash: two with 62
    // megabytes, none with 60.
    w->resetPaintedEntries();
    key(user::VK_RETURN);
    EXPECT_FALSE(w->DLG_VISIBLE);
    EXPECT_EQ(w->paintedEntries(), mb >= 61 ? 2 : 0) << mb;
  }
}

TEST_F(MenuWindowTest, ASecondExecuteFromATimerReturnsEmptyAtOnce) {
  auto menu = menuOf({"One", "Two"});
  std::string second = "unset";
  int turns = 0;
  // The first turn calls EXECUTE from inside the loop of the first call and must get "" back at
  // once. The third turn steps down to "Two" and chooses it, which ends the first call.
  Timer t(std::chrono::milliseconds(30), [&] {
    ++turns;
    if (turns == 1) second = menu->EXECUTE(1100 * kTw, 400 * kTw);
    if (turns == 3) key(user::VK_DOWN), key(user::VK_RETURN);
  });
  const std::string first = menu->EXECUTE(1100 * kTw, 100 * kTw);
  EXPECT_EQ(second, "");
  EXPECT_EQ(first, "TWO");
  // The guard must be released once the first call returns, or later menus would come back empty.
  EXPECT_FALSE(mdl_Global::hMenu()->busy());
}

}  // namespace
}  // namespace zrv::stavik
