// Builds a form from arbitrary bytes read as a form description: whatever reads must load (bad
// values are skipped and listed, unknown classes refuse the load with an error) and unload again
// without a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::forms;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FormDescription d;
  try {
    d = readFormDescription(text);
  } catch (const FormDescriptionError&) {
    return 0;
  }
  // Large trees cost window creation per control; the reader's own target covers them.
  size_t nodes = 0;
  auto count = [&](const FormNode& n, auto& self) -> void {
    ++nodes;
    for (const FormNode& c : n.children) self(c, self);
  };
  count(d.root, count);
  if (nodes > 200) return 0;
  {
    auto f = zrv::make<Form>(std::move(d));
    try {
      f->loadForm();
      f->show();
      f->unloadForm();
    } catch (const zrv::Error&) {
    }
  }
  resetFormsForTests();  // also a form whose handlers refused to unload
  return 0;
}
