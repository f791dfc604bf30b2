// The per-thread message loop; see EventLoop.h for the model.
#include "platform/EventLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "platform/ThreadExit.h"

namespace zrv {

namespace {
constexpr size_t kWakeOwner = static_cast<size_t>(-1);

// Runs a function when the scope ends, also by an exception: the loop's bookkeeping around a
// handler must be restored whatever the handler does.
template <class F>
class OnExit {
 public:
  explicit OnExit(F f) : f_(std::move(f)) {}
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;
  ~OnExit() { f_(); }

 private:
  F f_;
};

template <class Vec>
auto findById(const Vec& v, uint64_t id) {
  auto it = std::lower_bound(v.begin(), v.end(), id, [](const auto& e, uint64_t x) { return e->id < x; });
  return (it != v.end() && (*it)->id == id) ? it : v.end();
}
}  // namespace

// State shared between the loop and the handles other threads hold. The wake descriptor lives as
// long as any handle, so a late post never writes to a descriptor number reused by someone else.
struct LoopHandle::Remote {
  std::mutex mu;
  std::vector<std::function<void()>> work;  // guarded by mu
  bool closed = false;                      // guarded by mu
  std::atomic<bool> pending{false};         // work is non-empty (read without the lock)
  std::atomic<EventLoop*> loop{nullptr};    // set and cleared on the loop's own thread
  int efd = -1;

  Remote() {
    efd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (efd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  Remote(const Remote&) = delete;
  Remote& operator=(const Remote&) = delete;
  ~Remote() { ::close(efd); }

  void signal() const noexcept {
    uint64_t one = 1;
    // EAGAIN means the counter is already huge, i.e. the loop is awake anyway.
    [[maybe_unused]] ssize_t r = ::write(efd, &one, sizeof one);
  }
  void drain() const noexcept {
    uint64_t count;
    [[maybe_unused]] ssize_t r = ::read(efd, &count, sizeof count);
  }
};

bool LoopHandle::post(std::function<void()> work) const {
  if (!remote_) return false;
  {
    std::lock_guard<std::mutex> lock(remote_->mu);
    if (remote_->closed) return false;
    remote_->work.push_back(std::move(work));
    remote_->pending.store(true, std::memory_order_release);
  }
  remote_->signal();
  return true;
}

void LoopHandle::wake() const {
  if (remote_) remote_->signal();
}

bool LoopHandle::alive() const noexcept { return remote_ && remote_->loop.load(std::memory_order_relaxed) != nullptr; }

EventLoop* LoopHandle::loop() const noexcept { return remote_ ? remote_->loop.load(std::memory_order_relaxed) : nullptr; }

struct EventLoop::TimerEntry {
  TimerId id;
  std::chrono::milliseconds interval;
  std::function<void()> tick;
  Clock::time_point due;
  bool enabled;
  bool running = false;
  bool removed = false;
  bool fire = false;  // found due by a pass; runs in that pass or a nested one

  bool active() const noexcept { return enabled && interval.count() > 0 && !removed; }
};

struct EventLoop::WatchEntry {
  WatchId id;
  int fd;
  short events;
  std::function<void(short)> onReady;  // descriptor watch
  std::function<bool()> pending;       // input source
  std::function<void()> dispatch;      // input source
  bool running = false;
  bool removed = false;
  bool pendingNow = false;
};

EventLoop& EventLoop::current() {
  thread_local EventLoop loop;
  return loop;
}

EventLoop::EventLoop() : remote_(std::make_shared<LoopHandle::Remote>()) { remote_->loop = this; }

EventLoop::~EventLoop() {
  // The loop is a table of the thread: the thread's objects go first, while it still runs posts.
  runThreadExit();
  {
    std::lock_guard<std::mutex> lock(remote_->mu);
    remote_->closed = true;
    remote_->work.clear();
  }
  remote_->loop = nullptr;
  // Handlers are destroyed only after the loop is marked gone, so an owner they capture (a Timer,
  // an FdWatch) sees that and leaves the containers alone.
  auto timers = std::move(timers_);
  auto watches = std::move(watches_);
  auto posted = std::move(posted_);
  timers_.clear();
  watches_.clear();
  posted_.clear();
}

bool EventLoop::yield() {
  // The common case inside real work: nothing registered that could be due.
  if (watches_.empty() && posted_.empty() && firesPending_ == 0 && nextDue_ == Clock::time_point::max() &&
      !remote_->pending.load(std::memory_order_relaxed))
    return false;
  return dispatch(Clock::time_point::min(), false);
}

bool EventLoop::waitUntil(Clock::time_point deadline) { return dispatch(deadline, true); }

bool EventLoop::dispatch(Clock::time_point deadline, bool block) {
  bool ran = runWatches(deadline, block);
  ran |= runTimers();
  ran |= runPosted();
  return ran;
}

bool EventLoop::runWatches(Clock::time_point deadline, bool block) {
  if (!block && watches_.empty()) return false;

  pollSet_.clear();
  pollOwner_.clear();
  bool anyPending = false;
  for (size_t i = 0; i < watches_.size(); ++i) {
    WatchEntry& w = *watches_[i];
    w.pendingNow = false;
    if (w.running) continue;  // no re-entry into a handler that yields
    if (w.pending) {
      w.pendingNow = w.pending();
      anyPending |= w.pendingNow;
    }
    pollSet_.push_back(pollfd{w.fd, w.events, 0});
    pollOwner_.push_back(i);
  }

  timespec ts{0, 0};
  if (block) {
    pollSet_.push_back(pollfd{remote_->efd, POLLIN, 0});
    pollOwner_.push_back(kWakeOwner);
    if (!anyPending && posted_.empty() && firesPending_ == 0 && !remote_->pending.load(std::memory_order_relaxed)) {
      const auto now = Clock::now();
      const auto until = std::min({deadline, now + kSlice, nextDue_});
      if (until > now) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now).count();
        ts.tv_sec = static_cast<time_t>(ns / 1000000000);
        ts.tv_nsec = static_cast<long>(ns % 1000000000);
      }
    }
  }
  if (pollSet_.empty()) return false;

  int n = ::ppoll(pollSet_.data(), pollSet_.size(), &ts, nullptr);
  if (n < 0) {
    if (errno != EINTR && errno != EAGAIN) throw std::system_error(errno, std::generic_category(), "poll");
    n = 0;
  }
  if (n == 0 && !anyPending) return false;

  // Read everything back before the first handler runs: a handler may poll again (nested), and
  // may watch or unwatch, which moves the entries.
  std::vector<std::pair<std::shared_ptr<WatchEntry>, short>> ready;
  for (size_t k = 0; k < pollSet_.size(); ++k) {
    const short re = pollSet_[k].revents;
    if (pollOwner_[k] == kWakeOwner) {
      if (re != 0) remote_->drain();
      continue;
    }
    const auto& w = watches_[pollOwner_[k]];
    if (re != 0 || w->pendingNow) ready.emplace_back(w, re);
  }

  bool ran = false;
  for (auto& [w, re] : ready) {
    if (w->removed || w->running) continue;
    w->running = true;
    ran = true;
    const short revents = re;
    WatchEntry* entry = w.get();
    OnExit done([this, entry, revents] {
      entry->running = false;
      // A closed descriptor stays "invalid" for ever; dropping it keeps waits from spinning.
      if ((revents & POLLNVAL) != 0 && !entry->removed) unwatch(entry->id);
    });
    if (w->dispatch)
      w->dispatch();
    else
      w->onReady(revents);
  }
  return ran;
}

void EventLoop::clearFire(TimerEntry& t) noexcept {
  if (t.fire) {
    t.fire = false;
    --firesPending_;
  }
}

bool EventLoop::runTimers() {
  if (firesPending_ == 0) {
    if (nextDue_ == Clock::time_point::max()) return false;
    if (Clock::now() < nextDue_) return false;
  }
  const auto now = Clock::now();

  // First mark every timer that is due and move its next tick on, so a handler that yields lets
  // the nested pass run the other marked timers (and compute the next due time) without waiting
  // for this pass to reach them.
  auto next = Clock::time_point::max();
  for (const auto& tp : timers_) {
    TimerEntry& t = *tp;
    if (!t.active() || t.running) continue;
    if (!t.fire && t.due <= now) {
      t.due += t.interval;
      if (t.due <= now) t.due = now + t.interval;  // fallen behind: no burst of late ticks
      t.fire = true;
      ++firesPending_;
    }
    next = std::min(next, t.due);
  }
  nextDue_ = next;

  bool ran = false;
  TimerId last = 0;
  while (firesPending_ > 0) {
    // By id, not by position: handlers add and remove timers while we walk.
    auto it = std::upper_bound(timers_.begin(), timers_.end(), last,
                               [](TimerId v, const std::shared_ptr<TimerEntry>& e) { return v < e->id; });
    if (it == timers_.end()) break;
    std::shared_ptr<TimerEntry> t = *it;  // keeps the handler alive if it removes its own timer
    last = t->id;
    if (!t->fire) continue;
    clearFire(*t);
    if (!t->active() || t->running) continue;
    t->running = true;
    ran = true;
    TimerEntry* entry = t.get();
    OnExit done([this, entry] {
      entry->running = false;
      if (entry->active()) noteTimerDue(entry->due);
    });
    t->tick();
  }
  return ran;
}

void EventLoop::takeRemote() {
  if (!remote_->pending.load(std::memory_order_acquire)) return;
  // Drain before taking, so a post that races with us leaves the descriptor readable.
  remote_->drain();
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(remote_->mu);
    work.swap(remote_->work);
    remote_->pending.store(false, std::memory_order_relaxed);
  }
  for (auto& w : work) posted_.push_back(Posted{postSeq_++, std::move(w)});
}

bool EventLoop::runPosted() {
  takeRemote();
  if (posted_.empty()) return false;
  // Only what was queued before this pass: work that posts work must not starve the caller.
  const uint64_t limit = postSeq_;
  bool ran = false;
  while (!posted_.empty() && posted_.front().seq < limit) {
    std::function<void()> work = std::move(posted_.front().work);
    posted_.pop_front();
    ran = true;
    work();
  }
  return ran;
}

void EventLoop::post(std::function<void()> work) { posted_.push_back(Posted{postSeq_++, std::move(work)}); }

TimerId EventLoop::addTimer(std::chrono::milliseconds interval, std::function<void()> tick, bool enabled) {
  auto t = std::make_shared<TimerEntry>();
  t->id = nextId_++;
  t->interval = interval;
  t->tick = std::move(tick);
  t->enabled = enabled;
  t->due = Clock::now() + interval;
  if (t->active()) noteTimerDue(t->due);
  timers_.push_back(std::move(t));
  return timers_.back()->id;
}

EventLoop::TimerEntry* EventLoop::findTimer(TimerId id) const {
  auto it = findById(timers_, id);
  return it == timers_.end() ? nullptr : it->get();
}

void EventLoop::setTimerEnabled(TimerId id, bool enabled) {
  TimerEntry* t = findTimer(id);
  if (t == nullptr || t->enabled == enabled) return;
  t->enabled = enabled;
  if (enabled) {
    t->due = Clock::now() + t->interval;
    if (t->active() && !t->running) noteTimerDue(t->due);
  } else {
    clearFire(*t);
  }
}

void EventLoop::setTimerInterval(TimerId id, std::chrono::milliseconds interval) {
  TimerEntry* t = findTimer(id);
  if (t == nullptr) return;
  t->interval = interval;
  t->due = Clock::now() + interval;
  clearFire(*t);
  if (t->active() && !t->running) noteTimerDue(t->due);
}

void EventLoop::removeTimer(TimerId id) {
  auto it = findById(timers_, id);
  if (it == timers_.end()) return;
  (*it)->removed = true;
  clearFire(**it);
  timers_.erase(it);
}

bool EventLoop::timerEnabled(TimerId id) const {
  const TimerEntry* t = findTimer(id);
  return t != nullptr && t->enabled;
}

std::chrono::milliseconds EventLoop::timerInterval(TimerId id) const {
  const TimerEntry* t = findTimer(id);
  return t != nullptr ? t->interval : std::chrono::milliseconds(0);
}

WatchId EventLoop::watchFd(int fd, short events, std::function<void(short)> onReady) {
  auto w = std::make_shared<WatchEntry>();
  w->id = nextId_++;
  w->fd = fd;
  w->events = events;
  w->onReady = std::move(onReady);
  watches_.push_back(std::move(w));
  return watches_.back()->id;
}

WatchId EventLoop::addInputSource(int fd, std::function<bool()> pending, std::function<void()> dispatch) {
  auto w = std::make_shared<WatchEntry>();
  w->id = nextId_++;
  w->fd = fd;
  w->events = POLLIN;
  w->pending = std::move(pending);
  w->dispatch = std::move(dispatch);
  watches_.push_back(std::move(w));
  return watches_.back()->id;
}

void EventLoop::unwatch(WatchId id) {
  auto it = findById(watches_, id);
  if (it == watches_.end()) return;
  (*it)->removed = true;
  watches_.erase(it);
}

// --- owners -------------------------------------------------------------------------------------

Timer::Timer(std::chrono::milliseconds interval, std::function<void()> tick, bool enabled)
    : loop_(EventLoop::current().handle()) {
  id_ = loop_.loop()->addTimer(interval, std::move(tick), enabled);
}

Timer& Timer::operator=(Timer&& o) noexcept {
  if (this != &o) {
    reset();
    loop_ = std::move(o.loop_);
    id_ = o.id_;
    o.loop_ = LoopHandle();
  }
  return *this;
}

void Timer::setEnabled(bool on) {
  if (EventLoop* l = loop_.loop()) l->setTimerEnabled(id_, on);
}

void Timer::setInterval(std::chrono::milliseconds interval) {
  if (EventLoop* l = loop_.loop()) l->setTimerInterval(id_, interval);
}

bool Timer::enabled() const {
  EventLoop* l = loop_.loop();
  return l != nullptr && l->timerEnabled(id_);
}

std::chrono::milliseconds Timer::interval() const {
  EventLoop* l = loop_.loop();
  return l != nullptr ? l->timerInterval(id_) : std::chrono::milliseconds(0);
}

void Timer::reset() noexcept {
  if (EventLoop* l = loop_.loop()) l->removeTimer(id_);
  loop_ = LoopHandle();
}

FdWatch::FdWatch(int fd, short events, std::function<void(short)> onReady) : loop_(EventLoop::current().handle()) {
  id_ = loop_.loop()->watchFd(fd, events, std::move(onReady));
}

FdWatch& FdWatch::operator=(FdWatch&& o) noexcept {
  if (this != &o) {
    reset();
    loop_ = std::move(o.loop_);
    id_ = o.id_;
    o.loop_ = LoopHandle();
  }
  return *this;
}

void FdWatch::reset() noexcept {
  if (EventLoop* l = loop_.loop()) l->unwatch(id_);
  loop_ = LoopHandle();
}

// --- modal loops --------------------------------------------------------------------------------

void ModalLoop::run() {
  if (running_) throw std::logic_error("ModalLoop::run: already running");
  EventLoop& loop = EventLoop::current();
  running_ = true;
  ++loop.modalDepth_;
  OnExit done([this, &loop] {
    --loop.modalDepth_;
    running_ = false;
    ended_ = false;
  });
  while (!ended_) loop.waitUntil(EventLoop::Clock::time_point::max());
}

void ModalLoop::runUntil(const std::function<bool()>& done) {
  EventLoop& loop = EventLoop::current();
  ++loop.modalDepth_;
  OnExit leave([&loop] { --loop.modalDepth_; });
  while (!done()) loop.waitUntil(EventLoop::Clock::time_point::max());
}

}  // namespace zrv
