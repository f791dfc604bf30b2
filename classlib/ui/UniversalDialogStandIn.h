// STAND-IN for the dialog library's form "frm_DialogUniversal", made by name through the dialog
// bridge (mdl_Dialog::hCreateDialog, registered with hRegisterStandIn) until the dialog library
// exists (docs/STANDINS.md).
//
// It has the real form's public members vDialog (the description shown), vOK and SHOW. Nothing is
// drawn and no answer is converted: SHOW runs what a test set as the user (it writes the items'
// CONTENT and sets vOK) and otherwise closes as a window closed without confirming.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Declare.h"

namespace zrv::stavik {

class frm_DialogUniversal : public Object {
  ZRV_OBJECT(frm_DialogUniversal)
 public:
  ObjectRef vDialog() const { return dialog_; }
  void setvDialog(const ObjectRef& pValue) { dialog_ = pValue; }
  bool vOK = false;
  void SHOW(int32_t pModal = 0);

 private:
  ObjectRef dialog_;
};

namespace UniversalDialogStandIn {
// What the "user" does in the next windows of this thread (nothing: closed without confirming).
void answer(std::function<void(frm_DialogUniversal& form)> pUser);
// How many windows were shown on this thread, and whether the last one was modal.
int32_t shownCount();
bool lastModal();
void reset();
}  // namespace UniversalDialogStandIn

}  // namespace zrv::stavik
