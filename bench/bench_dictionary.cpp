// The word dictionary on a large German-like word list: loading the word-list format (with the
// sound keys and the sort of a list out of the character order), binary search, and ordered
// insertion, each beside a std::sort / std::lower_bound peer with the same comparator. With
// Debian's German list installed (hunspell-de-de), loading it and looking up its words, beside
// Hunspell loading and checking the same words.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/text/cls_LanguageDictionary.h"
#include "platform/Text.h"

#ifdef ZRV_HAVE_HUNSPELL
#include <hunspell/hunspell.hxx>
#endif

namespace {

using zrv::stavik::cls_LanguageDictionary;
using zrv::stavik::ID_DictionaryFormat_Mozilla;

constexpr int kWords = zrv::benchSize(75000);
constexpr int kLookups = zrv::benchSize(100000);
constexpr int kInserts = zrv::benchSize(20000);

// Distinct words of two to four syllables, capitalised now and then, some with umlauts and "ß".
const std::vector<std::string>& words() {
  static const std::vector<std::string> w = [] {
    const char* syllables[] = {"ab", "an", "be", "ber", "bau", "ch", "de", "der", "ein", "en", "er", "fa", "ge",
                               "hal", "haus", "in", "ka", "lei", "m\xE4", "mo", "na", "sch", "stra\xDF", "te",
                               ("\xFC" "ber"), "un", "ver", "wa", "zu", "\xF6l", "ri", "so"};
    constexpr size_t n = sizeof(syllables) / sizeof(syllables[0]);
    std::mt19937 rng(11);
    std::vector<std::string> v;
    std::vector<bool> seen;
    v.reserve(kWords);
    while (static_cast<int>(v.size()) < kWords) {
      std::string s;
      for (size_t k = 2 + rng() % 3; k > 0; --k) s += syllables[rng() % n];
      if (rng() % 3 == 0) s[0] = static_cast<char>(zrv::upperChar(static_cast<unsigned char>(s[0])));
      v.push_back(std::move(s));
    }
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    std::shuffle(v.begin(), v.end(), rng);
    return v;
  }();
  return w;
}

// The word list as a file would hold it: byte order, so upper case before lower and umlauts at
// the end, which is not the dictionary's order and makes LOAD sort.
const std::string& listText() {
  static const std::string t = [] {
    std::vector<std::string> sorted = words();
    std::sort(sorted.begin(), sorted.end());
    std::string s = std::to_string(sorted.size());
    for (const auto& w : sorted) s += "\n" + w + "/N";
    return s;
  }();
  return t;
}

// The peer's comparator: the dictionary's own character order.
struct OrderLess {
  const cls_LanguageDictionary* d;
  bool operator()(const std::string& a, const std::string& b) const { return d->compare(a, b) < 0; }
};

void BM_LoadWordList(benchmark::State& state) {
  for (auto _ : state) {
    auto d = zrv::make<cls_LanguageDictionary>();
    d->loadText(listText(), ID_DictionaryFormat_Mozilla);
    benchmark::DoNotOptimize(d->count());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words().size()));
}

// The peer: split the same text, and sort by the same order.
void BM_LoadPeerSplitAndSort(benchmark::State& state) {
  cls_LanguageDictionary order;
  for (auto _ : state) {
    const std::string& t = listText();
    std::vector<std::string> v;
    size_t pos = t.find('\n') + 1;
    while (pos < t.size()) {
      size_t end = t.find('\n', pos);
      if (end == std::string::npos) end = t.size();
      v.emplace_back(t, pos, t.find('/', pos) < end ? t.find('/', pos) - pos : end - pos);
      pos = end + 1;
    }
    std::sort(v.begin(), v.end(), OrderLess{&order});
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words().size()));
}

void BM_Find(benchmark::State& state) {
  auto d = zrv::make<cls_LanguageDictionary>();
  d->loadText(listText(), ID_DictionaryFormat_Mozilla);
  const auto& w = words();
  for (auto _ : state) {
    int64_t found = 0;
    for (int i = 0; i < kLookups; ++i) found += d->FIND(w[static_cast<size_t>(i) % w.size()]) > 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_FindPeerLowerBound(benchmark::State& state) {
  cls_LanguageDictionary order;
  std::vector<std::string> v = words();
  std::sort(v.begin(), v.end(), OrderLess{&order});
  const auto& w = words();
  for (auto _ : state) {
    int64_t found = 0;
    for (int i = 0; i < kLookups; ++i) {
      const std::string& q = w[static_cast<size_t>(i) % w.size()];
      auto it = std::lower_bound(v.begin(), v.end(), q, OrderLess{&order});
      found += it != v.end() && *it == q;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_AddInOrder(benchmark::State& state) {
  const auto& w = words();
  for (auto _ : state) {
    auto d = zrv::make<cls_LanguageDictionary>();
    for (int i = 0; i < kInserts; ++i) d->add(w[static_cast<size_t>(i) % w.size()]);
    benchmark::DoNotOptimize(d->count());
  }
  state.SetItemsProcessed(state.iterations() * kInserts);
}

// The peer keeps only the words, without the flags, upper-case forms and sound keys.
void BM_AddPeerLowerBoundInsert(benchmark::State& state) {
  cls_LanguageDictionary order;
  const auto& w = words();
  for (auto _ : state) {
    std::vector<std::string> v;
    for (int i = 0; i < kInserts; ++i) {
      const std::string& q = w[static_cast<size_t>(i) % w.size()];
      auto it = std::lower_bound(v.begin(), v.end(), q, OrderLess{&order});
      if (it == v.end() || *it != q) v.insert(it, q);
    }
    benchmark::DoNotOptimize(v.size());
  }
  state.SetItemsProcessed(state.iterations() * kInserts);
}

// The German list as the dictionary reads it: 1252, without the tab-led comment lines; empty when
// the list is not installed.
constexpr const char* kGermanAff = "/usr/share/hunspell/de_DE.aff";
constexpr const char* kGermanDic = "/usr/share/hunspell/de_DE.dic";

struct GermanList {
  std::string text;                // 1252 word list
  std::vector<std::string> ansi;   // its words, 1252
  std::vector<std::string> utf8;   // the same words as Hunspell takes them
};

const GermanList& german() {
  static const GermanList g = [] {
    GermanList l;
    std::ifstream in(kGermanDic, std::ios::binary);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '\t') continue;
      l.text += line + "\n";
      if (first) {
        first = false;
        continue;
      }
      const std::string word = line.substr(0, line.find('/'));
      l.utf8.push_back(word);
      l.ansi.push_back(zrv::fromUtf8(word));
    }
    l.text = zrv::fromUtf8(l.text);
    return l;
  }();
  return g;
}

void BM_GermanLoad(benchmark::State& state) {
  if (german().text.empty()) return state.SkipWithError("hunspell-de-de is not installed");
  for (auto _ : state) {
    auto d = zrv::make<cls_LanguageDictionary>();
    d->loadText(german().text, ID_DictionaryFormat_Mozilla);
    benchmark::DoNotOptimize(d->count());
  }
}

void BM_GermanFind(benchmark::State& state) {
  if (german().text.empty()) return state.SkipWithError("hunspell-de-de is not installed");
  auto d = zrv::make<cls_LanguageDictionary>();
  d->loadText(german().text, ID_DictionaryFormat_Mozilla);
  const auto& w = german().ansi;
  for (auto _ : state) {
    int64_t found = 0;
    for (int i = 0; i < kLookups; ++i) found += d->FIND(w[static_cast<size_t>(i) * 7 % w.size()]) > 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

#ifdef ZRV_HAVE_HUNSPELL
void BM_GermanLoadHunspell(benchmark::State& state) {
  if (german().text.empty()) return state.SkipWithError("hunspell-de-de is not installed");
  for (auto _ : state) {
    Hunspell h(kGermanAff, kGermanDic);
    benchmark::DoNotOptimize(&h);
  }
}

void BM_GermanFindHunspell(benchmark::State& state) {
  if (german().text.empty()) return state.SkipWithError("hunspell-de-de is not installed");
  Hunspell h(kGermanAff, kGermanDic);
  const auto& w = german().utf8;
  for (auto _ : state) {
    int64_t found = 0;
    for (int i = 0; i < kLookups; ++i) found += h.spell(w[static_cast<size_t>(i) * 7 % w.size()]);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_GermanLoadHunspell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GermanFindHunspell)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_GermanLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GermanFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWordList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPeerSplitAndSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPeerLowerBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddPeerLowerBoundInsert)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
