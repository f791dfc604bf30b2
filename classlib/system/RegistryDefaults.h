// The registry values that the system itself would hold and that the library's folder and link
// tools read: the Explorer "Shell Folders" of the user (Desktop, Start Menu, Programs, Startup,
// AppData, Personal), the user's wallpaper setting, and the machine's "Common AppData" and program
// files folder.
//
// A Linux desktop has no such values, so they are seeded from the special-folder module in
// Windows form (without a closing "\", as the system writes them). A value is written only when it
// is missing: whatever a user or an installation put there stays. Seeding runs once per process for
// each pair of hive files, when the registry service is first created, and may be run again at
// set-up. A machine hive that cannot be written (a shared read-only installation) leaves the two
// machine values computed instead: the registry service answers them as if they were stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zrv::stavik::mdl_Registry {

// Whether every default of the hive is present after the call.
struct SeedResult {
  bool user = false;
  bool machine = false;
};
// Writes the defaults that are missing in both hives.
SeedResult hSeedDefaults();
// Seeds once for the hive files in use (after zrv::reg::reset() the next call seeds again if the
// files changed); returns the result of that seeding.
SeedResult hEnsureSeeded();
// The computed value of a machine default (key path and value name, any case) when the machine
// hive could not be seeded; nothing otherwise, and for any other value.
std::optional<std::string> hMachineFallback(std::string_view keyPath, std::string_view valueName);

}  // namespace zrv::stavik::mdl_Registry
