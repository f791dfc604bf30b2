// The file dialog's folder-view engine listing a folder of 20,000 files with the pattern "*.txt"
// (rows with keys, texts, icon keys, type texts and sort keys, the count line with its hidden
// files) and then three search keystrokes that each extend the last, beside plain C++ that reads
// the folder once, builds the same row texts in a vector and filters them by substring (aim:
// within 3 times). The folder dialog's folders-only listing of 20,000 sub-folders stands beside
// plain C++ that reads them once and builds the same rows (same aim).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "dialogs/files/FolderView.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

using namespace zrv;

namespace {

const int kFiles = static_cast<int>(zrv::benchSize(20000, 200));
const char* const kKeys[] = {"1", "12", "123"};

struct BenchFolder {
  std::filesystem::path root;
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-bench-folder-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "Report " + std::to_string(i) + (i % 4 == 0 ? ".dat" : ".txt");
      std::ofstream(root / name) << "x";
    }
    path::setDrive('B', root.string());
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

BenchFolder& folder() {
  static BenchFolder f;
  return f;
}

// 20,000 sub-folders (and a few files the folders-only listing passes over) on drive F.
struct BenchSubFolders {
  std::filesystem::path root;
  BenchSubFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-bench-subfolders-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    for (int i = 0; i < kFiles; ++i) std::filesystem::create_directory(root / ("Project " + std::to_string(i)));
    for (int i = 0; i < 10; ++i) std::ofstream(root / ("note " + std::to_string(i) + ".txt")) << "x";
    path::setDrive('F', root.string());
  }
  ~BenchSubFolders() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

BenchSubFolders& subFolders() {
  static BenchSubFolders f;
  return f;
}

void BM_FolderViewListAndSearch(benchmark::State& state) {
  folder();
  gorvan::FolderView view;
  view.filePattern = "*.txt";
  view.hasPicture = [](const std::string& key) { return key == "FILE" || key == "EXT.TXT"; };
  view.pictureTag = [](const std::string&) { return std::string("Textdokument"); };
  for (auto _ : state) {
    view.hGoFolder("B:\\");
    for (const char* key : kKeys) view.search(key);
    benchmark::DoNotOptimize(view.rows().size());
    view.hGoFolder("WORKSTATION:\\");  // so that the next round lists the folder afresh
  }
}
BENCHMARK(BM_FolderViewListAndSearch)->Unit(benchmark::kMillisecond);

struct PlainRow {
  std::string key, text, icon, type, sort;
};

void BM_PlainReadAndFilter(benchmark::State& state) {
  folder();
  for (auto _ : state) {
    std::vector<PlainRow> rows;
    int all = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder().root)) {
      if (!entry.is_regular_file()) continue;
      ++all;
      const std::string name = fromUtf8(entry.path().filename().string());
      if (name.size() < 4 || !equalsNoCase(name.substr(name.size() - 4), ".txt")) continue;
      const std::string full = "B:\\" + name;
      rows.push_back({upper(full), name, "EXT.TXT", "Textdokument", "B:" + full});
    }
    std::sort(rows.begin(), rows.end(), [](const PlainRow& a, const PlainRow& b) { return a.text < b.text; });
    const std::string count = std::to_string(rows.size()) + " Dateien, " + std::to_string(all - rows.size());
    for (const char* key : kKeys)
      std::erase_if(rows, [key](const PlainRow& r) { return upper(r.text).find(key) == std::string::npos; });
    benchmark::DoNotOptimize(rows.size());
    benchmark::DoNotOptimize(count.size());
  }
}
BENCHMARK(BM_PlainReadAndFilter)->Unit(benchmark::kMillisecond);

void BM_FolderViewFoldersOnly(benchmark::State& state) {
  subFolders();
  gorvan::FolderView view;
  view.german = true;
  view.foldersOnly = true;
  for (auto _ : state) {
    view.hGoFolder("F:\\");
    benchmark::DoNotOptimize(view.rows().size());
    view.hGoFolder("WORKSTATION:\\");
  }
}
BENCHMARK(BM_FolderViewFoldersOnly)->Unit(benchmark::kMillisecond);

void BM_PlainReadFolders(benchmark::State& state) {
  subFolders();
  for (auto _ : state) {
    std::vector<PlainRow> rows;
    for (const auto& entry : std::filesystem::directory_iterator(subFolders().root)) {
      if (!entry.is_directory()) continue;
      const std::string full = "F:\\" + fromUtf8(entry.path().filename().string()) + "\\";
      rows.push_back({upper(full), fromUtf8(entry.path().filename().string()), "CLOSED", "Ordner", "A:" + full});
    }
    std::sort(rows.begin(), rows.end(), [](const PlainRow& a, const PlainRow& b) { return a.text < b.text; });
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(BM_PlainReadFolders)->Unit(benchmark::kMillisecond);

}  // namespace
