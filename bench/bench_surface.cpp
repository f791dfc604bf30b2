// The drawing surface's members into an AutoRedraw image of 800 x 600 pixels: Line (plain and
// filled box), Circle and Print, each per call through the surface (scale conversion, pen and
// brush choice, the raster layer). Where cairo is built in (ZRV_HAVE_CAIRO: Debian's
// libcairo2-dev), the same figures are drawn by cairo on an image surface of the same size, one
// pixel wide and without antialiasing, as a peer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "bench/BenchSize.h"
#include "platform/forms/DrawSurface.h"

#ifdef ZRV_HAVE_CAIRO
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/draw/Font.h"
#endif

using namespace zrv;
using namespace zrv::forms;

namespace {

constexpr int kW = 800;
constexpr int kH = 600;

class BenchCanvas : public SurfaceHost {
 public:
  BenchCanvas() : surface(*this) {
    space.setMode(vbPixels);
    space.setPixelSize(kW, kH);
    surface.initColors(0, 0xFFFFFF);
    surface.setAutoRedraw(true);
  }
  ScaleSpace& scaleSpace() override { return space; }
  gdi::HDC directDC() override { return 0; }
  ScaleSpace space{15};
  DrawSurface surface;
};

// Figures spread over the surface, different each call.
struct Walk {
  int i = 0;
  double x() const { return (i * 37) % kW; }
  double y() const { return (i * 53) % kH; }
  void next() { ++i; }
};

void BM_SurfaceLine(benchmark::State& state) {
  BenchCanvas c;
  Walk w;
  for (auto _ : state) {
    c.surface.line(w.x(), w.y(), (w.x() + 300), (w.y() + 170), 0x3366CC);
    w.next();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SurfaceLine);

void BM_SurfaceBoxFilled(benchmark::State& state) {
  BenchCanvas c;
  Walk w;
  for (auto _ : state) {
    c.surface.line(w.x(), w.y(), w.x() + 60, w.y() + 40, 0x3366CC, "BF");
    w.next();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SurfaceBoxFilled);

void BM_SurfaceCircle(benchmark::State& state) {
  BenchCanvas c;
  Walk w;
  for (auto _ : state) {
    c.surface.circle(w.x(), w.y(), 50, 0x3366CC);
    w.next();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SurfaceCircle);

void BM_SurfacePrint(benchmark::State& state) {
  BenchCanvas c;
  Walk w;
  for (auto _ : state) {
    c.surface.setCurrentX(w.x());
    c.surface.setCurrentY(w.y());
    c.surface.print("The quick brown fox", DrawSurface::PrintEnd::Stay);
    w.next();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SurfacePrint);

#ifdef ZRV_HAVE_CAIRO
// Text from the same font file the surface's default font ("MS Sans Serif" 8.25 points, 11 pixels)
// resolves to, through FreeType.
struct CairoCanvas {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(s);
  FT_Library ft = nullptr;
  FT_Face face = nullptr;
  cairo_font_face_t* font = nullptr;
  CairoCanvas() {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 0.8, 0.4, 0.2);
    const auto r = draw::FontEngine::shared().resolve("MS Sans Serif", 400, false, 0);
    if (FT_Init_FreeType(&ft) == 0 && FT_New_Face(ft, r.file.c_str(), r.index, &face) == 0) {
      font = cairo_ft_font_face_create_for_ft_face(face, 0);
      cairo_set_font_face(cr, font);
      cairo_set_font_size(cr, 11.0);
    }
  }
  ~CairoCanvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    if (font != nullptr) cairo_font_face_destroy(font);
    cairo_debug_reset_static_data();
    if (face != nullptr) FT_Done_Face(face);
    if (ft != nullptr) FT_Done_FreeType(ft);
  }
};

void BM_CairoLine(benchmark::State& state) {
  CairoCanvas c;
  Walk w;
  for (auto _ : state) {
    cairo_move_to(c.cr, w.x() + 0.5, w.y() + 0.5);
    cairo_line_to(c.cr, w.x() + 300.5, w.y() + 170.5);
    cairo_stroke(c.cr);
    w.next();
  }
  cairo_surface_flush(c.s);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoLine);

void BM_CairoBoxFilled(benchmark::State& state) {
  CairoCanvas c;
  Walk w;
  for (auto _ : state) {
    cairo_rectangle(c.cr, w.x(), w.y(), 61, 41);
    cairo_fill(c.cr);
    w.next();
  }
  cairo_surface_flush(c.s);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoBoxFilled);

void BM_CairoCircle(benchmark::State& state) {
  CairoCanvas c;
  Walk w;
  for (auto _ : state) {
    cairo_new_sub_path(c.cr);
    cairo_arc(c.cr, w.x() + 0.5, w.y() + 0.5, 50, 0, 2 * std::numbers::pi);
    cairo_stroke(c.cr);
    w.next();
  }
  cairo_surface_flush(c.s);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoCircle);

void BM_CairoPrint(benchmark::State& state) {
  CairoCanvas c;
  Walk w;
  for (auto _ : state) {
    cairo_move_to(c.cr, w.x(), w.y() + 11);
    cairo_show_text(c.cr, "The quick brown fox");
    w.next();
  }
  cairo_surface_flush(c.s);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoPrint);
#endif

}  // namespace
