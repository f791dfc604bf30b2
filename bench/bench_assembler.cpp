// The archive assembler packing a tree of 1,000 files (100 MB in ten folders) as its batch run does,
// beside Debian's tar writing the same tree into one file (tar -cf, no compression), started for
// each run and waited for.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "platform/PathMap.h"
#include "tools/assembler/AssemblerForm.h"

// POSIX leaves this declaration to the program; it is handed to posix_spawnp so that tar inherits
// the environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

class Tree {
 public:
  Tree() {
    std::string pattern = (fs::temp_directory_path() / "zrv-bench-assembler-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    const int files = zrv::benchSize(1000, 20);
    std::string content(100 * 1024, '\0');
    // i * 131 alone would repeat every 256 bytes; i / 977 shifts the pattern by one every 977
    // bytes. Byte 977 is (127987 + 1) & 0xFF = 244.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    for (int i = 0; i < files; ++i) {
      const fs::path folder = root_ / "src" / ("folder" + std::to_string(i % 10));
      fs::create_directories(folder);
      // Only the first byte tells files apart, and it holds the low eight bits of i, so files 0
      // and 256 have equal contents in different folders.
      content[0] = static_cast<char>(i);
      std::ofstream(folder / ("file" + std::to_string(i) + ".bin"), std::ios::binary) << content;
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

// The first call writes the tree; both benchmarks make it before their loops, so that work is not
// timed.
const Tree& tree() {
  static const Tree t;
  return t;
}

void BM_AssemblerPack(benchmark::State& state) {
  const std::string source = zrv::path::toWindows((tree().root() / "src").string());
  const std::string archive = zrv::path::toWindows((tree().root() / "out.zrv-arc").string());
  for (auto _ : state) {
    auto form = zrv::make<zrv::rastel::frm_Main>();
    form->vCommand = "\"" + source + "\" \"" + archive + "\" -DELETE";
    form->vCommandGiven = true;
    form->vProgramFolder = "C:\\";
    form->vProgramName = "ZRV_Rastel";
    // Starts as a failure: if onEnd is never called, the run is reported as failed and not taken
    // for a success.
    int code = -1;
    form->onEnd = [&](int c) { code = c; };
    form->loadForm();
    // The form may already be unloaded when loadForm returns. Unloading comes before the check, so
    // an end reported during it still reaches code.
    if (form->loaded()) form->unloadForm();
    if (code != 0) state.SkipWithError("the build failed");
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(tree().root() / "out.zrv-arc")) / 1e6;
}
BENCHMARK(BM_AssemblerPack)->Unit(benchmark::kMillisecond);

void BM_TarPeer(benchmark::State& state) {
  const std::string out = (tree().root() / "out.tar").string();
  const std::string src = (tree().root() / "src").string();
  for (auto _ : state) {
    std::vector<std::string> args{"tar", "-cf", out, "-C", src, "."};
    std::vector<char*> argv;
    // argv only points into the strings of args, which must therefore outlive the spawn; the null
    // pointer added afterwards marks the end of the list.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "tar", nullptr, nullptr, argv.data(), environ) != 0) std::abort();
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit status has a meaning only if tar ended normally, hence WIFEXITED first; death by a
    // signal counts as a failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("tar failed");
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(BM_TarPeer)->Unit(benchmark::kMillisecond);

}  // namespace
