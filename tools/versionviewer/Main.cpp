// ZRV_Sorvek
//
// The version viewer: shows its window and runs the thread's loop until the window ends the
// program.
#include <cstdio>
#include <cstdlib>

#include "platform/Declare.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "tools/versionviewer/ViewerForm.h"

int main() {
  auto form = zrv::make<zrv::sorvek::frm_Main>();
  form->onEnd = [](int code) {
    std::fflush(nullptr);
    std::_Exit(code);
  };
  try {
    form->loadForm();
    for (;;) zrv::EventLoop::current().waitFor(std::chrono::milliseconds(100));
  } catch (const zrv::Error& e) {
    std::fprintf(stderr, "%s: %s\n", "ZRV_Sorvek", zrv::toUtf8(e.description()).c_str());
    return 1;
  }
}
