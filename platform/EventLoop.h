// The message loop of a thread: timers, file-descriptor readiness, posted work and input sources.
//
// Components written for the original platform never own a thread. They run on their caller's
// thread and keep it responsive in two ways: inside long work they "yield" once per item (a folder
// listing yields once per folder), and whenever they wait for something (a time-out, a socket, a
// transfer, a child program) they loop on "wait for events until a deadline". So each thread has
// one loop (EventLoop::current()), created on first use, and the loop has exactly these two entry
// points:
//
//   yield()       runs what is due right now and returns at once; it never blocks. With nothing
//                 pending it costs a few branches (plus one poll(0) system call when descriptors
//                 are watched), so calling it per item of real work is fine.
//   waitUntil()   blocks in poll for at most one slice (at most 10 ms, shorter when a timer falls
//                 due or the deadline comes first), then runs what became due. Callers loop on it
//                 with their own condition (waitUntilTrue), so no wait spins a core and a waiting
//                 component still sees its timers and sockets.
//
// Modal windows run a second loop inside the first (ModalLoop); the inner one always ends first,
// because it is simply further down the same stack.
//
// Re-entry: a handler may yield or wait, which runs other handlers nested inside it. A timer,
// watch or input source is never run again while its own handler is still running (a nested yield
// skips it), so a handler that yields cannot recurse into itself without bound; it runs again once
// it has returned. Everything else may nest freely.
//
// Exceptions thrown by a handler leave the loop consistent (the handler counts as finished, work
// not yet run stays queued) and propagate to the caller of yield/wait/run.
//
// Not for: high-rate I/O multiplexing (the descriptor set is rebuilt per poll; it is meant for the
// handful of sockets and pipes a desktop component holds) or precise timing (timers are as exact
// as poll and the caller's yield rate allow).
#pragma once

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace zrv {

using TimerId = uint64_t;
using WatchId = uint64_t;

class EventLoop;

// A copyable, thread-safe handle to a loop, for threads (and libraries running their own threads)
// that need to hand work to it. Using a handle after its loop's thread ended is harmless.
class LoopHandle {
 public:
  LoopHandle() = default;
  // Queues work for a later yield of the loop's thread and wakes a blocked wait. Returns false
  // when the loop no longer exists (the work is dropped).
  bool post(std::function<void()> work) const;
  // Wakes a blocked wait of the loop without queueing work.
  void wake() const;
  // Whether the loop still exists. Only meaningful on the loop's own thread (elsewhere the answer
  // may be outdated at once).
  bool alive() const noexcept;
  explicit operator bool() const noexcept { return static_cast<bool>(remote_); }

 private:
  friend class EventLoop;
  friend class Timer;
  friend class FdWatch;
  struct Remote;
  explicit LoopHandle(std::shared_ptr<Remote> r) : remote_(std::move(r)) {}
  EventLoop* loop() const noexcept;  // nullptr once the loop is gone
  std::shared_ptr<Remote> remote_;
};

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;

  // The longest a single wait blocks before it returns to its caller.
  static constexpr std::chrono::milliseconds kSlice{10};

  // The loop of the calling thread, created on first use.
  static EventLoop& current();

  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;
  ~EventLoop();

  // Runs what is due now (ready descriptors and input sources, expired timers, posted work) and
  // returns; never blocks. Returns whether any handler ran.
  bool yield();

  // Blocks for at most one slice (and not past the deadline, nor past the next timer), then runs
  // what is due. Returns whether any handler ran. A deadline in the past acts like yield().
  bool waitUntil(Clock::time_point deadline);
  bool waitFor(std::chrono::milliseconds maxWait) { return waitUntil(Clock::now() + maxWait); }

  // Loops on waitUntil until the predicate holds (true) or the deadline passes (false; the
  // predicate is asked once more at the deadline).
  template <class Pred>
  bool waitUntilTrue(Pred&& done, Clock::time_point deadline) {
    for (;;) {
      if (done()) return true;
      if (Clock::now() >= deadline) return false;
      waitUntil(deadline);
    }
  }
  template <class Pred>
  bool waitForTrue(Pred&& done, std::chrono::milliseconds maxWait) {
    return waitUntilTrue(std::forward<Pred>(done), Clock::now() + maxWait);
  }

  // Queues work for a yield or wait that starts after this call (never the pass already running,
  // so work that posts work cannot starve its caller), first in first out. Loop thread only; other
  // threads use handle().post().
  void post(std::function<void()> work);
  LoopHandle handle() const { return LoopHandle(remote_); }

  // Timers. A timer ticks every interval while enabled; an interval of zero or less keeps it from
  // ticking (as the platform's timer control does). Enabling a disabled timer or changing the
  // interval starts the count afresh. A tick that falls behind is not made up: the next one comes
  // one interval later. All calls accept ids that were already removed and then do nothing, so a
  // handler may remove or change its own timer.
  TimerId addTimer(std::chrono::milliseconds interval, std::function<void()> tick, bool enabled = true);
  void setTimerEnabled(TimerId id, bool enabled);
  void setTimerInterval(TimerId id, std::chrono::milliseconds interval);
  void removeTimer(TimerId id);
  bool timerEnabled(TimerId id) const;
  std::chrono::milliseconds timerInterval(TimerId id) const;

  // Descriptor watches: the callback gets poll's revents whenever the descriptor is ready for one
  // of the events (level-triggered, so a callback must consume the readiness or unwatch; POLLHUP
  // and POLLERR keep being reported until it does). A descriptor closed while watched is reported
  // once with POLLNVAL and then dropped. unwatch may be called from inside the callback.
  WatchId watchFd(int fd, short events, std::function<void(short revents)> onReady);
  void unwatch(WatchId id);

  // Input sources (a window system connection): dispatch runs when the descriptor is readable or
  // when pending() says events are already buffered in user space (pending() is asked before each
  // poll and must only look, not change the loop). Removed with unwatch().
  WatchId addInputSource(int fd, std::function<bool()> pending, std::function<void()> dispatch);

  // Number of ModalLoops currently running on this loop.
  int modalDepth() const noexcept { return modalDepth_; }

 private:
  friend class ModalLoop;
  struct TimerEntry;
  struct WatchEntry;

  EventLoop();
  bool dispatch(Clock::time_point deadline, bool block);
  bool runWatches(Clock::time_point deadline, bool block);
  bool runTimers();
  bool runPosted();
  void takeRemote();
  void noteTimerDue(Clock::time_point due) noexcept {
    if (due < nextDue_) nextDue_ = due;
  }
  TimerEntry* findTimer(TimerId id) const;
  void clearFire(TimerEntry& t) noexcept;

  std::vector<std::shared_ptr<TimerEntry>> timers_;  // ascending id
  // No enabled timer that is not running falls due before this (a lower bound; may be early).
  Clock::time_point nextDue_ = Clock::time_point::max();
  size_t firesPending_ = 0;  // timers found due by a pass and not yet run
  std::vector<std::shared_ptr<WatchEntry>> watches_;  // ascending id
  struct Posted {
    uint64_t seq;
    std::function<void()> work;
  };
  std::deque<Posted> posted_;
  uint64_t postSeq_ = 0;
  std::shared_ptr<LoopHandle::Remote> remote_;
  // Scratch of one poll, read back before any handler runs (a nested poll reuses them).
  std::vector<pollfd> pollSet_;
  std::vector<size_t> pollOwner_;  // index into watches_, or npos for the wake descriptor
  uint64_t nextId_ = 1;
  int modalDepth_ = 0;
};

// A timer owned by an object (a form, a control): removed when the owner goes. Bound to the loop
// of the thread that created it; harmless when it outlives that loop (it then does nothing).
class Timer {
 public:
  Timer() = default;
  Timer(std::chrono::milliseconds interval, std::function<void()> tick, bool enabled = true);
  Timer(Timer&& o) noexcept : loop_(std::move(o.loop_)), id_(o.id_) { o.loop_ = LoopHandle(); }
  Timer& operator=(Timer&& o) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { reset(); }

  void setEnabled(bool on);
  void setInterval(std::chrono::milliseconds interval);
  bool enabled() const;
  std::chrono::milliseconds interval() const;
  // Removes the timer now (also from inside its own tick).
  void reset() noexcept;
  explicit operator bool() const noexcept { return static_cast<bool>(loop_); }

 private:
  LoopHandle loop_;
  TimerId id_ = 0;
};

// A descriptor watch owned by an object (a socket): unwatched when the owner goes.
class FdWatch {
 public:
  FdWatch() = default;
  FdWatch(int fd, short events, std::function<void(short revents)> onReady);
  FdWatch(FdWatch&& o) noexcept : loop_(std::move(o.loop_)), id_(o.id_) { o.loop_ = LoopHandle(); }
  FdWatch& operator=(FdWatch&& o) noexcept;
  FdWatch(const FdWatch&) = delete;
  FdWatch& operator=(const FdWatch&) = delete;
  ~FdWatch() { reset(); }
  void reset() noexcept;
  explicit operator bool() const noexcept { return static_cast<bool>(loop_); }

 private:
  LoopHandle loop_;
  WatchId id_ = 0;
};

// A nested loop that runs until ended: what a modal window runs while it is shown. end() may be
// called from any handler (also before run() or from inside a deeper modal loop, which then
// finishes first). run() may be called again after it returned; end() applies to the current or
// next run only.
class ModalLoop {
 public:
  ModalLoop() = default;
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  void run();
  void end() noexcept { ended_ = true; }
  bool running() const noexcept { return running_; }

  // Runs a modal loop until done() holds.
  static void runUntil(const std::function<bool()>& done);

 private:
  bool ended_ = false;
  bool running_ = false;
};

}  // namespace zrv
