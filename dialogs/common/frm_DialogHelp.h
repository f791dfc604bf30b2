// The online help window: pages of a help file in the hypertext control cHyper, with a bar of
// navigation buttons (back, history, next, index) below it. It is shown without waiting and stays
// on top; the help front reads vVisible to learn whether the user closed it and reaches the help
// engine through cHyper.HYPERTEXT.
//
// Parameters, read at each Form_Load: CONNECT.DIALOG.MODE (the hypertext source: 0 source text, 1
// help file, 2 resource), CONNECT.FILE.NAME (the data) and CONNECT.DIALOG.MESSAGE (the page).
// Form_Load may be called again at any time: the control loads a file only when its name differs
// from the one it holds, so the same file keeps the page shown.
//
// The navigation buttons hand their Tag ("NAV.BACK" ...) to the control; a link command the
// control does not carry out itself comes back and is handed to the control again, which runs it
// in the engine. A link's description shows in the bar after one blank. Back hides on the first
// page, next on the last. The bar's OK and Abort close the window as its close box does; Help
// does nothing.
//
// Layout (twips): sizable window 6195 x 5415, caption "Online Hilfe"; cHyper at 60, 60 filling the
// room above the bar with that margin; bar_Buttons(0) at the bottom (435) holding but_Nav(0..3),
// right-aligned 5 pixels apart and 5 pixels from the right edge.
#pragma once

#include "dialogs/common/DialogForm.h"

namespace zrv::kavrin {
class ctl_Button;
class ctl_CmdBar;
class ctl_Hypertext;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

class frm_DialogHelp : public DialogForm {
  ZRV_OBJECT(frm_DialogHelp)
 public:
  frm_DialogHelp();

  // True from the end of loading until the window unloads.
  bool vVisible = false;

  kavrin::ctl_Hypertext& cHyper();
  ObjectRef cHyperObject();
  kavrin::ctl_CmdBar& bar_Buttons();
  kavrin::ctl_Button& but_Nav(int16_t pIndex);

  void Form_Load() override;
  void Form_Resize() override;
  void Form_Unload(int16_t& Cancel) override;
  void connectControl(forms::Control& pControl) override;
  // The load step the help front calls again.
  void reload() { Form_Load(); }

 private:
  void hyperDone();
};

}  // namespace zrv::gorvan
