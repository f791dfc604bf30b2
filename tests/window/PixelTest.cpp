// Pixels: the frame the layer draws against the metrics, painting through the procedure chain,
// shapes, the composed screen and screenshots.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "tests/window/WindowFixture.h"

namespace zrv::user::testing {
namespace {

using Pixels = WindowTest;

// GetSysColor has red in the low byte, captured pixels have it in the high one, so the two are
// swapped: 0x112233 becomes 0x332211.
uint32_t sys(int index) {
  DWORD c = GetSysColor(index);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// A captured picture, row after row from the top. In one 300 wide, at(1, 2) reads index 2 * 300 +
// 1 = 601. Coordinates are not checked against w and h.
struct Shot {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

// Coordinates in the result count from the window's outer corner, frame included, and not from its
// client area.
Shot shotOf(HWND h) {
  Shot s;
  EXPECT_TRUE(captureWindow(h, s.px, s.w, s.h));
  return s;
}

TEST_F(Pixels, TheDrawnFrameMatchesTheMetricsAndTheHitTest) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  pump();
  Shot s = shotOf(h);
  ASSERT_EQ(s.w, 300);
  ASSERT_EQ(s.h, 200);
  int frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
  EXPECT_EQ(s.at(0, 0), sys(COLOR_3DLIGHT));
  EXPECT_EQ(s.at(1, 1), sys(COLOR_3DHILIGHT));
  EXPECT_EQ(s.at(299, 199), sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(s.at(298, 198), sys(COLOR_3DSHADOW));
  EXPECT_EQ(s.at(frame - 1, 100), sys(COLOR_ACTIVEBORDER));
  EXPECT_EQ(s.at(frame, frame + 2), sys(COLOR_ACTIVECAPTION)) << "the caption's left end";
  // The caption height includes this line: it is the last row before the client area, which starts
  // at frame + caption.
  EXPECT_EQ(s.at(150, frame + caption - 1), sys(COLOR_3DFACE)) << "the line under the caption";
  // The client area starts right below: erased in the class colour.
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  EXPECT_EQ(origin.x - 100, frame);
  EXPECT_EQ(origin.y - 100, frame + caption);
  EXPECT_EQ(s.at(frame, frame + caption), sys(COLOR_WINDOW));
  EXPECT_EQ(s.at(300 - frame - 1, 200 - frame - 1), sys(COLOR_WINDOW));
  // The close button where the hit test finds it: its raised edge begins at the first pixel
  // that answers HTCLOSE.
  int y = 100 + frame + caption / 2;
  // Starts at the last pixel inside the right frame. The first loop walks left to the button, the
  // second on to its leftmost pixel. Hit tests take screen coordinates, hence the 100 added here
  // and taken off again for the picture.
  int x = 100 + 300 - frame - 1;
  while (SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE) --x;
  while (SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(x - 1, y)) == HTCLOSE) --x;
  EXPECT_EQ(s.at(x - 100, y - 100), sys(COLOR_3DHILIGHT));
  EXPECT_EQ(s.at(x - 100 + 3, y - 100), sys(COLOR_3DFACE));

  // Another window active: the caption in the inactive colour.
  HWND other = topLevel(WS_POPUP | WS_VISIBLE, 600, 600, 50, 50);
  ASSERT_EQ(GetActiveWindow(), other);
  pump();
  EXPECT_EQ(shotOf(h).at(frame, frame + 2), sys(COLOR_INACTIVECAPTION));
}

TEST_F(Pixels, SubclasserPaintsOverTheFrameAfterTheDefault) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100);
  // Captured by reference because the procedure is made before SetWindowLongA returns the old one.
  // It has to be filled in before a message gets through to p.
  WNDPROC prev = 0;
  WNDPROC p = makeWindowProc([&](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT {
    // The default frame is drawn first, so the red box ends up on top of it.
    LRESULT r = CallWindowProcA(prev, w, m, a, b);
    if (m == WM_NCPAINT) {
      HDC dc = GetWindowDC(w);
      gdi::HBRUSH red = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
      // The window DC counts from the window's corner, so the box lies in the caption and covers
      // the pixel checked at 45, 8.
      gdi::RECT box{40, 6, 50, 12};
      gdi::FillRect(dc, &box, red);
      gdi::DeleteObject(red);
      ReleaseDC(w, dc);
    }
    return r;
  });
  prev = SetWindowLongA(h, GWL_WNDPROC, p);
  // Place, size and order stay as they are; SWP_FRAMECHANGED alone makes the frame paint again,
  // now through p.
  SetWindowPos(h, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  pump();
  Shot s = shotOf(h);
  EXPECT_EQ(s.at(45, 8), 0xFF0000u);
  // The old procedure goes back before p is released, as the window lives on and would otherwise
  // still point to it.
  SetWindowLongA(h, GWL_WNDPROC, prev);
  releaseProc(p);
}

TEST_F(Pixels, ActivationPaintsTheFrameAtOnceSoASubclassersCaptionDrawingStays) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100);
  // Gets the first frame painting out of the way, so that what follows comes from the change of
  // activation.
  pump();
  WNDPROC prev = 0;
  WNDPROC p = makeWindowProc([&](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT {
    LRESULT r = CallWindowProcA(prev, w, m, a, b);
    if (m == WM_NCACTIVATE) {
      HDC dc = GetWindowDC(w);
      gdi::HBRUSH red = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
      gdi::RECT box{40, 6, 50, 12};
      gdi::FillRect(dc, &box, red);
      gdi::DeleteObject(red);
      ReleaseDC(w, dc);
    }
    return r;
  });
  prev = SetWindowLongA(h, GWL_WNDPROC, p);
  int frame = GetSystemMetrics(SM_CXFRAME);
  HWND other = topLevel(WS_POPUP | WS_VISIBLE, 600, 600, 50, 50);
  ASSERT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(shotOf(h).at(frame, frame + 2), sys(COLOR_INACTIVECAPTION)) << "drawn before the loop runs";
  // A late repaint of the frame in the loop would wipe out the red box. The box still being there
  // afterwards shows that none happens.
  pump();
  Shot s = shotOf(h);
  EXPECT_EQ(s.at(45, 8), 0xFF0000u);
  EXPECT_EQ(s.at(frame, frame + 2), sys(COLOR_INACTIVECAPTION));
  SetWindowLongA(h, GWL_WNDPROC, prev);
  releaseProc(p);
}

TEST_F(Pixels, ChildrenDrawInsideTheirShapeAndTheirParent) {
  HWND h = topLevel(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  WNDCLASSA wc{};
  wc.lpszClassName = "ZrvRedChild";
  // A system colour given as a class background is its index plus one.
  wc.hbrBackground = COLOR_HIGHLIGHT + 1;
  RegisterClassA(&wc);
  HWND c = CreateWindowExA(0, "ZrvRedChild", "", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, h, 0, 0, 0);
  // The shape is in the child's own coordinates. With the child at 50 it leaves x from 50 to 69 of
  // the parent, so 55 shows the child and 75 the parent.
  setWindowShape(c, {RECT{0, 0, 20, 100}});
  pump();
  Shot s = shotOf(h);
  EXPECT_EQ(s.at(55, 55), sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(s.at(75, 55), sys(COLOR_WINDOW)) << "outside the shape the parent shows";
  EXPECT_EQ(s.at(45, 55), sys(COLOR_WINDOW));
  UnregisterClassA("ZrvRedChild", 0);
}

TEST_F(Pixels, SiblingsUnderAChildThatMovesOrHidesPaintAgain) {
  WNDCLASSA wc{};
  wc.lpszClassName = "ZrvDarkChild";
  wc.hbrBackground = COLOR_3DDKSHADOW + 1;
  RegisterClassA(&wc);
  wc.lpszClassName = "ZrvLitChild";
  wc.hbrBackground = COLOR_HIGHLIGHT + 1;
  RegisterClassA(&wc);
  // Each action uncovers the point 40, 40: by moving the window away, by hiding it, or by
  // shrinking it to 5 by 5.
  const std::function<void(HWND)> actions[] = {
      [](HWND a) { SetWindowPos(a, 0, 150, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); },
      [](HWND a) { ShowWindow(a, SW_HIDE); },
      [](HWND a) { SetWindowPos(a, 0, 0, 0, 5, 5, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); },
  };
  for (size_t i = 0; i < std::size(actions); ++i) {
    // Run with and without WS_CLIPCHILDREN, since that style decides whether the parent's own
    // drawing leaves out its children.
    for (DWORD parentStyle : {0u, static_cast<DWORD>(WS_CLIPCHILDREN)}) {
      HWND h = topLevel(WS_POPUP | WS_VISIBLE | parentStyle, 0, 0, 200, 150);
      // New children go below the older ones: `top` covers part of `under`, whose own child
      // `inner` lies under `top` too.
      HWND top = CreateWindowExA(0, "ZrvDarkChild", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 30, 30, 40, 40, h, 0, 0, 0);
      HWND under = CreateWindowExA(0, "ZrvLitChild", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 100, 100, h, 0, 0, 0);
      // Placed relative to under, so it spans 50 to 60 in the parent. That is inside the 30 to 70
      // that top covers and includes the point 52, 52.
      HWND inner = CreateWindowExA(0, "ZrvDarkChild", "", WS_CHILD | WS_VISIBLE, 40, 40, 10, 10, under, 0, 0, 0);
      pump();
      ASSERT_EQ(shotOf(h).at(40, 40), sys(COLOR_3DDKSHADOW));
      actions[i](top);
      pump();
      Shot s = shotOf(h);
      EXPECT_EQ(s.at(40, 40), sys(COLOR_HIGHLIGHT)) << i << " " << parentStyle;
      EXPECT_EQ(s.at(52, 52), sys(COLOR_3DDKSHADOW)) << "the sibling's own child, " << i;
      // Outside under and outside top, before and after every action, so the parent's background
      // must show here.
      EXPECT_EQ(s.at(120, 20), sys(COLOR_WINDOW));
      (void)inner;
      DestroyWindow(h);
    }
  }
  UnregisterClassA("ZrvDarkChild", 0);
  UnregisterClassA("ZrvLitChild", 0);
}

// A DC kept by its window (got once, drawn with at every paint) follows the window when it
// moves or changes size, also when the window places itself while it paints: what it draws lands
// where the window is, and the place it left shows the parent.
TEST_F(Pixels, AKeptDCDrawsWhereItsWindowIsNow) {
  // Static so that the procedure's lambda can use both without capturing anything.
  static HDC kept = 0;
  static bool moveWhilePainting = false;
  WNDCLASSA wc{};
  wc.lpszClassName = "ZrvKeptDC";
  wc.lpfnWndProc = makeWindowProc([](HWND h, UINT m, WPARAM a, LPARAM b) -> LRESULT {
    if (m != WM_PAINT) return DefWindowProcA(h, m, a, b);
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    if (moveWhilePainting) {
      // Cleared before the move, so that a further paint caused by the move does not move the
      // window again.
      moveWhilePainting = false;
      SetWindowPos(h, 0, 120, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EndPaint(h, &ps);
    gdi::HBRUSH red = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
    gdi::RECT all{0, 0, 30, 30};
    // Drawn through the DC fetched before the move and not through the one from BeginPaint. The
    // rectangle is in client coordinates and stays the same wherever the window is.
    gdi::FillRect(kept, &all, red);
    gdi::DeleteObject(red);
    return 0;
  });
  ASSERT_NE(RegisterClassA(&wc), 0);
  const uint32_t red = 0xFF0000u;
  // First the window is moved from outside, then it moves itself inside its WM_PAINT. Both must
  // end the same way.
  for (bool inPaint : {false, true}) {
    HWND h = topLevel(WS_POPUP | WS_VISIBLE, 0, 0, 200, 150);
    HWND c = CreateWindowExA(0, "ZrvKeptDC", "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, h, 0, 0, 0);
    kept = GetDC(c);
    pump();
    ASSERT_EQ(shotOf(h).at(20, 20), red) << inPaint;
    if (inPaint) {
      moveWhilePainting = true;
      // Without an invalid area there would be no WM_PAINT, and so no move.
      InvalidateRect(c, nullptr, 0);
    } else {
      SetWindowPos(c, 0, 120, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    pump();
    Shot s = shotOf(h);
    // The child now covers 120 to 150 across and 60 to 90 down, so this point is in the new place,
    // while 20, 20 is only in the old one.
    EXPECT_EQ(s.at(130, 70), red) << "drawn at the new place, " << inPaint;
    EXPECT_EQ(s.at(20, 20), sys(COLOR_WINDOW)) << "the parent where it was, " << inPaint;
    RECT r{};
    GetWindowRect(c, &r);
    EXPECT_EQ(r.left, 120);
    ReleaseDC(c, kept);
    DestroyWindow(h);
  }
  // A top-level window's kept DC reaches the part it gained when it grew.
  HWND h = topLevel(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  pump();
  // Fetched while the window is 50 by 50 and used after it has grown, so the pixel at 110, 90 lies
  // outside the area the DC started with.
  HDC dc = GetDC(h);
  SetWindowPos(h, 0, 0, 0, 120, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
  gdi::RECT all{0, 0, 120, 100};
  gdi::FillRect(dc, &all, brush);
  gdi::DeleteObject(brush);
  ReleaseDC(h, dc);
  EXPECT_EQ(shotOf(h).at(110, 90), red);
  UnregisterClassA("ZrvKeptDC", 0);
}

TEST_F(Pixels, TheScreenIsComposedAndKeepsDrawingUntilAWindowRepaints) {
  HWND back = topLevel(WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
  HWND front = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 200, 200, 200);
  pump();
  Shot screen;
  ASSERT_TRUE(captureScreen(screen.px, screen.w, screen.h));
  ASSERT_EQ(screen.w, 1024);
  EXPECT_EQ(screen.at(10, 10), sys(COLOR_DESKTOP));
  EXPECT_EQ(screen.at(150, 150), sys(COLOR_WINDOW));
  EXPECT_EQ(screen.at(200, 200), sys(COLOR_3DLIGHT)) << "the front window covers the back one";

  HDC dc = GetDC(0);
  gdi::HBRUSH red = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
  // Covers the desktop at 10, 10 and the back window at 150, 150, so one drawing tests both.
  gdi::RECT box{0, 0, 160, 160};
  gdi::FillRect(dc, &box, red);
  gdi::DeleteObject(red);
  ReleaseDC(0, dc);
  // Captured without running the loop: drawing on the screen DC shows at once.
  captureScreen(screen.px, screen.w, screen.h);
  EXPECT_EQ(screen.at(10, 10), 0xFF0000u);
  EXPECT_EQ(screen.at(150, 150), 0xFF0000u);
  // Only the back window is invalidated, so nothing makes the desktop paint over the red.
  InvalidateRect(back, nullptr, 1);
  pump();
  captureScreen(screen.px, screen.w, screen.h);
  EXPECT_EQ(screen.at(150, 150), sys(COLOR_WINDOW)) << "the window under the drawing repainted";
  EXPECT_EQ(screen.at(10, 10), 0xFF0000u) << "the desktop did not";
  (void)front;
}

TEST_F(Pixels, ScreenshotOfAWindowWithCaptionMenuBarAndOpenPopup) {
  HWND h = CreateWindowExA(0, "ZrvTestWindow", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 220, 0, 0, 0, 0);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 1, "&Open...\tCtrl+O");
  AppendMenuA(file, MF_STRING | MF_CHECKED, 2, "&Autosave");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING | MF_GRAYED, 3, "&Print");
  AppendMenuA(file, MF_STRING, 4, "E&xit");
  SetMenuDefaultItem(file, 1, 0);
  AppendMenuA(bar, MF_POPUP, static_cast<uint32_t>(file), "&File");
  AppendMenuA(bar, MF_STRING, 5, "&Help");
  SetMenu(h, bar);
  pump();
  std::filesystem::path out = std::filesystem::temp_directory_path() / "zrv-window-menu.png";
  if (const char* dir = std::getenv("ZRV_SCREENSHOT_DIR")) out = std::filesystem::path(dir) / "zrv-window-menu.png";
  bool saved = false;
  // Queued before the click because the open menu holds up that call until it closes. Every nested
  // post runs in a later turn of the loop: the first lets the menu open, the second presses the
  // key, the third saves the picture and ends the menu.
  EventLoop::current().post([&] {
    EventLoop::current().post([&] {
      input::keyDown(VK_DOWN);
      EventLoop::current().post([&] {
        saved = saveScreenPng(out.string());
        EndMenu();
      });
    });
  });
  RECT w{};
  GetWindowRect(h, &w);
  // Aims just below the caption and near the left end, which is where the menu bar has "File".
  input::click(w.left + 12, w.top + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION) + 5);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(std::filesystem::exists(out));
  EXPECT_GT(std::filesystem::file_size(out), 100u);
}

}  // namespace
}  // namespace zrv::user::testing

namespace zrv::user::testing {
namespace {

TEST_F(Pixels, PopupItemsShowHighlightSeparatorAndTheirCheckBitmaps) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING | MF_CHECKED, 1, "One");
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(popup, MF_STRING, 2, "Two");
  std::vector<uint32_t> red(8 * 8, 0x00FF0000u);
  gdi::HBITMAP mark = gdi::CreateBitmap(8, 8, 1, 32, red.data());
  // The 0 is the bitmap for the unchecked state and mark the one for the checked state. Item 1 is
  // checked, so mark is shown.
  ASSERT_TRUE(SetMenuItemBitmaps(popup, 1, MF_BYCOMMAND, 0, mark));
  Shot s;
  EventLoop::current().post([&] {
    EventLoop::current().post([&] {
      input::keyDown(VK_DOWN);
      // The first key press selects "One"; this one passes over the separator.
      input::keyDown(VK_DOWN);  // "Two"
      EventLoop::current().post([&] {
        EXPECT_TRUE(captureWindow(FindWindowA("#32768", nullptr), s.px, s.w, s.h));
        EndMenu();
      });
    });
  });
  // Stays in the menu's own loop until EndMenu, so s is filled in by the time it returns.
  TrackPopupMenu(popup, TPM_RETURNCMD, 200, 200, 0, h, nullptr);
  ASSERT_GT(s.w, 0);
  // Sizes the samples are worked out from. "One" fills rows 3 to 19 and the separator starts at
  // 20, with its lines at 23 and 24. It is 9 high, so "Two" starts at 29 and is sampled at 31.
  int border = 3, row = 17;
  EXPECT_EQ(s.at(border + 9, border + row / 2), 0xFF0000u) << "the check bitmap in the left column";
  EXPECT_EQ(s.at(s.w / 2, border + row + 3), sys(COLOR_3DSHADOW)) << "the separator's dark line";
  EXPECT_EQ(s.at(s.w / 2, border + row + 4), sys(COLOR_3DHILIGHT));
  EXPECT_EQ(s.at(s.w - border - 2, border + row + 9 + 2), sys(COLOR_HIGHLIGHT)) << "the selected item";
  EXPECT_EQ(s.at(s.w - border - 2, border + 2), sys(COLOR_MENU));
  gdi::DeleteObject(mark);
}

}  // namespace
}  // namespace zrv::user::testing
