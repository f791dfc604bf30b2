// Both word-list readers of the dictionary on arbitrary bytes (the first byte picks the format and
// whether the list is sorted after loading): a file is read or refused, never crashes, and a list
// that was read holds one word per line and, when sorted, passes the order check.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "classlib/text/cls_LanguageDictionary.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::stavik;
  if (size < 1) return 0;
  const bool own = (data[0] & 1) != 0;
  const bool noSort = (data[0] & 2) != 0;
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  auto d = zrv::make<cls_LanguageDictionary>();
  d->add("before");
  try {
    d->loadText(content, own ? ID_DictionaryFormat_Talvor : ID_DictionaryFormat_Mozilla, noSort);
  } catch (const zrv::Error&) {
    if (d->count() != 1 || d->WORD(1) != "before") __builtin_trap();  // a failed load changes nothing
    return 0;
  }
  const auto lines = static_cast<int32_t>(std::count(content.begin(), content.end(), own ? '\r' : '\n'));
  if (d->count() > lines + 1) __builtin_trap();
  if (!noSort && !d->SORTED(false)) __builtin_trap();
  if (d->count() > 0 && d->FINDPOS(d->WORD(1)) == 0) __builtin_trap();
  return 0;
}
