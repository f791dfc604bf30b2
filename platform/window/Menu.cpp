// Menus: menu handles and items, the menu bar of a window, and the menu loop of popup menus.
#include <algorithm>
#include <cstring>

#include "platform/AppInfo.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"
#include "platform/window/MenuLayout.h"
#include "platform/window/WindowCore.h"

namespace zrv::user {
namespace core {
namespace {

// Handles of the menus this thread created. newMenu adds to it and DestroyMenu removes from it, so
// destroyAllMenus releases just what is left.
thread_local ThreadTable<std::vector<HMENU>> tMenus;
// System menu per window, built on the first GetSystemMenu call. An entry can outlive its menu
// when the program destroys that menu itself, so readers check the handle again.
thread_local ThreadTable<std::map<HWND, HMENU>> tSystemMenus;

HandleTable& handles() { return HandleTable::instance(); }

// The item of a menu by position or by command (searching submenus for a command, as the
// platform does); menuOut receives the menu that holds it.
MenuItem* findItem(HMENU h, UINT item, bool byPosition, std::shared_ptr<Menu>* menuOut, int* indexOut,
                   int depth = 0) {
  // The returned item points into the menu's item vector: an insert or erase in that menu
  // invalidates it.
  auto m = menu(h);
  // The depth limit ends the search when menus are nested in a circle.
  if (!m || depth > 16) return nullptr;
  if (byPosition) {
    // A position counts only in the menu itself; submenus are not searched.
    if (item >= m->items.size()) return nullptr;
    if (menuOut) *menuOut = m;
    if (indexOut) *indexOut = static_cast<int>(item);
    return &m->items[item];
  }
  // Plain commands of this level come first, so a command here wins over one with the same number
  // deeper down.
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (!it.subMenu && it.id == item) {
      if (menuOut) *menuOut = m;
      if (indexOut) *indexOut = static_cast<int>(i);
      return &it;
    }
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (it.subMenu) {
      if (MenuItem* found = findItem(it.subMenu, item, false, menuOut, indexOut, depth + 1)) return found;
      // A popup item answers to its submenu's handle, and only after the submenu's own contents
      // gave no match.
      if (static_cast<UINT>(it.subMenu) == item) {
        if (menuOut) *menuOut = m;
        if (indexOut) *indexOut = static_cast<int>(i);
        return &it;
      }
    }
  }
  return nullptr;
}

// Splits the one flag word of the older calls into an item's type and state. MF_STRING and
// MF_ENABLED are zero, so a plain enabled text item is one with none of these bits.
MenuItem itemFromFlags(UINT flags, uint32_t idOrSubMenu, const char* text) {
  MenuItem it;
  it.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  it.state = flags & (MF_CHECKED | MF_HILITE | MF_DEFAULT);
  // Grayed and disabled are one state of an item (MFS_GRAYED equals MFS_DISABLED).
  if (flags & (MF_GRAYED | MF_DISABLED)) it.state |= MFS_DISABLED;
  if (flags & MF_POPUP) {
    it.subMenu = static_cast<HMENU>(idOrSubMenu);
    it.id = idOrSubMenu;
  } else {
    // Commands keep their low 16 bits, as WM_COMMAND carries them in one word: 0x12345 is stored
    // as 0x2345.
    it.id = idOrSubMenu & 0xFFFFu;
  }
  // For bitmap and owner-drawn items the pointer need not be a string, so it is not read.
  if (!(flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR)) && text) it.text = text;
  return it;
}

// Only repaints the bar. When the number of bar rows may have changed, DrawMenuBar or SetMenu has
// to lay out the frame.
void menuChanged(const Menu& m) {
  if (m.window) {
    if (auto w = window(m.window)) {
      w->frameDirty = true;
      invalidateWindow(*w, &w->invalid, false);
    }
  }
}

}  // namespace

// The shared pointer keeps the menu's memory alive while a caller works with it, even if a message
// handler destroys the handle meanwhile.
std::shared_ptr<Menu> menu(HMENU h) {
  if (h == 0) return nullptr;
  return handles().get<Menu>(h);
}

// Drops the window's system menu only; its menu bar is not touched. DestroyMenu leaves
// tSystemMenus alone, so the iterator is still valid for the erase.
void forgetWindowMenus(HWND h) {
  auto it = tSystemMenus.find(h);
  if (it != tSystemMenus.end()) {
    DestroyMenu(it->second);
    tSystemMenus.erase(it);
  }
}

// Submenus have entries of their own in the list, so no walk through the items is needed. The loop
// runs over a copy while the handles are released.
void destroyAllMenus() {
  std::vector<HMENU> all = tMenus;
  for (HMENU h : all) handles().release(h);
  tMenus.clear();
  tSystemMenus.clear();
}

}  // namespace core

using namespace core;

// ---- menus and items -----------------------------------------------------------------------------

namespace {
// When no handle could be had, 0 is returned and nothing is recorded; the menu object then goes
// away with the local pointer.
HMENU newMenu(bool popup) {
  auto m = std::make_shared<Menu>();
  m->popup = popup;
  HMENU h = HandleTable::instance().addShared(m);
  m->handle = h;
  if (h) core::tMenus.push_back(h);
  return h;
}
}  // namespace

HMENU CreateMenu() { return newMenu(false); }
HMENU CreatePopupMenu() { return newMenu(true); }

// Destroys submenus first, then detaches the menu from its window and from the thread's list. A
// submenu that is already gone is passed over, as its handle finds no menu.
BOOL DestroyMenu(HMENU h) {
  auto m = menu(h);
  if (!m) return 0;
  for (const MenuItem& it : m->items) {
    if (it.subMenu) DestroyMenu(it.subMenu);
  }
  if (m->window) {
    // The window may have been given another menu since, so its field is cleared only if it still
    // names this one.
    if (auto w = window(m->window); w && w->menu == h) w->menu = 0;
  }
  auto& list = core::tMenus;
  list.erase(std::remove(list.begin(), list.end(), h), list.end());
  HandleTable::instance().release(h);
  return 1;
}

BOOL IsMenu(HMENU h) { return menu(h) ? 1 : 0; }

BOOL InsertMenuA(HMENU h, UINT position, UINT flags, uint32_t idOrSubMenu, const char* text) {
  auto m = menu(h);
  if (!m) return 0;
  MenuItem it = itemFromFlags(flags, idOrSubMenu, text);
  size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    // All ones appends, and a position past the end is clamped: 9 in a menu of 3 items inserts at
    // 3.
    if (position != 0xFFFFFFFFu) at = std::min<size_t>(position, m->items.size());
  } else {
    std::shared_ptr<Menu> holder;
    int index = -1;
    // By command, the new item goes before the named one only if that item is in this very menu; a
    // match inside a submenu, or none, appends here.
    if (findItem(h, position, false, &holder, &index) && holder == m) at = static_cast<size_t>(index);
  }
  m->items.insert(m->items.begin() + static_cast<ptrdiff_t>(at), it);
  menuChanged(*m);
  return 1;
}

BOOL AppendMenuA(HMENU h, UINT flags, uint32_t idOrSubMenu, const char* text) {
  return InsertMenuA(h, 0xFFFFFFFFu, flags | MF_BYPOSITION, idOrSubMenu, text);
}

// Declared ahead because InsertMenuItemA fills in its new item through it.
BOOL SetMenuItemInfoA(HMENU h, UINT item, BOOL byPosition, const MENUITEMINFOA* info);

BOOL InsertMenuItemA(HMENU h, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  auto m = menu(h);
  if (!m || !info) return 0;
  size_t at = m->items.size();
  if (byPosition) {
    if (item != 0xFFFFFFFFu) at = std::min<size_t>(item, m->items.size());
  } else {
    std::shared_ptr<Menu> holder;
    int index = -1;
    if (findItem(h, item, false, &holder, &index) && holder == m) at = static_cast<size_t>(index);
  }
  m->items.insert(m->items.begin() + static_cast<ptrdiff_t>(at), MenuItem{});
  // Addressed by position, since the blank item does not have its command yet. This call also asks
  // for the repaint.
  return SetMenuItemInfoA(h, static_cast<UINT>(at), 1, info);
}

BOOL RemoveMenu(HMENU h, UINT position, UINT flags) {
  std::shared_ptr<Menu> holder;
  int index = -1;
  if (!findItem(h, position, (flags & MF_BYPOSITION) != 0, &holder, &index)) return 0;
  // Only the item goes. Its submenu keeps its handle and can be put into another menu, unlike with
  // DeleteMenu.
  holder->items.erase(holder->items.begin() + index);
  menuChanged(*holder);
  return 1;
}

BOOL DeleteMenu(HMENU h, UINT position, UINT flags) {
  std::shared_ptr<Menu> holder;
  int index = -1;
  MenuItem* it = findItem(h, position, (flags & MF_BYPOSITION) != 0, &holder, &index);
  if (!it) return 0;
  // Read before the erase, which leaves the item pointer dangling.
  HMENU sub = it->subMenu;
  holder->items.erase(holder->items.begin() + index);
  if (sub) DestroyMenu(sub);
  menuChanged(*holder);
  return 1;
}

int GetMenuItemCount(HMENU h) {
  auto m = menu(h);
  // -1 tells a bad handle from an empty menu, which gives 0.
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int position) {
  auto m = menu(h);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0xFFFFFFFFu;
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  // A popup item has no command to report, so it gives the same all ones as a bad position.
  return it.subMenu ? 0xFFFFFFFFu : it.id;
}

HMENU GetSubMenu(HMENU h, int position) {
  auto m = menu(h);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0;
  return m->items[static_cast<size_t>(position)].subMenu;
}

BOOL GetMenuItemInfoA(HMENU h, UINT item, BOOL byPosition, MENUITEMINFOA* info) {
  if (!info || info->cbSize < 44) return 0;
  MenuItem* it = findItem(h, item, byPosition != 0, nullptr, nullptr);
  if (!it) return 0;
  UINT mask = info->fMask;
  if (mask & MIIM_STATE) info->fState = it->state;
  if (mask & MIIM_ID) info->wID = it->id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = it->subMenu;
  if (mask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it->checked;
    info->hbmpUnchecked = it->unchecked;
  }
  if (mask & MIIM_DATA) info->dwItemData = it->data;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it->type;
  if (mask & MIIM_BITMAP) info->hbmpItem = it->bitmap;
  bool textual = !(it->type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW));
  if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && textual)) {
    if (!textual && !(mask & MIIM_STRING)) {
      info->cch = 0;
    } else if (!info->dwTypeData) {
      // Without a buffer only the text length is reported, not counting the terminating zero.
      info->cch = static_cast<UINT>(it->text.size());
    } else {
      size_t n = std::min<size_t>(it->text.size(), info->cch);
      std::memcpy(info->dwTypeData, it->text.data(), n);
      info->dwTypeData[n] = 0;
      info->cch = static_cast<UINT>(n);
    }
  } else if (mask & MIIM_TYPE) {
    info->cch = 0;
  }
  return 1;
}

// Only the fields named in fMask change. The state is replaced as a whole, so check, grey and
// default bits missing from fState are lost.
BOOL SetMenuItemInfoA(HMENU h, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  if (!info || info->cbSize < 44) return 0;
  std::shared_ptr<Menu> holder;
  MenuItem* it = findItem(h, item, byPosition != 0, &holder, nullptr);
  if (!it) return 0;
  UINT mask = info->fMask;
  UINT oldType = it->type;
  if (mask & MIIM_STATE) it->state = info->fState;
  if (mask & MIIM_ID) it->id = info->wID;
  if (mask & MIIM_SUBMENU) it->subMenu = info->hSubMenu;
  if (mask & MIIM_CHECKMARKS) {
    it->checked = info->hbmpChecked;
    it->unchecked = info->hbmpUnchecked;
  }
  if (mask & MIIM_DATA) it->data = info->dwItemData;
  if (mask & MIIM_BITMAP) it->bitmap = info->hbmpItem;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) it->type = info->fType;
  // Judged by the type just stored, so one call can turn an item into a text item and give it its
  // text.
  bool textual = !(it->type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW));
  if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && textual)) {
    it->text = info->dwTypeData ? std::string(info->dwTypeData) : std::string();
  }
  // Makes layoutPopup ask the owner for the item's size again at the next opening. New item data
  // alone keeps the old size.
  if (it->type != oldType || (mask & (MIIM_STRING | MIIM_TYPE | MIIM_BITMAP))) it->measured = false;
  menuChanged(*holder);
  return 1;
}

UINT GetMenuState(HMENU h, UINT id, UINT flags) {
  MenuItem* it = findItem(h, id, (flags & MF_BYPOSITION) != 0, nullptr, nullptr);
  if (!it) return 0xFFFFFFFFu;
  UINT s = (it->state | it->type) & 0xFFFFu;
  if (it->subMenu) {
    auto sub = menu(it->subMenu);
    // For a popup item the second byte holds the number of its items: a submenu of 5 with no other
    // bits set gives 0x510.
    s = (s & 0xFFu) | MF_POPUP | (sub ? static_cast<UINT>(sub->items.size()) << 8 : 0);
  }
  return s;
}

int GetMenuStringA(HMENU h, UINT id, char* buffer, int size, UINT flags) {
  MenuItem* it = findItem(h, id, (flags & MF_BYPOSITION) != 0, nullptr, nullptr);
  if (!it) return 0;
  if (!buffer || size <= 0) return static_cast<int>(it->text.size());
  // One byte is kept for the terminating zero: size 5 on "Restore" copies "Rest" and returns 4.
  size_t n = std::min(it->text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, it->text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

DWORD CheckMenuItem(HMENU h, UINT id, UINT check) {
  std::shared_ptr<Menu> holder;
  MenuItem* it = findItem(h, id, (check & MF_BYPOSITION) != 0, &holder, nullptr);
  if (!it) return 0xFFFFFFFFu;
  DWORD old = it->state & MF_CHECKED;
  // Changes the check bit alone; the caller gets the earlier bit back, or all ones when there is
  // no such item.
  it->state = (it->state & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU h, UINT id, UINT enable) {
  std::shared_ptr<Menu> holder;
  MenuItem* it = findItem(h, id, (enable & MF_BYPOSITION) != 0, &holder, nullptr);
  if (!it) return -1;
  BOOL old = static_cast<BOOL>(it->state & (MF_GRAYED | MF_DISABLED));
  // Either grey or disabled sets both bits. MF_ENABLED is zero, so enabling means that neither was
  // passed.
  it->state = (it->state & ~MFS_DISABLED) | ((enable & (MF_GRAYED | MF_DISABLED)) ? MFS_DISABLED : 0);
  menuChanged(*holder);
  return old;
}

BOOL SetMenuDefaultItem(HMENU h, UINT item, UINT byPosition) {
  auto m = menu(h);
  if (!m) return 0;
  // Cleared before the new item is looked up, so at most one item is the default. A failed lookup
  // therefore leaves the menu without one.
  for (MenuItem& it : m->items) it.state &= ~MFS_DEFAULT;
  if (item == 0xFFFFFFFFu) return 1;
  std::shared_ptr<Menu> holder;
  MenuItem* it = findItem(h, item, byPosition != 0, &holder, nullptr);
  if (!it || holder != m) return 0;
  it->state |= MFS_DEFAULT;
  return 1;
}

UINT GetMenuDefaultItem(HMENU h, UINT byPosition, UINT) {
  auto m = menu(h);
  if (!m) return 0xFFFFFFFFu;
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].state & MFS_DEFAULT) return byPosition ? static_cast<UINT>(i) : m->items[i].id;
  }
  return 0xFFFFFFFFu;
}

BOOL SetMenuItemBitmaps(HMENU h, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  MenuItem* it = findItem(h, position, (flags & MF_BYPOSITION) != 0, nullptr, nullptr);
  if (!it) return 0;
  it->unchecked = unchecked;
  it->checked = checked;
  return 1;
}

LONG GetMenuCheckMarkDimensions() {
  return static_cast<LONG>(MAKELONG(static_cast<uint32_t>(GetSystemMetrics(SM_CXMENUCHECK)),
                                    static_cast<uint32_t>(GetSystemMetrics(SM_CYMENUCHECK))));
}

HMENU GetMenu(HWND hwnd) {
  auto w = window(hwnd);
  return w && !(w->style & WS_CHILD) ? w->menu : 0;
}

BOOL SetMenu(HWND hwnd, HMENU h) {
  auto w = window(hwnd);
  if (!w || (w->style & WS_CHILD)) return 0;
  if (h && !menu(h)) return 0;
  // The old menu is detached, not destroyed. This comes before the new link is made, so setting
  // the same menu again still ends with its window set.
  if (auto old = menu(w->menu)) old->window = 0;
  w->menu = h;
  if (auto m = menu(h)) m->window = hwnd;
  SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return 1;
}

BOOL DrawMenuBar(HWND hwnd) {
  auto w = window(hwnd);
  if (!w || !w->menu) return 0;
  // Items that now need another number of rows change the client area.
  const int width = w->rect.right - w->rect.left;
  // Rows the frame has room for now: the client top less the top of a frame without a menu. With
  // tops of 60 and 22 and rows of 19 that is 2.
  const int shown = (w->client.top - frameLayout(w->style, w->exStyle, 0, width, 100).client.top) /
                    std::max(1, GetSystemMetrics(SM_CYMENU));
  if (shown != menuBarRows(*w, width)) {
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return 1;
  }
  w->frameDirty = true;
  invalidateWindow(*w, &w->invalid, false);
  return 1;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!window(hwnd)) return 0;
  auto it = core::tSystemMenus.find(hwnd);
  // Reverting discards the program's changes by destroying the menu; the next call without revert
  // builds the standard one anew.
  if (revert) {
    if (it != core::tSystemMenus.end()) {
      DestroyMenu(it->second);
      core::tSystemMenus.erase(it);
    }
    return 0;
  }
  if (it != core::tSystemMenus.end() && IsMenu(it->second)) return it->second;
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
  AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
  AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  SetMenuDefaultItem(m, SC_CLOSE, 0);
  core::tSystemMenus[hwnd] = m;
  return m;
}

}  // namespace zrv::user
