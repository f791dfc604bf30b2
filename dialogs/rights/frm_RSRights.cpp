/*
 * Exposes the editing flavour of the shared rights window to callers that create forms by name;
 * load, stepping and OK come from RightSetsForm, steered by the design text and the true flag
 * passed in the constructor.
 */
#include "dialogs/rights/frm_RSRights.h"

#include <string>

#include "dialogs/cls_CoreDialog.h"

namespace zrv::gorvan {

namespace {

[[maybe_unused]] const bool kRightsRegistered =
    registerForm("frm_RSRights", [] { return ObjectRef(make<frm_RSRights>()); });

}  // namespace

ZRV_CLASS(frm_RSRights, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_RSRights;
  declareDialogFormMembers(c);
  c.field("vOK", static_cast<bool C::*>(&C::vOK));
  c.field("vAbsolute", static_cast<bool C::*>(&C::vAbsolute));
  c.propSet("vRightSets", &C::vRightSetsObject, &C::setvRightSets);
  c.propSet("vRights", &C::vRightsObject, &C::setvRights);
}

const char* frm_RSRights::design() {
  // The function-local static owns the text, so the returned pointer stays valid after the call.
  static const std::string text = rightSetsDesign("frm_RSRights", "Rechte einstellen");
  return text.c_str();
}

frm_RSRights::frm_RSRights() : RightSetsForm(design(), true) {}

}  // namespace zrv::gorvan
