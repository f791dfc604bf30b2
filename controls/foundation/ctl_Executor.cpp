/*
 * Passes a command text on to the form as an event and otherwise only keeps itself icon-sized and
 * out of sight. Both ways a control starts, new or loaded from its bag, apply the same two steps.
 */
#include "controls/foundation/ctl_Executor.h"

#include "controls/Library.h"
#include "controls/foundation/InvisibleControls.h"

namespace zrv::kavrin {

ZRV_CLASS(ctl_Executor, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  declareContractIdentity(c);
  c.method("DoExecute", &ctl_Executor::DoExecute, {"pScript"});
  c.event("EXECUTE", forms::asEvent<ctl_Executor>(&ControlContract::EXECUTE), {"pScript"});
}

ctl_Executor::ctl_Executor() : ControlContract("ctl_Executor") {}

void ctl_Executor::DoExecute(const std::string& pScript) {
  if (pScript.empty()) return;
  // Handlers get this copy, so they cannot alter the caller's text.
  std::string script = pScript;
  EXECUTE.raise(script);
}

void ctl_Executor::UserControl_Initialize() {
  setBackColor(static_cast<int32_t>(0x80000014u));
  keepIconSize(*this);
}

void ctl_Executor::UserControl_InitProperties() {
  keepIconSize(*this);
  hideAtRunTime(*this);
}

void ctl_Executor::UserControl_ReadProperties(forms::PropertyBagRef& /*PropBag*/) {
  keepIconSize(*this);
  hideAtRunTime(*this);
}

// Restoring the size may raise Resize again; that ends once the size fits.
void ctl_Executor::UserControl_Resize() { keepIconSize(*this); }

}  // namespace zrv::kavrin
