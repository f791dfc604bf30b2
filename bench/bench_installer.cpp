// An installation of a 5,000-file package (50 folders of 100 files of 1 KB), through the jobs a
// project makes, beside the tools that do the same work on the same tree: the folder package
// installed beside cp -a of the tree, the archive package beside tar -x of an equivalent tar
// (Debian's tar), and the undo of the installation beside rm -r. The peers run as programs,
// started for each run and waited for; the destination is removed between runs, untimed.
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
#include "classlib/installer/cls_AIP.h"
#include "classlib/installer/cls_AIPInfo.h"
#include "classlib/installer/cls_AIPInstallerJob.h"
#include "classlib/installer/cls_AIPOption.h"
#include "classlib/installer/cls_AIPTools.h"
#include "classlib/resources/cls_Archive.h"
#include "platform/PathMap.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = zrv::benchSize(5000, 200);
constexpr int kPerFolder = 100;

class InstallTree {
 public:
  InstallTree() {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string;
    // afterwards it holds the real directory name.
    std::string pattern = (fs::temp_directory_path() / "zrv-bench-install-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    zrv::path::setDrive('B', root_.string());
    const std::string block(1024, 'x');
    for (int i = 0; i < kFiles; ++i) {
      // Integer division puts 100 consecutive files in one folder: file 99 goes to folder0 and
      // file 100 to folder1.
      const fs::path folder = root_ / "src" / "data" / ("folder" + std::to_string(i / kPerFolder));
      fs::create_directories(folder);
      // The index follows the 1,024-byte block, so no two files have the same content; file 4999
      // is 1,028 bytes long.
      std::ofstream(folder / ("file" + std::to_string(i) + ".dat"), std::ios::binary) << block << i;
    }
    // The recursive copy creates package itself but not its parent, so folderform has to exist
    // first.
    fs::create_directories(root_ / "folderform");
    fs::copy(root_ / "src", root_ / "folderform" / "package", fs::copy_options::recursive);
    std::ofstream(root_ / "folderform" / "package" / "root.zrv-ini") << "";
    fs::create_directories(root_ / "archiveform");
    auto archive = zrv::make<zrv::stavik::cls_Archive>();
    archive->OPENURL("B:\\archiveform\\demo.zrv-arc");
    for (const auto& e : fs::recursive_directory_iterator(root_ / "src")) {
      if (!e.is_regular_file()) continue;
      // The relative path serves both as the end of the source path and as the name in the
      // archive: data/folder0/file0.dat becomes data\folder0\file0.dat, which keeps the data
      // folder that the project's Source names.
      std::string rel = fs::relative(e.path(), root_ / "src").string();
      for (char& c : rel)
        if (c == '/') c = '\\';
      archive->ADDDIRECT("B:\\src\\" + rel, rel);
    }
    archive->CLOSEURL();
    // Archiving "." from inside data leaves data out of the entry names, so extraction gives
    // dest/folder0/..., the same layout as the cp peer.
    run({"tar", "-cf", (root_ / "peer.tar").string(), "-C", (root_ / "src" / "data").string(), "."});
  }
  // The tree is a function-local static, so this runs at normal program exit; the error_code
  // overload keeps a failed removal from throwing there.
  ~InstallTree() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }
  fs::path dest() const { return root_ / "dest"; }
  void clearDest() const {
    std::error_code ec;
    fs::remove_all(dest(), ec);
  }

  // Takes the arguments by value because argv points into these strings, which must be writable
  // and outlive the call. The first one is the program, looked up in PATH. True means that it
  // exited by itself with code 0; a failed start or death by a signal gives false.
  static bool run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  fs::path root_;
};

const InstallTree& tree() {
  static InstallTree t;
  return t;
}

// The project of one form, its jobs made: every package file to B:\dest\.
zrv::Ref<zrv::stavik::cls_AIP> projectOf(const char* form) {
  using namespace zrv::stavik;
  auto p = zrv::make<cls_AIP>();
  p->FILE = std::string("B:\\") + form + "\\demo.aip";
  p->INFO()->DATAPATH = std::string("B:\\") + form + "\\";
  auto option = p->OPTIONS()->CREATE(zrv::Variant("all"));
  option->Source = "AIP:\\data\\";
  option->DESTINATION = "B:\\dest\\";
  p->CREATEJOB(p->INSTALLERJOBS());
  return p;
}

// Items are numbered from 1. EXECUTE stands left of the && so that the remaining jobs still run
// after one has failed, and a job count other than kFiles already makes the result false.
bool installAll(const zrv::Ref<zrv::stavik::cls_AIP>& p) {
  auto jobs = p->INSTALLERJOBS();
  bool ok = jobs->count() == kFiles;
  for (int32_t i = 1; i <= jobs->count(); ++i) ok = jobs->ITEM(zrv::Variant(i))->EXECUTE() && ok;
  return ok;
}

void BM_InstallFolderPackage(benchmark::State& state) {
  const InstallTree& t = tree();
  auto p = projectOf("folderform");
  for (auto _ : state) {
    state.PauseTiming();
    t.clearDest();
    state.ResumeTiming();
    if (!installAll(p)) state.SkipWithError("an install job failed");
  }
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_InstallFolderPackage)->Unit(benchmark::kMillisecond);

void BM_CpTreePeer(benchmark::State& state) {
  const InstallTree& t = tree();
  for (auto _ : state) {
    state.PauseTiming();
    t.clearDest();
    state.ResumeTiming();
    // dest must not exist here: cp then creates it as the copy of data, whereas with an existing
    // dest it would write to dest/data.
    if (!InstallTree::run({"cp", "-a", (t.root() / "src" / "data").string(), t.dest().string()})) state.SkipWithError("cp failed");
  }
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_CpTreePeer)->Unit(benchmark::kMillisecond);

void BM_InstallArchivePackage(benchmark::State& state) {
  const InstallTree& t = tree();
  auto p = projectOf("archiveform");
  for (auto _ : state) {
    state.PauseTiming();
    t.clearDest();
    state.ResumeTiming();
    if (!installAll(p)) state.SkipWithError("an install job failed");
  }
  // Comes after the loop, so closing the archive is not part of the measured time.
  p->TOOLS()->ARCHIVECLOSE();
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_InstallArchivePackage)->Unit(benchmark::kMillisecond);

void BM_TarExtractPeer(benchmark::State& state) {
  const InstallTree& t = tree();
  for (auto _ : state) {
    state.PauseTiming();
    t.clearDest();
    // Unlike cp, tar -C needs an existing directory, so it is made before the timer resumes.
    fs::create_directories(t.dest());
    state.ResumeTiming();
    if (!InstallTree::run({"tar", "-xf", (t.root() / "peer.tar").string(), "-C", t.dest().string()}))
      state.SkipWithError("tar failed");
  }
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_TarExtractPeer)->Unit(benchmark::kMillisecond);

void BM_UndoInstallation(benchmark::State& state) {
  const InstallTree& t = tree();
  auto p = projectOf("folderform");
  auto jobs = p->INSTALLERJOBS();
  for (auto _ : state) {
    state.PauseTiming();
    t.clearDest();
    if (!installAll(p)) state.SkipWithError("an install job failed");
    state.ResumeTiming();
    // Undoes the jobs in the reverse of the order in which installAll executed them, the last one
    // first.
    for (int32_t i = jobs->count(); i >= 1; --i)
      if (!jobs->ITEM(zrv::Variant(i))->UNEXECUTE()) state.SkipWithError("an undo failed");
  }
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_UndoInstallation)->Unit(benchmark::kMillisecond);

void BM_RmTreePeer(benchmark::State& state) {
  const InstallTree& t = tree();
  for (auto _ : state) {
    state.PauseTiming();
    t.clearDest();
    // Each run deletes the tree, so a new copy is made for every iteration while the timer is
    // paused.
    InstallTree::run({"cp", "-a", (t.root() / "src" / "data").string(), t.dest().string()});
    state.ResumeTiming();
    if (!InstallTree::run({"rm", "-r", t.dest().string()})) state.SkipWithError("rm failed");
  }
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_RmTreePeer)->Unit(benchmark::kMillisecond);

}  // namespace
