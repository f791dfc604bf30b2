// The code editor's formats and style sets, the PIM lists, the organizer and the mail read from
// arbitrary bytes, as LOAD reads a record file (through the record file's reader opened over
// memory, a fresh object, the stop of an unknown version watched) and as a package is unpacked.
// The first byte picks the class, the form and whether a password is set. Nothing may crash, hang
// or allocate beyond the input; an object that was read whole must store (or pack) and read back
// to a stable form after one round.
#include <cstddef>
#include <cstdint>

#include "classlib/pim/cls_PIMCollections.h"
#include "classlib/text/cls_CEditStyle.h"
#include "fuzz/RecordFuzz.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

Ref<tmp_Data> modelOfKind(uint8_t kind) {
  switch (kind % 8) {
    case 0: return make<cls_CEditFormats>();
    case 1: return make<cls_CEditStyles>();
    case 2: return make<cls_PIMAppointments>();
    case 3: return make<cls_PIMContacts>();
    case 4: return make<cls_PIMMailbox>();
    case 5: return make<cls_PIMTasks>();
    case 6: return make<cls_PIMOrganizer>();
    default: return make<cls_PIMMail>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::fuzzDataModel(data, size, modelOfKind);
}
