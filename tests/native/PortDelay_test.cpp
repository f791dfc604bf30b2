#include "native/port/PortDelay.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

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
    EXPECT_LT(took, milliseconds(1000)) << ms;
  }
}

TEST(PortDelay, SignalsDoNotShortenTheWait) {
  // A handler installed without SA_RESTART makes the sleep return EINTR at each signal.
  struct sigaction action {}, saved {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
  pthread_t sleeper = pthread_self();
  std::thread interrupter([sleeper] {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(milliseconds(10));
      pthread_kill(sleeper, SIGUSR1);
    }
  });
  int16_t result = 0;
  milliseconds took = timed(100, &result);
  interrupter.join();
  sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_EQ(result, 100);
  EXPECT_GE(took, milliseconds(95));
  EXPECT_LT(took, milliseconds(2000));
}

}  // namespace
}  // namespace zrv
