/*
 * Answers who the running program is and which module a code address belongs to, from /proc, the
 * dynamic loader and values set at run time. Names come from file names through one shortening
 * routine, so the name found for a module can serve as its key in the identity map. One
 * non-recursive mutex guards the name, version and map.
 */
#include "platform/AppInfo.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <map>
#include <mutex>

#include "platform/Text.h"

namespace zrv::app {
namespace {

std::mutex gMutex;
std::string gName;      // guarded by gMutex
Version gVersion;       // guarded by gMutex
std::map<std::string, Identity> gIdentities;  // guarded by gMutex

// Cuts at the first dot, not the last: "/opt/libZRV_Brindel.so" loses "lib" and gives
// "ZRV_Brindel", while "tool.v2.bin" gives "tool".
std::string stem(const std::string& file) {
  std::filesystem::path p(file);
  std::string s = p.filename().string();
  if (s.rfind("lib", 0) == 0 && p.extension() == ".so") s = s.substr(3);
  auto dot = s.find('.');
  return dot == std::string::npos ? s : s.substr(0, dot);
}

std::string exePath() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace

std::string name() {
  std::lock_guard lock(gMutex);
  if (gName.empty()) gName = stem(exePath());
  return gName;
}

void setName(std::string n) {
  std::lock_guard lock(gMutex);
  gName = std::move(n);
}

std::string hostFolder() {
  return std::filesystem::path(exePath()).parent_path().string();
}

Version version() {
  std::lock_guard lock(gMutex);
  return gVersion;
}

void setVersion(Version v) {
  std::lock_guard lock(gMutex);
  gVersion = v;
}

uint32_t threadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

Module moduleOf(const void* address) {
  Dl_info info{};
  Module m;
  if (dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
    std::string file = info.dli_fname;
    if (file.find('/') == std::string::npos) file = exePath();  // the main program answers bare
    std::error_code ec;
    // Links are resolved first, so name and folder describe the real file, not the link it was
    // loaded through.
    auto canon = std::filesystem::weakly_canonical(file, ec);
    m.hostFile = ec ? file : canon.string();
    m.hostFolder = std::filesystem::path(m.hostFile).parent_path().string();
    m.name = stem(m.hostFile);
  }
  return m;
}

void setIdentity(const std::string& moduleName, Identity id) {
  std::lock_guard lock(gMutex);
  // Replaces the whole entry, including a title set earlier through setTitle.
  gIdentities[moduleName] = std::move(id);
}

Identity identity(const std::string& moduleName) {
  // Fetched before locking, because name() takes gMutex itself and would deadlock under it.
  const std::string program = name();
  std::lock_guard lock(gMutex);
  auto it = gIdentities.find(moduleName);
  Identity id;
  if (it != gIdentities.end()) {
    id = it->second;
  } else if (moduleName == program) {
    id.version = gVersion;
  }
  if (id.title.empty()) id.title = fromUtf8(moduleName);
  return id;
}

void setTitle(const std::string& moduleName, std::string title) {
  std::lock_guard lock(gMutex);
  auto [it, fresh] = gIdentities.try_emplace(moduleName);
  // Once an entry exists, identity() no longer falls back to gVersion, so a new entry for the
  // program must carry the version itself.
  if (fresh && moduleName == gName) it->second.version = gVersion;
  it->second.title = std::move(title);
}

unsigned fileCreationMask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    try {
      // The field is octal after a tab, which stoul skips: "0022" gives 18.
      return static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    } catch (const std::exception&) {
      break;
    }
  }
  return 022;
}

}  // namespace zrv::app
