// The progress window's PROCESS_SET_CUR on a shown window with its abort command (the bar's value
// set and the thread's loop run once per call), beside plain code that fills the same bar
// rectangle in a memory bitmap and runs the loop once per call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_Percent.h"
#include "dialogs/common/frm_DialogProcess.h"
#include "platform/EventLoop.h"

using namespace zrv;

namespace {

const int64_t kCalls = benchSize<int64_t>(100000, 100);

void BM_ProgressSetCur(benchmark::State& state) {
  auto f = make<gorvan::frm_DialogProcess>();
  f->CONNECT()->DIALOG()->FLAGS = -1;
  f->SHOW(Variant::missing(), Variant::missing());
  f->PROCESS_SET_RANGE(0, 1000);
  for (auto _ : state) {
    for (int64_t i = 0; i < kCalls; ++i) f->PROCESS_SET_CUR(static_cast<int32_t>(i % 1000));
  }
  benchmark::DoNotOptimize(f->bar().ValueCur());
  f->PROCESS_END();
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_ProgressSetCur)->Unit(benchmark::kMillisecond);

// The same bar (4095 x 375 twips: 273 x 25 pixels) as a memory bitmap: the filled share drawn in
// the bar colour and the rest in white, then one turn of the loop.
void BM_PlainBarFill(benchmark::State& state) {
  constexpr int kWidth = 273, kHeight = 25;
  std::vector<uint32_t> bitmap(static_cast<size_t>(kWidth * kHeight));
  for (auto _ : state) {
    for (int64_t i = 0; i < kCalls; ++i) {
      const int filled = static_cast<int>((i % 1000) * kWidth / 1000);
      for (int y = 0; y < kHeight; ++y) {
        uint32_t* row = bitmap.data() + static_cast<size_t>(y * kWidth);
        for (int x = 0; x < kWidth; ++x) row[x] = x < filled ? 0x00B19A83u : 0x00FFFFFFu;
      }
      EventLoop::current().yield();
    }
    benchmark::DoNotOptimize(bitmap.data());
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_PlainBarFill)->Unit(benchmark::kMillisecond);

}  // namespace
