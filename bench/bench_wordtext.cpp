// Replace-all of the word-processor server on a large plain-text document, without regard to
// case, against the standard library's regular expressions doing the same.
#include <benchmark/benchmark.h>

#include <regex>
#include <string>

#include "bench/BenchSize.h"
#include "servers/word/WordText.h"

namespace {

// Replaces a word throughout a text made by repeating eight pieces until the wanted size is
// reached, so the text may stop in mid-sentence. Both benchmarks build the same text before
// timing.
std::string documentText() {
  std::string text;
  const size_t size = zrv::benchSize<size_t>(1 << 20, 4096);
  const char* words[] = {"Die ", "Katze ", "sitzt ", "auf ", "der ", "KATZENtreppe ", "und ", "schnurrt.\r\n"};
  for (size_t i = 0; text.size() < size; ++i) text += words[i % 8];
  return text;
}

void BM_ReplaceAllOurs(benchmark::State& state) {
  const std::string text = documentText();
  for (auto _ : state) {
    // Each iteration starts from a fresh copy, so there are always matches to replace; the copying
    // counts in the time.
    std::string copy = text;
    benchmark::DoNotOptimize(zrv::word::replaceAll(copy, "katze", "Hund", "\r\n", 0, zrv::word::FindOptions{}));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReplaceAllOurs);

void BM_ReplaceAllStdRegex(benchmark::State& state) {
  const std::string text = documentText();
  // Compiled once, outside the timing. It also matches inside words: KATZENtreppe becomes
  // HundNtreppe.
  const std::regex pattern("katze", std::regex::icase);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::regex_replace(text, pattern, "Hund"));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReplaceAllStdRegex);

}  // namespace
