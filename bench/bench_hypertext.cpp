// The help engine showing a page of about 5 kB and a generated index of 1,000 pages on a picture
// box 600 pixels wide: both passes, measuring every word and drawing into the persistent image.
// Beside it, when libpango is installed, Pango lays out the same visible text at the same width
// (justified, in Liberation Sans at the same pixel size, the index's headings in bold) and draws it
// into a cairo image surface as tall as the layout.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/BenchSize.h"
#include "classlib/text/cls_Hypertext.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

#ifdef ZRV_HAVE_PANGO
#include <pango/pangocairo.h>

// Pango's font map keeps fontconfig's patterns for the life of the process, and fontconfig cannot
// be shut down while our font engine shares it; the leak check of the sanitizer build leaves
// those alone.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace {

using namespace zrv;
using namespace zrv::stavik;

constexpr int kWidth = 600;

// Scratch registry and resource cache, once per process.
const bool kScratch = [] {
  std::string pattern = (std::filesystem::temp_directory_path() / "zrv-bench-help-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  std::filesystem::create_directories(std::filesystem::path(pattern) / "tmp");
  ::setenv("ZRV_REGISTRY_DIR", pattern.c_str(), 1);
  ::unsetenv("ZRV_REGISTRY_USER");
  ::unsetenv("ZRV_REGISTRY_MACHINE");
  ::setenv("TMPDIR", (std::filesystem::path(pattern) / "tmp").c_str(), 1);
  return true;
}();

constexpr const char* kHostDesign = R"(ZRVFORM 1
Begin Form frmBenchHelp
  Width = 12000
  Height = 6000
  ScaleMode = 3
  Begin PictureBox picHelp
    BorderStyle = 0
    Width = 600
    Height = 100
  End
End
)";

forms::PictureBox& device() {
  static Ref<forms::Form> host = [] {
    auto f = make<forms::Form>(forms::readFormDescription(kHostDesign));
    f->loadForm();
    return f;
  }();
  return host->control<forms::PictureBox>("picHelp");
}

const char* const kWords[] = {"help",   "engine", "page",  "with", "links", "pictures", "justified", "text",
                              "lines",  "the",    "index", "of",   "every", "topic",    "and",       "history"};

// About 5 kB of markup: paragraphs of block text with bold words, a colour and a link now and then.
std::string pageMarkup(std::string* visible) {
  std::string m = "{B+}A page of help{B-}\r";
  std::string v = "A page of help\n";
  unsigned seed = 7;
  while (m.size() < 5000) {
    for (int w = 0; w < 60; ++w) {
      seed = seed * 1103515245u + 12345u;
      const std::string word = kWords[(seed >> 16) % 16];
      if (w % 17 == 5) {
        m += "{B+}" + word + "{B-} ";
      } else if (w % 23 == 11) {
        m += "{LINK {" + word + "} {NAV.GOTO {x}} {More}} ";
      } else if (w % 29 == 3) {
        m += "{C4}" + word + "{C0} ";
      } else {
        m += word + " ";
      }
      v += word + " ";
    }
    m += "\r";
    v += "\n";
  }
  if (visible != nullptr) *visible = v;
  return m;
}

// 1,000 pages under 10 topics of 10 sub-topics each.
std::string indexDocument(int pages) {
  std::string s =
      "DEFINE _dezived_text {C0}{U-}; DEFINE _dezived_link {C1}{U+}; PAGE _INDEX Index {INDEX};";
  for (int i = 0; i < pages; ++i) {
    const std::string n = std::to_string(i);
    s += "PAGE p" + n + " T" + n + " Topic" + std::to_string(i % 10) + "\\Sub" + std::to_string((i / 10) % 10) +
         "\\Entry" + n + " x y;";
  }
  return s;
}

std::string indexVisible(int pages) {
  std::string v;
  for (int t = 0; t < 10; ++t) {
    v += "\nTopic" + std::to_string(t) + "\n";
    for (int sub = 0; sub < 10; ++sub) {
      v += "     Sub" + std::to_string(sub) + "\n";
      for (int i = 0; i < pages; ++i)
        if (i % 10 == t && (i / 10) % 10 == sub) v += "               Entry" + std::to_string(i) + "\n";
    }
  }
  return v;
}

void BM_HypertextPage5k(benchmark::State& state) {
  auto h = make<cls_Hypertext>();
  typ_HypertextPage page;
  page.ID = "p";
  page.BODY = pageMarkup(nullptr);
  h->appendPage(page);
  h->setDEVICE(device().self());
  for (auto _ : state) h->letPAGE("p");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.BODY.size()));
}
BENCHMARK(BM_HypertextPage5k)->Unit(benchmark::kMillisecond);

void BM_HypertextIndex1000(benchmark::State& state) {
  const int pages = benchSize(1000, 20);
  auto h = make<cls_Hypertext>();
  h->INCLUDE(indexDocument(pages));
  h->setDEVICE(device().self());
  for (auto _ : state) h->letPAGE("_INDEX");
  state.counters["pages"] = pages;
}
BENCHMARK(BM_HypertextIndex1000)->Unit(benchmark::kMillisecond);

#ifdef ZRV_HAVE_PANGO
// Lays out and draws the text as one justified Pango layout; index headings bold by markup.
void pangoRender(const std::string& text, bool markup) {
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* pc = cairo_create(probe);
  PangoLayout* layout = pango_cairo_create_layout(pc);
  PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
  pango_font_description_set_absolute_size(font, 11 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_width(layout, kWidth * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  pango_layout_set_justify(layout, TRUE);
  if (markup)
    pango_layout_set_markup(layout, text.c_str(), static_cast<int>(text.size()));
  else
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  int w = 0, hgt = 0;
  pango_layout_get_pixel_size(layout, &w, &hgt);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, std::max(1, hgt));
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  pango_cairo_update_layout(cr, layout);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);
  benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(pc);
  cairo_surface_destroy(probe);
}

void BM_PangoPage5k(benchmark::State& state) {
  std::string visible;
  pageMarkup(&visible);
  for (auto _ : state) pangoRender(visible, false);
}
BENCHMARK(BM_PangoPage5k)->Unit(benchmark::kMillisecond);

void BM_PangoIndex1000(benchmark::State& state) {
  const int pages = benchSize(1000, 20);
  std::string text;
  for (const char ch : indexVisible(pages)) text.push_back(ch);
  // Headings bold, as the index draws them.
  std::string marked;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    marked += line.rfind("Topic", 0) == 0 || line.find("Sub") != std::string::npos ? "<b>" + line + "</b>\n" : line + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (auto _ : state) pangoRender(marked, true);
  state.counters["pages"] = pages;
}
BENCHMARK(BM_PangoIndex1000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
