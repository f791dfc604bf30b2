// Cost of the loop's entry points on the paths components hit per item of real work.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/EventLoop.h"

namespace {

using namespace std::chrono_literals;

// Nothing registered at all: the common case inside a long listing or copy.
void BM_YieldIdle(benchmark::State& state) {
  zrv::EventLoop& loop = zrv::EventLoop::current();
  for (auto _ : state) benchmark::DoNotOptimize(loop.yield());
}
BENCHMARK(BM_YieldIdle);

// A form's timer that is not due: one clock read.
void BM_YieldTimerNotDue(benchmark::State& state) {
  zrv::EventLoop& loop = zrv::EventLoop::current();
  zrv::Timer t(60s, [] {});
  for (auto _ : state) benchmark::DoNotOptimize(loop.yield());
}
BENCHMARK(BM_YieldTimerNotDue);

// An open socket without data: one poll(0) system call per yield.
void BM_YieldIdleSocket(benchmark::State& state) {
  zrv::EventLoop& loop = zrv::EventLoop::current();
  int fd[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  {
    zrv::FdWatch w(fd[0], POLLIN, [](short) {});
    for (auto _ : state) benchmark::DoNotOptimize(loop.yield());
  }
  ::close(fd[0]);
  ::close(fd[1]);
}
BENCHMARK(BM_YieldIdleSocket);

// waitFor(0), the first round of every polling wait: polls the wake descriptor.
void BM_WaitForZero(benchmark::State& state) {
  zrv::EventLoop& loop = zrv::EventLoop::current();
  for (auto _ : state) benchmark::DoNotOptimize(loop.waitFor(0ms));
}
BENCHMARK(BM_WaitForZero);

// Post and run one piece of work.
void BM_PostAndYield(benchmark::State& state) {
  zrv::EventLoop& loop = zrv::EventLoop::current();
  int n = 0;
  for (auto _ : state) {
    loop.post([&n] { ++n; });
    loop.yield();
  }
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_PostAndYield);

}  // namespace
