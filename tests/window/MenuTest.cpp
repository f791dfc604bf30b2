// Menus: items by position and by command, and the menu loop with owner-drawn items.
#include <cstring>

#include "tests/window/WindowFixture.h"

namespace zrv::user::testing {
namespace {

using Menus = WindowTest;

TEST_F(Menus, ItemInfoByPositionAndByCommand) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(file, MF_STRING, 101, "&Open...\tCtrl+O"));
  ASSERT_TRUE(AppendMenuA(file, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "E&xit"));
  // With MF_POPUP the id argument carries the submenu's handle.
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, static_cast<uint32_t>(file), "&File"));
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  EXPECT_EQ(GetMenuItemID(file, 2), 102u);
  // An item that opens a submenu has no command id, which is reported as all bits set.
  EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu);

  char text[128];
  MENUITEMINFOA mi{};
  mi.fMask = MIIM_ID | MIIM_TYPE | MIIM_DATA;
  mi.dwTypeData = text;
  // On the way in cch is the room for text, on the way out the length found: 8 characters before
  // the tab, the tab itself and 6 after it make 15.
  mi.cch = 127;
  ASSERT_TRUE(GetMenuItemInfoA(file, 0, 1, &mi));
  EXPECT_EQ(mi.wID, 101u);
  EXPECT_EQ(mi.fType, static_cast<UINT>(MFT_STRING));
  EXPECT_STREQ(text, "&Open...\tCtrl+O");
  EXPECT_EQ(mi.cch, 15u);
  // By command, found through the bar's submenu.
  MENUITEMINFOA st{};
  st.fMask = MIIM_STATE;
  // The third argument chooses the lookup: 0 searches by command and descends into submenus, 1
  // takes a position in this menu only.
  ASSERT_TRUE(GetMenuItemInfoA(bar, 102, 0, &st));
  EXPECT_EQ(st.fState & MFS_GRAYED, static_cast<UINT>(MFS_GRAYED));
  EXPECT_FALSE(GetMenuItemInfoA(bar, 999, 0, &st));
  // The positions are 0 to 2, so 3 is one past the end.
  EXPECT_FALSE(GetMenuItemInfoA(file, 3, 1, &st));

  // Owner-drawn with item data; the text stays for when the type is given back.
  MENUITEMINFOA od{};
  // Changes the type and the data without passing a text.
  od.fMask = MIIM_TYPE | MIIM_DATA;
  od.fType = MFT_OWNERDRAW;
  od.dwItemData = 7;
  ASSERT_TRUE(SetMenuItemInfoA(file, 0, 1, &od));
  MENUITEMINFOA back{};
  back.fMask = MIIM_TYPE | MIIM_DATA;
  back.dwTypeData = text;
  back.cch = 127;
  text[0] = 0;
  ASSERT_TRUE(GetMenuItemInfoA(file, 101, 0, &back));
  EXPECT_EQ(back.fType, static_cast<UINT>(MFT_OWNERDRAW));
  EXPECT_EQ(back.dwItemData, 7u);
  // While the item is owner-drawn the query reports no text, yet GetMenuStringA below still finds
  // the 15 characters kept from before.
  EXPECT_EQ(back.cch, 0u);
  char s[32];
  EXPECT_EQ(GetMenuStringA(file, 101, s, sizeof s, MF_BYCOMMAND), 15);

  // A long text comes back cut to the length field.
  std::string longText(200, 'x');
  MENUITEMINFOA lt{};
  lt.fMask = MIIM_TYPE;
  lt.fType = MFT_STRING;
  lt.dwTypeData = longText.data();
  SetMenuItemInfoA(file, 2, 1, &lt);
  MENUITEMINFOA rd{};
  rd.fMask = MIIM_TYPE;
  rd.dwTypeData = text;
  // The buffer has 128 bytes, so 127 characters of the 200 fit and one byte is left for the
  // terminator.
  rd.cch = 127;
  GetMenuItemInfoA(file, 2, 1, &rd);
  EXPECT_EQ(std::strlen(text), 127u);

  // CheckMenuItem returns the state from before the call, so the first check mark reports
  // unchecked.
  EXPECT_EQ(CheckMenuItem(file, 101, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(file, 101, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  // For an item with a submenu the bits above the low byte hold the number of its items.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) >> 8, 3u);
  // The last argument 0 means by command, so 102 is an id here and not a position.
  EXPECT_TRUE(SetMenuDefaultItem(file, 102, 0));
  EXPECT_EQ(GetMenuDefaultItem(file, 0, 0), 102u);
  EXPECT_EQ(LOWORD(static_cast<uint32_t>(GetMenuCheckMarkDimensions())), 13u);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file)) << "a menu takes its submenus with it";
}

// Item rectangles of the bar and of an open popup, on the screen: a click at their centres opens
// the menu and chooses the item, as a user's would.
TEST_F(Menus, ItemRectanglesOfTheBarAndOfAnOpenPopupTakeClicks) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "&Open");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING, 102, "&Close");
  AppendMenuA(bar, MF_POPUP, static_cast<uint32_t>(file), "&File");
  AppendMenuA(bar, MF_STRING, 103, "&Help");
  ASSERT_TRUE(SetMenu(h, bar));
  RECT window{}, item{}, help{};
  GetWindowRect(h, &window);
  ASSERT_TRUE(GetMenuItemRect(h, bar, 0, &item));
  ASSERT_TRUE(GetMenuItemRect(h, bar, 1, &help));
  EXPECT_GT(item.top, window.top);
  EXPECT_EQ(help.left, item.right) << "bar items stand side by side";
  EXPECT_EQ(help.top, item.top);
  // The bar has the positions 0 and 1 only. The failed calls here are followed by clicks that use
  // item, which still has to hold the place of the first bar item.
  EXPECT_FALSE(GetMenuItemRect(h, bar, 2, &item));
  EXPECT_FALSE(GetMenuItemRect(h, file, 0, &item)) << "a popup that is not open has no place";

  RECT seen[2]{};
  BOOL found[2]{};
  // Posted before the click because the click runs the menu loop and returns only after the menu
  // has closed. The callback runs inside that loop, while the popup is open and its items have
  // rectangles.
  EventLoop::current().post([&] {
    found[0] = GetMenuItemRect(0, file, 0, &seen[0]);
    found[1] = GetMenuItemRect(0, file, 2, &seen[1]);
    input::click((seen[1].left + seen[1].right) / 2, (seen[1].top + seen[1].bottom) / 2);
  });
  log().clear();
  input::click((item.left + item.right) / 2, (item.top + item.bottom) / 2);  // returns when the loop ends
  // The chosen command is posted to the window, so it reaches the log only once the queue runs.
  pump();
  EXPECT_TRUE(found[0] && found[1]);
  // The rectangles are those of positions 0 and 2. If they touched, the separator at position 1
  // would take no room.
  EXPECT_GT(seen[1].top, seen[0].bottom) << "the separator lies between them";
  bool chosen = false;
  for (const Logged& e : log()) chosen = chosen || (e.hwnd == h && e.msg == WM_COMMAND && LOWORD(e.w) == 102);
  EXPECT_TRUE(chosen);
  // The popup has closed, so its items have no place on the screen any more.
  EXPECT_FALSE(GetMenuItemRect(0, file, 0, &item));
}

// The owner converts the popup's items to owner-drawn ones on WM_INITMENUPOPUP, measures and
// draws them, answers WM_MENUCHAR with a mnemonic of its own and gives the items back on
// WM_EXITMENULOOP, as the self-drawn menus of the controls do.
class OwnerDrawnMenu : public WindowTest {
 protected:
  // Builds four items at positions 0 to 3, the separator being position 1 with id 0, and then puts
  // the recording procedure in front of the owner's own.
  void SetUp() override {
    WindowTest::SetUp();
    owner = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 201, "&Copy");
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_STRING, 202, "Paste &special");
    AppendMenuA(popup, MF_STRING, 203, "Delete");
    proc = makeWindowProc([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // Each message is noted before it is handled, so events keeps the true order even for those
      // passed on to prev.
      events.push_back(m);
      switch (m) {
        case WM_INITMENUPOPUP:
          // Each item's type is read first and the flag is added to it, so the separator stays a
          // separator. The data becomes the position plus 1.
          for (int i = 0; i < GetMenuItemCount(static_cast<HMENU>(w)); ++i) {
            MENUITEMINFOA mi{};
            mi.fMask = MIIM_TYPE | MIIM_DATA;
            GetMenuItemInfoA(static_cast<HMENU>(w), static_cast<UINT>(i), 1, &mi);
            mi.fType |= MFT_OWNERDRAW;
            mi.dwItemData = static_cast<DWORD>(i + 1);
            SetMenuItemInfoA(static_cast<HMENU>(w), static_cast<UINT>(i), 1, &mi);
          }
          return 0;
        case WM_MEASUREITEM: {
          auto* mi = messageStructure<MEASUREITEMSTRUCT>(l);
          // Structures that are missing or belong to something other than a menu go on to the old
          // procedure.
          if (!mi || mi->CtlType != ODT_MENU) break;
          measured.push_back(mi->itemID);
          mi->itemWidth = 154;
          // The separator is the one item with id 0. Its height of 4 against 25 lets the tests
          // tell the rows apart by their rectangles.
          mi->itemHeight = mi->itemID == 0 ? 4 : 25;
          return 1;
        }
        case WM_DRAWITEM: {
          auto* di = messageStructure<DRAWITEMSTRUCT>(l);
          if (!di || di->CtlType != ODT_MENU) break;
          // For menus hwndItem carries the menu's handle, which the tests compare with popup.
          drawn.push_back(Drawn{di->itemID, di->itemAction, di->itemState, di->rcItem, di->hwndItem});
          return 1;
        }
        case WM_MENUCHAR:
          // "d" chooses the last item, which has no mnemonic of its own.
          if (LOWORD(w) == 'd') return static_cast<LRESULT>(MAKELONG(3, MNC_EXECUTE));
          return 0;
        case WM_EXITMENULOOP:
          for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            MENUITEMINFOA mi{};
            mi.fMask = MIIM_TYPE;
            GetMenuItemInfoA(popup, static_cast<UINT>(i), 1, &mi);
            mi.fType &= ~MFT_OWNERDRAW;
            // The mask is narrowed to the type alone before writing back, because MIIM_TYPE would
            // also cover the text, which was not read here.
            mi.fMask = MIIM_FTYPE;
            SetMenuItemInfoA(popup, static_cast<UINT>(i), 1, &mi);
          }
          return 0;
        default: break;
      }
      return CallWindowProcA(prev, h, m, w, l);
    });
    prev = SetWindowLongA(owner, GWL_WNDPROC, proc);
  }
  void TearDown() override {
    // The test may have destroyed the owner already. If not, its old procedure must be back before
    // proc is released, as the window can still receive messages during the base teardown.
    if (IsWindow(owner)) SetWindowLongA(owner, GWL_WNDPROC, prev);
    releaseProc(proc);
    WindowTest::TearDown();
  }

  // Runs fn once the popup is open and drawn.
  static void whenOpen(std::function<void()> fn) {
    // Each nested post waits for another turn of the event loop, which gives the menu loop time to
    // open the popup and draw it before fn sends input.
    EventLoop::current().post([fn] { EventLoop::current().post([fn] { EventLoop::current().post(fn); }); });
  }

  // One record per WM_DRAWITEM, copied out because the structure belongs to the sender of the
  // message.
  struct Drawn {
    UINT id, action, state;
    RECT rc;
    int32_t menu;
  };
  HWND owner = 0;
  HMENU popup = 0;
  WNDPROC proc = 0, prev = 0;
  std::vector<UINT> events;
  std::vector<UINT> measured;
  std::vector<Drawn> drawn;
};

TEST_F(OwnerDrawnMenu, KeysSelectAndMenuCharChooses) {
  // Forgets the messages from creating the owner, so that the order checks see this menu alone.
  events.clear();
  whenOpen([] {
    input::keyDown(VK_DOWN);
    input::keyDown(VK_DOWN);  // over the separator to "Paste special"
    input::typeText("d");
  });
  // Blocks until the menu closes. With TPM_RETURNCMD the chosen id is the return value.
  UINT cmd = TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr);
  EXPECT_EQ(cmd, 203u);

  // Once per item, drawn whole once, then redrawn on each selection change.
  EXPECT_EQ(measured, (std::vector<UINT>{201, 0, 202, 203}));
  ASSERT_GE(drawn.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(drawn[i].action, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(drawn[0].menu, popup);
  EXPECT_EQ(drawn[0].rc.bottom - drawn[0].rc.top, 25);
  EXPECT_EQ(drawn[1].rc.bottom - drawn[1].rc.top, 4);
  // The third row starts below the other two: 25 + 4 = 29, counted from the top of the first.
  EXPECT_EQ(drawn[2].rc.top, 29);
  std::vector<std::pair<UINT, UINT>> changes;
  // Skips the four full draws and keeps just the selected bit, so other state flags do not disturb
  // the comparison.
  for (size_t i = 4; i < drawn.size(); ++i) changes.emplace_back(drawn[i].id, drawn[i].state & ODS_SELECTED);
  // The first Down selects 201. The second clears it and selects 202, passing over the separator.
  // The letter d then clears 202 and selects 203 before it is executed.
  std::vector<std::pair<UINT, UINT>> expected = {{201, ODS_SELECTED}, {201, 0}, {202, ODS_SELECTED},
                                                 {202, 0}, {203, ODS_SELECTED}};
  EXPECT_EQ(changes, expected);

  // Index of the first occurrence, so repeated messages such as WM_DRAWITEM are judged by their
  // first arrival.
  auto at = [&](UINT m) { return std::find(events.begin(), events.end(), m) - events.begin(); };
  EXPECT_LT(at(WM_ENTERMENULOOP), at(WM_INITMENU));
  EXPECT_LT(at(WM_INITMENU), at(WM_INITMENUPOPUP));
  EXPECT_LT(at(WM_INITMENUPOPUP), at(WM_MEASUREITEM));
  EXPECT_LT(at(WM_MEASUREITEM), at(WM_DRAWITEM));
  EXPECT_LT(at(WM_MENUCHAR), at(WM_EXITMENULOOP));
  EXPECT_EQ(events.back(), static_cast<UINT>(WM_EXITMENULOOP));
  EXPECT_EQ(FindWindowA("#32768", nullptr), 0) << "the popup window is gone";

  // The items are plain again, so the next loop converts and measures them anew.
  MENUITEMINFOA mi{};
  mi.fMask = MIIM_TYPE;
  GetMenuItemInfoA(popup, 0, 1, &mi);
  EXPECT_EQ(mi.fType & MFT_OWNERDRAW, 0u);
  measured.clear();
  whenOpen([] { input::keyDown(VK_ESCAPE); });
  // Escape closes the menu with nothing chosen, which comes back as 0.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
  EXPECT_EQ(measured.size(), 4u);
}

TEST_F(OwnerDrawnMenu, ClickChoosesAndPostsTheCommand) {
  whenOpen([] {
    HWND pw = FindWindowA("#32768", nullptr);
    RECT r{};
    // The target below is 42 pixels from the popup's top, which is 10 pixels into the third row.
    GetWindowRect(pw, &r);
    // The third item ("Paste special") lies below the 25-pixel item and the 4-pixel separator.
    input::mouseMove(r.left + 20, r.top + 3 + 25 + 4 + 10);
    input::mouseDown(0);
    input::mouseUp(0);
  });
  log().clear();
  // Without TPM_RETURNCMD the result only tells success, and the command goes to the owner as a
  // posted WM_COMMAND. That is why pump() comes before the log is read.
  EXPECT_TRUE(TrackPopupMenu(popup, 0, 300, 200, 0, owner, nullptr));
  pump();
  bool command = false;
  for (const Logged& e : log()) {
    if (e.hwnd == owner && e.msg == WM_COMMAND && LOWORD(e.w) == 202) command = true;
  }
  EXPECT_TRUE(command);

  // A click outside closes the menu with nothing chosen; plain mnemonics choose directly.
  whenOpen([] { input::click(5, 5); });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 300, 200, 0, owner, nullptr), 0);
  // With the old procedure back the items stay plain strings and WM_MENUCHAR is no longer answered
  // by the test, so the S underlined in "Paste &special" has to choose 202 by itself.
  SetWindowLongA(owner, GWL_WNDPROC, prev);
  whenOpen([] { input::typeText("S"); });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 300, 200, 0, owner, nullptr), 202);
  SetWindowLongA(owner, GWL_WNDPROC, proc);
}

TEST_F(OwnerDrawnMenu, PopupStaysOnTheWorkAreaAndAlignsByFlags) {
  whenOpen([] {
    HWND pw = FindWindowA("#32768", nullptr);
    RECT r{};
    GetWindowRect(pw, &r);
    EXPECT_LE(r.right, 1024);
    EXPECT_LE(r.bottom, 738);
    // Ends the menu loop. Without it TrackPopupMenu would go on waiting for a choice.
    EndMenu();
  });
  // Only 4 pixels remain to the right of x 1020 and 8 above the bottom limit of 738, far less than
  // the 154-wide items need, so the popup has to be shifted.
  TrackPopupMenu(popup, TPM_RETURNCMD, 1020, 730, 0, owner, nullptr);
  whenOpen([] {
    HWND pw = FindWindowA("#32768", nullptr);
    RECT r{};
    GetWindowRect(pw, &r);
    EXPECT_EQ(r.right, 500);
    EndMenu();
  });
  // With right alignment x is the right edge of the popup, hence the 500 expected above.
  TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTALIGN, 500, 100, 0, owner, nullptr);
}

}  // namespace
}  // namespace zrv::user::testing

namespace zrv::user::testing {
namespace {

TEST_F(Menus, ClickOnTheMenuBarOpensItsPopupBelowTheItem) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 11, "&New");
  AppendMenuA(file, MF_STRING, 12, "&Quit");
  AppendMenuA(bar, MF_POPUP, static_cast<uint32_t>(file), "&File");
  ASSERT_TRUE(SetMenu(h, bar));
  EXPECT_EQ(GetMenu(h), bar);
  RECT w{};
  GetWindowRect(h, &w);
  // Aims 5 pixels below the top edge of the bar. The check of the popup's place takes the same 5
  // off again.
  int barY = w.top + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION) + 5;
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(w.left + 10, barY)), HTMENU);
  RECT popup{};
  EventLoop::current().post([&] {
    // The second post waits one more turn of the loop, so the popup window can be found and
    // measured before the keys arrive.
    EventLoop::current().post([&] {
      GetWindowRect(FindWindowA("#32768", nullptr), &popup);
      input::keyDown(VK_DOWN);
      // The first Down selects "New" and the second "Quit", which Return then chooses.
      input::keyDown(VK_DOWN);
      input::keyDown(VK_RETURN);
    });
  });
  log().clear();
  input::click(w.left + 10, barY);
  pump();
  // The popup starts on the last pixel row of the bar, so the two overlap by one pixel.
  EXPECT_EQ(popup.top, barY - 5 + GetSystemMetrics(SM_CYMENU) - 1);
  bool quit = false;
  for (const Logged& e : log()) {
    if (e.hwnd == h && e.msg == WM_COMMAND && LOWORD(e.w) == 12) quit = true;
  }
  EXPECT_TRUE(quit);
  auto m = messagesOf(h);
  auto at = [&](UINT msg) { return std::find(m.begin(), m.end(), msg) - m.begin(); };
  EXPECT_LT(at(WM_ENTERMENULOOP), at(WM_INITMENU));
  EXPECT_LT(at(WM_INITMENUPOPUP), at(WM_EXITMENULOOP));
}

}  // namespace
}  // namespace zrv::user::testing

namespace zrv::user::testing {
namespace {

TEST_F(Menus, AltAndALetterOpensTheMenuBarItemWithThatMnemonic) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU bar = CreateMenu();
  HMENU edit = CreatePopupMenu();
  AppendMenuA(edit, MF_STRING, 21, "&Undo");
  // Another popup stands first in the bar, so opening edit shows that the letter was matched and
  // not simply the first item taken.
  AppendMenuA(bar, MF_POPUP, static_cast<uint32_t>(CreatePopupMenu()), "&File");
  AppendMenuA(bar, MF_POPUP, static_cast<uint32_t>(edit), "&Edit");
  SetMenu(h, bar);
  HMENU opened = 0;
  WNDPROC prev = 0;
  WNDPROC p = makeWindowProc([&](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT {
    if (m == WM_INITMENUPOPUP) {
      // wParam carries the handle of the menu about to open.
      opened = static_cast<HMENU>(a);
      // Posted and not typed here, because the popup is only being prepared. The letter arrives
      // once the menu loop takes events, and chooses "Undo".
      EventLoop::current().post([] { input::typeText("u"); });
    }
    return CallWindowProcA(prev, w, m, a, b);
  });
  prev = SetWindowLongA(h, GWL_WNDPROC, p);
  log().clear();
  // Alt stays down while E is pressed, which makes it a menu mnemonic instead of plain typing.
  input::keyDown(VK_MENU);
  input::pressKey('E');
  input::keyUp(VK_MENU);
  pump();
  EXPECT_EQ(opened, edit);
  bool undo = false;
  for (const Logged& e : log()) {
    if (e.hwnd == h && e.msg == WM_COMMAND && LOWORD(e.w) == 21) undo = true;
  }
  EXPECT_TRUE(undo);
  // The lambda refers to locals of this test, so it has to be off the window before they go away,
  // and off it before p is released.
  SetWindowLongA(h, GWL_WNDPROC, prev);
  releaseProc(p);
}

}  // namespace
}  // namespace zrv::user::testing

namespace zrv::user::testing {
namespace {

TEST_F(Menus, TheSystemMenuOpensFromTheIconAndSendsItsCommand) {
  HWND h = topLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  // Starts with a high word of 0xFFFF, so the 1 expected below can come only from the message.
  LPARAM initParam = -1;
  WNDPROC prev = 0;
  WNDPROC p = makeWindowProc([&](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT {
    if (m == WM_INITMENUPOPUP) {
      initParam = b;
      EventLoop::current().post([] { input::typeText("x"); });  // Ma&ximize
    }
    return CallWindowProcA(prev, w, m, a, b);
  });
  prev = SetWindowLongA(h, GWL_WNDPROC, p);
  log().clear();
  // 5 pixels inside the frame at the top left, where the caption shows the icon. The call returns
  // after the menu has closed, so the window is already maximized at the checks.
  input::click(100 + GetSystemMetrics(SM_CXFRAME) + 5, 100 + GetSystemMetrics(SM_CYFRAME) + 5);
  EXPECT_EQ(HIWORD(static_cast<uint32_t>(initParam)), 1u) << "marked as the system menu";
  EXPECT_TRUE(IsZoomed(h));
  bool sys = false;
  for (const Logged& e : log()) {
    // The system uses the low four bits of wParam for itself, so they are masked off before the
    // command is compared.
    if (e.hwnd == h && e.msg == WM_SYSCOMMAND && (e.w & 0xFFF0u) == SC_MAXIMIZE) sys = true;
  }
  EXPECT_TRUE(sys);
  SetWindowLongA(h, GWL_WNDPROC, prev);
  releaseProc(p);
}

}  // namespace
}  // namespace zrv::user::testing
