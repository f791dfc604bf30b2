/*
 * Records component libraries under the registry's classes root and loads them from there on
 * demand. registerLibrary() writes the keys for each class a client may create, and
 * registeredFile() follows the same keys back from a name to its class identifier and then to the
 * library's file. loadRegistered() opens that file and is installed as the class registry's loader
 * during static initialisation. Type library details are held in a separate map, which has to be
 * filled by declareTypeLibrary() before registration or removal can take them into account.
 */
#include "platform/Component.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include "platform/AppInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/InUseLock.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace zrv::component {
namespace {

// Writes one key's default value below the classes root.
bool writeDefault(const std::string& path, std::string_view value) {
  reg::HKey k = 0;
  if (reg::createKey(reg::ClassesRoot, path, k) != reg::Success) return false;
  const bool ok = reg::setString(k, "", value) == reg::Success;
  reg::closeKey(k);
  return ok;
}

// Gives an empty text both for a missing key and for an empty value; callers treat the two alike.
std::string readDefault(const std::string& path) {
  reg::HKey k = 0;
  if (reg::openKey(reg::ClassesRoot, path, k) != reg::Success) return std::string();
  reg::Value v;
  std::string out;
  if (reg::queryValue(k, "", v) == reg::Success) out = reg::textOf(v.data);
  reg::closeKey(k);
  return out;
}

// Deletes a key and everything below it (the registry refuses keys that still have subkeys).
void deleteTree(reg::HKey parent, const std::string& path) {
  reg::HKey k = 0;
  if (reg::openKey(parent, path, k) != reg::Success) return;
  std::string child;
  // Asks for index 0 every time, since deleting a child moves the next one into its place.
  while (reg::enumKey(k, 0, child) == reg::Success) {
    deleteTree(k, child);
    std::string again;
    // The same name still in front means the deletion failed; without this check the loop would
    // never end.
    if (reg::enumKey(k, 0, again) == reg::Success && again == child) break;  // could not delete
  }
  reg::closeKey(k);
  reg::deleteKey(parent, path);
}

// The installer of the loader when the platform library is loaded.
const bool kLoaderInstalled = [] {
  ClassRegistry::instance().setLoader(&loadRegistered);
  return true;
}();

struct TypeLibrary {
  std::string libid;
  std::string version;
};

// The type libraries the loaded component libraries describe themselves with, by library name.
std::map<std::string, TypeLibrary, NoCaseLess>& typeLibraries(std::unique_lock<std::mutex>& lock) {
  static std::mutex m;
  static auto* all = new std::map<std::string, TypeLibrary, NoCaseLess>();
  lock = std::unique_lock(m);
  return *all;
}

// Returns a copy, so the result stays valid after the lock is released.
std::optional<TypeLibrary> typeLibraryOf(std::string_view library) {
  std::unique_lock<std::mutex> lock;
  auto& all = typeLibraries(lock);
  auto it = all.find(std::string(library));
  if (it == all.end()) return std::nullopt;
  return it->second;
}

}  // namespace

void declareTypeLibrary(std::string_view library, std::string_view libid, std::string_view version) {
  std::unique_lock<std::mutex> lock;
  typeLibraries(lock)[std::string(library)] = TypeLibrary{std::string(libid), std::string(version)};
}

int32_t registerLibrary(std::string_view library, std::string_view hostFile) {
  bool ok = true;
  const std::optional<TypeLibrary> typeLib = typeLibraryOf(library);
  if (typeLib) {
    const std::string key = "TypeLib\\" + typeLib->libid + "\\" + typeLib->version;
    // The write stands before "&& ok" so that it is attempted even after an earlier failure;
    // swapping the operands would skip the remaining keys.
    ok = writeDefault(key, library) && ok;
    ok = writeDefault(key + "\\0\\win32", hostFile) && ok;
  }
  for (const ClassInfo* c : ClassRegistry::instance().classesOf(library)) {
    // Leaves out classes that clients cannot create by name, so they get no keys.
    if (c->kind() == ClassKind::NotCreatable) continue;
    const std::string clsid = c->clsid().toString();
    ok = writeDefault(c->progId(), c->name()) && ok;
    ok = writeDefault(c->progId() + "\\CLSID", clsid) && ok;
    ok = writeDefault("CLSID\\" + clsid, c->name()) && ok;
    ok = writeDefault("CLSID\\" + clsid + "\\ProgID", c->progId()) && ok;
    ok = writeDefault("CLSID\\" + clsid + "\\InprocServer32", hostFile) && ok;
    if (typeLib) ok = writeDefault("CLSID\\" + clsid + "\\TypeLib", typeLib->libid) && ok;
  }
  return ok ? kOk : kRegistryError;
}

int32_t unregisterLibrary(std::string_view library) {
  for (const ClassInfo* c : ClassRegistry::instance().classesOf(library)) {
    if (c->kind() == ClassKind::NotCreatable) continue;
    deleteTree(reg::ClassesRoot, c->progId());
    deleteTree(reg::ClassesRoot, "CLSID\\" + c->clsid().toString());
  }
  if (const std::optional<TypeLibrary> typeLib = typeLibraryOf(library))
    deleteTree(reg::ClassesRoot, "TypeLib\\" + typeLib->libid);
  return kOk;
}

std::string registeredFile(std::string_view name) {
  std::string clsid;
  if (!name.empty() && name.front() == '{') {
    // Parsed and written out again so that the key has the same spelling registerLibrary() used.
    auto g = Guid::parse(name);
    if (!g) return std::string();
    clsid = g->toString();
  } else {
    clsid = readDefault(std::string(name) + "\\CLSID");
  }
  if (clsid.empty()) return std::string();
  return readDefault("CLSID\\" + clsid + "\\InprocServer32");
}

// True means only that the library was opened; whether it brought the wanted class is settled by
// the second lookup in ClassRegistry::create().
bool loadRegistered(std::string_view name) {
  const std::string file = registeredFile(name);
  if (file.empty()) return false;
  // RTLD_GLOBAL: component libraries that use each other's classes share one set of symbols.
  void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (h == nullptr) {
    std::fprintf(stderr, "component library %s failed to load: %s\n", file.c_str(), dlerror());
    return false;
  }
  // Marked in use for as long as it stays mapped, which is for good.
  inuse::markMapped(file);
  return true;  // never closed: its classes stay registered
}

namespace detail {

std::string fileOf(const void* addressInLibrary) { return app::moduleOf(addressInLibrary).hostFile; }

int32_t classObject(std::string_view library, const char* clsid, const void** classInfo) {
  // Cleared first, so a caller sees null on each failing path.
  if (classInfo != nullptr) *classInfo = nullptr;
  auto g = clsid ? Guid::parse(clsid) : std::nullopt;
  if (!g) return kClassNotAvailable;
  const ClassInfo* c = ClassRegistry::instance().findByClsid(*g);
  // The registry holds the classes of all loaded libraries, so a class found there may belong to
  // another one; this entry point answers only for its own.
  if (c == nullptr || !equalsNoCase(c->library(), library)) return kClassNotAvailable;
  if (classInfo != nullptr) *classInfo = c;
  return kOk;
}

}  // namespace detail
}  // namespace zrv::component
