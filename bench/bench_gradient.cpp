// The angled gradient fill on a 300x300 32-bit surface at 45 degrees (256 stripes, at least 3
// pixels each: the face fill of the control and dialog libraries), in the control library's and
// the dialog library's binding, beside cairo's linear gradient over the same rectangle on an image
// surface (ZRV_HAVE_CAIRO: Debian's libcairo2-dev). The aim is to stay within twice cairo's time.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchSize.h"
#include "classlib/resources/mdl_DrawGradient.h"
#include "platform/Declare.h"
#include "platform/draw/Gdi.h"

#ifdef ZRV_HAVE_CAIRO
#include <cairo.h>
#endif

namespace zrv::stavik {

// The drawing object the fill addresses by member name: the four settings it changes and hdc.
class BenchGradientDevice : public Object {
  ZRV_OBJECT(BenchGradientDevice)
 public:
  Variant FillStyle() const { return fillStyle_; }
  void letFillStyle(const Variant& v) { fillStyle_ = v; }
  Variant FillColor() const { return fillColor_; }
  void letFillColor(const Variant& v) { fillColor_ = v; }
  Variant DrawStyle() const { return drawStyle_; }
  void letDrawStyle(const Variant& v) { drawStyle_ = v; }
  Variant ScaleMode() const { return scaleMode_; }
  void letScaleMode(const Variant& v) { scaleMode_ = v; }
  int32_t hdc() const { return dc; }
  int32_t dc = 0;

 private:
  Variant fillStyle_ = Variant(int16_t{1}), fillColor_ = Variant(int32_t{0}), drawStyle_ = Variant(int16_t{0}),
          scaleMode_ = Variant(int16_t{1});
};
ZRV_CLASS(BenchGradientDevice, "bench_gradient", ClassKind::NotCreatable, "") {
  c.prop("FillStyle", &BenchGradientDevice::FillStyle, &BenchGradientDevice::letFillStyle);
  c.prop("FillColor", &BenchGradientDevice::FillColor, &BenchGradientDevice::letFillColor);
  c.prop("DrawStyle", &BenchGradientDevice::DrawStyle, &BenchGradientDevice::letDrawStyle);
  c.prop("ScaleMode", &BenchGradientDevice::ScaleMode, &BenchGradientDevice::letScaleMode);
  c.get("hdc", &BenchGradientDevice::hdc);
}

}  // namespace zrv::stavik

using namespace zrv;

namespace {

constexpr int kSide = kBenchSmokeRun ? 60 : 300;
constexpr int32_t kFrom = 0x0000FF;  // red (0xBBGGRR)
constexpr int32_t kTo = 0xFF0000;    // blue

struct BenchGradientSurface {
  gdi::HDC dc = 0;
  gdi::HBITMAP bitmap = 0;
  gdi::HGDIOBJ old = 0;
  BenchGradientSurface() {
    gdi::BITMAPINFO bi;
    bi.bmiHeader.biWidth = kSide;
    bi.bmiHeader.biHeight = -kSide;
    bi.bmiHeader.biBitCount = 32;
    int32_t bits = 0;
    bitmap = gdi::CreateDIBSection(0, &bi, gdi::DIB_RGB_COLORS, &bits);
    dc = gdi::CreateCompatibleDC(0);
    old = gdi::SelectObject(dc, bitmap);
  }
  ~BenchGradientSurface() {
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
  }
  BenchGradientSurface(const BenchGradientSurface&) = delete;
  BenchGradientSurface& operator=(const BenchGradientSurface&) = delete;
};

void angled(benchmark::State& state, stavik::mdl_DrawGradient::GradientBinding binding) {
  BenchGradientSurface surface;
  const Ref<stavik::BenchGradientDevice> device = make<stavik::BenchGradientDevice>();
  device->dc = surface.dc;
  const Variant target{ObjectRef(device)};
  for (auto _ : state) {
    stavik::mdl_DrawGradient::hGradientAngle(surface.dc, target, 0, 0, kSide, kSide, 45, kFrom, kTo, 256, Variant(3),
                                             binding);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_GradientAngle45Controls(benchmark::State& state) {
  angled(state, stavik::mdl_DrawGradient::GradientBinding::Controls);
}
BENCHMARK(BM_GradientAngle45Controls);

void BM_GradientAngle45Dialogs(benchmark::State& state) {
  angled(state, stavik::mdl_DrawGradient::GradientBinding::Dialogs);
}
BENCHMARK(BM_GradientAngle45Dialogs);

#ifdef ZRV_HAVE_CAIRO
// cairo's linear gradient from the top-left to the bottom-right corner, painted over the same
// rectangle of an image surface.
void BM_CairoLinearGradient45(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, kSide, kSide);
    cairo_pattern_add_color_stop_rgb(pattern, 0, 1, 0, 0);
    cairo_pattern_add_color_stop_rgb(pattern, 1, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, kSide, kSide);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoLinearGradient45);
#endif

}  // namespace
