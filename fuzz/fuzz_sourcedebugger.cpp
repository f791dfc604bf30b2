// The source debugger's procedure conversion and file pass over any bytes: a procedure converts or
// fails with ConversionFailed, a converted procedure converts to itself, and every line of a
// converted file ends with CR LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/sourcedebugger/ProcedureConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::urvane;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* kind : {"Sub", "Function", "Property"}) {
    try {
      const std::string once = hGoProc(text, kind, "m.bas");
      if (hGoProc(once, kind, "m.bas") != once) std::abort();
    } catch (const ConversionFailed&) {
    }
  }
  try {
    const std::string file = convertSource(text, "m.bas");
    for (size_t i = 0; i < file.size(); ++i) {
      if (file[i] == '\n' && (i == 0 || file[i - 1] != '\r')) std::abort();
    }
    if (file.size() < 2 || file.compare(file.size() - 2, 2, "\r\n") != 0) std::abort();
  } catch (const ConversionFailed&) {
  }
  return 0;
}
