// The dialog library's popup menu window: opening a 50-entry menu (rows laid out as labels, the
// screen under the window copied, frame, separators and icon bar drawn) with one highlight move,
// then closing it; beside cairo drawing the same gradient frame, separators and 50 text rows on an
// image surface of the window's size where cairo is built in (ZRV_HAVE_CAIRO). Aim: within 2x.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSize.h"
#include "classlib/menus/cls_Menu.h"
#include "dialogs/menu/frm_DialogMenu.h"

#ifdef ZRV_HAVE_CAIRO
#include <cairo.h>
#endif

using namespace zrv;

namespace {

constexpr int kEntries = 50;

Ref<stavik::cls_Menu> fiftyEntries() {
  auto m = make<stavik::cls_Menu>();
  for (int i = 1; i <= kEntries; ++i) {
    if (i % 10 == 0) m->CREATE("-");
    m->CREATE("Eintrag Nummer " + std::to_string(i), "E" + std::to_string(i));
  }
  return m;
}

void BM_DialogMenuOpenZrv(benchmark::State& state) {
  auto menu = fiftyEntries();
  int32_t w = 0, h = 0;
  for (auto _ : state) {
    auto f = make<gorvan::frm_DialogMenu>();
    f->POS_X = f->POS_Y = 150;
    f->vMenu = menu;
    f->show(false);
    f->highlight(2);
    w = f->POS_W;
    h = f->POS_H;
    f->unloadForm();
  }
  state.counters["opens/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["width"] = w;
  state.counters["height"] = h;
}
BENCHMARK(BM_DialogMenuOpenZrv)->Iterations(zrv::benchSize(200, 2));

#ifdef ZRV_HAVE_CAIRO
void BM_DialogMenuOpenCairo(benchmark::State& state) {
  constexpr int W = 140, H = kEntries * 20 + 5 * 6 + 4;
  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 1100);
  for (auto _ : state) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(s);
    // The screen under the window.
    cairo_set_source_surface(cr, screen, -10, -10);
    cairo_paint(cr);
    // The frame: a horizontal gradient inside a rounded outline.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, W, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.8, 0.8, 0.8);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.95, 0.95);
    cairo_rectangle(cr, 2, 2, W - 4, H - 4);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_rectangle(cr, 0.5, 0.5, W - 1, H - 1);
    cairo_stroke(cr);
    // The icon bar.
    cairo_pattern_t* bar = cairo_pattern_create_linear(2, 0, 21, 0);
    cairo_pattern_add_color_stop_rgb(bar, 0, 0.9, 0.9, 0.9);
    cairo_pattern_add_color_stop_rgb(bar, 1, 1, 1, 1);
    cairo_rectangle(cr, 2, 2, 19, H - 4);
    cairo_set_source(cr, bar);
    cairo_fill(cr);
    cairo_pattern_destroy(bar);
    // Rows and separators.
    cairo_select_font_face(cr, "Tahoma", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 11);
    double y = 4;
    for (int i = 1; i <= kEntries; ++i) {
      if (i % 10 == 0) {
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_rectangle(cr, 21, y - 1, W - 27, 3);
        cairo_stroke(cr);
        y += 6;
      }
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, 24, y + 12);
      const std::string text = " Eintrag Nummer " + std::to_string(i) + "  ";
      cairo_show_text(cr, text.c_str());
      y += 20;
    }
    // One highlight move: the row's background and its text again.
    cairo_set_source_rgb(cr, 0.2, 0.3, 0.6);
    cairo_rectangle(cr, 21, 24, W - 31, 16);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 24, 36);
    cairo_show_text(cr, " Eintrag Nummer 2  ");
    cairo_surface_flush(s);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  cairo_surface_destroy(screen);
  state.counters["opens/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DialogMenuOpenCairo)->Iterations(zrv::benchSize(200, 2));
#endif

}  // namespace
