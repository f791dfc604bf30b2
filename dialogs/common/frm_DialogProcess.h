// The progress window "frm_DialogProcess": a message, an optional icon, a progress bar, a detail
// line under it and an abort command, shown without waiting while the caller works. The caller
// (the class library's progress handle) drives the bar and the detail line by name (bar with
// ValueMin, ValueMax and ValueCur; lab_Details.Caption), asks PROCESS_ABORT and unloads the window
// at the end.
//
// Parameters: CONNECT.DIALOG.TITLE (the caption), MESSAGE, PARAMETER and ICON (the icon rule),
// FLAGS (non-zero: the operation can be aborted); PROCESS, the operation's progress object, may
// stay Nothing. The abort command sets CHOICE 2 and the ABORT flag of PROCESS, and leaves the
// window open; it is only seen while window messages run (PROCESS_SET_CUR runs them once while the
// command shows).
//
// Layout (twips): 6090 x 2040, fixed dialog border without box buttons, Tahoma 8.25, centred;
// img_Icon (180, 180, 480 x 480), lab_Description (780, 180, 3675 x 870, a markup label aligned
// to the block's top), bar (300, 1140, 4095 x 375, range 0 to 100), lab_Details (120, 1620, 4395
// x 255, centred), the command sidebar bar_Buttons at the right (1455, its abort button only) and
// bar_Status at the bottom (120). Without an abort the window is narrower by the sidebar.
//
// Every step of the load runs on its own and skips its own failure, so an icon that cannot be
// shown never leaves an abort command on an operation that cannot be aborted.
#pragma once

#include <cstdint>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class Image;
class Label;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_CmdBar;
class ctl_Percent;
class ctl_StatusBar;
}  // namespace zrv::kavrin
namespace zrv::stavik {
class cls_Process;
}

namespace zrv::gorvan {

class frm_DialogProcess : public DialogForm {
  ZRV_OBJECT(frm_DialogProcess)
 public:
  frm_DialogProcess();

  Ref<stavik::cls_Process> PROCESS() const { return process_; }
  void setPROCESS(const Ref<stavik::cls_Process>& pValue) { process_ = pValue; }

  // The bar's range; the window repaints at once. Failing steps are skipped.
  void PROCESS_SET_RANGE(int32_t MIN, int32_t MAX);
  // The bar's value; while the abort command shows, pending messages run once, so that a click on
  // it is seen. Failing steps are skipped.
  void PROCESS_SET_CUR(int32_t Cur);
  void PROCESS_END();
  // True once the user aborted (CHOICE 2).
  bool PROCESS_ABORT();

  forms::Image& img_Icon();
  forms::Control& lab_Description();
  kavrin::ctl_Percent& bar();
  forms::Label& lab_Details();
  kavrin::ctl_CmdBar& bar_Buttons();
  kavrin::ctl_StatusBar& bar_Status();
  ObjectRef barObject();
  ObjectRef lab_DetailsObject();

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;

 private:
  void barClicked(const std::string& pButton);
  Ref<stavik::cls_Process> process_;
};

}  // namespace zrv::gorvan
