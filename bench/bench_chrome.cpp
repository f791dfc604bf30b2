// The window chrome's hot paths: a status bar repainted (two-band gradient, two lines, one line of
// text), as on every Resize and text change, and one step of the header's animation (the 7-pixel
// fade band shifted and stretched over the width), which runs every 25 ms while a window is
// animated (aim: well under 1 ms). Beside them, where cairo is built in (ZRV_HAVE_CAIRO: Debian's
// libcairo2-dev), cairo draws the same gradients, lines and text on an image surface (aim: within
// 2 times).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSize.h"
#include "controls/chrome/ctl_Header.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "platform/forms/Form.h"

#if defined(ZRV_HAVE_CAIRO)
#include <cairo.h>
#endif

using namespace zrv;
using namespace zrv::kavrin;

namespace {

constexpr int kBarW = 500, kBarH = 25, kHeaderW = 600, kHeaderH = 77;

Ref<forms::Form> chromeForm() {
  const std::string design =
      "ZRVFORM 1\nBegin Form frmBenchChrome\n  Caption = \"Chrome\"\n  Width = 9000\n  Height = 6000\n"
      "  Begin ZRV_Kavrin.ctl_StatusBar barStatus\n    Width = 7500\n    Height = 375\n  End\n"
      "  Begin ZRV_Kavrin.ctl_Header hdrTop\n    Width = 9000\n    Height = 1155\n  End\nEnd\n";
  auto form = make<forms::Form>(forms::readFormDescription(design));
  form->show();
  return form;
}

void BM_StatusBarPaintZrv(benchmark::State& state) {
  auto form = chromeForm();
  auto& bar = form->control<ctl_StatusBar>("barStatus");
  bar.letAutoRedraw(true);
  bar.letTEXT("Kopiere Dateien nach C:\\Daten ...");
  for (auto _ : state) bar.UserControl_Paint();
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StatusBarPaintZrv)->Iterations(zrv::benchSize(10000, 10));

void BM_HeaderAnimationStepZrv(benchmark::State& state) {
  auto form = chromeForm();
  auto& header = form->control<ctl_Header>("hdrTop");
  header.letAutoRedraw(true);
  header.UserControl_Paint();
  for (auto _ : state) header.animateStep();
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeaderAnimationStepZrv)->Iterations(zrv::benchSize(10000, 10));

#if defined(ZRV_HAVE_CAIRO)

void BM_StatusBarPaintCairo(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kBarW, kBarH);
  cairo_t* c = cairo_create(s);
  for (auto _ : state) {
    cairo_set_source_rgb(c, 0, 24 / 255.0, 87 / 255.0);
    cairo_paint(c);
    const double mid = kBarH / 2.0;
    for (int half = 0; half < 2; ++half) {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, half == 0 ? 0 : kBarH, 0, mid);
      cairo_pattern_add_color_stop_rgb(p, 0, 0, half == 0 ? 106 / 255.0 : 24 / 255.0, half == 0 ? 181 / 255.0 : 87 / 255.0);
      cairo_pattern_add_color_stop_rgb(p, 1, 0, 65 / 255.0, 134 / 255.0);
      cairo_rectangle(c, 0, half == 0 ? 0 : mid, kBarW, mid);
      cairo_set_source(c, p);
      cairo_fill(c);
      cairo_pattern_destroy(p);
    }
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(c, 1);
    cairo_set_source_rgb(c, 0, 17 / 255.0, 61 / 255.0);
    cairo_move_to(c, 0, 0.5);
    cairo_line_to(c, kBarW, 0.5);
    cairo_stroke(c);
    cairo_set_source_rgb(c, 184 / 255.0, 197 / 255.0, 211 / 255.0);
    cairo_move_to(c, 0, 1.5);
    cairo_line_to(c, kBarW, 1.5);
    cairo_stroke(c);
    cairo_select_font_face(c, "Tahoma", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(c, 11);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_move_to(c, 5, 17);
    cairo_show_text(c, "Kopiere Dateien nach C:\\Daten ...");
  }
  cairo_surface_flush(s);
  cairo_destroy(c);
  cairo_surface_destroy(s);
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StatusBarPaintCairo)->Iterations(zrv::benchSize(10000, 10));

void BM_HeaderAnimationStepCairo(benchmark::State& state) {
  // The band: a 413 x 7 picture stretched over the width, in two pieces at the offset.
  cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 413, 7);
  {
    cairo_t* b = cairo_create(band);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 413, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0, 0.1, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.77, 0.87, 0.94);
    cairo_pattern_add_color_stop_rgb(p, 1, 0, 0.1, 0.35);
    cairo_set_source(b, p);
    cairo_paint(b);
    cairo_pattern_destroy(p);
    cairo_destroy(b);
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kHeaderW, kHeaderH);
  cairo_t* c = cairo_create(s);
  int offset = 0;
  for (auto _ : state) {
    offset -= kHeaderW / 25;
    if (offset < -kHeaderW) offset += kHeaderW;
    for (int piece = 0; piece < 2; ++piece) {
      cairo_save(c);
      const double x = offset + piece * kHeaderW;
      cairo_rectangle(c, 0, kHeaderH - 7, kHeaderW, 7);
      cairo_clip(c);
      cairo_translate(c, x, kHeaderH - 7);
      cairo_scale(c, kHeaderW / 413.0, 1);
      cairo_set_source_surface(c, band, 0, 0);
      cairo_paint(c);
      cairo_restore(c);
    }
  }
  cairo_surface_flush(s);
  cairo_destroy(c);
  cairo_surface_destroy(s);
  cairo_surface_destroy(band);
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeaderAnimationStepCairo)->Iterations(zrv::benchSize(10000, 10));

#endif

}  // namespace
