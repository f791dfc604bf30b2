// The thread's message queue: the program's own pump, the loop's dispatch of what no pump takes,
// and messages sent between threads.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "platform/AppInfo.h"
#include "tests/window/WindowFixture.h"

namespace zrv::user::testing {
namespace {

using namespace std::chrono_literals;

// A window of the calling thread whose procedure is fn (then the default one).
HWND windowWith(std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> fn) {
  // The static initialiser registers the class once per process, on the first call. Tests call
  // this from worker threads as well, and the language guarantees that one thread runs the
  // initialiser while the others wait for it.
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpszClassName = "ZrvQueueTest";
    wc.lpfnWndProc = defWindowProc();
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  HWND h = CreateWindowExA(0, "ZrvQueueTest", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, 0);
  // Zero from fn means "not handled" and passes the message on to DefWindowProcA, so a handler
  // that must keep the default out has to answer non-zero. fn is copied into the procedure, but
  // whatever it captured by reference must live as long as messages can arrive.
  WNDPROC p = makeWindowProc([fn](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (LRESULT r = fn(hw, m, w, l)) return r;
    return DefWindowProcA(hw, m, w, l);
  });
  // The procedure goes in after creation, so the messages sent while the window is being made
  // never reach fn.
  SetWindowLongA(h, GWL_WNDPROC, p);
  return h;
}

// Lies beyond the offsets the tests send to a Worker, so stopping it cannot be mistaken for a
// test's own message.
constexpr UINT kStop = WM_USER + 100;

// A thread with a window and its own pump, running until kStop reaches the window.
class Worker {
 public:
  // The window has to be made on the new thread, because a window's messages go to the thread that
  // created it. The constructor blocks on the future until the handle is there, so hwnd is usable
  // as soon as the object exists.
  explicit Worker(std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> fn) {
    std::promise<HWND> made;
    auto ready = made.get_future();
    thread_ = std::thread([fn, &made] {
      HWND h = windowWith([fn](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Taken before fn sees it. PostQuitMessage makes GetMessageA return 0, which ends the loop
        // below, and the 1 keeps the default procedure out.
        if (m == kStop) {
          PostQuitMessage(0);
          return 1;
        }
        return fn(hw, m, w, l);
      });
      made.set_value(h);
      MSG m{};
      while (GetMessageA(&m, 0, 0, 0) > 0) DispatchMessageA(&m);
      DestroyWindow(h);
    });
    hwnd = ready.get();
  }
  ~Worker() {
    // The stop message queues behind everything already posted, then join waits for the thread. A
    // handler still blocked at this point would hang the test, so tests release theirs first. They
    // also declare the state a handler captures before the Worker, so that it outlives the thread.
    PostMessageA(hwnd, kStop, 0, 0);
    thread_.join();
  }
  HWND hwnd = 0;

 private:
  std::thread thread_;
};

class Queue : public WindowTest {};

TEST_F(Queue, ThePumpTakesPostedMessagesInOrderThroughItsFilters) {
  std::vector<std::pair<HWND, UINT>> seen;
  // Only WM_USER and above are recorded, which keeps the system's own window messages out of the
  // comparison.
  auto record = [&seen](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m >= WM_USER) seen.emplace_back(h, m);
    return 0;
  };
  HWND a = windowWith(record);
  HWND b = windowWith(record);
  HWND kid = CreateWindowExA(0, "ZrvQueueTest", "", WS_CHILD, 0, 0, 5, 5, a, 0, 0, 0);
  ASSERT_TRUE(a && b && kid);
  // The child shares a's procedure, so what is dispatched to it also lands in seen, under its own
  // handle.
  SetWindowLongA(kid, GWL_WNDPROC, GetWindowLongA(a, GWL_WNDPROC));
  ASSERT_TRUE(PostMessageA(a, WM_USER + 1, 11, 0));
  ASSERT_TRUE(PostMessageA(b, WM_USER + 2, 0, 0));
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 3, 0, 33));
  ASSERT_TRUE(PostMessageA(kid, WM_USER + 4, 0, 0));
  ASSERT_TRUE(PostMessageA(b, WM_USER + 5, 0, 0));
  ASSERT_TRUE(PostMessageA(a, WM_APP + 1, 0, 0));

  MSG m{};
  // Looking leaves the message in place.
  ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.hwnd, a);
  EXPECT_EQ(m.message, WM_USER + 1);
  EXPECT_EQ(m.wParam, 11u);

  // One removal: filter, lo and hi go to PeekMessageA, hwnd and message are what must come out. A
  // range of 0 to 0 lets every message through.
  struct Case {
    HWND filter;
    UINT lo, hi;
    HWND hwnd;
    UINT message;
  };
  // The cases share one queue and each removes its message, so their order matters. Filtering on b
  // takes WM_USER + 2 and leaves b's WM_USER + 5 for the last case; filtering on a gives WM_USER +
  // 1, then the child's WM_USER + 4, both posted before a's WM_APP + 1.
  const Case cases[] = {
      {b, 0, 0, b, WM_USER + 2},                     // one window's messages
      {-1, 0, 0, 0, WM_USER + 3},                    // thread messages only
      {a, 0, 0, a, WM_USER + 1},                     // a window and ...
      {a, 0, 0, kid, WM_USER + 4},                   // ... its children
      {0, WM_APP, WM_APP + 10, a, WM_APP + 1},       // a range skips earlier messages
      {0, 0, 0, b, WM_USER + 5},                     // what is left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(PeekMessageA(&m, c.filter, c.lo, c.hi, PM_REMOVE));
    EXPECT_EQ(m.hwnd, c.hwnd);
    EXPECT_EQ(m.message, c.message);
    DispatchMessageA(&m);
  }
  EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
  std::vector<std::pair<HWND, UINT>> dispatched{{b, WM_USER + 2}, {a, WM_USER + 1}, {kid, WM_USER + 4},
                                                 {a, WM_APP + 1}, {b, WM_USER + 5}};
  EXPECT_EQ(seen, dispatched) << "the thread message is not dispatched to any window";

  // GetMessage takes them in post order, then WM_QUIT once nothing is left.
  for (UINT i = 0; i < 3; ++i) PostMessageA(b, WM_USER + 10 + i, 0, 0);
  // The exit code 7 travels in wParam. GetMessageA returns 0 for WM_QUIT but still fills m, so the
  // checks after the loop can read it.
  PostQuitMessage(7);
  std::vector<UINT> got;
  while (GetMessageA(&m, 0, 0, 0) > 0) got.push_back(m.message);
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 10, WM_USER + 11, WM_USER + 12}));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
  // An error is -1, not 0, which is why the loops here test for > 0 and not for non-zero.
  EXPECT_EQ(GetMessageA(&m, 12345, 0, 0), -1) << "a filter that is no window";
}

TEST_F(Queue, TheLoopDispatchesWhatNoPumpTakesAndThreadMessagesWait) {
  std::vector<UINT> seen;
  HWND a = windowWith([&seen](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m >= WM_USER) seen.push_back(m);
    return 0;
  });
  PostMessageA(a, WM_USER + 1, 0, 0);
  // Posted between two window messages, so the loop has to get past it to reach WM_USER + 3.
  PostThreadMessageA(GetCurrentThreadId(), WM_USER + 2, 0, 0);
  PostMessageA(a, WM_USER + 3, 0, 0);
  pump();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 3}));
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  EXPECT_EQ(m.hwnd, 0);

  // A filtered pump leaves the others; the loop dispatches them once the pump call is over.
  PostMessageA(a, WM_USER + 4, 0, 0);
  PostMessageA(a, WM_USER + 5, 0, 0);
  // Takes the later message out of turn and does not dispatch it, so only WM_USER + 4 is left for
  // the loop to add to seen.
  ASSERT_TRUE(PeekMessageA(&m, 0, WM_USER + 5, WM_USER + 5, PM_REMOVE));
  pump();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 3, WM_USER + 4}));
  EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(Queue, TranslateMessagePostsTheCharacterNext) {
  HWND a = windowWith([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  MSG key{};
  key.hwnd = a;
  key.message = WM_KEYDOWN;
  key.wParam = 'Q';
  // Queued before the translation, so reading WM_CHAR first shows that the character goes ahead of
  // messages already waiting.
  PostMessageA(a, WM_USER + 1, 0, 0);
  EXPECT_TRUE(TranslateMessage(&key));
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(m.wParam, static_cast<WPARAM>('q'));
  // A key release returns true but adds no character: the next message read is the WM_USER + 1
  // from the start.
  key.message = WM_KEYUP;
  EXPECT_TRUE(TranslateMessage(&key)) << "key messages count as translated";
  key.message = WM_USER;
  EXPECT_FALSE(TranslateMessage(&key));
  ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(m.message, WM_USER + 1u);
}

TEST_F(Queue, AFullQueueRefusesPosts) {
  HWND a = windowWith([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  // The bound of 20000 only ends the loop should the queue never refuse; the limit expected is
  // 10000.
  int accepted = 0;
  while (accepted < 20000 && PostMessageA(a, WM_USER, 0, 0)) ++accepted;
  EXPECT_EQ(accepted, 10000);
  // Thread messages share the queue with window messages, so they are refused as well.
  EXPECT_FALSE(PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0));
  pump();
  EXPECT_TRUE(PostMessageA(a, WM_USER, 0, 0)) << "dispatched messages make room";
  EXPECT_FALSE(PostThreadMessageA(0x7FFFFFF0, WM_USER, 0, 0)) << "no such thread";
}

TEST_F(Queue, MessagesFromAnotherThreadKeepTheirOrder) {
  std::vector<WPARAM> seen;
  HWND a = windowWith([&seen](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
    if (m == WM_USER) seen.push_back(w);
    return 0;
  });
  std::thread t([a] {
    for (WPARAM i = 0; i < 200; ++i) PostMessageA(a, WM_USER, i, 0);
  });
  // Joining before the loop runs means all 200 messages are queued before the first is dispatched.
  t.join();
  EventLoop::current().waitForTrue([&] { return seen.size() == 200; }, 10s);
  ASSERT_EQ(seen.size(), 200u);
  for (WPARAM i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(Queue, SendingToAnotherThreadRunsThereAndAnswers) {
  // Atomic because the handler writes it on the worker's thread and the test reads it on this one.
  std::atomic<uint32_t> ranOn{0};
  Worker w([&ranOn](HWND, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m != WM_USER + 1) return 0;
    ranOn = app::threadId();
    EXPECT_TRUE(InSendMessage());
    return static_cast<LRESULT>(wp) + lp;
  });
  EXPECT_FALSE(InSendMessage());
  EXPECT_EQ(SendMessageA(w.hwnd, WM_USER + 1, 40, 2), 42);
  EXPECT_NE(ranOn.load(), 0u);
  EXPECT_NE(ranOn.load(), app::threadId());
  DWORD result = 0;
  // The return value only tells success; the handler's answer, 5 + 5 = 10, comes back through
  // result.
  EXPECT_EQ(SendMessageTimeoutA(w.hwnd, WM_USER + 1, 5, 5, SMTO_NORMAL, 5000, &result), 1);
  EXPECT_EQ(result, 10u);
}

TEST_F(Queue, SendMessageTimeoutGivesUpOnABusyThreadAndWithdrawsTheMessage) {
  std::atomic<bool> release{false};
  std::atomic<int> runs{0};
  std::promise<void> busy;
  auto started = busy.get_future();
  Worker w([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_USER + 1) {
      busy.set_value();
      while (!release) std::this_thread::sleep_for(1ms);  // not waiting on any queue
      return 1;
    }
    if (m == WM_USER + 2) ++runs;
    return 0;
  });
  PostMessageA(w.hwnd, WM_USER + 1, 0, 0);
  // Waits until the handler is really running. Otherwise the worker might still be free to answer
  // the send below within its 50 ms.
  started.wait();
  // Starts at 99 so that the check for 0 proves the failed call wrote to it.
  DWORD result = 99;
  EXPECT_EQ(SendMessageTimeoutA(w.hwnd, WM_USER + 2, 0, 0, SMTO_NORMAL, 50, &result), 0);
  EXPECT_EQ(result, 0u);
  release = true;
  // This send can only be answered after the blocked handler has returned. Had the timed-out
  // message stayed with the worker, it would have had its turn by now and raised runs.
  EXPECT_EQ(SendMessageA(w.hwnd, WM_USER + 3, 0, 0), 0) << "the worker answers again";
  EXPECT_EQ(runs.load(), 0) << "the withdrawn message never ran";
}

TEST_F(Queue, ReplyMessageLetsTheSenderGoOn) {
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  Worker w([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m != WM_USER + 1) return 0;
    EXPECT_TRUE(ReplyMessage(77));
    EXPECT_TRUE(ReplyMessage(78)) << "a second reply changes nothing";
    while (!release) std::this_thread::sleep_for(1ms);
    finished = true;
    return 5;
  });
  EXPECT_FALSE(ReplyMessage(1)) << "not inside a message sent from another thread";
  // Returns 77 while the handler is still looping on release, which finished being false confirms.
  EXPECT_EQ(SendMessageA(w.hwnd, WM_USER + 1, 0, 0), 77);
  EXPECT_FALSE(finished.load());
  // Must come before w is destroyed, since its destructor joins the thread the handler is holding.
  release = true;
}

TEST_F(Queue, ThreadsSendingToEachOtherDoNotDeadlock) {
  // Nested: this thread sends to the worker, whose handler sends back while this thread waits.
  HWND mine = windowWith([](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
    return m == WM_USER + 7 ? static_cast<LRESULT>(w) * 2 : 0;
  });
  std::atomic<HWND> back{mine};
  Worker w([&back](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
    if (m == WM_USER + 1) return SendMessageA(back, WM_USER + 7, wp, 0) + 1;
    return 0;
  });
  // The worker's handler gets 20 * 2 = 40 from this thread's window and adds 1. That works only if
  // a thread waiting in SendMessageA still runs messages sent to it.
  EXPECT_EQ(SendMessageA(w.hwnd, WM_USER + 1, 20, 0), 41);

  // At once: both threads send to each other many times, each while the other one waits.
  std::atomic<int> answered{0};
  Worker peer([&](HWND, UINT m, WPARAM wp, LPARAM) -> LRESULT {
    if (m == WM_USER + 2) {
      for (int i = 0; i < 50; ++i) answered += SendMessageA(mine, WM_USER + 7, 1, 0) == 2 ? 1 : 0;
      return 1;
    }
    return m == WM_USER + 3 ? static_cast<LRESULT>(wp) : 0;
  });
  // Posted, not sent, so nobody waits for the handler: the peer starts its 50 sends while this
  // thread makes its own 50.
  std::thread starter([&] { PostMessageA(peer.hwnd, WM_USER + 2, 0, 0); });
  starter.join();
  int mineAnswered = 0;
  for (int i = 0; i < 50; ++i) mineAnswered += SendMessageA(peer.hwnd, WM_USER + 3, 3, 0) == 3 ? 1 : 0;
  // This thread's sends may finish first. Running the loop lets it answer the rest of the peer's.
  EventLoop::current().waitForTrue([&] { return answered.load() == 50; }, 10s);
  EXPECT_EQ(mineAnswered, 50);
  EXPECT_EQ(answered.load(), 50);
}

TEST_F(Queue, SendingToAThreadThatEndedAnswersZero) {
  HWND gone = 0;
  std::thread t([&gone] {
    // The handler would answer 9, so the zeros below show that it did not run.
    gone = windowWith([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 9; });
  });
  t.join();
  // The window still exists (nobody destroyed it), but its thread and queue are gone.
  DWORD result = 1;
  EXPECT_EQ(SendMessageTimeoutA(gone, WM_USER, 0, 0, SMTO_NORMAL, 1000, &result), 0);
  EXPECT_EQ(SendMessageA(gone, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(gone, WM_USER, 0, 0));
  DestroyWindow(gone);
}

}  // namespace
}  // namespace zrv::user::testing
