// The menu loop: popup menu windows, selection by keys, characters and the mouse, owner-drawn
// items, and the messages the owner window gets while a menu is open.
#include <algorithm>
#include <chrono>

#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/window/MenuLayout.h"

namespace zrv::user {
namespace core {
namespace {

// Also the height offered to the owner in WM_MEASUREITEM, so it stands when the owner leaves the
// height alone.
constexpr int kTextItemHeight = 17;
constexpr int kSeparatorHeight = 9;
// Added on both sides of the text, so a bar item is 12 pixels wider than its caption.
constexpr int kBarItemPadding = 6;
// A popup taller than the work area scrolls: arrows of this height at its top and bottom.
constexpr int kScrollArrowHeight = 16;
// How long the pointer rests on an item before its submenu opens, and how often a popup scrolls
// while the pointer rests on one of its arrows.
constexpr std::chrono::milliseconds kSubmenuDelay{400};
constexpr std::chrono::milliseconds kScrollRepeat{80};

// One level of the open menu. Item rectangles share their index with the menu's items, so a hidden
// item keeps its place in both lists.
struct OpenPopup {
  HMENU menu = 0;
  HWND wnd = 0;
  int selected = -1;
  PopupLayout layout;  // where the items show now (hidden ones far above the popup)
  PopupLayout full;    // every item, one below the other
  int arrow = 0;       // kScrollArrowHeight when the popup scrolls, else 0
  int first = 0;       // the first item shown
  int last = 0;        // the item after the last one shown
};

// Places the shown items of a scrolling popup between its arrows, from `first` on.
void placeItems(OpenPopup& p) {
  p.layout.items = p.full.items;
  p.last = static_cast<int>(p.full.items.size());
  if (p.arrow == 0) return;
  // With a client height of 100 and arrows of 16, items go from 16 to 84: four of height 17 fit
  // exactly, and the fifth is hidden.
  const int bottom = p.layout.client.cy - p.arrow;
  int y = p.arrow;
  bool full = false;
  for (size_t i = 0; i < p.full.items.size(); ++i) {
    const RECT& r = p.full.items[i];
    const int h = r.bottom - r.top;
    const int index = static_cast<int>(i);
    // Once one item does not fit, all later ones are hidden too, even a lower separator that would
    // fit, so the shown items stay one unbroken run and `last` marks its end.
    if (index < p.first || full || y + h > bottom) {
      if (index >= p.first && !full) {
        full = true;
        p.last = index;
      }
      // Far above the client area neither painting nor the pointer reaches the item, while it
      // keeps its size and index.
      p.layout.items[i] = RECT{r.left, -10000, r.right, -10000 + h};
      continue;
    }
    p.layout.items[i] = RECT{r.left, y, r.right, y + h};
    y += h;
  }
}

// Disabled items can be selected and highlighted; execute() is what refuses to run them.
bool selectable(const MenuItem& it) { return !(it.type & MFT_SEPARATOR); }
bool enabled(const MenuItem& it) { return !(it.state & MFS_DISABLED); }

// The caption part of an item text (before the tab) and its mnemonic, 0 when none.
unsigned char mnemonicOf(const std::string& text) {
  // The pair "&&" is skipped as a literal sign and a single "&" at the very end counts for
  // nothing: "Save && E&xit" gives X. The search ends at the tab, so shortcut texts have no
  // mnemonic.
  for (size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
    if (text[i] == '&') {
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      return upperChar(static_cast<unsigned char>(text[i + 1]));
    }
  }
  return 0;
}

class Tracker;
// The menu loop running on this thread, null when there is none. It points to a local object of
// the function that runs the loop, so it is valid only during run().
thread_local Tracker* tTracker = nullptr;

LRESULT popupProc(HWND h, UINT msg, WPARAM w, LPARAM l);

// One run of the menu loop. Input arrives through MenuInputSink and works on the stack of open
// popups, outermost first; a choice or a cancel goes through finish(), and run() then closes
// everything. Each message to the owner runs program code that may change menus or end the loop,
// so the methods look menus up by handle again and check indexes.
class Tracker final : public MenuInputSink {
 public:
  Tracker(HWND owner, UINT flags, HMENU bar, int barItem, bool systemMenu = false)
      : owner_(owner), flags_(flags), bar_(bar), barItem_(barItem), system_(systemMenu) {}

  UINT run(HMENU popupMenu, int x, int y) {
    MenuInputSink*& sink = menuSink();
    // Saved and put back at the end, so input goes to whoever had it before.
    MenuInputSink* outerSink = sink;
    Tracker* outerTracker = tTracker;
    sink = this;
    tTracker = this;
    bool trackPopup = bar_ == 0;
    send(owner_, WM_ENTERMENULOOP, trackPopup ? 1 : 0, 0);
    // Sent before a popup is laid out, so the owner can still change items and have the changes
    // show.
    send(owner_, WM_INITMENU, static_cast<WPARAM>(trackPopup ? popupMenu : bar_), 0);
    if (trackPopup) {
      open(popupMenu, x, y, 0);
    } else {
      openBarItem(barItem_);
    }
    // Opening can already finish the run, for instance on a bar item without a submenu; waiting
    // for input would then have no end to wait for.
    if (!stack_.empty() && !done_) loop_.run();
    closeFrom(0);
    if (bar_) markBarItem(-1);
    sink = outerSink;
    tTracker = outerTracker;
    // The owner may have destroyed its window in answer to one of the messages.
    if (window(owner_)) {
      // Flags of 0xFFFF with no menu tell the owner that the menu has closed, so it can clear a
      // help text.
      send(owner_, WM_MENUSELECT, MAKELONG(0, 0xFFFF), 0);
      send(owner_, WM_EXITMENULOOP, trackPopup ? 1 : 0, 0);
    }
    return result_;
  }

  void cancel() { finish(0); }

  // The pointer goes into the stack vector, so it holds only until a popup opens or closes.
  OpenPopup* popupOf(HWND h) {
    for (auto& p : stack_) {
      if (p.wnd == h) return &p;
    }
    return nullptr;
  }

  HWND owner() const { return owner_; }

  // The screen rectangle of an item of an open popup; false when the menu is not open.
  bool itemRect(HMENU h, UINT position, RECT* out) const {
    for (const OpenPopup& p : stack_) {
      if (p.menu != h) continue;
      if (position >= p.layout.items.size()) return false;
      RECT r = p.layout.items[position];
      // Item rectangles are in the popup's client coordinates; adding the client origin turns them
      // into screen coordinates.
      POINT origin{0, 0};
      if (!ClientToScreen(p.wnd, &origin)) return false;
      *out = RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
      return true;
    }
    return false;
  }

  // Draws one owner-drawn item or lets the layer draw a plain one.
  void drawItem(const OpenPopup& p, int index, UINT action) {
    auto m = menu(p.menu);
    // The menu may have lost items since the popup was laid out, so the index is checked against
    // the present list.
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) return;
    const MenuItem& it = m->items[static_cast<size_t>(index)];
    if (!(it.type & MFT_OWNERDRAW)) {
      // Plain items are painted by the layer with the popup; a new state only needs a repaint.
      if (action != ODA_DRAWENTIRE) {
        if (auto w = window(p.wnd)) invalidateWindow(*w, &p.layout.items[static_cast<size_t>(index)], false);
      }
      return;
    }
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_MENU;
    d.itemID = it.id;
    d.itemAction = action;
    // Selection comes from the popup entry, so select() must store the new index before it redraws
    // the old item.
    d.itemState = (index == p.selected ? ODS_SELECTED : 0) | ((it.state & MFS_CHECKED) ? ODS_CHECKED : 0) |
                  ((it.state & MFS_GRAYED) == MFS_GRAYED ? (ODS_GRAYED | ODS_DISABLED) : 0) |
                  ((it.state & MFS_DEFAULT) ? ODS_DEFAULT : 0);
    d.hwndItem = p.menu;
    d.hDC = menuItemDC(p.wnd);
    d.rcItem = p.layout.items[static_cast<size_t>(index)];
    d.itemData = it.data;
    HandleTable& ht = HandleTable::instance();
    // The message carries a table handle for the structure, held only as long as this scope.
    HandleTable::Scoped dH(ht, ht.addStructure(&d));
    send(owner_, WM_DRAWITEM, 0, dH.get());
    releaseMenuItemDC(p.wnd, d.hDC);
  }

  // ---- input ---------------------------------------------------------------------------------
  void key(UINT vk) override {
    if (stack_.empty()) return;
    // Keys act on the innermost popup only.
    OpenPopup& p = stack_.back();
    auto m = menu(p.menu);
    if (!m) return finish(0);
    switch (vk) {
      case VK_DOWN: case VK_UP: {
        int n = static_cast<int>(m->items.size());
        int step = vk == VK_DOWN ? 1 : -1;
        int i = p.selected;
        for (int tries = 0; tries < n; ++tries) {
          // Wraps at both ends: of 5 items, down from 4 gives 0 and up from 0 gives 4. With
          // nothing selected, down starts at the first item and up at the last. The count of tries
          // ends the loop in a menu of separators only.
          i = (i < 0 && step < 0) ? n - 1 : (i + step + n) % n;
          if (selectable(m->items[static_cast<size_t>(i)])) {
            select(stack_.size() - 1, i);
            break;
          }
        }
        break;
      }
      case VK_RETURN:
        if (p.selected >= 0) execute(stack_.size() - 1, p.selected, true);
        break;
      case VK_ESCAPE:
        // Closes one level at a time; only the outermost popup ends the whole menu.
        if (stack_.size() > 1) closeFrom(stack_.size() - 1);
        else finish(0);
        break;
      case VK_RIGHT:
        // Right opens a submenu if there is one; otherwise it moves to the next bar item, which a
        // free-standing popup does not have.
        if (p.selected >= 0 && m->items[static_cast<size_t>(p.selected)].subMenu) {
          execute(stack_.size() - 1, p.selected, true);
        } else if (bar_) {
          moveBar(1);
        }
        break;
      case VK_LEFT:
        if (stack_.size() > 1) closeFrom(stack_.size() - 1);
        else if (bar_) moveBar(-1);
        break;
      default: break;
    }
  }

  void character(unsigned char c) override {
    if (stack_.empty()) return;
    size_t level = stack_.size() - 1;
    OpenPopup& p = stack_[level];
    auto m = menu(p.menu);
    if (!m) return finish(0);
    unsigned char u = upperChar(c);
    std::vector<int> matches;
    for (size_t i = 0; i < m->items.size(); ++i) {
      const MenuItem& it = m->items[i];
      // Owner-drawn and bitmap items have no caption to search, so their characters end up with
      // the owner through WM_MENUCHAR.
      if (!(it.type & (MFT_OWNERDRAW | MFT_SEPARATOR | MFT_BITMAP)) && mnemonicOf(it.text) == u) {
        matches.push_back(static_cast<int>(i));
      }
    }
    if (matches.size() == 1) return execute(level, matches.front(), true);
    if (matches.size() > 1) {
      // Several items with the same mnemonic are only selected in turn: with matches 1 and 4,
      // repeated presses go from 1 to 4 and back to 1.
      auto next = std::find_if(matches.begin(), matches.end(), [&](int i) { return i > p.selected; });
      select(level, next == matches.end() ? matches.front() : *next);
      return;
    }
    UINT kind = MF_POPUP | (isSystemMenu(p.menu) ? MF_SYSMENU : 0);
    LRESULT r = send(owner_, WM_MENUCHAR, MAKELONG(c, kind), p.menu);
    // The owner may have closed or replaced this popup while answering, and its answer then
    // applies to nothing.
    if (stack_.size() <= level || stack_[level].menu != p.menu) return;
    UINT action = HIWORD(static_cast<uint32_t>(r));
    int item = static_cast<int>(LOWORD(static_cast<uint32_t>(r)));
    if (action == MNC_CLOSE) {
      finish(0);
    } else if ((action == MNC_EXECUTE || action == MNC_SELECT) && item < static_cast<int>(m->items.size())) {
      if (action == MNC_EXECUTE) execute(level, item, true);
      else select(level, item);
    }
  }

  void mouseMove(POINT pt) override {
    if (scrollArrowAt(pt) != 0) {
      // Resting on an arrow scrolls the popup, at once and then repeatedly.
      if (!scrollTimer_) {
        scrollByArrow();
        scrollTimer_ = Timer(kScrollRepeat, [this] { scrollByArrow(); });
      }
      return;
    }
    scrollTimer_.reset();
    size_t level;
    int item = itemAt(pt, level);
    // Off the items, the last selection and its open submenu stay as they are.
    if (item < 0) return;
    // Moving within the same item does not start the delay anew.
    if (stack_[level].selected != item) {
      if (level + 1 < stack_.size()) closeFrom(level + 1);
      select(level, item);
      // A submenu opens once the pointer has rested on its item for a while.
      auto m = menu(stack_[level].menu);
      hoverTimer_.reset();
      if (m && m->items[static_cast<size_t>(item)].subMenu && enabled(m->items[static_cast<size_t>(item)])) {
        const HMENU over = stack_[level].menu;
        hoverTimer_ = Timer(kSubmenuDelay, [this, level, item, over] {
          hoverTimer_.reset();
          // The popups may have changed during the delay. The submenu opens only if the same item
          // of the same menu is still selected and nothing is open beyond it.
          if (level < stack_.size() && stack_[level].menu == over && stack_[level].selected == item &&
              level + 1 == stack_.size())
            execute(level, item, false);
        });
      }
    }
  }

  void mouseButton(POINT pt, bool down) override {
    size_t level;
    int item = itemAt(pt, level);
    // A popup menu shown without TPM_RIGHTBUTTON chooses with the left button only.
    if (item >= 0 && bar_ == 0 && !system_ && inputState().lastButton == 1 && !(flags_ & TPM_RIGHTBUTTON)) return;
    // No item also means a separator, a scroll arrow or the frame. Those lie within a popup
    // window, so a press there keeps the menu open; only a press outside all popups cancels it.
    if (item < 0) {
      bool inPopup = false;
      for (auto& p : stack_) {
        RECT r{};
        if (GetWindowRect(p.wnd, &r) && pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
          inPopup = true;
      }
      if (down && !inPopup) finish(0);
      return;
    }
    // A press selects and opens submenus, but a command runs on release, so the user can still
    // drag to another item or away.
    if (down) {
      if (stack_[level].selected != item) select(level, item);
      auto m = menu(stack_[level].menu);
      if (m && m->items[static_cast<size_t>(item)].subMenu) execute(level, item, false);
      return;
    }
    execute(level, item, false);
  }

 private:
  static HDC menuItemDC(HWND h);
  static void releaseMenuItemDC(HWND h, HDC dc);

  bool isSystemMenu(HMENU h) const { return system_ && !stack_.empty() && stack_.front().menu == h; }

  // -1 over the up arrow of a scrolling popup, 1 over the down arrow, 0 elsewhere.
  int scrollArrowAt(POINT pt) {
    // Innermost first, since a submenu overlaps its parent. The first popup under the pointer
    // decides, even when it has no arrows.
    for (size_t i = stack_.size(); i-- > 0;) {
      const OpenPopup& p = stack_[i];
      POINT c = pt;
      if (!ScreenToClient(p.wnd, &c)) continue;
      if (c.x < 0 || c.x >= p.layout.client.cx || c.y < 0 || c.y >= p.layout.client.cy) continue;
      if (p.arrow == 0) return 0;
      // Remembered for scrollByArrow, which needs the popup as well as the direction.
      scrollLevel_ = i;
      if (c.y < p.arrow) return -1;
      if (c.y >= p.layout.client.cy - p.arrow) return 1;
      return 0;
    }
    return 0;
  }

  void scrollByArrow() {
    POINT pt{};
    // The timer brings no position, so the pointer is read anew; once it has left the arrows or
    // the popup is gone, the scrolling stops.
    GetCursorPos(&pt);
    const int direction = scrollArrowAt(pt);
    if (direction == 0 || scrollLevel_ >= stack_.size()) {
      scrollTimer_.reset();
      return;
    }
    OpenPopup& p = stack_[scrollLevel_];
    scrollTo(p, p.first + direction);
  }

  // Shows the popup's items from `first` on (kept so that the last item is as low as it goes).
  void scrollTo(OpenPopup& p, int first) {
    const int count = static_cast<int>(p.full.items.size());
    // The lowest first item that still fills the popup.
    int lowest = count;
    // Counts back from the last item: a client height of 100 less two arrows of 16 leaves 68, room
    // for four items of 17, so of 10 items the lowest first one is 6.
    int room = p.layout.client.cy - 2 * p.arrow;
    while (lowest > 0 && room >= p.full.items[static_cast<size_t>(lowest - 1)].bottom -
                                     p.full.items[static_cast<size_t>(lowest - 1)].top) {
      room -= p.full.items[static_cast<size_t>(lowest - 1)].bottom - p.full.items[static_cast<size_t>(lowest - 1)].top;
      --lowest;
    }
    first = std::clamp(first, 0, lowest);
    if (first == p.first) return;
    p.first = first;
    placeItems(p);
    if (auto w = window(p.wnd)) invalidateWindow(*w, nullptr, false);
  }

  // Scrolls a popup so that an item shows.
  void reveal(OpenPopup& p, int index) {
    if (p.arrow == 0 || index < 0) return;
    if (index < p.first) {
      scrollTo(p, index);
      return;
    }
    // Scrolls down item by item, since heights differ, until the item is among those shown. It
    // gives up when scrollTo has reached its limit and `first` no longer moves.
    while (index >= p.last && p.first < index) {
      const int before = p.first;
      scrollTo(p, p.first + 1);
      if (p.first == before) break;
    }
  }

  // `level` means something only when the result is not negative. A separator gives -1 at once, so
  // the pointer does not fall through to a popup underneath.
  int itemAt(POINT pt, size_t& level) {
    for (size_t i = stack_.size(); i-- > 0;) {
      POINT c = pt;
      if (!ScreenToClient(stack_[i].wnd, &c)) continue;
      const auto& items = stack_[i].layout.items;
      for (size_t k = 0; k < items.size(); ++k) {
        const RECT& r = items[k];
        if (c.x >= r.left && c.x < r.right && c.y >= r.top && c.y < r.bottom) {
          level = i;
          auto m = menu(stack_[i].menu);
          if (m && k < m->items.size() && !selectable(m->items[k])) return -1;
          return static_cast<int>(k);
        }
      }
    }
    return -1;
  }

  void select(size_t level, int index) {
    if (level >= stack_.size()) return;
    OpenPopup& p = stack_[level];
    auto m = menu(p.menu);
    if (!m) return;
    int old = p.selected;
    // Selecting the same item again leaves its open submenu alone; with another item, the deeper
    // popups belong to the old one and are closed.
    if (old == index) return;
    if (level + 1 < stack_.size()) closeFrom(level + 1);
    // Before any drawing, because scrolling moves the rectangles that drawItem uses.
    reveal(p, index);
    if (old >= 0 && static_cast<size_t>(old) < m->items.size()) m->items[static_cast<size_t>(old)].state &= ~MFS_HILITE;
    p.selected = index;
    if (index >= 0) m->items[static_cast<size_t>(index)].state |= MFS_HILITE;
    if (old >= 0) drawItem(p, old, ODA_SELECT);
    if (index >= 0) {
      drawItem(p, index, ODA_SELECT);
      const MenuItem& it = m->items[static_cast<size_t>(index)];
      UINT fl = (it.type & 0xFFFFu) | (it.state & (MFS_CHECKED | MFS_GRAYED | MFS_DEFAULT)) | MF_HILITE |
                (it.subMenu ? MF_POPUP : 0);
      // The low word is the position for an item with a submenu, and the command otherwise.
      send(owner_, WM_MENUSELECT, MAKELONG(it.subMenu ? static_cast<UINT>(index) : it.id, fl), p.menu);
    }
  }

  void execute(size_t level, int index, bool byKey) {
    if (level >= stack_.size()) return;
    OpenPopup& p = stack_[level];
    auto m = menu(p.menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) return;
    // A copy, because select() sends messages and the owner may change the item list while
    // handling them.
    MenuItem it = m->items[static_cast<size_t>(index)];
    if (!selectable(it)) return;
    // Comes before the enabled check, so a disabled item is highlighted and reported but not run.
    if (p.selected != index) select(level, index);
    if (!enabled(it)) return;
    if (it.subMenu) {
      if (level + 1 < stack_.size() && stack_[level + 1].menu == it.subMenu) return;
      RECT wr{};
      GetWindowRect(p.wnd, &wr);
      const RECT& ir = p.layout.items[static_cast<size_t>(index)];
      // The submenu overlaps its parent by the border: a right edge at 200 puts it at 197. As both
      // windows have the same border, its first item lines up with the item that opened it.
      // Opening may move the stack in memory, so the references to the parent must not be used
      // afterwards.
      open(it.subMenu, wr.right - kPopupBorder, wr.top + ir.top, static_cast<UINT>(index));
      // From the keyboard the new popup starts with its first selectable item selected; with the
      // mouse nothing is selected yet.
      if (byKey && !stack_.empty()) key(VK_DOWN);
      return;
    }
    finish(it.id);
  }

  void open(HMENU h, int x, int y, UINT position) {
    auto m = menu(h);
    if (!m) return finish(0);
    // The owner's chance to add, grey or check items; the layout comes after it so that these
    // changes count.
    send(owner_, WM_INITMENUPOPUP, static_cast<WPARAM>(h),
         static_cast<LPARAM>(MAKELONG(position, (system_ && stack_.empty()) ? 1 : 0)));
    // The owner may have ended the menu or destroyed this one in its handler.
    if (done_ || !menu(h)) return;
    OpenPopup p;
    p.menu = h;
    p.layout = layoutPopup(owner_, *m);
    int width = p.layout.client.cx + 2 * kPopupBorder;
    int height = p.layout.client.cy + 2 * kPopupBorder;
    // A popup taller than the work area gets its height and scroll arrows.
    MONITORINFO work{};
    work.cbSize = sizeof work;
    GetMonitorInfoA(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &work);
    // Keeps the full, unscrolled positions before the client height is cut down.
    p.full = p.layout;
    // On a work area 1040 high, 100 text items need 1706 pixels with the border; the popup gets
    // 1040, a client height of 1034 and arrows.
    if (height > work.rcWork.bottom - work.rcWork.top) {
      height = work.rcWork.bottom - work.rcWork.top;
      p.layout.client.cy = height - 2 * kPopupBorder;
      p.arrow = kScrollArrowHeight;
    }
    placeItems(p);
    // The alignment flags apply to the first popup only; submenus are placed by their parent.
    if (stack_.empty()) {
      if (flags_ & TPM_RIGHTALIGN) x -= width;
      else if (flags_ & TPM_CENTERALIGN) x -= width / 2;
      if (flags_ & TPM_BOTTOMALIGN) y -= height;
      else if (flags_ & TPM_VCENTERALIGN) y -= height / 2;
    }
    // Keep the popup on the monitor's work area; a submenu that does not fit opens to the left.
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoA(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &mi);
    if (x + width > mi.rcWork.right) {
      RECT pr{};
      // To the left of the parent with the same overlap: a parent at 500 and a width of 120 give
      // 383.
      if (!stack_.empty() && GetWindowRect(stack_.back().wnd, &pr)) x = pr.left - width + kPopupBorder;
      else x = mi.rcWork.right - width;
    }
    if (y + height > mi.rcWork.bottom) y = std::max(mi.rcWork.top, mi.rcWork.bottom - height);
    // Done last, so that the left and top edges win when not everything fits.
    x = std::max(x, static_cast<int>(mi.rcWork.left));
    y = std::max(y, static_cast<int>(mi.rcWork.top));
    static WNDPROC proc = makeWindowProc(&popupProc);
    p.wnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_DLGMODALFRAME, "#32768", "",
                            WS_POPUP, x, y, width, height, owner_, 0, 0, 0);
    if (!p.wnd) return finish(0);
    SetWindowLongA(p.wnd, GWL_WNDPROC, proc);
    // Must come before the window shows, as popupProc finds what to paint by looking the window up
    // in the stack.
    stack_.push_back(p);
    ShowWindow(p.wnd, SW_SHOWNA);
  }

  void openBarItem(int index) {
    auto b = menu(bar_);
    auto w = window(owner_);
    if (!b || !w || index < 0 || static_cast<size_t>(index) >= b->items.size()) return finish(0);
    barItem_ = index;
    markBarItem(index);
    HMENU sub = b->items[static_cast<size_t>(index)].subMenu;
    // A bar item without a submenu is a command itself, so the loop ends with it and no popup
    // opens.
    if (!sub) return finish(b->items[static_cast<size_t>(index)].id);
    std::vector<RECT> items = layoutMenuBar(*w, *b);
    RECT s = screenRect(*w);
    const RECT& r = items[static_cast<size_t>(index)];
    open(sub, s.left + r.left, s.top + r.bottom, static_cast<UINT>(index));
  }

  // -1 means that no bar item is open. The bar is part of the frame, hence the frame repaint.
  void markBarItem(int index) {
    if (auto w = window(owner_)) {
      w->menuBarOpen = index;
      w->frameDirty = true;
      invalidateWindow(*w, &w->invalid, false);
    }
  }

  void moveBar(int step) {
    auto b = menu(bar_);
    if (!b || b->items.empty()) return;
    int n = static_cast<int>(b->items.size());
    closeFrom(0);
    // Wraps at both ends: of 4 items, left from 0 gives (0 - 1 + 4) % 4 = 3.
    openBarItem((barItem_ + step + n) % n);
  }

  // `level` is the number of popups to keep, so 0 closes them all.
  void closeFrom(size_t level) {
    while (stack_.size() > level) {
      OpenPopup p = stack_.back();
      // Taken off the stack before the owner hears of it, so a handler that calls back in does not
      // find a popup about to go.
      stack_.pop_back();
      if (auto m = menu(p.menu)) {
        for (auto& it : m->items) it.state &= ~MFS_HILITE;
      }
      if (window(owner_)) send(owner_, WM_UNINITMENUPOPUP, static_cast<WPARAM>(p.menu), 0);
      DestroyWindow(p.wnd);
    }
    // Both timers may refer to a popup that has just closed.
    hoverTimer_.reset();
    scrollTimer_.reset();
  }

  void finish(UINT result) {
    // The first result stands; a later cancel cannot replace a chosen command. The popups stay
    // until run() closes them.
    if (done_) return;
    done_ = true;
    result_ = result;
    loop_.end();
  }

  HWND owner_;
  UINT flags_;
  // Zero for a free-standing popup and for the system menu; otherwise the bar that left and right
  // move along.
  HMENU bar_;
  int barItem_;
  bool system_;
  std::vector<OpenPopup> stack_;
  UINT result_ = 0;
  bool done_ = false;
  ModalLoop loop_;
  Timer hoverTimer_;
  Timer scrollTimer_;
  size_t scrollLevel_ = 0;
};

HDC Tracker::menuItemDC(HWND h) { return GetDC(h); }
void Tracker::releaseMenuItemDC(HWND h, HDC dc) {
  if (dc) ReleaseDC(h, dc);
}

// The menu colour behind the items and the two arrows of a scrolling popup, grey at an end.
void paintScrollArrows(HDC dc, const OpenPopup& p) {
  RECT all{0, 0, p.layout.client.cx, p.layout.client.cy};
  gdi::FillRect(dc, &all, gdi::GetSysColorBrush(COLOR_MENU));
  const int mid = p.layout.client.cx / 2;
  for (int down = 0; down < 2; ++down) {
    const bool more = down ? p.last < static_cast<int>(p.full.items.size()) : p.first > 0;
    const int cy = down ? p.layout.client.cy - p.arrow / 2 : p.arrow / 2;
    const int d = down ? 1 : -1;
    // The base lies 2 pixels before the centre and the tip 2 past it, seen in the arrow's
    // direction. With height 100 and arrows of 16, the lower one is centred at 92, with its base
    // at 90 and its tip at 94.
    const POINT tri[3] = {POINT{mid - 4, cy - 2 * d}, POINT{mid + 4, cy - 2 * d}, POINT{mid, cy + 2 * d}};
    gdi::HBRUSH ink = gdi::GetSysColorBrush(more ? COLOR_MENUTEXT : COLOR_GRAYTEXT);
    gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, GetSysColor(more ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
    gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, ink);
    gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
    gdi::Polygon(dc, tri, 3);
    // The old objects go back first, since a pen must not be deleted while selected in a DC. The
    // brush is the system's own and is not deleted.
    gdi::SelectObject(dc, oldPen);
    gdi::SelectObject(dc, oldBrush);
    gdi::DeleteObject(pen);
  }
}

LRESULT popupProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    // A click on a menu must not take activation away from the owner.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      OpenPopup* p = tTracker ? tTracker->popupOf(h) : nullptr;
      auto m = p ? menu(p->menu) : nullptr;
      if (p && m) {
        // Owner-drawn items send messages, and a handler may open or close popups; the copy stays
        // valid through the loop below.
        OpenPopup copy = *p;
        if (copy.arrow != 0) paintScrollArrows(dc, copy);
        paintMenuPopup(dc, copy.layout, *m);
        // Owner-drawn items are drawn on a DC of their own after the normal painting, so they end
        // up on top of it.
        EndPaint(h, &ps);
        for (size_t i = 0; i < copy.layout.items.size(); ++i) tTracker->drawItem(copy, static_cast<int>(i), ODA_DRAWENTIRE);
        return 0;
      }
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace

bool isMenuPopup(HWND h) { return tTracker && tTracker->popupOf(h); }

PopupLayout layoutPopup(HWND owner, Menu& m) {
  PopupLayout out;
  out.checkColumn = GetSystemMetrics(SM_CXMENUCHECK) + 6;
  int textWidthMax = 0, shortcutMax = 0, ownerWidthMax = 0;
  HandleTable& ht = HandleTable::instance();
  std::vector<int> heights;
  for (MenuItem& it : m.items) {
    if (it.type & MFT_OWNERDRAW) {
      // The owner is asked once per item; the size is kept until SetMenuItemInfoA clears the mark.
      if (!it.measured) {
        MEASUREITEMSTRUCT mi{};
        mi.CtlType = ODT_MENU;
        mi.itemID = it.id;
        mi.itemWidth = 0;
        mi.itemHeight = static_cast<UINT>(kTextItemHeight);
        mi.itemData = it.data;
        HandleTable::Scoped mH(ht, ht.addStructure(&mi));
        send(owner, WM_MEASUREITEM, 0, mH.get());
        it.size = SIZE{static_cast<LONG>(mi.itemWidth), static_cast<LONG>(mi.itemHeight)};
        it.measured = true;
      }
      ownerWidthMax = std::max(ownerWidthMax, static_cast<int>(it.size.cx));
      heights.push_back(it.size.cy);
    } else if (it.type & MFT_SEPARATOR) {
      heights.push_back(kSeparatorHeight);
    } else {
      size_t tab = it.text.find('\t');
      // The default item is measured in bold, and only up to the tab; the text after it goes into
      // the shortcut column.
      textWidthMax = std::max(textWidthMax, menuTextWidth(it.text.substr(0, tab), (it.state & MFS_DEFAULT) != 0));
      if (tab != std::string::npos) shortcutMax = std::max(shortcutMax, menuTextWidth(it.text.substr(tab + 1), false));
      heights.push_back(kTextItemHeight);
    }
  }
  // A check column of 19, text of 60 and shortcuts of 40 give 19 + 60 + 12 + 40 + 19 = 150, or 98
  // without shortcuts. The right side gets the same margin as the check column.
  int textItems = out.checkColumn + textWidthMax + (shortcutMax ? 12 + shortcutMax : 0) + out.checkColumn;
  int width = std::max(textItems, ownerWidthMax);
  out.shortcutColumn = out.checkColumn + textWidthMax + 12;
  int y = 0;
  for (int h : heights) {
    out.items.push_back(RECT{0, y, width, y + h});
    y += h;
  }
  out.client = SIZE{width, y};
  return out;
}

namespace {

// Items flow left to right and wrap to a new row where the next one would pass the bar's right
// end; an item wider than the whole bar is cut off there. Rows are relative to the bar's top.
std::vector<RECT> flowMenuBar(const Menu& m, int left, int right, int& rows) {
  const int h = GetSystemMetrics(SM_CYMENU);
  int x = left;
  int row = 0;
  std::vector<RECT> out;
  for (const MenuItem& it : m.items) {
    int width = (it.type & MFT_SEPARATOR) ? 0 : menuTextWidth(it.text, false) + 2 * kBarItemPadding;
    // The first item of a row never wraps, so an item wider than the bar does not leave an empty
    // row before it. From 4 to 204 with three items of 80, the third would end at 244 and starts
    // row 1.
    if (x > left && x + width > right) {
      x = left;
      ++row;
    }
    int end = std::min(right, x + width);
    out.push_back(RECT{x, row * h, std::max(x, end), row * h + h - 1});
    // Advances by the uncut width, so the item after a cut one goes to a new row.
    x += width;
  }
  rows = row + 1;
  return out;
}

}  // namespace

int menuBarRows(const Window& w, int width) {
  if (!w.menu || (w.style & WS_CHILD)) return 0;
  auto m = menu(w.menu);
  // A handle that finds no menu still counts as one row.
  if (!m) return 1;
  // Only the bar's left and right ends are used, so the height passed here is of no account.
  FrameLayout f = frameLayout(w.style, w.exStyle, 1, width, 10000);
  int rows = 1;
  flowMenuBar(*m, f.menuBar.left, f.menuBar.right, rows);
  return rows;
}

std::vector<RECT> layoutMenuBar(const Window& w, const Menu& m) {
  const int width = w.rect.right - w.rect.left;
  FrameLayout f = frameLayout(w.style, w.exStyle, 1, width, w.rect.bottom - w.rect.top);
  int rows = 1;
  std::vector<RECT> out = flowMenuBar(m, f.menuBar.left, f.menuBar.right, rows);
  for (RECT& r : out) gdi::OffsetRect(&r, 0, f.menuBar.top);
  return out;
}

bool openMenuBarByKey(HWND h, unsigned char c) {
  auto w = window(h);
  auto m = w ? menu(w->menu) : nullptr;
  if (!m || (w->style & WS_CHILD) || m->items.empty()) return false;
  int index = -1;
  if (c == 0) {
    index = 0;
  } else {
    for (size_t i = 0; i < m->items.size(); ++i) {
      if (mnemonicOf(m->items[i].text) == upperChar(c)) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  if (index < 0) return false;
  UINT cmd = runMenuLoop(h, w->menu, 0, 0, 0, index);
  // Posted, not sent, so the command runs after the menu loop has fully ended. The key counts as
  // used even when nothing was chosen.
  if (cmd) PostMessageA(h, WM_COMMAND, MAKELONG(cmd, 0), 0);
  return true;
}

UINT runSystemMenu(HWND owner, int x, int y) {
  HMENU sys = GetSystemMenu(owner, 0);
  // A thread runs one menu loop at a time. A missing window also ends here, as GetSystemMenu gives
  // 0 for it, so the window pointer below is not null.
  if (tTracker || !sys) return 0;
  auto w = window(owner);
  // Only the commands the window's style allows are enabled.
  EnableMenuItem(sys, SC_RESTORE, (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(sys, SC_MAXIMIZE, ((w->style & WS_MAXIMIZEBOX) && !(w->style & WS_MAXIMIZE)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(sys, SC_MINIMIZE, ((w->style & WS_MINIMIZEBOX) && !(w->style & WS_MINIMIZE)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(sys, SC_SIZE, ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(sys, SC_MOVE, !(w->style & WS_MAXIMIZE) ? MF_ENABLED : MF_GRAYED);
  Tracker t(owner, 0, 0, -1, true);
  return t.run(sys, x, y);
}

UINT runMenuLoop(HWND owner, HMENU h, int x, int y, UINT flags, int barItem) {
  if (tTracker || !window(owner) || !menu(h)) return 0;
  // Handing over the handle as the bar is what makes the tracker work on bar items; otherwise it
  // opens the menu as a popup at x, y.
  Tracker t(owner, flags, barItem >= 0 ? h : 0, barItem);
  return t.run(h, x, y);
}

}  // namespace core

BOOL TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  if (!core::menu(h) || !core::window(hwnd) || core::tTracker) return 0;
  UINT cmd = core::runMenuLoop(hwnd, h, x, y, flags, -1);
  // With TPM_RETURNCMD the caller gets the command, 0 when cancelled, and no WM_COMMAND is posted.
  // Without it the result is 1 even when nothing was chosen.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(cmd);
  if (cmd && !(flags & TPM_NONOTIFY)) PostMessageA(hwnd, WM_COMMAND, MAKELONG(cmd, 0), 0);
  return 1;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU h, UINT item, RECT* rect) {
  if (!rect) return 0;
  // An open popup is tried first; failing that, the menu must be the window's own bar.
  if (core::tTracker && core::tTracker->itemRect(h, item, rect)) return 1;
  auto w = core::window(hwnd);
  auto m = core::menu(h);
  if (!w || !m || w->menu != h) return 0;
  std::vector<RECT> items = core::layoutMenuBar(*w, *m);
  if (item >= items.size()) return 0;
  const RECT s = core::screenRect(*w);
  const RECT& r = items[item];
  *rect = RECT{r.left + s.left, r.top + s.top, r.right + s.left, r.bottom + s.top};
  return 1;
}

BOOL EndMenu() {
  if (!core::tTracker) return 0;
  // Only asks the loop to end; the popups close when run() goes on, not within this call.
  core::tTracker->cancel();
  return 1;
}

}  // namespace zrv::user
