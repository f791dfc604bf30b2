// The file dialog's icon loader over a listed folder of 20,000 files of 50 types: every tick run
// back to back on the runtime's clock replaced by one advancing 10 ms per reading (one pass per
// tick: 20,001 ticks, each row sized and dated by one look at the file, each type looked up once in the
// registry and the desktop's type data, the pictures kept in a hash map), beside plain C++ that
// stats the same files, formats size and date and looks their types up in a hash map (aim:
// within 3 times).
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSize.h"
#include "dialogs/files/FolderView.h"
#include "dialogs/files/IconLoader.h"
#include "platform/Clock.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

using namespace zrv;

namespace {

const int kFiles = static_cast<int>(zrv::benchSize(20000, 200));
constexpr int kTypes = 50;

struct BenchFolder {
  std::filesystem::path root;
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-bench-icons-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    for (int i = 0; i < kFiles; ++i)
      std::ofstream(root / ("Report " + std::to_string(i) + ".t" + std::to_string(i % kTypes))) << "x";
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

void BM_IconLoaderAllTicks(benchmark::State& state) {
  folder();
  gorvan::FolderView view;
  std::unordered_map<std::string, std::string> pictures{{"FILE", ""}, {"WAITLOAD", ""}};
  view.hasPicture = [&](const std::string& key) { return pictures.count(key) > 0; };
  view.pictureTag = [&](const std::string& key) { return pictures[key]; };
  view.hGoFolder("B:\\");
  uint64_t now = 0;
  clock::Source source;
  source.ticks = [&now] { return now += 10; };
  clock::setSource(source);
  int64_t ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    pictures = {{"FILE", ""}, {"WAITLOAD", ""}};
    std::vector<gorvan::FolderRow> rows = view.rows();
    state.ResumeTiming();
    gorvan::IconLoader loader;
    loader.rows = &rows;
    loader.hasPicture = view.hasPicture;
    loader.pictureTag = view.pictureTag;
    loader.addPicture = [&](const std::string& key, const ObjectRef&, const std::string& tag) {
      pictures[key] = tag;
      return true;
    };
    loader.addGenericPicture = [&](const std::string& key, const std::string& tag) {
      pictures[key] = tag;
      return true;
    };
    loader.start();
    while (loader.tick()) {
    }
    ticks = loader.ticks();
    benchmark::DoNotOptimize(rows.back().sub[0].size());
  }
  clock::resetSource();
  state.counters["ticks"] = static_cast<double>(ticks);
}
BENCHMARK(BM_IconLoaderAllTicks)->Unit(benchmark::kMillisecond);

void BM_PlainStatAndLookUp(benchmark::State& state) {
  folder();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder().root)) names.push_back(entry.path().string());
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> types;
    std::vector<std::array<std::string, 3>> rows(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      struct stat st {};
      if (::stat(names[i].c_str(), &st) != 0) continue;
      rows[i][0] = std::to_string((st.st_size + 1023) / 1024) + " KB";
      std::tm tm{};
      localtime_r(&st.st_mtime, &tm);
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
      rows[i][2] = date;
      const std::string ext = upper(names[i].substr(names[i].rfind('.') + 1));
      auto found = types.find(ext);
      if (found == types.end()) found = types.emplace(ext, ext + "-Datei").first;
      rows[i][1] = found->second;
    }
    benchmark::DoNotOptimize(rows.back()[0].size());
  }
}
BENCHMARK(BM_PlainStatAndLookUp)->Unit(benchmark::kMillisecond);

}  // namespace
