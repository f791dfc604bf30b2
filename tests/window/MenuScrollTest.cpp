// Menus that do not fit: a menu bar wrapping to more rows on a narrow window, a popup taller
// than the work area scrolling, and submenus opening once the pointer rests on their item.
#include <chrono>
#include <functional>
#include <string>

#include "tests/window/WindowFixture.h"

namespace zrv::user::testing {
namespace {

using MenuFit = WindowTest;

int clientTop(HWND h) {
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  RECT r{};
  GetWindowRect(h, &r);
  return origin.y - r.top;
}

// Runs fn on a later loop turn, once the menu loop has its popup open.
void later(std::function<void()> fn) {
  EventLoop::current().post([fn] { EventLoop::current().post([fn] { EventLoop::current().post(fn); }); });
}

// Polls cond from inside the running menu loop (every 20 ms, at most 3 s) on the caller's timer,
// then runs then(found).
void whenTrue(Timer& timer, std::function<bool()> cond, std::function<void(bool)> then) {
  auto deadline = EventLoop::Clock::now() + std::chrono::seconds(3);
  timer = Timer(std::chrono::milliseconds(20), [&timer, cond, then, deadline] {
    const bool ok = cond();
    if (!ok && EventLoop::Clock::now() < deadline) return;
    timer.setEnabled(false);
    then(ok);
  });
}

bool shownInside(HMENU m, UINT item, HWND popup) {
  RECT r{}, p{};
  if (!GetMenuItemRect(0, m, item, &r) || !GetWindowRect(popup, &p)) return false;
  return r.top >= p.top && r.bottom <= p.bottom;
}

TEST_F(MenuFit, TheMenuBarWrapsToMoreRowsOnANarrowWindow) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 600, 300);
  HMENU bar = CreateMenu();
  for (const char* name : {"&File", "&Edit", "&View", "&Insert", "F&ormat", "&Tools", "&Window", "&Help"})
    AppendMenuA(bar, MF_STRING, 100, name);
  ASSERT_TRUE(SetMenu(h, bar));
  const int oneRow = clientTop(h);
  RECT first{}, last{};
  ASSERT_TRUE(GetMenuItemRect(h, bar, 0, &first));
  ASSERT_TRUE(GetMenuItemRect(h, bar, 7, &last));
  EXPECT_EQ(last.top, first.top) << "wide: one row";

  SetWindowPos(h, 0, 0, 0, 160, 300, SWP_NOMOVE | SWP_NOZORDER);
  const int rows = (clientTop(h) - oneRow) / GetSystemMetrics(SM_CYMENU) + 1;
  EXPECT_GE(rows, 2) << "narrow: the bar takes more rows and the client area starts lower";
  ASSERT_TRUE(GetMenuItemRect(h, bar, 7, &last));
  RECT window{};
  GetWindowRect(h, &window);
  EXPECT_EQ(last.top, first.top + (rows - 1) * GetSystemMetrics(SM_CYMENU));
  EXPECT_LE(last.right, window.right) << "every item inside the window";
  // A click on an item of a lower row is a click on that item.
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM((last.left + last.right) / 2, (last.top + last.bottom) / 2)),
            HTMENU);

  // Items removed until they fit: one row again once the bar is drawn.
  while (GetMenuItemCount(bar) > 2) DeleteMenu(bar, 2, MF_BYPOSITION);
  DrawMenuBar(h);
  EXPECT_EQ(clientTop(h), oneRow);
  SetWindowPos(h, 0, 0, 0, 600, 300, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(clientTop(h), oneRow);
}

class TallPopup : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    owner = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    popup = CreatePopupMenu();
    for (UINT i = 0; i < 60; ++i) AppendMenuA(popup, MF_STRING, 100 + i, ("Item " + std::to_string(i)).c_str());
  }
  HWND owner = 0;
  HMENU popup = 0;
};

TEST_F(TallPopup, KeysScrollItToTheChosenItem) {
  bool checked = false;
  later([&] {
    HWND pw = FindWindowA("#32768", nullptr);
    RECT r{};
    GetWindowRect(pw, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 738) << "as tall as the work area";
    EXPECT_TRUE(shownInside(popup, 0, pw));
    EXPECT_FALSE(shownInside(popup, 59, pw));
    input::pressKey(VK_UP);  // from nothing chosen to the last item
    EXPECT_TRUE(shownInside(popup, 59, pw)) << "scrolled to the chosen item";
    EXPECT_FALSE(shownInside(popup, 0, pw));
    input::pressKey(VK_DOWN);  // round to the first
    EXPECT_TRUE(shownInside(popup, 0, pw));
    input::pressKey(VK_UP);
    checked = true;
    input::pressKey(VK_RETURN);
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 159);
  EXPECT_TRUE(checked);
}

TEST_F(TallPopup, ThePointerOnAnArrowScrollsIt) {
  Timer poll;
  bool scrolled = false;
  later([&] {
    HWND pw = FindWindowA("#32768", nullptr);
    RECT r{};
    GetWindowRect(pw, &r);
    input::mouseMove((r.left + r.right) / 2, r.bottom - 8);  // the down arrow
    // Resting there keeps it scrolling until a low item shows.
    whenTrue(poll, [this, pw] { return !shownInside(popup, 0, pw) && shownInside(popup, 45, pw); },
             [&](bool ok) {
               scrolled = ok;
               RECT item{};
               // An item the scrolling brought into view takes a click.
               GetMenuItemRect(0, popup, 45, &item);
               input::click((item.left + item.right) / 2, (item.top + item.bottom) / 2);
             });
  });
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr));
  EXPECT_TRUE(scrolled);
  EXPECT_EQ(chosen, 145u);
}

TEST_F(MenuFit, ASubmenuOpensAfterThePointerRestsOnItsItem) {
  HWND owner = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU popup = CreatePopupMenu();
  HMENU more = CreatePopupMenu();
  AppendMenuA(more, MF_STRING, 201, "&First");
  AppendMenuA(more, MF_STRING, 202, "&Second");
  AppendMenuA(popup, MF_STRING, 101, "&Plain");
  AppendMenuA(popup, MF_POPUP, static_cast<uint32_t>(more), "&More");
  Timer poll;
  RECT sub{};
  bool closedAtFirst = false;
  bool opened = false;
  later([&] {
    RECT item{};
    GetMenuItemRect(0, popup, 1, &item);
    input::mouseMove((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    closedAtFirst = !GetMenuItemRect(0, more, 0, &sub);
    whenTrue(poll, [&] { return GetMenuItemRect(0, more, 1, &sub) != 0; },
             [&](bool ok) {
               opened = ok;
               if (ok) input::click((sub.left + sub.right) / 2, (sub.top + sub.bottom) / 2);
               else EndMenu();
             });
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 202);
  EXPECT_TRUE(closedAtFirst) << "not at once";
  EXPECT_TRUE(opened) << "after the delay";
}

}  // namespace
}  // namespace zrv::user::testing
