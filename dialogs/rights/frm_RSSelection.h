// The user and group chooser "frm_RSSelection": the container tree of a rights system and the
// accounts and groups of the chosen container, read-only; OK answers the IDs of the selected list
// entries in list order.
//
// The callers (cls_RightSystem.BROWSE, cls_RSUsers.BROWSE, cls_RSGroups.BROWSE) set vRS (an empty
// rights system when none is set), vMulti (several entries selectable), vSelectType ("USER":
// accounts only, "GROUP": groups only, anything else both) and vOK, show the window modally and
// read vOK and vIDs (emptied at load, filled on OK). The chooser changes nothing in the rights
// system. OK or a double click without a selected entry says so and stays open; abort, the close
// box or Escape end it with vOK False.
#pragma once

#include <string>

#include "dialogs/rights/RightsTreeForm.h"
#include "platform/Text.h"

namespace zrv::stavik {
class cls_Collection;
}

namespace zrv::gorvan {

class frm_RSSelection : public RightsTreeForm {
  ZRV_OBJECT(frm_RSSelection)
 public:
  frm_RSSelection();
  static const char* design();

  bool vOK = false;
  bool vMulti = false;
  std::string vSelectType;
  ObjectRef vRSObject();
  void setvRS(const ObjectRef& pValue);
  ObjectRef vIDsObject();
  void setvIDs(const ObjectRef& pValue);
  const Ref<stavik::cls_Collection>& vIDs();
  Ref<stavik::cls_RightSystem> vRS();

  forms::ListView& lst_Element();

  void okCommand() override;
  void abortResult() override { vOK = false; }
  void connectControl(forms::Control& pControl) override;
  void Form_Resize() override;

 protected:
  void rightsLoad() override;
  Ref<stavik::cls_RSContainers> treeContainers() override;
  Ref<stavik::cls_RightSystem> listSystem() override { return vRS(); }
  std::string selectType() override { return upper(vSelectType); }

 private:
  Ref<stavik::cls_RightSystem> vRS_;
  Ref<stavik::cls_Collection> vIDs_;
};

}  // namespace zrv::gorvan
