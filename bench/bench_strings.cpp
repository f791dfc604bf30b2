// The string service on large texts: REPLACE over 1 MB (the "," -> "." case of number reading,
// without regard to case, a two-character search that resumes one character back, and a
// replacement that contains its search text), and MATCH with masks that need backtracking.
#include <benchmark/benchmark.h>

#include <string>

#include "classlib/strings/cls_String.h"

namespace {

using zrv::stavik::cls_String;

// About 1 MB of number lists: "12,5;7,25;..." with a comma every few characters.
const std::string& megabyte() {
  static const std::string text = [] {
    std::string t;
    t.reserve(1 << 20);
    for (unsigned i = 0; t.size() < (1u << 20); ++i) t += std::to_string(i % 977) + "," + std::to_string(i % 13) + ";";
    return t;
  }();
  return text;
}

void BM_ReplaceComma(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(cls_String::replace(megabyte(), ",", "."));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(megabyte().size()));
}
BENCHMARK(BM_ReplaceComma)->Unit(benchmark::kMillisecond);

void BM_ReplaceIgnoringCase(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(cls_String::replace(megabyte(), ";", "x", cls_String::ID_StringReplaceALL, false, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(megabyte().size()));
}
BENCHMARK(BM_ReplaceIgnoringCase)->Unit(benchmark::kMillisecond);

void BM_ReplaceTwoCharacters(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(cls_String::replace(megabyte(), ",1", "#"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(megabyte().size()));
}
BENCHMARK(BM_ReplaceTwoCharacters)->Unit(benchmark::kMillisecond);

void BM_ReplaceContainingSearch(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(cls_String::replace(megabyte(), ",", ",,"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(megabyte().size()));
}
BENCHMARK(BM_ReplaceContainingSearch)->Unit(benchmark::kMillisecond);

// Every replacement completes the next occurrence: "aaa...ab" with "ab" -> "b" walks back
// through the whole text.
void BM_ReplaceChain(benchmark::State& state) {
  const std::string text = std::string(static_cast<size_t>(state.range(0)), 'a') + "b";
  for (auto _ : state) benchmark::DoNotOptimize(cls_String::replace(text, "ab", "b"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReplaceChain)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity()->Unit(benchmark::kMillisecond);

void BM_MatchFileMask(benchmark::State& state) {
  const std::string name = "C:\\Users\\someone\\Documents\\reports\\2024\\quarterly.report.final.txt";
  for (auto _ : state) benchmark::DoNotOptimize(cls_String::match(name, "*.txt", true));
}
BENCHMARK(BM_MatchFileMask);

// The worst case of backtracking: many stars, no match, text x pattern steps.
void BM_MatchBacktracking(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(cls_String::match(text, "*a*a*a*a*a*a*a*a*b"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MatchBacktracking)
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 20)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
