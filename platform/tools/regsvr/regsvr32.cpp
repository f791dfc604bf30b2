// regsvr32 [/s] [/u] <library>
//
// Loads a component library and calls its DllRegisterServer (or DllUnregisterServer with /u).
// The library may be named by a Windows path ("C:\zrv\ZRV_Stavik.dll") or a host path; a Windows
// library name maps to "lib<name>.so" in the same folder. A bare name that is no file of the
// current folder is looked up as native libraries are (the program's folder, the core root, the
// system library path). Options are "/s" (silent) and "/u" (unregister), also with "-" and in
// capitals; any other option is refused with the usage. Without /s the outcome is printed; the
// exit codes are the platform tool's: 0 done, 1 bad arguments, 3 library not loaded, 4 entry
// point missing, 5 the entry point reported failure.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/NativeLibrary.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace {

enum Exit { kOk = 0, kBadArgs = 1, kLoadFailed = 3, kNoEntry = 4, kFailed = 5 };

bool isFile(const std::string& p) {
  struct stat st{};
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Options start with "-", or with "/" when the rest names no folder and no file exists there
// ("/s", "/i:x"; "/opt/lib/libX.so" and an existing "/libX.so" are files).
bool isOption(const std::string& a) {
  if (a.size() < 2) return false;
  if (a[0] == '-') return true;
  return a[0] == '/' && a.find('/', 1) == std::string::npos && !isFile(a);
}

// A library name without a folder part.
bool isBareName(const std::string& given) { return given.find_first_of("/\\:") == std::string::npos; }

// The host file of a library named as the caller wrote it.
std::string hostLibrary(const std::string& given) {
  if (isFile(given)) return given;
  const std::string windows = zrv::fromUtf8(given);
  std::string host = zrv::path::toHost(windows);
  if (isFile(host)) return host;
  if (host.empty()) host = given;
  std::filesystem::path p(host);
  std::string file = zrv::native::hostFileName(zrv::fromUtf8(p.filename().string()));
  if (file.empty()) return std::string();
  std::filesystem::path folder = p.parent_path();
  std::filesystem::path candidate = folder / file;
  if (isFile(candidate.string())) return candidate.string();
  // The folder may hold the file in another case.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec))
    if (zrv::equalsNoCase(entry.path().filename().string(), file)) return entry.path().string();
  return std::string();
}

int usage(bool silent) {
  if (!silent) std::fprintf(stderr, "usage: regsvr32 [/s] [/u] <library>\n");
  return kBadArgs;
}

}  // namespace

int main(int argc, char** argv) {
  bool silent = false, unregister = false, badOption = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (!isOption(a)) {
      files.push_back(a);
      continue;
    }
    const char c = a.size() == 2 ? static_cast<char>(zrv::upperChar(static_cast<unsigned char>(a[1]))) : '\0';
    if (c == 'S')
      silent = true;
    else if (c == 'U')
      unregister = true;
    else
      badOption = true;
  }
  if (badOption || files.size() != 1) return usage(silent);

  const std::string& given = files[0];
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  int32_t (*fn)() = nullptr;
  const std::string host = hostLibrary(given);
  if (!host.empty()) {
    void* h = dlopen(host.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (h == nullptr) {
      if (!silent) std::fprintf(stderr, "%s: the library could not be loaded: %s\n", given.c_str(), dlerror());
      return kLoadFailed;
    }
    fn = reinterpret_cast<int32_t (*)()>(dlsym(h, entry));
  } else if (isBareName(given)) {
    try {
      const zrv::NativeLibrary& lib = zrv::NativeLibrary::open(zrv::fromUtf8(given));
      fn = reinterpret_cast<int32_t (*)()>(lib.findEntry(entry));
    } catch (const zrv::Error& e) {
      if (!silent)
        std::fprintf(stderr, "%s: the library could not be loaded: %s\n", given.c_str(),
                     zrv::toUtf8(e.description()).c_str());
      return kLoadFailed;
    }
  } else {
    if (!silent) std::fprintf(stderr, "%s: the library could not be loaded\n", given.c_str());
    return kLoadFailed;
  }
  if (fn == nullptr) {
    if (!silent) std::fprintf(stderr, "%s: the entry point %s was not found\n", given.c_str(), entry);
    return kNoEntry;
  }
  const int32_t result = fn();
  if (result != 0) {
    if (!silent) std::fprintf(stderr, "%s: %s failed with 0x%08X\n", given.c_str(), entry, static_cast<unsigned>(result));
    return kFailed;
  }
  if (!silent) std::printf("%s: %s succeeded\n", given.c_str(), entry);
  return kOk;
}
