// cls_CollectionValues: an ordered list of named entries (cls_CollectionValue), each a name with
// its own value list. Names are found without regard to case, may be refused when empty or
// repeated, and a rule keeps the list in name order (16-bit character codes, case-sensitive).
// It carries window atoms, network shares, command-line parameters, favourites and icon sets.
// A data class: stored record "1.1" (identifier, rule, count, one entry record each), package of
// five values (identifier, the entry array 0 to MAX with empty slots, rule, MAX, count).
//
// Name lookups go through an index of names with the first position of each (PositionIndex.h),
// built once a lookup meets a list of some size and kept right by the list's own changes,
// removals included, so that no lookup passes over the list again.
// Names can also change behind the list's back (ITEM get hands out the stored entry); an entry
// then tells its list, which drops the index and builds it again at the next lookup, so results
// are always those of a scan from position 1.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/collections/PositionIndex.h"
#include "classlib/collections/cls_CollectionValue.h"
#include "classlib/collections/cls_CollectionVariant.h"
#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_Collection.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CollectionValues final : public Object, public DataOwner {
  ZRV_OBJECT(cls_CollectionValues)
 public:
  cls_CollectionValues();
  ~cls_CollectionValues() override;

  int32_t RULE() const noexcept { return rule_; }
  void letRULE(int32_t pValue) noexcept { rule_ = pValue; }
  // The capacity, at least count; let takes a value not below count.
  int32_t MAX() const noexcept { return std::max(capacity_, count()); }
  void letMAX(int32_t pValue);
  // The stored entry (changes through it change the list, without re-sorting), or a new empty
  // entry outside the list for a position out of range.
  Ref<cls_CollectionValue> ITEM(int32_t pIndex) const;
  // Copies name and values of pValue into the stored entry, then a sorted list re-sorts it.
  void letITEM(int32_t pIndex, const Ref<cls_CollectionValue>& pValue);
  // Whether an entry's name equals pText without regard to case (pText is not trimmed).
  bool EXISTS(const std::string& pText) const { return lookup(pText, false) > 0; }
  bool CONTAINS(const std::string& pText) const { return EXISTS(pText); }
  int32_t FIND(const std::string& pText) const;
  int32_t count() const noexcept { return static_cast<int32_t>(entries_.size()); }
  bool REMOVE(int32_t pIndex);
  bool REMOVEKEEPORDER(int32_t pIndex);
  void add(const std::string& pText, const Ref<cls_CollectionVariant>& pValues = nullptr);
  void CREATE(const std::string& pText, ParamArray pVars);
  void INSERT(const std::string& pText, int32_t pIndex, const Ref<cls_CollectionVariant>& pValues = nullptr);
  bool LOAD(const std::string& pFile, const std::string& pPW = std::string());
  bool SAVE(const std::string& pFile, const std::string& pPW = std::string());
  void IMPORT(const std::string& pData, const std::string& pSeperatorChar = std::string());
  void MERGE(const Ref<cls_CollectionValues>& pCollection);
  void IMPORTARRAY(const Variant& pArray);
  std::string INFO() const { return LIST(std::string(), ", ", std::string()); }
  void CLEAR();
  std::string LIST(const std::string& pPre = std::string(), const std::string& pSeperator = std::string(),
                   const std::string& pPost = std::string()) const;
  bool REMOVECNT(const std::string& pText);
  void SORT(bool pAscending = true);
  void CUT(int32_t pMax);
  void SORTRANDOM();
  Ref<cls_CollectionValue> ITEMRANDOM() const;
  Ref<cls_CollectionValue> ITEMKEY(const std::string& pKey) const { return ITEM(FIND(pKey)); }
  void letITEMKEY(const std::string& pKey, const Ref<cls_CollectionValue>& pValue) { letITEM(FIND(pKey), pValue); }
  Ref<cls_Collection> COLLECTION(int32_t pLevel = 0);

  // C++ access to the entries at positions 1 to count.
  const std::vector<Ref<cls_CollectionValue>>& entries() const noexcept { return entries_; }

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  friend class cls_CollectionValue;

  int32_t lookup(std::string_view pText, bool wantPosition) const;
  void entryRenamed() noexcept;
  void attach(const Ref<cls_CollectionValue>& entry);
  void detach(const Ref<cls_CollectionValue>& entry) noexcept;
  void replaceEntries(std::vector<Ref<cls_CollectionValue>> entries);
  void append(Ref<cls_CollectionValue> entry);
  void sortInsert(int32_t position);
  void removeAt(int32_t position, bool keepOrder);
  bool buildIndex() const;
  void dropIndex() const noexcept { index_.clear(); }

  int32_t rule_ = ID_CollRule_Unique;
  std::vector<Ref<cls_CollectionValue>> entries_;  // position p at p - 1
  int32_t capacity_ = 0;                            // the logical capacity MAX
  int sorted_ = 0;  // direction the names are known to be in (0: not known)
  mutable collections::PositionIndex index_;
};

}  // namespace zrv::stavik
