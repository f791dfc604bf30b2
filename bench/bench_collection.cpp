// cls_Collection on 100,000 texts: adds under the unique rule (each one a membership test) and
// EXISTS for present and absent texts, plus the rule-8 list that every package read builds.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/strings/cls_StringParse.h"
#include "classlib/data/cls_Collection.h"

namespace {

using zrv::stavik::cls_Collection;

constexpr int kCount = zrv::benchSize(100000);
// This must not exceed kCount, since the sorted benchmark takes its entries from the front of
// texts().
constexpr int kSortedCount = zrv::benchSize(10000);

// The list is built at the first call and shared afterwards. At 100,000 entries 7919 has no factor
// in common with the count, so i * 7919 % kCount gives every number once in scattered order: 0,
// 7919, 15838 and so on, with i = 13 wrapping to 2947. The largest product, about 792 million,
// still fits an int.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> t = [] {
    std::vector<std::string> v;
    v.reserve(kCount);
    for (int i = 0; i < kCount; ++i) v.push_back("Entry number " + std::to_string(i * 7919 % kCount));
    return v;
  }();
  return t;
}

void BM_AddUnique(benchmark::State& state) {
  for (auto _ : state) {
    auto c = zrv::make<cls_Collection>();
    for (const auto& t : texts()) c->add(t);
    benchmark::DoNotOptimize(c->count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// Half of the adds are duplicates in another case.
void BM_AddUniqueWithDuplicates(benchmark::State& state) {
  std::vector<std::string> upper;
  for (int i = 0; i < kCount / 2; ++i) upper.push_back("ENTRY NUMBER " + std::to_string(i * 7919 % kCount));
  for (auto _ : state) {
    auto c = zrv::make<cls_Collection>();
    // Each round adds a text and then its upper-case twin with the same number, so kCount / 2
    // rounds make kCount adds.
    for (int i = 0; i < kCount / 2; ++i) {
      c->add(texts()[static_cast<size_t>(i)]);
      c->add(upper[static_cast<size_t>(i)]);
    }
    benchmark::DoNotOptimize(c->count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Exists(benchmark::State& state) {
  auto c = zrv::make<cls_Collection>();
  for (const auto& t : texts()) c->add(t);
  // The remainder keeps the number within the list when kCount is small. The absent text's 100001
  // lies above the highest number in a full list, 99999.
  const std::string present = "ENTRY NUMBER " + std::to_string(4242 % kCount);
  const std::string absent = "entry number 100001";
  for (auto _ : state) {
    benchmark::DoNotOptimize(c->EXISTS(present));
    benchmark::DoNotOptimize(c->EXISTS(absent));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

void BM_AddSortedAscending(benchmark::State& state) {
  for (auto _ : state) {
    auto c = zrv::make<cls_Collection>();
    // The rule is set before the first add so that it governs every insertion.
    c->RULE = zrv::stavik::ID_CollRule_Unique | zrv::stavik::ID_CollRule_SortedAscending;
    for (int i = 0; i < kSortedCount; ++i) c->add(texts()[static_cast<size_t>(i)]);
    benchmark::DoNotOptimize(c->count());
  }
  state.SetItemsProcessed(state.iterations() * kSortedCount);
}

// FIELD of a package text with 100,000 pieces (no index is ever built for it).
void BM_FieldPackage(benchmark::State& state) {
  std::string package;
  // Each text adds two delimited pieces, an "8" and the text itself.
  for (const auto& t : texts()) package += "8\x08" + t + "\x08";
  for (auto _ : state) benchmark::DoNotOptimize(zrv::stavik::cls_StringParse::field(package, "\x08"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * package.size()));
}

BENCHMARK(BM_AddUnique)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddUniqueWithDuplicates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exists);
BENCHMARK(BM_AddSortedAscending)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldPackage)->Unit(benchmark::kMillisecond);

}  // namespace
