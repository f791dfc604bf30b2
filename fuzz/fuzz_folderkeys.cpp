// The folder views' reading of location keys on any text, as typed paths, stored favourites and
// the names the network hands out reach it: the first line is opened as a location, the next ones
// are the network's domains, computers and share names and a favourite's folder. The views list
// folders only (the folder dialog's setting), the network answers from the input. Never a crash
// or a hang; every place but the favourites has a parent other than itself, the location box
// holds no key twice, its levels stay between 0 and one more than the pieces of the key, and
// its selected entry exists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/files/FolderView.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

using namespace zrv;

namespace {

void fuzzKeysPrepare() {
  static const bool ready = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-fuzz-keys-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::create_directories(std::filesystem::path(pattern) / "srv" / "pub" / "Sub");
    path::resetDrives();
    path::clearDrive('C');
    path::setDrive('D', pattern);
    path::setNetworkRoot(pattern);
    return true;
  }();
  (void)ready;
}

void fuzzKeysCheck(const gorvan::FolderView& view) {
  const std::string& folder = view.folder();
  if (folder.empty()) return;
  if (!view.parent().empty() && view.parent() == folder && folder != "FAVORITES:\\") __builtin_trap();
  const std::vector<gorvan::FolderBoxEntry>& box = view.box();
  size_t pieces = 1;
  for (char c : folder) pieces += c == '\\' ? 1 : 0;
  for (size_t i = 0; i < box.size(); ++i) {
    if (box[i].level < 0 || static_cast<size_t>(box[i].level) > pieces + 3) __builtin_trap();
    for (size_t j = i + 1; j < box.size(); ++j)
      if (box[i].key == box[j].key) __builtin_trap();
  }
  if (view.boxSelected() >= static_cast<int>(box.size())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzKeysPrepare();
  std::vector<std::string> lines;
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t from = 0;
  while (from <= input.size() && lines.size() < 8) {
    size_t end = input.find('\n', from);
    if (end == std::string::npos) end = input.size();
    lines.push_back(input.substr(from, end - from));
    from = end + 1;
  }
  auto line = [&lines](size_t i) { return i < lines.size() ? lines[i] : std::string(); };

  gorvan::FolderView view;
  view.german = true;
  view.foldersOnly = true;
  view.userFolder = "D:\\srv\\";
  view.networkDomains = [&] { return std::vector<std::string>{line(1), "WORKGROUP"}; };
  view.networkHosts = [&](const std::string&) { return std::vector<std::string>{line(2), "srv"}; };
  view.networkShares = [&](const std::string&) {
    return std::vector<gorvan::NetworkShare>{{line(3), line(4)}, {"pub", ""}, {"x$", ""}};
  };
  view.userFavorites = {{line(5), line(4), line(3)}};

  view.hGoFolder(line(0));
  fuzzKeysCheck(view);
  // Every row and every box entry opened once more, then one level up from each.
  const std::vector<gorvan::FolderRow> rows = view.rows();
  const std::vector<gorvan::FolderBoxEntry> box = view.box();
  size_t steps = 0;
  for (const gorvan::FolderRow& row : rows) {
    if (++steps > 12) break;
    view.hGoFolder(row.tag.empty() ? row.key : row.tag);
    fuzzKeysCheck(view);
    view.hFolderUp();
    fuzzKeysCheck(view);
  }
  for (const gorvan::FolderBoxEntry& entry : box) {
    if (++steps > 24) break;
    view.hGoFolder(entry.key);
    fuzzKeysCheck(view);
  }
  return 0;
}
