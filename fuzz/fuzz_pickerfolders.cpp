// The resource picker's stored own folders on arbitrary bytes: never a crash or a hang; whatever
// list comes out packs into a value that reads back as the same list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/int_Data.h"
#include "dialogs/files/frm_DialogFileResource.h"

using namespace zrv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string stored(reinterpret_cast<const char*>(data), size);
  const Ref<stavik::cls_Collection> folders = gorvan::hOwnFoldersOf(stored);
  if (!folders) __builtin_trap();
  const Ref<stavik::cls_Collection> again = gorvan::hOwnFoldersOf(folders->DATA()->PACKAGE());
  if (again->count() != folders->count()) __builtin_trap();
  for (int32_t i = 1; i <= folders->count(); ++i)
    if (again->ITEM(i) != folders->ITEM(i)) __builtin_trap();
  return 0;
}
