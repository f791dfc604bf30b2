// The string service on large texts: REPLACE over 1 MB (the "," -> "." case of number reading,
// without regard to case, a two-character search that resumes one character back, and a
// replacement that contains its search text), REPLACE over 10 MB beside a hand-written peer, and
// MATCH with masks that need backtracking.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "bench/BenchSize.h"
#include "classlib/strings/cls_String.h"
#include "platform/Text.h"

namespace {

using zrv::stavik::cls_String;

// About 1 MB of number lists: "12,5;7,25;..." with a comma every few characters.
const std::string& megabyte() {
  static const std::string text = [] {
    constexpr size_t kBytes = zrv::benchSize(size_t{1} << 20);
    std::string t;
    t.reserve(kBytes);
    for (unsigned i = 0; t.size() < kBytes; ++i) t += std::to_string(i % 977) + "," + std::to_string(i % 13) + ";";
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
BENCHMARK(BM_ReplaceChain)->RangeMultiplier(4)->Range(zrv::benchSize(1 << 12), zrv::benchSize(1 << 20))->Complexity()->Unit(benchmark::kMillisecond);

// ---- 10 MB of mixed-case prose beside a peer -------------------------------------------------
//
// The peer is what a caller would write by hand: fold the text once (the same code-page table),
// search the folded copy with std::string::find and copy the original around the hits. It knows
// nothing of the restart rule; for these searches both give the same text (checked once).

const std::string& tenMegabytes() {
  static const std::string text = [] {
    const char* words[] = {"The ", "quick ", "Brown ", "FOX ", "jumps ", "over ", "the ", "lazy ", "dog; ",
                           "fox ", "Fox ", "fOx, ", "and ", "an ", "\xC4rger ", "\xE4rger. "};
    constexpr size_t kBytes = zrv::benchSize(size_t{10} << 20);
    std::string t;
    t.reserve(kBytes);
    for (unsigned i = 0; t.size() < kBytes; ++i) t += words[(i * 7 + i / 16) % 16];
    return t;
  }();
  return text;
}

std::string peerReplace(std::string_view text, std::string_view search, std::string_view with, bool ignoreCase) {
  std::string folded, needle(search);
  std::string_view hay = text;
  if (ignoreCase) {
    folded = zrv::lower(text);
    needle = zrv::lower(search);
    hay = folded;
  }
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t p = hay.find(needle); p != std::string_view::npos; p = hay.find(needle, pos)) {
    out.append(text.substr(pos, p - pos));
    out.append(with);
    pos = p + needle.size();
  }
  out.append(text.substr(pos));
  return out;
}

struct PeerCase {
  const char* search;
  const char* with;
  bool ignoreCase;
};
// A word, one character, each with and without case, a word with a non-ASCII capital, and a
// replacement that an occurrence could overlap ("fo" + "xo"), which takes the restarting search,
// and a word the prose never holds (the whole text folded and searched for nothing).
const PeerCase kPeerCases[] = {{"fox", "cat", true},        {";", ",", true},    {"fox", "cat", false},
                               {";", ",", false},           {"\xE4rger", "Freude", true},
                               {"fox", "xo", true},         {"fox", "xo", false},
                               {"RIVER", "stream", true}};

void checkPeer(const PeerCase& c) {
  static bool checked[std::size(kPeerCases)] = {};
  const size_t k = static_cast<size_t>(&c - kPeerCases);
  if (checked[k]) return;
  if (cls_String::replace(tenMegabytes(), c.search, c.with, cls_String::ID_StringReplaceALL, false, c.ignoreCase) !=
      peerReplace(tenMegabytes(), c.search, c.with, c.ignoreCase)) {
    std::fprintf(stderr, "bench_strings: REPLACE and the peer differ for \"%s\"\n", c.search);
    std::abort();
  }
  checked[k] = true;
}

void BM_Replace10MB(benchmark::State& state) {
  const PeerCase& c = kPeerCases[static_cast<size_t>(state.range(0))];
  checkPeer(c);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        cls_String::replace(tenMegabytes(), c.search, c.with, cls_String::ID_StringReplaceALL, false, c.ignoreCase));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tenMegabytes().size()));
  state.SetLabel(std::string(c.search) + (c.ignoreCase ? " ignoring case" : " with case"));
}
BENCHMARK(BM_Replace10MB)->DenseRange(0, static_cast<int64_t>(std::size(kPeerCases)) - 1)->Unit(benchmark::kMillisecond);

void BM_Replace10MBPeer(benchmark::State& state) {
  const PeerCase& c = kPeerCases[static_cast<size_t>(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(peerReplace(tenMegabytes(), c.search, c.with, c.ignoreCase));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tenMegabytes().size()));
  state.SetLabel(std::string(c.search) + (c.ignoreCase ? " ignoring case" : " with case"));
}
BENCHMARK(BM_Replace10MBPeer)->DenseRange(0, static_cast<int64_t>(std::size(kPeerCases)) - 1)->Unit(benchmark::kMillisecond);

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
    ->Range(zrv::benchSize(1 << 10), zrv::benchSize(1 << 20))
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
