// The platform's special folders (the user's documents, desktop, application data, the system
// folder ...) on a Linux desktop.
//
// Components ask for these folders by the platform's folder numbers and get a Windows folder text
// ending in "\", or an empty text for a folder the system does not have. Each maps to the folder
// a Linux desktop uses for the same purpose, found the way the desktop finds it:
//
//   Profile                 $HOME (else the password database)
//   Desktop, DesktopFolder  XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop
//   Documents               XDG_DOCUMENTS_DIR, else ~/Documents (Music, Pictures, Videos, Templates
//                           alike)
//   AppData (roaming)       $XDG_CONFIG_HOME, else ~/.config
//   LocalAppData            $XDG_DATA_HOME, else ~/.local/share
//   StartMenu, Programs     $XDG_DATA_HOME/applications; Startup: $XDG_CONFIG_HOME/autostart
//   CommonStartMenu, CommonPrograms /usr/share/applications; CommonStartup: /etc/xdg/autostart
//   CommonAppData           /var/lib
//   ProgramFiles            /opt
//   Windows                 /usr
//   System                  the system library folder (/usr/lib/<multiarch> when present)
//   Fonts                   /usr/share/fonts
//   Temp                    the user's temporary folder (TempFile.h)
//   Favorites, Recent, SendTo: none (empty text)
//
// XDG variables that are not absolute are ignored, as the XDG rules say. The folders are not
// created. setHost overrides one folder (configuration, tests). Results are worked out at each call
// and go through the drive table, so they follow changes of either.
#pragma once

#include <string>
#include <string_view>

namespace zrv {

// Values are the platform's folder numbers, since callers pass those; Temp has none.
enum class SpecialFolder : int {
  Desktop = 0x0000,
  Programs = 0x0002,
  Documents = 0x0005,
  Favorites = 0x0006,
  Startup = 0x0007,
  Recent = 0x0008,
  SendTo = 0x0009,
  StartMenu = 0x000B,
  Music = 0x000D,
  Videos = 0x000E,
  DesktopFolder = 0x0010,
  Fonts = 0x0014,
  Templates = 0x0015,
  CommonStartMenu = 0x0016,
  CommonPrograms = 0x0017,
  CommonStartup = 0x0018,
  AppData = 0x001A,
  LocalAppData = 0x001C,
  CommonAppData = 0x0023,
  Windows = 0x0024,
  System = 0x0025,
  ProgramFiles = 0x0026,
  Pictures = 0x0027,
  Profile = 0x0028,
  Temp = 0x10000,
};

namespace folders {

// Host form, UTF-8, ending in "/"; empty when the system has no such folder.
std::string hostPath(SpecialFolder folder);
// Windows form, 1252, ending in "\"; empty when the system has no such folder or no drive holds it.
std::string windowsPath(SpecialFolder folder);
// By the platform's folder number; its flag bits (0xFF00) are ignored. Empty for unknown numbers.
std::string windowsPath(int number);

// Makes `folder` answer the absolute host folder `hostFolder`; an empty text restores the default.
// Raises InvalidCall (5) for a relative folder.
void setHost(SpecialFolder folder, std::string_view hostFolder);

}  // namespace folders
}  // namespace zrv
