// The engine's display and text beside SDL2 doing the same work: RENDER + DOEVENTS of a
// 1024 x 768 screen and of 400 x 300 stretched to 800 x 600 (headless window layer) beside one
// streaming-texture upload, copy and present on SDL's dummy video driver; TEXTOUT of short strings
// beside TextOutA alone; bitmap-font PRINT of glyphs beside SDL_BlitSurface with a colour key; one
// mixing pass of 80 looping wave slots beside SDL_MixAudioFormat of 80 buffers of the same size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <string>

#include "bench/BenchSize.h"
#include "engine/data/Resource.h"
#include "engine/display/Server.h"
#include "engine/display/Sound.h"
#include "platform/PathMap.h"
#include "platform/devices/Audio.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"
#include "platform/window/Constants.h"
#include "platform/window/User.h"

#if ZRV_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

using namespace zrv::nerrix;

const int kStrings = zrv::benchSize(10000, 50);
const int kGlyphs = zrv::benchSize(10000, 50);

// One server per size, its window left standing for the run (its destruction ends the process).
QZSERVER& server(int32_t w, int32_t h) {
  // Each call makes another server, and the counter gives its window class a name of its own:
  // ZrvBenchServer1, then ZrvBenchServer2.
  static int made = 0;
  auto* s = new QZSERVER;
  const std::string klass = "ZrvBenchServer" + std::to_string(++made);
  s->className = klass.c_str();
  // The screen size has to be in place before SETUP runs.
  s->screen.width = w;
  s->screen.height = h;
  s->SETUP(0);
  return *s;
}

void renderFrames(benchmark::State& state, int32_t w, int32_t h) {
  QZSERVER& s = server(w, h);
  uint32_t n = 0;
  for (auto _ : state) {
    // The changed pixel moves on by one each frame and wraps at the pixel count: at 1024 x 768,
    // frame 786,432 is back at index 0.
    s.screen.longData[n++ % static_cast<uint32_t>(s.screen.pixelCount)] = n;
    s.RENDER();
    s.DOEVENTS();
  }
}
void BM_EngineRender1024(benchmark::State& state) { renderFrames(state, 1024, 768); }
void BM_EngineRender400To800(benchmark::State& state) { renderFrames(state, 400, 300); }
BENCHMARK(BM_EngineRender1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineRender400To800)->Unit(benchmark::kMicrosecond);

void BM_EngineTextOut(benchmark::State& state) {
  RESOURCE r(640, 480, "text");
  for (auto _ : state) {
    // The two coordinates wrap separately, so the strings spread over the picture: number 600
    // lands at x 0, y 140.
    for (int i = 0; i < kStrings; ++i)
      r.TEXTOUT(i % 600, i % 460, "Hello 42", 0x00FF00, "Arial", 10, 4, false, false, 0, 0, 0, 0);
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_EngineTextOut)->Unit(benchmark::kMillisecond);

void BM_PeerTextOutA(benchmark::State& state) {
  RESOURCE r(640, 480, "text");
  zrv::gdi::LOGFONTA lf{};
  // A negative height asks for the character height in pixels; a positive one would mean the cell
  // height.
  lf.lfHeight = -13;
  lf.lfWeight = 300;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
  const zrv::gdi::HFONT font = zrv::gdi::CreateFontIndirectA(&lf);
  // Font and colour are selected once, before the clock runs, so the loop times TextOutA alone,
  // while the engine's TEXTOUT is handed both with every string.
  zrv::gdi::SelectObject(r.memoryDC, font);
  zrv::gdi::SetTextColor(r.memoryDC, 0x00FF00);
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) zrv::gdi::TextOutA(r.memoryDC, i % 600, i % 460, "Hello 42", 8);
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(BM_PeerTextOutA)->Unit(benchmark::kMillisecond);

RESOURCE glyphFont() {
  RESOURCE font;
  for (char c = 'A'; c <= 'Z'; ++c) {
    // Each glyph is a child resource named by its one letter.
    const char name[2] = {c, 0};
    RESOURCE g(8, 12, name);
    // The glyph is a frame on a 0xFF00FF ground, the same size and colours that the SDL colour-key
    // run uses.
    g.FILL(0xFF00FFu, 0, 0, 255);
    g.BOX(1, 1, 6, 10, 0xFF30C030u, false, 0, 0, 255);
    font.ADD(g);
  }
  // FONTSET comes after the loop, when all 26 glyphs are in the font.
  font.FONTSET(1, false);
  return font;
}

void BM_EngineFontPrint(benchmark::State& state) {
  RESOURCE font = glyphFont();
  RESOURCE r(1024, 768, "screen");
  std::string line(100, 'A');
  // The alphabet repeats along the line: position 26 is A again, and the last one, 99, is V.
  for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('A' + i % 26);
  for (auto _ : state) {
    for (int i = 0; i < kGlyphs / 100; ++i) r.PRINT(font, 0, (i * 13) % 750, line.c_str(), 100, 255);
  }
  // Dividing first and then multiplying counts whole lines only, matching what was printed.
  state.SetItemsProcessed(state.iterations() * (kGlyphs / 100) * 100);
}
BENCHMARK(BM_EngineFontPrint)->Unit(benchmark::kMillisecond);

constexpr int kMixFrames = 1024;  // the sound device's buffer

// 80 slots of a second of 16-bit mono at 22050 Hz, all playing looped, mixed in one pass of the
// device's buffer size (the audio thread is held meanwhile).
void BM_EngineMix80Slots(benchmark::State& state) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  SOUND& sound = vServer.sound;
  // The dummy driver has to be chosen before INIT, as SDL reads the variable when its audio
  // starts.
  sound.INIT();
  if (!zrv::devices::audio::available()) {
    state.SkipWithError("no sound device");
    return;
  }
  static const std::string file = [] {
    const std::string host = "/tmp/zrv-bench-engine-mix.wav";
    // The dashes hold the place of the RIFF size, which is known only once the samples are in.
    std::string w = "RIFF----WAVEfmt ";
    // Writes the low bytes of a value, least significant first, as WAV files need: 22050 in four
    // bytes becomes 22 56 00 00 in hex.
    auto put = [&](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) w.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // The format block: its length of 16, PCM, one channel, the sample rate, the bytes per second
    // (22050 times 2), two bytes per frame and 16 bits per sample.
    put(16, 4), put(1, 2), put(1, 2), put(22050, 4), put(44100, 4), put(2, 2), put(16, 2);
    w += "data";
    put(2 * 22050, 4);
    // A step of 0.0627 radians at 22050 Hz is a tone of about 220 Hz. Going through int16_t keeps
    // the two's complement bits of negative samples.
    for (int i = 0; i < 22050; ++i) put(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.0627))), 2);
    // The RIFF size leaves out its own first eight bytes: 44 of header and 44,100 of samples give
    // 44,136.
    const uint32_t riff = static_cast<uint32_t>(w.size() - 8);
    for (int i = 0; i < 4; ++i) w[4 + static_cast<size_t>(i)] = static_cast<char>((riff >> (8 * i)) & 0xFF);
    if (FILE* f = std::fopen(host.c_str(), "wb")) {
      std::fwrite(w.data(), 1, w.size(), f);
      std::fclose(f);
    }
    return zrv::path::toWindows(host);
  }();
  // The benchmark library may call this function several times while it settles on an iteration
  // count. The sound object outlives each call, so its slots are filled only the first time.
  static bool loaded = false;
  if (!loaded) {
    for (int i = 0; i < SOUND::kSlots; ++i) sound.LOAD(file.c_str());
    loaded = true;
  }
  for (int i = 0; i < SOUND::kSlots; ++i) sound.PLAY(i, true);
  // Two floats for each frame, left and right.
  std::vector<float> out(2 * kMixFrames);
  {
    // The lock spans the whole loop, and the inner block releases it before the STOP calls below.
    zrv::devices::audio::Lock lock;
    for (auto _ : state) {
      zrv::devices::audio::mixOnce(out.data(), kMixFrames);
      benchmark::DoNotOptimize(out.data());
    }
  }
  for (int i = 0; i < SOUND::kSlots; ++i) sound.STOP(i);
  // An item is one frame of one slot, so a pass over 80 slots counts 81,920.
  state.SetItemsProcessed(state.iterations() * SOUND::kSlots * kMixFrames);
}
BENCHMARK(BM_EngineMix80Slots)->Unit(benchmark::kMicrosecond);

#if ZRV_HAVE_SDL2
// The same work with SDL's own mixing: 80 float stereo buffers of the device's buffer size into
// one, at full volume, on the same cleared output.
void BM_PeerSdlMixAudioFormat80(benchmark::State& state) {
  // Each source starts at a different phase, so the 80 buffers are not copies of one another.
  std::vector<std::vector<float>> sources(80, std::vector<float>(2 * kMixFrames));
  for (size_t v = 0; v < sources.size(); ++v)
    for (size_t i = 0; i < sources[v].size(); ++i) sources[v][i] = 0.25f * std::sin(static_cast<float>(i + v) * 0.0627f);
  std::vector<float> out(2 * kMixFrames);
  // SDL takes the length in bytes: 2,048 floats make 8,192.
  const auto bytes = static_cast<Uint32>(out.size() * sizeof(float));
  for (auto _ : state) {
    // SDL adds into the output, so without clearing it the sums would carry over from pass to
    // pass.
    std::fill(out.begin(), out.end(), 0.0f);
    for (const auto& src : sources)
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(src.data()), AUDIO_F32SYS, bytes,
                         SDL_MIX_MAXVOLUME);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 80 * kMixFrames);
}
BENCHMARK(BM_PeerSdlMixAudioFormat80)->Unit(benchmark::kMicrosecond);

void BM_PeerSdlUploadCopy(benchmark::State& state, int w, int h, int outW, int outH) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no SDL video");
    return;
  }
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, outW, outH, 0);
  SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  // The texture has the source size and the window the output size; the copy with null rectangles
  // stretches one onto the other, doubling 400 x 300 to 800 x 600.
  SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0x123456u);
  uint32_t n = 0;
  for (auto _ : state) {
    pixels[n++ % pixels.size()] = n;
    SDL_UpdateTexture(tex, nullptr, pixels.data(), w * 4);
    SDL_RenderCopy(ren, tex, nullptr, nullptr);
    SDL_RenderPresent(ren);
  }
  // The texture goes before its renderer, because destroying the renderer also frees the textures
  // that belong to it.
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK_CAPTURE(BM_PeerSdlUploadCopy, 1024, 1024, 768, 1024, 768)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PeerSdlUploadCopy, 400To800, 400, 300, 800, 600)->Unit(benchmark::kMicrosecond);

void BM_PeerSdlColourKeyBlit(benchmark::State& state) {
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* glyph = SDL_CreateRGBSurfaceWithFormat(0, 8, 12, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(glyph, nullptr, 0xFF00FFu);
  SDL_Rect frame{1, 1, 6, 10};
  SDL_FillRect(glyph, &frame, 0xFF30C030u);
  // Pixels of the key colour are skipped, which leaves the 6 x 10 block, 60 of the glyph's 96
  // pixels, to be drawn.
  SDL_SetColorKey(glyph, SDL_TRUE, 0xFF00FFu);
  for (auto _ : state) {
    for (int i = 0; i < kGlyphs; ++i) {
      // A hundred glyphs to a row, nine pixels apart: number 250 goes to x 450, y 26. The
      // rectangle is built anew each time because SDL writes the clipped result back into it.
      SDL_Rect at{(i % 100) * 9, ((i / 100) * 13) % 750, 8, 12};
      SDL_BlitSurface(glyph, nullptr, dst, &at);
    }
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
  SDL_FreeSurface(glyph);
  SDL_FreeSurface(dst);
}
BENCHMARK(BM_PeerSdlColourKeyBlit)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
