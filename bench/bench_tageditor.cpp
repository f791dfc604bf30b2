// The update-tag editor's folder export (/XMLFOLDER, frm_AppMain::hXMLFolder) over 2,000 program
// files that carry a version record: the listing, the template and its fields, the version data of
// every program laid over the window and copied back, and one XML file per program. Beside it the
// peer: a plain loop over the same files that reads each record into a tag (cls_AppUpdateTag.LOAD)
// and writes the same XML text straight to its file, with no window, listing or progress
// (aim: within 2 times).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/system/VersionInfo.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/NativeLibrary.h"
#include "platform/PathMap.h"
#include "platform/Text.h"
#include "tests/classlib/system/VersionFixtures.h"
#include "tools/tageditor/TagEditorForm.h"

namespace {

namespace fs = std::filesystem;
using zrv::stavik::cls_AppUpdateTag;

constexpr int kPrograms = zrv::benchSize(2000);

// A Windows program file with a version block (the PE layout the file tool reads).
std::string programBytes(int i) {
  const std::string version = std::to_string(1 + i % 7) + "." + std::to_string(i % 10) + "." + std::to_string(i);
  return zrv::test::peWithVersionBlock(zrv::stavik::versioninfo::makeBlock(version, version, "Bench"));
}

struct Tree {
  Tree() {
    root = fs::temp_directory_path() / ("zrv-bench-tageditor-" + std::to_string(::getpid()));
    fs::create_directories(root / "bin" / "sub");
    fs::create_directories(root / "tags");
    fs::create_directories(root / "plain");
    for (int i = 0; i < kPrograms; ++i) {
      const fs::path dir = root / "bin" / (i % 2 == 0 ? "" : "sub");
      std::ofstream(dir / ("tool_" + std::to_string(i) + ".exe"), std::ios::binary) << programBytes(i);
    }
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string win(const fs::path& p) const { return zrv::path::toWindows(p.string()); }
  fs::path root;
};

Tree& tree() {
  static Tree t;
  return t;
}

zrv::Ref<cls_AppUpdateTag> templateTag(const std::string& relatedXml) {
  auto t = zrv::make<cls_AppUpdateTag>();
  t->NAME = "Bench";
  t->letID("BENCH");
  t->DOWNLOADURL = "http://example.org/bench.zip";
  t->BUILDTERM = "MAJOR*100+MINOR";
  t->RELATEDXML = relatedXml;
  return t;
}

void BM_XmlFolderEditor(benchmark::State& state) {
  zrv::NativeLibrary::open("ZRV_Gorvan");
  Tree& t = tree();
  auto form = zrv::make<zrv::prelton::frm_AppMain>();
  form->vCommandGiven = true;
  form->loadForm();
  form->hTagToForm(templateTag(t.win(t.root / "tags" / "main.xml")), false, true);
  const std::string folder = t.win(t.root / "bin") + "\\";
  for (auto _ : state) form->hXMLFolder(folder, false);
  if (!fs::exists(t.root / "tags" / ("main_" + std::to_string(kPrograms - 1) + ".xml")))
    state.SkipWithError("no XML file written");
  state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPrograms,
                                                 benchmark::Counter::kIsRate);
  form->vChanged = false;
  form->unloadForm();
}
BENCHMARK(BM_XmlFolderEditor)->Unit(benchmark::kMillisecond)->Iterations(zrv::kBenchSmokeRun ? 1 : 3);

void BM_XmlFolderPlainLoop(benchmark::State& state) {
  Tree& t = tree();
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(t.root / "bin"))
    if (e.is_regular_file()) files.push_back(t.win(e.path()));
  const auto model = templateTag("");
  auto work = zrv::make<cls_AppUpdateTag>();
  auto tool = zrv::stavik::mdl_Global::hFile();
  const bool durable = state.range(0) != 0;
  for (auto _ : state) {
    for (const std::string& file : files) {
      work->LOAD(file);
      work->NAME = zrv::stavik::cls_StringURL::prefix(file);
      work->letID(model->ID() + "_" + zrv::upper(work->NAME));
      work->DOWNLOADURL = model->DOWNLOADURL;
      const fs::path out = (t.root / "plain" /
                               ("main_" + zrv::lower(zrv::stavik::cls_StringCut::toFirst(work->NAME, "_", false)) +
                                ".xml"));
      if (durable) {
        tool->STORE(t.win(out.string()), work->XMLDATA(), "", false);
      } else {
        std::ofstream(out, std::ios::binary) << work->XMLDATA();
      }
    }
  }
  state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPrograms,
                                                 benchmark::Counter::kIsRate);
}
// Arg 1: each file written as the editor writes it, through the file tool's STORE (a new file
// synced and renamed into place); arg 0: a plain stream write, which the system may keep in its
// cache.
BENCHMARK(BM_XmlFolderPlainLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(zrv::kBenchSmokeRun ? 1 : 3);

}  // namespace
