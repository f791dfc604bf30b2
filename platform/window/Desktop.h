// Desktop settings and the end of the user's session: SystemParametersInfoA for the screen-saver
// switch, and ExitWindowsEx, which hands shut-down, restart and log-off to a session manager.
//
// Settings live in the layer's own store (per process, seeded from the user hive's
// "Control Panel\Desktop" values, written back only with SPIF_UPDATEINIFILE); they never reach the
// host's desktop, so a program or a test switching the screen saver changes nothing outside.
//
// The session manager is replaceable: tests set a recording one. Otherwise requests go to logind
// over the system D-Bus only when the machine-hive setting
// "Software\Talvor\Core\Session\UseLogind" is a number other than 0; without it nothing happens
// and ExitWindowsEx answers False.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/User.h"

namespace zrv::user {

enum : UINT {
  SPI_GETSCREENSAVEACTIVE = 16,
  SPI_SETSCREENSAVEACTIVE = 17,
  SPI_GETMOUSEHOVERTIME = 0x0066,
  SPI_SETMOUSEHOVERTIME = 0x0067,
};
// How long the pointer rests before it counts as hovering (tool tips wait so long): 500 ms unless set.
inline constexpr UINT kDefaultMouseHoverTime = 500;
enum : UINT { SPIF_UPDATEINIFILE = 1, SPIF_SENDCHANGE = 2 };
// SPI_GETSCREENSAVEACTIVE writes a BOOL to pvParam; SPI_SETSCREENSAVEACTIVE takes uiParam (not 0:
// active). SPI_GETMOUSEHOVERTIME writes the hover time in milliseconds (a UINT) to pvParam;
// SPI_SETMOUSEHOVERTIME takes it in uiParam (0 restores the default) for this process. Other
// actions answer False.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* pvParam, UINT winIni);
// Forgets the settings switched without SPIF_UPDATEINIFILE: the next read seeds them again from the
// user hive (as a new session would).
void reloadDesktopSettings();

enum : UINT { EWX_LOGOFF = 0, EWX_SHUTDOWN = 1, EWX_REBOOT = 2, EWX_FORCE = 4, EWX_POWEROFF = 8 };
BOOL ExitWindowsEx(UINT flags, DWORD reason);

namespace session {

enum class Action { Shutdown, Reboot, Logoff };

class Manager {
 public:
  virtual ~Manager() = default;
  // True when the request was handed on.
  virtual bool request(Action action, bool force) = 0;
};

// The manager ExitWindowsEx uses instead of the setting's choice; null restores the choice.
void setManager(std::shared_ptr<Manager> manager);
// The setting's choice: logind when enabled, else null.
std::shared_ptr<Manager> current();
// The machine-hive value that enables logind.
constexpr const char* kLogindSettingKey = "Software\\Talvor\\Core\\Session";
constexpr const char* kLogindSettingValue = "UseLogind";
bool logindEnabled();
// logind on the system bus: PowerOff, Reboot (never asking interactively) and Terminate of the
// caller's own session. A request that fails is reported as False, nothing more.
std::shared_ptr<Manager> logind();

}  // namespace session

}  // namespace zrv::user
