// The component download window's list fill from an index of 5,000 packages against a component
// folder holding 1,000 of them (state, versions and sizes of every entry), beside plain C++ that
// parses the same document with the XML reader and looks at the same files.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchSize.h"
#include "classlib/data/cls_XMLTag.h"
#include "classlib/data/cls_XMLTags.h"
#include "dialogs/transfers/frm_COMDownload.h"
#include "platform/PathMap.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"

using namespace zrv;
namespace fs = std::filesystem;

namespace {

const int kEntries = benchSize(5000, 64);
const int kInstalled = benchSize(1000, 16);

struct Folders {
  fs::path root;
  std::string index;
  Folders() {
    root = fs::temp_directory_path() / ("zrv-bench-comdownload-" + std::to_string(::getpid()));
    fs::create_directories(root / "local");
    std::string doc = "<?xml version=\"1.0\"?>\r\n<directory>";
    for (int i = 0; i < kEntries; ++i) {
      const std::string name = "pkg" + std::to_string(i) + ".dll";
      doc += "<file NAME=\"" + name + "\" TITLE=\"Paket " + std::to_string(i) + "\" VERSION=\"1.0." +
             std::to_string(i % 50) + "\" SIZE=\"" + std::to_string(1000 + i) + "\" DATE=\"2004-01-02\" "
             "DESCRIPTION=\"Beschreibung " + std::to_string(i) + "\"/>";
      if (i < kInstalled) std::ofstream(root / "local" / name) << "installed";
    }
    doc += "</directory>";
    index = doc;
    std::ofstream(root / "index.xml") << doc;
  }
  ~Folders() {
    std::error_code e;
    fs::remove_all(root, e);
  }
};

Folders& folders() {
  static Folders f;
  return f;
}

// The window loaded once; each iteration reads the index into its entries and fills the list
// with every package shown (state, versions, sizes and the items).
void BM_DownloadWindowFillList(benchmark::State& state) {
  Folders& f = folders();
  auto w = make<gorvan::frm_COMDownload>();
  w->vXMLFile = path::toWindows((f.root / "index.xml").string());
  w->vBaseDownload = path::toWindows(f.root.string()) + "\\";
  w->vBaseLocal = path::toWindows((f.root / "local").string()) + "\\";
  w->vBaseExt = "dll";
  w->vBaseVersion = "2.0";
  w->SHOW(Variant::missing(), Variant::missing());
  w->lst_Filter().setListIndex(3);
  gorvan::packageindex::Settings s;
  s.baseDownload = w->vBaseDownload;
  s.baseLocal = w->vBaseLocal;
  s.baseExt = "dll";
  for (auto _ : state) {
    benchmark::DoNotOptimize(gorvan::packageindex::read(f.index, s).entries.size());
    w->fillList();
    benchmark::DoNotOptimize(w->lst_Packages().ListItemsObject()->Count());
  }
  w->unloadForm();
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DownloadWindowFillList)->Unit(benchmark::kMillisecond);

// The same document parsed by the XML reader, each entry's attributes read and its local file
// looked at (exists, size and time).
void BM_PlainParseAndStat(benchmark::State& state) {
  Folders& f = folders();
  const std::string local = (f.root / "local").string() + "/";
  for (auto _ : state) {
    auto tag = make<stavik::cls_XMLTag>();
    tag->PARSE(f.index);
    const auto root = tag->SKIPCOMMENTS();
    int64_t found = 0;
    for (const auto& c : root->tags()->items()) {
      const std::string name = c->attribute("NAME").toString();
      struct stat st {};
      if (::stat((local + name).c_str(), &st) == 0) found += st.st_size + st.st_mtime;
      benchmark::DoNotOptimize(c->attribute("VERSION"));
      benchmark::DoNotOptimize(c->attribute("SIZE"));
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainParseAndStat)->Unit(benchmark::kMillisecond);

}  // namespace
