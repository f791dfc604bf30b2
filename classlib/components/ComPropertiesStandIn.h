// STAND-IN for the dialog library's component properties window "frm_COMProperties", made by name
// through the dialog bridge (registered with mdl_Dialog::hRegisterStandIn) until the dialog
// library has it (docs/STANDINS.md).
//
// It has the real window's public members vInfo and SHOW and its logo button. Nothing is drawn:
// SHOW runs what a test set as the user (who may press the logo button) and closes as the OK
// button does; the window changes nothing of the description.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Declare.h"

namespace zrv::stavik {

class frm_COMProperties : public Object {
  ZRV_OBJECT(frm_COMProperties)
 public:
  ObjectRef vInfo() const { return info_; }
  void setvInfo(const ObjectRef& pValue) { info_ = pValue; }
  void SHOW(int32_t pModal = 0);
  // The logo button: the description's splash, modal, closing after five seconds.
  void cmd_Logo_Click();

  int32_t shownModal = -1;  // the SHOW argument, -1 before it was shown

 private:
  ObjectRef info_;
};

namespace ComPropertiesStandIn {
// What the "user" does in the next windows of this thread (nothing by default).
void answer(std::function<void(frm_COMProperties& form)> pUser);
// How many windows were shown on this thread since the last reset.
int32_t shown();
// The window shown last on this thread while it lives (the caller drops it after SHOW).
std::weak_ptr<frm_COMProperties> last();
void reset();
}  // namespace ComPropertiesStandIn

}  // namespace zrv::stavik
