// The XML tag tree on an update listing: parsing it into tags and writing it back (XMLDATA), for a
// document of about 10 kB and one of about 1 MB (a directory of update tags with four attributes
// each, the library's own layout). Where pugixml or tinyxml2 are built in (ZRV_HAVE_PUGIXML,
// ZRV_HAVE_TINYXML2: Debian's libpugixml-dev and libtinyxml2-dev), they parse and write the same
// document beside it; the gap shows what the object model costs (a reference-counted object per
// tag and per attribute, attribute lists with their companions).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "classlib/data/cls_XMLTag.h"

#ifdef ZRV_HAVE_PUGIXML
#include <pugixml.hpp>
#include <sstream>
#endif
#ifdef ZRV_HAVE_TINYXML2
#include <tinyxml2.h>
#endif

using namespace zrv;
using namespace zrv::stavik;

namespace {

// A listing of about `bytes` bytes, as the listing generator writes it.
std::string listing(size_t bytes) {
  std::string doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<directory path=\"C:\\zrv\\\" >\r\n";
  char line[256];
  for (int i = 0; doc.size() < bytes; ++i) {
    std::snprintf(line, sizeof line,
                  "    <updatetag name=\"file%06d.dll\" version=\"3.1.%d\" size=%d date=\"2004-05-01 12:%02d:00\" />\r\n",
                  i, i % 100, 1000 + i, i % 60);
    doc += line;
  }
  doc += "</directory>\r\n";
  return doc;
}

const std::string& document(int64_t kind) {
  static const std::string small = listing(10 * 1024);
  static const std::string large = listing(1024 * 1024);
  return kind == 0 ? small : large;
}

void BM_Xml_Parse(benchmark::State& state) {
  const std::string& doc = document(state.range(0));
  for (auto _ : state) {
    auto tag = make<cls_XMLTag>();
    benchmark::DoNotOptimize(tag->PARSE(doc));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Xml_Parse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Xml_Write(benchmark::State& state) {
  const std::string& doc = document(state.range(0));
  auto tag = make<cls_XMLTag>();
  tag->PARSE(doc);
  const Ref<cls_XMLTag> root = tag->SKIPCOMMENTS();
  for (auto _ : state) benchmark::DoNotOptimize(root->XMLDATA());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Xml_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#ifdef ZRV_HAVE_PUGIXML
void BM_Pugixml_Parse(benchmark::State& state) {
  const std::string& doc = document(state.range(0));
  for (auto _ : state) {
    pugi::xml_document d;
    benchmark::DoNotOptimize(d.load_buffer(doc.data(), doc.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Pugixml_Parse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Pugixml_Write(benchmark::State& state) {
  const std::string& doc = document(state.range(0));
  pugi::xml_document d;
  d.load_buffer(doc.data(), doc.size());
  for (auto _ : state) {
    std::ostringstream out;
    d.save(out, "    ");
    benchmark::DoNotOptimize(out.str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Pugixml_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

#ifdef ZRV_HAVE_TINYXML2
void BM_Tinyxml2_Parse(benchmark::State& state) {
  const std::string& doc = document(state.range(0));
  for (auto _ : state) {
    tinyxml2::XMLDocument d;
    benchmark::DoNotOptimize(d.Parse(doc.data(), doc.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Tinyxml2_Parse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_Tinyxml2_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
