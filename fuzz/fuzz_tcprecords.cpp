// The readers of the TCP messaging's four records on arbitrary bytes: the first byte picks the
// class and whether the rest is a record file (read through the same cls_File code as disk files,
// opened over memory) or a package text. Nothing may crash, hang or allocate beyond the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/internet/cls_TCPMessage.h"
#include "platform/Error.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

Ref<tmp_Data> fuzzTcpRecord(int which) {
  switch (which) {
    case 0:
      return make<cls_TCPMessage>();
    case 1:
      return make<cls_TCPMessages>();
    case 2:
      return make<cls_TCPServerMsg>();
    default:
      return make<cls_TCPServerMsgs>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto record = fuzzTcpRecord(data[0] & 3);
  try {
    if (data[0] & 4) {
      record->DATA()->letPACKAGE(rest);
    } else {
      readstop::Scope scope;
      auto f = make<cls_File>();
      FileAccess::openMemory(*f, rest);
      record->DATA()->READ(f);
    }
    // Whatever was read must store and pack again.
    auto f = make<cls_File>();
    FileAccess::openMemory(*f, std::string());
    record->DATA()->STORE(f);
    (void)record->DATA()->PACKAGE();
  } catch (const Error&) {
  }
  return 0;
}
