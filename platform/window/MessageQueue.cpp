// The message queue of a thread: posting, the program's own pump and messages sent across threads.
#include "platform/window/MessageQueue.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/AppInfo.h"
#include "platform/window/WindowCore.h"

namespace zrv::user {
namespace core {
namespace {

struct QueueRegistry {
  std::mutex mutex;
  std::unordered_map<uint32_t, std::weak_ptr<MessageQueue>> byThread;
};

QueueRegistry& registry() {
  static QueueRegistry* r = new QueueRegistry;
  return *r;
}

void replyTo(SentMessage& s, LRESULT result) {
  {
    std::lock_guard lock(s.sender->mutex);
    if (s.replied) return;
    s.replied = true;
    s.result = result;
  }
  s.sender->wake.notify_all();
}

// The thread's queue lives as long as the thread; when it ends, senders still waiting for it get 0.
struct QueueHolder {
  std::shared_ptr<MessageQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    std::deque<std::shared_ptr<SentMessage>> waiting;
    {
      std::lock_guard lock(queue->mutex);
      queue->closed = true;
      waiting.swap(queue->incoming);
      queue->posted.clear();
      queue->postedSeq.clear();
    }
    for (auto& s : waiting) replyTo(*s, 0);
    QueueRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byThread.find(queue->threadId);
    if (it != r.byThread.end() && it->second.lock() == queue) r.byThread.erase(it);
  }
};

thread_local QueueHolder tQueue;
// The sent messages the thread is running now, innermost last (ReplyMessage answers the last).
thread_local std::vector<SentMessage*> tRunningSends;

DWORD tickNow() {
  return static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(EventLoop::Clock::now().time_since_epoch()).count());
}

bool isThreadFilter(HWND filter) { return filter == -1; }

bool matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
  if (lo || hi) {
    if (m.message < lo || m.message > hi) return false;
  }
  if (filter == 0) return true;
  if (isThreadFilter(filter)) return m.hwnd == 0;
  return m.hwnd == filter || IsChild(filter, m.hwnd);
}

bool rangeAdmits(UINT message, UINT lo, UINT hi) { return (!lo && !hi) || (message >= lo && message <= hi); }

// Takes (or copies) the first posted message that matches.
bool takePosted(MessageQueue& q, MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  // Matching asks about windows (IsChild), so copy the candidates out of the lock first.
  std::vector<std::pair<uint64_t, MSG>> candidates;
  {
    std::lock_guard lock(q.mutex);
    candidates.reserve(q.posted.size());
    for (size_t i = 0; i < q.posted.size(); ++i) candidates.emplace_back(q.postedSeq[i], q.posted[i]);
  }
  for (auto& [seq, m] : candidates) {
    if (!matches(m, filter, lo, hi)) continue;
    if (remove) {
      std::lock_guard lock(q.mutex);
      auto it = std::find(q.postedSeq.begin(), q.postedSeq.end(), seq);
      if (it == q.postedSeq.end()) continue;  // taken meanwhile
      auto at = it - q.postedSeq.begin();
      q.posted.erase(q.posted.begin() + at);
      q.postedSeq.erase(it);
    }
    if (out) *out = m;
    return true;
  }
  return false;
}

// Takes the posted message with a sequence number, if it is still queued.
bool takeBySeq(MessageQueue& q, uint64_t seq, MSG& out) {
  std::lock_guard lock(q.mutex);
  auto it = std::find(q.postedSeq.begin(), q.postedSeq.end(), seq);
  if (it == q.postedSeq.end()) return false;
  auto at = it - q.postedSeq.begin();
  out = q.posted[static_cast<size_t>(at)];
  q.posted.erase(q.posted.begin() + at);
  q.postedSeq.erase(it);
  return true;
}

void dispatchPosted(const MSG& m) {
  if (m.hwnd && window(m.hwnd)) send(m.hwnd, m.message, m.wParam, m.lParam);
}

void drainForLoop();

// The loop's turn for one posted message: dispatched unless a pump of the program looks at the
// queue now (it takes the message itself; the loop tries again once the pump call returns).
void loopTurn(uint64_t seq) {
  MessageQueue& q = currentQueue();
  if (q.pumping) {
    q.loopDeferred = true;
    return;
  }
  MSG m{};
  if (takeBySeq(q, seq, m)) dispatchPosted(m);
}

void drainForLoop() {
  MessageQueue& q = currentQueue();
  for (;;) {
    if (q.pumping) {
      q.loopDeferred = true;
      return;
    }
    MSG m{};
    bool found = false;
    {
      std::lock_guard lock(q.mutex);
      for (size_t i = 0; i < q.posted.size(); ++i) {
        if (q.posted[i].hwnd == 0) continue;  // thread messages wait for a pump
        m = q.posted[i];
        q.posted.erase(q.posted.begin() + static_cast<ptrdiff_t>(i));
        q.postedSeq.erase(q.postedSeq.begin() + static_cast<ptrdiff_t>(i));
        found = true;
        break;
      }
    }
    if (!found) return;
    dispatchPosted(m);
  }
}

// A pump call looks at the queue while it lives; messages the loop skipped meanwhile get their
// turn again after it.
class PumpScope {
 public:
  explicit PumpScope(MessageQueue& q) : q_(q) { ++q_.pumping; }
  ~PumpScope() {
    if (--q_.pumping == 0 && q_.loopDeferred) {
      q_.loopDeferred = false;
      EventLoop::current().post(&drainForLoop);
    }
  }
  PumpScope(const PumpScope&) = delete;
  PumpScope& operator=(const PumpScope&) = delete;

 private:
  MessageQueue& q_;
};

bool postTo(const std::shared_ptr<MessageQueue>& q, HWND hwnd, UINT msg, WPARAM w, LPARAM l, bool front) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = w;
  m.lParam = l;
  m.time = tickNow();
  GetCursorPos(&m.pt);
  uint64_t seq = 0;
  {
    std::lock_guard lock(q->mutex);
    if (q->closed || q->posted.size() >= kMaxPostedMessages) return false;
    seq = q->nextSeq++;
    if (front) {
      q->posted.push_front(m);
      q->postedSeq.push_front(seq);
    } else {
      q->posted.push_back(m);
      q->postedSeq.push_back(seq);
    }
  }
  // Thread messages wait for a pump; a wake-up lets a waiting pump see them.
  if (hwnd == 0) {
    q->loop.wake();
    return true;
  }
  q->loop.post([seq] { loopTurn(seq); });
  return true;
}

void fillQuit(MSG* msg, const MessageQueue& q) {
  if (!msg) return;
  *msg = MSG{};
  msg->message = WM_QUIT;
  msg->wParam = static_cast<WPARAM>(q.quitCode);
  msg->time = tickNow();
  msg->pt = inputState().cursor;
}

char charOfTranslatedKey(UINT vk, bool shift, bool capsLock) {
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + (vk - VK_NUMPAD0));
  // Caps Lock turns the letters only.
  return charOfKey(vk, vk >= 'A' && vk <= 'Z' ? shift != capsLock : shift);
}

// Waits for the answer to a message sent to another thread, running the messages sent to this
// thread meanwhile (unless `block`). False when the deadline passed first.
bool awaitReply(const std::shared_ptr<MessageQueue>& me, const std::shared_ptr<SentMessage>& s, bool block,
                std::optional<EventLoop::Clock::time_point> deadline) {
  std::unique_lock lock(me->mutex);
  for (;;) {
    if (s->replied) return true;
    if (!block && !me->incoming.empty()) {
      lock.unlock();
      runIncomingSends();
      lock.lock();
      continue;
    }
    if (!deadline) {
      me->wake.wait(lock);
    } else if (me->wake.wait_until(lock, *deadline) == std::cv_status::timeout) {
      return s->replied;
    }
  }
}

// Sends to a window of another thread: queued there, run by its thread, answered here.
bool sendAcross(const Window& w, UINT msg, WPARAM wp, LPARAM lp, bool block,
                std::optional<EventLoop::Clock::time_point> deadline, LRESULT* result) {
  auto target = queueOfThread(w.threadId);
  if (!target) return false;
  auto me = currentQueueShared();
  auto s = std::make_shared<SentMessage>();
  s->hwnd = w.handle;
  s->message = msg;
  s->wParam = wp;
  s->lParam = lp;
  s->sender = me;
  {
    std::lock_guard lock(target->mutex);
    if (target->closed) return false;
    target->incoming.push_back(s);
  }
  target->wake.notify_all();  // the owner may itself wait for a reply
  target->loop.post([] { runIncomingSends(); });
  if (awaitReply(me, s, block, deadline)) {
    if (result) *result = s->result;
    return true;
  }
  // Timed out: a message the owner has not begun is withdrawn (its parameters may name what
  // lives only for this call); one it runs now finishes there and its answer is dropped.
  {
    std::lock_guard lock(target->mutex);
    auto& in = target->incoming;
    in.erase(std::remove(in.begin(), in.end(), s), in.end());
  }
  std::lock_guard lock(me->mutex);
  if (s->replied) {
    if (result) *result = s->result;
    return true;
  }
  s->replied = true;  // an answer that comes later is not wanted
  return false;
}

}  // namespace

MessageQueue& currentQueue() { return *currentQueueShared(); }

std::shared_ptr<MessageQueue> currentQueueShared() {
  if (!tQueue.queue) {
    auto q = std::make_shared<MessageQueue>();
    q->threadId = app::threadId();
    q->loop = EventLoop::current().handle();
    QueueRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.byThread[q->threadId] = q;
    tQueue.queue = std::move(q);
  }
  return tQueue.queue;
}

std::shared_ptr<MessageQueue> queueOfThread(uint32_t threadId) {
  QueueRegistry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byThread.find(threadId);
  return it == r.byThread.end() ? nullptr : it->second.lock();
}

bool runIncomingSends() {
  MessageQueue& q = currentQueue();
  bool ran = false;
  for (;;) {
    std::shared_ptr<SentMessage> s;
    {
      std::lock_guard lock(q.mutex);
      if (q.incoming.empty()) break;
      s = q.incoming.front();
      q.incoming.pop_front();
    }
    ran = true;
    tRunningSends.push_back(s.get());
    LRESULT r = 0;
    try {
      if (window(s->hwnd)) r = send(s->hwnd, s->message, s->wParam, s->lParam);
    } catch (...) {
      tRunningSends.pop_back();
      replyTo(*s, 0);
      throw;
    }
    tRunningSends.pop_back();
    replyTo(*s, r);
  }
  return ran;
}

void resetQueue() {
  MessageQueue& q = currentQueue();
  std::lock_guard lock(q.mutex);
  q.posted.clear();
  q.postedSeq.clear();
  q.quitPosted = false;
  q.quitCode = 0;
}

}  // namespace core

using namespace core;

DWORD GetCurrentThreadId() { return app::threadId(); }

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (hwnd == 0) return postTo(currentQueueShared(), 0, msg, w, l, false) ? 1 : 0;
  auto win = window(hwnd);
  if (!win) return 0;
  auto q = queueOfThread(win->threadId);
  if (!q) return 0;
  return postTo(q, hwnd, msg, w, l, false) ? 1 : 0;
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM w, LPARAM l) {
  auto q = queueOfThread(threadId);
  if (!q) return 0;
  return postTo(q, 0, msg, w, l, false) ? 1 : 0;
}

void PostQuitMessage(int exitCode) {
  MessageQueue& q = currentQueue();
  q.quitPosted = true;
  q.quitCode = exitCode;
  EventLoop::current().handle().wake();
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (hwnd && !isThreadFilter(hwnd) && !window(hwnd)) return -1;
  MessageQueue& q = currentQueue();
  EventLoop& loop = EventLoop::current();
  PumpScope pump(q);
  for (;;) {
    runIncomingSends();
    MSG m{};
    if (takePosted(q, &m, hwnd, filterMin, filterMax, true)) {
      if (msg) *msg = m;
      return m.message == WM_QUIT ? 0 : 1;
    }
    if (q.quitPosted && rangeAdmits(WM_QUIT, filterMin, filterMax)) {
      q.quitPosted = false;
      fillQuit(msg, q);
      return 0;
    }
    loop.waitFor(EventLoop::kSlice);
  }
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  MessageQueue& q = currentQueue();
  PumpScope pump(q);
  if (!(remove & PM_NOYIELD)) EventLoop::current().yield();
  runIncomingSends();
  if (takePosted(q, msg, hwnd, filterMin, filterMax, (remove & PM_REMOVE) != 0)) return 1;
  if (q.quitPosted && rangeAdmits(WM_QUIT, filterMin, filterMax)) {
    if (remove & PM_REMOVE) q.quitPosted = false;
    fillQuit(msg, q);
    return 1;
  }
  return 0;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return 0;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return 0;
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    char c = charOfTranslatedKey(msg->wParam, shift, caps);
    if (c && !(ctrl && m == WM_KEYDOWN)) {
      // The character comes next, ahead of what was posted after the key.
      postTo(currentQueueShared(), msg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
             static_cast<unsigned char>(c), msg->lParam, true);
    }
  }
  return 1;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || msg->message == WM_QUIT) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // A timer with a procedure runs it, as the platform does for a posted WM_TIMER.
    auto box = HandleTable::instance().get<ProcBox>(msg->lParam);
    if (box && box->timer) {
      box->timer(msg->hwnd, WM_TIMER, msg->wParam, tickNow());
      return 0;
    }
  }
  if (!msg->hwnd) return 0;
  auto w = window(msg->hwnd);
  if (!w || w->threadId != app::threadId()) return 0;
  return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto win = window(hwnd);
  if (!win) return 0;
  if (win->threadId == app::threadId() || win->threadId == 0) return send(hwnd, msg, w, l);
  LRESULT r = 0;
  sendAcross(*win, msg, w, l, false, std::nullopt, &r);
  return r;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT flags, UINT timeoutMs, DWORD* result) {
  if (result) *result = 0;
  auto win = window(hwnd);
  if (!win) return 0;
  LRESULT r = 0;
  if (win->threadId == app::threadId() || win->threadId == 0) {
    r = send(hwnd, msg, w, l);
  } else {
    auto deadline = EventLoop::Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!sendAcross(*win, msg, w, l, (flags & SMTO_BLOCK) != 0, deadline, &r)) return 0;
  }
  if (result) *result = static_cast<DWORD>(r);
  return 1;
}

BOOL ReplyMessage(LRESULT result) {
  if (tRunningSends.empty()) return 0;
  SentMessage* s = tRunningSends.back();
  replyTo(*s, result);
  return 1;
}

BOOL InSendMessage() { return tRunningSends.empty() ? 0 : 1; }

}  // namespace zrv::user
