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

class cls_XMLTags : public Object, public tmp_Data, public tmp_Database {
  ZRV_OBJECT(cls_XMLTags)
 public:
  cls_XMLTags() = default;
  ~cls_XMLTags() override;

  // Companions, created on first access (ACTIVEX "ZRV_Stavik.cls_XMLTags").
  Ref<int_Data> DATA() override;
  void setDATA(const Ref<int_Data>& pValue);
  Ref<int_Database> DATABASE() override;
  void setDATABASE(const Ref<int_Database>& pValue);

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
  void bindData(Ref<int_Data> data, bool fresh);
  void bindDatabase(Ref<int_Database> database);
  void removeAt(int32_t position);
  void clearItems();

  void onRead(const Ref<tmp_FileIO>& pFile);
  void onStore(const Ref<tmp_FileIO>& pFile);
  void onCopy(const Ref<tmp_Data>& pOther, bool& pcDone);
  void onPack(std::string& pcPackage);
  void onUnpack(std::string& prPackage);

  std::vector<Ref<cls_XMLTag>> items_;
  Ref<int_Data> data_;
  Ref<int_Database> database_;
  std::vector<ScopedConnection> dataConnections_;
  std::vector<ScopedConnection> databaseConnections_;
};

}  // namespace zrv::stavik
