// The text viewer: a longer text (CONNECT.TEXT.TEXT) in the rich-text editor under the caption
// CONNECT.DIALOG.TITLE, the editor's toolbar shown when CONNECT.DIALOG.FLAGS is not 0. It answers
// nothing: CHOICE stays as the caller left it, and edits made in the editor stay in the window.
//
// Layout (twips): fixed dialog 8820 x 6285, window-colour background, centred; ctl_StatusBar1 at
// the bottom (120); ctl_Pannel1 at 120, 120 (7095 x 5895) holding txt_Editor at 120, 120 (6855 x
// 5655, an empty document in Arial 8.5 until the text comes); the sidebar bar_Sidebar at the right
// (1455) with the OK button only.
#pragma once

#include "dialogs/common/DialogForm.h"

namespace zrv::kavrin {
class ctl_CmdBar;
class ctl_Editor;
class ctl_Pannel;
class ctl_StatusBar;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

class frm_DialogText : public DialogForm {
  ZRV_OBJECT(frm_DialogText)
 public:
  frm_DialogText();

  kavrin::ctl_StatusBar& ctl_StatusBar1();
  kavrin::ctl_Pannel& ctl_Pannel1();
  kavrin::ctl_Editor& txt_Editor();
  kavrin::ctl_CmdBar& bar_Sidebar();

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;
};

}  // namespace zrv::gorvan
