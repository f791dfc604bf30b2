/*
 * Edits two texts of a group in a modal window. rightsLoad copies them from the group into the
 * boxes, and okCommand writes them back in one go, so the group stays as it was while the user
 * types. Members and rights are not touched here, which is why closing needs no recompute of
 * inherited rights.
 */
#include "dialogs/rights/frm_RSGroupRename.h"

#include "classlib/rights/cls_RSGroup.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "classlib/ui/cls_ControlTools.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// The rows stand in a frame, so their places are twips of the frame.
constexpr const char* kGroupRenameDesign =
    "ZRVFORM 1\n"
    "Begin Form frm_RSGroupRename\n"
    "  Caption = \"Gruppe umbenennen\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 7140\n"
    "  Height = 1905\n"
    "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n"
    "  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1\n"
    "    Align = 2\n"
    "    Height = 120\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n"
    "    Align = 4\n"
    "    Width = 1695\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_TitleBar ctl_TitleBar1\n"
    "    Left = 120\n"
    "    Top = 120\n"
    "    Width = 5175\n"
    "    Height = 330\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame1\n"
    "    Left = 120\n"
    "    Top = 420\n"
    "    Width = 5175\n"
    "    Height = 915\n"
    "    Begin Label Label1\n"
    "      Left = 120\n"
    "      Top = 180\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Name der Gruppe:\"\n"
    "    End\n"
    "    Begin TextBox txt_Name\n"
    "      Left = 1560\n"
    "      Top = 120\n"
    "      Width = 3495\n"
    "      Height = 285\n"
    "      Text = \"\"\n"
    "    End\n"
    "    Begin Label Label2\n"
    "      Left = 120\n"
    "      Top = 540\n"
    "      Width = 1335\n"
    "      Height = 255\n"
    "      BackStyle = 0\n"
    "      Caption = \"Beschreibung:\"\n"
    "    End\n"
    "    Begin TextBox txt_Description\n"
    "      Left = 1560\n"
    "      Top = 480\n"
    "      Width = 3495\n"
    "      Height = 285\n"
    "      Text = \"\"\n"
    "    End\n"
    "  End\n"
    "End\n";

// Runs during static initialisation and makes the form known by name; each call of the lambda
// builds a new window.
[[maybe_unused]] const bool kGroupRenameRegistered =
    registerForm("frm_RSGroupRename", [] { return ObjectRef(make<frm_RSGroupRename>()); });

}  // namespace

// vRS is already a plain ObjectRef and can be published as a field. vGroup is stored as a typed
// reference and therefore needs the accessor pair.
ZRV_CLASS(frm_RSGroupRename, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_RSGroupRename;
  declareDialogFormMembers(c);
  c.field("vOK", &C::vOK);
  c.field("vRS", &C::vRS);
  c.propSet("vGroup", &C::vGroupObject, &C::setvGroup);
}

const char* frm_RSGroupRename::design() { return kGroupRenameDesign; }

frm_RSGroupRename::frm_RSGroupRename() : RightsForm(kGroupRenameDesign) {}

ObjectRef frm_RSGroupRename::vGroupObject() { return vGroup_; }

void frm_RSGroupRename::setvGroup(const ObjectRef& pValue) {
  setMemberObject(vGroup_, pValue, "vGroup");
}

// Stops with ObjectNotSet when no group was set, because okCommand uses vGroup_ without a test.
// vOK is reset so that a result from an earlier showing cannot be read as this one's.
void frm_RSGroupRename::rightsLoad() {
  if (!vGroup_) raise(err::ObjectNotSet, "vGroup");
  // Has to come before the first possible write, as abortResult puts back what is kept here.
  keepBackup(vGroup_);
  vOK = false;
  steps({[&] {
           auto& title = control<kavrin::ctl_TitleBar>("ctl_TitleBar1");
           title.letTEXT("Eigenschaften");
           title.letPICTUREICON("Ico\\20\\Computer\\Signs\\Options.ico");
         },
         [&] { windowChrome(); }});
  control<forms::TextBox>("txt_Name").setText(vGroup_->NAME);
  control<forms::TextBox>("txt_Description").setText(vGroup_->DESCRIPTION);
}

// Wires the command bar and the two text boxes; other controls get no handler here. A text box
// selects its whole content on focus, so typing replaces the old text.
void frm_RSGroupRename::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl)) connectCommands(*bar);
  } else if (name == "txt_Name" || name == "txt_Description") {
    forms::Control* field = &pControl;
    handle(pControl.GotFocus, [field] {
      steps({[&] { mdl_CoreDevWrapper::hTextBox()->SELECTALL(field->self()); }});
    });
  }
}

// Both texts go to the group unchecked, an empty one included. vOK is set before finish so that
// the caller finds it once the window has ended.
void frm_RSGroupRename::okCommand() {
  vGroup_->NAME = control<forms::TextBox>("txt_Name").Text();
  vGroup_->DESCRIPTION = control<forms::TextBox>("txt_Description").Text();
  vOK = true;
  finish();
}

// Restores the group first and then reports failure, so a caller that reads vOK as False finds the
// group as it was at load.
void frm_RSGroupRename::abortResult() {
  putBackBackup();
  vOK = false;
}

}  // namespace zrv::gorvan
