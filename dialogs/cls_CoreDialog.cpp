// STAND-IN of the dialog library's factory; see cls_CoreDialog.h.
#include "dialogs/cls_CoreDialog.h"

#include <algorithm>
#include <array>
#include <exception>

#include "classlib/tools/mdl_Dialog.h"
#include "platform/Component.h"
#include "platform/window/MessageBox.h"

namespace zrv::gorvan {

namespace {
constexpr const char* kGorvan = "ZRV_Gorvan";

// Every form of the dialog library that can be asked for by name.
constexpr std::array<std::string_view, 42> kForms = {
    "frm_DialogMessage",       "frm_DialogInput",
    "frm_DialogInputDbl",      "frm_DialogInputMulti",
    "frm_DialogPassword",      "frm_DialogPath",
    "frm_DialogText",          "frm_DialogColor",
    "frm_DialogCritical",      "frm_DialogProcess",
    "frm_DialogHelp",          "frm_DialogXMLInspector",
    "frm_DialogMonitor",       "frm_ProcessErrors",
    "frm_DialogFile",          "frm_DialogFileResource",
    "frm_DialogUniversal",     "frm_DialogFolder",
    "frm_DialogFileSync",      "frm_DialogFileSyncConfirm",
    "frm_InternetFTPSync",     "frm_InternetFTPConfirm",
    "frm_InternetFTPConsole",  "frm_COMDownload",
    "frm_COMProperties",       "frm_DialogUpdate",
    "frm_UDPSettings",         "frm_RightSystem",
    "frm_RSSelection",         "frm_RSContainerProperties",
    "frm_RSContainerSelect",   "frm_RSGroupProperties",
    "frm_RSGroupRename",       "frm_RSRights",
    "frm_RSRightsView",        "frm_RSUserProperties",
    "frm_RSUserClone",         "frm_RSModuleProperties",
    "frm_RSUserRename",        "frm_RSUserTimes",
    "frm_RSValid",             "frm_DialogMenu",
};
}  // namespace

ZRV_CLASS(cls_CoreDialog, kGorvan, ClassKind::Creatable, "") { c.method("Create", &cls_CoreDialog::Create, {"pDlg"}); }

bool knowsForm(std::string_view pName) { return std::find(kForms.begin(), kForms.end(), pName) != kForms.end(); }

Variant cls_CoreDialog::Create(std::string& pDlg) {
  if (!knowsForm(pDlg)) {
    const std::string prompt = "DIALOG '" + pDlg + "' WURDE NICHT GEFUNDEN!";
    user::MessageBoxA(0, prompt.c_str(), "KRITISCHER FEHLER", user::MB_OK | 0x10);
    return Variant();
  }
  const stavik::mdl_Dialog::StandInMaker make = stavik::mdl_Dialog::standInMaker(pDlg);
  if (!make) return Variant();
  try {
    ObjectRef form = make();
    return form ? Variant(form) : Variant();
  } catch (const std::exception&) {
    return Variant();
  }
}

}  // namespace zrv::gorvan

ZRV_COMPONENT_LIBRARY("ZRV_Gorvan")
