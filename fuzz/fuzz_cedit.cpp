// The code editor on arbitrary bytes with the C style set: the text written through CONTENT,
// drawn with ALL on a small picture box, every row scanned again without output, then a few
// keys and a word selection. The row store must stay whole (at least one row, every LENGTH
// right, no CR or LF inside a row) and its text must read back unchanged; no error may escape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "classlib/text/cls_CEdit.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "tests/support/CEditLanguage.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

constexpr const char* kHostDesign = R"(ZRVFORM 1
Begin Form frmFuzzCode
  Width = 6000
  Height = 6000
  ScaleMode = 3
  Begin PictureBox picCode
    BorderStyle = 0
    ScaleMode = 3
    Width = 240
    Height = 60
  End
End
)";

// Kept to the end of the process: a form destroyed among the exit-time destructors would find the
// window layer's stores gone already.
Ref<forms::Form>* gHost = nullptr;

void checkWhole(cls_CEditText& t) {
  if (t.count() < 1) std::abort();
  for (int32_t r = 1; r <= t.count(); ++r) {
    const typ_CEditRow* row = t.rowAt(r);
    if (row->LENGTH != static_cast<int32_t>(row->TEXT.size())) std::abort();
    if (row->TEXT.find_first_of("\r\n") != std::string::npos) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  gHost = new Ref<forms::Form>(make<forms::Form>(forms::readFormDescription(kHostDesign)));
  (*gHost)->loadForm();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  auto& box = (*gHost)->control<forms::PictureBox>("picCode");
  auto edit = make<cls_CEdit>();
  edit->setDEVICE(box.self());
  cedit_lang::useC(*edit);
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto& t = *edit->TEXT();
  t.letCONTENT(text);
  checkWhole(t);
  const std::string back = t.CONTENT();
  t.letCONTENT(back);
  if (t.CONTENT() != back) std::abort();
  auto render = edit->RENDER();
  render->RENDERMODE = ID_CEditRender_PlainText;
  for (int32_t r = 1; r <= t.count(); ++r) render->ROW(r, true);
  render->ALL();
  auto& cursor = *edit->CURSOR();
  for (size_t i = 0; i < size && i < 6; ++i) cursor.KeyDown(data[i] % 48, data[i] >> 6);
  cursor.POINTERMOVE(1, 0, size % 240, size % 60);
  cursor.POINTERDBLCLICK();
  cursor.KeyPress('x');
  checkWhole(t);
  return 0;
}
