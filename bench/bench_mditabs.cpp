// The MDI strip repaints on every activation, unload and resize of a document window: REDRAW of
// a strip with 30 tabs that carry icons, beside the same 60 faces (30 tabs, 30 crosses) drawn
// through the face renderer directly, each with its icon cache cleared as the strip clears it
// (aim: within 1.5 times; the window walk, the form lookups and the measuring are the overhead).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "controls/text/ctl_MDITabs.h"
#include "platform/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/MdiForm.h"

using namespace zrv;
using namespace zrv::kavrin;

namespace zrv::kavrin {

// The host's global object: the thread's forms.
class BenchTabsHost : public Object {
  ZRV_OBJECT(BenchTabsHost)
 public:
  ObjectRef Forms() { return forms::formsObject(); }
};
ZRV_CLASS(BenchTabsHost, "ZRV_KavrinBench", ClassKind::Creatable, "") { c.get("Forms", &BenchTabsHost::Forms); }

}  // namespace zrv::kavrin

namespace {

constexpr int kBenchTabs = 30;

struct Strip {
  Ref<forms::MDIForm> frame;
  std::vector<Ref<forms::Form>> docs;
  ctl_MDITabs* tabs = nullptr;
};

// Made for each benchmark and unloaded after it: forms live in the thread's tables, which go
// before static objects would.
Strip makeStrip() {
  {
    Strip st;
    st.frame = make<forms::MDIForm>(std::string(R"(ZRVFORM 1
Begin MDIForm frmBenchTabs
  Width = 30000
  Height = 6000
  Begin ZRV_Kavrin.ctl_MDITabs tabs_Docs
    Align = 1
    Height = 450
  End
End
)"));
    st.frame->show();
    for (int i = 0; i < kBenchTabs; ++i) {
      auto d = make<forms::Form>("ZRVFORM 1\nBegin Form docBench" + std::to_string(i) + "\n  Caption = \"Dokument " +
                                 std::to_string(i) + "\"\n  MDIChild = True\nEnd\n");
      d->show();
      st.docs.push_back(d);
    }
    st.tabs = &st.frame->control<ctl_MDITabs>("tabs_Docs");
    st.tabs->setMDIGLOBAL(make<BenchTabsHost>());
    st.tabs->UPDATE();
    for (int i = 1; i <= st.tabs->CHILDREN()->COUNT(); ++i)
      st.tabs->CHILDREN()->CHILDINDEX(i)->ICON = "Ico\\20\\Computer\\Signs\\OK.ico";
    for (int i = 0; i < 10; ++i) EventLoop::current().yield();
    return st;
  }
}

void dropStrip(Strip& s) {
  s.tabs = nullptr;
  s.frame->unloadForm();
  s.docs.clear();
  s.frame = nullptr;
}

void BM_MdiTabsRedraw30(benchmark::State& state) {
  Strip s = makeStrip();
  for (auto _ : state) s.tabs->REDRAW();
  state.counters["faces"] = static_cast<double>(s.tabs->painted().size());
  dropStrip(s);
}
BENCHMARK(BM_MdiTabsRedraw30)->Iterations(zrv::benchSize(1000, 5))->Unit(benchmark::kMicrosecond);

// The same faces at the same places and in the same order, straight through the face renderer.
void BM_FaceRendererSixtyFaces(benchmark::State& state) {
  Strip s = makeStrip();
  s.tabs->REDRAW();
  const auto placed = s.tabs->painted();
  ctl_MDITabs& c = *s.tabs;
  FaceRecord face;
  face.RectSet = true;
  FaceStyle& st = face.Style;
  auto font = make<draw::StdFont>();
  font->setName("Tahoma");
  font->setSize(Currency::fromScaled(80000));
  st.TextFont = font;
  st.BorderFill = 5;
  st.BorderStyle = 50;
  st.BorderShadow = st.BorderStatic = true;
  st.BackStyle = 1;
  st.Enabled = true;
  st.PictureFactor = -16;
  std::vector<LinkArea> links;
  for (auto _ : state) {
    const int32_t dc = c.hDC();
    ControlFaceSurface surface(c, c.drawSurface(), c.scaleSpaceOf());
    c.setScaleMode(3);
    c.Cls();
    for (const auto& p : placed) {
      const bool cross = p.Target.rfind("close:", 0) == 0;
      dropIconCache(face);
      face.Left = p.Left;
      face.Top = p.Top;
      face.Width = p.Width;
      face.Height = p.Height;
      st.Text = cross ? "r" : "Dokument";
      st.PictureIcon = cross ? "" : "Ico\\20\\Computer\\Signs\\OK.ico";
      font->setName(cross ? "Marlett" : "Tahoma");
      mdl_DrawButton::hDrawFace(dc, surface, face, false, false, false, links);
    }
  }
  dropStrip(s);
}
BENCHMARK(BM_FaceRendererSixtyFaces)->Iterations(zrv::benchSize(1000, 5))->Unit(benchmark::kMicrosecond);

}  // namespace
