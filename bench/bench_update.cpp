// Unpacking a 100 MB SZDD file as the update engine does (read, unpack in process, write) beside
// Debian's msexpand on the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "classlib/tools/SzddPack.h"

extern char** environ;

namespace {

namespace szdd = zrv::stavik::szdd;
#ifdef ZRV_BENCH_SMOKE
constexpr size_t kSize = 1u << 20;
#else
constexpr size_t kSize = 100u << 20;
#endif

// Text-like data with repeats and noise, packed once; the packed file removed at the end.
struct PackedFile {
  PackedFile() {
    std::mt19937 rng(7);
    const char* words[] = {"update ", "listing ", "component ", "file\r\n", "\x01\x02\x03", "version "};
    std::string data;
    data.reserve(kSize + 16);
    while (data.size() < kSize) {
      data += words[rng() % 6];
      if (rng() % 5 == 0) data += static_cast<char>(rng());
    }
    data.resize(kSize);
    name = (std::filesystem::temp_directory_path() / ("zrv-bench-unpack-" + std::to_string(::getpid()) + ".bi_")).string();
    std::ofstream(name, std::ios::binary) << szdd::pack(data, 'n');
  }
  ~PackedFile() {
    std::error_code ec;
    std::filesystem::remove(name, ec);
  }
  std::string name;
};

const std::string& packedFile() {
  static const PackedFile file;
  return file.name;
}

void BM_SzddUnpack_Ours(benchmark::State& state) {
  const std::string in = packedFile();
  const std::string out = in + ".ours";
  for (auto _ : state) {
    std::ifstream f(in, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    const std::string bytes = szdd::unpack(s.str());
    std::ofstream(out, std::ios::binary) << bytes;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
  std::error_code ec;
  std::filesystem::remove(out, ec);
}
BENCHMARK(BM_SzddUnpack_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SzddUnpack_Msexpand(benchmark::State& state) {
  constexpr const char* kProgram = "/usr/bin/msexpand";
  if (::access(kProgram, X_OK) != 0) {
    state.SkipWithError("Debian's msexpand is not installed");
    return;
  }
  const std::string in = packedFile();
  const std::string out = in + ".msexpand";
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* argv[] = {kProgram, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kProgram, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("msexpand could not be started");
      return;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
  std::error_code ec;
  std::filesystem::remove(out, ec);
}
BENCHMARK(BM_SzddUnpack_Msexpand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
