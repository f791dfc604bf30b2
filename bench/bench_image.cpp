// Decoding speed of large pictures: a 24-bit bitmap and a JPEG photo of 4000 x 3000 pixels, as a
// scanner or camera writes them, read into 32-bit pixels. Peers, when installed: SDL2's bitmap
// loader (which keeps 24 bits and converts nothing) and libjpeg decoding straight to RGB without
// our wrapper, so the figures show what our pixel layout and checks cost.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchSize.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/Image.h"
#include "platform/draw/Jpeg.h"

#if ZRV_HAVE_SDL2
#include <SDL.h>
#endif
#if ZRV_HAVE_LIBJPEG
#include <jpeglib.h>
#endif

namespace {

using zrv::draw::Image;

// The smoke run takes a tenth of each side: a hundredth of the pixels.
constexpr int32_t kWidth = zrv::kBenchSmokeRun ? 400 : 4000;
constexpr int32_t kHeight = zrv::kBenchSmokeRun ? 300 : 3000;

const Image& photo() {
  static const Image img = [] {
    Image i;
    i.width = kWidth;
    i.height = kHeight;
    i.pixels.resize(static_cast<size_t>(i.width) * static_cast<size_t>(i.height));
    // Smooth gradients with some texture, so the JPEG is neither trivial nor noise.
    for (int32_t y = 0; y < i.height; ++y)
      for (int32_t x = 0; x < i.width; ++x)
        i.pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] =
            0xFF000000u | (static_cast<uint32_t>((x / 16) & 0xFF) << 16) | (static_cast<uint32_t>((y / 12) & 0xFF) << 8) |
            static_cast<uint32_t>((x ^ y) & 0x3F);
    return i;
  }();
  return img;
}

const std::vector<uint8_t>& bmpFile() {
  static const std::vector<uint8_t> file = zrv::draw::encodeBmp(photo(), 24);
  return file;
}

const std::vector<uint8_t>& jpegFile() {
  static const std::vector<uint8_t> file = zrv::draw::encodeJpeg(photo(), 85);
  return file;
}

void BM_DecodeBmp24(benchmark::State& state) {
  const auto& file = bmpFile();
  for (auto _ : state) {
    auto r = zrv::draw::decodeBmp(file);
    benchmark::DoNotOptimize(r.images[0].pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_DecodeBmp24)->Unit(benchmark::kMillisecond);

#if ZRV_HAVE_SDL2
void BM_DecodeBmp24_SDL2(benchmark::State& state) {
  const auto& file = bmpFile();
  for (auto _ : state) {
    SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    benchmark::DoNotOptimize(s);
    SDL_FreeSurface(s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_DecodeBmp24_SDL2)->Unit(benchmark::kMillisecond);
#endif

void BM_DecodeJpeg(benchmark::State& state) {
  const auto& file = jpegFile();
  for (auto _ : state) {
    auto r = zrv::draw::decodeJpeg(file);
    benchmark::DoNotOptimize(r.images[0].pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

#if ZRV_HAVE_LIBJPEG
// libjpeg on its own, to RGB rows in a fresh buffer as a decoder returning a new picture needs
// (errors are not expected from our own file).
void BM_DecodeJpeg_libjpeg(benchmark::State& state) {
  const auto& file = jpegFile();
  for (auto _ : state) {
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width * 3;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_DecodeJpeg_libjpeg)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
