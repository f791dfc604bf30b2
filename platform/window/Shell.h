// The desktop shell's side of the window interface: system settings (wallpaper, screen saver),
// the caption animation and the notification area ("tray"), under the host
// platform's names and numbers.
//
// Settings live in the layer's own store for the process, never in the desktop session the
// program runs in: a program that sets the wallpaper changes what SystemParametersInfoA reads
// back, not the developer's screen. The notification area is a model the layer keeps (which
// icons are shown, with which tip and callback); tests click icons through tray::notify, and a
// back end that shows icons on a real desktop reports clicks the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/Desktop.h"
#include "platform/window/User.h"

namespace zrv::user {

using gdi::HICON;

// ---- system settings ---------------------------------------------------------------------------
// SystemParametersInfoA (Desktop.h) answers these as well: SPI_SETDESKWALLPAPER takes the picture's
// path (const char*) in pvParam, SPI_GETDESKWALLPAPER copies it into pvParam (uiParam characters
// with the NUL); the screen-saver time-out is set in seconds through uiParam and read into
// *(int32_t*)pvParam.
enum : UINT {
  SPI_GETSCREENSAVETIMEOUT = 14,
  SPI_SETSCREENSAVETIMEOUT = 15,
  SPI_SETDESKWALLPAPER = 20,
  SPI_GETDESKWALLPAPER = 0x0073,
};
// The shell's share of SystemParametersInfoA (wallpaper and time-out); FALSE for other actions.
BOOL shellParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni);

// ---- caption animation -------------------------------------------------------------------------
enum : int { IDANI_OPEN = 1, IDANI_CAPTION = 3 };
// Accepts the platform's arguments and draws nothing (the animation is decoration); TRUE for a
// live window (the desktop included) and both rectangles given, else FALSE.
BOOL DrawAnimatedRects(HWND hwnd, int idAni, const RECT* from, const RECT* to);

// ---- notification area -------------------------------------------------------------------------
enum : DWORD { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
enum : UINT { NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4 };
// The first, ANSI form of the record (88 bytes).
struct NOTIFYICONDATAA {
  DWORD cbSize = 0;
  HWND hWnd = 0;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = 0;
  char szTip[64] = {};
};
static_assert(sizeof(NOTIFYICONDATAA) == 88);
// NIM_ADD refuses a record whose size is not 88, whose window is not ours and alive, whose
// (window, identifier) pair is shown already, or whose icon (when NIF_ICON is set) is no live icon;
// NIM_MODIFY and NIM_DELETE refuse a pair that is not shown. The tip is read up to its NUL, at
// most 63 characters. The icon is copied, so the caller may destroy its own.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);

namespace tray {
struct ShownIcon {
  HWND hwnd = 0;
  UINT id = 0;
  UINT callbackMessage = 0;
  bool hasIcon = false;
  int iconWidth = 0;
  std::string tip;
};
// The icons shown, in the order they were added.
std::vector<ShownIcon> icons();
// A mouse action on a shown icon: posts its callback message to its window with the identifier
// as wParam and the mouse message (WM_LBUTTONDOWN ...) as lParam. False when no such icon is
// shown or it has no callback message.
bool notify(HWND hwnd, UINT id, UINT mouseMessage);
// The icon's picture as the desktop wants it: width, height and ARGB32 pixels in network byte
// order (alpha 0 where the mask lets the screen through). False when no such icon is shown.
bool pixmap(HWND hwnd, UINT id, int& width, int& height, std::vector<uint8_t>& argb);

// Shows the icons on the host desktop as StatusNotifierItems on the session D-Bus, served by the
// calling thread's event loop: each icon is an object "/StatusNotifierItem/<n>" of this program's
// connection, announced to the desktop's org.kde.StatusNotifierWatcher. Activate arrives as the
// left button's down and up, ContextMenu as the right button's. The SDL back end turns it on;
// false when no session bus can be reached. Off again with stopPublishing.
bool publishOnSessionBus();
void stopPublishing();
}  // namespace tray

namespace detail {
// Forgets settings and tray icons (resetForTests calls it).
void resetShell();
// Told after an icon was added (NIM_ADD), changed or deleted; one observer at a time.
using TrayObserver = std::function<void(DWORD message, HWND hwnd, UINT id)>;
void setTrayObserver(TrayObserver observer);
}  // namespace detail

}  // namespace zrv::user
