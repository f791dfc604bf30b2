// The graphics engine's drawing on full-HD images, beside SDL2 doing the same work on ARGB8888
// surfaces: fills, rectangle copies in the common draw modes, resampling, rotated stamps and
// textured quadrilaterals (SDL's software renderer), lines, and a 3 x 3 convolution beside a
// plain loop over a copy. The HSV modes are measured alone (per megapixel).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchSize.h"
#include "engine/data/Resource.h"

#if ZRV_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

using namespace zrv::nerrix;

// Times drawing calls that write again and again into one target picture, which is built before
// the timed loop and not reset between passes, so a blend or a filter works on its own earlier
// output. The sources come from makePicture, a fixed pattern, and the lines from lineEnds, so both
// libraries get equal input. The SDL half draws straight into RESOURCE pixels wrapped by
// surfaceOf, so a RESOURCE has to outlive its surface. ClobberMemory after each pass keeps the
// compiler from dropping the pixel writes.
const int32_t kWidth = zrv::benchSize(1920, 64);
const int32_t kHeight = zrv::benchSize(1080, 64);
// lineEnds holds four coordinates for each line, so 10000 lines give 40000 numbers.
const int32_t kLines = zrv::benchSize(10000, 100);

// Red varies along x, green along y and blue in a checkerboard, so the picture is neither flat nor
// random; alpha is the same in every pixel and must fit in 8 bits.
RESOURCE makePicture(int32_t w, int32_t h, uint32_t alpha) {
  RESOURCE r(w, h, "photo");
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Swings between 28 and 228, so the conversion to unsigned sees no negative number and the
      // value stays inside its byte.
      const auto red = static_cast<uint32_t>(128 + 100 * std::sin(x / 37.0));
      // The last row stays just below full: with h = 1080, y = 1079 gives 275145 / 1080 = 254.
      const auto green = static_cast<uint32_t>(255 * y / h);
      // Squares of 64 pixels: (64, 0) sums to 1 and gives 200, (64, 64) sums to 2 and gives 40.
      const auto blue = static_cast<uint32_t>((x / 64 + y / 64) % 2 ? 200 : 40);
      // Rows lie one after another without padding, which surfaceOf relies on when it passes width
      // * 4 as the pitch.
      r.longData[y * w + x] = alpha << 24 | red << 16 | green << 8 | blue;
    }
  return r;
}

const RESOURCE& picture() {
  // Built on the first call and shared by reference afterwards. The half alpha of 0x80 gives the
  // blend modes real mixing to do.
  static const RESOURCE img = makePicture(kWidth, kHeight, 0x80);
  return img;
}

// Two line end points per line, spread over the picture, the same for both sides.
const std::vector<int32_t>& lineEnds() {
  // The lambda runs once, so the engine and SDL line benchmarks read the same vector.
  static const std::vector<int32_t> ends = [] {
    std::vector<int32_t> v;
    uint32_t seed = 12345;
    auto next = [&seed](int32_t limit) {
      // Unsigned arithmetic wraps modulo 2^32, which the generator needs; the same step on a
      // signed type would be undefined on overflow.
      seed = seed * 1103515245 + 12345;
      // The low 8 bits are dropped because they repeat with short periods in a generator whose
      // modulus is a power of two. The remainder keeps the result in 0 to limit - 1.
      return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(limit));
    };
    // A braced list is evaluated left to right, so the draws come in the order x1, y1, x2, y2.
    // Ordinary function arguments would not promise that order.
    for (int32_t i = 0; i < kLines; ++i) v.insert(v.end(), {next(kWidth), next(kHeight), next(kWidth), next(kHeight)});
    return v;
  }();
  return ends;
}

// Makes the reported items per second mean pixels per second. It is called after the timed loop,
// when the iteration count is complete.
void setPixels(benchmark::State& state, int64_t pixels) { state.SetItemsProcessed(state.iterations() * pixels); }

// ---- the engine ----

void BM_Fill_Engine(benchmark::State& state) {
  RESOURCE target(kWidth, kHeight, "t");
  for (auto _ : state) {
    target.FILL(0xFF336699, 0, 0, 0);
    benchmark::ClobberMemory();
  }
  setPixels(state, target.pixelCount);
}
BENCHMARK(BM_Fill_Engine)->Unit(benchmark::kMillisecond);

// drawMode, source scale (1 = same size, 2 = half-size source doubled)
void BM_Clip_Engine(benchmark::State& state) {
  const auto mode = static_cast<int32_t>(state.range(0));
  const auto factor = static_cast<int32_t>(state.range(1));
  // Static because the function is entered again for each argument pair; the half-size source is
  // then built only once.
  static const RESOURCE half = makePicture(kWidth / 2, kHeight / 2, 0x80);
  const RESOURCE& src = factor == 2 ? half : picture();
  // Starts as an opaque picture rather than a blank one, so the modes that combine source and
  // target have varied target pixels to read.
  RESOURCE target = makePicture(kWidth, kHeight, 0xFF);
  for (auto _ : state) {
    target.CLIP(0, 0, kWidth - 1, kHeight - 1, src, mode, 0xFF000000u | 0x80000000u, 128, 0);
    benchmark::ClobberMemory();
  }
  setPixels(state, target.pixelCount);
}
// Only mode 0 also runs at scale 2; its SDL counterpart is mode 2 of BM_Blit_SDL2.
BENCHMARK(BM_Clip_Engine)
    ->ArgNames({"mode", "scale"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Args({4, 1})
    ->Args({8, 1})
    ->Args({64, 1})
    ->Unit(benchmark::kMillisecond);

void BM_Scale_Engine(benchmark::State& state) {
  // Two thirds of each side: 1920 x 1080 becomes 1280 x 720. The rate below counts these target
  // pixels, not the source's.
  RESOURCE target(kWidth * 2 / 3, kHeight * 2 / 3, "t");
  for (auto _ : state) {
    target.SCALE(picture());
    benchmark::ClobberMemory();
  }
  setPixels(state, target.pixelCount);
}
BENCHMARK(BM_Scale_Engine)->Unit(benchmark::kMillisecond);

void BM_Stamp_Engine(benchmark::State& state) {
  static const RESOURCE tile = makePicture(256, 256, 0xFF);
  RESOURCE target(kWidth, kHeight, "t");
  for (auto _ : state) {
    // The angle is 30 degrees turned into radians, about 0.5236. The factor 1.5 makes the
    // 256-pixel tile 384 wide, the size BM_Stamp_SDL2 gives its rectangle.
    target.STAMP(kWidth / 2, kHeight / 2, 30 * 3.14159265 / 180, 1.5, tile, 0, 0, 0, false);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Stamp_Engine)->Unit(benchmark::kMicrosecond);

void BM_Texture_Engine(benchmark::State& state) {
  static const RESOURCE tile = makePicture(256, 256, 0xFF);
  RESOURCE target(kWidth, kHeight, "t");
  const int32_t cx = kWidth / 2, cy = kHeight / 2;
  for (auto _ : state) {
    // Corners go top left, top right, bottom left, bottom right. They form a slightly turned
    // square: the top edge runs (320, 20) and the left edge (-20, 320), at right angles and
    // equally long.
    target.TEXTURE(tile, cx - 150, cy - 170, cx + 170, cy - 150, cx - 170, cy + 150, cx + 150, cy + 170, 0, 0, 0, 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Texture_Engine)->Unit(benchmark::kMicrosecond);

void BM_Lines_Engine(benchmark::State& state) {
  RESOURCE target(kWidth, kHeight, "t");
  const std::vector<int32_t>& e = lineEnds();
  for (auto _ : state) {
    for (size_t i = 0; i + 3 < e.size(); i += 4) target.LINE(e[i], e[i + 1], e[i + 2], e[i + 3], 0xFFFFFFFF, 0, 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Lines_Engine)->Unit(benchmark::kMillisecond);

void BM_Effect_Engine(benchmark::State& state) {
  RESOURCE target(picture(), "t");
  // The weights sum to 16, the divisor passed below, so a flat area keeps its value: 100 * 16 / 16
  // = 100.
  const int32_t kernel[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  for (auto _ : state) {
    target.EFFECT(kernel, 3, 3, 16);
    benchmark::ClobberMemory();
  }
  setPixels(state, target.pixelCount);
}
BENCHMARK(BM_Effect_Engine)->Unit(benchmark::kMillisecond);

// The peer of EFFECT: the same convolution as a plain loop over a copy, edges taking the centre.
void BM_Effect_PlainLoop(benchmark::State& state) {
  RESOURCE target(picture(), "t");
  const int32_t kernel[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  const int32_t w = target.width, h = target.height;
  for (auto _ : state) {
    // Each output pixel needs its neighbours' values from before this pass, and the target is
    // overwritten in place. The copy is made inside the timed loop, so its cost counts.
    const std::vector<uint32_t> copy(target.longData, target.longData + target.pixelCount);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        int32_t sum[4] = {};
        const uint32_t centre = copy[static_cast<size_t>(y * w + x)];
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            // In the corner (0, 0) five of the nine samples fall outside and take the centre,
            // which then carries 11 of the 16 weights.
            const uint32_t c = nx >= 0 && ny >= 0 && nx < w && ny < h ? copy[static_cast<size_t>(ny * w + nx)] : centre;
            // Maps offsets to the row-major kernel: (-1, -1) gives 0, (0, 0) gives 4, (1, 1) gives
            // 8.
            const int32_t k = kernel[(dy + 1) * 3 + dx + 1];
            // Channel 0 is alpha and channel 3 blue, so alpha is filtered too. A sum reaches at
            // most 16 * 255 = 4080.
            for (int ch = 0; ch < 4; ++ch) sum[ch] += k * static_cast<int32_t>((c >> (24 - 8 * ch)) & 255);
          }
        // Packs the channels back with the shifts used to split them. With this kernel the
        // quotient already lies in 0 to 255; the clamp matters once a kernel has negative weights
        // or a larger sum.
        uint32_t out = 0;
        for (int ch = 0; ch < 4; ++ch)
          out |= static_cast<uint32_t>(std::clamp(sum[ch] / 16, 0, 255)) << (24 - 8 * ch);
        target.longData[y * w + x] = out;
      }
    benchmark::ClobberMemory();
  }
  setPixels(state, target.pixelCount);
}
BENCHMARK(BM_Effect_PlainLoop)->Unit(benchmark::kMillisecond);

// The HSV modes (Color, ColorReplace, ColorRepRange) over a whole picture; items are pixels.
void BM_HsvModes_Engine(benchmark::State& state) {
  const auto mode = static_cast<int32_t>(state.range(0));
  RESOURCE target(picture(), "t");
  for (auto _ : state) {
    target.FILL(0xFF00C040, mode, 0xFFFF0000, 0);
    benchmark::ClobberMemory();
  }
  setPixels(state, target.pixelCount);
}
BENCHMARK(BM_HsvModes_Engine)->ArgName("mode")->Arg(32)->Arg(16384)->Arg(32768)->Unit(benchmark::kMillisecond);

#if ZRV_HAVE_SDL2

// Wraps the pixels without copying them, so drawing on the surface writes into r although r is
// const. SDL does not own the buffer: SDL_FreeSurface releases only the surface, and r must live
// until then.
SDL_Surface* surfaceOf(const RESOURCE& r) {
  return SDL_CreateRGBSurfaceWithFormatFrom(r.longData, r.width, r.height, 32, r.width * 4,
                                            SDL_PIXELFORMAT_ARGB8888);
}

void BM_Fill_SDL2(benchmark::State& state) {
  RESOURCE target(kWidth, kHeight, "t");
  SDL_Surface* s = surfaceOf(target);
  for (auto _ : state) {
    SDL_FillRect(s, nullptr, 0xFF336699);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(s);
  setPixels(state, target.pixelCount);
}
BENCHMARK(BM_Fill_SDL2)->Unit(benchmark::kMillisecond);

// 0 copy, 1 colour key, 2 scaled copy, 4 blend, 8 add, 64 modulate
void BM_Blit_SDL2(benchmark::State& state) {
  const auto mode = static_cast<int32_t>(state.range(0));
  static const RESOURCE half = makePicture(kWidth / 2, kHeight / 2, 0x80);
  RESOURCE source(mode == 2 ? half : picture(), "s");
  RESOURCE target = makePicture(kWidth, kHeight, 0xFF);
  SDL_Surface* src = surfaceOf(source);
  SDL_Surface* dst = surfaceOf(target);
  // Set explicitly even for a plain copy, because SDL turns blending on by default for surfaces
  // whose format has alpha.
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  if (mode == 4) blend = SDL_BLENDMODE_BLEND;
  if (mode == 8) blend = SDL_BLENDMODE_ADD;
  if (mode == 64) blend = SDL_BLENDMODE_MOD;
  SDL_SetSurfaceBlendMode(src, blend);
  // The key is black, but red is at least 28 in every source pixel, so none matches: this measures
  // the test plus a full copy.
  if (mode == 1) SDL_SetColorKey(src, SDL_TRUE, 0x80000000u);
  for (auto _ : state) {
    if (mode == 2) {
      // Built anew for each pass because SDL_BlitScaled writes the clipped rectangle back into it.
      SDL_Rect to{0, 0, kWidth, kHeight};
      SDL_BlitScaled(src, nullptr, dst, &to);
    } else {
      SDL_BlitSurface(src, nullptr, dst, nullptr);
    }
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
  setPixels(state, target.pixelCount);
}
BENCHMARK(BM_Blit_SDL2)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_Scale_SDL2(benchmark::State& state) {
  RESOURCE source(picture(), "s");
  RESOURCE target(kWidth * 2 / 3, kHeight * 2 / 3, "t");
  SDL_Surface* src = surfaceOf(source);
  SDL_Surface* dst = surfaceOf(target);
  for (auto _ : state) {
    SDL_SoftStretchLinear(src, nullptr, dst, nullptr);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
  setPixels(state, target.pixelCount);
}
BENCHMARK(BM_Scale_SDL2)->Unit(benchmark::kMillisecond);

// SDL's software renderer drawing into a surface the size of the picture.
struct SoftRenderer {
  // Members are initialised in this order, and each needs the one before: the surface wraps
  // target's pixels and the renderer draws into the surface. Reordering them would use
  // uninitialised values.
  RESOURCE target{kWidth, kHeight, "t"};
  SDL_Surface* surface = surfaceOf(target);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~SoftRenderer() {
    // The renderer goes before the surface it draws on; target, as a member, is released after
    // this body has run.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  // The caller owns the returned texture and destroys it while this renderer still exists.
  SDL_Texture* texture(const RESOURCE& r) const {
    SDL_Surface* s = surfaceOf(r);
    // The texture takes its own copy of the pixels, so the temporary surface can be freed at once.
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    // A texture made from a surface takes over its blend mode, here blending because of the alpha
    // format, so it is switched off.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    return t;
  }
};

void BM_Stamp_SDL2(benchmark::State& state) {
  static const RESOURCE tile = makePicture(256, 256, 0xFF);
  SoftRenderer sr;
  SDL_Texture* t = sr.texture(tile);
  const SDL_Rect to{kWidth / 2 - 192, kHeight / 2 - 192, 384, 384};
  for (auto _ : state) {
    // SDL takes the angle in degrees, and the null centre turns the tile about the middle of the
    // rectangle.
    SDL_RenderCopyEx(sr.renderer, t, nullptr, &to, 30, nullptr, SDL_FLIP_NONE);
    // SDL may queue render commands; flushing makes the drawing happen inside the iteration that
    // is timed.
    SDL_RenderFlush(sr.renderer);
    benchmark::ClobberMemory();
  }
  SDL_DestroyTexture(t);
}
BENCHMARK(BM_Stamp_SDL2)->Unit(benchmark::kMicrosecond);

void BM_Texture_SDL2(benchmark::State& state) {
  static const RESOURCE tile = makePicture(256, 256, 0xFF);
  SoftRenderer sr;
  SDL_Texture* t = sr.texture(tile);
  const float cx = static_cast<float>(kWidth / 2), cy = static_cast<float>(kHeight / 2);
  const SDL_Color white{255, 255, 255, 255};
  const SDL_Vertex v[4] = {{{cx - 150, cy - 170}, white, {0, 0}},
                           {{cx + 170, cy - 150}, white, {1, 0}},
                           {{cx - 170, cy + 150}, white, {0, 1}},
                           {{cx + 150, cy + 170}, white, {1, 1}}};
  // Two triangles that share the diagonal from vertex 1 to vertex 2 cover the quadrilateral.
  const int indices[6] = {0, 1, 2, 2, 1, 3};
  for (auto _ : state) {
    SDL_RenderGeometry(sr.renderer, t, v, 4, indices, 6);
    SDL_RenderFlush(sr.renderer);
    benchmark::ClobberMemory();
  }
  SDL_DestroyTexture(t);
}
BENCHMARK(BM_Texture_SDL2)->Unit(benchmark::kMicrosecond);

void BM_Lines_SDL2(benchmark::State& state) {
  SoftRenderer sr;
  const std::vector<int32_t>& e = lineEnds();
  SDL_SetRenderDrawColor(sr.renderer, 255, 255, 255, 255);
  SDL_SetRenderDrawBlendMode(sr.renderer, SDL_BLENDMODE_NONE);
  for (auto _ : state) {
    for (size_t i = 0; i + 3 < e.size(); i += 4) {
      const SDL_Point pts[2] = {{e[i], e[i + 1]}, {e[i + 2], e[i + 3]}};
      SDL_RenderDrawLines(sr.renderer, pts, 2);
    }
    // One flush after the whole set, so the lines may be batched but are all drawn before the pass
    // ends.
    SDL_RenderFlush(sr.renderer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Lines_SDL2)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
