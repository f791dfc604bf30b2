// The rights readers on arbitrary bytes: a right catalogue, a right-set collection, a station
// list, an account (with its periods, grid and stations) and personal data, read from a record
// file opened over memory, with and without a password. The first byte
// picks the reader and the password. None may crash, hang or allocate beyond what the input holds
// (counts from the stream only ever make as many entries as the stream has records for).
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/RecordFormat.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/rights/cls_RSRights.h"
#include "classlib/rights/cls_RSUserAccount.h"
#include "classlib/rights/cls_RSUserStations.h"

using zrv::Error;
using zrv::make;
using zrv::Ref;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, input, (selector & 1) != 0 ? "fuzz" : "");
  Ref<tmp_Data> target;
  switch ((selector >> 1) % 5) {
    case 0: target = make<cls_RSRights>(); break;
    case 1: target = make<cls_RSRightSets>(); break;
    case 2: target = make<cls_RSUserAccount>(); break;
    case 3: target = make<cls_RSUserInfo>(); break;
    default: target = make<cls_RSUserStations>(); break;
  }
  readstop::Scope scope;
  try {
    target->DATA()->READ(f);
  } catch (const Error&) {
    return 0;
  }
  // What was read stores again (an account whose CURRENT names no station refuses with an error).
  auto out = make<cls_File>();
  FileAccess::openMemory(*out, std::string(), "");
  try {
    target->DATA()->STORE(out);
  } catch (const Error&) {
  }
  return 0;
}
