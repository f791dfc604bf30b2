// The picture service's rescalers: SCALEINBOX of a 640 x 480 bitmap picture into a 1280 x 1280
// box (enlarged to 1280 x 960, centred on magenta) and into a 320 x 320 box (reduced to
// 320 x 240), each call clearing, sizing and filling the thread's shared surface, painting the
// picture and copying the result into a new picture object; and, beside it, pixman's bilinear
// scaling (ZRV_HAVE_PIXMAN: Debian's libpixman-1-dev) of the same picture into a new box image of
// the same size, filled with the same colour first. The platform's stretching samples each
// target pixel's centre, pixman blends four source pixels, so pixman does more arithmetic per pixel
// and we do more copying per call; the ratio of the two is the figure to watch. The shared
// surface's persistent image grows with the largest box a thread used and never shrinks, and each
// call clears all of it: a size run on its own (--benchmark_filter) gives its own figure, the
// sizes run together show what a small box costs after a large one.
//
// PACK and UNPACK of the same picture, warm, show what storing a picture in a data record costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/resources/cls_GraphicsBitmap.h"
#include "platform/draw/PictureObject.h"

#ifdef ZRV_HAVE_PIXMAN
#include <pixman.h>
#endif

using namespace zrv;
using namespace zrv::stavik;

namespace {

const int kPictureWidth = benchSize(640, 16);
const int kPictureHeight = benchSize(480, 12);

std::vector<uint32_t> noisePixels() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kPictureWidth) * static_cast<size_t>(kPictureHeight));
  uint32_t x = 12345;
  for (auto& p : pixels) {
    x = x * 1103515245u + 12345u;
    p = 0xFF000000u | (x >> 8);
  }
  return pixels;
}

ObjectRef sourcePicture() {
  draw::Image img;
  img.width = kPictureWidth;
  img.height = kPictureHeight;
  img.bitsPerPixel = 24;
  img.pixels = noisePixels();
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(img)));
}

int boxSide(const benchmark::State& state) { return static_cast<int>(state.range(0)) * kPictureWidth / 640; }

void BM_ScaleInBox(benchmark::State& state) {
  const int side = boxSide(state);
  auto bitmap = make<cls_GraphicsBitmap>();
  ObjectRef source = sourcePicture();
  benchmark::DoNotOptimize(bitmap->SCALEINBOX(source, side, Variant(side)));  // the hidden form
  for (auto _ : state) benchmark::DoNotOptimize(bitmap->SCALEINBOX(source, side, Variant(side)));
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_ScaleInBox)->Arg(1280)->Arg(320)->Unit(benchmark::kMillisecond);

#ifdef ZRV_HAVE_PIXMAN
// The fitted picture keeps the source's 4:3 shape, centred vertically in the square box.
void BM_ScaleInBox_PixmanBilinear(benchmark::State& state) {
  const int side = boxSide(state);
  const int fittedHeight = side * kPictureHeight / kPictureWidth;
  std::vector<uint32_t> pixels = noisePixels();
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kPictureWidth, kPictureHeight, pixels.data(), kPictureWidth * 4);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(kPictureWidth) / side),
                              pixman_double_to_fixed(static_cast<double>(kPictureHeight) / fittedHeight));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  const pixman_color_t magenta{0xFFFF, 0, 0xFFFF, 0xFFFF};
  pixman_image_t* fill = pixman_image_create_solid_fill(&magenta);
  const int top = (side - fittedHeight) / 2;
  for (auto _ : state) {
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, side, side, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, fill, nullptr, dst, 0, 0, 0, 0, 0, 0, side, side);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, top, side, fittedHeight);
    benchmark::DoNotOptimize(pixman_image_get_data(dst));
    pixman_image_unref(dst);
  }
  pixman_image_unref(fill);
  pixman_image_unref(src);
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_ScaleInBox_PixmanBilinear)->Arg(1280)->Arg(320)->Unit(benchmark::kMillisecond);
#endif

void BM_PackUnpack(benchmark::State& state) {
  auto bitmap = make<cls_GraphicsBitmap>();
  ObjectRef source = sourcePicture();
  for (auto _ : state) {
    const std::string packed = bitmap->PACK(source).toString();
    benchmark::DoNotOptimize(bitmap->UNPACK(packed));
  }
  state.SetItemsProcessed(state.iterations() * kPictureWidth * kPictureHeight);
}
BENCHMARK(BM_PackUnpack)->Unit(benchmark::kMillisecond);

}  // namespace
