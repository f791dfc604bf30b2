// Reads arbitrary bytes as a form description; whatever reads must write and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/forms/FormDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::forms;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FormDescription d;
  try {
    d = readFormDescription(text);
  } catch (const FormDescriptionError&) {
    return 0;
  }
  if (!(readFormDescription(writeFormDescription(d)) == d)) std::abort();
  return 0;
}
