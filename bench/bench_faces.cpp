// The drawing core's whole face: a 100 x 24 round button (style 70) with the metallic fill, a
// 20-pixel icon and a caption with an access key, painted again and again on a picture box's
// memory image, as a control repaints on every hover change. Beside it, where cairo is built in
// (ZRV_HAVE_CAIRO: Debian's libcairo2-dev), cairo draws the same work on an image surface: the
// two gradient halves, the outline with cut corners, the icon copy and the text (aim: within 2
// times). A second pair repaints 30 faces of a command bar at once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

#if defined(ZRV_HAVE_CAIRO)
#include <cairo.h>
#endif

using namespace zrv;
using namespace zrv::kavrin;

namespace {

// Paints one button design many times into a single memory image, with all forms, fonts and icons
// built before timing starts. On the engine's side a FaceRecord describes the face and hDrawFace
// interprets it; on cairo's side CairoFace::paint replays similar work with fixed coordinates. The
// bar benchmarks lay the same face out in three rows of ten and clear the background once for each
// repaint. Both sides run equal iteration counts, and their counters turn these into rates.
constexpr int kW = 100, kH = 24;

// Describes the form as text and splices in the box size, so the same code serves the 100 x 24
// face and the 1000 x 72 bar. The form is loaded before it is returned, and callers keep it alive
// while they use its box.
Ref<forms::Form> hostForm(int w, int h) {
  const std::string design = "ZRVFORM 1\nBegin Form frmBenchFaces\n  Caption = \"Faces\"\n  Width = 9000\n"
                             "  Height = 6000\n  ScaleMode = 3\n  Begin PictureBox picFace\n    BorderStyle = 0\n"
                             "    AutoRedraw = -1\n    ScaleMode = 3\n    Width = " +
                             std::to_string(w) + "\n    Height = " + std::to_string(h) + "\n  End\nEnd\n";
  auto form = make<forms::Form>(forms::readFormDescription(design));
  form->loadForm();
  return form;
}

Ref<draw::StdPicture> icon20() {
  draw::Image image;
  image.width = image.height = 20;
  // One entry per pixel: 400 is 20 * 20 and has to change together with the size above.
  image.pixels.assign(400, 0xFF2060C0u);
  for (int i = 0; i < 20; ++i) image.pixel(i, i) = 0xFFFF00FFu;  // magenta: left out by the copy
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image)));
}

// Leaves the record's rectangle unset; the bar benchmark fills it in for each copy, while the
// single face is drawn without one.
FaceRecord roundButton() {
  FaceRecord f;
  FaceStyle& st = f.Style;
  st.BorderStyle = 70;
  st.BorderFill = 5;
  st.BorderColor = 0x804020;
  st.BorderColor2 = 0x603010;
  st.BackColor = 0xFFFFFF;
  st.TextColor = 0;
  st.TextAlign = 1;
  // The ampersand marks S as the access key, which CairoFace::paint imitates with a short line
  // under the letter.
  st.Text = "&Save";
  st.PictureIconPic = icon20();
  st.PicturePos = 0;
  auto font = make<draw::StdFont>();
  font->setName("Tahoma");
  st.TextFont = font;
  return f;
}

void BM_FaceZrv(benchmark::State& state) {
  auto form = hostForm(kW, kH);
  // A reference into the form, so form must stay alive for the whole benchmark.
  auto& box = form->control<forms::PictureBox>("picFace");
  ControlFaceSurface surface(box, box.drawSurface(), box.scaleSpaceOf());
  FaceRecord face = roundButton();
  std::vector<LinkArea> links;
  bool hot = false;
  for (auto _ : state) {
    mdl_DrawButton::hDrawFace(box.hDC(), surface, face, hot, false, false, links);
    // Alternates the hover state, so each repaint differs from the one before, as when a pointer
    // enters and leaves.
    hot = !hot;
  }
  // kIsRate divides the count by the elapsed time: 10000 faces in half a second are reported as
  // 20000 per second.
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The count is fixed instead of being chosen by the library, and BM_FaceCairo uses the same one.
BENCHMARK(BM_FaceZrv)->Iterations(zrv::benchSize(10000, 10));

void BM_BarOf30FacesZrv(benchmark::State& state) {
  // Ten columns of 100 and three rows of 24 make 1000 x 72, exactly enough for the 30 faces.
  auto form = hostForm(10 * kW, 3 * kH);
  auto& box = form->control<forms::PictureBox>("picFace");
  ControlFaceSurface surface(box, box.drawSurface(), box.scaleSpaceOf());
  // roundButton runs once and its record is copied into all 30 places; only position, size and
  // back style are changed afterwards.
  std::vector<FaceRecord> faces(30, roundButton());
  for (size_t i = 0; i < faces.size(); ++i) {
    faces[i].RectSet = true;
    // Column is the remainder and row the quotient: face 23 lands in column 3, row 2, at (300,
    // 48).
    faces[i].Left = static_cast<int32_t>(i % 10) * kW;
    faces[i].Top = static_cast<int32_t>(i / 10) * kH;
    faces[i].Width = kW;
    faces[i].Height = kH;
    faces[i].Style.BackStyle = 1;  // the bar clears once, not per face
  }
  std::vector<LinkArea> links;
  for (auto _ : state) {
    // Stands for the one clearing of the bar and belongs to the timed work, as cairo's paint of
    // the whole surface does.
    surface.setBackColor(0xFFFFFF);
    for (FaceRecord& f : faces) mdl_DrawButton::hDrawFace(box.hDC(), surface, f, false, false, false, links);
  }
  // One repaint covers 30 faces, so multiply by 30 before comparing with the faces/s counters.
  state.counters["repaints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarOf30FacesZrv)->Iterations(zrv::benchSize(300, 2));

#if defined(ZRV_HAVE_CAIRO)

// Owns the icon surface, drawn once in the constructor, so that a paint only copies it.
struct CairoFace {
  cairo_surface_t* icon;
  CairoFace() {
    icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* c = cairo_create(icon);
    cairo_set_source_rgb(c, 0xC0 / 255.0, 0x60 / 255.0, 0x20 / 255.0);
    cairo_paint(c);
    cairo_destroy(c);
  }
  ~CairoFace() { cairo_surface_destroy(icon); }

  // The same face at (x, y): clear, two gradient halves, cut-corner outline, icon, text.
  void paint(cairo_t* c, double x, double y, bool clear) const {
    if (clear) {
      cairo_set_source_rgb(c, 1, 1, 1);
      cairo_paint(c);
    }
    // m is the middle of the 24-pixel height; the halves run from y + 2 to y + 12 and from there
    // to y + 22.
    const double w = kW, h = kH, m = y + 12;
    for (int half = 0; half < 2; ++half) {
      const double top = half == 0 ? y + 2 : m, bottom = half == 0 ? m : y + h - 2;
      // The gradient's ends are absolute coordinates, so the pattern has to be made again for each
      // half and each face position.
      cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
      cairo_pattern_add_color_stop_rgb(p, 0, 0.56, 0.62, 0.75);
      cairo_pattern_add_color_stop_rgb(p, 1, 0.69, 0.75, 0.81);
      cairo_rectangle(c, x + 2, top, w - 5, bottom - top);
      cairo_set_source(c, p);
      cairo_fill(c);
      // The context holds its own reference once the source is set; this drops only the creator's.
      cairo_pattern_destroy(p);
    }
    // Stays in force on the context, so it also applies to later faces painted with it.
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(c, 1);
    // The half-pixel offsets centre the one-pixel line on pixel rows and columns. Each corner is
    // cut by a diagonal of 4 pixels.
    cairo_move_to(c, x + 4.5, y + 0.5);
    cairo_line_to(c, x + w - 5.5, y + 0.5);
    cairo_line_to(c, x + w - 1.5, y + 4.5);
    cairo_line_to(c, x + w - 1.5, y + h - 5.5);
    cairo_line_to(c, x + w - 5.5, y + h - 1.5);
    cairo_line_to(c, x + 4.5, y + h - 1.5);
    cairo_line_to(c, x + 0.5, y + h - 5.5);
    cairo_line_to(c, x + 0.5, y + 4.5);
    cairo_close_path(c);
    cairo_set_source_rgb(c, 0.2, 0.25, 0.5);
    cairo_stroke(c);
    // The offset places the icon's top left corner. The paint covers the whole surface, but a
    // surface pattern is transparent outside its bounds, so only the 20 x 20 area changes.
    cairo_set_source_surface(c, icon, x + 6, y + 2);
    cairo_paint(c);
    cairo_select_font_face(c, "Tahoma", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c, 11);
    cairo_set_source_rgb(c, 0, 0, 0);
    cairo_move_to(c, x + 40, y + 16);
    cairo_show_text(c, "Save");
    // Underlines the first letter by hand, since cairo_show_text knows no access keys; the line
    // width of 1 set for the outline still holds.
    cairo_move_to(c, x + 40, y + 17.5);
    cairo_line_to(c, x + 46, y + 17.5);
    cairo_stroke(c);
  }
};

void BM_FaceCairo(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* c = cairo_create(s);
  CairoFace face;
  for (auto _ : state) face.paint(c, 0, 0, true);
  cairo_surface_flush(s);
  cairo_destroy(c);
  cairo_surface_destroy(s);
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FaceCairo)->Iterations(zrv::benchSize(10000, 10));

void BM_BarOf30FacesCairo(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10 * kW, 3 * kH);
  cairo_t* c = cairo_create(s);
  CairoFace face;
  for (auto _ : state) {
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_paint(c);
    // Passes false because a clear inside paint would cover the whole surface and wipe out the
    // faces drawn before it.
    for (int i = 0; i < 30; ++i) face.paint(c, (i % 10) * kW, (i / 10) * kH, false);
  }
  cairo_surface_flush(s);
  cairo_destroy(c);
  cairo_surface_destroy(s);
  state.counters["repaints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarOf30FacesCairo)->Iterations(zrv::benchSize(300, 2));

#endif

}  // namespace
