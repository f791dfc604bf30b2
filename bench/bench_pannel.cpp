// A panel repainted through its own redraw (filling the face record from its properties, the
// device-context check, the face, the tab-stop rule) beside the drawing core painting the same
// prepared record on a picture box of the panel's size: the difference is the panel's own cost.
// (The face is not drawn on the panel itself for the baseline: clearing a user control's surface
// repaints its window at once, which would run the panel's own paint inside every face.)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/data/PropertyBag.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/ctl_Pannel.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/PictureBox.h"

using namespace zrv;
using namespace zrv::kavrin;

namespace {

Ref<forms::Form> panelForm() {
  stavik::PropertyBag b;
  b.WriteProperty("BorderStyle", Variant(int32_t{70}));
  b.WriteProperty("BorderFill", Variant(int32_t{5}));
  b.WriteProperty("BorderColor", Variant(int32_t{0xC08040}));
  b.WriteProperty("BackColor", Variant(int32_t{0xFFFFFF}));
  b.WriteProperty("Text", Variant("&Daten"));
  const std::string bytes = b.contents();
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmBenchPannel";
  d.root.properties = {{"Width", 6000.0}, {"Height", 4000.0}};
  forms::FormNode n;
  n.className = "ZRV_Kavrin.ctl_Pannel";
  n.name = "pnlBench";
  n.properties = {{"Left", 120.0},
                  {"Top", 120.0},
                  {"Width", 1500.0},
                  {"Height", 360.0},
                  {"PropertyBag", forms::Bytes{std::vector<uint8_t>(bytes.begin(), bytes.end())}}};
  d.root.children.push_back(n);
  forms::FormNode box;
  box.className = "PictureBox";
  box.name = "picFace";
  box.properties = {{"Left", 120.0}, {"Top", 1200.0}, {"Width", 1500.0}, {"Height", 360.0},
                    {"BorderStyle", 0.0}, {"ScaleMode", 3.0}};
  d.root.children.push_back(box);
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  return f;
}

void BM_PannelRepaint(benchmark::State& state) {
  auto f = panelForm();
  auto& p = f->control<ctl_Pannel>("pnlBench");
  for (auto _ : state) p.redraw();
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PannelRepaint)->Iterations(zrv::benchSize(10000, 10));

void BM_PannelFaceOnly(benchmark::State& state) {
  auto f = panelForm();
  auto& p = f->control<ctl_Pannel>("pnlBench");
  p.redraw();  // the record as the panel fills it
  FaceRecord face = p.face();
  auto& pic = f->control<forms::PictureBox>("picFace");
  ControlFaceSurface surface(pic, pic.drawSurface(), pic.scaleSpaceOf());
  std::vector<LinkArea> links(1);
  for (auto _ : state) mdl_DrawButton::hDrawFace(pic.hDC(), surface, face, false, false, false, links);
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PannelFaceOnly)->Iterations(zrv::benchSize(10000, 10));

}  // namespace
