#include "classlib/core/Services.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {
namespace {

struct Entry {
  Services::Factory factory;
  bool standIn = false;
};

std::mutex& tableMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}
std::unordered_map<std::string, Entry, NoCaseHash, NoCaseEqual>& table() {
  static auto* t = new std::unordered_map<std::string, Entry, NoCaseHash, NoCaseEqual>();
  return *t;
}

// When the machine hive's Software\Talvor\Core value "Debug" is set, the creation of a thread's set
// is announced; without a window layer the notice goes to standard error.
void announceIfDebugging() {
  reg::HKey k = 0;
  if (reg::openKey(reg::LocalMachine, "Software\\Talvor\\Core", k) != reg::Success) return;
  reg::Value v;
  const bool set = reg::queryValue(k, "Debug", v) == reg::Success && !v.data.empty() &&
                   !(v.type == reg::TypeDword && reg::dwordOf(v.data) == 0) &&
                   !(v.type != reg::TypeDword && reg::textOf(v.data).empty());
  reg::closeKey(k);
  if (set) std::fputs("CREATE NEW ZRV CORE INSTANCE\n", stderr);
}

// One thread's service objects, released with the thread's objects (before the tables they use,
// platform/ThreadExit.h) in reverse order of creation. A service that a releasing service asks for
// is still there if it was made earlier, or is made anew and released in turn.
struct ThreadSet {
  std::vector<std::pair<std::string, ObjectRef>> objects;
  bool announced = false;
};
thread_local ThreadSet* tSet = nullptr;

ThreadSet& threadSet() {
  if (tSet == nullptr) {
    tSet = new ThreadSet();
    atThreadExit([] {
      while (!tSet->objects.empty()) {
        ObjectRef last = std::move(tSet->objects.back().second);
        tSet->objects.pop_back();
        last.reset();  // may ask for other services of the set
      }
      delete std::exchange(tSet, nullptr);
    });
  }
  return *tSet;
}

}  // namespace

void Services::add(std::string_view name, Factory factory, bool standIn) {
  std::lock_guard lock(tableMutex());
  auto& t = table();
  auto it = t.find(name);
  if (it != t.end() && !it->second.standIn && standIn) return;  // the real service stays
  t[std::string(name)] = Entry{std::move(factory), standIn};
}

bool Services::available(std::string_view name) {
  std::lock_guard lock(tableMutex());
  return table().count(std::string(name)) != 0;
}

bool Services::isStandIn(std::string_view name) {
  std::lock_guard lock(tableMutex());
  auto it = table().find(name);
  return it != table().end() && it->second.standIn;
}

std::vector<std::string> Services::names() {
  std::lock_guard lock(tableMutex());
  std::vector<std::string> out;
  for (const auto& [name, entry] : table()) out.push_back(name);
  return out;
}

ObjectRef Services::get(std::string_view name) {
  ThreadSet& set = threadSet();
  for (auto& [n, o] : set.objects)
    if (equalsNoCase(n, name)) return o;
  Factory f;
  {
    std::lock_guard lock(tableMutex());
    auto it = table().find(name);
    if (it != table().end()) f = it->second.factory;
  }
  if (!f)
    raise(err::Framework, "GLOBAL." + upper(name),
          "The service " + upper(name) + " is not available in this version of the library.");
  if (!set.announced) {
    set.announced = true;
    announceIfDebugging();
  }
  ObjectRef o = f();
  // A constructor that asked for the same service meanwhile already stored it: keep that one.
  for (auto& [n, existing] : set.objects)
    if (equalsNoCase(n, name)) return existing;
  set.objects.emplace_back(std::string(name), o);
  return o;
}

}  // namespace zrv::stavik
