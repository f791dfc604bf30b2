// The picture controls' hot paths: an image control's redraw of a 32-pixel library icon at factor
// 0.5 (the key-colour fill, the stretched copy and the drawn image made its picture and shape),
// as every resize and property change runs it; beside it plain raster-layer code doing the same
// key-colour fill and stretched, see-through copy of the icon into a 16 x 16 memory bitmap (aim:
// within 1.5 times). Then one zoom-pad mouse move (the mask colour, the pointer, OVER) and
// one clock redraw (dial, date, sixteen lines), per call. A full paint of the palette grid (61
// cells, style 70, AllRefresh: into its persistent image) beside plain raster-layer code filling and outlining the same cells in a
// memory bitmap (aim: within 2 times); a 300 x 300 gradient-area paint at 45 degrees beside the
// bare angled-fill call on the same surface (aim: within 1.2 times).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/resources/cls_Resource.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/pictures/ctl_Clock.h"
#include "controls/pictures/ctl_Dolly.h"
#include "controls/pictures/ctl_Gradient.h"
#include "controls/pictures/ctl_Image.h"
#include "controls/pictures/ctl_Palette.h"
#include "classlib/resources/mdl_DrawGradient.h"
#include "controls/foundation/FaceSurface.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Picture.h"
#include "platform/forms/Form.h"

using namespace zrv;
using namespace zrv::kavrin;

namespace {

constexpr const char* kBenchIcon = "Ico\\32\\Computer\\Signs\\Ok.ico";

// One form for every run, kept to the end of the process: a form torn down among the exit-time
// destructors would outlive the window layer's own tables.
const Ref<forms::Form>& pictureForm() {
  static const Ref<forms::Form>* const held = [] {
    const std::string design =
        "ZRVFORM 1\nBegin Form frmBenchPictures\n  Caption = \"Pictures\"\n  Width = 9000\n  Height = 6000\n"
        "  ScaleMode = 3\n"
        "  Begin ZRV_Kavrin.ctl_Image imgIcon\n    Left = 10\n    Top = 10\n    Width = 40\n    Height = 40\n  End\n"
        "  Begin ZRV_Kavrin.ctl_Dolly dolPad\n    Left = 60\n    Top = 10\n    Width = 200\n    Height = 200\n  End\n"
        "  Begin ZRV_Kavrin.ctl_Clock clkTime\n    Left = 280\n    Top = 10\n    Width = 133\n    Height = 134\n  End\n"
        "End\n";
    auto form = make<forms::Form>(forms::readFormDescription(design));
    form->show();
    return new Ref<forms::Form>(std::move(form));
  }();
  return *held;
}

void BM_ImageRedrawZrv(benchmark::State& state) {
  const auto& form = pictureForm();
  auto& img = form->control<ctl_Image>("imgIcon");
  img.letPICTUREICON(kBenchIcon);
  img.letPictureFactor(0.5);
  for (auto _ : state) img.hRedraw();
  state.counters["redraws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImageRedrawZrv)->Iterations(zrv::benchSize(10000, 10));

void BM_ImageRedrawRaster(benchmark::State& state) {
  const ObjectRef item = mdl_GlobalExtern::hResource()->ITEM(kBenchIcon, 0, true, true).toObject();
  const auto* pic = dynamic_cast<const draw::StdPicture*>(item.get());
  constexpr int kSide = 16;
  const gdi::HDC dc = gdi::CreateCompatibleDC(0);
  const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, kSide, kSide);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
  const gdi::HBRUSH key = gdi::CreateSolidBrush(0xFF00FF);
  const gdi::RECT all{0, 0, kSide, kSide};
  for (auto _ : state) {
    gdi::FillRect(dc, &all, key);
    pic->picture().render(dc, 0, 0, kSide, kSide, 0, 0, pic->picture().pixelWidth(), pic->picture().pixelHeight());
  }
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(key);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
  state.counters["redraws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImageRedrawRaster)->Iterations(zrv::benchSize(10000, 10));

void BM_DollyMouseMove(benchmark::State& state) {
  const auto& form = pictureForm();
  auto& pad = form->control<ctl_Dolly>("dolPad");
  pad.letOffsetX(0);
  int i = 0;
  for (auto _ : state) {
    // Across the outer ring, the inner ring, the disc and off the pad.
    const float x = static_cast<float>(20 + (i++ % 160));
    pad.UserControl_MouseMove(0, 0, x, 113);
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DollyMouseMove)->Iterations(zrv::benchSize(100000, 10));

void BM_ClockRedraw(benchmark::State& state) {
  const auto& form = pictureForm();
  auto& clock = form->control<ctl_Clock>("clkTime");
  for (auto _ : state) clock.hDraw();
  state.counters["redraws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClockRedraw)->Iterations(zrv::benchSize(10000, 10));

// The grid and the gradient on a form of their own.
const Ref<forms::Form>& fillForm() {
  static const Ref<forms::Form>* const held = [] {
    const std::string design =
        "ZRVFORM 1\nBegin Form frmBenchFills\n  Caption = \"Fills\"\n  Width = 9000\n  Height = 7000\n"
        "  ScaleMode = 3\n"
        "  Begin ZRV_Kavrin.ctl_Palette palGrid\n    Left = 10\n    Top = 10\n    Width = 225\n    Height = 185\n  End\n"
        "  Begin ZRV_Kavrin.ctl_Gradient grdArea\n    Left = 250\n    Top = 10\n    Width = 300\n    Height = 300\n"
        "  End\nEnd\n";
    auto form = make<forms::Form>(forms::readFormDescription(design));
    form->show();
    return new Ref<forms::Form>(std::move(form));
  }();
  return *held;
}

void BM_PalettePaintZrv(benchmark::State& state) {
  auto& grid = fillForm()->control<ctl_Palette>("palGrid");
  grid.letBORDERSTYLE(70);
  // Into the persistent image, as the peer draws into a memory bitmap.
  grid.letAllRefresh(true);
  for (auto _ : state) grid.UPDATE();
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PalettePaintZrv)->Iterations(zrv::benchSize(10000, 10));

void BM_PalettePaintRaster(benchmark::State& state) {
  auto& grid = fillForm()->control<ctl_Palette>("palGrid");
  grid.UPDATE();
  const std::vector<ctl_Palette::Cell> cells = grid.cells();
  const gdi::HDC dc = gdi::CreateCompatibleDC(0);
  const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, 225, 185);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
  const gdi::HBRUSH back = gdi::CreateSolidBrush(0xC0C0C0);
  const gdi::HBRUSH black = gdi::CreateSolidBrush(0);
  const gdi::RECT all{0, 0, 225, 185};
  for (auto _ : state) {
    gdi::FillRect(dc, &all, back);
    gdi::FrameRect(dc, &all, black);
    for (size_t i = 1; i < cells.size(); ++i) {
      const gdi::RECT r{cells[i].left, cells[i].top, cells[i].right + 1, cells[i].bottom + 1};
      const gdi::HBRUSH fill = gdi::CreateSolidBrush(static_cast<gdi::COLORREF>(cells[i].color));
      gdi::FillRect(dc, &r, fill);
      gdi::DeleteObject(fill);
      gdi::FrameRect(dc, &r, black);
    }
  }
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(back);
  gdi::DeleteObject(black);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PalettePaintRaster)->Iterations(zrv::benchSize(10000, 10));

void BM_GradientPaintZrv(benchmark::State& state) {
  auto& area = fillForm()->control<ctl_Gradient>("grdArea");
  area.letANGLE(45);
  for (auto _ : state) area.redraw();
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GradientPaintZrv)->Iterations(zrv::benchSize(1000, 5));

void BM_GradientAngleBare(benchmark::State& state) {
  auto& area = fillForm()->control<ctl_Gradient>("grdArea");
  ControlFaceSurface s(area, area.drawSurface(), area.scaleSpaceOf());
  const Variant device(s.device());
  const int32_t dc = area.hDC();
  for (auto _ : state)
    stavik::mdl_DrawGradient::hGradientAngle(dc, device, 0, 0, 300, 300, 45, 0, 0x0000FF, 256, Variant(int32_t{3}),
                                             stavik::mdl_DrawGradient::GradientBinding::Controls);
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GradientAngleBare)->Iterations(zrv::benchSize(1000, 5));

}  // namespace
