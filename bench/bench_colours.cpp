// Colours and device-independent bitmaps: the colour tool's hot members (MIX and SYSTEM run on
// every paint of every control) warm, per call; and Resample, our exact single-precision bilinear
// resampling of 24-bit bitmaps, beside pixman's bilinear scaling of 32-bit images of the same size
// (ZRV_HAVE_PIXMAN: Debian's libpixman-1-dev), enlarging 640 x 480 to 1280 x 960 and reducing it
// to 320 x 240. pixman works in 7-bit fixed-point weights on its own best format, so it is the
// speed to approach, not a result to match.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_GraphicsDIB.h"

#ifdef ZRV_HAVE_PIXMAN
#include <pixman.h>
#endif

using namespace zrv;
using namespace zrv::stavik;

namespace {

const int kSourceWidth = benchSize(640, 16);
const int kSourceHeight = benchSize(480, 12);

void BM_ColorMix(benchmark::State& state) {
  cls_GraphicsColor tool;
  int32_t a = 0x102030, b = static_cast<int32_t>(0x8000000F);
  int32_t mix = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tool.MIX(a, mix, b));
    mix = (mix + 7) & 127;
  }
}
BENCHMARK(BM_ColorMix);

void BM_ColorSystem(benchmark::State& state) {
  cls_GraphicsColor tool;
  int32_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tool.SYSTEM(index));
    index = index == 24 ? 0 : index + 1;
  }
}
BENCHMARK(BM_ColorSystem);

Ref<cls_GraphicsDIB> sourceDib() {
  auto d = make<cls_GraphicsDIB>();
  d->CREATE(kSourceWidth, kSourceHeight);
  uint8_t* p = d->pixels();
  const size_t bytes = static_cast<size_t>(d->BytesPerScanLine()) * static_cast<size_t>(kSourceHeight);
  uint32_t x = 12345;
  for (size_t i = 0; i < bytes; ++i) {
    x = x * 1103515245u + 12345u;
    p[i] = static_cast<uint8_t>(x >> 16);
  }
  return d;
}

void BM_Resample(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)) * kSourceWidth / 640;
  const int height = static_cast<int>(state.range(1)) * kSourceHeight / 480;
  auto source = sourceDib();
  for (auto _ : state) benchmark::DoNotOptimize(source->Resample(height, width));
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_Resample)->Args({1280, 960})->Args({320, 240})->Unit(benchmark::kMillisecond);

#ifdef ZRV_HAVE_PIXMAN
// Includes making the target image each time, as Resample makes its new bitmap.
void BM_PixmanBilinear(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)) * kSourceWidth / 640;
  const int height = static_cast<int>(state.range(1)) * kSourceHeight / 480;
  std::vector<uint32_t> pixels(static_cast<size_t>(kSourceWidth) * static_cast<size_t>(kSourceHeight));
  uint32_t x = 12345;
  for (auto& p : pixels) {
    x = x * 1103515245u + 12345u;
    p = x;
  }
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kSourceWidth, kSourceHeight, pixels.data(), kSourceWidth * 4);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(kSourceWidth) / width),
                              pixman_double_to_fixed(static_cast<double>(kSourceHeight) / height));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
    benchmark::DoNotOptimize(pixman_image_get_data(dst));
    pixman_image_unref(dst);
  }
  pixman_image_unref(src);
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_PixmanBilinear)->Args({1280, 960})->Args({320, 240})->Unit(benchmark::kMillisecond);
#endif

}  // namespace
