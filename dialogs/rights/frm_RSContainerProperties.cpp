/*
 * Lets one container's name, description and symbol be edited in place. Loading takes the backup
 * first and then copies the container's values into the controls, and nothing flows back until
 * okCommand reads the controls again. The base's closing mark decides what happens at the unload:
 * after OK the edits stay, on the abort road abortResult restores the backup. The container must
 * be set before the window loads.
 */
#include "dialogs/rights/frm_RSContainerProperties.h"

#include "classlib/rights/cls_RSContainer.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "classlib/ui/cls_ControlTools.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/forms/ImageCombo.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// The rows stand in a frame, so their places are twips of the frame.
constexpr const char* kContainerPropertiesDesign =
    "ZRVFORM 1\n"
    "Begin Form frm_RSContainerProperties\n"
    "  Caption = \"Container bearbeiten\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 6240\n"
    "  Height = 2175\n"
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
    "    Height = 1095\n"
    "    Begin Label Label1\n"
    "      Left = 120\n"
    "      Top = 150\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Containername:\"\n"
    "    End\n"
    "    Begin TextBox txt_Name\n"
    "      Left = 1560\n"
    "      Top = 90\n"
    "      Width = 2895\n"
    "      Height = 285\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin Label Label2\n"
    "      Left = 120\n"
    "      Top = 480\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Beschreibung:\"\n"
    "    End\n"
    "    Begin TextBox txt_Description\n"
    "      Left = 1560\n"
    "      Top = 420\n"
    "      Width = 2895\n"
    "      Height = 285\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin Label Label3\n"
    "      Left = 120\n"
    "      Top = 810\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Symbol:\"\n"
    "    End\n"
    "    Begin MSComctlLib.ImageCombo lst_Symbol\n"
    "      Left = 1560\n"
    "      Top = 750\n"
    "      Width = 675\n"
    "      Height = 330\n"
    "    End\n"
    "  End\n"
    "End\n";

// The constant exists for the sake of its initialiser, which enters the factory under the form's
// name while the program's static objects are set up; the factory makes a new window on each call.
[[maybe_unused]] const bool kContainerPropertiesRegistered = registerForm(
    "frm_RSContainerProperties", [] { return ObjectRef(make<frm_RSContainerProperties>()); });

}  // namespace

ZRV_CLASS(frm_RSContainerProperties, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_RSContainerProperties;
  declareDialogFormMembers(c);
  c.field("vOK", &C::vOK);
  c.propSet("vContainer", &C::vContainerObject, &C::setvContainer);
}

const char* frm_RSContainerProperties::design() { return kContainerPropertiesDesign; }

frm_RSContainerProperties::frm_RSContainerProperties() : RightsForm(kContainerPropertiesDesign) {}

ObjectRef frm_RSContainerProperties::vContainerObject() { return vContainer_; }

void frm_RSContainerProperties::setvContainer(const ObjectRef& pValue) {
  setMemberObject(vContainer_, pValue, "vContainer");
}

void frm_RSContainerProperties::rightsLoad() {
  // No empty container is made here; without one the load fails before the backup is taken or a
  // control is filled.
  if (!vContainer_) raise(err::ObjectNotSet, "vContainer");
  keepBackup(vContainer_);
  vOK = false;
  // Title and chrome are decoration, and a failing step is skipped; the three fills below stand
  // outside steps, so a failure there is not swallowed.
  steps({[&] {
           auto& title = control<kavrin::ctl_TitleBar>("lab_Title");
           title.letTEXT("Eigenschaften");
           title.letPICTUREICON("Ico\\20\\Computer\\Folders\\options.ico");
         },
         [&] { windowChrome(); }});
  // The current SYMBOL goes in with the images; okCommand reads the choice back as the key of the
  // selected entry.
  hFillSymbolCombo(control<forms::ImageCombo>("lst_Symbol"), rightsResources()->img_Containers(), vContainer_->SYMBOL);
  control<forms::TextBox>("txt_Name").setText(vContainer_->NAME);
  control<forms::TextBox>("txt_Description").setText(vContainer_->DESCRIPTION);
}

void frm_RSContainerProperties::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl)) connectCommands(*bar);
  } else if (name == "txt_Name" || name == "txt_Description") {
    // The handler runs after this call has returned, so it holds a copy of the pointer, which is
    // good only as long as the control lives. Selecting the whole text on focus lets typing
    // replace it.
    forms::Control* field = &pControl;
    handle(pControl.GotFocus, [field] {
      steps({[&] { mdl_CoreDevWrapper::hTextBox()->SELECTALL(field->self()); }});
    });
  }
}

// The values are written before finish unloads the window. If a read fails midway, vOK is still
// false and the closing mark unset, so closing the window copies the backup over the part already
// written.
void frm_RSContainerProperties::okCommand() {
  vContainer_->NAME = control<forms::TextBox>("txt_Name").Text();
  vContainer_->DESCRIPTION = control<forms::TextBox>("txt_Description").Text();
  auto chosen = std::dynamic_pointer_cast<forms::ComboItem>(control<forms::ImageCombo>("lst_Symbol").SelectedItem());
  // No selected entry gives an empty SYMBOL; the container tree hands hImageKey "folder" as the
  // fallback.
  vContainer_->SYMBOL = chosen ? chosen->Key() : std::string();
  vOK = true;
  finish();
}

void frm_RSContainerProperties::abortResult() {
  putBackBackup();
  vOK = false;
}

}  // namespace zrv::gorvan
