#include "platform/NativeLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/AppInfo.h"
#include "platform/Error.h"
#include "platform/InUseLock.h"
#include "platform/Text.h"

namespace zrv {

namespace {

struct Alias {
  std::string_view older;
  std::string_view current;
};
constexpr Alias kAliases[] = {
    {"WPUTIME", "ZRV_Brindel"},
    {"WPUFILE", "ZRV_Glenwick"},
};

// The name without ".dll" (any case); empty when it cannot name a library.
std::string_view baseName(std::string_view windowsName) noexcept {
  constexpr std::string_view dll = ".dll";
  if (windowsName.size() > dll.size() &&
      equalsNoCase(windowsName.substr(windowsName.size() - dll.size()), dll)) {
    windowsName.remove_suffix(dll.size());
  }
  // A folder part would let a name choose any file on the system; library names are bare names.
  if (windowsName.empty() || windowsName == "." || windowsName == ".." ||
      windowsName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return {};
  }
  return windowsName;
}

std::mutex gRootMutex;
std::optional<std::string> gCoreRoot;

// The file for `fileName1252` in a folder: the exact spelling when it exists, else the first entry
// (in byte order, so the choice is stable) equal to it without regard to case.
std::string findInFolder(const std::string& folder, std::string_view fileName1252) {
  namespace fs = std::filesystem;
  if (folder.empty()) return {};
  std::error_code ec;
  fs::path exact = fs::path(folder) / toUtf8(fileName1252);
  if (fs::is_regular_file(exact, ec)) return exact.string();
  std::string best;
  fs::directory_iterator it(folder, ec);
  if (ec) return {};
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string entry = it->path().filename().string();
    if (!equalsNoCase(fromUtf8(entry), fileName1252)) continue;
    if (!it->is_regular_file(ec)) continue;
    if (best.empty() || entry < best) best = std::move(entry);
  }
  return best.empty() ? std::string() : (fs::path(folder) / best).string();
}

std::string lastLoaderError() {
  const char* e = dlerror();
  return e ? fromUtf8(e) : std::string("unknown loader error");
}

}  // namespace

namespace native {

void setCoreRoot(std::string hostFolder) {
  std::lock_guard lock(gRootMutex);
  gCoreRoot = std::move(hostFolder);
}

std::string coreRoot() {
  {
    std::lock_guard lock(gRootMutex);
    if (gCoreRoot) return *gCoreRoot;
  }
  const char* env = std::getenv("ZRV_CORE_ROOT");
  return env ? std::string(env) : std::string();
}

std::string hostFileName(std::string_view windowsName) {
  std::string_view base = baseName(windowsName);
  if (base.empty()) return {};
  std::string file = "lib";
  file += base;
  file += ".so";
  return toUtf8(file);
}

std::string_view aliasOf(std::string_view windowsName) noexcept {
  std::string_view base = baseName(windowsName);
  for (const Alias& a : kAliases) {
    if (equalsNoCase(base, a.older)) return a.current;
  }
  return {};
}

}  // namespace native

// Every library loaded so far, by base name without regard to case. Leaked on purpose: bound
// pointers and references must stay valid during static destruction too.
class NativeLibraryCache {
 public:
  static NativeLibraryCache& instance() {
    static NativeLibraryCache* cache = new NativeLibraryCache;
    return *cache;
  }

  NativeLibrary& open(std::string_view windowsName) {
    std::string_view base = baseName(windowsName);
    if (base.empty()) raise(err::FileNotFound, windowsName);
    // Recursive: a library's constructors, run inside dlopen, may bind libraries of their own.
    std::lock_guard lock(mutex_);
    if (auto it = byName_.find(base); it != byName_.end()) return *it->second;

    std::optional<NativeLibrary*> lib = load(windowsName, base);
    if (!lib) {
      std::string_view current = native::aliasOf(base);
      if (!current.empty()) lib = load(windowsName, current);
    }
    if (!lib) raise(err::FileNotFound, windowsName);
    byName_.emplace(std::string(base), *lib);
    return **lib;
  }

 private:
  // Loads `base` by the file rule; nothing when no file is found, raises 48 when one is found but
  // fails to load.
  std::optional<NativeLibrary*> load(std::string_view asked, std::string_view base) {
    std::string file1252 = "lib";
    file1252 += base;
    file1252 += ".so";
    for (const std::string& folder : {app::hostFolder(), native::coreRoot()}) {
      std::string path = findInFolder(folder, file1252);
      if (path.empty()) continue;
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) raise(err::DllLoad, std::string(asked) + " (" + lastLoaderError() + ")");
      return adopt(asked, path, handle);
    }
    // The system library path: the loader's own search, which knows no case folding, so the
    // spelling as given and then in lower case.
    std::vector<std::string> spellings{file1252};
    if (std::string lowered = lower(file1252); lowered != file1252) spellings.push_back(std::move(lowered));
    for (const std::string& bare : spellings) {
      std::string hostName = toUtf8(bare);
      void* handle = dlopen(hostName.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle) return adopt(asked, hostName, handle);
      std::string why = lastLoaderError();
      if (why.find("No such file") == std::string::npos) {
        raise(err::DllLoad, std::string(asked) + " (" + why + ")");
      }
    }
    return std::nullopt;
  }

  NativeLibrary* adopt(std::string_view asked, const std::string& hostFile, void* handle) {
    for (const auto& lib : libraries_) {
      if (lib->handle_ == handle) return lib.get();
    }
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) map = nullptr;
    // The loader's own record names the file it mapped, also for a bare name it searched for.
    inuse::markMapped(map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0' ? map->l_name : hostFile);
    libraries_.emplace_back(new NativeLibrary(std::string(asked), hostFile, handle, map));
    return libraries_.back().get();
  }

  std::recursive_mutex mutex_;
  std::unordered_map<std::string, NativeLibrary*, NoCaseHash, NoCaseEqual> byName_;
  std::vector<std::unique_ptr<NativeLibrary>> libraries_;
};

NativeLibrary::NativeLibrary(std::string name, std::string hostFile, void* handle, const void* linkMap)
    : name_(std::move(name)), hostFile_(std::move(hostFile)), handle_(handle), linkMap_(linkMap) {}

NativeLibrary& NativeLibrary::open(std::string_view windowsName) {
  return NativeLibraryCache::instance().open(windowsName);
}

void* NativeLibrary::findEntry(std::string_view entryName) const noexcept {
  if (entryName.empty() || entryName.find('\0') != std::string_view::npos) return nullptr;
  std::string name(entryName);
  void* p = dlsym(handle_, name.c_str());
  if (p == nullptr) return nullptr;
  // dlsym also searches the libraries this one depends on; an entry point must be its own export.
  if (linkMap_ != nullptr) {
    Dl_info info;
    void* extra = nullptr;
    if (dladdr1(p, &info, &extra, RTLD_DL_LINKMAP) != 0 && extra != nullptr && extra != linkMap_) {
      return nullptr;
    }
  }
  return p;
}

void* NativeLibrary::entry(std::string_view entryName) const {
  void* p = findEntry(entryName);
  if (p == nullptr) {
    std::string text(errorText(err::EntryPointNotFound));
    text += ' ';
    text += entryName;
    text += " in ";
    text += name_;
    raise(err::EntryPointNotFound, app::name(), std::move(text));
  }
  return p;
}

}  // namespace zrv
