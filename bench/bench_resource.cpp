// The resource lookup once warm: an icon answered from the in-memory list of its size (AUTOCACHE
// on), an icon and a text read again from their cache files (AUTOCACHE off), beside loading the
// same icon file directly as a picture and reading the same text file directly: what a lookup
// from a cache file cannot beat.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_CorePerformance.h"
#include "classlib/resources/cls_Archive.h"
#include "classlib/resources/cls_Resource.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/draw/Icon.h"
#include "platform/draw/Picture.h"

namespace {

namespace fs = std::filesystem;
using namespace zrv;
using namespace zrv::stavik;

const std::string kIcon = "Ico\\20\\Computer\\Signs\\OK.ico";
// The same icon under a name only ever asked with AUTOCACHE off: the in-memory lists of a thread
// only grow, so an icon once moved there would be answered from memory whatever the switch says.
const std::string kFileIcon = "Ico\\20\\Computer\\Signs\\Cancel.ico";
const std::string kText = "Txt\\Readme.txt";

// A private registry, core folder and temporary folder with one package of an icon and a text.
class Library {
 public:
  Library() {
    std::string pattern = (fs::temp_directory_path() / "zrv-bench-resource-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    fs::create_directories(root_ / "registry");
    fs::create_directories(root_ / "core");
    fs::create_directories(root_ / "tmp");
    ::setenv("ZRV_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
    ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    reg::reset();
    reg::HKey k = 0;
    reg::createKey(reg::LocalMachine, "Software\\Talvor\\Core", k);
    reg::setString(k, "Path", path::toWindows((root_ / "core").string()) + "\\");
    reg::setString(k, "Version", "3.1");
    reg::closeKey(k);

    draw::Image image;
    image.width = image.height = 20;
    image.pixels.assign(400, 0xFF20A040u);
    image.transparency = draw::Transparency::Mask;
    image.mask.assign(400, 0);
    const auto ico = draw::encodeIco(std::span<const draw::Image>(&image, 1));
    iconFile_ = (root_ / "ok.ico").string();
    std::ofstream(iconFile_, std::ios::binary).write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    textFile_ = (root_ / "readme.txt").string();
    std::ofstream(textFile_, std::ios::binary) << std::string(4000, 'x');
    auto a = make<cls_Archive>();
    a->OPENURL(path::toWindows((root_ / "core" / "Bench.zrv-arc").string()));
    a->ADDDIRECT(path::toWindows(iconFile_), kIcon);
    a->ADDDIRECT(path::toWindows(iconFile_), kFileIcon);
    a->ADDDIRECT(path::toWindows(textFile_), kText);
    a->CLOSEURL();
  }
  ~Library() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const std::string& iconFile() const { return iconFile_; }
  const std::string& textFile() const { return textFile_; }

 private:
  fs::path root_;
  std::string iconFile_;
  std::string textFile_;
};

Library& library() {
  static Library l;
  return l;
}

void runItem(benchmark::State& state, const std::string& name, bool autoCache) {
  library();
  mdl_Global::hCore()->PERFORMANCE()->AUTOCACHE = autoCache;
  auto r = make<cls_Resource>();
  (void)r->ITEM(name);  // warm: extracted, and with AUTOCACHE moved into memory
  for (auto _ : state) benchmark::DoNotOptimize(r->ITEM(name));
}

void BM_ItemIconFromMemory(benchmark::State& state) { runItem(state, kIcon, true); }
BENCHMARK(BM_ItemIconFromMemory);

void BM_ItemIconFromCacheFile(benchmark::State& state) { runItem(state, kFileIcon, false); }
BENCHMARK(BM_ItemIconFromCacheFile);

void BM_ItemTextFromCacheFile(benchmark::State& state) { runItem(state, kText, false); }
BENCHMARK(BM_ItemTextFromCacheFile);

void BM_PeerLoadIconFile(benchmark::State& state) {
  const std::string file = path::toWindows(library().iconFile());
  for (auto _ : state) benchmark::DoNotOptimize(draw::Picture::loadFile(file));
}
BENCHMARK(BM_PeerLoadIconFile);

void BM_PeerReadTextFile(benchmark::State& state) {
  const std::string file = library().textFile();
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_PeerReadTextFile);

}  // namespace
