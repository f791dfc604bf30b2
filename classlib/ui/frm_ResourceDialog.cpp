/*
 * Builds the hidden form that carries the common dialog control, from a design text, and hands
 * each thread its own instance through current().
 */
#include "classlib/ui/frm_ResourceDialog.h"

#include "classlib/Library.h"
#include "classlib/core/ThreadForm.h"

namespace zrv::stavik {

namespace {

// The control name ctl_Dialog has to match the one the header's accessor looks up.
constexpr const char* kResourceDialogDesign = R"(ZRVFORM 1
Begin Form frm_ResourceDialog
  Caption = "frm_ResourceDialog"
  Visible = False
  ShowInTaskbar = False
  Begin MSComDlg.CommonDialog ctl_Dialog
  End
  Begin MSComctlLib.ImageList img_Icons
  End
End
)";

}  // namespace

ZRV_CLASS(frm_ResourceDialog, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_ResourceDialog::frm_ResourceDialog() : Form(kResourceDialogDesign) {}

Ref<frm_ResourceDialog> frm_ResourceDialog::current() { return threadForm<frm_ResourceDialog>(); }

}  // namespace zrv::stavik
