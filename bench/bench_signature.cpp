// Checking a fetched file's signature: a 100 MB file against its minisign signature and a trusted
// key, beside `minisign -V` checking the same file with the same key (a program started per check,
// as the update tools would run it). Both read the file from the page cache; the work is the
// BLAKE2b-512 pass over the file and two Ed25519 verifications.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/core/Signature.h"
#include "platform/PathMap.h"

// Compares an in-process signature check with starting the minisign program for the same file,
// signature and key. A shared fixture writes the file, then has minisign create a key pair and
// sign it; both benchmarks skip with an error when that did not succeed. The fixture is built on
// first use, outside the timed loops, and its folder is removed at exit.
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace sig = zrv::stavik::signature;

constexpr size_t kFileSize = zrv::benchSize<size_t>(100u * 1000u * 1000u, 1u << 20);

// Runs a program found through PATH and waits for it. Answers its exit code, or -1 when it could
// not be started or waited for, or was ended by a signal, so 0 means success alone.
int runSilently(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow the strings in args, which must stay alive and unchanged until the spawn
  // call returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SignedFile {
 public:
  SignedFile() {
    std::string pattern = (fs::temp_directory_path() / "zrv-bench-signature-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    std::string chunk(1 << 20, '\0');
    // The fixed seed gives the same file contents on each run.
    uint32_t x = 99;
    std::ofstream out(file(), std::ios::binary);
    for (size_t written = 0; written < kFileSize; written += chunk.size()) {
      for (char& c : chunk) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
      }
      // The last block is cut to fit: 100,000,000 bytes take 95 full blocks of 1,048,576 and a
      // final 385,280.
      out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), kFileSize - written)));
    }
    // Closed before signing, so that buffered bytes are in the file minisign reads.
    out.close();
    // Signing needs the secret key, so it runs only after the key pair was made. -W leaves the key
    // without a password, so making it asks for none.
    ok_ = runSilently({"minisign", "-G", "-f", "-W", "-p", publicKeyFile(), "-s", secretKeyFile()}) == 0 &&
          runSilently({"minisign", "-S", "-s", secretKeyFile(), "-m", file()}) == 0;
    std::ifstream in(publicKeyFile());
    key_.assign(std::istreambuf_iterator<char>(in), {});
  }
  ~SignedFile() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  bool ok() const { return ok_; }
  std::string file() const { return (root_ / "package.zip").string(); }
  std::string publicKeyFile() const { return (root_ / "trusted.pub").string(); }
  std::string secretKeyFile() const { return (root_ / "trusted.key").string(); }
  const std::string& key() const { return key_; }

 private:
  fs::path root_;
  bool ok_ = false;
  std::string key_;
};

SignedFile& signedFile() {
  static SignedFile f;
  return f;
}

void BM_CheckSignature(benchmark::State& state) {
  SignedFile& f = signedFile();
  if (!f.ok()) {
    state.SkipWithError("minisign is needed (scripts/install-deps.sh)");
    return;
  }
  const std::string file = zrv::path::toWindows(f.file());
  for (auto _ : state) {
    const sig::Result r = sig::checkFile(file, f.key());
    if (!r.valid()) state.SkipWithError(r.reason.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_CheckSignature)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MinisignVerify(benchmark::State& state) {
  SignedFile& f = signedFile();
  if (!f.ok()) {
    state.SkipWithError("minisign is needed (scripts/install-deps.sh)");
    return;
  }
  for (auto _ : state) {
    if (runSilently({"minisign", "-Vq", "-p", f.publicKeyFile(), "-m", f.file()}) != 0)
      state.SkipWithError("minisign refused the file");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
// Real time is needed here: the check runs in a child process, whose processor time is not counted
// as this program's own.
BENCHMARK(BM_MinisignVerify)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
