// The colour dialog's hot path: refilling the brightness strip as the pointer drags across the
// hue and saturation field (221 lines of shades, then the strip shown), per move, beside a plain
// raster-layer loop drawing the same 221 one-pixel lines with a new pen each into a memory bitmap
// of the strip's size (aim: within 2 times).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/BenchSize.h"
#include "dialogs/common/frm_DialogColor.h"
#include "platform/draw/Gdi.h"
#include "platform/forms/PictureBox.h"

using namespace zrv;

namespace {

// One dialog for every run, kept to the end of the process (see bench_picturecontrols).
gorvan::frm_DialogColor& colorForm() {
  static auto* const held = [] {
    auto* f = new Ref<gorvan::frm_DialogColor>(make<gorvan::frm_DialogColor>());
    (void)(*f)->pic_ColorY();  // loads the form
    return f;
  }();
  return **held;
}

void BM_StripRefillZrv(benchmark::State& state) {
  gorvan::frm_DialogColor& f = colorForm();
  int32_t i = 0;
  for (auto _ : state) f.fillStrip(0x0080FF + (i++ & 0x7F));
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StripRefillZrv)->Iterations(zrv::benchSize(10000, 10));

void BM_StripRefillRaster(benchmark::State& state) {
  constexpr int kWidth = 13, kHeight = 221;
  const gdi::HDC dc = gdi::CreateCompatibleDC(0);
  const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, kWidth, kHeight);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
  int32_t i = 0;
  for (auto _ : state) {
    const int32_t c = 0x0080FF + (i++ & 0x7F);
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    for (int k = 0; k <= kHeight; ++k) {
      auto shade = [&](int v) { return static_cast<int>(std::nearbyint(v * double(kHeight - k) / kHeight)); };
      const gdi::HPEN pen = gdi::CreatePen(0, 1, static_cast<gdi::COLORREF>(shade(r) | shade(g) << 8 | shade(b) << 16));
      const gdi::HGDIOBJ was = gdi::SelectObject(dc, pen);
      gdi::MoveToEx(dc, 0, k, nullptr);
      gdi::LineTo(dc, kWidth, k);
      gdi::SelectObject(dc, was);
      gdi::DeleteObject(pen);
    }
  }
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StripRefillRaster)->Iterations(zrv::benchSize(10000, 10));

}  // namespace
