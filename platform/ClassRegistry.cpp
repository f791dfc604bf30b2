/*
 * Keeps pointers to the class tables in registration order and indexes them by programmatic and
 * class identifier, all under one mutex. create() looks a key up, gives the loader one chance to
 * bring in a library, looks again, and then runs the class's factory or hands out the calling
 * thread's global instance. Loader and factories run without the mutex, since they may come back
 * into the registry.
 */
#include "platform/ClassRegistry.h"

#include <map>
#include <new>

#include "platform/Error.h"
#include "platform/Object.h"
#include "platform/ThreadExit.h"

namespace zrv {

ClassRegistry& ClassRegistry::instance() {
  // Never destroyed: libraries register from their static initialisers and may be asked during
  // the process's shutdown.
  static ClassRegistry* r = new ClassRegistry();
  return *r;
}

// Stores the address only, so the table must outlive the registry. The first class to register a
// programmatic identifier keeps it.
void ClassRegistry::add(const ClassInfo& info) {
  std::lock_guard lock(mutex_);
  if (byProgId_.count(info.progId()) != 0) return;  // a library loaded twice under two names
  classes_.push_back(&info);
  byProgId_.emplace(info.progId(), &info);
  byClsid_.emplace(info.clsid(), &info);
}

// The caller must hold mutex_. A key starting with a brace is taken as a class identifier only,
// and a malformed one finds nothing.
const ClassInfo* ClassRegistry::findLocked(std::string_view key) const {
  if (!key.empty() && key.front() == '{') {
    auto g = Guid::parse(key);
    if (!g) return nullptr;
    auto it = byClsid_.find(*g);
    return it == byClsid_.end() ? nullptr : it->second;
  }
  auto it = byProgId_.find(key);
  return it == byProgId_.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::find(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return findLocked(key);
}

const ClassInfo* ClassRegistry::findByClsid(const Guid& clsid) const {
  std::lock_guard lock(mutex_);
  auto it = byClsid_.find(clsid);
  return it == byClsid_.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassRegistry::classesOf(std::string_view library) const {
  std::lock_guard lock(mutex_);
  std::vector<const ClassInfo*> out;
  for (const ClassInfo* c : classes_)
    if (equalsNoCase(c->library(), library)) out.push_back(c);
  return out;
}

std::vector<const ClassInfo*> ClassRegistry::all() const {
  std::lock_guard lock(mutex_);
  return classes_;
}

void ClassRegistry::setLoader(Loader loader) {
  std::lock_guard lock(mutex_);
  loader_ = std::move(loader);
}

std::shared_ptr<Object> ClassRegistry::create(std::string_view key) {
  const ClassInfo* info = find(key);
  if (info == nullptr) {
    Loader loader;
    {
      std::lock_guard lock(mutex_);
      // Copied so that the call below happens unlocked: loading a library runs its registrations,
      // and add() takes this same non-recursive mutex.
      loader = loader_;
    }
    if (loader && loader(key)) info = find(key);
  }
  if (info == nullptr || info->kind() == ClassKind::NotCreatable || !info->factory())
    raise(err::CannotCreate);
  // Creation by name is late bound: a constructor that runs out of memory is error 7 here too.
  try {
    if (info->kind() == ClassKind::Global) return globalInstance(*info);
    return info->factory()();
  } catch (const std::bad_alloc&) {
    raise(err::OutOfMemory);
  }
}

std::shared_ptr<Object> ClassRegistry::globalInstance(const ClassInfo& info) {
  // One instance per thread; released with the thread's objects, in reverse order of creation.
  struct PerThread {
    std::vector<std::pair<const ClassInfo*, std::shared_ptr<Object>>> instances;
    ~PerThread() {
      while (!instances.empty()) {
        // Moved out before the pop, so when this was the last reference the object's destructor
        // runs at the end of the round, with the list already free of its entry.
        std::shared_ptr<Object> last = std::move(instances.back().second);
        instances.pop_back();
      }
    }
  };
  thread_local ThreadObject<PerThread> tPerThread;
  PerThread& perThread = tPerThread.get();
  // Matches by the table's address, not by name.
  for (auto& [c, o] : perThread.instances)
    if (c == &info) return o;
  if (!info.factory()) raise(err::CannotCreate);
  auto o = info.factory()();
  // Entered only after the factory has returned, so global objects created by that constructor
  // stand earlier in the list and are released later than this one.
  perThread.instances.emplace_back(&info, o);
  return o;
}

// With several global classes offering the name, the first registered wins.
const ClassInfo* ClassRegistry::findGlobalMember(std::string_view member) const {
  std::lock_guard lock(mutex_);
  for (const ClassInfo* c : classes_)
    if (c->kind() == ClassKind::Global && c->member(member) != nullptr) return c;
  return nullptr;
}

}  // namespace zrv
