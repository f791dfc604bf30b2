// ZRV_Tambrel [/SCRAMBLE | /COPY | /DEBUGCOPY] [file]
//
// The script scrambler: its window does the whole run while it loads and ends the program.
#include <cstdio>
#include <cstdlib>

#include "platform/Declare.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "tools/scrambler/ScramblerForm.h"

int main() {
  auto form = zrv::make<zrv::tambrel::frm_Main>();
  form->onEnd = [](int code) {
    std::fflush(nullptr);  // what the program printed still reaches its reader
    std::_Exit(code);
  };
  try {
    form->loadForm();
  } catch (const zrv::Error& e) {
    // Something the run does not handle itself (a dialog library that is not registered, say).
    std::fprintf(stderr, "%s: %s\n", "ZRV_Tambrel", zrv::toUtf8(e.description()).c_str());
    return 1;
  }
  return 0;
}
