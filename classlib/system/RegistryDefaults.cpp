// Seeding of the system's registry values; see RegistryDefaults.h.
#include "classlib/system/RegistryDefaults.h"

#include <map>
#include <mutex>

#include "classlib/tools/mdl_Registry.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/Text.h"

namespace zrv::stavik::mdl_Registry {
namespace {

constexpr std::string_view kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr std::string_view kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";

struct Default {
  reg::HKey hive;
  std::string_view key;
  std::string_view name;
  SpecialFolder folder;
  bool isFolder;  // false: an empty text
};

constexpr Default kDefaults[] = {
    {reg::CurrentUser, kShellFolders, "Desktop", SpecialFolder::Desktop, true},
    {reg::CurrentUser, kShellFolders, "Start Menu", SpecialFolder::StartMenu, true},
    {reg::CurrentUser, kShellFolders, "Programs", SpecialFolder::Programs, true},
    {reg::CurrentUser, kShellFolders, "Startup", SpecialFolder::Startup, true},
    {reg::CurrentUser, kShellFolders, "AppData", SpecialFolder::AppData, true},
    {reg::CurrentUser, kShellFolders, "Personal", SpecialFolder::Documents, true},
    // No wallpaper chosen: the system's value for that is the empty text.
    {reg::CurrentUser, "Control Panel\\Desktop", "Wallpaper", SpecialFolder::Desktop, false},
    {reg::LocalMachine, kShellFolders, "Common AppData", SpecialFolder::CommonAppData, true},
    {reg::LocalMachine, kCurrentVersion, "ProgramFilesDir", SpecialFolder::ProgramFiles, true},
};

// The folder as the system stores it: Windows form without the closing "\" (a drive root keeps it).
std::string storedFolder(SpecialFolder folder) {
  std::string path = folders::windowsPath(folder);
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

// The value to seed, or nothing when the system has no such folder.
std::optional<std::string> valueOf(const Default& d) {
  if (!d.isFolder) return std::string();
  std::string path = storedFolder(d.folder);
  if (path.empty()) return std::nullopt;
  return path;
}

// Writes one default when it is missing; true when it is present afterwards (or has no value).
bool seedOne(const Default& d) {
  {
    reg::HKey key = 0;
    if (reg::openKey(d.hive, d.key, key) == reg::Success) {
      const OpenKey open(key);
      if (hValueExists(key, d.name)) return true;
    }
  }
  const std::optional<std::string> value = valueOf(d);
  if (!value) return true;
  reg::HKey key = 0;
  if (reg::createKey(d.hive, d.key, key) != reg::Success) return false;
  const OpenKey open(key);
  return hSetText(key, d.name, *value);
}

struct Seeded {
  std::mutex mutex;
  std::map<std::string, SeedResult> byLocation;  // hive files -> result of their seeding
};
Seeded& seeded() {
  static auto* s = new Seeded();
  return *s;
}

std::string locationKey() {
  const reg::Locations where = reg::locations();
  return where.user + '\n' + where.machine;
}

}  // namespace

SeedResult hSeedDefaults() {
  SeedResult result{true, true};
  for (const Default& d : kDefaults) {
    const bool ok = seedOne(d);
    (d.hive == reg::LocalMachine ? result.machine : result.user) &= ok;
  }
  return result;
}

SeedResult hEnsureSeeded() {
  const std::string where = locationKey();
  Seeded& s = seeded();
  std::lock_guard lock(s.mutex);
  auto it = s.byLocation.find(where);
  if (it == s.byLocation.end()) it = s.byLocation.emplace(where, hSeedDefaults()).first;
  return it->second;
}

std::optional<std::string> hMachineFallback(std::string_view keyPath, std::string_view valueName) {
  for (const Default& d : kDefaults) {
    if (d.hive != reg::LocalMachine || !equalsNoCase(d.key, keyPath) || !equalsNoCase(d.name, valueName)) continue;
    if (hEnsureSeeded().machine) return std::nullopt;
    return valueOf(d);
  }
  return std::nullopt;
}

}  // namespace zrv::stavik::mdl_Registry
