// A form's central command handler, placed once per form ("ZRV_Kavrin.ctl_Executor"). The library's
// controls hand it their command texts ("DIALOG.OK();" and the like) and it raises each as EXECUTE,
// so the form handles every command in one place. Controls find it as the first control of type
// "ctl_Executor" in their container, whatever its name.
//
// It stores nothing in its property bag, keeps its icon's size and is hidden while the form runs.
#pragma once

#include <string>

#include "controls/foundation/ControlContract.h"

namespace zrv::kavrin {

class ctl_Executor : public ControlContract {
  ZRV_OBJECT(ctl_Executor)
 public:
  ctl_Executor();
  // Raises EXECUTE with pScript; an empty script raises nothing.
  void DoExecute(const std::string& pScript);

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Resize() override;
};

}  // namespace zrv::kavrin
