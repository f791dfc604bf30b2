// The short group form "frm_RSGroupRename": a group's name and description only.
//
// The caller (cls_RSGroup.RENAME) sets vGroup (and vRS, which the form does not use), shows the
// window modally and reads vOK. OK writes both texts as typed; abort and the close box copy
// the backup taken at load back into the group. The form marks nothing changed.
#pragma once

#include "dialogs/rights/RightsForm.h"

namespace zrv::stavik {
class cls_RSGroup;
}

namespace zrv::gorvan {

class frm_RSGroupRename : public RightsForm {
  ZRV_OBJECT(frm_RSGroupRename)
 public:
  frm_RSGroupRename();
  static const char* design();

  bool vOK = false;
  ObjectRef vRS;
  ObjectRef vGroupObject();
  void setvGroup(const ObjectRef& pValue);

  void okCommand() override;
  void abortResult() override;
  void connectControl(forms::Control& pControl) override;

 protected:
  void rightsLoad() override;

 private:
  Ref<stavik::cls_RSGroup> vGroup_;
};

}  // namespace zrv::gorvan
