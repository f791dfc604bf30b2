// A handle on the dialog library's help window that stays open while its owner works.
//
// OPENURL unloads a window it holds, asks the dialog bridge for a new "frm_DialogHelp", gives it
// the help file and start page, shows it without waiting and calls its load handler, which opens
// the page. ABORTED tells whether the user has closed the window. OPENURL and HYPERTEXT let a
// missing window's error through; ABORTED and DONE ignore errors. Dropping the handle leaves its
// window alone.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_DialogHelp : public Object {
  ZRV_OBJECT(cls_DialogHelp)
 public:
  void OPENURL(const std::string& pHelpFile, const std::string& pStartPage = "Start");
  // True once the window has been closed; False with no window or one that cannot be asked.
  bool ABORTED();
  // The hypertext engine object that shows the help (HYPERTEXT of the window's cHyper).
  ObjectRef HYPERTEXT();
  void DONE();

 private:
  ObjectRef form_;
};

}  // namespace zrv::stavik
