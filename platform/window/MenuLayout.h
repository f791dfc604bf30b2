// Layout of popup menus and menu bars, and the menu loop, shared by the menu and frame code.
#pragma once

#include <vector>

#include "platform/window/WindowCore.h"

namespace zrv::user::core {

// Menu and caption texts ("&" marks the mnemonic, "&&" is "&"): their width in pixels, and
// drawing one left-aligned and centred vertically in a rectangle of the DC.
int menuTextWidth(std::string_view text, bool bold);
void drawMenuText(HDC dc, std::string_view text, RECT r, uint32_t colorRef, bool bold, bool disabled);
// A DC on a window's frame buffer for the layer's own drawing (no flush when it ends).
HDC frameDC(HWND h);
void endFrameDC(HDC dc);

struct PopupLayout {
  std::vector<RECT> items;  // in the popup window's client coordinates
  SIZE client;              // the popup's client size
  int checkColumn = 0;      // width of the check-mark column
  int shortcutColumn = 0;   // x of the shortcut texts
};
// Lays out a popup; owner-drawn items not yet measured get WM_MEASUREITEM (sent to owner).
PopupLayout layoutPopup(HWND owner, Menu& m);

// Item rectangles of a menu bar in window coordinates, for a window of the given style and width.
std::vector<RECT> layoutMenuBar(const Window& w, const Menu& m);

// Frame of a popup menu window (each side).
constexpr int kPopupBorder = 3;

// Runs the menu loop on a popup (from TrackPopupMenu) or on a menu bar item (barItem >= 0).
// Returns the chosen command, 0 when none was chosen.
UINT runMenuLoop(HWND owner, HMENU menu, int x, int y, UINT flags, int barItem);

// Runs the menu loop on the window's system menu at (x, y); answers the chosen SC_ command.
UINT runSystemMenu(HWND owner, int x, int y);

// Opens the window's menu bar from the keyboard: the item whose mnemonic is c (Alt+letter), or
// the first item for c = 0 (F10). False when the window has no such item.
bool openMenuBarByKey(HWND h, unsigned char c);

// The open menu loop's popup windows, for painting them.
bool isMenuPopup(HWND h);

}  // namespace zrv::user::core
