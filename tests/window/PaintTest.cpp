// Invalidation and the paint pass.
#include <algorithm>
#include <functional>
#include <iterator>

#include "tests/window/WindowFixture.h"

namespace zrv::user::testing {
namespace {

using Paint = WindowTest;

// Counts what is in the log at the moment of the call. Tests clear log() before a step so that the
// number covers that step alone.
size_t countOf(HWND h, UINT msg) {
  auto m = WindowTest::messagesOf(h);
  return static_cast<size_t>(std::count(m.begin(), m.end(), msg));
}

TEST_F(Paint, InvalidationsCoalesceIntoOnePaintAndUpdateWindowPaintsAtOnce) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c = child(h, 10, 10, 50, 50);
  pump();
  log().clear();
  // The two areas merge into bounds from 0 to 30, which is what left and right are checked for
  // below.
  RECT a{0, 0, 10, 10}, b{20, 20, 30, 30};
  InvalidateRect(h, &a, 1);
  InvalidateRect(h, &b, 0);
  RECT u{};
  ASSERT_TRUE(GetUpdateRect(h, &u, 0));
  EXPECT_EQ(u.left, 0);
  EXPECT_EQ(u.right, 30);
  EXPECT_EQ(countOf(h, WM_PAINT), 0u) << "painting waits for the loop";
  pump();
  EXPECT_EQ(countOf(h, WM_PAINT), 1u);
  EXPECT_EQ(countOf(c, WM_PAINT), 1u) << "the child under the invalid area repaints after its parent";
  EXPECT_FALSE(GetUpdateRect(h, &u, 0));

  log().clear();
  InvalidateRect(h, nullptr, 1);
  UpdateWindow(h);
  EXPECT_EQ(countOf(h, WM_PAINT), 1u);
  pump();
  EXPECT_EQ(countOf(h, WM_PAINT), 1u) << "nothing left for the loop's pass";

  log().clear();
  // With redraw off, the invalidation gives no paint. Turning it on again is enough for one paint,
  // without another InvalidateRect.
  SendMessageA(h, WM_SETREDRAW, 0, 0);
  InvalidateRect(h, nullptr, 1);
  pump();
  EXPECT_EQ(countOf(h, WM_PAINT), 0u);
  SendMessageA(h, WM_SETREDRAW, 1, 0);
  pump();
  EXPECT_EQ(countOf(h, WM_PAINT), 1u);

  // Wider than the window, so a full strip 5 pixels high becomes valid and the rest is still one
  // rectangle, with its top at 5.
  RECT half{0, 0, 1000, 5};
  InvalidateRect(h, nullptr, 0);
  ValidateRect(h, &half);
  GetUpdateRect(h, &u, 0);
  EXPECT_EQ(u.top, 5);
  ValidateRect(h, nullptr);
  EXPECT_FALSE(GetUpdateRect(h, &u, 0));
}

// A child window that moves or changes size takes the windows inside it along: they paint again
// at the new place, as the parent does, whichever way it was moved.
TEST_F(Paint, WindowsInsideAMovedChildPaintAgain) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  HWND p = child(h, 10, 10, 120, 100);
  HWND c = child(p, 5, 5, 40, 30);
  HWND g = child(c, 2, 2, 10, 10);
  // Move only, move and grow, then shrink only. Each entry starts from where the one before left
  // p.
  const std::function<void()> moves[] = {
      [&] { SetWindowPos(p, 0, 60, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); },
      [&] { MoveWindow(p, 20, 20, 150, 120, 1); },
      [&] { SetWindowPos(p, 0, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); },
  };
  for (size_t i = 0; i < std::size(moves); ++i) {
    // Finishes paints still due from creation or the previous round, so that exactly one per
    // window can be expected after the move.
    pump();
    log().clear();
    moves[i]();
    pump();
    EXPECT_EQ(countOf(p, WM_PAINT), 1u) << i;
    EXPECT_EQ(countOf(c, WM_PAINT), 1u) << i;
    EXPECT_EQ(countOf(g, WM_PAINT), 1u) << i;
  }
}

}  // namespace
}  // namespace zrv::user::testing
