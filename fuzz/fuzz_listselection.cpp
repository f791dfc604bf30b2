// The list view tools on saved texts from anywhere (a settings file, a registry value): a selection
// text restores without an error whatever it holds (the empty text selects nothing), and when it
// selected an item, the text saved afterwards restores that same item. The percentage list of
// HEADERARRANGE reads any text, one percentage per comma-separated piece.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "classlib/ui/cls_ControlToolsListview.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListView.h"

namespace {

// Made once and never released: the forms layer's own tables may be gone when the program ends.
zrv::forms::Form& listForm() {
  static zrv::Ref<zrv::forms::Form>* form = [] {
    auto* f = new zrv::Ref<zrv::forms::Form>(zrv::make<zrv::forms::Form>(std::string_view(
        "ZRVFORM 1\nBegin Form frmFuzzList\n  Begin MSComctlLib.ListView lvwFuzz\n    View = 3\n  End\nEnd\n")));
    (*f)->loadForm();
    auto& list = (*f)->control<zrv::forms::ListView>("lvwFuzz");
    for (int i = 1; i <= 6; ++i) {
      const std::string s = std::to_string(i);
      auto item = list.ListItemsObject()->Add(zrv::Variant::missing(), zrv::Variant("k" + s), zrv::Variant("T" + s),
                                              zrv::Variant::missing(), zrv::Variant::missing());
      item->setTag(zrv::Variant(i % 2 ? "odd" : "g" + s));
    }
    return f;
  }();
  return **form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto tools = zrv::make<zrv::stavik::cls_ControlToolsListview>();

  const auto percent = zrv::stavik::cls_ControlToolsListview::percentagesOf(text);
  size_t commas = 0;
  for (char c : text) commas += c == ',';
  if (percent.size() != commas + 1) std::abort();

  auto& list = listForm().control<zrv::forms::ListView>("lvwFuzz");
  const zrv::ObjectRef view = list.self();
  list.setSelectedItem(nullptr);
  tools->letSELECTION(view, text);  // never raises
  const zrv::ObjectRef selected = list.SelectedItem();
  if (text.empty() && selected) std::abort();
  if (!selected) return 0;  // a position before the first item names none
  const std::string saved = tools->SELECTION(view);
  list.setSelectedItem(nullptr);
  tools->letSELECTION(view, saved);
  if (!zrv::same(list.SelectedItem(), selected)) std::abort();
  return 0;
}
