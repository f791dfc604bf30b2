/*
 * Edits a person's whole account on four tab pages: account, general information, business contact
 * and private contact. Load copies the account, its INFO object and the two contact blocks into
 * the boxes; OK copies them back, and both directions run over the same two field tables, so they
 * cannot drift apart. Tab changes go through tabChange, which sets title, icon and focus from a
 * table with one row per page. Validity, log-on times and the password are changed through buttons
 * that work on the account right away and are not part of what OK writes. vUser must be set before
 * load.
 */
#include "dialogs/rights/frm_RSUserProperties.h"

#include "classlib/rights/cls_RSUser.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TabbedDialog.h"

namespace zrv::gorvan {

namespace {

// The pages' controls are placed in twips of their page.
constexpr const char* kUserPropertiesDesign =
    "ZRVFORM 2\n"
    "Begin Form frm_RSUserProperties\n"
    "  Caption = \"Benutzer berarbeiten\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 6555\n"
    "  Height = 4320\n"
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
    "    Height = 3315\n"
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
    "      Begin Label Label5\n"
    "        Left = 120\n"
    "        Top = 1170\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Zugang sperren:\"\n"
    "      End\n"
    "      Begin CheckBox opt_Blocked\n"
    "        Left = 1560\n"
    "        Top = 1140\n"
    "        Width = 255\n"
    "        Height = 255\n"
    "        Caption = \"\"\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator8\n"
    "        Left = 120\n"
    "        Top = 1470\n"
    "        Width = 4335\n"
    "        Height = 30\n"
    "      End\n"
    "      Begin Label Label29\n"
    "        Left = 120\n"
    "        Top = 1560\n"
    "        Width = 1425\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Weitere Optionen:\"\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_Valid\n"
    "        Left = 1560\n"
    "        Top = 1560\n"
    "        Width = 975\n"
    "        Height = 255\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_Times\n"
    "        Left = 1560\n"
    "        Top = 1815\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_Password\n"
    "        Left = 1560\n"
    "        Top = 2070\n"
    "        Width = 1575\n"
    "        Height = 255\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_Rights\n"
    "        Left = 1560\n"
    "        Top = 2325\n"
    "        Width = 600\n"
    "        Height = 255\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_TRights\n"
    "        Left = 2160\n"
    "        Top = 2325\n"
    "        Width = 735\n"
    "        Height = 255\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_Settings\n"
    "        Left = 1560\n"
    "        Top = 2580\n"
    "        Width = 1095\n"
    "        Height = 255\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_TSettings\n"
    "        Left = 2700\n"
    "        Top = 2580\n"
    "        Width = 735\n"
    "        Height = 255\n"
    "      End\n"
    "    End\n"
    "    Begin TabDlg.TabPage pag_Info\n"
    "      Caption = \"&Informationen\"\n"
    "      Begin Label Label20\n"
    "        Left = 120\n"
    "        Top = 180\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Anrede, Titel:\"\n"
    "      End\n"
    "      Begin ComboBox txt_Address\n"
    "        Left = 1560\n"
    "        Top = 120\n"
    "        Width = 1335\n"
    "        Height = 315\n"
    "        List = list(\"Herrn\", \"Frau\")\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin TextBox txt_Title\n"
    "        Left = 2955\n"
    "        Top = 120\n"
    "        Width = 1500\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label Label21\n"
    "        Left = 120\n"
    "        Top = 495\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Nachname:\"\n"
    "      End\n"
    "      Begin TextBox txt_Lastname\n"
    "        Left = 1560\n"
    "        Top = 435\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label Label22\n"
    "        Left = 120\n"
    "        Top = 810\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Vorname:\"\n"
    "      End\n"
    "      Begin TextBox txt_Firstname\n"
    "        Left = 1560\n"
    "        Top = 750\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label Label23\n"
    "        Left = 120\n"
    "        Top = 1125\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Initialen, Zeichen:\"\n"
    "      End\n"
    "      Begin TextBox txt_Initials\n"
    "        Left = 1560\n"
    "        Top = 1065\n"
    "        Width = 1335\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin TextBox txt_Sign\n"
    "        Left = 2955\n"
    "        Top = 1065\n"
    "        Width = 1500\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label Label24\n"
    "        Left = 120\n"
    "        Top = 1440\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Position:\"\n"
    "      End\n"
    "      Begin TextBox txt_Position\n"
    "        Left = 1560\n"
    "        Top = 1380\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator1\n"
    "        Left = 120\n"
    "        Top = 1725\n"
    "        Width = 4335\n"
    "        Height = 30\n"
    "      End\n"
    "      Begin Label Label26\n"
    "        Left = 120\n"
    "        Top = 1875\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Geburtstag:\"\n"
    "      End\n"
    "      Begin MSComCtl2.DTPicker dat_Birthday\n"
    "        Left = 1560\n"
    "        Top = 1815\n"
    "        Width = 2895\n"
    "        Height = 315\n"
    "        Format = 1\n"
    "      End\n"
    "      Begin Label Label27\n"
    "        Left = 120\n"
    "        Top = 2220\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Zitat:\"\n"
    "      End\n"
    "      Begin TextBox txt_Quote\n"
    "        Left = 1560\n"
    "        Top = 2160\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator2\n"
    "        Left = 120\n"
    "        Top = 2505\n"
    "        Width = 4335\n"
    "        Height = 30\n"
    "      End\n"
    "    End\n"
    "    Begin TabDlg.TabPage pag_Business\n"
    "      Caption = \"&Gesch\xE4" "ftlich\"\n"
    "      Begin Label lab_Street(0)\n"
    "        Left = 120\n"
    "        Top = 180\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Stra\xDF" "e:\"\n"
    "      End\n"
    "      Begin TextBox txt_Street(0)\n"
    "        Left = 1560\n"
    "        Top = 120\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label lab_PostCode(0)\n"
    "        Left = 120\n"
    "        Top = 480\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"PLZ, Ort:\"\n"
    "      End\n"
    "      Begin TextBox txt_PostCode(0)\n"
    "        Left = 1560\n"
    "        Top = 420\n"
    "        Width = 855\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin TextBox txt_City(0)\n"
    "        Left = 2475\n"
    "        Top = 420\n"
    "        Width = 1980\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label lab_Country(0)\n"
    "        Left = 120\n"
    "        Top = 780\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Land:\"\n"
    "      End\n"
    "      Begin TextBox txt_Country(0)\n"
    "        Left = 1560\n"
    "        Top = 720\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator11\n"
    "        Left = 120\n"
    "        Top = 1050\n"
    "        Width = 4335\n"
    "        Height = 30\n"
    "      End\n"
    "      Begin Label lab_Mobile(0)\n"
    "        Left = 120\n"
    "        Top = 1200\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Mobiltelefon:\"\n"
    "      End\n"
    "      Begin TextBox txt_Mobile(0)\n"
    "        Left = 1560\n"
    "        Top = 1140\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label lab_Phone(0)\n"
    "        Left = 120\n"
    "        Top = 1500\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Telefonnummer:\"\n"
    "      End\n"
    "      Begin TextBox txt_Phone(0)\n"
    "        Left = 1560\n"
    "        Top = 1440\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label lab_Fax(0)\n"
    "        Left = 120\n"
    "        Top = 1800\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Faxnummer:\"\n"
    "      End\n"
    "      Begin TextBox txt_Fax(0)\n"
    "        Left = 1560\n"
    "        Top = 1740\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator12\n"
    "        Left = 120\n"
    "        Top = 2070\n"
    "        Width = 4335\n"
    "        Height = 30\n"
    "      End\n"
    "      Begin Label lab_eMail(0)\n"
    "        Left = 120\n"
    "        Top = 2220\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"eMail:\"\n"
    "      End\n"
    "      Begin TextBox txt_eMail(0)\n"
    "        Left = 1560\n"
    "        Top = 2160\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label lab_Homepage(0)\n"
    "        Left = 120\n"
    "        Top = 2520\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Homepage:\"\n"
    "      End\n"
    "      Begin TextBox txt_Homepage(0)\n"
    "        Left = 1560\n"
    "        Top = 2460\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "    End\n"
    "    Begin TabDlg.TabPage pag_Private\n"
    "      Caption = \"&Privat\"\n"
    "      Begin Label lab_Street(1)\n"
    "        Left = 120\n"
    "        Top = 180\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Stra\xDF" "e:\"\n"
    "      End\n"
    "      Begin TextBox txt_Street(1)\n"
    "        Left = 1560\n"
    "        Top = 120\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label lab_PostCode(1)\n"
    "        Left = 120\n"
    "        Top = 480\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"PLZ, Ort:\"\n"
    "      End\n"
    "      Begin TextBox txt_PostCode(1)\n"
    "        Left = 1560\n"
    "        Top = 420\n"
    "        Width = 855\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin TextBox txt_City(1)\n"
    "        Left = 2475\n"
    "        Top = 420\n"
    "        Width = 1980\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label lab_Country(1)\n"
    "        Left = 120\n"
    "        Top = 780\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Land:\"\n"
    "      End\n"
    "      Begin TextBox txt_Country(1)\n"
    "        Left = 1560\n"
    "        Top = 720\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator21\n"
    "        Left = 120\n"
    "        Top = 1050\n"
    "        Width = 4335\n"
    "        Height = 30\n"
    "      End\n"
    "      Begin Label lab_Mobile(1)\n"
    "        Left = 120\n"
    "        Top = 1200\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Mobiltelefon:\"\n"
    "      End\n"
    "      Begin TextBox txt_Mobile(1)\n"
    "        Left = 1560\n"
    "        Top = 1140\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label lab_Phone(1)\n"
    "        Left = 120\n"
    "        Top = 1500\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Telefonnummer:\"\n"
    "      End\n"
    "      Begin TextBox txt_Phone(1)\n"
    "        Left = 1560\n"
    "        Top = 1440\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label lab_Fax(1)\n"
    "        Left = 120\n"
    "        Top = 1800\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Faxnummer:\"\n"
    "      End\n"
    "      Begin TextBox txt_Fax(1)\n"
    "        Left = 1560\n"
    "        Top = 1740\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator22\n"
    "        Left = 120\n"
    "        Top = 2070\n"
    "        Width = 4335\n"
    "        Height = 30\n"
    "      End\n"
    "      Begin Label lab_eMail(1)\n"
    "        Left = 120\n"
    "        Top = 2220\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"eMail:\"\n"
    "      End\n"
    "      Begin TextBox txt_eMail(1)\n"
    "        Left = 1560\n"
    "        Top = 2160\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label lab_Homepage(1)\n"
    "        Left = 120\n"
    "        Top = 2520\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Homepage:\"\n"
    "      End\n"
    "      Begin TextBox txt_Homepage(1)\n"
    "        Left = 1560\n"
    "        Top = 2460\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "    End\n"
    "  End\n"
    "End\n";

// Registers the form during static initialisation, so it can be made by name; the constant itself
// is never read.
[[maybe_unused]] const bool kUserPropertiesRegistered =
    registerForm("frm_RSUserProperties", [] { return ObjectRef(make<frm_RSUserProperties>()); });

// What the window shows for one page: the title bar's text and icon, and the box that gets the
// focus when the page is chosen.
struct UserTab {
  const char* title;
  const char* icon;
  const char* focus;
  // Index within a control array, or -1 for a box that stands alone. The two contact pages use the
  // same box names, so only the index tells them apart.
  int16_t focusIndex;
};
// One row per page in the order of the pages in the design, because tabChange uses the page number
// as the index. Page 2 is the business page and focuses txt_Street(0); page 3 is the private one
// and focuses txt_Street(1).
constexpr UserTab kUserTabs[] = {
    {"Benutzerkonto", "Ico\\20\\Computer\\Signs\\Options.ico", "txt_Login", -1},
    {"Allgemeine Informationen", "Ico\\20\\Computer\\Signs\\Tip.ico", "txt_Address", -1},
    {"Gesch\xE4" "ftliche Kontaktinformationen", "Ico\\20\\Communication\\Handshake.ico", "txt_Street", 0},
    {"Private Kontaktinformationen", "Ico\\20\\Communication\\Handshake.ico", "txt_Street", 1},
};

// The contact fields with the part of a contact block each holds.
struct ContactField {
  // Name without the index: one row serves both txt_Street(0) and txt_Street(1), and the caller
  // adds the index of the block.
  const char* box;
  // Pointer to member, so the same row can read or write that field in either contact block.
  std::string stavik::cls_RSUserInfoContact::*field;
};
// Drives load and OK alike. A new contact field needs one row here and a box with index 0 and 1 in
// the design; its name also belongs in the list in connectControl. The nine rows cover eighteen
// boxes.
const ContactField kContactFields[] = {
    {"txt_Street", &stavik::cls_RSUserInfoContact::STREET},   {"txt_PostCode", &stavik::cls_RSUserInfoContact::ZIPCODE},
    {"txt_City", &stavik::cls_RSUserInfoContact::CITY},       {"txt_Country", &stavik::cls_RSUserInfoContact::COUNTRY},
    {"txt_Mobile", &stavik::cls_RSUserInfoContact::MOBILE},   {"txt_Phone", &stavik::cls_RSUserInfoContact::PHONE},
    {"txt_Fax", &stavik::cls_RSUserInfoContact::FAX},         {"txt_eMail", &stavik::cls_RSUserInfoContact::EMAIL},
    {"txt_Homepage", &stavik::cls_RSUserInfoContact::HOMEPAGE},
};

// The same pairing for the general page, where each box exists once and needs no index.
struct InfoField {
  const char* box;
  // Only std::string members fit this type, which is why the birthday is not in the table and is
  // moved separately through the date picker.
  std::string stavik::cls_RSUserInfo::*field;
};
// Rows are independent of each other, so their order carries no meaning; each must name a box in
// the design, as both load and OK look it up.
const InfoField kInfoFields[] = {
    {"txt_Address", &stavik::cls_RSUserInfo::ADDRESS},   {"txt_Title", &stavik::cls_RSUserInfo::TITLE},
    {"txt_Lastname", &stavik::cls_RSUserInfo::LASTNAME}, {"txt_Firstname", &stavik::cls_RSUserInfo::FIRSTNAME},
    {"txt_Initials", &stavik::cls_RSUserInfo::INITIALS}, {"txt_Sign", &stavik::cls_RSUserInfo::SIGN},
    {"txt_Position", &stavik::cls_RSUserInfo::POSITION}, {"txt_Quote", &stavik::cls_RSUserInfo::QUOTE},
};

// Shared by both password prompts, so that they look like one sequence.
constexpr const char* kKeyIcon = "Ico\\32\\Abstract\\Security\\Key - gold.ico";

}  // namespace

ZRV_CLASS(frm_RSUserProperties, "ZRV_Gorvan", ClassKind::NotCreatable, "") { AccountForm::declareAccountMembers(c); }

// The contact pages repeat the same box names with index 0 on the business page and 1 on the
// private page. The code depends on these numbers: swapping them would store business data as
// private.
const char* frm_RSUserProperties::design() { return kUserPropertiesDesign; }

frm_RSUserProperties::frm_RSUserProperties() : AccountForm(kUserPropertiesDesign) {}

// Fills the window from the account. The first page is set up before any data is read, then the
// base starts the account, and last the boxes are filled page by page in the order account,
// general, contacts.
void frm_RSUserProperties::rightsLoad() {
  // The account is reached through vUser_ all the way down, so a caller that did not set it gets a
  // clear error at once and not a failure in the middle of filling.
  if (!vUser_) raise(err::ObjectNotSet, "vUser");
  steps({[&] { control<forms::SSTab>("tab_Register").setTab(0); }});
  // Called directly so that the title and icon are right from the start, whether or not setTab
  // raises a click event. The window is normally not yet visible here, so the focus part is
  // skipped.
  tabChange(0);
  beginAccount();
  steps({[&] { windowChrome(); }});
  // These captions are set at run time because the design gives the buttons only a place and a
  // size. Each \"(effektiv)\" button stands right of its partner: but_Rights starts at 1560 and is
  // 600 wide, so but_TRights begins at 2160. A longer caption for but_Rights would run into it
  // unless both are moved.
  setupLinkButtons({{"but_Valid", "&G\xFCltigkeit"},
                    {"but_Times", "Anmeldezeiten"},
                    {"but_Password", "Kennwort \xE4ndern"},
                    {"but_Rights", "&Rechte"},
                    {"but_TRights", "(effektiv)"},
                    {"but_Settings", "Einstellungen"},
                    {"but_TSettings", "(effektiv)"}});
  auto account = vUser_->ACCOUNT();
  setTextOf("txt_Login", account->NAME());
  setTextOf("txt_Comment", account->COMMENT);
  // The box works with numbers, not a bool: 1 is ticked, 0 is clear. okCommand reads it back with
  // the same meaning.
  control<forms::CheckBox>("opt_Blocked").setValue(account->BLOCK ? 1 : 0);
  // Fills the symbol choice with the user pictures; chosenSymbol in okCommand reads the result, so
  // the list must be filled before OK can run.
  fillSymbols(rightsResources()->img_Users());
  auto info = vUser_->INFO();
  // Reads as (*info).*(f.field): the dot binds tighter than the pointer-to-member operator. The
  // reference is dereferenced first because the operator needs the object itself.
  for (const InfoField& f : kInfoFields) setTextOf(f.box, (*info).*f.field);
  control<forms::DTPicker>("dat_Birthday").setValue(Variant(info->BIRTHDAY));
  // The position in this array is the box index in the design: 0 is business, 1 is private.
  // okCommand builds the same array in the same order, and the two must stay alike.
  const Ref<stavik::cls_RSUserInfoContact> blocks[] = {info->BUSINESSCONTACT(), info->PRIVATECONTACT()};
  // Block by block, all nine fields: with i = 1, the row for txt_City puts the private block's
  // CITY into txt_City(1).
  for (int16_t i = 0; i < 2; ++i)
    for (const ContactField& f : kContactFields) setTextOf(f.box, (*blocks[i]).*f.field, i);
}

// Dresses the window for a page. It is called once at load and again on each tab click, and it
// touches no account data, so switching pages neither saves nor loses what was typed.
void frm_RSUserProperties::tabChange(int32_t pTab) {
  // The bound 3 is the last row of kUserTabs. A number outside 0 to 3 leaves title and focus as
  // they are; a fifth page needs a new row and a higher bound together.
  if (pTab < 0 || pTab > 3) return;
  const UserTab& t = kUserTabs[pTab];
  // Title and focus are separate steps, the title first. The focus lookup passes the index along,
  // so for page 3 it asks for txt_Street with index 1.
  steps({[&] {
           auto& title = control<kavrin::ctl_TitleBar>("lab_Title");
           title.letTEXT(t.title);
           title.letPICTUREICON(t.icon);
         },
         [&] {
           // The focus waits until the window is shown.
           if (Visible()) control<forms::Control>(t.focus, t.focusIndex).SetFocus();
         }});
}

// Wires one control. The base gets the first chance, and what it reports as handled needs nothing
// more here; the rest is matched by name or type.
void frm_RSUserProperties::connectControl(forms::Control& pControl) {
  // The text boxes and the salutation combo, nineteen names in all. An array name stands for both
  // of its boxes, so txt_Street appears only once although the design has two.
  if (connectAccountControl(pControl, {"txt_Login", "txt_Comment", "txt_Address", "txt_Title", "txt_Lastname",
                                       "txt_Firstname", "txt_Initials", "txt_Sign", "txt_Position", "txt_Quote",
                                       "txt_Street", "txt_PostCode", "txt_City", "txt_Country", "txt_Mobile",
                                       "txt_Phone", "txt_Fax", "txt_eMail", "txt_Homepage"}))
    return;
  // From here on only controls that the base did not take: the tab control and the buttons
  // particular to this window.
  const std::string& name = pControl.Name();
  if (name == "tab_Register") {
    // The number that comes with the event is ignored; the page is read from the control itself
    // when the click arrives. The cast leaves a control of another type under this name unwired.
    if (auto* tabs = dynamic_cast<forms::SSTab*>(&pControl))
      handle(tabs->TabClick, [this, tabs](int16_t) { tabChange(tabs->Tab()); });
  } else if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl)) {
    // Validity and log-on times open the editors of the account's own objects, and okCommand
    // writes neither, so their changes do not wait for OK. A button with a name not listed here
    // gets no handler from this method.
    if (name == "but_Valid") handle(b->Clicked, [this] { vUser_->ACCOUNT()->VALID()->EDIT(); });
    else if (name == "but_Times") handle(b->Clicked, [this] { vUser_->ACCOUNT()->TIMES()->EDIT(); });
    else if (name == "but_Password") handle(b->Clicked, [this] { changePassword(); });
  }
}

// Asks for the new password twice and stores it only if the trimmed entries are equal. A typed \"
// abc\" followed by \"abc\" stores \"abc\"; letter case counts. The window's other fields are not
// involved.
void frm_RSUserProperties::changePassword() {
  auto dialog = mdl_CoreDevWrapper::hDialog();
  // Trimming comes before the test for empty, so an entry of blanks alone counts as nothing typed.
  // An empty password can therefore not be set this way.
  const std::string first = trimBlanks(
      dialog->PASSWORD("Geben Sie das gew\xFCnschte neue Passwort ein:", "Passwort \xE4ndern", "", Variant(kKeyIcon)));
  // Nothing typed, or the prompt cancelled: no change and nothing to say.
  if (first.empty()) return;
  // Only asked when the first entry has content. Cancelling here gives no usable repeat either.
  const std::string second = trimBlanks(
      dialog->PASSWORD("Bitte wiederholen Sie jetzt das neue Passwort:", "Passwort wiederholen", "", Variant(kKeyIcon)));
  // The first entry is known to be non-empty, so an empty repeat always lands here: the user is
  // told that nothing changed, unlike the silent return after an empty first prompt.
  if (first != second) {
    // The literal is broken after \\xFC since the next letter, b, would otherwise be read as part
    // of the hex escape.
    dialog->ERRMSG("Die beiden Eingaben stimmen nicht \xFC" "berein. Das Passwort wurde nicht ge\xE4ndert!", "");
    return;
  }
  // Takes effect on the account immediately; okCommand does not write the password again.
  vUser_->ACCOUNT()->PASSWORD = first;
  dialog->DONE("Das Passwort wurde ge\xE4ndert", "");
}

// The reverse of rightsLoad: each box that load filled is read back into the same place, whichever
// page is in front. A field added to one of the two methods outside the tables has to be added to
// the other as well.
void frm_RSUserProperties::okCommand() {
  vOK = true;
  auto account = vUser_->ACCOUNT();
  // The name goes through a setter, while the comment, lock and symbol below are assigned as plain
  // members.
  account->letNAME(textOf("txt_Login"));
  account->COMMENT = textOf("txt_Comment");
  // Compared with 1 and not just tested for non-zero: a check box can also hold 2 for its greyed
  // state, and that would count as not blocked.
  account->BLOCK = control<forms::CheckBox>("opt_Blocked").Value() == 1;
  // Counterpart of fillSymbols at load: the base translates the chosen picture back into the value
  // to store.
  account->SYMBOL = chosenSymbol();
  auto info = vUser_->INFO();
  // Same table as at load, now with the member on the left: the row for txt_Sign puts that box's
  // text into SIGN.
  for (const InfoField& f : kInfoFields) (*info).*f.field = textOf(f.box);
  // The picker hands out a Variant, so the value is converted to a date; load wraps BIRTHDAY the
  // other way round.
  info->BIRTHDAY = control<forms::DTPicker>("dat_Birthday").Value().toDate();
  // Must list the blocks in the same order as rightsLoad, since i is again both the block and the
  // box index.
  const Ref<stavik::cls_RSUserInfoContact> blocks[] = {info->BUSINESSCONTACT(), info->PRIVATECONTACT()};
  for (int16_t i = 0; i < 2; ++i)
    for (const ContactField& f : kContactFields) (*blocks[i]).*f.field = textOf(f.box, i);
  // Comes after the last field is written and before the window ends, so that whatever it
  // recomputes sees the new values.
  recomputeIfEdited();
  finish();
}

}  // namespace zrv::gorvan
