// The running-object table; see RunningObjects.h.
#include "platform/RunningObjects.h"

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/ClassRegistry.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace zrv::rot {

// Keeps a process-wide table of live objects, each filed under a class name or a file path, and
// finds them again on request. The register functions return a cookie that revoke() takes to drop
// the entry; until then the table's reference keeps the object alive. getObject() prefers an
// object already in the table and otherwise, given a path, creates one and binds it to the file. A
// mutex guards the entries, and removed objects are released after it is unlocked.
FileBindable::~FileBindable() = default;

namespace {

struct RotEntry {
  int32_t cookie = 0;
  bool file = false;
  std::string name;
  ObjectRef object;
};

struct RotTable {
  std::mutex mutex;
  std::vector<RotEntry> entries;
  int32_t next = 0;
};

// Never destroyed: servers still running when the program ends are left as they are, since their
// destructors would reach window and drawing layers that may be gone by then.
RotTable& rotTable() {
  static RotTable* t = new RotTable;
  return *t;
}

int32_t addEntry(bool file, std::string_view name, ObjectRef object) {
  // Cookie 0 therefore means that nothing was registered.
  if (!object) return 0;
  RotTable& t = rotTable();
  std::lock_guard lock(t.mutex);
  if (++t.next <= 0) t.next = 1;
  t.entries.push_back(RotEntry{t.next, file, std::string(name), std::move(object)});
  return t.next;
}

ObjectRef findEntry(bool file, std::string_view name) {
  RotTable& t = rotTable();
  std::lock_guard lock(t.mutex);
  // Searching from the back lets the latest registration of a name win; once it is revoked, the
  // earlier one is found again.
  for (auto it = t.entries.rbegin(); it != t.entries.rend(); ++it) {
    if (it->file == file && equalsNoCase(it->name, name)) return it->object;
  }
  return nullptr;
}

// The programmatic identifier the classes root names for the file's extension, or "".
std::string classOfExtension(std::string_view windowsPath) {
  const size_t slash = windowsPath.find_last_of("\\/");
  const size_t dot = windowsPath.find_last_of('.');
  // A dot before the last slash belongs to a folder: in "C:\a.b\file" the dot is at 4 and the
  // slash at 6, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  reg::HKey key = 0;
  if (reg::openKey(reg::ClassesRoot, windowsPath.substr(dot), key) != reg::Success) return {};
  reg::Value v;
  const reg::Status s = reg::queryValue(key, "", v);
  reg::closeKey(key);
  if (s != reg::Success || (v.type != reg::TypeSz && v.type != reg::TypeExpandSz)) return {};
  // The stored text may carry its terminating zeros, which would spoil the class name.
  std::string name = v.data;
  while (!name.empty() && name.back() == '\0') name.pop_back();
  return name;
}

}  // namespace

int32_t registerActive(std::string_view progId, ObjectRef object) { return addEntry(false, progId, std::move(object)); }

int32_t registerFile(std::string_view windowsPath, ObjectRef object) {
  return addEntry(true, windowsPath, std::move(object));
}

bool revoke(int32_t cookie) {
  ObjectRef dropped;  // released outside the lock: its destructor may use the table
  RotTable& t = rotTable();
  // Locals are destroyed in reverse order, so the lock, declared after dropped, is given up first.
  std::lock_guard lock(t.mutex);
  for (auto it = t.entries.begin(); it != t.entries.end(); ++it) {
    if (it->cookie == cookie) {
      dropped = std::move(it->object);
      t.entries.erase(it);
      return true;
    }
  }
  return false;
}

ObjectRef findActive(std::string_view progId) { return findEntry(false, progId); }
ObjectRef findFile(std::string_view windowsPath) { return findEntry(true, windowsPath); }

ObjectRef getObject(std::string_view windowsPath, std::string_view progId) {
  // Without a path, only a running object will do; none is created.
  if (windowsPath.empty()) {
    ObjectRef running = findActive(progId);
    if (!running) raise(err::CannotCreate);
    return running;
  }
  if (ObjectRef open = findFile(windowsPath)) return open;
  struct stat st{};
  const std::string host = path::toHost(windowsPath);
  if (host.empty() || ::stat(host.c_str(), &st) != 0) raise(err::FileNotFound, std::string(windowsPath));
  // An explicit class outranks the one registered for the extension.
  const std::string cls = progId.empty() ? classOfExtension(windowsPath) : std::string(progId);
  if (cls.empty()) raise(err::FileOrClassNotFound);
  // No table lock is held here, so the new object's code may register itself.
  ObjectRef object = ClassRegistry::instance().create(cls);
  auto bindable = std::dynamic_pointer_cast<FileBindable>(object);
  if (!bindable) raise(err::CannotCreate);
  bindable->bindFile(std::string(windowsPath));
  return object;
}

void resetForTests() {
  std::vector<RotEntry> dropped;
  {
    RotTable& t = rotTable();
    std::lock_guard lock(t.mutex);
    // The swapped entries are released after the inner block has unlocked. The cookie counter
    // keeps running, so an old cookie does not match a new entry.
    dropped.swap(t.entries);
  }
}

}  // namespace zrv::rot
