// A Core frame (title bar with caption and icon over one horizontal gradient inside a group
// frame, and the inset body) laid out and painted again and again through its own redraw, as every
// property change and hover change does. Beside it, where cairo is built in (ZRV_HAVE_CAIRO:
// Debian's libcairo2-dev), cairo draws the same work on an image surface of the frame's size: the
// border, the gradient, the icon, the caption and the body's inset lines (aim: within 2 times).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/data/PropertyBag.h"
#include "controls/foundation/ctl_Frame.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"

#if defined(ZRV_HAVE_CAIRO)
#include <cairo.h>
#endif

using namespace zrv;
using namespace zrv::kavrin;

namespace {

constexpr int kW = 200, kH = 120;

Ref<forms::Form> frameForm() {
  stavik::PropertyBag b;
  b.WriteProperty("FrameMode", Variant(int32_t{1}));
  b.WriteProperty("FrameStyle", Variant(int32_t{3}));
  b.WriteProperty("Text", Variant("&Verbindung"));
  b.WriteProperty("PictureIcon", Variant("Ico\\20\\Computer\\Signs\\OK.ico"));
  b.WriteProperty("BorderColor", Variant(int32_t{0xE0C0A0}));
  b.WriteProperty("BackColor", Variant(int32_t{0xFFFFFF}));
  b.WriteProperty("FrameColor", Variant(int32_t{0xC0A080}));
  const std::string bytes = b.contents();
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmBenchFrame";
  d.root.properties = {{"Width", 6000.0}, {"Height", 4000.0}};
  forms::FormNode n;
  n.className = "ZRV_Kavrin.ctl_Frame";
  n.name = "fraBench";
  n.properties = {{"Left", 120.0},
                  {"Top", 120.0},
                  {"Width", kW * 15.0},
                  {"Height", kH * 15.0},
                  {"PropertyBag", forms::Bytes{std::vector<uint8_t>(bytes.begin(), bytes.end())}}};
  d.root.children.push_back(n);
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  return f;
}

void BM_FrameRepaint(benchmark::State& state) {
  auto f = frameForm();
  auto& frame = f->control<ctl_Frame>("fraBench");
  for (auto _ : state) frame.redraw();
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameRepaint)->Iterations(zrv::benchSize(10000, 10));

#if defined(ZRV_HAVE_CAIRO)

void BM_FrameCairo(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* c = cairo_create(s);
  cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
  {
    cairo_t* ic = cairo_create(icon);
    cairo_set_source_rgb(ic, 0.1, 0.6, 0.2);
    cairo_arc(ic, 10, 10, 9, 0, 6.2832);
    cairo_fill(ic);
    cairo_destroy(ic);
  }
  for (auto _ : state) {
    // The gradient over the whole frame inside its group border.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kW, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0xA0 / 255.0, 0xC0 / 255.0, 0xE0 / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, 1, 1, 1);
    cairo_rectangle(c, 0, 0, kW, kH);
    cairo_set_source(c, p);
    cairo_fill(c);
    cairo_pattern_destroy(p);
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(c, 1);
    cairo_set_source_rgb(c, 0.5, 0.5, 0.5);
    cairo_rectangle(c, 0.5, 0.5, kW - 2, kH - 2);
    cairo_stroke(c);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_rectangle(c, 1.5, 1.5, kW - 2, kH - 2);
    cairo_stroke(c);
    // The icon and the caption on the title bar.
    cairo_set_source_surface(c, icon, 4, 1);
    cairo_paint(c);
    cairo_select_font_face(c, "Tahoma", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(c, 11);
    cairo_set_source_rgb(c, 0, 0, 0);
    cairo_move_to(c, 28, 15);
    cairo_show_text(c, "Verbindung");
    // The inset body.
    cairo_set_source_rgb(c, 0.75, 0.63, 0.5);
    cairo_rectangle(c, 4.5, 24.5, kW - 9, kH - 29);
    cairo_stroke(c);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_rectangle(c, 5.5, 25.5, kW - 9, kH - 29);
    cairo_stroke(c);
    cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
  }
  cairo_surface_flush(s);
  cairo_surface_destroy(icon);
  cairo_destroy(c);
  cairo_surface_destroy(s);
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameCairo)->Iterations(zrv::benchSize(10000, 10));

#endif

}  // namespace
