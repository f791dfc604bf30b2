// Cost of the window layer on the paths components hit most: a message sent through a window
// whose procedure has been replaced by three subclassers in turn (each hands the message on with
// CallWindowProc), against the same three handlers called as plain C++ functions.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/window/User.h"
#include "platform/window/WindowCore.h"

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

// Composing the screen: 50 overlapping framed windows of 400x300 on a 1920x1080 screen, the whole
// screen composed again from the windows' frame buffers (desktop colour, then each window).
void BM_ComposeFiftyWindows(benchmark::State& state) {
  MonitorLayout m;
  m.bounds = RECT{0, 0, 1920, 1080};
  m.work = m.bounds;
  setMonitorLayout({m});
  WNDCLASSA wc{};
  wc.lpszClassName = "ZrvBenchPaint";
  wc.hbrBackground = COLOR_WINDOW + 1;
  RegisterClassA(&wc);
  std::vector<HWND> windows;
  for (int i = 0; i < 50; ++i) {
    windows.push_back(CreateWindowExA(0, "ZrvBenchPaint", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, (i * 61) % 1520,
                                      (i * 37) % 780, 400, 300, 0, 0, 0, 0));
  }
  while (zrv::EventLoop::current().yield()) {
  }
  for (auto _ : state) {
    zrv::user::core::screenChanged(RECT{0, 0, 1920, 1080});
    HDC dc = GetDC(0);
    benchmark::DoNotOptimize(dc);
    ReleaseDC(0, dc);
  }
  for (HWND h : windows) DestroyWindow(h);
  setMonitorLayout({});
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_ComposeFiftyWindows)->Unit(benchmark::kMillisecond);

// The peer: the same screen filled and the same 50 blocks copied row by row with memcpy, no
// clipping or shapes (the floor any composition pays).
void BM_PlainCopyFiftyBlocks(benchmark::State& state) {
  std::vector<uint32_t> screen(1920 * 1080);
  std::vector<std::vector<uint32_t>> blocks(50, std::vector<uint32_t>(400 * 300, 0x00FFFFFFu));
  for (auto _ : state) {
    std::fill(screen.begin(), screen.end(), 0x00808000u);
    for (int i = 0; i < 50; ++i) {
      int x = (i * 61) % 1520, y = (i * 37) % 780;
      for (int r = 0; r < 300; ++r) {
        std::memcpy(&screen[static_cast<size_t>(y + r) * 1920 + static_cast<size_t>(x)], &blocks[static_cast<size_t>(i)][static_cast<size_t>(r) * 400],
                    400 * sizeof(uint32_t));
      }
    }
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_PlainCopyFiftyBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
