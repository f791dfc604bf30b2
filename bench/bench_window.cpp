// Cost of the window layer on the paths components hit most: a message sent through a window
// whose procedure has been replaced by three subclassers in turn (each hands the message on with
// CallWindowProc), against the same three handlers called as plain C++ functions.
#include <benchmark/benchmark.h>

#include <functional>

#include "platform/window/User.h"

namespace {

using namespace zrv::user;

void BM_SendThroughThreeSubclassers(benchmark::State& state) {
  WNDCLASSA wc{};
  wc.lpszClassName = "ZrvBenchWindow";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "ZrvBenchWindow", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, 0);
  WNDPROC prev[3] = {};
  WNDPROC procs[3] = {};
  for (int i = 0; i < 3; ++i) {
    procs[i] = makeWindowProc([&prev, i](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT {
      if (m == WM_USER) return CallWindowProcA(prev[i], w, m, a + 1, b);
      return CallWindowProcA(prev[i], w, m, a, b);
    });
    prev[i] = SetWindowLongA(h, GWL_WNDPROC, procs[i]);
  }
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(h, WM_USER, 0, 0));
  DestroyWindow(h);
  for (WNDPROC p : procs) releaseProc(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendThroughThreeSubclassers);

// The peer: three std::function handlers that call each other directly, no handles in between.
void BM_ThreeChainedFunctions(benchmark::State& state) {
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> f[4];
  f[0] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  for (int i = 1; i < 4; ++i) {
    f[i] = [&f, i](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT { return f[i - 1](w, m, a + 1, b); };
  }
  for (auto _ : state) benchmark::DoNotOptimize(f[3](1, WM_USER, 0, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThreeChainedFunctions);

}  // namespace
