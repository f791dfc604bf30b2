// The parts of an installer project (options with their file types, shortcuts, keys, dependencies
// and flags; product information, texts and visuals) read from arbitrary bytes as a project file
// reads them and as a package is unpacked. The first byte picks the class, the form and whether a
// password is set. Nothing may crash, hang or allocate beyond the input; an object that was read
// whole must store (or pack) and read back to a stable form after one round.
#include <cstddef>
#include <cstdint>

#include "classlib/installer/cls_AIPDependencies.h"
#include "classlib/installer/cls_AIPFileType.h"
#include "classlib/installer/cls_AIPInfo.h"
#include "classlib/installer/cls_AIPOption.h"
#include "classlib/installer/cls_AIPTexts.h"
#include "classlib/installer/cls_AIPVisual.h"
#include "fuzz/RecordFuzz.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

Ref<tmp_Data> aipPartOfKind(uint8_t kind) {
  switch (kind % 8) {
    case 0: return make<cls_AIPOptions>();
    case 1: return make<cls_AIPOption>();
    case 2: return make<cls_AIPFileType>();
    case 3: return make<cls_AIPDependencies>();
    case 4: return make<cls_AIPVisual>();
    case 5: return make<cls_AIPInfo>();
    case 6: return make<cls_AIPTexts>();
    default: return make<cls_AIPVisualBack>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::fuzzDataModel(data, size, aipPartOfKind);
}
