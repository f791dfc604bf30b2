// The password change: the old password, the new one and its repetition. The caller hands the
// current password in CONNECT.TEXT.DEFAULT (empty: none yet, and the old field is disabled), the
// prompt in TEXT.TEXT, the caption in DIALOG.TITLE and the icon as the input forms take it.
//
// OK checks the old password (exact, case-sensitive), then that the repetition equals the new
// one; the first failure is told through the dialog front's error message and the dialog stays
// open with the failing fields emptied. Only a passing OK writes TEXT.ENTERED and CHOICE 1; Abort
// (2) and Help (5) close at once and leave ENTERED as it was. The new password is free otherwise
// (it may be empty or equal the old one).
//
// Layout (twips): fixed dialog 6375 x 3105, window-colour background, centred; ctl_StatusBar1 at
// the bottom (120); pan_Holder at 120, 120 (4695 x 2715) holding icon and prompt as the input
// forms do, ctl_Seperator1 at 60, 1200, "Altes Kennwort:" with txt_Old at 1440, 1320,
// ctl_Seperator2 at 60, 1740, "Neues Kennwort:" with txt_New at 1440, 1860 and "Wiederholung:"
// with txt_Retype at 1440, 2220 (each field 3075 x 285); the sidebar ctl_Sidebar at the right
// (1455) with OK, Abort and Help. The fields draw every character as Marlett's "h", a dot.
#pragma once

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class Image;
class Label;
class TextBox;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_CmdBar;
class ctl_Pannel;
class ctl_StatusBar;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

class frm_DialogPassword : public DialogForm {
  ZRV_OBJECT(frm_DialogPassword)
 public:
  frm_DialogPassword();

  kavrin::ctl_StatusBar& ctl_StatusBar1();
  kavrin::ctl_Pannel& pan_Holder();
  forms::Image& img_Icon();
  forms::Label& lab_Description();
  forms::TextBox& txt_Old();
  forms::TextBox& txt_New();
  forms::TextBox& txt_Retype();
  kavrin::ctl_CmdBar& ctl_Sidebar();

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;

  // The sidebar's command of that ID (upper-cased): OK checks, ABORT and HELP close.
  void sidebarClick(const std::string& pButton);
};

}  // namespace zrv::gorvan
