// The file tool's recursive listing (CONTENT with cascade) of a tree of 20,000 files in 220
// folders (200 files in 22 folders in the sanitizer build's smoke run), beside the peer that does
// the same walk: find(1), started for each run and read to the end of its output, on the same tree.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/PathMap.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = zrv::benchSize(20, 2);
constexpr int kFilesPerFolder = zrv::benchSize(100, 10);

// 20 folders of 10 sub-folders of 100 files each; every tenth file is a document.
class Tree {
 public:
  Tree() {
    std::string pattern = (fs::temp_directory_path() / "zrv-bench-tree-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    for (int a = 0; a < kFolders; ++a) {
      for (int b = 0; b < 10; ++b) {
        const fs::path folder = root_ / ("folder" + std::to_string(a)) / ("sub" + std::to_string(b));
        fs::create_directories(folder);
        for (int f = 0; f < kFilesPerFolder; ++f) {
          std::ofstream(folder / ("file" + std::to_string(f) + (f % 10 == 0 ? ".doc" : ".txt")));
        }
      }
    }
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

const Tree& tree() {
  static Tree t;
  return t;
}

void BM_ContentRecursive(benchmark::State& state, const char* mask) {
  const std::string pattern = zrv::path::folderForm(zrv::path::toWindows(tree().root().string())) + mask;
  zrv::stavik::cls_FileTool tool;
  int32_t count = 0;
  for (auto _ : state) {
    auto list = tool.CONTENT(pattern, false, true, true);
    count = list->count();
    benchmark::DoNotOptimize(list);
  }
  state.counters["files"] = count;
}
BENCHMARK_CAPTURE(BM_ContentRecursive, all, "*.*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ContentRecursive, documents, "*.doc")->Unit(benchmark::kMillisecond);

// find prints each match; reading its whole output is the peer's "list".
void BM_FindPeer(benchmark::State& state, const char* name) {
  const std::string root = tree().root().string();
  size_t lines = 0;
  for (auto _ : state) {
    int out[2];
    if (::pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{"find", root, "-type", "f", "-iname", name};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    benchmark::DoNotOptimize(text);
  }
  state.counters["files"] = static_cast<double>(lines);
}
BENCHMARK_CAPTURE(BM_FindPeer, all, "*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindPeer, documents, "*.doc")->Unit(benchmark::kMillisecond);

}  // namespace
