// The group editor "frm_RSGroupProperties": a group's name and description, its members (users and
// groups, never in a cycle), the groups it belongs to, and the ways to its own and effective rights
// and settings.
//
// The caller (cls_RSGroup.EDIT) sets vRegister (the tab shown first: 0 Eigenschaften, 1 Mitglied
// von, 2 Mitglieder; any other value opens the first), vGroup and vRS, shows the window modally and
// reads vOK. Members and the link buttons change the group at once; name and description are
// written by OK; abort and the close box copy the backup taken at load back into the group.
// Whenever the window recomputed the effective sets or changed members, it recomputes them once
// more as it closes (after OK, and after the abort's restore), so that no grant the window made or
// took away stays behind in the members' effective sets.
#pragma once

#include <string>

#include "dialogs/rights/RightsForm.h"

namespace zrv::forms {
class ListView;
}

namespace zrv::stavik {
class cls_RSGroup;
class cls_RightSystem;
}  // namespace zrv::stavik

namespace zrv::gorvan {

class frm_RSGroupProperties : public RightsForm {
  ZRV_OBJECT(frm_RSGroupProperties)
 public:
  frm_RSGroupProperties();
  static const char* design();

  bool vOK = false;
  int32_t vRegister = 0;
  ObjectRef vGroupObject();
  void setvGroup(const ObjectRef& pValue);
  ObjectRef vRSObject();
  void setvRS(const ObjectRef& pValue);

  void okCommand() override;
  void abortResult() override;
  void connectControl(forms::Control& pControl) override;

  // The member buttons and the tab change, as their events run them.
  void addMembers();
  void removeMembers();
  void tabChange(int32_t pTab);
  forms::ListView& lst_Members();
  forms::ListView& lst_Participant();

 protected:
  void rightsLoad() override;

 private:
  void hUpdateMembers();
  void linkButton(const std::string& pName);
  void recomputeAsItCloses();

  Ref<stavik::cls_RSGroup> vGroup_;
  Ref<stavik::cls_RightSystem> vRS_;
  bool recompute_ = false;
};

}  // namespace zrv::gorvan
