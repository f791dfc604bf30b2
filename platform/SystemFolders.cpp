/*
 * Finds the host folder for a folder number and turns it into a Windows path. An override from the
 * mutex-guarded map wins; otherwise defaultHost works the folder out from the environment, the
 * user-dirs file, the password database or a fixed path. hostPath joins these two sources and adds
 * the closing slash, and both windowsPath forms build on it. An empty string means "no folder"
 * throughout, and each step hands it on rather than building a path from it. Only the overrides
 * are kept between calls.
 */
#include "platform/SystemFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::folders {
namespace {

std::mutex gMutex;
std::map<SpecialFolder, std::string> gOverrides;  // guarded by gMutex

// Unset, empty and relative values all give an empty string, so callers need a single test before
// falling back.
std::string absoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

std::string home() {
  std::string h = absoluteEnv("HOME");
  if (!h.empty()) return h;
  // sysconf gives -1 when the system sets no limit; the fixed size is used then.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // getpwuid_r also returns 0 when the user has no entry and reports that by a null result, so
  // both are tested. pw_dir points into buffer; the returned std::string copies it before buffer
  // is freed.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && result->pw_dir[0] == '/') {
    return result->pw_dir;
  }
  return {};
}

// Without the test an unknown home would turn ".config" into "/.config", a folder at the root.
std::string under(const std::string& base, const char* rest) {
  return base.empty() ? std::string() : base + "/" + rest;
}

std::string configHome() {
  std::string v = absoluteEnv("XDG_CONFIG_HOME");
  return v.empty() ? under(home(), ".config") : v;
}

std::string dataHome() {
  std::string v = absoluteEnv("XDG_DATA_HOME");
  return v.empty() ? under(home(), ".local/share") : v;
}

// One entry of the desktop's user-dirs file ("XDG_DESKTOP_DIR"), or `fallback` under home.
// The file is shell syntax; the desktop tools write only "$HOME/..." and absolute paths in
// double quotes, and those are the forms read here.
std::string userDir(std::string_view key, const char* fallback) {
  // Needed by the "$HOME" forms as well as by the fallback. It may be empty, and then only
  // absolute entries give a folder.
  const std::string h = home();
  std::string config = configHome();
  if (!config.empty()) {
    // A missing file needs no check: the first getline fails and the fallback is returned.
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
      std::string_view l(line);
      while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
      // The "=" must follow the key directly, so a longer name that begins with the key does not
      // match. The substr cannot throw, because starts_with has shown that the line is at least as
      // long as the key.
      if (!l.starts_with(key) || l.substr(key.size(), 1) != "=") continue;
      std::string_view v = l.substr(key.size() + 1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
      // The size test keeps a lone quote from counting as both ends, where size - 2 would wrap
      // round.
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      if (v == "$HOME" || v == "$HOME/") return h;
      // Position 5 is the slash after "$HOME", so "$HOME/Work" with the home /home/u gives
      // /home/u/Work.
      if (v.starts_with("$HOME/") && !h.empty()) return h + std::string(v.substr(5));
      // Values in other forms fall through, and later lines with the same key still get their turn
      // before the fallback.
      if (!v.empty() && v.front() == '/') return std::string(v);
    }
  }
  return under(h, fallback);
}

std::string systemLibraries() {
#if defined(__x86_64__)
  const char* multiarch = "/usr/lib/x86_64-linux-gnu";
#elif defined(__aarch64__)
  const char* multiarch = "/usr/lib/aarch64-linux-gnu";
#elif defined(__i386__)
  const char* multiarch = "/usr/lib/i386-linux-gnu";
#else
  const char* multiarch = nullptr;
#endif
  struct stat st {};
  // stat follows links, so a link to a folder counts as present. The candidate was fixed by the
  // build's architecture.
  if (multiarch && ::stat(multiarch, &st) == 0 && S_ISDIR(st.st_mode)) return multiarch;
  return "/usr/lib";
}

std::string defaultHost(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::Profile: return home();
    case SpecialFolder::Desktop:
    case SpecialFolder::DesktopFolder: return userDir("XDG_DESKTOP_DIR", "Desktop");
    case SpecialFolder::Documents: return userDir("XDG_DOCUMENTS_DIR", "Documents");
    case SpecialFolder::Music: return userDir("XDG_MUSIC_DIR", "Music");
    case SpecialFolder::Pictures: return userDir("XDG_PICTURES_DIR", "Pictures");
    case SpecialFolder::Videos: return userDir("XDG_VIDEOS_DIR", "Videos");
    case SpecialFolder::Templates: return userDir("XDG_TEMPLATES_DIR", "Templates");
    case SpecialFolder::AppData: return configHome();
    case SpecialFolder::LocalAppData: return dataHome();
    case SpecialFolder::StartMenu:
    case SpecialFolder::Programs: return under(dataHome(), "applications");
    case SpecialFolder::Startup: return under(configHome(), "autostart");
    case SpecialFolder::CommonStartMenu:
    case SpecialFolder::CommonPrograms: return "/usr/share/applications";
    case SpecialFolder::CommonStartup: return "/etc/xdg/autostart";
    case SpecialFolder::CommonAppData: return "/var/lib";
    case SpecialFolder::ProgramFiles: return "/opt";
    case SpecialFolder::Windows: return "/usr";
    case SpecialFolder::System: return systemLibraries();
    case SpecialFolder::Fonts: return "/usr/share/fonts";
    case SpecialFolder::Temp:
      // Unlike the other cases this one can change the disk: temp::folder creates the per-user
      // folder when it needs one.
      try {
        return temp::folder().host;
      } catch (const Error&) {
        return {};  // the folder members never fail
      }
    case SpecialFolder::Favorites:
    case SpecialFolder::Recent:
    case SpecialFolder::SendTo: return {};
  }
  return {};
}

// Guards the cast in the numeric windowsPath. A new enumerator has to be listed here too, or its
// number gets an empty text while the enum form works.
bool known(int number) {
  switch (static_cast<SpecialFolder>(number)) {
    case SpecialFolder::Desktop:
    case SpecialFolder::Programs:
    case SpecialFolder::Documents:
    case SpecialFolder::Favorites:
    case SpecialFolder::Startup:
    case SpecialFolder::Recent:
    case SpecialFolder::SendTo:
    case SpecialFolder::StartMenu:
    case SpecialFolder::Music:
    case SpecialFolder::Videos:
    case SpecialFolder::DesktopFolder:
    case SpecialFolder::Fonts:
    case SpecialFolder::Templates:
    case SpecialFolder::CommonStartMenu:
    case SpecialFolder::CommonPrograms:
    case SpecialFolder::CommonStartup:
    case SpecialFolder::AppData:
    case SpecialFolder::LocalAppData:
    case SpecialFolder::CommonAppData:
    case SpecialFolder::Windows:
    case SpecialFolder::System:
    case SpecialFolder::ProgramFiles:
    case SpecialFolder::Pictures:
    case SpecialFolder::Profile: return true;
    case SpecialFolder::Temp: return false;  // not a platform number
  }
  return false;
}

}  // namespace

std::string hostPath(SpecialFolder folder) {
  std::string host;
  {
    // The lock covers just the lookup and the copy, so defaultHost does its file and system calls
    // without holding up other threads.
    std::lock_guard lock(gMutex);
    auto it = gOverrides.find(folder);
    if (it != gOverrides.end()) host = it->second;
  }
  // setHost does not store empty texts, so empty here means that no override exists.
  if (host.empty()) host = defaultHost(folder);
  // An empty host must stay empty: with a slash added it would name the root folder.
  if (!host.empty() && host.back() != '/') host += '/';
  return host;
}

std::string windowsPath(SpecialFolder folder) {
  std::string host = hostPath(folder);
  if (host.empty()) return {};
  return path::folderForm(path::toWindows(host));
}

std::string windowsPath(int number) {
  // Only the low byte picks the folder: 0x8005 becomes 0x05, Documents.
  number &= 0xFF;
  return known(number) ? windowsPath(static_cast<SpecialFolder>(number)) : std::string();
}

void setHost(SpecialFolder folder, std::string_view hostFolder) {
  // The text ends at its first zero byte, so one that starts with a zero byte counts as empty and
  // restores the default.
  hostFolder = hostFolder.substr(0, hostFolder.find('\0'));
  // Raised before the map is touched, so a refused call leaves the earlier override in force.
  // Whether the folder exists is not checked.
  if (!hostFolder.empty() && hostFolder.front() != '/') raise(err::InvalidCall, hostFolder);
  std::lock_guard lock(gMutex);
  if (hostFolder.empty()) {
    gOverrides.erase(folder);
  } else {
    gOverrides[folder] = std::string(hostFolder);
  }
}

}  // namespace zrv::folders
