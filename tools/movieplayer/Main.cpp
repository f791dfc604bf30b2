// ZRV_Wendry <script>
//
// The movie player: its window plays the script named on the command line while it loads and ends
// the program.
#include <cstdio>
#include <cstdlib>

#include "platform/Declare.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "tools/movieplayer/PlayerForm.h"

int main() {
  auto form = zrv::make<zrv::wendry::form_Main>();
  form->onEnd = [](int code) {
    std::fflush(nullptr);  // what the program printed still reaches its reader
    std::_Exit(code);
  };
  try {
    form->loadForm();
  } catch (const zrv::Error& e) {
    // Something the run does not handle itself (a dialog library that is not registered, say).
    std::fprintf(stderr, "%s: %s\n", "ZRV_Wendry", zrv::toUtf8(e.description()).c_str());
    return 1;
  }
  return 0;
}
