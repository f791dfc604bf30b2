// The one design behind the four lists of plain values (cls_CollectionInt, cls_CollectionBool,
// cls_CollectionDouble, cls_CollectionVariant): positions 1 to count, a rule word (unique,
// sorted either way, empty texts allowed), import from a separated text or an array, export as
// one text, sorting, random order and random pick, and persistence through the int_Data
// companion (stored record "1.1", package of five values, deep copy).
//
// What changes with the element type lives in a traits class (ValueTraits.h): the stored slot,
// equality, order, the conversions of imports and stored values, the text of a value. The array
// mirrors the framework's: slot 0 is a spare that always holds the empty value, positions 1 to
// count hold the values and the array reaches up to the capacity (MAX), whose slots past count
// hold the empty value; every add sets the capacity back to the count.
//
// Speed without changing results: lookups in cls_CollectionVariant go through an index of its
// texts with the first position of each (PositionIndex.h), built once a lookup meets a list of
// some size and kept right by every change, removals included, so that a lookup never passes over
// the list again; values that are not texts (objects can change their text behind the list's
// back) are never indexed and are always compared one by one. Sorted placement uses binary search
// while the list is known to be in order; SORT uses an O(n log n) sort whenever the values are
// totally ordered and the step-by-step exchange sort otherwise (both rebuild the index at the next
// lookup). The random orderings draw from the run time's one generator.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "classlib/Library.h"
#include "classlib/collections/CollectionSupport.h"
#include "classlib/collections/PositionIndex.h"
#include "classlib/core/Enums.h"
#include "classlib/data/DataOwner.h"
#include "classlib/data/mdl_package.h"
#include "platform/Declare.h"
#include "platform/Release.h"
#include "platform/Text.h"

namespace zrv::stavik::collections {

// A member pointer of the shared template as one of the concrete class, for member tables.
template <class D, class B, class R, class... A>
constexpr auto own(R (B::*f)(A...)) {
  return static_cast<R (D::*)(A...)>(f);
}

template <class Derived, class Traits>
class TypedCollection : public Object, public DataOwner {
 public:
  using Value = typename Traits::Value;  // what ITEM answers
  using Slot = typename Traits::Slot;    // what the array holds
  using Key = typename Traits::Key;      // what equality compares
  // The value parameter: by value for numbers, by reference for variants.
  using In = std::conditional_t<std::is_same_v<Value, Variant>, const Variant&, Value>;
  using RemoveArg = std::conditional_t<std::is_same_v<Value, Variant>, const std::string&, Value>;

  int32_t RULE() const noexcept { return rule_; }
  void letRULE(int32_t pValue) noexcept { rule_ = pValue; }

  // The capacity, at least count.
  int32_t MAX() const noexcept { return std::max(capacity(), count_); }
  // Taken only when not below count; slots past count hold the empty value.
  void letMAX(int32_t pValue) {
    if (pValue < count_) return;
    checkCapacity(pValue, sizeof(Slot));
    items_.resize(static_cast<size_t>(pValue) + 1, Traits::empty());
  }

  Value ITEM(int32_t pIndex) const {
    if (pIndex < 1 || pIndex > count_) return Traits::outOfRange();
    return Traits::value(items_[static_cast<size_t>(pIndex)]);
  }
  // Stores the value as given (no rule applies), then a sorted list moves it to its place.
  void letITEM(int32_t pIndex, In pValue) {
    if (pIndex < 1 || pIndex > count_) return;
    replaceAt(pIndex, Traits::slot(pValue));
    const int dir = sortDirection(rule_);
    if (dir == 0) {
      if (count_ > 1) sorted_ = 0;
      return;
    }
    sortInsert(pIndex);
  }

  bool EXISTS(In pValue) const { return findKey(Traits::key(Traits::slot(pValue)), false) > 0; }
  bool CONTAINS(In pValue) const { return EXISTS(pValue); }
  int32_t FIND(In pValue) const { return findKey(Traits::key(Traits::slot(pValue))); }
  int32_t count() const noexcept { return count_; }

  bool REMOVE(int32_t pIndex) {
    if (pIndex < 1 || pIndex > count_) return false;
    if (sortDirection(rule_) != 0)
      removeShifting(pIndex);
    else
      removeMovingLast(pIndex);
    return true;
  }
  bool REMOVEKEEPORDER(int32_t pIndex) {
    if (pIndex < 1 || pIndex > count_) return false;
    removeShifting(pIndex);
    return true;
  }

  void add(In pValue) {
    Slot s = Traits::slot(pValue);
    if (!Traits::accept(s, rule_)) return;  // cls_CollectionVariant: s becomes its trimmed text
    if ((rule_ & ID_CollRule_Unique) != 0 && findKey(Traits::key(s), false) > 0) return;
    append(std::move(s));
  }

  void INSERT(In pValue, int32_t pIndex) {
    Slot s = Traits::slot(pValue);
    if (!Traits::accept(s, rule_)) return;
    if ((rule_ & ID_CollRule_Unique) != 0) removeEqual(Traits::key(s));
    if (pIndex < 1) pIndex = 1;
    if (pIndex > count_ || sortDirection(rule_) != 0) {
      add(Traits::value(s));
      return;
    }
    ++count_;
    if (capacity() < count_) items_.resize(static_cast<size_t>(count_) + 1, Traits::empty());
    auto at = items_.begin() + pIndex;
    std::move_backward(at, items_.begin() + count_, items_.begin() + count_ + 1);
    *at = std::move(s);
    indexInserted(pIndex);
    sorted_ = 0;
  }

  bool LOAD(const std::string& pFile, const std::string& pPW = std::string()) { return loadOrSave(DATA(), pFile, pPW, false); }
  bool SAVE(const std::string& pFile, const std::string& pPW = std::string()) { return loadOrSave(DATA(), pFile, pPW, true); }

  // Each part converted to the element type (an error stops the import; parts added stay).
  void IMPORT(const std::string& pData, const std::string& pSeperatorChar = std::string()) {
    forEachImportPart(pData, pSeperatorChar,
                      [&](std::string_view part) { add(Traits::value(Traits::imported(Variant(part)))); });
  }

  void MERGE(const Ref<Derived>& pCollection) {
    if (!pCollection) raise(err::ObjectNotSet);
    const std::vector<Slot> values = pCollection->slots();
    for (const Slot& s : values) add(Traits::value(s));
  }

  // A text goes to IMPORT; the elements of an array's first dimension are converted and added,
  // an element that cannot be read or converted is skipped.
  void IMPORTARRAY(const Variant& pArray) {
    if (pArray.isString()) {
      IMPORT(pArray.stringRef(), std::string());
      return;
    }
    if (!pArray.isArray()) return;
    const Array& a = pArray.array();
    int32_t lower = 0, upper = -1;
    try {
      lower = a.lbound(1);
      upper = a.ubound(1);
    } catch (const Error&) {
      return;
    }
    for (int64_t i = lower; i <= upper; ++i) {
      Slot s;
      try {
        s = Traits::imported(a.get(static_cast<int32_t>(i)));
      } catch (const Error&) {
        continue;
      }
      add(Traits::value(s));
    }
  }

  std::string INFO() const { return LIST(std::string(), ", ", std::string()); }

  void CLEAR() {
    items_.assign(1, Traits::empty());
    count_ = 0;
    sorted_ = 0;
    dropIndex();
  }

  std::string LIST(const std::string& pPre = std::string(), const std::string& pSeperator = std::string(),
                   const std::string& pPost = std::string()) const {
    std::string out = pPre;
    for (int32_t i = 1; i <= count_; ++i) {
      if (i > 1) out += pSeperator;
      out += Traits::text(items_[static_cast<size_t>(i)]);
    }
    out += pPost;
    return out;
  }

  bool REMOVECNT(RemoveArg pValue) { return removeEqual(Traits::removeKey(pValue)); }

  void SORT(bool pAscending = true) {
    if (count_ < 2) return;
    auto first = items_.begin() + 1, last = items_.begin() + 1 + count_;
    if (totallyOrdered()) {
      if (pAscending)
        std::sort(first, last, [](const Slot& a, const Slot& b) { return Traits::less(a, b); });
      else
        std::sort(first, last, [](const Slot& a, const Slot& b) { return Traits::less(b, a); });
      sorted_ = pAscending ? ID_CollRule_SortedAscending : ID_CollRule_SortedDescending;
    } else {
      // Values without a total order (Empty beside numbers and texts, Null, objects): the
      // exchange sort, step by step.
      for (int32_t i = 1; i <= count_; ++i)
        for (int32_t j = i + 1; j <= count_; ++j) {
          const int c = Traits::compare(items_[static_cast<size_t>(j)], items_[static_cast<size_t>(i)]);
          if (pAscending ? c < 0 : c > 0) std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
        }
      sorted_ = 0;
    }
    dropIndex();
  }

  // Keeps the first pMax values (none for a negative pMax); nothing when count is below pMax.
  void CUT(int32_t pMax) {
    if (count_ < pMax) return;
    const int32_t keep = std::max(pMax, 0);
    if constexpr (Traits::kIndexed)
      if (index_.active() && keep < count_) index_.truncated(keep);
    count_ = keep;
    items_.resize(static_cast<size_t>(keep) + 1);
  }

  // A uniform permutation in place: values, their types and the identifier stay; a list under a
  // sort rule comes out in order again (equal values in random order).
  void SORTRANDOM() {
    if (count_ < 2) return;
    std::vector<int32_t> pool(static_cast<size_t>(count_));
    for (int32_t i = 0; i < count_; ++i) pool[static_cast<size_t>(i)] = i + 1;
    std::vector<Slot> order;
    order.reserve(pool.size());
    for (int32_t m = count_; m > 0; --m) {
      const size_t k = static_cast<size_t>(drawPosition(m) - 1);
      order.push_back(std::move(items_[static_cast<size_t>(pool[k])]));
      pool[k] = pool[static_cast<size_t>(m - 1)];
    }
    std::move(order.begin(), order.end(), items_.begin() + 1);
    dropIndex();
    sorted_ = 0;
    const int dir = sortDirection(rule_);
    if (dir == 0) return;
    auto first = items_.begin() + 1;
    if (totallyOrdered()) {
      if (dir == ID_CollRule_SortedDescending)
        std::stable_sort(first, first + count_, [](const Slot& a, const Slot& b) { return Traits::less(b, a); });
      else
        std::stable_sort(first, first + count_, [](const Slot& a, const Slot& b) { return Traits::less(a, b); });
      sorted_ = dir;
    } else {
      for (int32_t i = 2; i <= count_; ++i)
        placeSorted(first, first + i, static_cast<size_t>(i - 1), dir == ID_CollRule_SortedDescending, false,
                    Traits::compare);
    }
  }

  // A value drawn uniformly; the empty value on an empty list.
  Value ITEMRANDOM() const {
    if (count_ == 0) return Traits::value(Traits::empty());
    return ITEM(drawPosition(count_));
  }

  // Not in cls_CollectionVariant.
  Value ITEMFIRST() const
    requires(!Traits::kIndexed)
  { return count_ == 0 ? Traits::value(Traits::empty()) : ITEM(1); }
  void letITEMFIRST(In pValue)
    requires(!Traits::kIndexed)
  {
    if (count_ == 0) return;
    replaceAt(1, Traits::slot(pValue));
    if (count_ > 1) sorted_ = 0;
  }
  Value ITEMLAST() const
    requires(!Traits::kIndexed)
  { return count_ == 0 ? Traits::value(Traits::empty()) : ITEM(count_); }
  void letITEMLAST(In pValue)
    requires(!Traits::kIndexed)
  {
    if (count_ == 0) return;
    replaceAt(count_, Traits::slot(pValue));
    if (count_ > 1) sorted_ = 0;
  }

  // Every value that occurs in pCol leaves this list, all occurrences of each (cls_CollectionInt
  // and cls_CollectionDouble).
  void DIFFERENCE(const Ref<Derived>& pCol)
    requires(Traits::kDifference)
  {
    if (!pCol) raise(err::ObjectNotSet);
    const std::vector<Slot> values = pCol->slots();
    for (const Slot& s : values) removeEqual(Traits::key(s));
  }

  // C++ access: the values at positions 1 to count.
  std::vector<Slot> slots() const {
    return std::vector<Slot>(items_.begin() + 1, items_.begin() + 1 + count_);
  }

 protected:
  TypedCollection() : rule_(Traits::kInitialRule) {
    items_.assign(1, Traits::empty());
  }
  // Values may be lists holding lists ..., nested as deep as code builds them.
  ~TypedCollection() override {
    if constexpr (std::is_same_v<Slot, Variant>) releaseAllLater(items_);
  }

  // Stored record: "1.1", DATA.ID, RULE, count, the values (one item each).
  void dataStore(const Ref<tmp_FileIO>& pFile) override {
    Variant head[] = {Variant("1.1"), DATA()->ID(), Variant(rule_), Variant(count_)};
    for (auto& v : head) pFile->STORE(std::span<Variant>(&v, 1));
    for (int32_t i = 1; i <= count_; ++i) {
      Variant v = Traits::toVariant(items_[static_cast<size_t>(i)]);
      pFile->STORE(std::span<Variant>(&v, 1));
    }
  }

  void dataRead(const Ref<tmp_FileIO>& pFile) override {
    const std::string version = upper(pFile->READFNC().toString());
    if (version < "1.0" || version > "1.1") return;  // another version: keep everything
    DATA()->letID(pFile->READFNC());
    rule_ = version >= "1.1" ? pFile->READFNC().toLong() : ID_CollRule_Unique;
    const int32_t n = pFile->READFNC().toLong();
    if (n < 0) raise(err::Subscript);
    checkCapacity(n, sizeof(Slot));
    CLEAR();
    items_.reserve(static_cast<size_t>(std::min(n, 4096)) + 1);
    try {
      for (int32_t i = 1; i <= n; ++i) items_.push_back(Traits::stored(pFile->READFNC()));
    } catch (...) {
      // The stored count stands; the positions not read keep the empty value.
      items_.resize(static_cast<size_t>(n) + 1, Traits::empty());
      count_ = n;
      throw;
    }
    count_ = n;
  }

  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override {
    auto other = std::dynamic_pointer_cast<Derived>(objectOf(pOther));
    if (!other) raise(err::TypeMismatch);
    std::vector<Slot> copy;
    copy.reserve(static_cast<size_t>(other->count_) + 1);
    copy.push_back(Traits::empty());
    for (int32_t i = 1; i <= other->count_; ++i) copy.push_back(Traits::copied(other->items_[static_cast<size_t>(i)]));
    const Variant id = other->DATA()->ID();
    const int32_t rule = other->rule_;
    DATA()->letID(id);
    rule_ = rule;
    CLEAR();
    items_ = std::move(copy);
    count_ = static_cast<int32_t>(items_.size()) - 1;
    pcDone = true;
  }

  // Package: DATA.ID, the whole array (0 to MAX), RULE, MAX, count.
  void dataPack(std::string& pcPackage) override {
    const int32_t top = capacity();
    Array all(Traits::kArrayType, 0, top);
    for (int32_t i = 0; i <= top; ++i) all.set(i, Traits::toVariant(items_[static_cast<size_t>(i)]));
    Variant values[] = {DATA()->ID(), Variant(std::move(all)), Variant(rule_), Variant(top), Variant(count_)};
    pcPackage = mdl_package::pack(values);
  }

  // Values missing from the package keep theirs. The array decides the capacity; a count
  // beyond it is cut to it, and slots past the count are emptied.
  void dataUnpack(std::string& prPackage) override {
    Variant id = DATA()->ID();
    Variant all;
    int32_t rule = rule_, top = capacity(), n = count_;
    Variant targets[] = {Variant::ref(id), Variant::ref(all), Variant::ref(rule), Variant::ref(top), Variant::ref(n)};
    mdl_package::unpack(prPackage, targets);
    if (all.isArray() && all.array().dimensions() == 1) {
      const Array& a = all.array();
      const int32_t upper = std::max(a.ubound(1), 0);
      checkCapacity(upper, sizeof(Slot));
      std::vector<Slot> values(static_cast<size_t>(upper) + 1, Traits::empty());
      for (int32_t i = std::max(a.lbound(1), 1); i <= a.ubound(1); ++i)
        values[static_cast<size_t>(i)] = Traits::stored(a.get(i));
      CLEAR();
      items_ = std::move(values);
    }
    rule_ = rule;
    count_ = std::clamp(n, 0, capacity());
    for (size_t i = static_cast<size_t>(count_) + 1; i < items_.size(); ++i) items_[i] = Traits::empty();
    items_[0] = Traits::empty();
    dropIndex();
    sorted_ = 0;
    DATA()->letID(Variant(id.toString()));
  }

  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override { pcNewInstance = make<Derived>(); }

 private:
  // Lists from this size on keep the index of texts once a lookup needs it.
  static constexpr int32_t kIndexFrom = 16;
  struct NoIndex {};

  int32_t capacity() const noexcept { return static_cast<int32_t>(items_.size()) - 1; }

  bool totallyOrdered() const {
    if constexpr (Traits::kIndexed) {
      ValueKinds kinds;
      for (int32_t i = 1; i <= count_; ++i) kinds.note(items_[static_cast<size_t>(i)]);
      return kinds.totallyOrdered();
    } else {
      for (int32_t i = 1; i <= count_; ++i)
        if (!Traits::ordered(items_[static_cast<size_t>(i)])) return false;
      return true;
    }
  }

  // Appends at the end (capacity = the new count), then a sorted list moves it to its place.
  void append(Slot s) {
    ++count_;
    items_.resize(static_cast<size_t>(count_) + 1, Traits::empty());
    items_[static_cast<size_t>(count_)] = std::move(s);
    indexInserted(count_);
    const int dir = sortDirection(rule_);
    if (dir != 0) {
      sortInsert(count_);
    } else if (count_ > 1 && sorted_ != 0) {
      const int c = Traits::compare(items_[static_cast<size_t>(count_ - 1)], items_[static_cast<size_t>(count_)]);
      if (sorted_ == ID_CollRule_SortedDescending ? c < 0 : c > 0) sorted_ = 0;
    }
  }

  // The value at position a goes to its sorted place among the others.
  void sortInsert(int32_t a) {
    const int dir = sortDirection(rule_);
    const bool known = count_ <= 2 || sorted_ == dir;
    bool binary = known;
    // Binary search needs a total order: only texts, which the index vouches for.
    if constexpr (Traits::kIndexed) binary = known && index_.active() && index_.unkeyed() == 0;
    auto first = items_.begin() + 1;
    const size_t to = placeSorted(first, first + count_, static_cast<size_t>(a - 1),
                                  dir == ID_CollRule_SortedDescending, binary, Traits::compare);
    sorted_ = known ? dir : 0;
    if constexpr (Traits::kIndexed)
      if (index_.active()) index_.moved(a, static_cast<int32_t>(to) + 1);
  }

  void replaceAt(int32_t pos, Slot s) {
    items_[static_cast<size_t>(pos)] = std::move(s);
    if constexpr (Traits::kIndexed)
      if (index_.active()) index_.replaced(pos, keyOf(items_[static_cast<size_t>(pos)]));
  }

  // Unsorted removal: the last value moves into the gap.
  void removeMovingLast(int32_t pos) {
    if (pos != count_) {
      items_[static_cast<size_t>(pos)] = std::move(items_[static_cast<size_t>(count_)]);
      sorted_ = 0;
    }
    if constexpr (Traits::kIndexed)
      if (index_.active()) index_.erased(pos, true);
    shrinkAfterRemoval();
  }

  // Removal keeping the order: the values after pos move up one place.
  void removeShifting(int32_t pos) {
    std::move(items_.begin() + pos + 1, items_.begin() + count_ + 1, items_.begin() + pos);
    if constexpr (Traits::kIndexed)
      if (index_.active()) index_.erased(pos, false);
    shrinkAfterRemoval();
  }

  // count and capacity drop by one; the freed slot holds the empty value.
  void shrinkAfterRemoval() {
    items_[static_cast<size_t>(count_)] = Traits::empty();
    --count_;
    items_.pop_back();
  }

  // Removes every value equal to the key, one removal at a time; True when one was removed.
  bool removeEqual(const Key& key) {
    int32_t i = findKey(key);
    if (i < 0) return false;
    while (i <= count_) {
      if (Traits::matches(items_[static_cast<size_t>(i)], key))
        REMOVE(i);  // the value moved into i is looked at next
      else
        ++i;
    }
    return true;
  }

  // ---- lookups ----------------------------------------------------------------------------------

  // The first of positions 1 to last whose value equals the key, or -1; with unkeyedOnly only the
  // values that are not texts are looked at.
  int32_t scan(const Key& key, int32_t last, bool unkeyedOnly = false) const {
    if constexpr (!Traits::kIndexed) {
      (void)unkeyedOnly;
      const auto first = items_.begin() + 1, end = first + last;
      const auto it = std::find(first, end, key);  // numbers: the slot is its own key
      return it == end ? -1 : static_cast<int32_t>(it - first) + 1;
    } else {
      for (int32_t i = 1; i <= last; ++i) {
        const Slot& s = items_[static_cast<size_t>(i)];
        if (unkeyedOnly && s.isString()) continue;
        if (Traits::matches(s, key)) return i;
      }
      return -1;
    }
  }

  // The first position of a value equal to the key, or -1; without wantPosition any positive
  // answer only means that there is one.
  int32_t findKey(const Key& key, bool wantPosition = true) const {
    if constexpr (Traits::kIndexed) {
      if (!buildIndex()) return scan(key, count_);
      if (index_.unkeyed() == 0) {
        if (wantPosition) return index_.first(key);
        return index_.contains(key) ? 1 : -1;
      }
      // Values without a text of their own are compared one by one, up to the first text found.
      const int32_t text = index_.first(key);
      const int32_t other = scan(key, text < 0 ? count_ : text - 1, true);
      return other > 0 ? other : text;
    } else {
      (void)wantPosition;
      return scan(key, count_);
    }
  }

  static const std::string* keyOf(const Slot& s) {
    if constexpr (Traits::kIndexed)
      return s.isString() ? &s.stringRef() : nullptr;
    else
      return nullptr;
  }

  bool buildIndex() const {
    if constexpr (Traits::kIndexed) {
      if (index_.active()) return true;
      if (count_ < kIndexFrom) return false;
      index_.build(count_, [this](int32_t p) { return keyOf(items_[static_cast<size_t>(p)]); });
      return true;
    } else {
      return false;
    }
  }

  // The value now at pos entered the list; the values from pos on had moved one place back.
  void indexInserted(int32_t pos) {
    if constexpr (Traits::kIndexed)
      if (index_.active()) index_.inserted(pos, keyOf(items_[static_cast<size_t>(pos)]));
  }

  void dropIndex() noexcept {
    if constexpr (Traits::kIndexed) index_.clear();
  }

  int32_t rule_;
  std::vector<Slot> items_;  // [0] spare, 1..count values, up to the capacity
  int32_t count_ = 0;
  // The direction positions 1..count are known to be sorted in (0: not known).
  int sorted_ = 0;
  [[no_unique_address]] mutable std::conditional_t<Traits::kIndexed, PositionIndex, NoIndex> index_;
};

}  // namespace zrv::stavik::collections
