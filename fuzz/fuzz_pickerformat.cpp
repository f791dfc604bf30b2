// A date picker's custom format from arbitrary bytes (a form description carries it): every
// pattern prints, in each language, for dates at both ends of the range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/DateTime.h"
#include "platform/forms/DatePicker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  if (size > 4096) return 0;
  const std::string_view pattern(reinterpret_cast<const char*>(data), size);
  const Date dates[] = {*datetime::fromParts(datetime::Parts{100, 1, 1, 0, 0, 0, 0}),
                        *datetime::fromParts(datetime::Parts{9999, 12, 31, 23, 59, 59, 0})};
  for (const char* tag : {"en-US", "de-DE", "fr-FR"}) {
    const LocaleSettings loc = locale::forTag(tag);
    for (Date d : dates) {
      size_t length = 0;
      for (const forms::PickerField& f : forms::pickerFields(d, pattern, loc)) length += f.text.size();
      if (length != forms::pickerText(d, pattern, loc).size()) __builtin_trap();
    }
  }
  return 0;
}
