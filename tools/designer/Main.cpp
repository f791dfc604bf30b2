// ZRV_Oskaby [design file] [/COMPILE | /?]
//
// The data-class designer: one main window that edits one class design at a time. With /COMPILE
// it writes the design's class source again and, when that needed a question, ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/Declare.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "tools/designer/DesignerForms.h"

int main() {
  auto form = zrv::make<zrv::oskaby::frm_Main>();
  form->onEnd = [](int code) {
    std::fflush(nullptr);  // what the program printed still reaches its reader
    std::_Exit(code);
  };
  try {
    form->start();
    // The program ends when the main window has closed.
    while (form->loaded()) zrv::EventLoop::current().waitFor(std::chrono::milliseconds(100));
  } catch (const zrv::Error& e) {
    std::fprintf(stderr, "%s: %s\n", "ZRV_Oskaby", zrv::toUtf8(e.description()).c_str());
    return 1;
  }
  return 0;
}
