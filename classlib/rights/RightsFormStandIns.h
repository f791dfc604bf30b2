// STAND-INS of the rights windows of the dialog library, registered with the dialog bridge under
// their form names (docs/STANDINS.md): "frm_RSValid" (validity periods), and the account editors "frm_RSUserProperties", "frm_RSUserClone",
// "frm_RSModuleProperties" and "frm_RSUserRename".
// The weekly log-on grid's editor has no stand-in yet (vTimes waits for the grid editor).
//
// Each form records the members set on it and its SHOW; a test steers what the "user" does
// (RightsFormStandIns::setUserAction) and whether the form closes with OK (setAnswer, True unless
// set). The windows that edit an object
// in place (an account) keep a copy of it when they open and put
// it back when the user cancels, as the real windows do; the validity editor keeps none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class frm_RSStandIn : public Object {
  ZRV_OBJECT(frm_RSStandIn)
 public:
  explicit frm_RSStandIn(std::string name = "") : formName(std::move(name)) {}
  Variant vOK;
  ObjectRef vRightSets;
  ObjectRef vRights;
  ObjectRef vValid;
  ObjectRef vTimes;
  // The right system the account windows work in.
  ObjectRef vRS;
  // The account windows.
  ObjectRef vUser;
  void SHOW(const Variant& pModal = Variant::missing());
  void UNLOAD() { steps.push_back("UNLOAD"); }

  std::string formName;
  std::vector<std::string> steps;
};

namespace RightsFormStandIns {
// What the user does while the form is open (null: nothing).
void setUserAction(std::function<void(frm_RSStandIn&)> action);
// Whether the user confirms (vOK after SHOW).
void setAnswer(bool ok);
// The form shown last, every form made since the last reset, and reset of the steering.
Ref<frm_RSStandIn> lastForm();
std::vector<Ref<frm_RSStandIn>> forms();
void reset();
}  // namespace RightsFormStandIns

}  // namespace zrv::stavik
