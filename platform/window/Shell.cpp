// System settings, caption animation and the notification area; see Shell.h.
#include "platform/window/Shell.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/draw/DrawObjects.h"
#include "platform/window/Backend.h"
#include "platform/window/WindowCore.h"

namespace zrv::user {

using gdi::FALSE;
using gdi::TRUE;

namespace {

// Keeps the wallpaper, the time-out and the tray entries in one process-wide record behind one
// mutex, and answers the calls that read or change them. A tray call goes from Shell_NotifyIconA
// into updateTray, which checks the request and edits the list, and then to the observer, which
// hears only of changes that succeeded. The functions in the tray namespace find an entry by
// window and identifier and copy out what they need under the lock. Posting messages, converting
// pixels and calling the observer wait until it is released, because the mutex is not recursive.
struct ShellSettings {
  std::string wallpaper;
  int32_t screenSaverTimeout = 900;
};

// One notification icon, identified by hwnd and id together. A callbackMessage of 0 means none was
// given and a null icon means no picture; the shared pointer keeps the icon object in memory while
// the entry holds it.
struct TrayEntry {
  HWND hwnd = 0;
  UINT id = 0;
  UINT callbackMessage = 0;
  std::shared_ptr<draw::IconObject> icon;
  std::string tip;
};

struct ShellState {
  std::mutex mutex;
  ShellSettings settings;
  std::vector<TrayEntry> tray;
  detail::TrayObserver observer;
};

ShellState& shellState() {
  static ShellState s;
  return s;
}

std::string tipOf(const NOTIFYICONDATAA& d) {
  // Only 63 bytes are searched, so a tip that fills the field without a NUL is cut at 63
  // characters and the read stays inside szTip.
  const char* end = static_cast<const char*>(std::memchr(d.szTip, 0, 63));
  return std::string(d.szTip, end ? static_cast<size_t>(end - d.szTip) : 63);
}

bool ourLiveWindow(HWND h) {
  auto w = core::window(h);
  return w && !w->destroying && w->processId == GetCurrentProcessId();
}

}  // namespace

BOOL shellParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT /*winIni*/) {
  ShellState& s = shellState();
  std::lock_guard lock(s.mutex);
  switch (action) {
    case SPI_SETDESKWALLPAPER:
      s.settings.wallpaper = pvParam ? static_cast<const char*>(pvParam) : "";
      return TRUE;
    case SPI_GETDESKWALLPAPER: {
      if (!pvParam || uiParam == 0) return FALSE;
      // One character is kept back for the NUL: with uiParam 5 a ten-character path is cut to 4
      // characters plus the NUL. The test for 0 above keeps uiParam - 1 from wrapping round.
      const size_t n = std::min<size_t>(s.settings.wallpaper.size(), uiParam - 1);
      std::memcpy(pvParam, s.settings.wallpaper.data(), n);
      static_cast<char*>(pvParam)[n] = '\0';
      return TRUE;
    }
    case SPI_SETSCREENSAVETIMEOUT:
      s.settings.screenSaverTimeout = static_cast<int32_t>(uiParam);
      return TRUE;
    case SPI_GETSCREENSAVETIMEOUT:
      if (!pvParam) return FALSE;
      std::memcpy(pvParam, &s.settings.screenSaverTimeout, sizeof(int32_t));
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL DrawAnimatedRects(HWND hwnd, int /*idAni*/, const RECT* from, const RECT* to) {
  if (!from || !to) return FALSE;
  return (hwnd == core::desktop() || IsWindow(hwnd)) ? TRUE : FALSE;
}

namespace {
BOOL updateTray(DWORD message, NOTIFYICONDATAA* data) {
  if (!data || data->cbSize != sizeof(NOTIFYICONDATAA)) return FALSE;
  std::shared_ptr<draw::IconObject> icon;
  // The icon is resolved before the list is touched, so a bad handle refuses the whole call and
  // leaves the entry as it was. A delete ignores the icon field.
  if ((data->uFlags & NIF_ICON) && message != NIM_DELETE) {
    icon = draw::iconFrom(data->hIcon);
    if (!icon) return FALSE;
  }
  // Only NIM_ADD looks at this, so an entry whose window has gone can still be modified or
  // deleted.
  const bool live = ourLiveWindow(data->hWnd);
  ShellState& s = shellState();
  std::lock_guard lock(s.mutex);
  auto it = std::find_if(s.tray.begin(), s.tray.end(),
                         [&](const TrayEntry& e) { return e.hwnd == data->hWnd && e.id == data->uID; });
  switch (message) {
    case NIM_ADD: {
      if (!live || it != s.tray.end()) return FALSE;
      TrayEntry e;
      e.hwnd = data->hWnd;
      e.id = data->uID;
      if (data->uFlags & NIF_MESSAGE) e.callbackMessage = data->uCallbackMessage;
      e.icon = std::move(icon);
      if (data->uFlags & NIF_TIP) e.tip = tipOf(*data);
      s.tray.push_back(std::move(e));
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == s.tray.end()) return FALSE;
      // Fields not named in uFlags keep their earlier values.
      if (data->uFlags & NIF_MESSAGE) it->callbackMessage = data->uCallbackMessage;
      if (data->uFlags & NIF_ICON) it->icon = std::move(icon);
      if (data->uFlags & NIF_TIP) it->tip = tipOf(*data);
      return TRUE;
    case NIM_DELETE:
      if (it == s.tray.end()) return FALSE;
      s.tray.erase(it);
      return TRUE;
    default:
      return FALSE;
  }
}
}  // namespace

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
  // With real windows the icons go to the host desktop too, from the first one on.
  if (message == NIM_ADD && backend().name() == "sdl") tray::publishOnSessionBus();
  const BOOL done = updateTray(message, data);
  if (done) {
    // The observer is copied under the lock and called after it is released; one that called
    // tray::icons or tray::notify with the mutex held would deadlock.
    detail::TrayObserver observer;
    {
      ShellState& s = shellState();
      std::lock_guard lock(s.mutex);
      observer = s.observer;
    }
    if (observer) observer(message, data->hWnd, data->uID);
  }
  return done;
}

namespace tray {

std::vector<ShownIcon> icons() {
  ShellState& s = shellState();
  std::lock_guard lock(s.mutex);
  std::vector<ShownIcon> out;
  for (const TrayEntry& e : s.tray) {
    out.push_back(ShownIcon{e.hwnd, e.id, e.callbackMessage, e.icon != nullptr,
                            e.icon ? e.icon->width : 0, e.tip});
  }
  return out;
}

bool notify(HWND hwnd, UINT id, UINT mouseMessage) {
  UINT callback = 0;
  {
    ShellState& s = shellState();
    std::lock_guard lock(s.mutex);
    auto it = std::find_if(s.tray.begin(), s.tray.end(), [&](const TrayEntry& e) { return e.hwnd == hwnd && e.id == id; });
    if (it == s.tray.end()) return false;
    callback = it->callbackMessage;
  }
  if (callback == 0) return false;
  return PostMessageA(hwnd, callback, id, static_cast<LPARAM>(mouseMessage)) != FALSE;
}

bool pixmap(HWND hwnd, UINT id, int& width, int& height, std::vector<uint8_t>& argb) {
  std::shared_ptr<draw::IconObject> icon;
  {
    ShellState& s = shellState();
    std::lock_guard lock(s.mutex);
    auto it = std::find_if(s.tray.begin(), s.tray.end(), [&](const TrayEntry& e) { return e.hwnd == hwnd && e.id == id; });
    if (it == s.tray.end()) return false;
    icon = it->icon;
  }
  width = height = 0;
  argb.clear();
  // A shown icon without a picture still counts as found: the result is true with a size of 0 by 0
  // and no bytes.
  if (!icon || !icon->color || !icon->mask) return true;
  width = icon->color->width();
  height = icon->color->height();
  argb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    const auto* colour = icon->color->row(y);
    const auto* mask = icon->mask->row(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour[x];
      // A black mask pixel means the icon covers the screen there. For colour 0x80FF0000 the bytes
      // are 80 FF 00 00 if the icon carries alpha, FF FF 00 00 if it does not, and 00 FF 00 00
      // where the mask is not black. Pushing single bytes makes the order independent of the
      // host's.
      const bool opaque = (mask[x] & 0xFFFFFFu) == 0;
      const uint8_t alpha = !opaque ? 0 : icon->colorHasAlpha ? static_cast<uint8_t>(c >> 24) : 0xFF;
      argb.push_back(alpha);
      argb.push_back(static_cast<uint8_t>(c >> 16));
      argb.push_back(static_cast<uint8_t>(c >> 8));
      argb.push_back(static_cast<uint8_t>(c));
    }
  }
  return true;
}

}  // namespace tray

namespace detail {
void setTrayObserver(TrayObserver observer) {
  ShellState& s = shellState();
  std::lock_guard lock(s.mutex);
  s.observer = std::move(observer);
}

void resetShell() {
  // Declared before the lock, so it is destroyed after the unlock and the icon references are
  // released outside the mutex.
  std::vector<TrayEntry> dropped;
  ShellState& s = shellState();
  std::lock_guard lock(s.mutex);
  s.settings = ShellSettings{};
  dropped.swap(s.tray);
  s.observer = nullptr;
}
}  // namespace detail

}  // namespace zrv::user
