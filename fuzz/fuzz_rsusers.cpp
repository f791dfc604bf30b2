// The user list's reader on arbitrary bytes: a cls_RSUsers record (its users with their accounts,
// personal data, pools and right states) read from a record file opened over memory, with and
// without a password, as LOAD reads it; the first byte picks the password and whether a single
// user record is read instead. Nothing may crash, hang or allocate beyond what the input holds: a
// count from the stream only ever makes as many users as the stream has records for. What was
// read is stored again, and the list's key search and time-out run over it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/rights/cls_RSUsers.h"

using zrv::Error;
using zrv::make;
using zrv::Ref;
using zrv::Variant;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, input, (selector & 1) != 0 ? "pw" : "");
  auto users = make<cls_RSUsers>();
  auto user = make<cls_RSUser>();
  const bool single = (selector & 2) != 0;
  readstop::Scope scope;
  try {
    if (single) user->DATA()->READ(f);
    else users->DATA()->READ(f);
  } catch (const Error&) {
    return 0;
  }
  auto out = make<cls_File>();
  FileAccess::openMemory(*out, std::string(), "");
  try {
    if (single) user->DATA()->STORE(out);
    else users->DATA()->STORE(out);
  } catch (const Error&) {
    // an account whose CURRENT names no station refuses to store with an error
  }
  try {
    users->EXISTS(Variant("ADMIN"));
    users->FIND(Variant("0"), ID_UserFind_IP);
    users->TIMEOUT();
  } catch (const Error&) {
  }
  return 0;
}
