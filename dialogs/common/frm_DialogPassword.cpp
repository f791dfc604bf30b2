/*
 * Lets a user replace a password: it lays out three masked fields, checks what was typed and hands
 * the result back through the shared CONNECT block. Form_Load takes title, icon, prompt and
 * current password from that block, and connectControl routes the sidebar's clicks to
 * sidebarClick, which alone validates and closes. The block must be filled before the load and
 * left alone while the form is open, because TEXT.DEFAULT is read at load to enable the old field
 * and again at OK to compare.
 */
#include "dialogs/common/frm_DialogPassword.h"

#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_ControlTools.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/frm_DialogInput.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/common/mdl_DialogIcon.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// Places inside pan_Holder are in the panel's own scale, pixels (96, 88 is 1440, 1320 twips).
constexpr const char* kPasswordDesign = R"(ZRVFORM 1
Begin Form frm_DialogPassword
  Caption = ""
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 2
  BackColor = &H80000005&
  Width = 6375
  Height = 3105
  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_CmdBar ctl_Sidebar
    Align = 4
    Width = 1455
  End
  Begin ZRV_Kavrin.ctl_Pannel pan_Holder
    Left = 120
    Top = 120
    Width = 4695
    Height = 2715
    Begin Image img_Icon
      Left = 8
      Top = 8
      Width = 32
      Height = 32
    End
    Begin Label lab_Description
      Left = 48
      Top = 8
      Width = 246
      Height = 65
      WordWrap = True
      BackStyle = 0
      UseMnemonic = False
      Font = font("Tahoma", 8.25, 400, False, False, False, 0)
      Caption = ""
    End
    Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator1
      Left = 4
      Top = 80
      Width = 305
      Height = 2
    End
    Begin Label Label1
      Left = 8
      Top = 92
      AutoSize = True
      BackStyle = 0
      Font = font("Tahoma", 8.25, 400, False, False, False, 0)
      Caption = "Altes Kennwort:"
    End
    Begin TextBox txt_Old
      Left = 96
      Top = 88
      Width = 205
      Height = 19
      PasswordChar = "h"
      Font = font("Marlett", 9, 400, False, False, False, 2)
      Text = ""
    End
    Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator2
      Left = 4
      Top = 116
      Width = 305
      Height = 2
    End
    Begin Label Label2
      Left = 8
      Top = 128
      AutoSize = True
      BackStyle = 0
      Font = font("Tahoma", 8.25, 400, False, False, False, 0)
      Caption = "Neues Kennwort:"
    End
    Begin TextBox txt_New
      Left = 96
      Top = 124
      Width = 205
      Height = 19
      PasswordChar = "h"
      Font = font("Marlett", 9, 400, False, False, False, 2)
      Text = ""
    End
    Begin Label Label3
      Left = 8
      Top = 152
      AutoSize = True
      BackStyle = 0
      Font = font("Tahoma", 8.25, 400, False, False, False, 0)
      Caption = "Wiederholung:"
    End
    Begin TextBox txt_Retype
      Left = 96
      Top = 148
      Width = 205
      Height = 19
      PasswordChar = "h"
      Font = font("Marlett", 9, 400, False, False, False, 2)
      Text = ""
    End
  End
End
)";

constexpr int32_t kPasswordWhite = 0x00FFFFFF;
constexpr int32_t kPasswordChoiceOK = 1;
constexpr int32_t kPasswordChoiceAbort = 2;
constexpr int32_t kPasswordChoiceHelp = 5;

// The initializer calls registerForm while the program's static objects are set up, which ties the
// form's name to a factory making a new instance per call. Nothing here reads the constant
// afterwards, hence maybe_unused.
[[maybe_unused]] const bool kPasswordFormRegistered =
    registerForm("frm_DialogPassword", [] { return ObjectRef(make<frm_DialogPassword>()); });

}  // namespace

ZRV_CLASS(frm_DialogPassword, "ZRV_Gorvan", ClassKind::NotCreatable, "") { declareDialogFormMembers(c); }

frm_DialogPassword::frm_DialogPassword() : DialogForm(kPasswordDesign) {}

// The accessors look a control up by the name given in kPasswordDesign; a rename there has to be
// repeated here and in connectControl, and the template type has to match the control's class.
kavrin::ctl_StatusBar& frm_DialogPassword::ctl_StatusBar1() { return control<kavrin::ctl_StatusBar>("ctl_StatusBar1"); }
kavrin::ctl_Pannel& frm_DialogPassword::pan_Holder() { return control<kavrin::ctl_Pannel>("pan_Holder"); }
forms::Image& frm_DialogPassword::img_Icon() { return control<forms::Image>("img_Icon"); }
forms::Label& frm_DialogPassword::lab_Description() { return control<forms::Label>("lab_Description"); }
forms::TextBox& frm_DialogPassword::txt_Old() { return control<forms::TextBox>("txt_Old"); }
forms::TextBox& frm_DialogPassword::txt_New() { return control<forms::TextBox>("txt_New"); }
forms::TextBox& frm_DialogPassword::txt_Retype() { return control<forms::TextBox>("txt_Retype"); }
kavrin::ctl_CmdBar& frm_DialogPassword::ctl_Sidebar() { return control<kavrin::ctl_CmdBar>("ctl_Sidebar"); }

void frm_DialogPassword::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "ctl_Sidebar") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
      handle(bar->ClickButton, [this](std::string& pButton) { sidebarClick(pButton); });
  } else if (name == "txt_New") {
    if (auto* t = dynamic_cast<forms::TextBox*>(&pControl))
      handle(t->GotFocus, [t] { mdl_CoreDevWrapper::hTextBox()->SELECTALL(t->self()); });
  }
}

void frm_DialogPassword::Form_Load() {
  const Ref<stavik::cls_ConnectDialog> d = CONNECT()->DIALOG();
  steps({
      // The design the description cannot carry: the panel's face, the sidebar's buttons, the
      // built-in icon.
      [&] {
        pan_Holder().letTEXT("");
        pan_Holder().letBackColor(kPasswordWhite);
      },
      [&] { ctl_StatusBar1().letTEXT(""); },
      [&] { sidebarButtons(ctl_Sidebar()); },
      [&] { img_Icon().setPicture(hCheckMarkPicture()); },
      // 1. The caption.
      [&] { setCaption(d->TITLE); },
      // 2. The icon rule; without an icon the prompt takes the icon's place.
      [&] {
        forms::Image& img = img_Icon();
        // The check mark was put in by an earlier step, so hShowIcon works on an image that
        // already has a picture. The early return leaves the prompt where the design put it, right
        // of the icon.
        if (mdl_DialogIcon::hIconSource(*d) != mdl_DialogIcon::IconSource::None) {
          mdl_DialogIcon::hShowIcon(img, *d);
          return;
        }
        img.setVisible(false);
        lab_Description().setLeft(img.Left());
        lab_Description().setWidth(pan_Holder().Width() - 2 * img.Left());
      },
      // 3. No current password: nothing to type in the old field.
      [&] {
        // An empty TEXT.DEFAULT disables the field, which therefore stays empty, and the
        // comparison in sidebarClick then passes as empty against empty.
        const bool none = CONNECT()->TEXT()->DEFAULT.empty();
        txt_Old().setEnabled(!none);
        txt_Old().setBackColor(none ? BackColor() : txt_New().BackColor());
      },
      // 4. The prompt.
      [&] { lab_Description().setCaption(CONNECT()->TEXT()->TEXT); },
  });
}

// Runs the checks in a fixed order and closes only at the end: a failing check returns before
// CHOICE is written or the form unloaded, so the user can try again in the same window.
void frm_DialogPassword::sidebarClick(const std::string& pButton) {
  const Ref<stavik::cls_ConnectDialog> d = CONNECT()->DIALOG();
  if (isCommand(pButton, "OK")) {
    // With "Abc" in DEFAULT, a typed "abc" fails. Just this field is emptied; the new password and
    // its repetition stay, so that they need not be typed again.
    if (txt_Old().Text() != CONNECT()->TEXT()->DEFAULT) {
      mdl_CoreDevWrapper::hDialog()->ERRMSG("Sie haben nicht das richtige, alte Kennwort eingegeben!", "");
      txt_Old().setText("");
      txt_Old().SetFocus();
      return;
    }
    if (txt_New().Text() != txt_Retype().Text()) {
      // The literal is split after the escape because a hex escape takes in every hex digit that
      // follows: the b and e of "berein" would otherwise become part of the character code.
      mdl_CoreDevWrapper::hDialog()->ERRMSG("Kennwort und Kennwortwiederholung stimmen nicht \xFC" "berein!", "");
      // A mismatch does not show which of the two was mistyped, so both go, while the accepted old
      // password stays in its field.
      txt_New().setText("");
      txt_Retype().setText("");
      txt_New().SetFocus();
      return;
    }
    // Taken before the unload below, while the text box still holds the text. Two empty fields
    // pass the comparison, so ENTERED may become empty, and a caller has to go by CHOICE to tell
    // that from an abort.
    CONNECT()->TEXT()->ENTERED = txt_New().Text();
    d->CHOICE = kPasswordChoiceOK;
  } else if (isCommand(pButton, "ABORT")) {
    d->CHOICE = kPasswordChoiceAbort;
  } else if (isCommand(pButton, "HELP")) {
    d->CHOICE = kPasswordChoiceHelp;
  } else {
    return;
  }
  unloadForm(forms::vbFormCode);
}

}  // namespace zrv::gorvan
