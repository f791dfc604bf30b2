// The UDP settings tree read from arbitrary bytes: as a stored record through the record file's
// reader (opened over memory), and as a package. Neither may crash, hang or allocate beyond the
// input; a tree that was read must store and read back to the same thirteen values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/FileBase.h"
#include "classlib/data/cls_File.h"
#include "classlib/internet/cls_UDPConfig.h"

using zrv::Error;
using zrv::make;
using zrv::Variant;
using zrv::stavik::cls_File;
using zrv::stavik::cls_UDPConfig;
using zrv::stavik::FileAccess;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  auto tree = make<cls_UDPConfig>();
  try {
    if ((data[0] & 1) != 0) {
      tree->DATA()->letPACKAGE(input);
    } else {
      auto f = make<cls_File>();
      FileAccess::openMemory(*f, input, (data[0] & 2) != 0 ? "fuzz" : "");
      tree->DATA()->READ(f);
    }
  } catch (const Error&) {
    return 0;  // damaged input is refused with an error, never more
  }
  std::string pack = tree->DATA()->PACKAGE();
  auto copy = make<cls_UDPConfig>();
  copy->DATA()->letPACKAGE(pack);
  Variant a[13], b[13];
  tree->storedValues(a);
  copy->storedValues(b);
  for (int i = 0; i < 13; ++i)
    if (a[i].toString() != b[i].toString()) __builtin_trap();
  return 0;
}
