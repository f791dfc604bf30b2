// Cost of handler objects on a subclassed window: a message sent through three cls_APIHandler
// objects watching it (the shared procedure reads the window's properties and raises each
// handler's PROCESS event), against three plain subclassing procedures chained with
// CallWindowProc on the same kind of window.
#include <benchmark/benchmark.h>

#include <vector>

#include "classlib/system/cls_APIHandler.h"
#include "platform/window/User.h"

namespace {

using namespace zrv::user;

HWND benchWindow() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpszClassName = "ZrvBenchSubclass";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "ZrvBenchSubclass", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, 0);
}

void BM_SendThroughThreeHandlerObjects(benchmark::State& state) {
  using namespace zrv::stavik;
  HWND h = benchWindow();
  std::vector<zrv::Ref<cls_APIHandler>> handlers;
  for (int i = 0; i < 3; ++i) {
    auto handler = zrv::make<cls_APIHandler>();
    handler->letMODE(i == 0 ? ID_MsgHandler_Pre : ID_MsgHandler_Replace);
    handler->Processing.connect([](int32_t& pcResult, int32_t, int32_t, int32_t w, int32_t) { pcResult = w + 1; });
    handler->add(h, WM_USER);
    handlers.push_back(handler);
  }
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(h, WM_USER, 0, 0));
  handlers.clear();
  DestroyWindow(h);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendThroughThreeHandlerObjects);

// The peer: three procedures installed with SetWindowLong, each passing the message on.
void BM_SendThroughThreePlainSubclassers(benchmark::State& state) {
  HWND h = benchWindow();
  WNDPROC prev[3] = {};
  WNDPROC procs[3] = {};
  for (int i = 0; i < 3; ++i) {
    procs[i] = makeWindowProc([&prev, i](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT {
      return CallWindowProcA(prev[i], w, m, m == WM_USER ? a + 1 : a, b);
    });
    prev[i] = SetWindowLongA(h, GWL_WNDPROC, procs[i]);
  }
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(h, WM_USER, 0, 0));
  DestroyWindow(h);
  for (WNDPROC p : procs) releaseProc(p);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendThroughThreePlainSubclassers);

}  // namespace
