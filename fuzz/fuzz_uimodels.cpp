// The UI models read from arbitrary bytes, as LOAD reads a record file (through the record file's
// reader opened over memory, a fresh object, the stop of an unknown version watched) and as the
// controls' form data unpack a package. The first byte picks the class (step tabs, formula tokens,
// folder favourites, universal dialog, group and item, command-bar buttons and button), the form
// and whether a password is set. Nothing may crash, hang or allocate beyond the input; an object
// that was read whole must store (or pack) and read back to a stable form after one round.
#include <cstddef>
#include <cstdint>

#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_DialogFolderFavorite.h"
#include "classlib/ui/cls_DialogUniversal.h"
#include "classlib/ui/cls_StepTab.h"
#include "classlib/ui/cls_TermElement.h"
#include "fuzz/RecordFuzz.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

Ref<tmp_Data> modelOfKind(uint8_t kind) {
  switch (kind % 8) {
    case 0: return make<cls_StepTabs>();
    case 1: return make<cls_TermElements>();
    case 2: return make<cls_DialogFolderFavorites>();
    case 3: return make<cls_DialogUniversal>();
    case 4: return make<cls_DialogUniversalGroup>();
    case 5: return make<cls_DialogUniversalItem>();
    case 6: return make<cls_CmdBarButtons>();
    default: return make<cls_CmdBarButton>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::fuzzDataModel(data, size, modelOfKind);
}
