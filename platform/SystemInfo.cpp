/*
 * Asks the system for the user name, the host name and the memory size. memoryTotal prefers a
 * replacement function over the machine's own figure, and memoryTotal32 builds on it, so a
 * replacement shows in both. The function and its mutex are local statics, built at first use, so
 * static initialisers elsewhere can already call in.
 */
#include "platform/SystemInfo.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace zrv::sysinfo {
namespace {

std::mutex& sourceMutex() {
  static std::mutex m;
  return m;
}
std::function<uint64_t()>& memorySource() {
  static std::function<uint64_t()> source;
  return source;
}

uint64_t machineMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf reports failure as -1, which the casts below would turn into a huge size.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace

std::string userName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return std::string();
}

std::string computerName() {
  utsname u{};
  if (::uname(&u) != 0) return std::string();
  std::string name = u.nodename;
  if (const size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

uint64_t memoryTotal() {
  std::function<uint64_t()> source;
  {
    std::lock_guard lock(sourceMutex());
    // Copied under the lock but called outside it, so a source may itself call
    // setMemoryTotalSource without deadlock.
    source = memorySource();
  }
  return source ? source() : machineMemory();
}

uint32_t memoryTotal32() {
  const uint64_t total = memoryTotal();
  return total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

void setMemoryTotalSource(std::function<uint64_t()> source) {
  std::lock_guard lock(sourceMutex());
  memorySource() = std::move(source);
}

}  // namespace zrv::sysinfo
