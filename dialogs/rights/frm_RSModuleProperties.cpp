/*
 * Edits the account of a service, module or system user, with one page for all three kinds.
 * rightsLoad fills the page from the user's account and uses the user's SORT to choose the caption
 * and to decide whether the login may be edited; okCommand applies the same rule when it writes
 * the fields back. The account handling shared with other forms, such as symbols, link buttons and
 * event wiring, comes from the base class AccountForm, which this class supplies with its control
 * names.
 */
#include "dialogs/rights/frm_RSModuleProperties.h"

#include "classlib/rights/cls_RSUser.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// The page's controls are placed in twips of the page.
constexpr const char* kModulePropertiesDesign =
    "ZRVFORM 1\n"
    "Begin Form frm_RSModuleProperties\n"
    "  Caption = \"Modul berarbeiten\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 6555\n"
    "  Height = 3810\n"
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
    "    Width = 4875\n"
    "    Height = 330\n"
    "  End\n"
    "  Begin TabDlg.SSTab tab_Register\n"
    "    Left = 120\n"
    "    Top = 435\n"
    "    Width = 4875\n"
    "    Height = 2805\n"
    "    Tab = 0\n"
    "    Begin TabDlg.TabPage pag_Account\n"
    "      Caption = \"&Konto\"\n"
    "      Begin Label Label25\n"
    "        Left = 120\n"
    "        Top = 180\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Login:\"\n"
    "      End\n"
    "      Begin TextBox txt_Login\n"
    "        Left = 1560\n"
    "        Top = 120\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label Label31\n"
    "        Left = 120\n"
    "        Top = 495\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Bemerkung:\"\n"
    "      End\n"
    "      Begin TextBox txt_Comment\n"
    "        Left = 1560\n"
    "        Top = 435\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label Label4\n"
    "        Left = 120\n"
    "        Top = 810\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Symbol:\"\n"
    "      End\n"
    "      Begin MSComctlLib.ImageCombo lst_Symbol\n"
    "        Left = 1560\n"
    "        Top = 750\n"
    "        Width = 675\n"
    "        Height = 330\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator8\n"
    "        Left = 120\n"
    "        Top = 1170\n"
    "        Width = 4335\n"
    "        Height = 30\n"
    "      End\n"
    "      Begin Label Label29\n"
    "        Left = 120\n"
    "        Top = 1290\n"
    "        Width = 1425\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Weitere Optionen:\"\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_Rights\n"
    "        Left = 1560\n"
    "        Top = 1290\n"
    "        Width = 600\n"
    "        Height = 255\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_TRights\n"
    "        Left = 2160\n"
    "        Top = 1290\n"
    "        Width = 735\n"
    "        Height = 255\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_Settings\n"
    "        Left = 1560\n"
    "        Top = 1545\n"
    "        Width = 1095\n"
    "        Height = 255\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_TSettings\n"
    "        Left = 2700\n"
    "        Top = 1545\n"
    "        Width = 735\n"
    "        Height = 255\n"
    "      End\n"
    "    End\n"
    "  End\n"
    "End\n";

// Static initialisation registers the form under its name; the lambda makes a new window per call,
// and the constant itself is never read.
[[maybe_unused]] const bool kModulePropertiesRegistered =
    registerForm("frm_RSModuleProperties", [] { return ObjectRef(make<frm_RSModuleProperties>()); });

}  // namespace

// Publishes only the members that AccountForm declares; the form adds none of its own.
ZRV_CLASS(frm_RSModuleProperties, "ZRV_Gorvan", ClassKind::NotCreatable, "") { AccountForm::declareAccountMembers(c); }

const char* frm_RSModuleProperties::design() { return kModulePropertiesDesign; }

frm_RSModuleProperties::frm_RSModuleProperties() : AccountForm(kModulePropertiesDesign) {}

// beginAccount comes first, before anything is read from vUser_. The boxes are filled from the
// account next, and the switch on SORT comes last to adjust caption and login box.
void frm_RSModuleProperties::rightsLoad() {
  beginAccount();
  steps({[&] {
           auto& title = control<kavrin::ctl_TitleBar>("lab_Title");
           title.letTEXT("Kontodaten");
           title.letPICTUREICON("Ico\\20\\Computer\\Signs\\Options.ico");
         },
         [&] { windowChrome(); }});
  // Each pair gives a control's name and its caption. The names must match the design text, where
  // each "(effektiv)" link stands to the right of the set it belongs to: but_TSettings at 2700,
  // just after but_Settings ends at 2655 (1560 + 1095).
  setupLinkButtons({{"but_Rights", "&Rechte"},
                    {"but_TRights", "(effektiv)"},
                    {"but_Settings", "Einstellungen"},
                    {"but_TSettings", "(effektiv)"}});
  auto account = vUser_->ACCOUNT();
  setTextOf("txt_Login", account->NAME());
  setTextOf("txt_Comment", account->COMMENT);
  // Offers the pictures of img_Special as symbols; okCommand later takes the pick from
  // chosenSymbol.
  fillSymbols(rightsResources()->img_Special());
  // A service gets "Dienst bearbeiten", a module "Modul bearbeiten". Any other sort falls to
  // default and keeps the caption of the design and an enabled login box.
  switch (vUser_->SORT) {
    case stavik::ID_UserSort_Service: setCaption("Dienst bearbeiten"); break;
    case stavik::ID_UserSort_Module: setCaption("Modul bearbeiten"); break;
    case stavik::ID_UserSort_System:
      setCaption("System bearbeiten");
      // Only the login is locked for the system user; its comment and symbol can still be changed
      // and are written by okCommand.
      control<forms::TextBox>("txt_Login").setEnabled(false);
      break;
    default: break;
  }
}

// The base class does the wiring; this form only names its text boxes. A text box added to the
// design has to be added to this list as well if it is to be treated like the other two.
void frm_RSModuleProperties::connectControl(forms::Control& pControl) {
  connectAccountControl(pControl, {"txt_Login", "txt_Comment"});
}

// Writes the page back to the account without checking the texts, so an empty login is passed on
// as typed for any sort but the system one.
void frm_RSModuleProperties::okCommand() {
  vOK = true;
  auto account = vUser_->ACCOUNT();
  // The system account keeps its name: the disabled box is no way to change it.
  if (vUser_->SORT != stavik::ID_UserSort_System) account->letNAME(textOf("txt_Login"));
  account->COMMENT = textOf("txt_Comment");
  account->SYMBOL = chosenSymbol();
  // Comes after the account has taken its new values and before the window is finished.
  recomputeIfEdited();
  finish();
}

}  // namespace zrv::gorvan
