// The resource picker listing a folder of 2,000 ".ico" files (each shown with its own image, in
// both image lists, the entries added to the file list) beside plain C++ that decodes the same
// icon files with the raster layer's loader into an image list (aim: within 2 times). The folder
// lives in a package of its own, loaded into the thread's resource library once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchSize.h"
#include "classlib/resources/cls_Archive.h"
#include "classlib/resources/cls_Resource.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/files/frm_DialogFileResource.h"
#include "platform/PathMap.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/Picture.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListView.h"

using namespace zrv;

namespace {

const int kIcons = static_cast<int>(zrv::benchSize(2000, 20));
constexpr const char* kFolder = "Ico\\20\\Bench\\";

// One 20-pixel icon file per colour.
std::string iconFile(uint32_t argb) {
  draw::Image image;
  image.width = 20;
  image.height = 20;
  image.pixels.assign(20 * 20, argb);
  const std::vector<uint8_t> dib = draw::encodeIconDib(image);
  std::string out("\0\0\1\0\1\0", 6);
  const auto size = static_cast<uint32_t>(dib.size());
  const unsigned char entry[16] = {20, 20, 0, 0, 1, 0, 32, 0, static_cast<unsigned char>(size),
                                   static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size >> 16),
                                   static_cast<unsigned char>(size >> 24), 22, 0, 0, 0};
  out.append(reinterpret_cast<const char*>(entry), 16);
  out.append(dib.begin(), dib.end());
  return out;
}

// The icons' bytes, and the package that holds them (made once, in a folder of its own).
struct Icons {
  std::vector<std::string> bytes;
  std::filesystem::path folder;
  Icons() {
    folder = std::filesystem::temp_directory_path() / ("zrv-bench-picker-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto archive = make<stavik::cls_Archive>();
    const std::string package = (folder / "Bench.zrv-arc").string();
    archive->OPENURL(path::toWindows(package));
    for (int i = 0; i < kIcons; ++i) {
      bytes.push_back(iconFile(0xFF000000u | static_cast<uint32_t>(i * 2654435761u)));
      const std::string source = (folder / "icon").string();
      std::ofstream(source, std::ios::binary | std::ios::trunc) << bytes.back();
      archive->ADDDIRECT(path::toWindows(source), kFolder + std::string("I") + std::to_string(i) + ".ico");
    }
    archive->CLOSEURL();
    if (!gorvan::mdl_CoreDevWrapper::hResource()->INCLUDE(path::toWindows(package))) std::abort();
  }
};
Icons& icons() {
  static auto* const held = new Icons;  // kept to the end of the process with the thread's packages
  return *held;
}

// One picker for every run, kept to the end of the process (see bench_picturecontrols).
gorvan::frm_DialogFileResource& picker() {
  static auto* const held = [] {
    icons();
    auto* f = new Ref<gorvan::frm_DialogFileResource>(make<gorvan::frm_DialogFileResource>());
    (*f)->vPath = kFolder;
    (void)(*f)->lst_Files();  // loads the form
    return f;
  }();
  return **held;
}

void BM_ListIconsPicker(benchmark::State& state) {
  gorvan::frm_DialogFileResource& f = picker();
  for (auto _ : state) {
    f.hListFiles(kFolder);
    if (f.lst_Files().ListItemsObject()->Count() != kIcons) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kIcons);
}
BENCHMARK(BM_ListIconsPicker)->Unit(benchmark::kMillisecond);

void BM_ListIconsRaster(benchmark::State& state) {
  const std::vector<std::string>& all = icons().bytes;
  for (auto _ : state) {
    auto list = make<forms::ImageList>();
    const auto images = std::dynamic_pointer_cast<forms::ListImages>(list->ListImagesObject());
    for (size_t i = 0; i < all.size(); ++i) {
      const auto* data = reinterpret_cast<const uint8_t*>(all[i].data());
      draw::Picture picture = draw::Picture::load(draw::Bytes(data, all[i].size()));
      images->Add(Variant::missing(), Variant("k" + std::to_string(i)),
                  Variant(ObjectRef(make<draw::StdPicture>(std::move(picture)))));
    }
    if (images->Count() != static_cast<int32_t>(all.size())) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kIcons);
}
BENCHMARK(BM_ListIconsRaster)->Unit(benchmark::kMillisecond);

}  // namespace
