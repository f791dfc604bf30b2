#include "platform/EventLoop.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zrv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

auto elapsedSince(Clock::time_point t0) { return Clock::now() - t0; }

// A connected socket pair, closed at the end of the test.
struct SocketPair {
  int fd[2] = {-1, -1};
  SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
  ~SocketPair() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  void send(char c) const { ASSERT_EQ(::write(fd[1], &c, 1), 1); }
  char receive() const {
    char c = 0;
    EXPECT_EQ(::read(fd[0], &c, 1), 1);
    return c;
  }
};

// Checks that the loop does not block repeat the call so often that blocking even one slice each
// time would take kBlocked; they allow half of that, which a busy machine running sanitizers still
// meets by far (5 s), while a call that blocked one slice each time could not.
constexpr int kRepeats = 1000;
constexpr auto kBlocked = EventLoop::kSlice * kRepeats;  // 10 s
constexpr auto kAllowed = kBlocked / 2;
static_assert(kAllowed >= 1s);

TEST(EventLoopWait, YieldNeverBlocks) {
  EventLoop& loop = EventLoop::current();
  // Idle, then with a far timer and a watched socket that never becomes readable.
  for (int round = 0; round < 2; ++round) {
    Timer far;
    FdWatch idle;
    SocketPair sp;
    if (round == 1) {
      far = Timer(60s, [] {});
      idle = FdWatch(sp.fd[0], POLLIN, [](short) { FAIL() << "socket is not readable"; });
    }
    const auto t0 = Clock::now();
    for (int i = 0; i < kRepeats; ++i) EXPECT_FALSE(loop.yield());
    EXPECT_LT(elapsedSince(t0), kAllowed) << "round " << round;
  }
}

TEST(EventLoopWait, WaitBlocksAboutOneSlice) {
  EventLoop& loop = EventLoop::current();
  // Asked to wait long with nothing to do, it returns after one slice: long enough not to spin,
  // short enough for the caller to check its own condition.
  auto t0 = Clock::now();
  EXPECT_FALSE(loop.waitFor(10s));
  EXPECT_GE(elapsedSince(t0), EventLoop::kSlice / 2);
  EXPECT_LT(elapsedSince(t0), 5s);

  // A deadline in the past (or zero) only yields.
  t0 = Clock::now();
  for (int i = 0; i < kRepeats; ++i) loop.waitFor(0ms);
  EXPECT_LT(elapsedSince(t0), kAllowed);

  // waitForTrue gives up at the deadline, not earlier.
  t0 = Clock::now();
  EXPECT_FALSE(loop.waitForTrue([] { return false; }, 60ms));
  EXPECT_GE(elapsedSince(t0), 55ms);
  EXPECT_LT(elapsedSince(t0), 5s);
}

TEST(EventLoopWait, PostFromAnotherThreadWakesTheWait) {
  EventLoop& loop = EventLoop::current();
  LoopHandle handle = loop.handle();
  std::atomic<bool> ran{false};
  std::thread poster([handle, &ran] {
    std::this_thread::sleep_for(30ms);
    EXPECT_TRUE(handle.post([&ran] { ran = true; }));
  });
  EXPECT_TRUE(loop.waitForTrue([&] { return ran.load(); }, 5s));
  poster.join();

  // A loop whose thread has ended takes no more work.
  LoopHandle gone;
  std::thread([&gone] { gone = EventLoop::current().handle(); }).join();
  EXPECT_FALSE(gone.post([] {}));
  EXPECT_FALSE(gone.alive());
  EXPECT_TRUE(handle.alive());
}

TEST(EventLoopTimers, TickAtAboutTheirInterval) {
  EventLoop& loop = EventLoop::current();
  int ticks = 0;
  const auto t0 = Clock::now();
  Timer t(20ms, [&] { ++ticks; });
  ASSERT_TRUE(loop.waitForTrue([&] { return ticks >= 5; }, 5s));
  // Five ticks need at least five intervals (the first comes one interval after the start).
  EXPECT_GE(elapsedSince(t0), 95ms);
  EXPECT_LT(elapsedSince(t0), 5s);

  // Enabling counts afresh; an interval change takes effect; zero stops it, like the timer control.
  t.setEnabled(false);
  ticks = 0;
  loop.waitFor(40ms);
  EXPECT_EQ(ticks, 0);
  t.setInterval(5ms);
  t.setEnabled(true);
  EXPECT_TRUE(t.enabled());
  EXPECT_EQ(t.interval(), 5ms);
  EXPECT_TRUE(loop.waitForTrue([&] { return ticks >= 3; }, 5s));
  t.setInterval(0ms);
  ticks = 0;
  loop.waitForTrue([] { return false; }, 40ms);
  EXPECT_EQ(ticks, 0);
}

TEST(EventLoopTimers, StopWhenDisabledOrRemoved) {
  EventLoop& loop = EventLoop::current();
  struct Case {
    const char* name;
    // Called on the third tick with the timer's id and its owner.
    void (*stop)(EventLoop&, TimerId);
  };
  const Case cases[] = {
      {"disabled inside its tick", [](EventLoop& l, TimerId id) { l.setTimerEnabled(id, false); }},
      {"removed inside its tick", [](EventLoop& l, TimerId id) { l.removeTimer(id); }},
      {"removed twice inside its tick",
       [](EventLoop& l, TimerId id) {
         l.removeTimer(id);
         l.removeTimer(id);
         l.setTimerEnabled(id, true);  // ignored: the id is gone
       }},
  };
  for (const Case& c : cases) {
    int ticks = 0;
    TimerId id = 0;
    id = loop.addTimer(2ms, [&] {
      if (++ticks == 3) c.stop(loop, id);
    });
    EXPECT_TRUE(loop.waitForTrue([&] { return ticks >= 3; }, 5s)) << c.name;
    loop.waitForTrue([] { return false; }, 30ms);
    EXPECT_EQ(ticks, 3) << c.name;
    loop.removeTimer(id);
  }

  // The owning handle removes its timer from inside the tick, and when it goes.
  int ticks = 0;
  Timer self;
  self = Timer(2ms, [&] {
    ++ticks;
    self.reset();
  });
  ASSERT_TRUE(loop.waitForTrue([&] { return ticks >= 1; }, 5s));
  loop.waitForTrue([] { return false; }, 30ms);
  EXPECT_EQ(ticks, 1);
  {
    Timer scoped(1ms, [&] { ++ticks; });
  }
  loop.waitForTrue([] { return false; }, 20ms);
  EXPECT_EQ(ticks, 1);
}

TEST(EventLoopTimers, HandlerThatYieldsIsNotReentered) {
  EventLoop& loop = EventLoop::current();
  int depth = 0, maxDepth = 0, selfTicks = 0, otherTicks = 0;
  Timer other(1ms, [&] { ++otherTicks; });
  Timer busy(1ms, [&] {
    ++selfTicks;
    maxDepth = std::max(maxDepth, ++depth);
    // Real work that yields: other timers go on ticking in here, this one does not.
    const int before = otherTicks;
    loop.waitForTrue([&] { return otherTicks >= before + 3; }, 5s);
    for (int i = 0; i < 50; ++i) loop.yield();
    --depth;
  });
  ASSERT_TRUE(loop.waitForTrue([&] { return selfTicks >= 3; }, 5s));
  EXPECT_EQ(maxDepth, 1);
  EXPECT_GE(otherTicks, 9);
}

TEST(EventLoopPost, RunsInOrderInALaterYield) {
  EventLoop& loop = EventLoop::current();
  std::string order;
  loop.post([&] {
    order += 'a';
    loop.post([&] { order += 'd'; });  // behind everything, and not in this pass
  });
  loop.post([&] { order += 'b'; });
  loop.post([&] { order += 'c'; });
  EXPECT_TRUE(loop.yield());
  EXPECT_EQ(order, "abc");
  EXPECT_TRUE(loop.yield());
  EXPECT_EQ(order, "abcd");
  EXPECT_FALSE(loop.yield());

  // A pass nested in a piece of work goes on with the queue; nothing runs twice or out of order.
  order.clear();
  loop.post([&] {
    order += 'a';
    loop.yield();
    order += '/';
  });
  loop.post([&] { order += 'b'; });
  loop.post([&] { order += 'c'; });
  EXPECT_TRUE(loop.yield());
  EXPECT_EQ(order, "abc/");
  EXPECT_FALSE(loop.yield());
}

TEST(EventLoopPost, HandlerExceptionsPropagateAndLeaveTheLoopUsable) {
  EventLoop& loop = EventLoop::current();
  std::string order;
  loop.post([] { throw std::runtime_error("posted"); });
  loop.post([&] { order += 'x'; });
  EXPECT_THROW(loop.yield(), std::runtime_error);
  EXPECT_TRUE(loop.yield());  // the rest is still queued
  EXPECT_EQ(order, "x");

  int ticks = 0;
  Timer t(1ms, [&] {
    if (++ticks == 1) throw std::runtime_error("tick");
  });
  EXPECT_THROW(loop.waitForTrue([] { return false; }, 5s), std::runtime_error);
  EXPECT_TRUE(loop.waitForTrue([&] { return ticks >= 3; }, 5s));  // not stuck as "running"
}

TEST(EventLoopWatch, SocketReadinessInsideANestedYieldOfATimer) {
  EventLoop& loop = EventLoop::current();
  SocketPair sp;
  bool inTimer = false;
  std::string received;
  std::vector<bool> receivedInTimer;
  FdWatch watch(sp.fd[0], POLLIN, [&](short revents) {
    EXPECT_TRUE(revents & POLLIN);
    received += sp.receive();
    receivedInTimer.push_back(inTimer);
  });
  int ticks = 0;
  Timer t(2ms, [&] {
    if (++ticks > 2) return;
    inTimer = true;
    sp.send(static_cast<char>('0' + ticks));
    const size_t before = received.size();
    // The handler waits for the answer; the readiness callback runs nested in here.
    EXPECT_TRUE(loop.waitForTrue([&] { return received.size() > before; }, 5s));
    inTimer = false;
  });
  ASSERT_TRUE(loop.waitForTrue([&] { return received.size() == 2; }, 5s));
  EXPECT_EQ(received, "12");
  EXPECT_EQ(receivedInTimer, (std::vector<bool>{true, true}));
}

TEST(EventLoopWatch, CallbackThatYieldsBeforeReadingIsNotReentered) {
  EventLoop& loop = EventLoop::current();
  SocketPair sp;
  int depth = 0, maxDepth = 0, calls = 0;
  FdWatch watch(sp.fd[0], POLLIN, [&](short) {
    ++calls;
    maxDepth = std::max(maxDepth, ++depth);
    // A data handler that lets the loop run before it fetches the data: still readable meanwhile.
    loop.waitFor(5ms);
    for (int i = 0; i < 20; ++i) loop.yield();
    sp.receive();
    --depth;
  });
  sp.send('x');
  sp.send('y');
  ASSERT_TRUE(loop.waitForTrue([&] { return calls == 2; }, 5s));
  EXPECT_EQ(maxDepth, 1);
  loop.waitFor(20ms);
  EXPECT_EQ(calls, 2);
}

TEST(EventLoopWatch, UnwatchInsideCallbackAndClosedDescriptor) {
  EventLoop& loop = EventLoop::current();
  SocketPair sp;
  int calls = 0;
  WatchId id = 0;
  id = loop.watchFd(sp.fd[0], POLLIN, [&](short) {
    ++calls;
    loop.unwatch(id);  // the data stays unread: the callback must not come again
  });
  sp.send('x');
  ASSERT_TRUE(loop.waitForTrue([&] { return calls >= 1; }, 5s));
  loop.waitForTrue([] { return false; }, 30ms);
  EXPECT_EQ(calls, 1);

  // A descriptor closed while watched is reported once, then dropped; the wait does not spin.
  int fd = ::eventfd(0, EFD_CLOEXEC);
  std::vector<short> seen;
  loop.watchFd(fd, POLLIN, [&](short revents) { seen.push_back(revents); });
  ::close(fd);
  loop.waitFor(20ms);
  const auto t0 = Clock::now();
  loop.waitFor(1s);
  EXPECT_GE(elapsedSince(t0), EventLoop::kSlice / 2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0] & POLLNVAL);
}

TEST(EventLoopWatch, InputSourceWithBufferedEvents) {
  EventLoop& loop = EventLoop::current();
  // A window system connection reads several events at once and keeps them in user space, where
  // poll cannot see them; pending() tells the loop. Each dispatch here handles one event.
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  uint64_t buffered = 2;
  int dispatched = 0;
  WatchId id = loop.addInputSource(
      fd, [&] { return buffered > 0; },
      [&] {
        uint64_t v = 0;
        if (::read(fd, &v, sizeof v) == sizeof v) buffered += v;
        if (buffered > 0) {
          --buffered;
          ++dispatched;
        }
      });
  EXPECT_TRUE(loop.waitFor(5s));  // buffered events are due at once
  EXPECT_TRUE(loop.yield());
  EXPECT_EQ(dispatched, 2);
  EXPECT_FALSE(loop.yield());

  uint64_t three = 3;
  ASSERT_EQ(::write(fd, &three, sizeof three), 8);  // the descriptor turns readable
  EXPECT_TRUE(loop.yield());
  EXPECT_EQ(dispatched, 3);
  EXPECT_TRUE(loop.yield());  // the rest was read into the buffer: pending() brings it
  EXPECT_TRUE(loop.yield());
  EXPECT_FALSE(loop.yield());
  EXPECT_EQ(dispatched, 5);

  // Each wait with events buffered dispatches one without blocking first.
  buffered = kRepeats;
  const auto t0 = Clock::now();
  for (int i = 0; i < kRepeats; ++i) EXPECT_TRUE(loop.waitFor(5s));
  EXPECT_LT(elapsedSince(t0), kAllowed);
  EXPECT_EQ(buffered, 0u);
  loop.unwatch(id);
  ::close(fd);
}

TEST(EventLoopModal, NestedModalLoopsEndInnerFirst) {
  EventLoop& loop = EventLoop::current();
  ModalLoop outer, inner;
  std::vector<std::string> log;
  // The timers start with the inner loop, so a slow start cannot let them fire before it runs.
  Timer endOuter(
      5ms,
      [&] {
        endOuter.reset();
        EXPECT_EQ(loop.modalDepth(), 2);
        log.push_back("end outer");
        outer.end();  // asked while the inner one runs: takes effect once it is back on top
      },
      false);
  Timer endInner(
      40ms,
      [&] {
        endInner.reset();
        log.push_back("end inner");
        inner.end();
      },
      false);
  loop.post([&] {
    endOuter.setEnabled(true);
    endInner.setEnabled(true);
    inner.run();
    log.push_back("inner returned");
  });
  EXPECT_EQ(loop.modalDepth(), 0);
  outer.run();
  log.push_back("outer returned");
  EXPECT_EQ(log, (std::vector<std::string>{"end outer", "end inner", "inner returned", "outer returned"}));
  EXPECT_EQ(loop.modalDepth(), 0);
  EXPECT_FALSE(outer.running());

  // end() before run() ends the next run at once; runUntil stops on its condition.
  outer.end();
  outer.run();
  int ticks = 0;
  Timer t(1ms, [&] { ++ticks; });
  ModalLoop::runUntil([&] { return ticks >= 3; });
  EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace zrv
