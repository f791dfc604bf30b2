// Right sets: BASIC and INHERIT over a catalogue of 300 definitions, and 10,000 lookups by ID,
// beside a plain hash-map model of the same states (the floor a keyed lookup can reach).
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/rights/cls_RSRights.h"

namespace {

using namespace zrv::stavik;
using zrv::make;
using zrv::Ref;
using zrv::Variant;

constexpr int kDefinitions = zrv::benchSize(300);
constexpr int kLookups = zrv::benchSize(10000);

std::string rightId(int i) { return "RIGHT." + std::to_string(i * 7 % kDefinitions); }

Ref<cls_RSRights> catalogue() {
  auto rights = make<cls_RSRights>();
  for (int i = 0; i < kDefinitions; ++i)
    rights->CREATE(rightId(i), "p\\", "n", "", i % 3 - 1, Variant(int32_t{i}));
  return rights;
}

void BM_RightSetsBasic(benchmark::State& state) {
  auto rights = catalogue();
  for (auto _ : state) {
    auto sets = make<cls_RSRightSets>();
    sets->BASIC(rights);
    benchmark::DoNotOptimize(sets->count());
  }
}
BENCHMARK(BM_RightSetsBasic);

void BM_RightSetsInherit(benchmark::State& state) {
  auto child = make<cls_RSRightSets>();
  child->BASIC(catalogue());
  for (auto _ : state) {
    auto parent = make<cls_RSRightSets>();
    for (int i = 0; i < kDefinitions; i += 2) parent->CREATE(rightId(i), 1);
    parent->INHERIT(child);
    parent->ABSOLUTE();
    benchmark::DoNotOptimize(parent->count());
  }
}
BENCHMARK(BM_RightSetsInherit);

void BM_RightSetsItemById(benchmark::State& state) {
  auto sets = make<cls_RSRightSets>();
  sets->BASIC(catalogue());
  std::vector<Variant> keys;
  for (int i = 0; i < kLookups; ++i) keys.emplace_back(rightId(i * 13));
  for (auto _ : state) {
    int32_t sum = 0;
    for (const Variant& k : keys) sum += sets->ITEM(k)->STATE;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RightSetsItemById);

// Lookups by ID in collections of growing size: the time per lookup stays flat when the search
// is not a walk over the entries.
void BM_RightSetsItemByIdScaling(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto sets = make<cls_RSRightSets>();
  for (int i = 0; i < n; ++i) sets->CREATE("SET." + std::to_string(i), i % 2);
  std::vector<Variant> keys;
  for (int i = 0; i < kLookups; ++i) keys.emplace_back("SET." + std::to_string(i * 7919 % n));
  for (auto _ : state) {
    int32_t sum = 0;
    for (const Variant& k : keys) sum += sets->ITEM(k)->STATE;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_RightSetsItemByIdScaling)->Arg(zrv::benchSize(300))->Arg(zrv::benchSize(3000))->Arg(zrv::benchSize(30000));

// The model: the same operations on a hash map of ID to (state, value).
struct ModelSet {
  int32_t state;
  int32_t value;
};

void BM_HashModelBasicInheritLookups(benchmark::State& state) {
  std::vector<std::pair<std::string, ModelSet>> defs;
  for (int i = 0; i < kDefinitions; ++i) defs.push_back({rightId(i), {i % 3 - 1, i}});
  std::vector<std::string> keys;
  for (int i = 0; i < kLookups; ++i) keys.push_back(rightId(i * 13));
  for (auto _ : state) {
    std::unordered_map<std::string, ModelSet> child, parent;
    for (const auto& [id, d] : defs) child.try_emplace(id, d);  // BASIC
    for (int i = 0; i < kDefinitions; i += 2) parent.try_emplace(rightId(i), ModelSet{1, 0});
    for (const auto& [id, c] : child) {  // INHERIT
      auto [it, made] = parent.try_emplace(id, c);
      if (!made && c.state != -1) it->second = c;
    }
    int32_t sum = 0;
    for (const std::string& k : keys) {
      auto it = parent.find(k);
      sum += it == parent.end() ? 0 : it->second.state;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_HashModelBasicInheritLookups);

}  // namespace

BENCHMARK_MAIN();
