// Packs one folder of the resource library into a package archive: every file below the folder
// becomes the item named by its path inside it, folders joined by "\" (the file
// "Ico/32/Computer/Signs/Critical.ico" is the item "Ico\32\Computer\Signs\Critical.ico").
//
// Usage: zrv_pack_resources <package.zrv-arc> <source folder>
//
// The package is built beside its place under a new name and renamed over it only when complete,
// so an interrupted build never leaves half a package where the lookup finds it. Items go in
// sorted by name; names starting with "." (editor and version-control files) are left out.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "classlib/resources/cls_Archive.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

// (host file, item name) of every file below the folder, sorted by item name.
std::vector<std::pair<fs::path, std::string>> itemsOf(const fs::path& folder) {
  std::vector<std::pair<fs::path, std::string>> items;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string leaf = it->path().filename().string();
    if (!leaf.empty() && leaf.front() == '.') {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    std::string name;
    for (const auto& part : fs::relative(it->path(), folder)) {
      if (!name.empty()) name += '\\';
      name += zrv::fromUtf8(part.string());
    }
    items.emplace_back(it->path(), std::move(name));
  }
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <package.zrv-arc> <source folder>\n", argv[0]);
    return 2;
  }
  const fs::path target = fs::absolute(argv[1]);
  const fs::path source = fs::absolute(argv[2]);
  const fs::path building = target.string() + ".new";
  try {
    const auto items = itemsOf(source);
    fs::remove(building);
    auto archive = zrv::make<zrv::stavik::cls_Archive>();
    archive->OPENURL(zrv::path::toWindows(building.string()));
    for (const auto& [file, name] : items) archive->ADDDIRECT(zrv::path::toWindows(file.string()), name);
    archive->CLOSEURL();
    fs::rename(building, target);
    std::printf("%s: %zu items\n", target.filename().c_str(), items.size());
    return 0;
  } catch (const zrv::Error& e) {
    std::fprintf(stderr, "%s: error %d (%s): %s\n", target.c_str(), e.number(), e.source().c_str(), e.description().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", target.c_str(), e.what());
  }
  std::error_code ignored;
  fs::remove(building, ignored);
  return 1;
}
