// Unpacking a 100 MB SZDD file as the update engine does (read, unpack in process, write) beside
// Debian's msexpand on the same file; and a whole mode-0 update run of 200 packed, signed files
// from a loopback nginx (listing, download, unpacking, checksum, signature, installation) beside
// curl fetching the same files plus msexpand unpacking each.
//
// Release build on a shared 15-core machine (load about 19): unpacking 100 MB 0.74 s, msexpand
// 106 s; the mode-0 run of 200 files of 64 KB 0.53 s, curl plus msexpand 14.0 s.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/SzddPack.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "tests/support/Minisign.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/update/Nginx.h"
#include "update/UpdateRun.h"

// Handed to posix_spawn below, so that the child runs with this process's own environment.
extern char** environ;

namespace {

namespace szdd = zrv::stavik::szdd;

constexpr const char* kMsexpand = "/usr/bin/msexpand";

// Debian's msexpand unpacking `in` into `out` (it reads standard input and writes standard output);
// false when it could not be started.
bool msexpand(const std::string& in, const std::string& out) {
  // The two open actions run in the child before the program starts: descriptor 0 becomes the
  // packed file and descriptor 1 the output, so no shell is needed and this process's own
  // descriptors stay as they are. O_TRUNC matters because each iteration writes the same output
  // path again.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char* argv[] = {kMsexpand, nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number instead of setting errno, so 0 means the child exists and
  // has to be waited for. The cast is needed because the parameter is an array of non-const char
  // pointers.
  const int spawned = posix_spawn(&pid, kMsexpand, &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return true;
}
#ifdef ZRV_BENCH_SMOKE
constexpr size_t kSize = 1u << 20;
#else
// 104,857,600 bytes, counted unpacked.
constexpr size_t kSize = 100u << 20;
#endif

// Text-like data with repeats and noise, packed once; the packed file removed at the end.
struct PackedFile {
  PackedFile() {
    // A fixed seed gives the same data on every run, so timings of different runs compare the same
    // input.
    std::mt19937 rng(7);
    const char* words[] = {"update ", "listing ", "component ", "file\r\n", "\x01\x02\x03", "version "};
    std::string data;
    // The loop's last round starts at kSize - 1 at most and adds no more than the 10 characters of
    // "component " and one noise byte. That ends at kSize + 10, so the string never reallocates.
    data.reserve(kSize + 16);
    while (data.size() < kSize) {
      data += words[rng() % 6];
      if (rng() % 5 == 0) data += static_cast<char>(rng());
    }
    // Cuts off the overshoot, since the benchmarks report exactly kSize bytes an iteration.
    data.resize(kSize);
    name = (std::filesystem::temp_directory_path() / ("zrv-bench-unpack-" + std::to_string(::getpid()) + ".bi_")).string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before anything reads it.
    std::ofstream(name, std::ios::binary) << szdd::pack(data, 'n');
  }
  ~PackedFile() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove(name, ec);
  }
  std::string name;
};

const std::string& packedFile() {
  // Built on the first call and kept until the process exits, so both unpack benchmarks read the
  // same file, and the packing is done only if one of them runs.
  static const PackedFile file;
  return file.name;
}

void BM_SzddUnpack_Ours(benchmark::State& state) {
  // Fetched ahead of the loop, which keeps the one-time packing out of the measured time.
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
  if (::access(kMsexpand, X_OK) != 0) {
    state.SkipWithError("Debian's msexpand is not installed");
    return;
  }
  const std::string in = packedFile();
  const std::string out = in + ".msexpand";
  for (auto _ : state) {
    if (!msexpand(in, out)) {
      state.SkipWithError("msexpand could not be started");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
  std::error_code ec;
  std::filesystem::remove(out, ec);
}
// The unpacking happens in a child process, whose CPU time is not counted as this thread's, so
// only wall-clock time compares the two sides fairly.
BENCHMARK(BM_SzddUnpack_Msexpand)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- a mode-0 run of many files ----

#ifdef ZRV_BENCH_SMOKE
constexpr int kFiles = 10;
constexpr size_t kFileSize = 4096;
#else
constexpr int kFiles = 200;
// 65,536 bytes each, so the 200 files come to 13,107,200 bytes unpacked.
constexpr size_t kFileSize = 64u << 10;
#endif

// 200 files packed and signed on a loopback nginx, with their listing and a trusted key.
struct UpdateServer {
  UpdateServer() {
    namespace fs = std::filesystem;
    const std::string base =
        (fs::temp_directory_path() / ("zrv-bench-update-" + std::to_string(::getpid()))).string();
    root = base;
    www = base + "/www";
    fs::create_directories(www + "/corert");
    fs::create_directories(base + "/keys");
    fs::create_directories(base + "/signed");
    key = std::make_unique<zrv::test::MinisignKey>(base + "/keys", "maker");
    // The registry member is constructed before this body runs, so it already exists when the
    // public key is stored.
    zrv::make<zrv::stavik::cls_RegistryStore>()->STRINGVAL(static_cast<int32_t>(zrv::reg::LocalMachine),
                                                          "Software\\Talvor\\Core\\Signature\\TrustedPublicKey",
                                                          key->publicKeyLine());
    std::mt19937 rng(11);
    const char* words[] = {"update ", "listing ", "component ", "file\r\n", "version "};
    std::string listing = "<CORERT>";
    for (int i = 0; i < kFiles; ++i) {
      std::string data;
      while (data.size() < kFileSize) data += words[rng() % 5];
      data.resize(kFileSize);
      // Counting from 1000 gives names of equal length, file1000.dat to file1199.dat for 200
      // files.
      const std::string name = "file" + std::to_string(1000 + i) + ".dat";
      std::ofstream(www + "/corert/" + zrv::pellor::packedName(name), std::ios::binary) << szdd::pack(data, 't');
      // The signature is made over the unpacked bytes. The plain file therefore lies outside the
      // served folder, and only its .minisig is copied there, under the unpacked name.
      const std::string plain = base + "/signed/" + name;
      std::ofstream(plain, std::ios::binary) << data;
      key->sign(plain);
      fs::copy_file(plain + ".minisig", www + "/corert/" + name + ".minisig");
      names.push_back(name);
      // SIZE and CRC describe the unpacked data as well, not the packed file that is downloaded.
      listing += "<FILE SRC=\"" + name + "\" PRODUCTVERSION=\"1.0.0\" DATE=\"2026-01-01\" SIZE=\"" +
                 std::to_string(data.size()) + "\" CRC=\"" + std::to_string(zrv::pellor::crc(data)) + "\"/>";
    }
    std::ofstream(www + "/corert/corert.xml", std::ios::binary) << listing + "</CORERT>";
    // Started last, when the listing, packed files and signatures are all in place.
    server = std::make_unique<zrv::test::Nginx>(www);
  }
  ~UpdateServer() {
    // The server goes before its folder is deleted; left to the member destructors, it would
    // outlive the files it serves.
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // Declared first, so it is constructed before the other members and destroyed after them.
  zrv::test::ScratchRegistry registry;
  std::string root, www;
  std::unique_ptr<zrv::test::MinisignKey> key;
  std::unique_ptr<zrv::test::Nginx> server;
  std::vector<std::string> names;
};

UpdateServer& updateServer() {
  static UpdateServer server;
  return server;
}

// Empty target folders: every file of the listing is newer.
std::string freshTargets(const UpdateServer& s) {
  namespace fs = std::filesystem;
  // Both mode-0 benchmarks use this one folder, so each call wipes what the previous iteration
  // installed, whichever side it was.
  const std::string targets = s.root + "/targets";
  std::error_code ec;
  fs::remove_all(targets, ec);
  for (const char* f : {"system", "core", "resource"}) fs::create_directories(targets + "/" + f);
  return targets + "/";
}

void BM_ModeZeroRun_Ours(benchmark::State& state) {
  UpdateServer& s = updateServer();
  if (!s.server->running() || !s.key->ok()) {
    state.SkipWithError("nginx or minisign is not available");
    return;
  }
  for (auto _ : state) {
    // Emptying the folders is preparation and stays outside the measured time; building the engine
    // and the run below is measured.
    state.PauseTiming();
    const std::string t = freshTargets(s);
    state.ResumeTiming();
    zrv::pellor::UpdateEngine engine(zrv::pellor::EngineFolders{t + "system/", t + "core/", t + "resource/"});
    engine.trace = nullptr;
    zrv::pellor::UpdateRun run(engine, zrv::pellor::RunContext{}, zrv::pellor::RunDialogs{});
    zrv::pellor::RunOptions options;
    options.base = s.server->base();
    // Any other result ends the benchmark, so a run that installed nothing cannot pass for a fast
    // one.
    if (run.check(options) != zrv::pellor::RunResult::Updated) {
      state.SkipWithError("the run did not install the files");
      return;
    }
  }
  // Items are files, so the reported rate is files per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFiles);
}
BENCHMARK(BM_ModeZeroRun_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline only downloads and unpacks: it fetches no .minisig files and checks neither
// checksum nor signature.
void BM_ModeZeroRun_CurlMsexpand(benchmark::State& state) {
  UpdateServer& s = updateServer();
  if (!s.server->running() || ::access("/usr/bin/curl", X_OK) != 0 || ::access(kMsexpand, X_OK) != 0) {
    state.SkipWithError("nginx, curl or msexpand is not available");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const std::string t = freshTargets(s) + "core/";
    state.ResumeTiming();
    // One curl for the listing and every packed file, then msexpand for each.
    std::vector<std::string> args{"/usr/bin/curl", "-s", "-f", "-o", t + "corert.xml",
                                  s.server->base() + "/corert/corert.xml"};
    for (const std::string& name : s.names) {
      const std::string packed = zrv::pellor::packedName(name);
      // curl pairs each -o with a URL in order. With 200 files the command has 6 + 3 * 200 = 606
      // arguments, and one process can reuse its connection for all the transfers.
      args.insert(args.end(), {"-o", t + packed, s.server->base() + "/corert/" + packed});
    }
    if (zrv::test::runQuiet(args) != 0) {
      state.SkipWithError("curl failed");
      return;
    }
    // msexpand() waits for its child, so the files are unpacked one after another, with one
    // process started for each.
    for (const std::string& name : s.names) {
      const std::string packed = t + zrv::pellor::packedName(name);
      if (!msexpand(packed, t + name)) {
        state.SkipWithError("msexpand could not be started");
        return;
      }
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFiles);
}
BENCHMARK(BM_ModeZeroRun_CurlMsexpand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
