/*
 * Answers desktop parameter calls and session-ending requests from one mutex-guarded settings
 * object. The screen saver switch is read from the registry on first use and then cached, while
 * the hover time lives in memory only. Parameters not handled here go on to the shell's function.
 * Ending a session uses the manager that was set explicitly, or else the logind one if the
 * registry enables it.
 */
#include "platform/window/Desktop.h"

#include <mutex>
#include <optional>

#include "platform/Registry.h"
#include "platform/window/Shell.h"

namespace zrv::user {
namespace {

constexpr const char* kDesktopKey = "Control Panel\\Desktop";

struct DesktopSettings {
  std::mutex mutex;
  // Unset means not read yet; the next query fills it from the registry.
  std::optional<bool> screenSaverActive;
  UINT mouseHoverTime = kDefaultMouseHoverTime;
  std::shared_ptr<session::Manager> manager;
};
DesktopSettings& desktopSettings() {
  static DesktopSettings s;
  return s;
}

// The stored switch ("1" or "0" text, as the platform keeps it); active when missing.
bool readScreenSaverSetting() {
  reg::HKey key = 0;
  if (reg::openKey(reg::CurrentUser, kDesktopKey, key) != reg::Success) return true;
  reg::Value value;
  const bool found = reg::queryValue(key, "ScreenSaveActive", value) == reg::Success;
  reg::closeKey(key);
  if (!found) return true;
  const std::string text = reg::textOf(value.data);
  // Only the text "0" or a DWORD of zero turns it off; other text, such as "2", counts as active.
  return !(text == "0" || (value.type == reg::TypeDword && reg::dwordOf(value.data) == 0));
}

void writeScreenSaverSetting(bool active) {
  reg::HKey key = 0;
  if (reg::createKey(reg::CurrentUser, kDesktopKey, key) != reg::Success) return;
  reg::setString(key, "ScreenSaveActive", active ? "1" : "0");
  reg::closeKey(key);
}

}  // namespace

BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* pvParam, UINT winIni) {
  DesktopSettings& s = desktopSettings();
  switch (action) {
    case SPI_GETSCREENSAVEACTIVE: {
      if (pvParam == nullptr) return gdi::FALSE;
      bool active;
      {
        std::lock_guard lock(s.mutex);
        // A later registry edit goes unnoticed until reloadDesktopSettings clears this cached
        // value.
        if (!s.screenSaverActive) s.screenSaverActive = readScreenSaverSetting();
        active = *s.screenSaverActive;
      }
      *static_cast<BOOL*>(pvParam) = active ? gdi::TRUE : gdi::FALSE;
      return gdi::TRUE;
    }
    case SPI_SETSCREENSAVEACTIVE: {
      {
        std::lock_guard lock(s.mutex);
        s.screenSaverActive = uiParam != 0;
      }
      // Without SPIF_UPDATEINIFILE the change lasts only in this process. The registry is written
      // after the mutex is released.
      if ((winIni & SPIF_UPDATEINIFILE) != 0) writeScreenSaverSetting(uiParam != 0);
      return gdi::TRUE;
    }
    case SPI_GETMOUSEHOVERTIME: {
      if (pvParam == nullptr) return gdi::FALSE;
      std::lock_guard lock(s.mutex);
      *static_cast<UINT*>(pvParam) = s.mouseHoverTime;
      return gdi::TRUE;
    }
    case SPI_SETMOUSEHOVERTIME: {
      std::lock_guard lock(s.mutex);
      // Zero restores the default hover time instead of being stored.
      s.mouseHoverTime = uiParam != 0 ? uiParam : kDefaultMouseHoverTime;
      return gdi::TRUE;
    }
    default:
      return shellParametersInfo(action, uiParam, pvParam, winIni);
  }
}

// The session manager is left in place; only the two settings are reset.
void reloadDesktopSettings() {
  std::lock_guard lock(desktopSettings().mutex);
  desktopSettings().screenSaverActive.reset();
  desktopSettings().mouseHoverTime = kDefaultMouseHoverTime;
}

BOOL ExitWindowsEx(UINT flags, DWORD /*reason*/) {
  std::shared_ptr<session::Manager> manager;
  {
    std::lock_guard lock(desktopSettings().mutex);
    // Copying the shared pointer keeps the manager alive if another thread replaces it, and lets
    // the request run without the mutex held.
    manager = desktopSettings().manager;
  }
  if (!manager) manager = session::current();
  if (!manager) return gdi::FALSE;
  session::Action action = session::Action::Logoff;
  // Shutdown is tested first, so EWX_SHUTDOWN together with EWX_REBOOT shuts down; with none of
  // these flags the session logs off.
  if ((flags & (EWX_SHUTDOWN | EWX_POWEROFF)) != 0)
    action = session::Action::Shutdown;
  else if ((flags & EWX_REBOOT) != 0)
    action = session::Action::Reboot;
  return manager->request(action, (flags & EWX_FORCE) != 0) ? gdi::TRUE : gdi::FALSE;
}

namespace session {

void setManager(std::shared_ptr<Manager> manager) {
  std::lock_guard lock(desktopSettings().mutex);
  desktopSettings().manager = std::move(manager);
}

bool logindEnabled() {
  reg::HKey key = 0;
  if (reg::openKey(reg::LocalMachine, kLogindSettingKey, key) != reg::Success) return false;
  reg::Value value;
  const bool found = reg::queryValue(key, kLogindSettingValue, value) == reg::Success;
  reg::closeKey(key);
  // A missing key, a missing value or a zero all leave logind off, so it has to be enabled
  // explicitly.
  return found && reg::dwordOf(value.data) != 0;
}

// The setting is read again on each call, so a registry change takes effect at the next request.
std::shared_ptr<Manager> current() { return logindEnabled() ? logind() : nullptr; }

}  // namespace session

}  // namespace zrv::user
