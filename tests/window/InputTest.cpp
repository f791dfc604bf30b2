// Mouse routing, capture, hit testing with transparency and shapes, keys, characters, hot keys.
#include <algorithm>

#include "tests/window/WindowFixture.h"

namespace zrv::user::testing {
namespace {

using Input = WindowTest;

// Despite its name it filters the log for any message, so later tests also use it for WM_CHAR and
// WM_HOTKEY. The result holds copies in log order and stays valid after log().clear().
std::vector<Logged> mouseOf(HWND h, UINT msg) {
  std::vector<Logged> out;
  for (const Logged& e : WindowTest::log()) {
    if (e.hwnd == h && e.msg == msg) out.push_back(e);
  }
  return out;
}

TEST_F(Input, ButtonDownGrabsTheMouseUntilReleased) {
  HWND a = topLevel(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = topLevel(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  input::mouseMove(50, 50);
  input::mouseDown(0);
  // Dropping the first move and the button press lets the size checks below count the drag move
  // alone.
  log().clear();
  input::mouseMove(250, 50);
  ASSERT_EQ(mouseOf(a, WM_MOUSEMOVE).size(), 1u);
  // Window a starts at the screen origin and has no frame, so its client x equals the screen x.
  // 250 is far outside its width of 100.
  EXPECT_EQ(GET_X_LPARAM(mouseOf(a, WM_MOUSEMOVE)[0].l), 250);
  EXPECT_EQ(mouseOf(a, WM_MOUSEMOVE)[0].w & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_TRUE(mouseOf(b, WM_MOUSEMOVE).empty());
  EXPECT_EQ(GetCapture(), 0) << "the grab of a pressed button is not an explicit capture";
  input::mouseUp(0);
  EXPECT_EQ(mouseOf(a, WM_LBUTTONUP).size(), 1u);
  // With the button up the grab is over, and the next move goes by position again: x 260 lies in
  // b.
  log().clear();
  input::mouseMove(260, 50);
  EXPECT_EQ(mouseOf(b, WM_MOUSEMOVE).size(), 1u);
  EXPECT_TRUE(mouseOf(a, WM_MOUSEMOVE).empty());
}

TEST_F(Input, ExplicitCaptureTakesAllMouseMessagesUntilReleased) {
  HWND a = topLevel(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = topLevel(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  // SetCapture returns the previous holder, which is 0 here and a when b takes over further down.
  EXPECT_EQ(SetCapture(a), 0);
  EXPECT_EQ(GetCapture(), a);
  log().clear();
  // The point lies inside b, so without the capture b would get the click. The capture also
  // outlives the button release, unlike the grab of a pressed button.
  input::click(250, 60);
  EXPECT_EQ(mouseOf(a, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(mouseOf(a, WM_LBUTTONUP).size(), 1u);
  EXPECT_TRUE(mouseOf(b, WM_LBUTTONDOWN).empty());
  EXPECT_EQ(GET_X_LPARAM(mouseOf(a, WM_LBUTTONDOWN)[0].l), 250);
  EXPECT_EQ(GetCapture(), a);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(mouseOf(a, WM_CAPTURECHANGED).size(), 1u);
  // The loser of the capture learns the new holder from lParam.
  EXPECT_EQ(mouseOf(a, WM_CAPTURECHANGED)[0].l, b);
  DestroyWindow(b);
  EXPECT_EQ(GetCapture(), 0) << "a destroyed window gives up the capture";
  SetCapture(a);
  log().clear();
  ReleaseCapture();
  EXPECT_EQ(mouseOf(a, WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(Input, ClickActivatesAndDoubleClickNeedsTheClassStyle) {
  HWND a = topLevel(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = topLevel(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  // The window created last is active, so the click on a has to change the activation.
  ASSERT_EQ(GetActiveWindow(), b);
  log().clear();
  input::click(10, 10);
  EXPECT_EQ(GetActiveWindow(), a);
  std::vector<UINT> seq = messagesOf(a);
  // Gives the index of the first occurrence. A message that never came gets the index past the
  // end, so a missing left operand fails EXPECT_LT.
  auto pos = [&](UINT m) { return std::find(seq.begin(), seq.end(), m) - seq.begin(); };
  EXPECT_LT(pos(WM_MOUSEACTIVATE), pos(WM_ACTIVATE));
  EXPECT_LT(pos(WM_ACTIVATE), pos(WM_LBUTTONDOWN));
  ASSERT_EQ(mouseOf(a, WM_ACTIVATE).size(), 1u);
  // Same point, straight after the first click, so the second press arrives as a double click
  // instead of another WM_LBUTTONDOWN.
  input::click(10, 10);
  EXPECT_EQ(mouseOf(a, WM_LBUTTONDBLCLK).size(), 1u);
}

TEST_F(Input, WindowFromPointHonoursVisibilityZOrderTransparencyAndShapes) {
  HWND back = topLevel(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND front = topLevel(WS_POPUP | WS_VISIBLE, 300, 200, 200, 200);
  // The windows overlap from (300,200) to (400,300), and there the upper one wins. (450,100) is
  // right of back and above front, so only the desktop is left.
  EXPECT_EQ(WindowFromPoint(POINT{350, 250}), front);
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), back);
  EXPECT_EQ(WindowFromPoint(POINT{450, 100}), GetDesktopWindow());

  HWND solid = child(back, 10, 10, 100, 100);
  HWND glass = child(back, 50, 50, 100, 100, WS_CHILD | WS_VISIBLE, WS_EX_TRANSPARENT);
  // Glass is raised above solid on purpose: by z order alone it would be hit at (60,60), so
  // getting solid proves that it was skipped.
  SetWindowPos(glass, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), solid) << "see-through: the window below is hit";
  // Glass covers this point but solid ends at 110, so the search falls through to the parent.
  EXPECT_EQ(WindowFromPoint(POINT{140, 140}), back);

  // Created without WS_VISIBLE, so it must not be hit until ShowWindow.
  HWND hidden = child(back, 200, 10, 50, 50, WS_CHILD);
  EXPECT_EQ(WindowFromPoint(POINT{210, 20}), back);
  ShowWindow(hidden, SW_SHOW);
  EXPECT_EQ(WindowFromPoint(POINT{210, 20}), hidden);
  // Hiding the parent leaves the child's own visible style alone, yet the child must stop being
  // hit as well.
  ShowWindow(back, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(POINT{210, 20}), GetDesktopWindow()) << "children of a hidden window are hidden";
  ShowWindow(back, SW_SHOWNA);

  // A shape: only the left half of the window is there.
  HWND shaped = child(back, 10, 150, 100, 100);
  // The shape is in the window's own coordinates. With the window at x 10 it covers screen x 10 to
  // 60, so 20 hits it and 80 falls through to back.
  setWindowShape(shaped, {RECT{0, 0, 50, 100}});
  EXPECT_EQ(WindowFromPoint(POINT{20, 160}), shaped);
  EXPECT_EQ(WindowFromPoint(POINT{80, 160}), back);

  // A procedure that answers HTTRANSPARENT lets the point through to the sibling below.
  HWND over = child(back, 10, 10, 100, 100);
  // It has the same rectangle as solid, so raising it decides which of the two siblings is asked
  // first.
  SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), over);
  WNDPROC prev = 0;
  // The lambda reads prev by reference, because the old procedure is known only once
  // SetWindowLongA has returned. Both locals must outlive the time p is installed.
  WNDPROC p = makeWindowProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_NCHITTEST) return HTTRANSPARENT;
    return CallWindowProcA(prev, h, m, w, l);
  });
  prev = SetWindowLongA(over, GWL_WNDPROC, p);
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), solid);
  // The old procedure goes back before p is released, or the window would go on calling a released
  // procedure.
  SetWindowLongA(over, GWL_WNDPROC, prev);
  releaseProc(p);

  EnableWindow(solid, 0);
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), over);
}

TEST_F(Input, NativeKeysMapToVirtualKeysWithGermanOemCodes) {
  struct Case {
    uint32_t keysym;
    UINT vk;
  };
  // Letters map to the capital's code whichever case comes in. The last entry has no virtual key
  // and must give 0.
  const Case cases[] = {
      {0x00FC, VK_OEM_1},  {0x00DF, VK_OEM_4},   {0x00F6, VK_OEM_3},    {0x00E4, VK_OEM_7},
      {0xFE52, VK_OEM_5},  {0xFE51, VK_OEM_6},   {0x002B, VK_OEM_PLUS}, {0x0023, VK_OEM_2},
      {0x003C, VK_OEM_102}, {0x002C, VK_OEM_COMMA}, {0x002D, VK_OEM_MINUS}, {0x002E, VK_OEM_PERIOD},
      {'z', 'Z'},          {'Y', 'Y'},           {'7', '7'},            {0xFFC2, VK_F1 + 4},
      {0xFFB3, VK_NUMPAD0 + 3}, {0xFF0D, VK_RETURN}, {0xFFE9, VK_LMENU}, {0xFE03, VK_RMENU},
      {0x20AC, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(virtualKeyFromNative(c.keysym), c.vk) << std::hex << c.keysym;
}

TEST_F(Input, KeysGoToTheFocusAndCharactersArrive1252) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND edit = child(h, 0, 0, 50, 20);
  SetFocus(edit);
  log().clear();
  // Pressed without Shift, so the virtual key 'A' yields the character 'a'.
  input::pressKey('A');
  std::vector<UINT> seq = messagesOf(edit);
  EXPECT_EQ(seq, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  EXPECT_EQ(mouseOf(edit, WM_CHAR)[0].w, static_cast<WPARAM>('a'));
  // Bits 30 and 31 of lParam say that the key was down before and is now being released, so a
  // key-up has both set. The unsigned cast keeps the shift from copying the sign bit.
  EXPECT_EQ(static_cast<uint32_t>(mouseOf(edit, WM_KEYUP)[0].l) >> 30, 3u);
  log().clear();
  input::typeText("\xC3\xA4\xE2\x82\xAC\xE6\xBC\xA2");  // ä € and a character 1252 lacks
  std::vector<WPARAM> chars;
  for (const Logged& e : mouseOf(edit, WM_CHAR)) chars.push_back(e.w);
  // One WM_CHAR per character, not per UTF-8 byte: the eight bytes typed become three codes, and
  // the character without a 1252 code becomes a question mark.
  EXPECT_EQ(chars, (std::vector<WPARAM>{0xE4, 0x80, '?'}));
  input::keyDown(VK_SHIFT);
  // GetKeyState sets the top bit of its signed 16-bit result while the key is down, so a held key
  // reads as negative.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  input::keyUp(VK_SHIFT);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  log().clear();
  input::keyDown(VK_LMENU);
  input::keyDown('F');
  // Alt itself and the F pressed while it is held both count as system keys, hence two messages.
  EXPECT_EQ(mouseOf(edit, WM_SYSKEYDOWN).size(), 2u);
  input::keyUp('F');
  input::keyUp(VK_LMENU);
  // The left Alt key was pressed and released, but the state asked for is that of the generic
  // VK_MENU, which has to follow it.
  EXPECT_GE(GetKeyState(VK_MENU), 0);
}

TEST_F(Input, HotKeysArriveWhileOurWindowHasTheFocus) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(RegisterHotKey(h, 5, MOD_CONTROL, 'K'));
  // A different id does not help: the combination itself is already registered.
  EXPECT_FALSE(RegisterHotKey(h, 6, MOD_CONTROL, 'K')) << "a combination is taken once";
  log().clear();
  input::keyDown(VK_CONTROL);
  input::keyDown('K');
  input::keyUp('K');
  input::keyUp(VK_CONTROL);
  // WM_HOTKEY is a posted message, so the queue has to run before the log is read.
  pump();
  auto hot = mouseOf(h, WM_HOTKEY);
  ASSERT_EQ(hot.size(), 1u);
  EXPECT_EQ(hot[0].w, 5u);
  // The low word holds the modifiers and the high word the virtual key, while wParam carries the
  // id given at registration.
  EXPECT_EQ(hot[0].l, static_cast<LPARAM>(MAKELONG(MOD_CONTROL, 'K')));
  // The key that completes the hot key must not reach the window as an ordinary key press too.
  // Control may still appear.
  for (const Logged& e : mouseOf(h, WM_KEYDOWN)) EXPECT_NE(e.w, static_cast<WPARAM>('K'));
  // Takes the activation from the window while the registration stays, so the same keys must now
  // produce nothing.
  SetActiveWindow(0);
  log().clear();
  input::keyDown(VK_CONTROL);
  input::keyDown('K');
  input::keyUp('K');
  input::keyUp(VK_CONTROL);
  pump();
  EXPECT_TRUE(mouseOf(h, WM_HOTKEY).empty()) << "without our focus the key is not ours";
  EXPECT_TRUE(UnregisterHotKey(h, 5));
  // The first call removed the id, so there is nothing left to unregister.
  EXPECT_FALSE(UnregisterHotKey(h, 5));
}

}  // namespace
}  // namespace zrv::user::testing

namespace zrv::user::testing {
namespace {

TEST_F(Input, CaptionDragMovesAndFrameDragSizes) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  // Pressing on the caption or frame enters a loop that runs until the button is released. The
  // move and the release are therefore posted before mouseDown; placed after it, they would never
  // be reached.
  auto drag = [](POINT from, POINT to) {
    input::mouseMove(from.x, from.y);
    EventLoop::current().post([to] {
      input::mouseMove(to.x, to.y);
      input::mouseUp(0);
    });
    input::mouseDown(0);
  };
  // The pointer travels by (50,40), so the corner goes from (100,100) to (150,140) and the size
  // stays.
  drag(POINT{200, 110}, POINT{250, 150});  // on the caption
  RECT r{};
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 140);
  EXPECT_EQ(r.right - r.left, 300);
  // Right and bottom are exclusive, so the last pixel of the frame is one less. From there the
  // pointer travels by (40,20), and 300 by 200 becomes 340 by 220.
  drag(POINT{r.right - 1, r.bottom - 1}, POINT{r.right + 39, r.bottom + 19});  // the bottom-right corner
  RECT s{};
  GetWindowRect(h, &s);
  EXPECT_EQ(s.right - s.left, 340);
  EXPECT_EQ(s.bottom - s.top, 220);
  // A copy of the messages up to here, covering the first two drags. The WM_EXITSIZEMOVE check at
  // the end reads this same copy.
  auto m = messagesOf(h);
  EXPECT_NE(std::find(m.begin(), m.end(), static_cast<UINT>(WM_ENTERSIZEMOVE)), m.end());
  // A window that limits its tracking size keeps to it.
  WNDPROC prev = 0;
  WNDPROC p = makeWindowProc([&](HWND w, UINT msg, WPARAM a, LPARAM b) -> LRESULT {
    if (msg == WM_GETMINMAXINFO) {
      if (auto* mm = messageStructure<MINMAXINFO>(b)) mm->ptMaxTrackSize = POINT{360, 400};
      return 0;
    }
    return CallWindowProcA(prev, w, msg, a, b);
  });
  prev = SetWindowLongA(h, GWL_WNDPROC, p);
  // The pointer travels 201 to the right, which would make the window 541 wide, so the limit of
  // 360 has to stop it.
  drag(POINT{s.right - 1, s.bottom - 1}, POINT{s.right + 200, s.bottom + 10});
  GetWindowRect(h, &s);
  EXPECT_EQ(s.right - s.left, 360);
  SetWindowLongA(h, GWL_WNDPROC, prev);
  releaseProc(p);
  EXPECT_NE(std::find(m.begin(), m.end(), static_cast<UINT>(WM_EXITSIZEMOVE)), m.end());
}

}  // namespace
}  // namespace zrv::user::testing

namespace zrv::user::testing {
namespace {

TEST_F(Input, MovingAndSizingShowTheRectangleFirstAndTakeItsChanges) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  struct Seen {
    UINT msg;
    WPARAM edge;
    RECT r;
  };
  std::vector<Seen> seen;
  WNDPROC prev = 0;
  WNDPROC p = makeWindowProc([&](HWND w, UINT msg, WPARAM a, LPARAM b) -> LRESULT {
    if (msg == WM_MOVING || msg == WM_SIZING) {
      RECT* r = messageStructure<RECT>(b);
      if (!r) return 0;
      // Copies the rectangle before it is changed below, so seen holds what was offered and not
      // the answer.
      seen.push_back(Seen{msg, a, *r});
      // Snaps moves to a grid of 10 and keeps sizes at most 320 wide.
      if (msg == WM_MOVING) {
        // An offered left of 137 gives dx = 130 - 137 = -7, and a top of 133 gives dy = -3. All
        // four edges shift by these, so the size is kept.
        int dx = (r->left / 10) * 10 - r->left, dy = (r->top / 10) * 10 - r->top;
        *r = RECT{r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
      } else if (r->right - r->left > 320) {
        // Moves the right edge and keeps the left one: an offer from 130 to 470 is 340 wide and
        // comes back as 130 to 450.
        r->right = r->left + 320;
      }
      // A result of 1 tells the caller that the message was handled and the rectangle may have
      // changed.
      return 1;
    }
    return CallWindowProcA(prev, w, msg, a, b);
  });
  prev = SetWindowLongA(h, GWL_WNDPROC, p);
  auto drag = [](POINT from, POINT to) {
    input::mouseMove(from.x, from.y);
    EventLoop::current().post([to] {
      input::mouseMove(to.x, to.y);
      input::mouseUp(0);
    });
    input::mouseDown(0);
  };
  struct Case {
    POINT from, to;
    UINT msg;
    WPARAM edge;
    RECT offered, placed;
  };
  // The cases build on each other and must run in this order: each drag starts on the frame where
  // the previous case placed the window. The second grabs x 429 because the first left the right
  // edge at 430.
  const Case cases[] = {
      {{200, 110}, {237, 143}, WM_MOVING, 0, {137, 133, 437, 333}, {130, 130, 430, 330}},
      {{429, 200}, {469, 200}, WM_SIZING, WMSZ_RIGHT, {130, 130, 470, 330}, {130, 130, 450, 330}},
      {{449, 329}, {439, 339}, WM_SIZING, WMSZ_BOTTOMRIGHT, {130, 130, 440, 340}, {130, 130, 440, 340}},
      {{130, 200}, {120, 200}, WM_SIZING, WMSZ_LEFT, {120, 130, 440, 340}, {120, 130, 440, 340}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    seen.clear();
    drag(c.from, c.to);
    // Each drag makes a single move, so the rectangle is offered once.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msg, c.msg);
    EXPECT_EQ(seen[0].edge, c.edge);
    // Turns a RECT into a vector, which EXPECT_EQ can compare and print.
    auto corners = [](const RECT& r) { return std::vector<LONG>{r.left, r.top, r.right, r.bottom}; };
    EXPECT_EQ(corners(seen[0].r), corners(c.offered));
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(corners(r), corners(c.placed));
  }
  SetWindowLongA(h, GWL_WNDPROC, prev);
  releaseProc(p);
}

TEST_F(Input, TheCursorIsTheOneOfTheWindowUnderThePointerUnlessAParentTakesOver) {
  // A class name can be registered once per process. The static keeps a repeated run of this test
  // from registering the names again and failing.
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpszClassName = "ZrvCrossParent";
    wc.hCursor = LoadCursorA(0, IDC_CROSS);
    wc.lpfnWndProc = defWindowProc();
    WNDCLASSA kid = wc;
    kid.lpszClassName = "ZrvBeamChild";
    kid.hCursor = LoadCursorA(0, IDC_IBEAM);
    return RegisterClassA(&wc) && RegisterClassA(&kid);
  }();
  ASSERT_TRUE(registered);
  HWND top = CreateWindowExA(0, "ZrvCrossParent", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, 0, 0, 0, 0);
  HWND mid = CreateWindowExA(0, "ZrvCrossParent", "", WS_CHILD | WS_VISIBLE, 10, 10, 150, 150, top, 0, 0, 0);
  HWND kid = CreateWindowExA(0, "ZrvBeamChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, mid, 0, 0, 0);
  ASSERT_TRUE(kid);
  // On the screen top starts at 100, mid at 110 and kid at 120, ending at 170. So (130,130) lies
  // in kid, (200,200) in mid and (105,105) in top alone.
  const struct {
    POINT at;
    int32_t cursor;
  } cases[] = {{{130, 130}, IDC_IBEAM}, {{200, 200}, IDC_CROSS}, {{105, 105}, IDC_CROSS}};
  for (const auto& c : cases) {
    input::mouseMove(c.at.x, c.at.y);
    EXPECT_EQ(GetCursor(), LoadCursorA(0, c.cursor)) << c.at.x;
  }
  // A parent that answers WM_SETCURSOR itself decides for its children.
  WNDPROC p = makeWindowProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_SETCURSOR) {
      SetCursor(LoadCursorA(0, IDC_WAIT));
      return 1;
    }
    return DefWindowProcA(h, m, w, l);
  });
  SetWindowLongA(top, GWL_WNDPROC, p);
  // One pixel further on, still over the beam child, so that a new move asks for the cursor again.
  input::mouseMove(131, 131);
  EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_WAIT));
}

TEST_F(Input, WindowRegionsShapeHitTestingAndAreOwnedByTheWindow) {
  HWND h = topLevel(WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
  gdi::HRGN round = gdi::CreateEllipticRgn(0, 0, 100, 100);
  ASSERT_TRUE(SetWindowRgn(h, round, 1));
  EXPECT_EQ(gdi::GetObjectType(round), 0u) << "the window took the region over";
  EXPECT_EQ(WindowFromPoint(POINT{150, 150}), h);
  // The point is (2,2) in the window, about 68 from the centre at (50,50), while the radius is 50.
  EXPECT_EQ(WindowFromPoint(POINT{102, 102}), GetDesktopWindow()) << "the corner is outside the ellipse";
  // GetWindowRgn fills a region that already exists, so an empty one is made first. It stays the
  // test's own and is deleted at the end.
  gdi::HRGN copy = gdi::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(h, copy), gdi::COMPLEXREGION);
  EXPECT_TRUE(gdi::PtInRegion(copy, 50, 50));
  EXPECT_FALSE(gdi::PtInRegion(copy, 1, 1));
  // A region of 0 removes the shape, so the whole rectangle is hit again and GetWindowRgn has
  // nothing to copy.
  ASSERT_TRUE(SetWindowRgn(h, 0, 1));
  EXPECT_EQ(WindowFromPoint(POINT{102, 102}), h);
  EXPECT_EQ(GetWindowRgn(h, copy), gdi::ERROR);
  gdi::DeleteObject(copy);
}

}  // namespace
}  // namespace zrv::user::testing
