#include "classlib/components/frm_COMDependency.h"

#include "classlib/Library.h"
#include "classlib/components/cls_COMInfo.h"

namespace zrv::stavik {

namespace {

std::string dependencyDesign() {
  return std::string("ZRVFORM 1\nBegin Form frm_COMDependency\n  Caption = \"Abhängigkeiten\"\nEnd\n");
}

}  // namespace

ZRV_CLASS(frm_COMDependency, kLibrary, ClassKind::NotCreatable, "") { declareComWindowMembers(c); }

frm_COMDependency::frm_COMDependency() : ComListWindow(dependencyDesign(), 250) {}

void frm_COMDependency::UPDATE() { hShowDependents(); }

void frm_COMDependency::COMMAND(const std::string& pCommand, const Variant& pValue1, const Variant& pValue2,
                                const Variant& pValue3, const Variant& pValue4) {
  (void)pCommand;
  (void)pValue1;
  (void)pValue2;
  (void)pValue3;
  (void)pValue4;
}

float frm_COMDependency::topAreaHeight() { return 0; }
void frm_COMDependency::layoutBeforeLeft() {}
void frm_COMDependency::leftControlPlaced() {}
void frm_COMDependency::fillWindow() {}
void frm_COMDependency::connectControl(forms::Control& pControl) { ComListWindow::connectControl(pControl); }

void frm_COMDependency::hBuildMainList() {}
bool frm_COMDependency::hIsQV3(const std::string& pCom) {
  (void)pCom;
  return false;
}
bool frm_COMDependency::hMatchesSearch(const std::string& pCom) {
  (void)pCom;
  return false;
}
void frm_COMDependency::hCollectDependents(const std::string& pID) { (void)pID; }
void frm_COMDependency::hShowDependents() {}
void frm_COMDependency::hAddDependents(const std::string& pID, int32_t pLevel) {
  (void)pID;
  (void)pLevel;
}
void frm_COMDependency::copyReport() {}
void frm_COMDependency::printReport() {}

}  // namespace zrv::stavik
