// A button repainted through its own redraw (the extender's default role, the surface colours,
// filling the face record, the design preset, the bold default font) beside the drawing core
// painting the same prepared record on a picture box of the button's size; and a five-button
// command bar laid out and painted whole beside five faces drawn from the bar's prepared records,
// with the bar's whole paint alone between them.
// (The baselines draw on a picture box: clearing a user control's surface repaints its window at
// once, which would run the control's own paint inside every face.)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/data/PropertyBag.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/PictureBox.h"

using namespace zrv;
using namespace zrv::kavrin;

namespace {

forms::FormNode pictureNode(double top, double width, double height) {
  forms::FormNode box;
  box.className = "PictureBox";
  box.name = "picFace";
  box.properties = {{"Left", 120.0}, {"Top", top}, {"Width", width}, {"Height", height}, {"BorderStyle", 0.0},
                    {"ScaleMode", 3.0}};
  return box;
}

Ref<forms::Form> buttonForm() {
  stavik::PropertyBag b;
  b.WriteProperty("BorderStyle", Variant(int32_t{70}));
  b.WriteProperty("BorderFill", Variant(int32_t{5}));
  b.WriteProperty("Text", Variant("&Weiter"));
  b.WriteProperty("PictureIcon", Variant("Ico\\20\\Computer\\Signs\\Next.ico"));
  const std::string bytes = b.contents();
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmBenchButton";
  d.root.properties = {{"Width", 6000.0}, {"Height", 4000.0}};
  forms::FormNode n;
  n.className = "ZRV_Kavrin.ctl_Button";
  n.name = "btnBench";
  n.properties = {{"Left", 120.0},
                  {"Top", 120.0},
                  {"Width", 1500.0},
                  {"Height", 375.0},
                  {"PropertyBag", forms::Bytes{std::vector<uint8_t>(bytes.begin(), bytes.end())}}};
  d.root.children.push_back(n);
  d.root.children.push_back(pictureNode(1200, 1500, 375));
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  return f;
}

void BM_ButtonRepaint(benchmark::State& state) {
  auto f = buttonForm();
  auto& b = f->control<ctl_Button>("btnBench");
  for (auto _ : state) b.redraw();
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  f->unloadForm();  // nothing may draw once the thread's drawing buffers are gone
}
BENCHMARK(BM_ButtonRepaint)->Iterations(zrv::benchSize(10000, 10));

void BM_ButtonFaceOnly(benchmark::State& state) {
  auto f = buttonForm();
  auto& b = f->control<ctl_Button>("btnBench");
  b.redraw();  // the record as the button fills it
  FaceRecord face = b.face();
  auto& pic = f->control<forms::PictureBox>("picFace");
  ControlFaceSurface surface(pic, pic.drawSurface(), pic.scaleSpaceOf());
  std::vector<LinkArea> links(1);
  for (auto _ : state) mdl_DrawButton::hDrawFace(pic.hDC(), surface, face, false, false, false, links);
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  f->unloadForm();
}
BENCHMARK(BM_ButtonFaceOnly)->Iterations(zrv::benchSize(10000, 10));

// A bottom bar with OK, Abort, Help and two list entries.
Ref<forms::Form> barForm(ctl_CmdBar*& bar) {
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmBenchBar";
  d.root.properties = {{"Width", 9000.0}, {"Height", 4000.0}};
  d.root.children.push_back(pictureNode(1200, 1155, 375));
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  bar = &dynamic_cast<ctl_CmdBar&>(f->addControl("ZRV_Kavrin.ctl_CmdBar", "barBench"));
  bar->setVisible(true);
  bar->BUTTONS()->CREATE("NEW", "&Anlegen", "Ico\\20\\Computer\\Signs\\OK.ico");
  bar->BUTTONS()->CREATE("DEL", "&L\xF6schen");
  bar->letStyle(2);
  bar->ButtonsChanged();
  return f;
}

void BM_CmdBarLayoutAndPaint(benchmark::State& state) {
  ctl_CmdBar* bar = nullptr;
  auto f = barForm(bar);
  for (auto _ : state) bar->layout();
  state.counters["bars/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  f->unloadForm();
}
BENCHMARK(BM_CmdBarLayoutAndPaint)->Iterations(zrv::benchSize(10000, 10));

// The same bar painted whole (its own face and the five buttons) without a layout: what the
// layout adds, and what the bar's own face adds to the five button faces.
void BM_CmdBarPaintOnly(benchmark::State& state) {
  ctl_CmdBar* bar = nullptr;
  auto f = barForm(bar);
  for (auto _ : state) bar->hDraw(0);
  state.counters["bars/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  f->unloadForm();
}
BENCHMARK(BM_CmdBarPaintOnly)->Iterations(zrv::benchSize(10000, 10));

void BM_CmdBarFiveFaces(benchmark::State& state) {
  ctl_CmdBar* bar = nullptr;
  auto f = barForm(bar);
  std::vector<FaceRecord> faces;
  for (const CmdBarItem& i : bar->items()) {
    faces.push_back(i.Face);
    faces.back().Left = 0;
    faces.back().Top = 0;
  }
  auto& pic = f->control<forms::PictureBox>("picFace");
  ControlFaceSurface surface(pic, pic.drawSurface(), pic.scaleSpaceOf());
  std::vector<LinkArea> links(1);
  for (auto _ : state)
    for (FaceRecord& face : faces) mdl_DrawButton::hDrawFace(pic.hDC(), surface, face, false, false, false, links);
  state.counters["bars/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  f->unloadForm();
}
BENCHMARK(BM_CmdBarFiveFaces)->Iterations(zrv::benchSize(10000, 10));

}  // namespace
