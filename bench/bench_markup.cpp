// The markup renderer laying out and drawing a 2,000-word marked-up text (bold, italic, colours,
// sizes, breaks) into a 600-pixel frame on an AutoRedraw picture box, per whole text; beside it,
// where Pango is built in (ZRV_HAVE_PANGO: Debian's libpango1.0-dev), Pango laying out and drawing
// the same text with the same markup on a cairo image surface of the same size. And the
// tagged-text renderer on 1,000 short captions with an access key, per caption, as every control
// paints its caption.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/resources/mdl_Draw.h"
#include "classlib/resources/mdl_DrawMultiText.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

#ifdef ZRV_HAVE_PANGO
#include <pango/pangocairo.h>
#endif

using namespace zrv;
using namespace zrv::stavik;

namespace {

// One pass over a word table writes the same text in two markup dialects, so that the multi-text
// renderer and, in builds with ZRV_HAVE_PANGO, Pango get equal work in a frame of equal size. The
// tagged-text benchmark takes its captions from the same table but draws only one per iteration.
// Both library benchmarks draw through a late-bound reference to the picture box of a form from
// benchForm, and each keeps that form in scope while it draws.
constexpr int kFrameWidth = 600;
constexpr int kHeight = 2400;

// Indexed modulo 20 below, so a change in the number of words has to be carried into those
// expressions.
const char* const kWords[] = {"layout", "the",   "markup", "renderer", "draws",  "short", "formatted",
                              "texts",  "into",  "frames", "of",       "every",  "label", "title",
                              "and",    "notes", "with",   "pictures", "links",  "words"};

// Our text and Pango's, with the same styles at the same words.
struct BenchTexts {
  std::string ours;
  std::string pango;
};

// Styles follow the index modulo 16, so four words in sixteen are styled: 3 bold, 7 italic, 11 red
// and 13 larger. A style added for one dialect needs its counterpart in the other, or the two
// renderers no longer do the same work.
BenchTexts markupTexts(int words) {
  BenchTexts t;
  for (int i = 0; i < words; ++i) {
    const std::string w = kWords[i % 20];
    // The blank stays outside the tags, and the last word gets none.
    const std::string sep = i + 1 < words ? " " : "";
    switch (i % 16) {
      case 3:
        t.ours += "<B>" + w + "</B>" + sep;
        t.pango += "<b>" + w + "</b>" + sep;
        break;
      case 7:
        t.ours += "<I>" + w + "</I>" + sep;
        t.pango += "<i>" + w + "</i>" + sep;
        break;
      case 11:
        t.ours += "<RED>" + w + "</RED>" + sep;
        t.pango += "<span foreground=\"#FF0000\">" + w + "</span>" + sep;
        break;
      case 13:
        t.ours += "<FONT SIZE=10>" + w + "</FONT>" + sep;
        // Pango counts this size in 1,024ths of a point, so 10240 is the 10 points of the other
        // dialect.
        t.pango += "<span size=\"10240\">" + w + "</span>" + sep;
        break;
      default:
        t.ours += w + sep;
        t.pango += w + sep;
    }
    // Breaks after words 150, 300 and so on; 2,000 words get 13 breaks.
    if (i % 150 == 149) {
      t.ours += "<BR>";
      t.pango += "\n";
    }
  }
  return t;
}

Ref<forms::Form> benchForm() {
  auto form = make<forms::Form>(forms::readFormDescription(R"(ZRVFORM 1
Begin Form frmBenchMarkup
  Caption = "Markup"
  Width = 12000
  Height = 12000
  ScaleMode = 3
  Begin PictureBox picBench
    BorderStyle = 0
    AutoRedraw = -1
    ScaleMode = 3
    BackColor = &H00FFFFFF&
  End
End
)"));
  form->loadForm();
  auto& box = form->control<forms::PictureBox>("picBench");
  // Set in pixels, the form's scale mode, to match the cairo image. The box is taller than the
  // form, whose 12,000 twips are 800 pixels at 15 twips a pixel.
  box.setWidth(kFrameWidth);
  box.setHeight(kHeight);
  return form;
}

void BM_MarkupRender2000Words(benchmark::State& state) {
  const BenchTexts texts = markupTexts(benchSize(2000));
  auto form = benchForm();
  const ObjectRef surface = form->control<forms::PictureBox>("picBench").self();
  dispatch::let(surface, "FontName", Variant("Tahoma"));
  dispatch::let(surface, "FontSize", Variant(8.0));
  std::vector<mdl_DrawMultiText::tMultiTextLink> links;
  for (auto _ : state) {
    mdl_DrawMultiText::tMultiTextOptions o;
    o.alignment = 4;
    mdl_DrawMultiText::hDrawMultiText(Variant(surface), 0, 0, kFrameWidth, kHeight, texts.ours, links, o);
  }
  // Read after the loop, so it reports the height left by the last drawing, which can be compared
  // with kHeight.
  state.counters["textHeight"] = mdl_DrawMultiText::vTextHeight();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MarkupRender2000Words)->Unit(benchmark::kMillisecond);

#ifdef ZRV_HAVE_PANGO
void BM_PangoRender2000Words(benchmark::State& state) {
  const BenchTexts texts = markupTexts(benchSize(2000));
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kFrameWidth, kHeight);
  cairo_t* cr = cairo_create(image);
  PangoFontDescription* font = pango_font_description_from_string("Tahoma 8");
  for (auto _ : state) {
    // A layout keeps its computed lines, so reusing one would time little more than the drawing. A
    // new one each pass makes parsing, wrapping and shaping count too.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // At 96 dots per inch the 8-point font is 8 * 96 / 72, about 10.7 pixels high.
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), 96);
    pango_layout_set_font_description(layout, font);
    // Layout widths are in Pango units, 1,024 to a pixel: 600 pixels are 614,400.
    pango_layout_set_width(layout, kFrameWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_markup(layout, texts.pango.c_str(), -1);
    // The layout is drawn at cairo's current point, so each pass sets it back to the corner and
    // paints over the previous picture.
    cairo_move_to(cr, 0, 0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }
  pango_font_description_free(font);
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PangoRender2000Words)->Unit(benchmark::kMillisecond);
#endif

void BM_TaggedCaption(benchmark::State& state) {
  const int n = benchSize(1000, 16);
  std::vector<std::string> captions;
  for (int i = 0; i < n; ++i) {
    const std::string w = kWords[i % 20];
    // Underlines the first letter as the access key and adds the word seven places on: the first
    // caption is "<U>l</U>ayout texts".
    captions.push_back("<U>" + w.substr(0, 1) + "</U>" + w.substr(1) + " " + kWords[(i + 7) % 20]);
  }
  auto form = benchForm();
  const ObjectRef surface = form->control<forms::PictureBox>("picBench").self();
  dispatch::let(surface, "FontName", Variant("Tahoma"));
  dispatch::let(surface, "FontSize", Variant(8.0));
  std::vector<mdl_Draw::LinkArea> links;
  size_t i = 0;
  for (auto _ : state) {
    // Walks down 100 rows of 20 pixels and starts again at the top: pass 99 draws from 1980 to
    // 2000, still inside the box's 2,400, and pass 100 at 0.
    const int32_t y = static_cast<int32_t>(i % 100) * 20;
    mdl_Draw::hDrawTaggedText(Variant(surface), 10, y, 190, y + 20, captions[i % captions.size()], links, 4, false, 0,
                              true, false, 0, true);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TaggedCaption)->Unit(benchmark::kMicrosecond);

}  // namespace
