// ZRV_Prelton [/LOAD] [/HELP] [/CORE] [/EXE] [/NEEDCORE] [/NEEDINTERFACE] [/BUILD] [/COPYVERSION]
//             [/EXPORTXML] [/XMLFOLDER folder] [/QUIT] [file]
//
// The update-tag editor: one window that edits one update tag; its command line runs the same
// commands as a batch while the window loads, and several of them end the program at once.
#include <cstdio>
#include <cstdlib>

#include "platform/Declare.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "tools/tageditor/TagEditorForm.h"

int main() {
  try {
    auto form = zrv::make<zrv::prelton::frm_AppMain>();
    form->onEnd = [](int code) {
      std::fflush(nullptr);  // what the program printed still reaches its reader
      std::_Exit(code);
    };
    form->loadForm();
    if (!form->loaded()) return 0;
    form->show();
    zrv::ModalLoop::runUntil([&] { return !form->loaded(); });
  } catch (const zrv::Error& e) {
    std::fprintf(stderr, "%s: %s\n", "ZRV_Prelton", zrv::toUtf8(e.description()).c_str());
    return 1;
  }
  return 0;
}
