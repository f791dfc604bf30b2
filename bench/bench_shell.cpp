// Adding a document to the desktop's recent list: the list is rewritten once per document the
// framework opens or saves, and desktops keep hundreds of entries. Ours splices the entry into the
// text and keeps the rest byte for byte; the peer (pugixml, where built in) does what a DOM-based
// writer does: parse, drop the old entry, append the new one, write the whole tree out.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSize.h"
#include "classlib/system/ShellRecent.h"

#ifdef ZRV_HAVE_PUGIXML
#include <pugixml.hpp>

#include <sstream>
#endif

using namespace zrv::stavik::mdl_Shell;

namespace {

RecentEntry entryFor(int i) {
  return RecentEntry{"file:///home/ann/Dokumente/Bericht%20" + std::to_string(i) + ".txt", "text/plain", "zrv",
                     "2026-12-17T09:30:00.000000Z"};
}

// A list of n entries as a desktop writes it; the entry the benchmarks add again sits in the middle.
std::string listOf(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text = *hAddBookmark(text, entryFor(i));
  return text;
}

// Building a list costs the square of its length; the smoke run's lists stay apart in size.
void listSizes(benchmark::internal::Benchmark* b) { b->Arg(zrv::benchSize(100, 20))->Arg(zrv::benchSize(1000, 100)); }

void BM_RecentAdd_Ours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string list = listOf(n);
  const RecentEntry again = entryFor(n / 2);
  for (auto _ : state) {
    auto text = hAddBookmark(list, again);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_RecentAdd_Ours)->Apply(listSizes);

#ifdef ZRV_HAVE_PUGIXML
void BM_RecentAdd_Pugixml(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string list = listOf(n);
  const RecentEntry again = entryFor(n / 2);
  const std::string element = *hAddBookmark("", again);
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(list.data(), list.size());
    pugi::xml_node root = doc.child("xbel");
    root.remove_child(root.find_child_by_attribute("bookmark", "href", again.href.c_str()));
    pugi::xml_document fresh;
    fresh.load_buffer(element.data(), element.size());
    root.append_copy(fresh.child("xbel").child("bookmark"));
    std::ostringstream out;
    doc.save(out, "  ");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_RecentAdd_Pugixml)->Apply(listSizes);
#endif

}  // namespace
