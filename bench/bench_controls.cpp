// The control library's hot paths beside plain code doing the same work. The colour procedures
// run for every shade of every redraw of every control: translation (a system colour found in the
// per-thread cache), split, blend and lighten, each per call beside inline integer code on a plain
// RGB value (aim: within 1.5 times). Redraw coalescing: 1,000 controls each asking for a redraw
// ten times before one pass of the library's event queue, beside a vector of pending controls with
// a seen-set doing the same (aim: within 2 times).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/foundation/ControlContract.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_GlobalExtern.h"

using namespace zrv;
using namespace zrv::kavrin;

namespace {

// System colours of the kind controls use: button face, shadow, text, highlight, window.
constexpr int32_t kSystem[] = {static_cast<int32_t>(0x8000000Fu), static_cast<int32_t>(0x80000010u),
                               static_cast<int32_t>(0x80000012u), static_cast<int32_t>(0x80000016u),
                               static_cast<int32_t>(0x80000005u)};
constexpr int32_t kPlainTable[] = {0xC0C0C0, 0x808080, 0x000000, 0xFFFFFF, 0xFFFFFF};

void BM_TranslateSystemColor(benchmark::State& state) {
  for (int32_t c : kSystem) mdl_Colors::hTranslateSystemColor(c);  // warm the cache
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mdl_Colors::hTranslateSystemColor(kSystem[i]));
    i = (i + 1) % 5;
  }
  state.counters["cached"] = mdl_Colors::translatedSystemColors();
}
BENCHMARK(BM_TranslateSystemColor);

void BM_TranslatePlain(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    const int32_t c = kSystem[i];
    benchmark::DoNotOptimize(c >= 0 ? c : kPlainTable[i]);
    i = (i + 1) % 5;
  }
}
BENCHMARK(BM_TranslatePlain);

void BM_SplitColor(benchmark::State& state) {
  int32_t c = 0x102030;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mdl_Colors::hSplitColor(c));
    c = (c + 0x010203) & 0xFFFFFF;
  }
}
BENCHMARK(BM_SplitColor);

void BM_SplitPlain(benchmark::State& state) {
  int32_t c = 0x102030;
  for (auto _ : state) {
    typRGB r{c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
    benchmark::DoNotOptimize(r);
    c = (c + 0x010203) & 0xFFFFFF;
  }
}
BENCHMARK(BM_SplitPlain);

void BM_BlendColors(benchmark::State& state) {
  int32_t w = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mdl_Colors::hBlendColors(0x102030, w, 0xF0E0D0));
    w = (w + 7) & 255;
  }
}
BENCHMARK(BM_BlendColors);

void BM_BlendPlain(benchmark::State& state) {
  int32_t w = 0;
  for (auto _ : state) {
    const int32_t a = 0x102030, b = 0xF0E0D0;
    auto ch = [w](int32_t x, int32_t y) { return static_cast<int32_t>(std::nearbyint((y * w + x * (256 - w)) / 256.0)); };
    typRGB r{ch(a & 0xFF, b & 0xFF), ch((a >> 8) & 0xFF, (b >> 8) & 0xFF), ch(a >> 16, b >> 16)};
    benchmark::DoNotOptimize(r);
    w = (w + 7) & 255;
  }
}
BENCHMARK(BM_BlendPlain);

void BM_Lighten(benchmark::State& state) {
  int32_t c = 0x102030;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mdl_Colors::hLighten(c, 20));
    c = (c + 0x010203) & 0xFFFFFF;
  }
}
BENCHMARK(BM_Lighten);

void BM_LightenPlain(benchmark::State& state) {
  int32_t c = 0x102030;
  for (auto _ : state) {
    auto ch = [](int32_t x) {
      const int32_t v = static_cast<int32_t>(std::nearbyint(x > 0 ? x * 1.2 : 51.0 + x));
      return v > 255 ? 255 : v;
    };
    benchmark::DoNotOptimize(ch(c & 0xFF) + 256 * ch((c >> 8) & 0xFF) + 65536 * ch(c >> 16));
    c = (c + 0x010203) & 0xFFFFFF;
  }
}
BENCHMARK(BM_LightenPlain);

// A control of the library without a window yet: every redraw it is asked for goes to the queue.
class ctlBench : public ControlContract {
  ZRV_OBJECT(ctlBench)
 public:
  ctlBench() : ControlContract("ctl_Bench") {}
  int paints = 0;
};

// The same amount of work done by hand: a vector of pending controls and a set of those seen.
struct PlainControl {
  virtual ~PlainControl() = default;
  virtual void redraw() { ++paints; }
  int paints = 0;
};

const int kControls = benchSize(1000, 40);

void BM_RedrawRequestsThroughTheQueue(benchmark::State& state) {
  std::vector<Ref<ctlBench>> controls;
  for (int i = 0; i < kControls; ++i) controls.push_back(make<ctlBench>());
  Ref<stavik::cls_SharedEvents> queue = mdl_GlobalExtern::hSharedEvents();
  for (auto _ : state) {
    for (int round = 0; round < 10; ++round)
      for (const auto& c : controls) c->redraw();
    queue->PROCESS();  // each control, still without a window, asks again for the next pass
  }
  state.SetItemsProcessed(state.iterations() * kControls * 10);
  for (const auto& c : controls) queue->REMOVEITEM(c);
}
BENCHMARK(BM_RedrawRequestsThroughTheQueue);

void BM_RedrawRequestsSeenSet(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainControl>> controls;
  for (int i = 0; i < kControls; ++i) controls.push_back(std::make_unique<PlainControl>());
  std::vector<PlainControl*> pending;
  std::unordered_set<const PlainControl*> seen;
  for (auto _ : state) {
    for (int round = 0; round < 10; ++round)
      for (const auto& c : controls)
        if (seen.insert(c.get()).second) pending.push_back(c.get());
    for (PlainControl* c : pending) c->redraw();
    pending.clear();
    seen.clear();
  }
  benchmark::DoNotOptimize(controls.front()->paints);
  state.SetItemsProcessed(state.iterations() * kControls * 10);
}
BENCHMARK(BM_RedrawRequestsSeenSet);

}  // namespace

ZRV_CLASS(ctlBench, "ZRV_KavrinBench", ClassKind::NotCreatable, "") { forms::declareUserControlMembers(c); }
