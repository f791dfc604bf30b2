// The hypertext viewer's stored design with hostile values read into a live viewer: the input is
// the page source ("Data", always as source text, never as a file name or address) and, after a
// cut, the page to show. Nothing crashes, the layout ends with the page inside the holder's range,
// and the view scrolls to both ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "classlib/data/PropertyBag.h"
#include "controls/text/ctl_Hypertext.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"

namespace {

zrv::forms::Form& viewerForm() {
  static zrv::Ref<zrv::forms::Form>* form = [] {
    auto f = zrv::make<zrv::forms::Form>(zrv::forms::readFormDescription(R"(ZRVFORM 1
Begin Form frmFuzzHyper
  Caption = "Hypertext"
  Width = 4800
  Height = 3600
  ScaleMode = 3
  Begin ZRV_Kavrin.ctl_Hypertext hypFuzz
    Left = 4
    Top = 4
    Width = 200
    Height = 120
  End
End
)"));
    f->show();
    return new zrv::Ref<zrv::forms::Form>(f);
  }();
  return **form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  auto& v = viewerForm().control<kavrin::ctl_Hypertext>("hypFuzz");
  const std::string input(reinterpret_cast<const char*>(data), std::min<size_t>(size, 8192));
  const size_t cut = input.find('\x01');
  stavik::PropertyBag b;
  b.WriteProperty("Data", Variant(input.substr(0, cut)));
  b.WriteProperty("Source", Variant(int32_t{0}));
  b.WriteProperty("Page", Variant(cut == std::string::npos ? std::string() : input.substr(cut + 1)));
  const std::string contents = b.contents();
  forms::FormNode node;
  node.className = "ZRV_Kavrin.ctl_Hypertext";
  node.name = "hypFuzz";
  node.properties = {{"PropertyBag", forms::Bytes{std::vector<uint8_t>(contents.begin(), contents.end())}}};
  try {
    v.readProperties(node);
  } catch (const Error&) {
  }
  if (v.cScroll() == nullptr || v.cContent() == nullptr) std::abort();
  if (v.cScroll()->Visible()) {
    v.cScroll()->setValue(v.cScroll()->Max());
    if (v.cContent()->Top() + v.cContent()->Height() < v.cHolder()->ScaleHeight() - 6) std::abort();
    v.cScroll()->setValue(0);
  }
  if (v.cContent()->Top() != 5) std::abort();
  return 0;
}
