// What the text cursor costs a thread that waits for input: the loop's idle waits with a hidden
// caret (no timer, so no wake-ups) beside the same waits with a blinking one, a loop turn with a
// hidden caret beside a turn without any, and one blink (inverting the caret on the window's
// pixels).
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/EventLoop.h"
#include "platform/window/Caret.h"
#include "platform/window/User.h"

namespace {

using namespace zrv::user;

HWND caretWindow() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpszClassName = "ZrvBenchCaret";
    wc.hbrBackground = COLOR_WINDOW + 1;
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  HWND h = CreateWindowExA(0, "ZrvBenchCaret", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, 0);
  UpdateWindow(h);
  CreateCaret(h, 0, 1, 13);
  SetCaretPos(10, 10);
  return h;
}

// Idle waits of 20 ms: "wakeups" counts the waits in which a handler ran (the blink timer); with
// the caret hidden it stays at 0.
void BM_IdleWaitWithCaret(benchmark::State& state) {
  const bool shown = state.range(0) != 0;
  SetCaretBlinkTime(10);
  HWND h = caretWindow();
  if (shown) ShowCaret(h);
  zrv::EventLoop& loop = zrv::EventLoop::current();
  for (int i = 0; i < 5; ++i) loop.yield();  // the window's first paint
  int64_t wakeups = 0;
  for (auto _ : state) wakeups += loop.waitFor(std::chrono::milliseconds(20)) ? 1 : 0;
  state.counters["wakeups"] = benchmark::Counter(static_cast<double>(wakeups), benchmark::Counter::kAvgIterations);
  state.SetLabel(shown ? "blinking" : "hidden");
  DestroyWindow(h);
  SetCaretBlinkTime(530);
}
BENCHMARK(BM_IdleWaitWithCaret)->Arg(0)->Arg(1)->Iterations(25)->Unit(benchmark::kMillisecond);

// One loop turn (DoEvents) with a hidden caret, and the peer without any caret.
void BM_LoopTurnWithHiddenCaret(benchmark::State& state) {
  const bool withCaret = state.range(0) != 0;
  HWND h = withCaret ? caretWindow() : 0;
  if (withCaret) HideCaret(h);
  zrv::EventLoop& loop = zrv::EventLoop::current();
  loop.yield();
  for (auto _ : state) benchmark::DoNotOptimize(loop.yield());
  state.SetLabel(withCaret ? "hidden caret" : "no caret");
  if (h != 0) DestroyWindow(h);
}
BENCHMARK(BM_LoopTurnWithHiddenCaret)->Arg(1)->Arg(0);

// One blink: the caret inverted on (or off) the window's pixels.
void BM_BlinkStep(benchmark::State& state) {
  caret::setStepped(true);
  HWND h = caretWindow();
  ShowCaret(h);
  for (auto _ : state) caret::step();
  DestroyWindow(h);
  caret::setStepped(false);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlinkStep);

}  // namespace
