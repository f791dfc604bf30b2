#include "dialogs/cls_CoreDialog.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>

#include "classlib/tools/mdl_Dialog.h"
#include "platform/Component.h"
#include "platform/window/MessageBox.h"

namespace zrv::gorvan {

namespace {
constexpr const char* kGorvan = "ZRV_Gorvan";

// Clients find the library's classes through its type library's identifier too.
[[maybe_unused]] const bool kTypeLibraryDeclared = [] {
  component::declareTypeLibrary(kGorvan, "{E19ABEF6-B132-498A-B66B-86C3931D6228}", "1.0");
  return true;
}();

struct FormMakers {
  std::mutex mutex;
  std::map<std::string, FormMaker, std::less<>> makers;
};
FormMakers& formMakers() {
  // Made on first use and never deleted, so registration from a static initialiser works whatever
  // the order in which files are initialised, and lookups still work while the process shuts down.
  static auto* m = new FormMakers();
  return *m;
}
}  // namespace

// The size must match the entries: one too many does not compile, while one too few leaves an
// empty name at the end, and knowsForm("") would then answer true.
const std::array<std::string_view, 42> kDialogNames = {
    "frm_DialogMessage",      "frm_ProcessErrors",       "frm_DialogProcess",      "frm_DialogInput",
    "frm_DialogInputDbl",     "frm_DialogInputMulti",    "frm_DialogPassword",     "frm_DialogPath",
    "frm_DialogText",         "frm_DialogXMLInspector",  "frm_DialogHelp",         "frm_DialogCritical",
    "frm_DialogMenu",         "frm_DialogColor",         "frm_DialogMonitor",      "frm_DialogUniversal",
    "frm_DialogFile",         "frm_DialogFileResource",  "frm_DialogFolder",       "frm_DialogFileSync",
    "frm_DialogFileSyncConfirm", "frm_InternetFTPConsole", "frm_InternetFTPConfirm", "frm_InternetFTPSync",
    "frm_DialogUpdate",       "frm_COMDownload",         "frm_COMProperties",      "frm_UDPSettings",
    "frm_RightSystem",        "frm_RSGroupProperties",   "frm_RSGroupRename",      "frm_RSUserClone",
    "frm_RSUserProperties",   "frm_RSModuleProperties",  "frm_RSUserRename",       "frm_RSContainerProperties",
    "frm_RSContainerSelect",  "frm_RSSelection",         "frm_RSValid",            "frm_RSUserTimes",
    "frm_RSRights",           "frm_RSRightsView",
};

ZRV_CLASS_IID(cls_CoreDialog, kGorvan, ClassKind::Creatable, "{ED6C9AC7-537D-430C-A9D1-163D29305D31}",
              "{489C374E-6D25-477A-A224-9A090252A12F}") {
  c.method("Create", &cls_CoreDialog::Create, {"pDlg"});
}

ZRV_CLASS_IID(sys_Global, kGorvan, ClassKind::Global, "{3D26C084-A725-4571-9CAB-2820ACC61A30}",
              "{CA857585-BDC1-4D10-845A-69EBF0E5DD32}") {
  c.propSet("CDIALOG", &sys_Global::CDIALOG, &sys_Global::setCDIALOG);
}

bool knowsForm(std::string_view pName) {
  return std::find(kDialogNames.begin(), kDialogNames.end(), pName) != kDialogNames.end();
}

bool registerForm(std::string_view pName, FormMaker pMake) {
  if (!knowsForm(pName)) return false;
  FormMakers& m = formMakers();
  std::lock_guard lock(m.mutex);
  if (pMake == nullptr)
    m.makers.erase(std::string(pName));
  else
    m.makers[std::string(pName)] = pMake;
  return true;
}

FormMaker formMaker(std::string_view pName) {
  FormMakers& m = formMakers();
  // The lock covers only the lookup. The function pointer is returned by value, so Create runs the
  // maker unlocked and a maker may itself register or look up forms without deadlocking on this
  // non-recursive mutex.
  std::lock_guard lock(m.mutex);
  auto it = m.makers.find(pName);
  return it == m.makers.end() ? nullptr : it->second;
}

Variant cls_CoreDialog::Create(std::string pDlg) {
  // "frm_dialogMenu" fails here because of its small d and gets the message box; "frm_DialogMenu"
  // goes on to the makers.
  if (!knowsForm(pDlg)) {
    const std::string prompt = "DIALOG '" + pDlg + "' WURDE NICHT GEFUNDEN!";
    user::MessageBoxA(0, prompt.c_str(), "KRITISCHER FEHLER", user::MB_OK | user::MB_ICONHAND);
    return Variant();
  }
  FormMaker make = formMaker(pDlg);
  if (make == nullptr) make = stavik::mdl_Dialog::standInMaker(pDlg);
  if (make == nullptr) return Variant();
  try {
    ObjectRef form = make();
    // A maker that answers null gives Empty, not a Variant holding a null object.
    return form ? Variant(form) : Variant();
  } catch (const std::exception&) {
    return Variant();
  }
}

}  // namespace zrv::gorvan

ZRV_COMPONENT_LIBRARY("ZRV_Gorvan")
