// The settings of the update program: values under the machine hive's program key, read afresh on
// every get and written on every let (several processes, the service and the main window, share
// them), nothing cached.
#pragma once

#include <cstdint>
#include <string>

namespace zrv::pellor {

// Software\Talvor\Core\Tools\ZRV_Pellor under the machine hive.
inline constexpr const char* kSettingsKey = "Software\\Talvor\\Core\\Tools\\ZRV_Pellor";
// The update host when "Server" is not set: a placeholder that answers nothing.
inline constexpr const char* kDefaultServer = "http://update.example.com";

struct UpdateSettings {
  // 0 this computer from the update server, 1 from a server folder, 2 download and publish.
  static int32_t mode();
  static void letMode(int32_t value);
  static bool runService();
  static void letRunService(bool value);
  // Minutes between two service runs.
  static int32_t interval();
  static void letInterval(int32_t value);
  static bool startCheck();
  static void letStartCheck(bool value);
  static bool silent();
  static void letSilent(bool value);
  static bool forceReboot();
  static void letForceReboot(bool value);
  static std::string folderUpdate();
  static void letFolderUpdate(const std::string& value);
  static std::string folderPublish();
  static void letFolderPublish(const std::string& value);
  // The update server's base address: the value "Server" with "http://" put in front only when it
  // names no scheme, so "https://..." stays; no trailing "/".
  static std::string server();
  static void letServer(const std::string& value);
};

}  // namespace zrv::pellor
