// ZRV_Urvane
//
// The source debugger: its window asks for a Visual Basic project folder, writes the project's
// debug version into "Converted\" and ends the program.
#include <cstdio>
#include <cstdlib>

#include "platform/Declare.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "tools/sourcedebugger/DebuggerForm.h"

int main() {
  auto form = zrv::make<zrv::urvane::frm_Main>();
  form->onEnd = [](int code) {
    std::fflush(nullptr);  // what the program printed still reaches its reader
    std::_Exit(code);
  };
  try {
    form->loadForm();
  } catch (const zrv::Error& e) {
    // Something the run does not handle itself (a dialog library that is not registered, say).
    std::fprintf(stderr, "%s: %s\n", "ZRV_Urvane", zrv::toUtf8(e.description()).c_str());
    return 1;
  }
  return 0;
}
