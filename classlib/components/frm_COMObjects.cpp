#include "classlib/components/frm_COMObjects.h"

#include "classlib/Library.h"

namespace zrv::stavik {

namespace {

std::string managerDesign() {
  return std::string("ZRVFORM 1\nBegin Form frm_COMObjects\n  Caption = \"Komponenten\"\nEnd\n");
}

}  // namespace

ZRV_CLASS(frm_COMObjects, kLibrary, ClassKind::NotCreatable, "") { declareComWindowMembers(c); }

frm_COMObjects::frm_COMObjects() : ComListWindow(managerDesign(), 180) {}

void frm_COMObjects::UPDATE() { hFillList(); }

void frm_COMObjects::COMMAND(const std::string& pCommand, const Variant& pValue1, const Variant& pValue2,
                             const Variant& pValue3, const Variant& pValue4) {
  (void)pCommand;
  (void)pValue1;
  (void)pValue2;
  (void)pValue3;
  (void)pValue4;
}

void frm_COMObjects::fillWindow() {}

void frm_COMObjects::connectControl(forms::Control& pControl) { ComListWindow::connectControl(pControl); }

void frm_COMObjects::hFillGroups() {}

void frm_COMObjects::hDirAdd(const std::string& pPath, const std::string& pIcon, const Ref<forms::Node>& pParent) {
  (void)pPath;
  (void)pIcon;
  (void)pParent;
}

void frm_COMObjects::hFillList() {}

}  // namespace zrv::stavik
