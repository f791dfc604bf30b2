// The serial port over a pseudo-terminal pair made by socat: 1 MB read with cls_Port.Inp beside a
// plain termios-and-poll reader of the same device, and the processor time a waiting Inp costs
// (it must sleep in the loop, not spin).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <csignal>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/BenchSize.h"
#include "classlib/pim/cls_Port.h"
#include "platform/Registry.h"
#include "platform/devices/SerialLine.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// socat is started and ended with plain posix_spawn and waitpid: the pair ends at exit, after the
// thread's loop, which the framework's Process would need for its wait.
struct Pair {
  test::ScratchRegistry registry;
  test::TempFolder dir;
  pid_t socat = -1;
  std::string a = dir.file("a");
  std::string b = dir.file("b");
  bool ready = false;
  Pair() {
    std::string arg1 = "pty,raw,echo=0,link=" + a;
    std::string arg2 = "pty,raw,echo=0,link=" + b;
    char program[] = "/usr/bin/socat";
    char* argv[] = {program, arg1.data(), arg2.data(), nullptr};
    if (posix_spawn(&socat, program, nullptr, nullptr, argv, environ) != 0) socat = -1;
    for (int i = 0; i < 1000 && !(std::filesystem::exists(a) && std::filesystem::exists(b)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reg::HKey key = 0;
    if (reg::createKey(reg::LocalMachine, devices::kSerialKey, key) != reg::Success) return;
    reg::setString(key, "COM1", a);
    reg::closeKey(key);
    ready = std::filesystem::exists(a) && std::filesystem::exists(b);
  }
  ~Pair() {
    if (socat <= 0) return;
    ::kill(socat, SIGTERM);
    ::waitpid(socat, nullptr, 0);
  }
};

// Made at the first benchmark and ended at exit, so socat never outlives the program (it would
// hold the caller's output open).
Pair& pair() {
  static Pair p;
  return p;
}

// Writes `bytes` into the far end from a thread of its own.
std::thread feed(const std::string& path, size_t bytes) {
  return std::thread([path, bytes] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    const std::string block(16384, 'q');
    size_t done = 0;
    while (done < bytes) {
      const ssize_t n = ::write(fd, block.data(), std::min(block.size(), bytes - done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  });
}

void BM_PortInp(benchmark::State& state) {
  Pair& p = pair();
  if (!p.ready) return state.SkipWithError("socat made no pair");
  const size_t bytes = benchSize<size_t>(1000000, 20000);
  auto port = make<cls_Port>();
  if (!port->CONNECT(ID_Port_COM1, "115200,N,8,1")) return state.SkipWithError("cannot open the port");
  for (auto _ : state) {
    std::thread writer = feed(p.b, bytes);
    const std::string got = port->Inp(static_cast<int32_t>(bytes), 30.0);
    writer.join();
    if (got.size() != bytes) return state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PortInp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainTermiosPoll(benchmark::State& state) {
  Pair& p = pair();
  if (!p.ready) return state.SkipWithError("socat made no pair");
  const size_t bytes = benchSize<size_t>(1000000, 20000);
  const int fd = ::open(p.a.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return state.SkipWithError("cannot open the port");
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  std::string got;
  char buffer[16384];
  for (auto _ : state) {
    got.clear();
    std::thread writer = feed(p.b, bytes);
    while (got.size() < bytes) {
      pollfd pf{fd, POLLIN, 0};
      if (::poll(&pf, 1, 30000) <= 0) break;
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
    }
    writer.join();
  }
  ::close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PlainTermiosPoll)->Unit(benchmark::kMillisecond)->UseRealTime();

double processSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// An Inp that waits for bytes that never come: the share of one core it uses while it waits.
void BM_PortInpTimeOutCpu(benchmark::State& state) {
  Pair& p = pair();
  if (!p.ready) return state.SkipWithError("socat made no pair");
  auto port = make<cls_Port>();
  if (!port->CONNECT(ID_Port_COM1)) return state.SkipWithError("cannot open the port");
  const double wait = kBenchSmokeRun ? 0.1 : 1.0;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = processSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(port->Inp(5, wait, true));
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    cpu += processSeconds() - c0;
  }
  state.counters["cpu_share_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
}
BENCHMARK(BM_PortInpTimeOutCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace zrv::stavik
