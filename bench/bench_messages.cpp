// Cost of a message sent to a window of another thread (queued there, run by that thread's pump,
// answered back) against the floor of any such hand-over: two threads playing ping-pong over a
// pair of pipes. Aim: the send within 3x of the pipes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "platform/window/User.h"

namespace {

using namespace zrv::user;

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kStop = WM_USER + 2;

void BM_SendMessageToAnotherThread(benchmark::State& state) {
  std::promise<HWND> made;
  auto ready = made.get_future();
  std::thread owner([&made] {
    WNDCLASSA wc{};
    wc.lpszClassName = "ZrvBenchPing";
    wc.lpfnWndProc = makeWindowProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == kPing) return static_cast<LRESULT>(w) + 1;
      if (m == kStop) {
        PostQuitMessage(0);
        return 0;
      }
      return DefWindowProcA(h, m, w, l);
    });
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "ZrvBenchPing", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, 0);
    made.set_value(h);
    MSG m{};
    while (GetMessageA(&m, 0, 0, 0) > 0) DispatchMessageA(&m);
    DestroyWindow(h);
  });
  HWND h = ready.get();
  WPARAM n = 0;
  for (auto _ : state) {
    n = static_cast<WPARAM>(SendMessageA(h, kPing, n, 0));
    benchmark::DoNotOptimize(n);
  }
  PostMessageA(h, kStop, 0, 0);
  owner.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessageToAnotherThread)->UseRealTime();

// The peer: one byte to the other thread, one byte back.
void BM_PipePingPong(benchmark::State& state) {
  int there[2], back[2];
  if (pipe(there) != 0 || pipe(back) != 0) {
    state.SkipWithError("pipe");
    return;
  }
  std::thread other([&] {
    char c;
    while (read(there[0], &c, 1) == 1 && c != 'q') {
      ++c;
      if (write(back[1], &c, 1) != 1) break;
    }
  });
  char c = 'a';
  for (auto _ : state) {
    c = 'a';
    if (write(there[1], &c, 1) != 1 || read(back[0], &c, 1) != 1) state.SkipWithError("pipe");
    benchmark::DoNotOptimize(c);
  }
  c = 'q';
  if (write(there[1], &c, 1) != 1) state.SkipWithError("pipe");
  other.join();
  for (int fd : {there[0], there[1], back[0], back[1]}) close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PipePingPong)->UseRealTime();

}  // namespace
