// The log-on grid editor's plan drawn in full (168 cells and a mark), as every change of the mark
// draws it, beside plain code that draws the same rectangles into a memory DC through zrv::gdi
// (aim: within 1.5 times). Each iteration draws the plan 10,000 times.
#include <benchmark/benchmark.h>

#include "bench/BenchSize.h"
#include "classlib/rights/cls_RSUserLogon.h"
#include "dialogs/rights/frm_RSUserTimes.h"
#include "platform/draw/Gdi.h"

using namespace zrv;

namespace {

const int kPaints = benchSize(10000, 20);

struct Fixture {
  Ref<stavik::cls_RSUserTimes> times = make<stavik::cls_RSUserTimes>();
  Ref<gorvan::frm_RSUserTimes> form;
};

// Kept to the end of the process: the form's controls outlive every run.
Fixture& fixture() {
  static auto* const held = [] {
    auto* f = new Fixture();
    // Working hours on weekdays, nothing at the weekend.
    f->times->PERMITRANGE(6, 0, 7, 23);
    f->times->PERMITRANGE(1, 0, 5, 6);
    f->times->PERMITRANGE(1, 19, 5, 23);
    f->form = make<gorvan::frm_RSUserTimes>();
    f->form->setvTimes(f->times);
    f->form->loadForm();
    return f;
  }();
  return *held;
}

void BM_GridPaintZrv(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state)
    for (int i = 0; i < kPaints; ++i) f.form->hDrawPlan(1 + i % 7, i % 24);
  state.counters["paints"] = kPaints;
}
BENCHMARK(BM_GridPaintZrv)->Unit(benchmark::kMillisecond);

// The same picture in pixels: 385 x 113, cells of 241 x 242 twips at 15 twips a pixel.
void BM_GridPaintPlain(benchmark::State& state) {
  Fixture& f = fixture();
  const gdi::HDC dc = gdi::CreateCompatibleDC(0);
  const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, 385, 113);
  const gdi::HGDIOBJ oldBitmap = gdi::SelectObject(dc, bitmap);
  const gdi::HBRUSH grey = gdi::CreateSolidBrush(gdi::RGB(128, 128, 128));
  const gdi::HBRUSH fill = gdi::CreateSolidBrush(gdi::RGB(180, 180, 0));
  const gdi::HBRUSH black = gdi::CreateSolidBrush(gdi::RGB(0, 0, 0));
  const gdi::HPEN thick = gdi::CreatePen(gdi::PS_SOLID, 4, gdi::RGB(0, 0, 0));
  auto px = [](int twips) { return (twips + 7) / 15; };
  for (auto _ : state) {
    for (int i = 0; i < kPaints; ++i) {
      const gdi::RECT all{0, 0, 385, 113};
      gdi::FillRect(dc, &all, grey);
      for (int d = 1; d <= 7; ++d) {
        for (int h = 0; h < 24; ++h) {
          const gdi::RECT r{px(241 * h), px(242 * (d - 1)), px(241 * (h + 1)) + 1, px(242 * d) + 1};
          if (f.times->CHECK(d, h)) gdi::FillRect(dc, &r, fill);
          gdi::FrameRect(dc, &r, black);
        }
      }
      const int d = 1 + i % 7, h = i % 24;
      const gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, thick);
      const gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_BRUSH));
      gdi::Rectangle(dc, px(241 * h), px(242 * (d - 1)), px(241 * (h + 1)) + 1, px(242 * d) + 1);
      gdi::SelectObject(dc, oldBrush);
      gdi::SelectObject(dc, oldPen);
    }
  }
  gdi::SelectObject(dc, oldBitmap);
  for (gdi::HGDIOBJ o : {gdi::HGDIOBJ(grey), gdi::HGDIOBJ(fill), gdi::HGDIOBJ(black), gdi::HGDIOBJ(thick),
                         gdi::HGDIOBJ(bitmap)})
    gdi::DeleteObject(o);
  gdi::DeleteDC(dc);
  state.counters["paints"] = kPaints;
}
BENCHMARK(BM_GridPaintPlain)->Unit(benchmark::kMillisecond);

}  // namespace
