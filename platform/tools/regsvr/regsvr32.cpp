// regsvr32 [/s] [/u] <library>
//
// Loads a component library and calls its DllRegisterServer (or DllUnregisterServer with /u).
// The library may be named by a Windows path ("C:\zrv\ZRV_Stavik.dll") or a host path; a Windows
// library name maps to "lib<name>.so" in the same folder. Without /s the outcome is printed;
// the exit codes are the platform tool's: 0 done, 1 bad arguments, 3 library not loaded,
// 4 entry point missing, 5 the entry point reported failure.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/NativeLibrary.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace {

enum Exit { kOk = 0, kBadArgs = 1, kLoadFailed = 3, kNoEntry = 4, kFailed = 5 };

bool isFile(const std::string& p) {
  struct stat st{};
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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

}  // namespace

int main(int argc, char** argv) {
  bool silent = false, unregister = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.size() == 2 && (a[0] == '/' || a[0] == '-')) {
      char c = static_cast<char>(zrv::upperChar(static_cast<unsigned char>(a[1])));
      if (c == 'S') {
        silent = true;
        continue;
      }
      if (c == 'U') {
        unregister = true;
        continue;
      }
    }
    files.push_back(a);
  }
  if (files.size() != 1) {
    if (!silent) std::fprintf(stderr, "usage: regsvr32 [/s] [/u] <library>\n");
    return kBadArgs;
  }
  const std::string host = hostLibrary(files[0]);
  void* h = host.empty() ? nullptr : dlopen(host.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (h == nullptr) {
    if (!silent) std::fprintf(stderr, "%s: the library could not be loaded%s%s\n", files[0].c_str(),
                              host.empty() ? "" : ": ", host.empty() ? "" : dlerror());
    return kLoadFailed;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto fn = reinterpret_cast<int32_t (*)()>(dlsym(h, entry));
  if (fn == nullptr) {
    if (!silent) std::fprintf(stderr, "%s: the entry point %s was not found\n", files[0].c_str(), entry);
    return kNoEntry;
  }
  const int32_t result = fn();
  if (result != 0) {
    if (!silent) std::fprintf(stderr, "%s: %s failed with 0x%08X\n", files[0].c_str(), entry, static_cast<unsigned>(result));
    return kFailed;
  }
  if (!silent) std::printf("%s: %s succeeded\n", files[0].c_str(), entry);
  return kOk;
}
