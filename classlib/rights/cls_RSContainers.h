// The container tree of a right system, stored flat and keyed by ID (trimmed, without regard to
// case; a position when no ID matches). The tree operations compare PARENT and CONTAINER texts
// with IDs exactly. hParent is the owning right system; it does not keep the root alive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/data/DataRecord.h"
#include "classlib/rights/cls_RSContainer.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_RSContainers : public RecordCollection<cls_RSContainers, cls_RSContainer> {
  ZRV_OBJECT(cls_RSContainers)
 public:
  static constexpr bool kOwnerOnly = true;  // kept beside accounts' passwords

  // The right system (a cls_RightSystem), Nothing for a free-standing collection.
  ObjectRef hParent() const { return parent_.get(); }
  void sethParent(const ObjectRef& pValue) { parent_ = pValue; }

  // The stored container itself (its hParent set); pID is a position unless pForceIndex is False.
  Ref<cls_RSContainer> ITEM(const Variant& pID, bool pForceIndex = true);
  // Removes the container and everything below it; the accounts and groups in them move up to
  // the nearest surviving container (a new root "Sicherung" when no root is left). False when
  // nothing was found or the removal stopped on inconsistent data. Marks the right system
  // changed either way.
  bool REMOVE(const Variant& pID, bool pForceIndex = false);
  Ref<cls_RSContainer> add(const Ref<cls_RSContainer>& pEntry, const Variant& pID = Variant::missing());
  Ref<cls_RSContainer> CREATE(const std::string& pName, const std::string& pParent = "",
                              const std::string& pSymbol = "", const Variant& pDescription = Variant(""));
  // Makes pSource a child of pDest (a root when pDest is empty); refused when pDest lies below
  // pSource by path.
  bool MOVE(const std::string& pSource, const std::string& pDest, bool pShowInfo = true);
  // Deletes the container, every container below it and every account and group in them.
  bool WIPEOUT(const Variant& pID, bool pForceIndex = false);
  // A new chain of containers, one per segment of pPath, below pParent (at the top when pPath
  // begins with "\"); returns the last.
  Ref<cls_RSContainer> CREATEPATH(const std::string& pPath, const std::string& pParent = "");
  // The container chooser; the chosen ID, "" when cancelled.
  std::string BROWSE(const std::string& pTitle = "Ziel-Container w\xE4hlen", const std::string& pDefaultSelection = "");

  ObjectRef rightSystem() const { return parent_.get(); }
  // Sets the right system's CHANGED, errors ignored.
  void markChanged() const;

 protected:
  void databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) override;
  void databaseItemObj(ObjectRef& rRet, int32_t pIndex) override;
  void databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) override;
  void databaseRemove(int32_t pIndex) override;

 private:
  // The first position whose ID equals pID exactly, 0 for none.
  int32_t exactPosition(const std::string& pID);
  // The removal that keeps the contents; False when it stopped on inconsistent data.
  bool removeKeeping(int32_t pIndex);
  // Removes the children of pID (each with its subtree); containers being removed are skipped.
  void removeChildren(const std::string& pID);
  // Takes the children of pID out under the re-entry guard, then pID itself; False, after the
  // consistency message, when pID is no longer there to take out.
  bool removeSubtree(const std::string& pID);

  WeakLink<Object> parent_;
  // IDs of the containers whose removal is under way, outermost first.
  std::vector<std::string> removing_;
  bool lastRemoveStopped_ = false;
};

}  // namespace zrv::stavik
