// An ordered list of named values (cls_Property): XML attributes, a rights user's pool, the
// additional settings of controls, universal dialog items, archive headers, parsed "a=1 b=2" texts.
//
// Names are matched as the text tools' IDENT reduces them: upper case, every blank and NUL
// removed ("Back Color" finds "BACKCOLOR"). Setting a name that exists replaces its value in
// place; a new name is appended. Values are kept as they are (objects by reference); COPY copies
// them deeply. Lookups scan short lists and use an index of names on longer ones, rebuilt when a
// property of the list may have been renamed behind the list's back (through its own DATA).
//
// Stored record and package are frozen (docs/FORMATS.md "Property lists"):
//   record  "1.0", DATA.ID, count (Long), then per property NAME (String) and VALUE (typed item)
//   package PACK(DATA.ID, names (String array 1..count), values (Variant array 1..count))
// The collection companion DATABASE works by name: SEARCH/EXISTS/ITEM find a property by its
// name, IMPORT and add replace a property of the same name in place or append, REMOVE moves the
// last property into the gap, CLEAR empties the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_Property.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Propertylist : public Object, public DatabaseOwner {
  ZRV_OBJECT(cls_Propertylist)
 public:
  cls_Propertylist() = default;

  // A copy of the named property's value; Empty when there is none. Raises nothing.
  Variant PROPERTY(const std::string& pName) const;
  // Replaces the named property's value, or appends a new property.
  void letPROPERTY(const std::string& pName, const Variant& pValue) { set(pName, pValue); }
  // The same as PROPERTY let; errors are swallowed.
  void add(const std::string& pName, const Variant& pValue);
  bool EXISTS(const std::string& pName) const { return indexOf(pName) >= 0; }
  // The named property's value, or pDefault (Empty when left out) when the list has no such name.
  Variant VALUE(const std::string& pName, const Variant& pDefault = Variant::missing()) const;
  int32_t count() const noexcept { return static_cast<int32_t>(items_.size()); }
  // The property at the 1-based position (the stored object itself); Nothing out of range.
  Ref<cls_Property> ITEM(int32_t pIndex) const;
  // Set by the object factory for the legacy names "WPU_PROPERTYLIST.CLASS" and
  // "WPU_PROPERTIES.CLASS"; a flag only, stored nowhere.
  bool DIRECTMODE = false;

  // C++ callers (parsers, the XML tree): set a value by name without copies.
  void set(std::string_view name, Variant value);
  // The named property's value, or null when there is none.
  const Variant* find(std::string_view name) const;
  // 0-based position of the named property, or -1.
  int32_t indexOf(std::string_view name) const;
  const std::vector<Ref<cls_Property>>& items() const noexcept { return items_; }
  void clear();
  void reserve(size_t n) { items_.reserve(n); }

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

  void databaseCount(int32_t& rRet) override { rRet = count(); }
  void databaseSearch(int32_t& rRet, const Variant& pID) override;
  void databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) override;
  void databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) override { rRet = ITEM(pIndex); }
  void databaseItemObj(ObjectRef& rRet, int32_t pIndex) override { rRet = ITEM(pIndex); }
  void databaseRemove(int32_t pIndex) override { removeAt(pIndex); }
  void databaseClear() override { clear(); }

 private:
  int32_t indexOfKey(const std::string& key) const;
  void appendProperty(Ref<cls_Property> p);
  void removeAt(int32_t position);  // 1-based; moves the last into the gap
  void invalidateIndex() const noexcept { indexed_ = false; }

  std::vector<Ref<cls_Property>> items_;
  // Key -> first 0-based position; valid while indexed_ and no property was renamed since.
  mutable std::unordered_map<std::string, int32_t> index_;
  mutable bool indexed_ = false;
  mutable uint64_t indexRenames_ = 0;
};

}  // namespace zrv::stavik
