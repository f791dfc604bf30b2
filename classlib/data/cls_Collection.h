// The general list of texts: 1-based positions, a rule word that decides which texts it accepts
// (unique without regard to case, empty texts, sorted by character codes), and the default
// member ITEM. It is the most used class after the string tools: package reading, settings,
// file lists and script libraries all keep their texts here.
//
// Membership (EXISTS, the unique rule, REMOVECNT) goes through a case-insensitive index of the
// texts (folded text -> number of entries), so unique adds and lookups do not scan the list. The
// index is built the first time a lookup needs it on a list of some size and kept up to date by
// every change from then on; lists that are never searched (the pieces of a package) never pay
// for it. Sorted placement uses binary search while the list is known to be in order and falls
// back to the plain step-by-step placement otherwise, so results are the same either way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "classlib/core/Enums.h"
#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"
#include "platform/Text.h"

namespace zrv::stavik {

class cls_Collection : public Object, public DataOwner {
  ZRV_OBJECT(cls_Collection)
 public:
  cls_Collection();
  // enm_CollectionRule flags; 0 turns the uniqueness test off.
  int32_t RULE = ID_CollRule_Unique;

  // Appends the text without leading and trailing blanks, unless the rule refuses it (empty
  // without AllowEmpty, or already present under Unique); under a sort rule at its sorted place.
  void add(const std::string& pText);
  // Inserts the trimmed text at the 1-based position (below 1 = 1). Beyond the end or in a
  // sorted list it goes through add; under Unique equal entries are removed first.
  void INSERT(const std::string& pText, int32_t pIndex);
  int32_t count() const noexcept { return static_cast<int32_t>(items_.size()); }
  // The text at the position; "" for 0, negative or above count.
  std::string ITEM(int32_t pIndex) const;
  // Replaces the text as given (untrimmed); ignored out of range; a sorted list re-sorts it.
  void letITEM(int32_t pIndex, const std::string& pValue);
  // Whether an entry equals the text without regard to case.
  bool EXISTS(const std::string& pText) const { return contains(pText); }
  // Moves the last text into the position; False when out of range.
  bool REMOVE(int32_t pIndex);
  // Removes the position and moves the following texts up; False when out of range.
  bool REMOVEKEEPORDER(int32_t pIndex);
  // Removes every entry equal without regard to case, each by moving the last into the gap.
  bool REMOVECNT(const std::string& pText);
  void CLEAR();
  // The capacity: at least count; MAX let raises it (values below count are ignored).
  int32_t MAX() const noexcept { return capacity_ > count() ? capacity_ : count(); }
  void letMAX(int32_t pValue);
  // Shortens the list to at most pMax texts.
  void CUT(int32_t pMax);
  // Every text of the other list, in order, through add.
  void MERGE(const Ref<cls_Collection>& pCollection);
  // Sorts by character codes (case-sensitive), descending when pAscending is False.
  void SORT(bool pAscending = true);
  std::string LIST(const std::string& pPre, const std::string& pSeperator, const std::string& pPost) const;
  // Removes every text that occurs in pCol (without regard to case); the rest keep their order.
  void DIFFERENCE(const Ref<cls_Collection>& pCol);
  // Adds the pieces of pData cut at pSeperatorChar, or when that is empty at the first of CR (line
  // feeds dropped), tab, "/", ";" that the text holds, else at ",".
  void IMPORT(const std::string& pData, const std::string& pSeperatorChar = std::string());
  // A text -> IMPORT; an array -> each element of the first dimension as text through add.
  void IMPORTARRAY(const Variant& pArray);

  // DATA: the stored record "1.1" (version, identifier, RULE, count, each text; "1.0" lacks RULE),
  // the package (identifier, the texts as an array 1 to count, RULE, capacity, count; unpacking
  // gives the identifier back as text and an empty package sets only it, to "") and COPY
  // (identifier, RULE and texts).

  // Direct access for C++ callers.
  const std::vector<std::string>& items() const noexcept { return items_; }
  // add without building a std::string argument first.
  void addText(std::string_view text);
  bool contains(std::string_view text) const;
  // Appends the text as it is, past the rule (no trimming, no test, no sorting).
  void appendAsIs(std::string text);
  // Replaces all texts as they are (no trimming, no rule), e.g. when a stored list is read back.
  void assign(std::vector<std::string> texts);

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;

 private:
  // The case-insensitive index: folded text -> number of entries, in an open-addressing table
  // (linear probing, hashes kept beside the keys, removal by shifting back) so that a lookup is
  // one hash of the text and usually one comparison.
  struct IndexSlot {
    uint64_t hash = 0;
    int32_t count = 0;  // 0 = free
    std::string key;    // one of the entries (any case)
  };
  struct Index {
    std::vector<IndexSlot> slots;  // size 0 or a power of two
    size_t used = 0;
    int shift = 64;
    size_t home(uint64_t h) const noexcept { return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> shift); }
    size_t find(std::string_view text, uint64_t h) const noexcept;
    void add(const std::string& text);
    void remove(std::string_view text);
    void removeAll(std::string_view text);
    void clear() noexcept;
    void grow();
  };

  void appendTrimmed(std::string_view text);
  void placeSorted(size_t at);
  void afterPlainChange(size_t at);
  void indexAdd(const std::string& text) const;
  void indexRemove(std::string_view text) const;
  bool buildIndexIfWorthIt() const;
  int sortDirection() const noexcept;
  void removeAt(size_t at);  // move-last-into-gap

  std::vector<std::string> items_;
  int32_t capacity_ = 0;
  // Direction (ID_CollRule_SortedAscending / Descending) the whole list is known to be sorted in,
  // or 0 when unknown.
  int sortedAs_ = 0;
  mutable Index index_;
  mutable bool indexed_ = false;
};

}  // namespace zrv::stavik
