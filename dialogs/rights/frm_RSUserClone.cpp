/*
 * Completes a person's account in one small window: log-on name, optional new password and the
 * person's name fields. Loading goes through the base's account start and the shared person-field
 * loader; OK checks the two password entries, then writes the password and the person fields into
 * vUser and ends the window. The check comes before the first write, so a rejected OK leaves the
 * account as it was. The form needs vUser set before it loads, since both roads go straight
 * through it.
 */
#include "dialogs/rights/frm_RSUserClone.h"

#include "classlib/rights/cls_RSUser.h"
#include "classlib/ui/cls_Dialog.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/rights/frm_RSUserRename.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// The rows stand in a frame, so their places are twips of the frame.
constexpr const char* kUserCloneDesign =
    "ZRVFORM 2\n"
    "Begin Form frm_RSUserClone\n"
    "  Caption = \"Benutzer neu anlegen\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 6300\n"
    "  Height = 3330\n"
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
    "    Height = 2250\n"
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
    "    Begin Label Label2\n"
    "      Left = 120\n"
    "      Top = 450\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Kennwort:\"\n"
    "    End\n"
    "    Begin TextBox txt_PW1\n"
    "      Left = 1560\n"
    "      Top = 390\n"
    "      Width = 2895\n"
    "      Height = 285\n"
    "      PasswordChar = \"h\"\n"
    "      Font = font(\"Marlett\", 9, 400, False, False, False, 2)\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin Label Label3\n"
    "      Left = 120\n"
    "      Top = 750\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Wiederholen:\"\n"
    "    End\n"
    "    Begin TextBox txt_PW2\n"
    "      Left = 1560\n"
    "      Top = 690\n"
    "      Width = 2895\n"
    "      Height = 285\n"
    "      PasswordChar = \"h\"\n"
    "      Font = font(\"Marlett\", 9, 400, False, False, False, 2)\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator1\n"
    "      Left = 120\n"
    "      Top = 1035\n"
    "      Width = 4335\n"
    "      Height = 30\n"
    "    End\n"
    "    Begin Label Label4\n"
    "      Left = 120\n"
    "      Top = 1200\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Anrede, Titel:\"\n"
    "    End\n"
    "    Begin ComboBox txt_Address\n"
    "      Left = 1560\n"
    "      Top = 1140\n"
    "      Width = 1335\n"
    "      Height = 315\n"
    "      List = list(\"Herrn\", \"Frau\")\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin TextBox txt_Title\n"
    "      Left = 2955\n"
    "      Top = 1140\n"
    "      Width = 1500\n"
    "      Height = 285\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin Label Label5\n"
    "      Left = 120\n"
    "      Top = 1530\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Nachname:\"\n"
    "    End\n"
    "    Begin TextBox txt_Lastname\n"
    "      Left = 1560\n"
    "      Top = 1470\n"
    "      Width = 2895\n"
    "      Height = 285\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin Label Label6\n"
    "      Left = 120\n"
    "      Top = 1830\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Vorname:\"\n"
    "    End\n"
    "    Begin TextBox txt_Firstname\n"
    "      Left = 1560\n"
    "      Top = 1770\n"
    "      Width = 2895\n"
    "      Height = 285\n"
    "      Text = \"\"\n"
    "    End\n"
    "  End\n"
    "End\n";

// Set during static initialisation, which makes the form known by name before a caller asks for
// it.
[[maybe_unused]] const bool kUserCloneRegistered =
    registerForm("frm_RSUserClone", [] { return ObjectRef(make<frm_RSUserClone>()); });

}  // namespace

ZRV_CLASS(frm_RSUserClone, "ZRV_Gorvan", ClassKind::NotCreatable, "") { AccountForm::declareAccountMembers(c); }

// In the design the password boxes pair the mask character h with the symbol font Marlett, so a
// glyph appears for each typed character. Changing the font alone would show rows of the letter h.
const char* frm_RSUserClone::design() { return kUserCloneDesign; }

frm_RSUserClone::frm_RSUserClone() : AccountForm(kUserCloneDesign) {}

// loadPersonFields and writePersonFields in okCommand are the two halves of one transfer; a box
// added to this window needs both, or its content is lost on OK.
void frm_RSUserClone::rightsLoad() {
  beginAccount();
  steps({[&] { windowChrome(); }});
  loadPersonFields(*this, *vUser_);
  // The stored password stays out of the boxes: they start empty.
  setTextOf("txt_PW1", "");
  setTextOf("txt_PW2", "");
}

void frm_RSUserClone::connectControl(forms::Control& pControl) {
  connectAccountControl(pControl, {"txt_Login", "txt_PW1", "txt_PW2", "txt_Title", "txt_Lastname", "txt_Firstname"});
}

// Both entries are trimmed before they are compared. Typing \" abc\" and \"abc\" is accepted and
// stores \"abc\"; \"abc\" and \"Abc\" is rejected, and so is \"abc\" with an empty repeat.
void frm_RSUserClone::okCommand() {
  const std::string first = trimBlanks(textOf("txt_PW1"));
  const std::string second = trimBlanks(textOf("txt_PW2"));
  // Two blank entries are equal, so they pass the comparison below; this flag is what tells them
  // apart from a real new password. With \"  \" and \"\" both trim to empty and the flag is true.
  const bool keepStored = first.empty() && second.empty();
  if (first != second) {
    // The literal is split after \\xFC because a hex escape takes in every hex digit that follows,
    // and the b of \"berein\" is one.
    mdl_CoreDevWrapper::hDialog()->ERRMSG("Die beiden Eingaben des Passworts stimmen nicht \xFC" "berein!", "");
    setTextOf("txt_PW1", "");
    setTextOf("txt_PW2", "");
    // Both boxes are empty by now, so the user starts over in the first one.
    steps({[&] { control<forms::TextBox>("txt_PW1").SetFocus(); }});
    return;
  }
  // From here on nothing can be refused: vOK is raised only after the entries agreed.
  vOK = true;
  // Without the flag, leaving both boxes empty would overwrite the stored password with an empty
  // one.
  if (!keepStored) vUser_->ACCOUNT()->PASSWORD = first;
  writePersonFields(*this, *vUser_);
  finish();
}

}  // namespace zrv::gorvan
