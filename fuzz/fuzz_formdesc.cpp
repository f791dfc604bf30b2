// Reads arbitrary bytes as a form description; whatever reads must write and read back the same,
// list values (a list box's entries) included, and a description with a list is written as
// version 2. Menu shortcuts, which the forms read from the description's texts, must read back
// from the text they show.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "platform/Error.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/Menu.h"

namespace {
void checkShortcuts(const zrv::forms::FormNode& node) {
  using namespace zrv::forms;
  if (const PropertyValue* v = node.find("Shortcut")) {
    if (const auto* text = std::get_if<std::string>(v)) {
      try {
        MenuShortcut s = parseMenuShortcut(*text);
        if (!(parseMenuShortcut(s.text()) == s)) std::abort();
      } catch (const zrv::Error&) {
      }
    }
  }
  for (const FormNode& child : node.children) checkShortcuts(child);
}

bool holdsList(const zrv::forms::FormNode& node) {
  for (const auto& p : node.properties)
    if (std::holds_alternative<zrv::forms::ListValue>(p.value)) return true;
  for (const auto& child : node.children)
    if (holdsList(child)) return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::forms;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FormDescription d;
  try {
    d = readFormDescription(text);
  } catch (const FormDescriptionError&) {
    return 0;
  }
  const std::string written = writeFormDescription(d);
  if (!(readFormDescription(written) == d)) std::abort();
  if (holdsList(d.root) && written.rfind("ZRVFORM 2\r\n", 0) != 0) std::abort();
  checkShortcuts(d.root);
  return 0;
}
