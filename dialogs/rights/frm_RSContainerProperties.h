// The container dialog "frm_RSContainerProperties": a container's name, description and symbol.
//
// The caller (cls_RSContainer.EDIT) sets vContainer, shows the window modally and reads vOK. The
// window writes the three fields into the container on OK only (as typed; the symbol as the chosen
// entry's key, which is the image key in upper case); abort and the close box copy the
// backup taken at load back into it.
#pragma once

#include "dialogs/rights/RightsForm.h"

namespace zrv::stavik {
class cls_RSContainer;
}

namespace zrv::gorvan {

class frm_RSContainerProperties : public RightsForm {
  ZRV_OBJECT(frm_RSContainerProperties)
 public:
  frm_RSContainerProperties();
  static const char* design();

  bool vOK = false;
  ObjectRef vContainerObject();
  void setvContainer(const ObjectRef& pValue);

  void okCommand() override;
  void abortResult() override;
  void connectControl(forms::Control& pControl) override;

 protected:
  void rightsLoad() override;

 private:
  Ref<stavik::cls_RSContainer> vContainer_;
};

}  // namespace zrv::gorvan
