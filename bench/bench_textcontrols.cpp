// The text controls' hot paths. The term editor draws the whole term on every key, caret move and
// mouse move with a button down: its pass on a 200-character nested term, beside the same glyph
// runs (the pass's prints) drawn straight through the raster layer with one font made per glyph
// font (aim: within 3 times, and under 16 ms a key). The label lays out and paints its markup on
// every change and resize: a label with 2 kB of marked-up text and links painted, beside the markup
// renderer alone drawing the same text on a picture box (aim: within 1.5 times). The console
// redraws on every PRINTLINE: 10,000 lines printed onto 1,000, 10,000 and 100,000 stored ones,
// beside plain code clearing a picture box of the same size and printing the rows of the same line
// buffer that fit (aim: within 2 times, the cost a line flat over the stored count).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/resources/mdl_DrawMultiText.h"
#include "controls/text/ctl_Console.h"
#include "controls/text/ctl_Label.h"
#include "controls/text/ctl_TermEdit.h"
#include "platform/Dispatch.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

using namespace zrv;
using namespace zrv::kavrin;

namespace {

// About 200 characters with nesting five deep, powers, functions, elements and operator pairs.
std::string nestedTerm() {
  std::string t;
  while (t.size() < 200) t += "sin((a+b)^2*(c-(d/(e<=f))))+LOG10(x1%y2)->2*pi<>";
  return t.substr(0, 200);
}

// About 2 kB of markup with bold, italic, colour, size and a link every few words.
std::string labelMarkup() {
  std::string t;
  int i = 0;
  while (t.size() < 2048) {
    switch (i % 6) {
      case 0: t += "<B>fett</B> "; break;
      case 1: t += "<I>kursiv</I> und "; break;
      case 2: t += "<FONT COLOR=\"#C00000\">rot</FONT> "; break;
      case 3: t += "<A HREF=\"CMD" + std::to_string(i) + "\">ein Verweis</A> "; break;
      case 4: t += "<FONT SIZE=\"10\">groesser</FONT> "; break;
      default: t += "schlichter Text "; break;
    }
    ++i;
  }
  return t;
}

Ref<forms::Form> textForm() {
  auto form = make<forms::Form>(forms::readFormDescription(R"(ZRVFORM 1
Begin Form frmBenchText
  Caption = "Text"
  Width = 12000
  Height = 9000
  ScaleMode = 3
  Begin ZRV_Kavrin.ctl_TermEdit trmBench
    Left = 0
    Top = 0
    Width = 400
    Height = 40
  End
  Begin ZRV_Kavrin.ctl_Label lblBench
    Left = 0
    Top = 50
    Width = 600
    Height = 400
  End
  Begin ZRV_Kavrin.ctl_Console conBench
    Left = 0
    Top = 460
    Width = 400
    Height = 150
  End
  Begin PictureBox picConsole
    Left = 410
    Top = 460
    Width = 400
    Height = 150
    BorderStyle = 0
    AutoRedraw = -1
    ScaleMode = 3
  End
  Begin PictureBox picBench
    Left = 0
    Top = 50
    Width = 600
    Height = 400
    BorderStyle = 0
    AutoRedraw = -1
    ScaleMode = 3
  End
End
)"));
  form->show();
  return form;
}

void BM_TermEditPass(benchmark::State& state) {
  ctl_TermEdit::setManualTimers(true);
  auto form = textForm();
  auto& t = form->control<ctl_TermEdit>("trmBench");
  t.letTERM(nestedTerm());
  t.letSELSTART(100);
  for (auto _ : state) t.hDraw();
  state.counters["glyphs"] = static_cast<double>(t.glyphs().size() - 1);
  state.counters["passes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  form->unloadForm();  // nothing may draw once the thread's drawing buffers are gone
  ctl_TermEdit::setManualTimers(false);
}
BENCHMARK(BM_TermEditPass)->Iterations(zrv::benchSize(10000, 10))->Unit(benchmark::kMicrosecond);

void BM_TermGlyphRunsRaster(benchmark::State& state) {
  ctl_TermEdit::setManualTimers(true);
  auto form = textForm();
  auto& t = form->control<ctl_TermEdit>("trmBench");
  t.letTERM(nestedTerm());
  const std::vector<ctl_TermEdit::PrintOp> ops = t.printOps();
  const gdi::HDC screen = 0;
  const gdi::HDC dc = gdi::CreateCompatibleDC(screen);
  const gdi::HBITMAP bmp = gdi::CreateCompatibleBitmap(dc, 2000, 40);
  const gdi::HGDIOBJ oldBmp = gdi::SelectObject(dc, bmp);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  for (auto _ : state) {
    // One font a distinct glyph font, as a renderer that knows its runs would keep them.
    std::map<std::tuple<std::string, double, int32_t, bool>, gdi::HFONT> fonts;
    for (const auto& op : ops) {
      auto key = std::make_tuple(op.font.name, op.font.size, op.font.weight, op.font.italic);
      auto it = fonts.find(key);
      if (it == fonts.end()) {
        gdi::LOGFONTA lf{};
        lf.lfHeight = -static_cast<int32_t>(op.font.size * 96 / 72 + 0.5);
        lf.lfWeight = op.font.weight;
        lf.lfItalic = op.font.italic ? 1 : 0;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", op.font.name.c_str());
        it = fonts.emplace(key, gdi::CreateFontIndirectA(&lf)).first;
      }
      const gdi::HGDIOBJ old = gdi::SelectObject(dc, it->second);
      gdi::SetTextColor(dc, static_cast<gdi::COLORREF>(op.color));
      gdi::TextOutA(dc, static_cast<int>(op.x), static_cast<int>(op.y), op.text.data(), static_cast<int>(op.text.size()));
      gdi::SelectObject(dc, old);
    }
    for (auto& [k, f] : fonts) gdi::DeleteObject(f);
  }
  gdi::SelectObject(dc, oldBmp);
  gdi::DeleteObject(bmp);
  gdi::DeleteDC(dc);
  state.counters["prints"] = static_cast<double>(ops.size());
  form->unloadForm();
  ctl_TermEdit::setManualTimers(false);
}
BENCHMARK(BM_TermGlyphRunsRaster)->Iterations(zrv::benchSize(10000, 10))->Unit(benchmark::kMicrosecond);

void BM_LabelPaint2kB(benchmark::State& state) {
  auto form = textForm();
  auto& l = form->control<ctl_Label>("lblBench");
  l.letAUTOSIZE(false);
  l.letWORDWRAP(true);
  l.letTEXT(labelMarkup());
  for (auto _ : state) l.UserControl_Paint();
  state.counters["links"] = static_cast<double>(l.links().size() - 1);
  form->unloadForm();
}
BENCHMARK(BM_LabelPaint2kB)->Iterations(zrv::benchSize(10000, 10))->Unit(benchmark::kMicrosecond);

void BM_MarkupRendererAlone2kB(benchmark::State& state) {
  auto form = textForm();
  const ObjectRef surface = form->control<forms::PictureBox>("picBench").self();
  dispatch::let(surface, "FontName", Variant("Tahoma"));
  dispatch::let(surface, "FontSize", Variant(8.0));
  const std::string text = labelMarkup();
  std::vector<stavik::mdl_DrawMultiText::tMultiTextLink> links;
  for (auto _ : state) {
    stavik::mdl_DrawMultiText::tMultiTextOptions o;
    o.alignment = 7;
    o.wordWrap = true;
    o.aliasMode = 1;
    o.highlightLinks = true;
    o.linkBackColor = 0xBFBFBF;
    o.linkColor = 0x800000;
    stavik::mdl_DrawMultiText::hDrawMultiText(Variant(surface), 0, 0, 599, 399, text, links, o);
  }
  state.counters["links"] = static_cast<double>(links.size() - 1);
  form->unloadForm();
}
BENCHMARK(BM_MarkupRendererAlone2kB)->Iterations(zrv::benchSize(10000, 10))->Unit(benchmark::kMicrosecond);

void BM_ConsolePrintLine(benchmark::State& state) {
  auto form = textForm();
  auto& c = form->control<ctl_Console>("conBench");
  c.letAutoInput(false);
  for (int64_t i = 0; i < state.range(0); ++i) c.PRINTLINE("stored line " + std::to_string(i), true);
  int64_t n = 0;
  for (auto _ : state) c.PRINTLINE("200 Command okay " + std::to_string(++n), true);
  state.counters["rows"] = c.rowsDrawn();
  form->unloadForm();
}
BENCHMARK(BM_ConsolePrintLine)
    ->Arg(zrv::benchSize<int64_t>(1000, 10))
    ->Arg(zrv::benchSize<int64_t>(10000, 10))
    ->Arg(zrv::benchSize<int64_t>(100000, 10))
    ->Iterations(zrv::benchSize(10000, 10))
    ->Unit(benchmark::kMicrosecond);

void BM_ConsoleVisibleRowsPlain(benchmark::State& state) {
  auto form = textForm();
  auto& box = form->control<forms::PictureBox>("picConsole");
  box.setFontName("Tahoma");
  box.setFontSize(9);
  box.setFontBold(true);
  forms::DrawSurface& d = box.drawSurface();
  std::vector<std::string> lines(1);
  for (int64_t i = 0; i < state.range(0); ++i) lines.push_back("stored line " + std::to_string(i));
  int64_t n = 0;
  int rows = 0;
  for (auto _ : state) {
    lines.push_back("200 Command okay " + std::to_string(++n));
    box.setBackColor(0x572800);
    d.cls();
    box.setForeColor(0xFFFFFF);
    const double r = d.textHeight("!");
    const double h = box.ScaleHeight();
    rows = 0;
    for (size_t k = 1; k < lines.size(); ++k) {
      const double y = h - static_cast<double>(k) * r;
      if (y + r <= 0) break;
      d.setCurrentX(0);
      d.setCurrentY(y);
      d.print(lines[lines.size() - k], forms::DrawSurface::PrintEnd::Stay);
      ++rows;
    }
  }
  state.counters["rows"] = rows;
  form->unloadForm();
}
BENCHMARK(BM_ConsoleVisibleRowsPlain)
    ->Arg(zrv::benchSize<int64_t>(1000, 10))
    ->Arg(zrv::benchSize<int64_t>(10000, 10))
    ->Arg(zrv::benchSize<int64_t>(100000, 10))
    ->Iterations(zrv::benchSize(10000, 10))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
