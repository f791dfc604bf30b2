// The container chooser "frm_RSContainerSelect": the container tree of a collection, as the rights
// system window shows it, without the element list; OK answers the highlighted container's ID.
//
// The caller (cls_RSContainers.BROWSE) sets vTitle (the caption), vDefault (the container to
// preselect; "" or an ID no node has preselects the first node), vOK and vContainers (an empty
// collection when none is set), shows the window modally and reads vOK and the one ID in vIDs.
// The chooser changes no container. OK without a highlighted node says so and stays open; abort,
// the close box or Escape end it with vOK False.
#pragma once

#include <string>

#include "dialogs/rights/RightsTreeForm.h"

namespace zrv::stavik {
class cls_Collection;
}

namespace zrv::gorvan {

class frm_RSContainerSelect : public RightsTreeForm {
  ZRV_OBJECT(frm_RSContainerSelect)
 public:
  frm_RSContainerSelect();
  static const char* design();

  std::string vTitle;
  std::string vDefault;
  bool vOK = false;
  ObjectRef vContainersObject();
  void setvContainers(const ObjectRef& pValue);
  ObjectRef vIDsObject();
  void setvIDs(const ObjectRef& pValue);
  const Ref<stavik::cls_Collection>& vIDs();

  void okCommand() override;
  void abortResult() override { vOK = false; }
  void connectControl(forms::Control& pControl) override;

 protected:
  void rightsLoad() override;
  Ref<stavik::cls_RSContainers> treeContainers() override;
  bool refillAfterSelecting() override { return false; }

 private:
  Ref<stavik::cls_RSContainers> vContainers_;
  Ref<stavik::cls_Collection> vIDs_;
};

}  // namespace zrv::gorvan
