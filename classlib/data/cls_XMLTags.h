// The child tags of an XML tag (cls_XMLTag.TAGS): an ordered list with lookups by position, by
// element name and by an attribute condition.
//
// It is a collection data class: DATABASE answers the collection contract (positions 1 to count,
// identifiers compared trimmed and without regard to case, removal moves the last tag into the
// gap), DATA stores, packs and copies the list. The scanner appends fresh tags without copying;
// add stores a copy of the tag it is given. Lists of 100,000 tags are ordinary (listings), so
// positions are direct, the array grows geometrically and releasing a long or deep list does not
// recurse. Stored record and package: docs/FORMATS.md ("XML").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_XMLTag.h"

namespace zrv::stavik {

class cls_XMLTags : public Object, public DatabaseOwner {
  ZRV_OBJECT(cls_XMLTags)
 public:
  cls_XMLTags() = default;
  ~cls_XMLTags() override;

  // DATA and DATABASE (get, set): the companions, created on first access (DatabaseOwner).

  void CLEAR();
  int32_t count() const noexcept { return static_cast<int32_t>(items_.size()); }
  // Resolves pID as an identifier (unless pForceIndex), then as a leading number.
  bool REMOVE(const Variant& pID, bool pForceIndex = false);
  // Stores a copy of pEntry (its identifier set to pID when given) and returns the stored copy.
  Ref<cls_XMLTag> add(const Ref<cls_XMLTag>& pEntry, const Variant& pID = Variant::missing());
  // Appends a new tag with the name and kind; pParent is not used, the new tag has no parent.
  Ref<cls_XMLTag> CREATE(const Ref<cls_XMLTag>& pParent, const std::string& pName = "", int32_t pSort = 0);
  // The list from and to a record file (not XML text); False on any failure.
  bool LOAD(const std::string& pFile, const std::string& pPW = "");
  bool SAVE(const std::string& pFile, const std::string& pPW = "");
  // The tag FIND gives, or a new empty tag that is not added.
  Ref<cls_XMLTag> ITEM(const Variant& pIndexOrName, const std::string& pWhereProperty = "",
                       const Variant& pWhereValue = Variant::missing());
  bool EXISTS(const Variant& pIndexOrName, const std::string& pWhereProperty = "",
              const Variant& pWhereValue = Variant::missing());
  // A text looks for a name (any name when empty or when pWhereProperty is given) and the
  // attribute condition; any other value is a position. 1-based, -1 when nothing matches.
  int32_t FIND(const Variant& pIndexOrName, const std::string& pWhereProperty = "",
               const Variant& pWhereValue = Variant::missing());
  void TREE(const ObjectRef& pTreeViewObject, const ObjectRef& pParentNode = nullptr);

  // C++ callers.
  const std::vector<Ref<cls_XMLTag>>& items() const noexcept { return items_; }
  // The tag at a 1-based position, or null.
  Ref<cls_XMLTag> at(int32_t position) const;
  // Appends the tag itself (no copy).
  void append(Ref<cls_XMLTag> tag) { items_.push_back(std::move(tag)); }
  // DATA.ID without creating the companion (Empty while there is none).
  Variant id() const;

 private:
  friend struct XmlTree;
  void removeAt(int32_t position);
  void clearItems();

  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override { pcNewInstance = make<cls_XMLTags>(); }

  void databaseCount(int32_t& rRet) override { rRet = count(); }
  void databaseSearch(int32_t& rRet, const Variant& pID) override;
  void databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) override;
  void databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) override { rRet = at(pIndex); }
  void databaseItemObj(ObjectRef& rRet, int32_t pIndex) override { rRet = at(pIndex); }
  void databaseRemove(int32_t pIndex) override { removeAt(pIndex); }
  void databaseClear() override { clearItems(); }

  std::vector<Ref<cls_XMLTag>> items_;
};

}  // namespace zrv::stavik
