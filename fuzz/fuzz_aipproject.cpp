// The installer project file as outside input: arbitrary bytes read as a project record (through
// the record file's reader over memory) and as its packed form. Nothing may crash or hang; a
// project read whole stores and reads back to a stable form.
#include <cstddef>
#include <cstdint>

#include "classlib/installer/cls_AIP.h"
#include "fuzz/RecordFuzz.h"

namespace {

zrv::Ref<zrv::stavik::tmp_Data> makeProject(uint8_t /*kind*/) { return zrv::make<zrv::stavik::cls_AIP>(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zrv::fuzzing::fuzzDataModel(data, size, makeProject);
}
