// The XML tag tree on an update listing: parsing it into tags and writing it back (XMLDATA), for
// documents of about 10 kB, 1 MB and 10 MB (a directory of update tags with four attributes each,
// the library's own layout). Where pugixml or tinyxml2 are built in (ZRV_HAVE_PUGIXML,
// ZRV_HAVE_TINYXML2: Debian's libpugixml-dev and libtinyxml2-dev), they parse and write the same
// document beside it; the gap shows what the object model costs.
//
// The C library hands freed memory back to the system by thresholds that move with what the process
// allocated before, so one parse of the 10 MB document ran at 45 or at 90 ms depending on the
// benchmarks before it, mostly clearing fresh pages. The thresholds are fixed instead, alike for
// every parser: freed memory stays in the process and the figures measure the parsers.
//
// Memory: the program counts what it allocates (the global operator new, and pugixml's own
// allocation functions) during one parse outside the timed loop, and reports the peak it needed
// on top of the document text ("peak_bytes") and what the finished tree keeps ("tree_bytes", also
// per element).
//
// Beside the listings, documents that other programs wrote, read by both parsers where the system
// has them.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>

#include "bench/BenchSize.h"
#include "classlib/data/cls_XMLTag.h"

#ifdef ZRV_HAVE_PUGIXML
#include <pugixml.hpp>
#endif
#ifdef ZRV_HAVE_TINYXML2
#include <tinyxml2.h>
#endif

using namespace zrv;
using namespace zrv::stavik;

// ---- allocation counting -------------------------------------------------------------------
// Single-threaded benchmarks: plain counters suffice. Counting is on only around the measured
// parse, so the timed loops run without it; what that parse allocates it also frees.

namespace {
bool gCounting = false;
int64_t gLive = 0;
int64_t gPeak = 0;

void* counted(void* p) {
  if (!p || !gCounting) return p;
  gLive += static_cast<int64_t>(malloc_usable_size(p));
  if (gLive > gPeak) gPeak = gLive;
  return p;
}
void uncounted(void* p) noexcept {
  if (!p) return;
  if (gCounting) gLive -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}
void* countedNew(size_t n) {
  if (void* p = counted(std::malloc(n ? n : 1))) return p;
  throw std::bad_alloc();
}
struct FixedThresholds {
  FixedThresholds() {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
  }
} fixedThresholds;

void* countedAligned(size_t n, std::align_val_t a) {
  const size_t align = static_cast<size_t>(a);
  if (void* p = counted(std::aligned_alloc(align, (n + align - 1) / align * align))) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t n) { return countedNew(n); }
void* operator new[](size_t n) { return countedNew(n); }
void* operator new(size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new[](size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return counted(std::malloc(n ? n : 1)); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return counted(std::malloc(n ? n : 1)); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }
void operator delete(void* p, std::align_val_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::align_val_t) noexcept { uncounted(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { uncounted(p); }

namespace {

// A listing of about `bytes` bytes, as XMLDATA writes a parsed one (attribute values read back as
// texts, so every value is quoted and the document is well-formed for the peers too).
std::string listing(size_t bytes) {
  std::string doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<directory path=\"C:\\zrv\\\" >\r\n";
  char line[256];
  for (int i = 0; doc.size() < bytes; ++i) {
    std::snprintf(line, sizeof line,
                  "    <updatetag name=\"file%06d.dll\" version=\"3.1.%d\" size=\"%d\" date=\"2004-05-01 12:%02d:00\" />\r\n",
                  i, i % 100, 1000 + i, i % 60);
    doc += line;
  }
  doc += "</directory>\r\n";
  return doc;
}

const std::string& document(int64_t kind) {
  static const std::string small = listing(benchSize<size_t>(10 * 1024, 2 * 1024));
  static const std::string medium = listing(benchSize<size_t>(1024 * 1024));
  static const std::string large = listing(benchSize<size_t>(10 * 1024 * 1024));
  return kind == 0 ? small : kind == 1 ? medium : large;
}

size_t elements(const std::string& doc) {
  size_t n = 0;
  for (size_t i = doc.find("<updatetag"); i != std::string::npos; i = doc.find("<updatetag", i + 1)) ++n;
  return n + 1;
}

// Runs build() once outside the timing and reports the memory it needed (peak above the start)
// and kept (what the result holds when build() returns it).
template <class Build>
void memoryCounters(benchmark::State& state, const std::string& doc, Build build) {
  gLive = gPeak = 0;
  gCounting = true;
  {
    auto kept = build();
    const auto tree = static_cast<double>(gLive);
    state.counters["peak_bytes"] = static_cast<double>(gPeak);
    state.counters["tree_bytes"] = tree;
    state.counters["bytes_per_element"] = tree / static_cast<double>(elements(doc));
  }
  gCounting = false;
}

void BM_Xml_Parse(benchmark::State& state) {
  const std::string& doc = document(state.range(0));
  for (auto _ : state) {
    auto tag = make<cls_XMLTag>();
    benchmark::DoNotOptimize(tag->PARSE(doc));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
  memoryCounters(state, doc, [&] {
    auto tag = make<cls_XMLTag>();
    tag->PARSE(doc);
    return tag;
  });
}
BENCHMARK(BM_Xml_Parse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Xml_Write(benchmark::State& state) {
  const std::string& doc = document(state.range(0));
  auto tag = make<cls_XMLTag>();
  tag->PARSE(doc);
  const Ref<cls_XMLTag> root = tag->SKIPCOMMENTS();
  if (root->XMLDATA() != doc) state.SkipWithError("XMLDATA does not give the document back");
  for (auto _ : state) benchmark::DoNotOptimize(root->XMLDATA());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Xml_Write)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Documents of other programs found on a Debian system (skipped where missing): a small
// configuration file, a code list and a large type registry.
const char* const kRealFiles[] = {"/etc/fonts/fonts.conf", "/usr/share/xml/iso-codes/iso_3166-1.xml",
                                  "/usr/share/xml/iso-codes/iso_3166-2.xml",
                                  "/usr/share/mime/packages/freedesktop.org.xml"};

const std::string* realDocument(benchmark::State& state) {
  static std::string texts[std::size(kRealFiles)];
  static bool read[std::size(kRealFiles)] = {};
  const auto k = static_cast<size_t>(state.range(0));
  if (!read[k]) {
    read[k] = true;
    if (std::FILE* f = std::fopen(kRealFiles[k], "rb")) {
      char buf[65536];
      for (size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) texts[k].append(buf, got);
      std::fclose(f);
    }
  }
  state.SetLabel(kRealFiles[k]);
  if (texts[k].empty()) {
    state.SkipWithError("no such file here");
    return nullptr;
  }
  return &texts[k];
}

void BM_Xml_ParseReal(benchmark::State& state) {
  const std::string* doc = realDocument(state);
  if (!doc) return;
  try {
    make<cls_XMLTag>()->PARSE(*doc);
  } catch (...) {
    state.SkipWithError("PARSE refused the document");
    return;
  }
  for (auto _ : state) {
    auto tag = make<cls_XMLTag>();
    benchmark::DoNotOptimize(tag->PARSE(*doc));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc->size()));
}
BENCHMARK(BM_Xml_ParseReal)
    ->DenseRange(0, static_cast<int64_t>(std::size(kRealFiles)) - 1)
    ->Unit(benchmark::kMillisecond);

#ifdef ZRV_HAVE_PUGIXML
void BM_Pugixml_ParseReal(benchmark::State& state) {
  const std::string* doc = realDocument(state);
  if (!doc) return;
  for (auto _ : state) {
    pugi::xml_document d;
    benchmark::DoNotOptimize(d.load_buffer(doc->data(), doc->size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc->size()));
}
BENCHMARK(BM_Pugixml_ParseReal)
    ->DenseRange(0, static_cast<int64_t>(std::size(kRealFiles)) - 1)
    ->Unit(benchmark::kMillisecond);
#endif

#ifdef ZRV_HAVE_PUGIXML
struct PugiCounting {
  PugiCounting() {
    pugi::set_memory_management_functions([](size_t n) { return counted(std::malloc(n)); }, uncounted);
  }
} pugiCounting;

// Writes into one string, as XMLDATA answers one.
struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void BM_Pugixml_Parse(benchmark::State& state) {
  const std::string& doc = document(state.range(0));
  if (!pugi::xml_document().load_buffer(doc.data(), doc.size())) state.SkipWithError("pugixml refused the document");
  for (auto _ : state) {
    pugi::xml_document d;
    benchmark::DoNotOptimize(d.load_buffer(doc.data(), doc.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
  memoryCounters(state, doc, [&] {
    auto d = std::make_unique<pugi::xml_document>();
    d->load_buffer(doc.data(), doc.size());
    return d;
  });
}
BENCHMARK(BM_Pugixml_Parse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Pugixml_Write(benchmark::State& state) {
  const std::string& doc = document(state.range(0));
  pugi::xml_document d;
  d.load_buffer(doc.data(), doc.size());
  for (auto _ : state) {
    StringWriter w;
    d.save(w, "    ");
    benchmark::DoNotOptimize(w.out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Pugixml_Write)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
#endif

#ifdef ZRV_HAVE_TINYXML2
void BM_Tinyxml2_Parse(benchmark::State& state) {
  const std::string& doc = document(state.range(0));
  if (tinyxml2::XMLDocument().Parse(doc.data(), doc.size()) != tinyxml2::XML_SUCCESS)
    state.SkipWithError("tinyxml2 refused the document");
  for (auto _ : state) {
    tinyxml2::XMLDocument d;
    benchmark::DoNotOptimize(d.Parse(doc.data(), doc.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
  memoryCounters(state, doc, [&] {
    auto d = std::make_unique<tinyxml2::XMLDocument>();
    d->Parse(doc.data(), doc.size());
    return d;
  });
}
BENCHMARK(BM_Tinyxml2_Parse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Tinyxml2_Write(benchmark::State& state) {
  const std::string& doc = document(state.range(0));
  tinyxml2::XMLDocument d;
  d.Parse(doc.data(), doc.size());
  for (auto _ : state) {
    tinyxml2::XMLPrinter printer;
    d.Print(&printer);
    benchmark::DoNotOptimize(printer.CStr());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Tinyxml2_Write)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
