// One group of a right system: a name, the container it lies in, the IDs of its member accounts
// and groups, its own right and setting states and the totals INHERIT computes from them and from
// the groups above. Totals are never stored, packed or copied. Object members are never empty when
// read: an unset one is made anew, empty, and kept. Stored and packed forms in docs/FORMATS.md
// ("Rights records").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "classlib/data/DataRecord.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/rights/cls_RSRights.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_RSGroups;
class cls_RSUsers;

// The tab the group's properties window opens on.
enum enm_GroupRegisterCard : int32_t {
  ID_GroupRC_Main = 0,
  ID_GroupRC_Participant = 1,
  ID_GroupRC_Member = 2,
};

class cls_RSGroup : public DataRecord<cls_RSGroup> {
  ZRV_OBJECT(cls_RSGroup)

 private:
  // Declared first: the field lists below name them.
  WeakLink<cls_RSGroups> parent_;
  Ref<cls_Collection> members_;
  Ref<cls_RSRightSets> rights_;
  Ref<cls_RSRightSets> settings_;
  Ref<cls_RSRightSets> trights_;
  Ref<cls_RSRightSets> tsettings_;

 public:
  // The collection holding the group; set by the collection whenever it hands the group out or
  // takes it in. It does not keep the collection alive.
  Ref<cls_RSGroups> hParent() const { return parent_.get(); }
  void sethParent(const Ref<cls_RSGroups>& pValue) { parent_ = pValue; }

  std::string NAME;
  std::string CONTAINER;
  std::string DESCRIPTION;
  std::string SYMBOL;

  Ref<cls_Collection> MEMBERS() { return data_record::present(members_); }
  void setMEMBERS(const Ref<cls_Collection>& pValue) { members_ = pValue; }
  Ref<cls_RSRightSets> RIGHTS() { return data_record::present(rights_); }
  void setRIGHTS(const Ref<cls_RSRightSets>& pValue) { rights_ = pValue; }
  Ref<cls_RSRightSets> SETTINGS() { return data_record::present(settings_); }
  void setSETTINGS(const Ref<cls_RSRightSets>& pValue) { settings_ = pValue; }
  Ref<cls_RSRightSets> TRIGHTS() { return data_record::present(trights_); }
  void setTRIGHTS(const Ref<cls_RSRightSets>& pValue) { trights_ = pValue; }
  Ref<cls_RSRightSets> TSETTINGS() { return data_record::present(tsettings_); }
  void setTSETTINGS(const Ref<cls_RSRightSets>& pValue) { tsettings_ = pValue; }

  std::string ID() { return keyText(); }
  void letID(const std::string& pValue) { letKey(Variant(pValue)); }

  // The properties window on the tab asked for; marks the right system changed whether or not the
  // user confirmed (the window puts a cancelled group back itself). Raises 4000 outside a right
  // system.
  bool EDIT(int32_t pRegisterCard = ID_GroupRC_Member);
  // Whether pID is this group (exact) or lies anywhere below it among the members (member lists
  // ignore case). A group met again on the way down (through a cycle or another path) is not
  // asked a second time: its answer cannot change.
  bool ISCHILD(const std::string& pID);
  // The rename window; the right system is not marked changed. Raises 4000 outside a right system.
  bool RENAME();
  // Computes TRIGHTS and TSETTINGS from the right system's defaults (no parent) or from pParent's
  // totals, then passes them down to the members, depth first. A group already on the chain being
  // computed is not entered again.
  void INHERIT(const Ref<cls_RSGroup>& pParent = nullptr);

  using C = cls_RSGroup;
  static constexpr auto kFields =
      std::make_tuple(&C::NAME, &C::CONTAINER, &C::DESCRIPTION, &C::rights_, &C::members_, &C::settings_, &C::SYMBOL);
  static constexpr auto kPackedFields =
      std::make_tuple(&C::NAME, &C::CONTAINER, &C::rights_, &C::members_, &C::DESCRIPTION, &C::settings_, &C::SYMBOL);

 private:
  struct Walk;
  bool isChildOn(const std::string& pID, std::unordered_set<const cls_RSGroup*>& asked);
  void inheritOn(cls_RSGroup* pParent, Walk& walk);
  void walkMembers(Walk& walk);
};

}  // namespace zrv::stavik
