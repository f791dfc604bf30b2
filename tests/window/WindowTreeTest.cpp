// The window tree, handles, notifications in the platform's order, procedures and subclassing.
#include <algorithm>
#include <set>

#include "platform/HandleTable.h"
#include "tests/window/WindowFixture.h"

namespace zrv::user::testing {
namespace {

using Tree = WindowTest;

TEST_F(Tree, HandlesAreUniqueNotReusedAndDeadAfterDestroy) {
  std::set<HWND> seen;
  for (int i = 0; i < 50; ++i) {
    HWND h = topLevel(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(h, 0);
    // Handles start above the 16-bit range, so one cannot be mistaken for a small number such as
    // an atom.
    EXPECT_GE(static_cast<uint32_t>(h), 0x10000u);
    EXPECT_TRUE(seen.insert(h).second) << "handle reused: " << h;
    EXPECT_TRUE(IsWindow(h));
    ASSERT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
    // A dead handle reads as zero instead of reaching the window that once had it.
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE), 0);
  }
  HMENU m = CreatePopupMenu();
  ASSERT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(m));
  // The set holds window handles, so a new menu must not get the number of a destroyed window
  // either.
  EXPECT_FALSE(seen.count(CreatePopupMenu()));
}

TEST_F(Tree, CreateShowAndDestroyNotifyInThePlatformsOrder) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(h, 0);
  std::vector<UINT> expected = {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                                WM_SETFOCUS, WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED};
  EXPECT_EQ(messagesOf(h), expected);
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  EXPECT_EQ(GetForegroundWindow(), h);

  log().clear();
  // Only the paint is left for the loop; the messages listed above were all sent before the
  // creating call returned.
  pump();
  // The frame and background were drawn when the window appeared; the client follows later.
  EXPECT_EQ(messagesOf(h), (std::vector<UINT>{WM_PAINT}));

  HWND c = child(h, 5, 5, 50, 20);
  log().clear();
  ASSERT_TRUE(DestroyWindow(h));
  // Hidden first, deactivated, then destroyed parent before child, final clean-up child first.
  std::vector<UINT> order;
  for (const Logged& e : log()) {
    // Marks the child's messages with bit 16, which the message numbers leave free: WM_DESTROY is
    // 0x0002 for the parent and 0x10002 for the child. One list can then show the order across
    // both windows.
    if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY) order.push_back(e.msg | (e.hwnd == c ? 0x10000u : 0));
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_DESTROY, WM_DESTROY | 0x10000u, WM_NCDESTROY | 0x10000u, WM_NCDESTROY}));
  std::vector<UINT> parent = messagesOf(h);
  // Stops here if the list is too short, since the next checks index into it.
  ASSERT_GE(parent.size(), 5u);
  EXPECT_EQ(parent[0], WM_WINDOWPOSCHANGING);
  EXPECT_EQ(parent[1], WM_WINDOWPOSCHANGED);
  EXPECT_EQ(GetActiveWindow(), 0);
  EXPECT_EQ(GetFocus(), 0);
  EXPECT_FALSE(IsWindow(c));
}

TEST_F(Tree, ActivationAndFocusMoveBetweenWindows) {
  HWND a = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND edit = child(a, 10, 10, 80, 20);
  ASSERT_EQ(GetActiveWindow(), b);
  log().clear();
  // Focusing a child of an inactive window first activates its top-level window. So b is
  // deactivated, a is activated and holds the focus briefly, and then hands it to the child. The
  // return value is the window that had the focus before, b.
  ASSERT_EQ(SetFocus(edit), b);
  std::vector<std::pair<HWND, UINT>> seq;
  for (const Logged& e : log()) {
    if (e.msg == WM_NCACTIVATE || e.msg == WM_ACTIVATE || e.msg == WM_KILLFOCUS || e.msg == WM_SETFOCUS)
      seq.emplace_back(e.hwnd, e.msg);
  }
  std::vector<std::pair<HWND, UINT>> expected = {{b, WM_NCACTIVATE}, {b, WM_ACTIVATE},  {a, WM_NCACTIVATE},
                                                 {a, WM_ACTIVATE},   {b, WM_KILLFOCUS}, {a, WM_SETFOCUS},
                                                 {a, WM_KILLFOCUS},  {edit, WM_SETFOCUS}};
  EXPECT_EQ(seq, expected);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), a) << "the active window comes to the front";

  // Disabling the focused window takes the focus away, and a disabled window cannot get it back.
  EnableWindow(edit, 0);
  EXPECT_EQ(GetFocus(), 0);
  EXPECT_EQ(SetFocus(edit), 0);
  EXPECT_EQ(GetFocus(), 0);
}

TEST_F(Tree, ChildrenInZOrderAndGetWindowWalk) {
  HWND p = topLevel();
  HWND c1 = child(p, 0, 0, 10, 10, WS_CHILD, 0, 1);
  HWND c2 = child(p, 0, 0, 10, 10, WS_CHILD, 0, 2);
  HWND c3 = child(p, 0, 0, 10, 10, WS_CHILD, 0, 3);
  // Children keep the order they were made in (the first is on top), as dialog controls need.
  EXPECT_EQ(GetWindow(p, GW_CHILD), c1);
  EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
  EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), c3);
  EXPECT_EQ(GetWindow(c3, GW_HWNDNEXT), 0);
  EXPECT_EQ(GetWindow(c3, GW_HWNDFIRST), c1);
  EXPECT_EQ(GetWindow(c1, GW_HWNDLAST), c3);
  EXPECT_EQ(GetWindow(c2, GW_HWNDPREV), c1);
  // The order from the top is now c3, c1, c2.
  SetWindowPos(c3, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(p, GW_CHILD), c3);
  // The second argument names the window to be placed behind, so the order is c1, c2, c3 again.
  SetWindowPos(c3, c2, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), c3);
  EXPECT_EQ(GetParent(c1), p);
  EXPECT_TRUE(IsChild(p, c1));
  EXPECT_EQ(GetWindowLongA(c2, GWL_ID), 2);

  HWND q = topLevel();
  // Returns the former parent. The child leaves the old sibling list, so c2 becomes the first
  // child of p.
  EXPECT_EQ(SetParent(c1, q), p);
  EXPECT_EQ(GetParent(c1), q);
  EXPECT_EQ(GetWindow(q, GW_CHILD), c1);
  EXPECT_EQ(GetWindow(p, GW_CHILD), c2);
  EXPECT_EQ(SetParent(q, c1), 0) << "a window cannot move under its own child";
  EXPECT_EQ(GetParent(q), 0);
  EXPECT_EQ(GetAncestor(c1, GA_PARENT), q);
  // For a top-level window GetParent gives zero, while GetAncestor names the desktop.
  EXPECT_EQ(GetAncestor(q, GA_PARENT), GetDesktopWindow());
}

TEST_F(Tree, DesktopBelongsToAnotherProcessAndRefusesChanges) {
  HWND d = GetDesktopWindow();
  ASSERT_TRUE(IsWindow(d));
  DWORD pid = 0;
  GetWindowThreadProcessId(d, &pid);
  EXPECT_NE(pid, GetCurrentProcessId());
  HWND own = topLevel();
  GetWindowThreadProcessId(own, &pid);
  EXPECT_EQ(pid, GetCurrentProcessId());
  // A valid procedure, so the refusal below must come from the window and not from a bad procedure
  // number.
  WNDPROC p = makeWindowProc([](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); });
  EXPECT_EQ(SetWindowLongA(d, GWL_WNDPROC, p), 0);
  EXPECT_FALSE(DestroyWindow(d));
  EXPECT_EQ(className(d), "#32769");
  RECT r{};
  ASSERT_TRUE(GetWindowRect(d, &r));
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  releaseProc(p);
}

TEST_F(Tree, TextClassesFindWindowAndProperties) {
  // The literal is split because a hex escape takes every hex digit that follows; joined, the
  // final e would become part of \xDF.
  HWND h = CreateWindowExA(0, "ZrvTestWindow", "Gr\xFC\xDF" "e", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, 0);
  EXPECT_EQ(windowText(h), "Gr\xFC\xDF" "e");
  char buf[4];
  // Four bytes hold three characters and the terminator, and the count returned leaves the
  // terminator out.
  EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "Gr\xFC");
  EXPECT_EQ(GetWindowTextLengthA(h), 5);
  ASSERT_TRUE(SetWindowTextA(h, "Other"));
  EXPECT_EQ(windowText(h), "Other");
  EXPECT_EQ(FindWindowA("zrvtestwindow", nullptr), h);
  EXPECT_EQ(FindWindowA(nullptr, "Other"), h);
  EXPECT_EQ(FindWindowA("NoSuchClass", nullptr), 0);
  char cls[64];
  EXPECT_EQ(GetClassNameA(h, cls, sizeof cls), 13);
  EXPECT_STREQ(cls, "ZrvTestWindow");

  EXPECT_TRUE(SetPropA(h, "1234", 77));
  EXPECT_EQ(GetPropA(h, "1234"), 77);
  EXPECT_EQ(GetPropA(h, "#2C"), 0);
  EXPECT_EQ(RemovePropA(h, "1234"), 77);
  EXPECT_EQ(GetPropA(h, "1234"), 0);
  WNDCLASSA dup{};
  dup.lpszClassName = "ZRVTESTWINDOW";
  EXPECT_EQ(RegisterClassA(&dup), 0) << "class names ignore case";
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, 0, 0, 0, 0), 0);
  // A child style without a parent is refused.
  EXPECT_EQ(CreateWindowExA(0, "ZrvTestWindow", "", WS_CHILD, 0, 0, 1, 1, 0, 0, 0, 0), 0);
}

TEST_F(Tree, RectanglesFollowTheFrameAndParents) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW, 100, 50, 300, 200);
  RECT w{}, c{};
  GetWindowRect(h, &w);
  GetClientRect(h, &c);
  int frame = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(w.left, 100);
  // With a frame of 4 and a caption of 19 the client area is 300 - 8 = 292 wide and 200 - 8 - 19 =
  // 173 high.
  EXPECT_EQ(c.right, 300 - 2 * frame);
  EXPECT_EQ(c.bottom, 200 - 2 * frame - GetSystemMetrics(SM_CYCAPTION));
  RECT adj{0, 0, c.right, c.bottom};
  // The reverse calculation: from the client size back to the outer size of 300 by 200.
  AdjustWindowRectEx(&adj, WS_OVERLAPPEDWINDOW, 0, 0);
  EXPECT_EQ(adj.right - adj.left, 300);
  EXPECT_EQ(adj.bottom - adj.top, 200);

  HWND k = child(h, 10, 20, 50, 30, WS_CHILD | WS_VISIBLE | WS_BORDER);
  POINT p{0, 0};
  ClientToScreen(k, &p);
  // Window origin, parent's frame, offset in the parent's client area and the child's own one
  // pixel border: 100 + 4 + 10 + 1 = 115. The vertical sum adds the caption: 50 + 4 + 19 + 20 + 1
  // = 94.
  EXPECT_EQ(p.x, 100 + frame + 10 + 1);
  EXPECT_EQ(p.y, 50 + frame + GetSystemMetrics(SM_CYCAPTION) + 20 + 1);
  ScreenToClient(k, &p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);

  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 1, "&File");
  SetMenu(h, bar);
  GetClientRect(h, &c);
  EXPECT_EQ(c.bottom, 200 - 2 * frame - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYMENU));

  // A style change shows only once the frame is recomputed.
  SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(WS_POPUP));
  // The client area still has the old frame taken off, although the new style has none.
  GetClientRect(h, &c);
  EXPECT_NE(c.right, 300);
  // The flags make the call ignore the zero position and size; it only has the frame calculated
  // again.
  SetWindowPos(h, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetClientRect(h, &c);
  EXPECT_EQ(c.right, 300);
}

// Subclassing: each procedure hands on to the one it replaced, the last one installed runs first.
TEST_F(Tree, SubclassChainRunsNewestFirstAndUnwinds) {
  HWND h = topLevel();
  std::vector<std::string> calls;
  WNDPROC base = static_cast<WNDPROC>(GetWindowLongA(h, GWL_WNDPROC));
  // The procedures capture these by reference, because the former procedure is known only after
  // the new one is installed.
  WNDPROC prev1 = 0, prev2 = 0;
  WNDPROC p1 = makeWindowProc([&](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT {
    if (m == WM_USER + 1) calls.push_back("one");
    LRESULT r = CallWindowProcA(prev1, w, m, a, b);
    return m == WM_USER + 1 ? r + 1 : r;
  });
  WNDPROC p2 = makeWindowProc([&](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT {
    if (m == WM_USER + 1) calls.push_back("two");
    LRESULT r = CallWindowProcA(prev2, w, m, a, b);
    // Adding in one procedure and multiplying in the other makes the result depend on the nesting.
    // With p2 outside it is (0 + 1) * 10 = 10; the other way round it would be 0 * 10 + 1 = 1.
    return m == WM_USER + 1 ? r * 10 : r;
  });
  prev1 = SetWindowLongA(h, GWL_WNDPROC, p1);
  EXPECT_EQ(prev1, base);
  prev2 = SetWindowLongA(h, GWL_WNDPROC, p2);
  EXPECT_EQ(prev2, p1);
  EXPECT_EQ(SendMessageA(h, WM_USER + 1, 0, 0), 10);  // (0 + 1) * 10
  EXPECT_EQ(calls, (std::vector<std::string>{"two", "one"}));
  // Putting back what p2 replaced takes it out of the chain, so the next message gives just 0 + 1.
  EXPECT_EQ(SetWindowLongA(h, GWL_WNDPROC, prev2), p2);
  calls.clear();
  EXPECT_EQ(SendMessageA(h, WM_USER + 1, 0, 0), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"one"}));
  EXPECT_EQ(SetWindowLongA(h, GWL_WNDPROC, 12345), 0) << "a number that is no procedure is refused";
  releaseProc(p1);
  releaseProc(p2);
  EXPECT_EQ(CallWindowProcA(p1, h, WM_USER + 1, 0, 0), 0) << "a released procedure reaches nothing";
}

TEST_F(Tree, StructuresInLParamLiveOnlyForTheCall) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW);
  LPARAM seen = 0;
  std::string name;
  WNDPROC prev = 0;
  WNDPROC p = makeWindowProc([&](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT {
    if (m == WM_WINDOWPOSCHANGING) {
      seen = b;
      // The LPARAM is a number that stands for the structure, not its address, so a handler has to
      // look it up and may get null.
      auto* wp = messageStructure<WINDOWPOS>(b);
      EXPECT_NE(wp, nullptr);
      if (wp) wp->cx = 123;  // a handler may change the new place
    }
    return CallWindowProcA(prev, w, m, a, b);
  });
  prev = SetWindowLongA(h, GWL_WNDPROC, p);
  // Asks for a width of 300, but the handler above turns it into 123 before the window is placed.
  MoveWindow(h, 1, 2, 300, 300, 1);
  RECT r{};
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 123);
  ASSERT_NE(seen, 0);
  // The number is dropped from the handle table when the call is over, so a kept copy finds
  // nothing.
  EXPECT_FALSE(HandleTable::instance().contains(seen));
  EXPECT_EQ(messageStructure<WINDOWPOS>(seen), nullptr);
  // The procedure refers to locals of this test, so it is taken off the window before it is
  // released.
  SetWindowLongA(h, GWL_WNDPROC, prev);
  releaseProc(p);
}

TEST_F(Tree, PostedMessagesArriveOnTheLoopAndNotAfterDestroy) {
  HWND h = topLevel();
  ASSERT_TRUE(PostMessageA(h, WM_USER + 5, 1, 2));
  // The log already holds messages from creating the window, so this checks only that the posted
  // one was not delivered at once.
  EXPECT_TRUE(messagesOf(h).empty() || messagesOf(h).back() != WM_USER + 5);
  pump();
  auto m = messagesOf(h);
  EXPECT_NE(std::find(m.begin(), m.end(), static_cast<UINT>(WM_USER + 5)), m.end());
  log().clear();
  PostMessageA(h, WM_USER + 6, 0, 0);
  // The message is still queued when its window goes, and must be dropped rather than delivered to
  // a dead handle.
  DestroyWindow(h);
  pump();
  for (const Logged& e : log()) EXPECT_NE(e.msg, static_cast<UINT>(WM_USER + 6));
  EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
}

TEST_F(Tree, TimersTickOnTheLoopUntilKilled) {
  HWND h = topLevel();
  ASSERT_EQ(SetTimer(h, 7, 10, 0), 7u);
  auto ticks = [&] {
    return std::count_if(log().begin(), log().end(), [&](const Logged& e) { return e.msg == WM_TIMER && e.w == 7; });
  };
  EXPECT_TRUE(EventLoop::current().waitForTrue([&] { return ticks() >= 2; }, std::chrono::seconds(5)));
  ASSERT_TRUE(KillTimer(h, 7));
  auto n = ticks();
  // Four periods of the 10 ms timer, enough for a tick to show if the timer were still running.
  EventLoop::current().waitFor(std::chrono::milliseconds(40));
  EXPECT_EQ(ticks(), n);
  EXPECT_FALSE(KillTimer(h, 7));

  int calls = 0;
  TIMERPROC tp = makeTimerProc([&](HWND, UINT m, UINT, DWORD) {
    if (m == WM_TIMER) ++calls;
  });
  // Without a window the caller cannot choose the identifier; the one returned is needed to stop
  // the timer.
  UINT id = SetTimer(0, 0, 10, tp);
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(EventLoop::current().waitForTrue([&] { return calls >= 1; }, std::chrono::seconds(5)));
  KillTimer(0, id);
  releaseProc(tp);
  SetTimer(h, 8, 10, 0);
  DestroyWindow(h);  // its timers go with it
  // Cleared after the destroy, so any tick counted below came from a timer that outlived its
  // window.
  log().clear();
  EventLoop::current().waitFor(std::chrono::milliseconds(40));
  EXPECT_EQ(std::count_if(log().begin(), log().end(), [](const Logged& e) { return e.msg == WM_TIMER; }), 0);
}

TEST_F(Tree, GlobalAtoms) {
  ATOM a = GlobalAddAtomA("ZrvHotKey");
  // Atoms made from text start at 0xC000; lower numbers are integer atoms.
  ASSERT_GE(a, 0xC000);
  // The same atom in another case raises its use count to two, and the first spelling is kept, as
  // the name read below shows.
  EXPECT_EQ(GlobalAddAtomA("zrvhotkey"), a);
  EXPECT_EQ(GlobalFindAtomA("ZRVHOTKEY"), a);
  char buf[32];
  EXPECT_EQ(GlobalGetAtomNameA(a, buf, sizeof buf), 9u);
  EXPECT_STREQ(buf, "ZrvHotKey");
  // Zero means success here. The count drops from two to one, so the name can still be found until
  // the second delete.
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtomA("ZrvHotKey"), a) << "added twice, deleted once";
  GlobalDeleteAtom(a);
  EXPECT_EQ(GlobalFindAtomA("ZrvHotKey"), 0);
  // A # with decimal digits names an integer atom directly, and its name is built from the number.
  EXPECT_EQ(GlobalAddAtomA("#42"), 42);
  EXPECT_EQ(GlobalGetAtomNameA(42, buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "#42");
}

}  // namespace
}  // namespace zrv::user::testing

namespace zrv::user::testing {
namespace {

TEST_F(Tree, MessagePumpTakesPostedMessagesAndRunsTheLoopUntilQuit) {
  HWND h = topLevel();
  PostMessageA(h, WM_USER + 9, 0, 0);
  // Posting from within a posted task puts the quit request behind work already queued, so the
  // window message is handled first.
  EventLoop::current().post([] { EventLoop::current().post([] { PostQuitMessage(3); }); });
  MSG m{};
  int rounds = 0;
  // GetMessageA returns zero for WM_QUIT, which ends the loop without counting a round but still
  // fills in m with the exit code.
  while (GetMessageA(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
    ++rounds;
  }
  EXPECT_EQ(rounds, 1) << "the posted message comes out of the pump";
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  auto msgs = messagesOf(h);
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), static_cast<UINT>(WM_USER + 9)), msgs.end());
  // The quit message was used up by the loop above, so nothing is left.
  EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
  PostQuitMessage(0);
  // Looking without removing leaves the quit message for the next call, which takes it; the third
  // call finds none.
  EXPECT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace zrv::user::testing
