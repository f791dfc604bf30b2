// The compact record file's readers on arbitrary bytes, through the same cls_FileCompact code that
// reads disk files (opened over memory); see StreamFuzz.h for what is checked.
#include "classlib/data/cls_FileCompact.h"
#include "fuzz/StreamFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zrv::fuzzing::fuzzStream<zrv::stavik::cls_FileCompact, zrv::stavik::FileAccess>(data, size);
}
