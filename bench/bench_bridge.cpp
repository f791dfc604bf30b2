// The engine bridge's cost over the engine and beside well-known peers: a pixel per call (the
// handle lookup is all the bridge adds), a full-HD fill, a full-HD picture transfer into a DIB
// section beside SDL2's pixel conversion to 24-bit BGR, and the DES hash beside the system's
// crypt(3).
#include <benchmark/benchmark.h>
#include <crypt.h>

#include <cstdint>
#include <vector>

#include "bench/BenchSize.h"
#include "engine/bridge/Handles.h"
#include "engine/bridge/Vessik.h"
#include "engine/data/Resource.h"
#include "platform/draw/Gdi.h"
#include "platform/HandleTable.h"

#ifdef ZRV_HAVE_SDL2
#include <SDL2/SDL.h>
#endif

namespace {

using zrv::nerrix::RESOURCE;

// In the smoke run both sides fall to the floor (1920 / 100 = 19, 1080 / 100 = 10), giving 64 x
// 64.
constexpr int32_t kHdW = zrv::benchSize(1920, 64), kHdH = zrv::benchSize(1080, 64);

// An image made through the bridge, with pixels that are not all alike.
struct Image {
  int32_t h;
  Image(int32_t w, int32_t hh) : h(GE_Resource_Create(3, "bench", w, hh, 0)) {
    RESOURCE& n = *zrv::vessik::nodeOf(h);
    // The odd factor maps different indexes to different 32-bit values, so no two pixels are
    // equal.
    for (int32_t i = 0; i < n.pixelCount; ++i) n.longData[i] = static_cast<uint32_t>(i) * 2654435761u;
  }
  // The image owns its handle, so a copy of this struct would delete the same resource twice; keep
  // it a local object.
  ~Image() { GE_Resource_Delete(h); }
  RESOURCE& node() const { return *zrv::vessik::nodeOf(h); }
};

void BM_BridgePixel(benchmark::State& state) {
  Image img(256, 256);
  int32_t i = 0;
  for (auto _ : state) {
    // The low byte of i is the first coordinate and the next byte the second: call 300 writes at
    // 44, 1. After 65,536 calls the walk starts again.
    GE_Resource_Pixel(img.h, i & 255, (i >> 8) & 255, i, 0, 0, 0);
    ++i;
  }
  benchmark::DoNotOptimize(img.node().longData[0]);
}
BENCHMARK(BM_BridgePixel);

void BM_EnginePixel(benchmark::State& state) {
  Image img(256, 256);
  // The node is looked up once, outside the loop, so the difference to BM_BridgePixel is what the
  // bridge adds per call.
  RESOURCE& n = img.node();
  int32_t i = 0;
  for (auto _ : state) {
    n.PIXEL(i & 255, (i >> 8) & 255, static_cast<uint32_t>(i), 0, 0, 0);
    ++i;
    // Makes the compiler treat the pixels as read elsewhere, so it cannot drop the stores.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EnginePixel);

void BM_BridgeFillFullHd(benchmark::State& state) {
  Image img(kHdW, kHdH);
  int32_t c = 0;
  for (auto _ : state) GE_Resource_Fill(img.h, ++c, 0, 0, 0);
  // iterations() is 64 bits wide and comes first, so the product cannot overflow 32 bits; one
  // full-size fill counts 8,294,400 bytes.
  state.SetBytesProcessed(state.iterations() * kHdW * kHdH * 4);
}
BENCHMARK(BM_BridgeFillFullHd)->Unit(benchmark::kMillisecond);

void BM_EngineFillFullHd(benchmark::State& state) {
  Image img(kHdW, kHdH);
  RESOURCE& n = img.node();
  uint32_t c = 0;
  for (auto _ : state) {
    n.FILL(++c, 0, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kHdW * kHdH * 4);
}
BENCHMARK(BM_EngineFillFullHd)->Unit(benchmark::kMillisecond);

void BM_BridgeToPictureFullHd24(benchmark::State& state) {
  Image img(kHdW, kHdH);
  zrv::gdi::BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = kHdW;
  info.bmiHeader.biHeight = kHdH;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  int32_t bits = 0;
  zrv::gdi::HBITMAP dib = zrv::gdi::CreateDIBSection(0, &info, zrv::gdi::DIB_RGB_COLORS, &bits);
  if (!dib || !bits) {
    state.SkipWithError("no DIB section");
    return;
  }
  // DIB rows are padded to a multiple of four bytes: 5 pixels would take 15 bytes and be rounded
  // up to 16, while 1920 pixels take 5760 and need no padding.
  const int32_t stride = (kHdW * 3 + 3) & ~3;
  for (auto _ : state) GE_Resource_ToPicture(img.h, bits, 24, kHdW, stride, kHdH);
  // Counts the four-byte source pixels, not the three-byte output, just as the SDL2 benchmark
  // does, so the two rates compare directly.
  state.SetBytesProcessed(state.iterations() * kHdW * kHdH * 4);
  zrv::gdi::DeleteObject(dib);
}
BENCHMARK(BM_BridgeToPictureFullHd24)->Unit(benchmark::kMillisecond);

#ifdef ZRV_HAVE_SDL2
void BM_SdlConvertToBgr24FullHd(benchmark::State& state) {
  Image img(kHdW, kHdH);
  const int stride = (kHdW * 3 + 3) & ~3;
  std::vector<uint8_t> out(static_cast<size_t>(stride) * kHdH);
  for (auto _ : state) {
    SDL_ConvertPixels(kHdW, kHdH, SDL_PIXELFORMAT_ARGB8888, img.node().longData, kHdW * 4, SDL_PIXELFORMAT_BGR24,
                      out.data(), stride);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kHdW * kHdH * 4);
}
BENCHMARK(BM_SdlConvertToBgr24FullHd)->Unit(benchmark::kMillisecond);
#endif

void BM_BridgeDESCrypt(benchmark::State& state) {
  // A traditional DES hash is 13 characters, two of salt and eleven of result. That leaves no room
  // for a terminating null, so this must not be read as a C string.
  char out[13];
  for (auto _ : state) {
    GE_DESCrypt(out, "ab", "password");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_BridgeDESCrypt);

void BM_SystemCrypt(benchmark::State& state) {
  // crypt_r needs its work area zeroed before the first call. It is then reused, so later rounds
  // skip any set-up it keeps there.
  crypt_data data{};
  for (auto _ : state) benchmark::DoNotOptimize(crypt_r("password", "ab", &data));
}
BENCHMARK(BM_SystemCrypt);

}  // namespace
