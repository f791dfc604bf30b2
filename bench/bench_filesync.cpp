// The folder synchronisation's run when nothing changed, over two equal trees of 20,000 files in
// 220 folders, beside the peer that answers the same question on the same trees: rsync -a --delete
// --dry-run, started for each run and waited for (it too lists both trees and compares times).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileSyncBase.h"
#include "classlib/system/cls_FileSyncOpt.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/NativeLibrary.h"
#include "platform/PathMap.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Two equal trees: 20 folders of 10 sub-folders of 100 files each, every file with the same
// last-write time on both sides.
class SyncTrees {
 public:
  SyncTrees() {
    std::string pattern = (fs::temp_directory_path() / "zrv-bench-sync-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    const utimbuf when{1700000000, 1700000000};
    for (const char* side : {"left", "right"}) {
      for (int a = 0; a < 20; ++a) {
        for (int b = 0; b < 10; ++b) {
          const fs::path folder = root_ / side / ("folder" + std::to_string(a)) / ("sub" + std::to_string(b));
          fs::create_directories(folder);
          for (int f = 0; f < 100; ++f) {
            const fs::path file = folder / ("file" + std::to_string(f) + ".txt");
            std::ofstream(file) << f;
            ::utime(file.c_str(), &when);
          }
        }
      }
    }
  }
  ~SyncTrees() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path left() const { return root_ / "left"; }
  fs::path right() const { return root_ / "right"; }

 private:
  fs::path root_;
};

const SyncTrees& syncTrees() {
  static SyncTrees t;
  return t;
}

void BM_SyncNoChange(benchmark::State& state) {
  using namespace zrv::stavik;
  // The synchronisation window comes from the dialog library's factory.
  zrv::NativeLibrary::open("ZRV_Gorvan");
  const std::string left = zrv::path::folderForm(zrv::path::toWindows(syncTrees().left().string()));
  const std::string right = zrv::path::folderForm(zrv::path::toWindows(syncTrees().right().string()));
  auto base = zrv::make<cls_FileSyncBase>();
  auto options = zrv::make<cls_FileSyncOpt>();
  const auto tool = mdl_Global::hFile();
  for (auto _ : state) {
    if (!tool->SYNC(left, right, base, options)) state.SkipWithError("the run failed");
  }
  // Nothing was planned: the first run of equal trees finds nothing to do.
  state.counters["files"] = 20000;
}
BENCHMARK(BM_SyncNoChange)->Unit(benchmark::kMillisecond);

void BM_RsyncDryRunPeer(benchmark::State& state) {
  std::vector<std::string> args{"rsync", "-a", "--delete", "--dry-run", syncTrees().left().string() + "/",
                                syncTrees().right().string() + "/"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rsync", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("rsync is not installed");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("rsync failed");
  }
  state.counters["files"] = 20000;
}
BENCHMARK(BM_RsyncDryRunPeer)->Unit(benchmark::kMillisecond);

}  // namespace
