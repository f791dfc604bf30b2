// The FTP folder synchronisation's run when nothing changed, over a local tree and a served tree of
// 5,000 files in 500 folders (pyftpdlib on loopback, tests/classlib/internet/ftp_server.py), beside
// the peer that answers the same question on the same trees: lftp's "mirror --reverse --dry-run",
// started for each run (it too lists both trees and compares them). Skipped when the server or
// lftp cannot be started.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchSize.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "classlib/internet/cls_InternetFTPSyncBase.h"
#include "platform/NativeLibrary.h"
#include "platform/PathMap.h"
#include "tests/classlib/internet/FtpPeers.h"
#include "tests/support/RecordingConsole.h"

namespace {

namespace fs = std::filesystem;

int benchSyncFolders() { return zrv::benchSize<int>(500, 5); }

// Equal trees: folders of 10 files each, every file with the same last-write time on both sides.
struct FtpSyncTrees {
  FtpSyncTrees() {
    std::string pattern = (fs::temp_directory_path() / "zrv-bench-ftpsync-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    const time_t t = ::time(nullptr) - 48 * 3600;
    const utimbuf when{t, t};
    for (const char* side : {"local", "served/site"}) {
      for (int d = 0; d < benchSyncFolders(); ++d) {
        const fs::path folder = root / side / ("d" + std::to_string(d / 10)) / ("s" + std::to_string(d % 10));
        fs::create_directories(folder);
        for (int f = 0; f < 10; ++f) {
          const fs::path file = folder / ("f" + std::to_string(f) + ".txt");
          std::ofstream(file) << "content " << f;
          ::utime(file.c_str(), &when);
        }
      }
    }
    server = std::make_unique<zrv::testing::PyFtpServer>((root / "served").string());
  }
  ~FtpSyncTrees() {
    server.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
  std::unique_ptr<zrv::testing::PyFtpServer> server;
};

FtpSyncTrees& ftpSyncTrees() {
  static FtpSyncTrees t;
  return t;
}

void BM_FtpSyncNoChange(benchmark::State& state) {
  using namespace zrv::stavik;
  // The synchronisation window comes from the dialog library's factory.
  zrv::NativeLibrary::open("ZRV_Gorvan");
  auto& trees = ftpSyncTrees();
  if (!trees.server->running()) {
    state.SkipWithError("pyftpdlib could not be started");
    return;
  }
  auto client = zrv::make<cls_InternetFTP>();
  client->CONTROL()->letCONSOLE(zrv::make<zrv::test::RecordingConsole>());
  if (!client->CONNECT("127.0.0.1", "user", "secret", trees.server->port())) {
    state.SkipWithError("login failed");
    return;
  }
  const std::string local = zrv::path::folderForm(zrv::path::toWindows((trees.root / "local").string()));
  auto base = zrv::make<cls_InternetFTPSyncBase>();
  auto options = zrv::make<cls_InternetFTPSyncOpt>();
  for (auto _ : state) {
    if (!client->RECONNECT() || !client->SYNC(local, "/site/", base, options)) state.SkipWithError("the run failed");
  }
  // Equal sizes and no snapshot: the first run of equal trees finds nothing to do.
  state.counters["files"] = benchSyncFolders() * 10;
}
BENCHMARK(BM_FtpSyncNoChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FtpSyncLftpMirrorDryRun(benchmark::State& state) {
  const char* lftp = "/usr/bin/lftp";
  auto& trees = ftpSyncTrees();
  if (::access(lftp, X_OK) != 0 || !trees.server->running()) {
    state.SkipWithError("lftp is not installed");
    return;
  }
  const std::string command = std::string(lftp) + " -u user,secret -p " + std::to_string(trees.server->port()) +
                              " -e 'set net:max-retries 1; mirror --reverse --dry-run --delete " +
                              (trees.root / "local").string() + " /site; bye' 127.0.0.1 > /dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("lftp failed");
  state.counters["files"] = benchSyncFolders() * 10;
}
BENCHMARK(BM_FtpSyncLftpMirrorDryRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
