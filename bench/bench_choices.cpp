// The choice and value controls' paints, as a program drives them: a 300 x 20 percent bar whose
// ValueCur changes 10,000 times, each a full paint (background, outer face, sunk frame, metallic
// value face), and an option redrawn 10,000 times with its mask (surroundings, box face, mark,
// caption, the shape kept or rebuilt). Beside each, where cairo is built in (ZRV_HAVE_CAIRO), cairo
// draws the same work on an image surface (aims: the bar within 2 times and well under 1 ms a
// paint, the option within 3 times).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/data/PropertyBag.h"
#include "controls/buttons/ctl_Option.h"
#include "controls/buttons/ctl_Percent.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"

#if defined(ZRV_HAVE_CAIRO)
#include <cairo.h>
#endif

using namespace zrv;
using namespace zrv::kavrin;

namespace {

Ref<forms::Form> choicesForm() {
  auto bagOf = [](const std::vector<std::pair<std::string, Variant>>& settings) {
    stavik::PropertyBag b;
    for (const auto& [k, v] : settings) b.WriteProperty(k, v);
    const std::string s = b.contents();
    return forms::Bytes{std::vector<uint8_t>(s.begin(), s.end())};
  };
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmBenchChoices";
  d.root.properties = {{"Width", 7000.0}, {"Height", 3000.0}, {"BackColor", 16777215.0}};
  forms::FormNode bar;
  bar.className = "ZRV_Kavrin.ctl_Percent";
  bar.name = "barBench";
  bar.properties = {{"Left", 120.0},
                    {"Top", 120.0},
                    {"Width", 4500.0},
                    {"Height", 300.0},
                    {"PropertyBag", bagOf({{"vValueFill", int32_t{5}},
                                           {"BorderStyle", int32_t{80}},
                                           {"BackColor", int32_t{0xFFFFFF}},
                                           {"BorderColor", int32_t{0xFFFFFF}},
                                           {"vBorderColor2", int32_t{0x808080}}})}};
  d.root.children.push_back(bar);
  forms::FormNode option;
  option.className = "ZRV_Kavrin.ctl_Option";
  option.name = "optBench";
  option.properties = {{"Left", 120.0},
                       {"Top", 600.0},
                       {"Width", 1800.0},
                       {"Height", 300.0},
                       {"PropertyBag", bagOf({{"OPTIONTYPE", int32_t{1}}, {"TEXT", std::string("Speichern")}})}};
  d.root.children.push_back(option);
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  return f;
}

void BM_PercentValueZrv(benchmark::State& state) {
  auto f = choicesForm();
  auto& bar = f->control<ctl_Percent>("barBench");
  int i = 0;
  for (auto _ : state) bar.letValueCur(i++ % 101);
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PercentValueZrv)->Iterations(zrv::benchSize(10000, 10));

// The image stays the same: the window's shape is kept.
void BM_OptionRedrawZrv(benchmark::State& state) {
  auto f = choicesForm();
  auto& o = f->control<ctl_Option>("optBench");
  for (auto _ : state) o.hRedraw();
  state.counters["redraws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OptionRedrawZrv)->Iterations(zrv::benchSize(10000, 10));

// The value toggles: every redraw draws another image and rebuilds the shape.
void BM_OptionToggleZrv(benchmark::State& state) {
  auto f = choicesForm();
  auto& o = f->control<ctl_Option>("optBench");
  bool v = false;
  for (auto _ : state) o.letValue(v = !v);
  state.counters["redraws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OptionToggleZrv)->Iterations(zrv::benchSize(10000, 10));

#if defined(ZRV_HAVE_CAIRO)

// A face's fill of two vertical gradient halves and a one-pixel outline, as the drawing core's
// metallic fill and border do.
void cairoFace(cairo_t* c, double x, double y, double w, double h, double r1, double g1, double b1) {
  const double m = y + h / 2;
  for (int half = 0; half < 2; ++half) {
    const double top = half == 0 ? y + 1 : m, bottom = half == 0 ? m : y + h - 1;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(p, 0, r1, g1, b1);
    cairo_pattern_add_color_stop_rgb(p, 1, r1 * 0.6, g1 * 0.6, b1 * 0.6);
    cairo_rectangle(c, x + 1, top, w - 2, bottom - top);
    cairo_set_source(c, p);
    cairo_fill(c);
    cairo_pattern_destroy(p);
  }
  cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(c, 1);
  cairo_rectangle(c, x + 0.5, y + 0.5, w - 1, h - 1);
  cairo_set_source_rgb(c, 0.5, 0.5, 0.5);
  cairo_stroke(c);
}

void BM_PercentValueCairo(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 300, 20);
  cairo_t* c = cairo_create(s);
  int i = 0;
  for (auto _ : state) {
    const double share = 290.0 * (i++ % 101) / 100.0;
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_paint(c);
    cairoFace(c, 0, 0, 300, 20, 0.9, 0.9, 0.9);      // outer
    cairoFace(c, 5, 5, 290, 10, 0.95, 0.95, 0.95);   // frame
    if (share > 0) cairoFace(c, 5, 5, share, 10, 0.0, 0.42, 0.71);  // value
  }
  cairo_surface_flush(s);
  cairo_destroy(c);
  cairo_surface_destroy(s);
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PercentValueCairo)->Iterations(zrv::benchSize(10000, 10));

void BM_OptionCairo(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 120, 20);
  cairo_t* c = cairo_create(s);
  bool v = false;
  for (auto _ : state) {
    v = !v;
    cairo_set_source_rgb(c, 1, 1, 254.0 / 255);
    cairo_paint(c);
    cairoFace(c, 1, 2, 13, 13, 1, 1, 1);  // the box
    if (v) {                               // the mark
      cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
      cairo_set_line_width(c, 2);
      cairo_move_to(c, 4, 8);
      cairo_line_to(c, 6, 11);
      cairo_line_to(c, 11, 5);
      cairo_set_source_rgb(c, 0, 0, 0);
      cairo_stroke(c);
    }
    cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
    cairo_select_font_face(c, "Tahoma", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c, 11);
    cairo_move_to(c, 19, 13);
    cairo_show_text(c, "Speichern");
  }
  cairo_surface_flush(s);
  cairo_destroy(c);
  cairo_surface_destroy(s);
  state.counters["redraws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OptionCairo)->Iterations(zrv::benchSize(10000, 10));

#endif

}  // namespace
