/*
 * Builds the small form that edits an account's log-on name and four personal fields, and supplies
 * the load and write helpers for those fields. The form is described by a text constant that
 * serves both the constructor and design(), and the code finds its controls by the names in that
 * text. On load, rightsLoad fills the controls from the account; nothing typed reaches the account
 * until okCommand copies the fields back. The caller must have set vUser before the load, since it
 * is dereferenced there.
 */
#include "dialogs/rights/frm_RSUserRename.h"

#include "classlib/rights/cls_RSUser.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// The rows stand in a frame, so their places are twips of the frame.
constexpr const char* kUserRenameDesign =
    "ZRVFORM 2\n"
    "Begin Form frm_RSUserRename\n"
    "  Caption = \"Benutzer umbenennen\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 6300\n"
    "  Height = 2655\n"
    "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n"
    "  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1\n"
    "    Align = 2\n"
    "    Height = 120\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n"
    "    Align = 4\n"
    "    Width = 1455\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_TitleBar lab_Title\n"
    "    Left = 120\n"
    "    Top = 60\n"
    "    Width = 4575\n"
    "    Height = 255\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame1\n"
    "    Left = 120\n"
    "    Top = 330\n"
    "    Width = 4575\n"
    "    Height = 1650\n"
    "    Begin Label Label1\n"
    "      Left = 120\n"
    "      Top = 150\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Login:\"\n"
    "    End\n"
    "    Begin TextBox txt_Login\n"
    "      Left = 1560\n"
    "      Top = 90\n"
    "      Width = 2895\n"
    "      Height = 285\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator1\n"
    "      Left = 120\n"
    "      Top = 435\n"
    "      Width = 4335\n"
    "      Height = 30\n"
    "    End\n"
    "    Begin Label Label4\n"
    "      Left = 120\n"
    "      Top = 600\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Anrede, Titel:\"\n"
    "    End\n"
    "    Begin ComboBox txt_Address\n"
    "      Left = 1560\n"
    "      Top = 540\n"
    "      Width = 1335\n"
    "      Height = 315\n"
    "      List = list(\"Herrn\", \"Frau\")\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin TextBox txt_Title\n"
    "      Left = 2955\n"
    "      Top = 540\n"
    "      Width = 1500\n"
    "      Height = 285\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin Label Label5\n"
    "      Left = 120\n"
    "      Top = 930\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Nachname:\"\n"
    "    End\n"
    "    Begin TextBox txt_Lastname\n"
    "      Left = 1560\n"
    "      Top = 870\n"
    "      Width = 2895\n"
    "      Height = 285\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin Label Label6\n"
    "      Left = 120\n"
    "      Top = 1230\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Vorname:\"\n"
    "    End\n"
    "    Begin TextBox txt_Firstname\n"
    "      Left = 1560\n"
    "      Top = 1170\n"
    "      Width = 2895\n"
    "      Height = 285\n"
    "      Text = \"\"\n"
    "    End\n"
    "  End\n"
    "End\n";

// The variable exists only so that its initialiser runs at program start and registers the form
// under its name; each call of the factory makes a new form.
[[maybe_unused]] const bool kUserRenameRegistered =
    registerForm("frm_RSUserRename", [] { return ObjectRef(make<frm_RSUserRename>()); });

}  // namespace

// The form passed in must own a control of each name used here, with the same type; a renamed
// control in the design has to be renamed here and in writePersonFields too.
void loadPersonFields(AccountForm& pForm, stavik::cls_RSUser& pUser) {
  DialogForm::steps({[&] {
                       auto& title = pForm.control<kavrin::ctl_TitleBar>("lab_Title");
                       title.letTEXT("Wichtigste Eigenschaften");
                       title.letPICTUREICON("Ico\\20\\Computer\\Folders\\user.ico");
                     }});
  pForm.control<forms::TextBox>("txt_Login").setText(pUser.ACCOUNT()->NAME());
  auto info = pUser.INFO();
  pForm.control<forms::ComboBox>("txt_Address").setText(info->ADDRESS);
  pForm.control<forms::TextBox>("txt_Title").setText(info->TITLE);
  pForm.control<forms::TextBox>("txt_Lastname").setText(info->LASTNAME);
  pForm.control<forms::TextBox>("txt_Firstname").setText(info->FIRSTNAME);
}

// The mirror of loadPersonFields: a field added to one needs its line in the other, or it is shown
// without being stored, or stored without having been loaded.
void writePersonFields(AccountForm& pForm, stavik::cls_RSUser& pUser) {
  // The name goes through letNAME because the account normalises it, so " guest1 " is kept as
  // "GUEST1" and may differ from the text in the box.
  pUser.ACCOUNT()->letNAME(pForm.control<forms::TextBox>("txt_Login").Text());
  auto info = pUser.INFO();
  info->ADDRESS = pForm.control<forms::ComboBox>("txt_Address").Text();
  info->TITLE = pForm.control<forms::TextBox>("txt_Title").Text();
  info->LASTNAME = pForm.control<forms::TextBox>("txt_Lastname").Text();
  info->FIRSTNAME = pForm.control<forms::TextBox>("txt_Firstname").Text();
}

ZRV_CLASS(frm_RSUserRename, "ZRV_Gorvan", ClassKind::NotCreatable, "") { AccountForm::declareAccountMembers(c); }

const char* frm_RSUserRename::design() { return kUserRenameDesign; }

// The same constant that design() returns, so the text handed out and the form built cannot drift
// apart.
frm_RSUserRename::frm_RSUserRename() : AccountForm(kUserRenameDesign) {}

void frm_RSUserRename::rightsLoad() {
  beginAccount();
  steps({[&] { windowChrome(); }});
  loadPersonFields(*this, *vUser_);
}

void frm_RSUserRename::connectControl(forms::Control& pControl) {
  // These are the form's four text boxes; the combo box txt_Address is not among them. The names
  // must match the design.
  connectAccountControl(pControl, {"txt_Login", "txt_Title", "txt_Lastname", "txt_Firstname"});
}

void frm_RSUserRename::okCommand() {
  vOK = true;
  // The flag and the fields are both set before finish, so the caller that reads vOK afterwards
  // finds the account already changed.
  writePersonFields(*this, *vUser_);
  finish();
}

}  // namespace zrv::gorvan
