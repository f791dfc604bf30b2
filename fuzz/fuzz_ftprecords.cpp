// The readers of the FTP folder-entry records on arbitrary bytes: the first byte picks the entry or
// the list and whether the rest is a record file (read through cls_File opened over memory) or a
// package text. Nothing may crash, hang or allocate beyond the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/internet/cls_InternetFTPFile.h"
#include "platform/Error.h"

using namespace zrv;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  Ref<tmp_Data> record;
  if (data[0] & 1)
    record = make<cls_InternetFTPFiles>();
  else
    record = make<cls_InternetFTPFile>();
  try {
    if (data[0] & 2) {
      record->DATA()->letPACKAGE(rest);
    } else {
      readstop::Scope scope;
      auto f = make<cls_File>();
      FileAccess::openMemory(*f, rest);
      record->DATA()->READ(f);
    }
    auto f = make<cls_File>();
    FileAccess::openMemory(*f, std::string());
    record->DATA()->STORE(f);
    (void)record->DATA()->PACKAGE();
  } catch (const Error&) {
  }
  return 0;
}
