/*
 * Reads and writes the program's settings as typed registry values, one value per setting. Six
 * small helpers do the work: each builds the value's path under the shared key and makes a new
 * reader or writer object for that one call, so no call depends on an earlier one. The getters
 * supply the defaults, and the setters store what they are given without a range check.
 */
#include "update/UpdateSettings.h"

#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace zrv::pellor {

namespace {

const int32_t kMachine = static_cast<int32_t>(reg::LocalMachine);

std::string path(const char* name) { return std::string(kSettingsKey) + "\\" + name; }

int32_t readLong(const char* name, int32_t fallback) {
  return make<stavik::cls_RegistryRead>()->LONGVAL(kMachine, path(name), fallback);
}
bool readBool(const char* name, bool fallback) {
  return make<stavik::cls_RegistryRead>()->BOOLVAL(kMachine, path(name), fallback);
}
std::string readText(const char* name, const std::string& fallback = {}) {
  return make<stavik::cls_RegistryRead>()->STRINGVAL(kMachine, path(name), fallback, 1000);
}
void writeLong(const char* name, int32_t value) { make<stavik::cls_RegistryStore>()->LONGVAL(kMachine, path(name), value); }
void writeBool(const char* name, bool value) { make<stavik::cls_RegistryStore>()->BOOLVAL(kMachine, path(name), value); }
void writeText(const char* name, const std::string& value) {
  make<stavik::cls_RegistryStore>()->STRINGVAL(kMachine, path(name), value);
}

}  // namespace

int32_t UpdateSettings::mode() { return readLong("Mode", 0); }
void UpdateSettings::letMode(int32_t value) { writeLong("Mode", value); }
bool UpdateSettings::runService() { return readBool("RunService", false); }
void UpdateSettings::letRunService(bool value) { writeBool("RunService", value); }
int32_t UpdateSettings::interval() { return readLong("Interval", 60); }
void UpdateSettings::letInterval(int32_t value) { writeLong("Interval", value); }
bool UpdateSettings::startCheck() { return readBool("StartCheck", true); }
void UpdateSettings::letStartCheck(bool value) { writeBool("StartCheck", value); }
bool UpdateSettings::silent() { return readBool("Silent", false); }
void UpdateSettings::letSilent(bool value) { writeBool("Silent", value); }
bool UpdateSettings::forceReboot() { return readBool("ForceReboot", false); }
void UpdateSettings::letForceReboot(bool value) { writeBool("ForceReboot", value); }
std::string UpdateSettings::folderUpdate() { return readText("FolderUpdate"); }
void UpdateSettings::letFolderUpdate(const std::string& value) { writeText("FolderUpdate", value); }
std::string UpdateSettings::folderPublish() { return readText("FolderPublish"); }
void UpdateSettings::letFolderPublish(const std::string& value) { writeText("FolderPublish", value); }

std::string UpdateSettings::server() {
  std::string s = readText("Server", kDefaultServer);
  if (s.empty()) s = kDefaultServer;
  if (s.find("://") == std::string::npos) s = "http://" + s;
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}
// Stores the text as given. The scheme and slash rules are applied on reading, so server() can
// return something other than what was set here.
void UpdateSettings::letServer(const std::string& value) { writeText("Server", value); }

}  // namespace zrv::pellor
