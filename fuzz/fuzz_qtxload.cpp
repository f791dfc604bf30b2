// Untrusted script data: a compiled script's record, a variable list's record (both as the record
// file reads them, with and without the password) and the packages of a list and of a variable.
// The first byte picks the reader. None may crash, nest without bound or allocate beyond what the
// input can fill; a read that fails only fails.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/FileBase.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "platform/Error.h"

using namespace zrv;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string password = (selector & 1) != 0 ? cls_Script::compiledPassword() : "";
  try {
    switch ((selector >> 1) % 4) {
      case 0: {
        auto f = make<cls_File>();
        FileAccess::openMemory(*f, input, password);
        readstop::Scope stop;
        make<cls_Script>()->DATA()->READ(f);
        break;
      }
      case 1: {
        auto f = make<cls_File>();
        FileAccess::openMemory(*f, input, password);
        readstop::Scope stop;
        make<cls_ScriptVarspace>()->DATA()->READ(f);
        break;
      }
      case 2:
        make<cls_ScriptVarspace>()->DATA()->letPACKAGE(input);
        break;
      default:
        make<cls_ScriptVar>()->DATA()->letPACKAGE(input);
        break;
    }
  } catch (const Error&) {
    // damaged input fails with the platform's errors
  }
  return 0;
}
