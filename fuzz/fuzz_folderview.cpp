// The file dialog's folder view on arbitrary typed locations and search texts (one per line, odd
// lines navigate, even lines search) over a small tree mapped as the only drive: never a crash or
// a hang, and no listed row names a host folder above that drive's root.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/files/FolderView.h"
#include "platform/PathMap.h"

using namespace zrv;

namespace {

const std::string& fuzzRoot() {
  static const std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-fuzz-folder-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::create_directories(std::filesystem::path(pattern) / "Sub" / "Deeper");
    std::ofstream(std::filesystem::path(pattern) / "a.txt") << "x";
    std::ofstream(std::filesystem::path(pattern) / "Sub" / "b.exe") << "x";
    path::resetDrives();
    path::clearDrive('C');
    path::setDrive('D', pattern);
    return pattern;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = fuzzRoot();
  gorvan::FolderView view;
  view.userFolder = "D:\\Sub\\";
  view.filePattern = "*.txt;*.exe";
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t from = 0;
  for (int line = 0; from <= input.size() && line < 16; ++line) {
    size_t end = input.find('\n', from);
    if (end == std::string::npos) end = input.size();
    const std::string text = input.substr(from, end - from);
    from = end + 1;
    if (line % 2 == 0) view.hGoFolder(text);
    else view.search(text);
    for (const gorvan::FolderRow& row : view.rows()) {
      if (row.sub[3].rfind("B:", 0) != 0 && row.tag.rfind("D:\\", 0) != 0) continue;
      const std::string named = row.sub[3].rfind("B:", 0) == 0 ? row.sub[3].substr(2) : row.tag;
      const std::string host = path::toHost(named);
      if (!host.empty() && host.rfind(root, 0) != 0) __builtin_trap();
    }
  }
  return 0;
}
