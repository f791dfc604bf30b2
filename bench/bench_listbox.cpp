// Filling a sorted list box with 20,000 entries: through ListBox.AddItem on a loaded form (what
// program code does), through the entry store alone, and, as the peer, the plain sorted array
// that a list without chunks would be (std::vector, binary search, insert), with the same order.
// Entries arrive shuffled (each insert lands somewhere inside) and already in order (each lands
// at the end).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListItems.h"
#include "platform/window/User.h"

namespace {

using zrv::forms::compareListText;

constexpr int kCount = zrv::benchSize(20000);

std::vector<std::string> entries(bool shuffled) {
  std::vector<std::string> v;
  v.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s entry %06d", (i % 3 == 0) ? "Customer" : "customer", i);
    v.emplace_back(name);
  }
  if (shuffled) std::shuffle(v.begin(), v.end(), std::mt19937(42));
  return v;
}

constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmBench
  Begin ListBox lstBench
    Width = 3000
    Height = 3000
    Sorted = True
  End
End
)";

void BM_ListBoxAddItem(benchmark::State& state) {
  const std::vector<std::string> items = entries(state.range(0) != 0);
  zrv::user::resetForTests();
  for (auto _ : state) {
    state.PauseTiming();
    auto form = zrv::make<zrv::forms::Form>(std::string_view(kDesign));
    auto& list = form->control<zrv::forms::ListBox>("lstBench");
    state.ResumeTiming();
    for (const std::string& s : items) list.AddItem(s, zrv::Variant::missing());
    benchmark::DoNotOptimize(list.ListCount());
    state.PauseTiming();
    form->unloadForm();
    form.reset();
    zrv::user::resetForTests();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ListBoxAddItem)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ListItemsInsert(benchmark::State& state) {
  const std::vector<std::string> items = entries(state.range(0) != 0);
  for (auto _ : state) {
    zrv::forms::ListItems list;
    list.setSorted(true);
    for (const std::string& s : items) list.insert(s);
    benchmark::DoNotOptimize(list.count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ListItemsInsert)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The peer: one contiguous sorted array of entries.
struct PlainEntry {
  std::string text;
  int32_t data = 0;
};

void BM_PlainVectorInsert(benchmark::State& state) {
  const std::vector<std::string> items = entries(state.range(0) != 0);
  for (auto _ : state) {
    std::vector<PlainEntry> list;
    for (const std::string& s : items) {
      const auto at = std::upper_bound(list.begin(), list.end(), s, [](const std::string& t, const PlainEntry& e) {
        return compareListText(t, e.text) < 0;
      });
      list.insert(at, PlainEntry{s, 0});
    }
    benchmark::DoNotOptimize(list.size());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVectorInsert)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
