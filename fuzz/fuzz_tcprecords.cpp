// The TCP messaging's four records read from arbitrary bytes, as a record file and as a package
// (the shared body in RecordFuzz.h): nothing may crash, hang or allocate beyond the input, and
// what was read whole stores and reads back to a stable form.
#include <cstddef>
#include <cstdint>

#include "classlib/internet/cls_TCPMessage.h"
#include "fuzz/RecordFuzz.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

Ref<tmp_Data> tcpRecordOfKind(uint8_t kind) {
  switch (kind % 4) {
    case 0: return make<cls_TCPMessage>();
    case 1: return make<cls_TCPMessages>();
    case 2: return make<cls_TCPServerMsg>();
    default: return make<cls_TCPServerMsgs>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::fuzzDataModel(data, size, tcpRecordOfKind);
}
