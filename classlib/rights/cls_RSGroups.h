// The groups of a right system, keyed by ID (trimmed, without regard to case; a position when no
// ID matches). Removing a group takes its ID out of every other group's member list. hParent is
// the owning right system; it does not keep the root alive.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/data/DataRecord.h"
#include "classlib/rights/cls_RSGroup.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_RSRights;
class cls_RSRightSets;
class cls_RSUsers;

// What groups and containers use of their right system (a cls_RightSystem) and its accounts.
namespace rights_links {
// Sets the right system's CHANGED; nothing for another object or none.
void markChanged(const ObjectRef& pRightSystem);
struct Defaults {
  Ref<cls_RSRights> rights;
  Ref<cls_RSRights> settings;
  Ref<cls_RSRightSets> rightsDef;
  Ref<cls_RSRightSets> settingsDef;
};
Defaults defaults(const ObjectRef& pRightSystem);
// The right system's catalogues, default sets, accounts and groups; error 91 without one.
Ref<cls_RSUsers> usersOf(const ObjectRef& pRightSystem);
Ref<cls_RSGroups> groupsOf(const ObjectRef& pRightSystem);
}  // namespace rights_links

class cls_RSGroups : public RecordCollection<cls_RSGroups, cls_RSGroup> {
  ZRV_OBJECT(cls_RSGroups)
 public:
  static constexpr bool kOwnerOnly = true;  // kept beside accounts' passwords

  // The right system (a cls_RightSystem), Nothing for a free-standing collection.
  ObjectRef hParent() const { return parent_.get(); }
  void sethParent(const ObjectRef& pValue) { parent_ = pValue; }

  // The stored group itself (its hParent set); pID is a position unless pForceIndex is False.
  Ref<cls_RSGroup> ITEM(const Variant& pID, bool pForceIndex = true);
  // Marks the right system changed, also when nothing was removed.
  bool REMOVE(const Variant& pID, bool pForceIndex = false);
  // Stores a copy of pEntry (totals not carried over) and returns the stored copy.
  Ref<cls_RSGroup> add(const Ref<cls_RSGroup>& pEntry, const Variant& pID = Variant::missing());
  // A new group with a new identifier; pMembers is split by the list import's automatic rules.
  Ref<cls_RSGroup> CREATE(const std::string& pContainer, const std::string& pName,
                          const std::string& pDescription = "", const std::string& pMembers = "");
  // The chooser of accounts and groups; the first chosen ID, "" when cancelled. Raises 4000
  // outside a right system.
  std::string BROWSE();

  // The right system, or null.
  ObjectRef rightSystem() const { return parent_.get(); }
  // The first group whose ID matches pID (the ID lookup of ITEM), its hParent set; null for none.
  Ref<cls_RSGroup> findGroup(const std::string& pID);

 protected:
  void databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) override;
  void databaseItemObj(ObjectRef& rRet, int32_t pIndex) override;
  void databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) override;
  void databaseRemove(int32_t pIndex) override;

 private:
  WeakLink<Object> parent_;
};

}  // namespace zrv::stavik
