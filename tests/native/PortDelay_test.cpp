#include "native/port/PortDelay.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/NativeLibrary.h"

namespace zrv {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

NativeFunction<ZrvPortDelayFn> portDelay{ZRV_PORT_LIBRARY, "Port_Delay"};

milliseconds timed(int16_t ms, int16_t* result) {
  auto start = Clock::now();
  *result = portDelay(ms);
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST(PortDelay, WaitsTheGivenMilliseconds) {
  int16_t result = 0;
  milliseconds took = timed(50, &result);
  EXPECT_EQ(result, 50);
  EXPECT_GE(took, milliseconds(45));
  EXPECT_LT(took, milliseconds(2000));
}

TEST(PortDelay, ZeroAndNegativeCountsReturnAtOnceUnchanged) {
  for (int16_t ms : {int16_t{0}, int16_t{-1}, int16_t{-50}, int16_t{INT16_MIN}}) {
    int16_t result = 1;
    milliseconds took = timed(ms, &result);
    EXPECT_EQ(result, ms);
    EXPECT_LT(took, milliseconds(5000)) << ms;  // not the 65 s of a count read unsigned
  }
}

std::atomic<int> gSignals{0};

TEST(PortDelay, SignalsDoNotShortenTheWait) {
  // A handler installed without SA_RESTART makes the sleep return EINTR at each signal.
  struct sigaction action {}, saved {};
  action.sa_handler = [](int) { gSignals.fetch_add(1, std::memory_order_relaxed); };
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
  // The interrupter signals every few milliseconds until the wait is over. The wait starts only
  // once the interrupter runs, and counts only when signals arrived while it slept: on a busy
  // machine the interrupter may not get a turn in time, and the wait is then tried again.
  pthread_t sleeper = pthread_self();
  std::atomic<bool> running{false}, done{false};
  std::thread interrupter([&] {
    running = true;
    // Stops after a few seconds in any case: a sleep that restarted its full length at each
    // signal would otherwise never end.
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (!done && Clock::now() < until) {
      pthread_kill(sleeper, SIGUSR1);
      std::this_thread::sleep_for(milliseconds(3));
    }
  });
  while (!running) std::this_thread::yield();
  int interrupted = 0;
  for (int attempt = 0; attempt < 20 && interrupted == 0; ++attempt) {
    const int before = gSignals.load();
    int16_t result = 0;
    milliseconds took = timed(100, &result);
    // A signal may land just before the sleep starts; two mean at least one landed during it.
    if (gSignals.load() - before >= 2) ++interrupted;
    EXPECT_EQ(result, 100);
    EXPECT_GE(took, milliseconds(95));
    EXPECT_LT(took, milliseconds(2000));
  }
  done = true;
  interrupter.join();
  sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_EQ(interrupted, 1) << "no signal arrived during a wait";
}

}  // namespace
}  // namespace zrv
