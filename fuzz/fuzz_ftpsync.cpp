// The FTP synchronisation's snapshot and options read from arbitrary bytes, as a record file and
// as a package (the shared body in RecordFuzz.h): nothing may crash, hang or allocate beyond the
// input, and what was read whole stores and reads back to a stable form.
#include <cstddef>
#include <cstdint>

#include "classlib/internet/cls_InternetFTPSyncBase.h"
#include "fuzz/RecordFuzz.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

Ref<tmp_Data> ftpSyncRecordOfKind(uint8_t kind) {
  if (kind & 1) return make<cls_InternetFTPSyncOpt>();
  return make<cls_InternetFTPSyncBase>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::fuzzDataModel(data, size, ftpSyncRecordOfKind);
}
