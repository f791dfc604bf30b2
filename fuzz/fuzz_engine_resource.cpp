// Engine resource files on arbitrary input: loading never reads past the data or allocates from a
// length the data cannot back; what loads saves to bytes that load to the same tree.
#include <cstdlib>
#include <cstring>

#include "engine/data/Resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::nerrix;
  if (size > (1u << 20)) return 0;
  QZPACKAGE in(STRING(reinterpret_cast<const char*>(data), static_cast<int32_t>(size)));
  RESOURCE tree;
  if (tree.LOAD(in) != ID_Return_Done) {
    if (tree.childCount != 0 || tree.charData != nullptr) std::abort();
    return 0;
  }
  QZPACKAGE first;
  tree.SAVE(first);
  first.OPEN();
  RESOURCE again;
  if (again.LOAD(first) != ID_Return_Done) std::abort();
  QZPACKAGE second;
  again.SAVE(second);
  if (first.length != second.length || (first.length && std::memcmp(first.data, second.data, static_cast<size_t>(first.length))))
    std::abort();
  return 0;
}
