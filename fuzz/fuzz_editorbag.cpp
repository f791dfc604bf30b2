// The rich-text editor's stored design with hostile values read into a live editor: the input as
// the "RTF" text (and its first byte as the toolbar switch), then the toolbar's commands on the
// whole text. Nothing crashes and the text the editor gives back reads in again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "classlib/data/PropertyBag.h"
#include "controls/text/ctl_Editor.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"

namespace {

zrv::forms::Form& editorForm() {
  static zrv::Ref<zrv::forms::Form>* form = [] {
    auto f = zrv::make<zrv::forms::Form>(zrv::forms::readFormDescription(R"(ZRVFORM 1
Begin Form frmFuzzEditor
  Caption = "Editor"
  Width = 4800
  Height = 3600
  ScaleMode = 3
  Begin ZRV_Kavrin.ctl_Editor edtFuzz
    Left = 4
    Top = 4
    Width = 300
    Height = 150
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
  auto& e = editorForm().control<kavrin::ctl_Editor>("edtFuzz");
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, std::min<size_t>(size - 1, 16384));
  stavik::PropertyBag b;
  b.WriteProperty("RTF", Variant(text));
  b.WriteProperty("ToolbarShow", (data[0] & 1) ? Variant(text.substr(0, 8)) : Variant((data[0] & 2) != 0));
  const std::string contents = b.contents();
  forms::FormNode node;
  node.className = "ZRV_Kavrin.ctl_Editor";
  node.name = "edtFuzz";
  node.properties = {{"PropertyBag", forms::Bytes{std::vector<uint8_t>(contents.begin(), contents.end())}}};
  try {
    e.readProperties(node);
  } catch (const Error&) {
  }
  forms::RichTextBox* box = e.txt_RTF();
  if (box == nullptr) std::abort();
  box->setSelStart(0);
  box->setSelLength(static_cast<int32_t>(box->Text().size()));
  for (const char* key : {"bold", "italic", "underline", "bullet", "indent", "reindent", "center", "right", "left"})
    e.command(key);
  const std::string rtf = e.TextRTF();
  const std::string plain = e.TEXT();
  e.letTextRTF(rtf);
  if (e.TEXT() != plain) std::abort();
  return 0;
}
