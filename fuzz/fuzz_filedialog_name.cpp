// The file window's reading of a typed name (the part of OK after folder captions and network
// paths) on arbitrary text against a folder of a small tree mapped as the only drive: never a
// crash, every folder it leads to is a drive path without "." or ".." left in it, on the mapped
// drive's tree, and a file name it takes holds no separator and is no "." or "..".
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/files/frm_DialogFile.h"
#include "platform/PathMap.h"

using namespace zrv;

namespace {

const std::string& fuzzRoot() {
  static const std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-fuzz-typed-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::create_directories(std::filesystem::path(pattern) / "A" / "B" / "C");
    path::resetDrives();
    path::clearDrive('C');
    path::setDrive('D', pattern);
    return pattern;
  }();
  return root;
}

bool isFolder(const std::string& windowsPath) {
  const std::string host = path::toHost(windowsPath);
  struct stat st {};
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void checkFolder(const std::string& folder, const std::string& root) {
  if (folder.empty()) return;
  if (folder.size() < 3 || folder[1] != ':' || folder[2] != '\\' || folder.back() != '\\') __builtin_trap();
  if (folder.find("\\..\\") != std::string::npos || folder.find("\\.\\") != std::string::npos) __builtin_trap();
  const std::string host = path::toHost(folder);
  if (host.rfind(root, 0) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = fuzzRoot();
  const std::string typed(reinterpret_cast<const char*>(data), size);
  for (const char* base : {"D:\\A\\B\\", "D:\\"}) {
    const gorvan::TypedRoute route = gorvan::hRouteTyped(base, typed, isFolder);
    checkFolder(route.firstFolder, root);
    if (route.kind == gorvan::TypedRoute::Folder) checkFolder(route.target, root);
    if (route.kind == gorvan::TypedRoute::File) {
      const std::string& file = route.target;
      if (file.empty() || file == "." || file == ".." || file.find_first_of("\\/") != std::string::npos) __builtin_trap();
    }
  }
  return 0;
}
