/*
 * Keeps named entries in a vector, with optional help from an index of names and a mark, sorted_,
 * for the direction the names are known to be in. Entries are shared with callers, so each one in
 * the list carries a link back to it, and a rename through that link drops the index and the mark.
 * Members that move, add or remove entries must keep the vector, links, index, mark and capacity_
 * in agreement. New names pass through add, which applies the rule word, and append, which finds
 * the place; loading, copying and unpacking exchange the whole vector through replaceEntries.
 */
#include "classlib/collections/cls_CollectionValues.h"

#include <span>

#include "classlib/Library.h"
#include "classlib/collections/CollectionSupport.h"
#include "classlib/data/mdl_package.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::stavik {

using collections::compareOrdinal;
using collections::sortDirection;

ZRV_CLASS(cls_CollectionValues, kLibrary, ClassKind::Creatable, "") {
  c.prop("RULE", &cls_CollectionValues::RULE, &cls_CollectionValues::letRULE);
  c.propSet("DATA", &cls_CollectionValues::DATA, ownedBy<cls_CollectionValues>(&cls_CollectionValues::setDATA));
  c.prop("MAX", &cls_CollectionValues::MAX, &cls_CollectionValues::letMAX);
  c.prop("ITEM", &cls_CollectionValues::ITEM, &cls_CollectionValues::letITEM, {"pIndex"});
  c.method("EXISTS", &cls_CollectionValues::EXISTS, {"pText"});
  c.method("CONTAINS", &cls_CollectionValues::CONTAINS, {"pText"});
  c.method("FIND", &cls_CollectionValues::FIND, {"pText"});
  c.get("count", &cls_CollectionValues::count);
  c.method("REMOVE", &cls_CollectionValues::REMOVE, {"pIndex"});
  c.method("REMOVEKEEPORDER", &cls_CollectionValues::REMOVEKEEPORDER, {"pIndex"});
  c.method("add", &cls_CollectionValues::add, {"pText", opt("pValues")});
  c.method("CREATE", &cls_CollectionValues::CREATE, {"pText", "pVars"});
  c.method("INSERT", &cls_CollectionValues::INSERT, {"pText", "pIndex", opt("pValues")});
  c.method("LOAD", &cls_CollectionValues::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &cls_CollectionValues::SAVE, {"pFile", opt("pPW", "")});
  c.method("IMPORT", &cls_CollectionValues::IMPORT, {"pData", opt("pSeperatorChar", "")});
  c.method("MERGE", &cls_CollectionValues::MERGE, {"pCollection"});
  c.method("IMPORTARRAY", &cls_CollectionValues::IMPORTARRAY, {"pArray"});
  c.method("INFO", &cls_CollectionValues::INFO);
  c.method("CLEAR", &cls_CollectionValues::CLEAR);
  c.method("LIST", &cls_CollectionValues::LIST, {opt("pPre", ""), opt("pSeperator", ""), opt("pPost", "")});
  c.method("REMOVECNT", &cls_CollectionValues::REMOVECNT, {"pText"});
  c.method("SORT", &cls_CollectionValues::SORT, {opt("pAscending", true)});
  c.method("CUT", &cls_CollectionValues::CUT, {"pMax"});
  c.method("SORTRANDOM", &cls_CollectionValues::SORTRANDOM);
  c.method("ITEMRANDOM", &cls_CollectionValues::ITEMRANDOM);
  c.prop("ITEMKEY", &cls_CollectionValues::ITEMKEY, &cls_CollectionValues::letITEMKEY, {"pKey"});
  c.method("COLLECTION", &cls_CollectionValues::COLLECTION, {opt("pLevel", 0)});
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
}

namespace {
// Lists from this size on keep the index of names once a lookup needs it.
constexpr int32_t kIndexFrom = 16;

// Compares the names kept in the entries, so sorting makes no companions. A name without a text
// form counts as empty.
int compareNames(const Ref<cls_CollectionValue>& a, const Ref<cls_CollectionValue>& b) {
  return compareOrdinal(a->nameText(), b->nameText());
}
}  // namespace

cls_CollectionValues::cls_CollectionValues() = default;

cls_CollectionValues::~cls_CollectionValues() {
  // An entry handed out by ITEM can outlive the list and then has no list to tell about renames.
  for (const auto& e : entries_) e->owner_.reset();
}

// ---- entries and their owner link ------------------------------------------------------------------

void cls_CollectionValues::entryRenamed() noexcept {
  dropIndex();
  // A single entry is in order whatever its name, so only longer lists lose the mark.
  if (count() > 1) sorted_ = 0;
}

// The link is empty when no reference owns the list; buildIndex makes no index in that case, as
// renames could not reach it.
void cls_CollectionValues::attach(const Ref<cls_CollectionValue>& entry) { entry->owner_ = weak_from_this(); }

void cls_CollectionValues::detach(const Ref<cls_CollectionValue>& entry) noexcept { entry->owner_.reset(); }

void cls_CollectionValues::replaceEntries(std::vector<Ref<cls_CollectionValue>> entries) {
  // The old entries are detached before the new ones are attached, so an entry that is in both
  // vectors ends up linked. The capacity is left to the caller.
  for (const auto& e : entries_) detach(e);
  entries_ = std::move(entries);
  for (const auto& e : entries_) attach(e);
  dropIndex();
  sorted_ = 0;
}

// Appends (capacity = the new count), then a sorted list moves the entry to its place.
void cls_CollectionValues::append(Ref<cls_CollectionValue> entry) {
  attach(entry);
  entries_.push_back(std::move(entry));
  const int32_t n = count();
  capacity_ = n;
  // The index is given the new entry at position n first, because sortInsert reports its move from
  // there. It gets the address of the name inside the entry, which stays the same when the vector
  // grows.
  if (index_.active()) index_.inserted(n, &entries_.back()->nameText());
  const int dir = sortDirection(rule_);
  if (dir != 0) {
    sortInsert(n);
  } else if (n > 1 && sorted_ != 0) {
    // Without a sort rule the mark from an earlier SORT survives while new names fit the order:
    // after a, c an added d keeps it, an added b clears it.
    const int c = compareNames(entries_[static_cast<size_t>(n - 2)], entries_.back());
    if (sorted_ == ID_CollRule_SortedDescending ? c < 0 : c > 0) sorted_ = 0;
  }
}

void cls_CollectionValues::sortInsert(int32_t position) {
  const int dir = sortDirection(rule_);
  // Says whether the other entries are already in the rule's order. With two entries in all there
  // is just one other, which is in order by itself. If the order is not known, the mark stays 0
  // after the placing.
  const bool known = count() <= 2 || sorted_ == dir;
  const size_t to = collections::placeSorted(entries_.begin(), entries_.end(), static_cast<size_t>(position - 1),
                                             dir == ID_CollRule_SortedDescending, known, compareNames);
  sorted_ = known ? dir : 0;
  if (index_.active()) index_.moved(position, static_cast<int32_t>(to) + 1);
}

void cls_CollectionValues::removeAt(int32_t position, bool keepOrder) {
  const auto at = static_cast<size_t>(position - 1);
  // Holding the entry here keeps its name alive until the index has dropped the position.
  Ref<cls_CollectionValue> gone = std::move(entries_[at]);
  detach(gone);
  if (keepOrder) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  } else {
    // The last entry fills the gap, so nothing else has to shift: taking position 2 out of a, b,
    // c, d leaves a, d, c. Removing the last position moves nothing, and the mark stays valid.
    if (at + 1 != entries_.size()) {
      entries_[at] = std::move(entries_.back());
      sorted_ = 0;
    }
    entries_.pop_back();
  }
  // The second argument tells the index which way the gap was closed: by the last entry, or by
  // moving up the later ones.
  if (index_.active()) index_.erased(position, !keepOrder);
  capacity_ = std::max(capacity_ - 1, 0);
}

// ---- the index of names ---------------------------------------------------------------------------

// Used only when the list is owned by a reference, so that renamed entries can reach it.
bool cls_CollectionValues::buildIndex() const {
  // The size test only decides whether an index is built; one that is active stays in use when the
  // list shrinks below kIndexFrom.
  if (index_.active()) return true;
  if (count() < kIndexFrom || weak_from_this().expired()) return false;
  index_.build(count(), [this](int32_t p) { return &entries_[static_cast<size_t>(p - 1)]->nameText(); });
  return true;
}

int32_t cls_CollectionValues::FIND(const std::string& pText) const { return lookup(pText, true); }

// The first position of the name, or -1; without wantPosition any positive answer means "there".
int32_t cls_CollectionValues::lookup(std::string_view pText, bool wantPosition) const {
  if (buildIndex()) {
    if (wantPosition) return index_.first(pText);
    return index_.contains(pText) ? 1 : -1;
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string& name = entries_[i]->nameText();
    // Names match without regard to case. The lengths are compared first, which rules out most
    // names cheaply.
    if (name.size() == pText.size() && equalsNoCase(name, pText)) return static_cast<int32_t>(i + 1);
  }
  return -1;
}

// ---- members --------------------------------------------------------------------------------------

void cls_CollectionValues::letMAX(int32_t pValue) {
  // A maximum below the present count is ignored, so the capacity does not fall under the number
  // of entries. The value is only noted; no room is reserved.
  if (pValue < count()) return;
  collections::checkCapacity(pValue, sizeof(Ref<cls_CollectionValue>));
  capacity_ = pValue;
}

Ref<cls_CollectionValue> cls_CollectionValues::ITEM(int32_t pIndex) const {
  // Outside 1 to count the caller gets a new entry that belongs to no list, so changes to it have
  // no effect here.
  if (pIndex < 1 || pIndex > count()) return make<cls_CollectionValue>();
  return entries_[static_cast<size_t>(pIndex - 1)];
}

// Copies pValue into the stored entry and does not put the object itself in the list. References
// to the entry handed out earlier therefore see the new name and values. A position outside 1 to
// count is ignored.
void cls_CollectionValues::letITEM(int32_t pIndex, const Ref<cls_CollectionValue>& pValue) {
  if (pIndex < 1 || pIndex > count()) return;
  entries_[static_cast<size_t>(pIndex - 1)]->DATA()->COPY(pValue);  // the rename drops the index
  if (sortDirection(rule_) != 0)
    sortInsert(pIndex);
  else if (count() > 1)
    sorted_ = 0;
}

bool cls_CollectionValues::REMOVE(int32_t pIndex) {
  if (pIndex < 1 || pIndex > count()) return false;
  // Without a sort rule the last entry may move into the gap, even after a call of SORT;
  // REMOVEKEEPORDER is the member that keeps the order.
  removeAt(pIndex, sortDirection(rule_) != 0);
  return true;
}

bool cls_CollectionValues::REMOVEKEEPORDER(int32_t pIndex) {
  if (pIndex < 1 || pIndex > count()) return false;
  removeAt(pIndex, true);
  return true;
}

void cls_CollectionValues::add(const std::string& pText, const Ref<cls_CollectionVariant>& pValues) {
  const std::string_view name = collections::trimSpaces(pText);
  if (name.empty() && (rule_ & ID_CollRule_AllowEmpty) == 0) return;
  // Under the Unique rule the entry already there wins and pValues is dropped with the name.
  // INSERT does the opposite and removes the old entry first.
  if ((rule_ & ID_CollRule_Unique) != 0 && lookup(name, false) > 0) return;
  auto entry = make<cls_CollectionValue>();
  entry->letNAME(std::string(name));
  if (pValues) entry->VALUES()->DATA()->COPY(pValues);
  append(std::move(entry));
}

void cls_CollectionValues::CREATE(const std::string& pText, ParamArray pVars) {
  auto values = make<cls_CollectionVariant>();
  // AllowEmpty alone sets neither Unique nor a sort direction, so that empty and repeated
  // arguments keep their places.
  values->letRULE(ID_CollRule_AllowEmpty);
  for (const Variant& v : pVars) values->add(v.value());
  add(pText, values);
}

void cls_CollectionValues::INSERT(const std::string& pText, int32_t pIndex, const Ref<cls_CollectionVariant>& pValues) {
  const std::string name(collections::trimSpaces(pText));
  if (name.empty() && (rule_ & ID_CollRule_AllowEmpty) == 0) return;
  // pIndex is read against the list after this removal. With a, b, c under Unique, inserting c at
  // 3 first leaves a, b; 3 is then past the end, and add appends c.
  if ((rule_ & ID_CollRule_Unique) != 0) REMOVECNT(name);
  if (pIndex < 1) pIndex = 1;
  // Past the end, or under a sort rule, the wanted position has no meaning, and add finds the
  // place.
  if (pIndex > count() || sortDirection(rule_) != 0) {
    add(name, pValues);
    return;
  }
  auto entry = make<cls_CollectionValue>();
  entry->letNAME(name);
  if (pValues) entry->VALUES()->DATA()->COPY(pValues);
  attach(entry);
  entries_.insert(entries_.begin() + (pIndex - 1), std::move(entry));
  // The capacity grows only when the count passes it, while append sets it to the count.
  capacity_ = std::max(capacity_, count());
  if (index_.active()) index_.inserted(pIndex, &entries_[static_cast<size_t>(pIndex - 1)]->nameText());
  sorted_ = 0;
}

bool cls_CollectionValues::LOAD(const std::string& pFile, const std::string& pPW) {
  return collections::loadOrSave(DATA(), pFile, pPW, false);
}

bool cls_CollectionValues::SAVE(const std::string& pFile, const std::string& pPW) {
  return collections::loadOrSave(DATA(), pFile, pPW, true);
}

void cls_CollectionValues::IMPORT(const std::string& pData, const std::string& pSeperatorChar) {
  collections::forEachImportPart(pData, pSeperatorChar, [&](std::string_view part) { add(std::string(part)); });
}

void cls_CollectionValues::MERGE(const Ref<cls_CollectionValues>& pCollection) {
  if (!pCollection) raise(err::ObjectNotSet);
  std::vector<std::string> names;
  names.reserve(pCollection->entries_.size());
  // The names are collected first because add enlarges entries_, which would break this loop when
  // a list is merged with itself. A name without text raises here, before anything is added. Only
  // names are taken over, not the values.
  for (const auto& e : pCollection->entries_) names.push_back(e->NAME());
  for (const auto& n : names) add(n);
}

void cls_CollectionValues::IMPORTARRAY(const Variant& pArray) {
  if (pArray.isString()) {
    IMPORT(pArray.stringRef());
    return;
  }
  if (!pArray.isArray()) return;
  const Array& a = pArray.array();
  int32_t lower = 0, upperBound = -1;
  try {
    // An array without dimensions raises here and is treated as having no elements.
    lower = a.lbound(1);
    upperBound = a.ubound(1);
  } catch (const Error&) {
    return;
  }
  // The 64-bit counter can step past an upper bound of 2147483647, where a 32-bit one would
  // overflow.
  for (int64_t i = lower; i <= upperBound; ++i) {
    std::string text;
    try {
      text = a.get(static_cast<int32_t>(i)).toString();
    } catch (const Error&) {
      continue;
    }
    add(text);
  }
}

void cls_CollectionValues::CLEAR() {
  // RULE and the list's ID stay as they are; only the entries, the index, the sort mark and the
  // capacity go.
  replaceEntries({});
  capacity_ = 0;
}

std::string cls_CollectionValues::LIST(const std::string& pPre, const std::string& pSeperator,
                                       const std::string& pPost) const {
  // The texts before and after are put out for an empty list too: with "[", "," and "]" the names
  // a and b give [a,b], and no entries give [].
  std::string out = pPre;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (i > 0) out += pSeperator;
    out += entries_[i]->NAME();
  }
  out += pPost;
  return out;
}

bool cls_CollectionValues::REMOVECNT(const std::string& pText) {
  int32_t i = FIND(pText);
  if (i < 0) return false;
  // FIND gave the first match, so earlier positions need no look. With b, x, b the removal at 1
  // brings the last b there; it goes too, and x remains. The text is compared as given, without
  // trimming.
  while (i <= count()) {
    const std::string& name = entries_[static_cast<size_t>(i - 1)]->nameText();
    if (name.size() == pText.size() && equalsNoCase(name, pText))
      REMOVE(i);  // the entry moved into i is looked at next
    else
      ++i;
  }
  return true;
}

void cls_CollectionValues::SORT(bool pAscending) {
  if (count() < 2) return;
  if (pAscending)
    std::sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return compareNames(a, b) < 0; });
  else
    std::sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return compareNames(b, a) < 0; });
  // Only the present order is noted; the rule word is not changed, so later additions are not
  // sorted in. Equal names may come out in any order.
  sorted_ = pAscending ? ID_CollRule_SortedAscending : ID_CollRule_SortedDescending;
  dropIndex();
}

void cls_CollectionValues::CUT(int32_t pMax) {
  if (count() < pMax) return;
  // Zero and negative values empty the list. With five entries, CUT 3 keeps positions 1 to 3 and
  // sets the capacity to 3. The sort mark stays, since the front part of an ordered list is still
  // in order.
  const auto keep = static_cast<size_t>(std::max(pMax, 0));
  for (size_t i = keep; i < entries_.size(); ++i) detach(entries_[i]);
  // The index is shortened while the names it refers to still exist.
  if (index_.active() && keep < entries_.size()) index_.truncated(static_cast<int32_t>(keep));
  entries_.resize(keep);
  capacity_ = static_cast<int32_t>(keep);
}

// A uniform permutation in place: the entries, their names and values and the list's identifier
// stay; a list under a sort rule comes out in name order again (equal names in random order).
void cls_CollectionValues::SORTRANDOM() {
  const int32_t n = count();
  if (n < 2) return;
  std::vector<int32_t> pool(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) pool[static_cast<size_t>(i)] = i;
  std::vector<Ref<cls_CollectionValue>> order;
  order.reserve(entries_.size());
  for (int32_t m = n; m > 0; --m) {
    const auto k = static_cast<size_t>(collections::drawPosition(m) - 1);
    order.push_back(std::move(entries_[static_cast<size_t>(pool[k])]));
    // The last number still in play fills the drawn slot, so no entry is drawn twice. With pool 0,
    // 1, 2 a draw of 1 takes entry 0 and leaves 2, 1 for the next round, which draws from two.
    pool[k] = pool[static_cast<size_t>(m - 1)];
  }
  entries_ = std::move(order);
  dropIndex();
  sorted_ = 0;
  const int dir = sortDirection(rule_);
  if (dir == ID_CollRule_SortedDescending)
    std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return compareNames(b, a) < 0; });
  else if (dir != 0)
    std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return compareNames(a, b) < 0; });
  sorted_ = dir;
}

Ref<cls_CollectionValue> cls_CollectionValues::ITEMRANDOM() const {
  if (entries_.empty()) return make<cls_CollectionValue>();
  return ITEM(collections::drawPosition(count()));
}

Ref<cls_Collection> cls_CollectionValues::COLLECTION(int32_t pLevel) {
  auto out = make<cls_Collection>();
  // Replaces the new collection's Unique rule, so that repeated and empty texts are kept and
  // position p of the result belongs to entry p. Level 0 takes the names, level 2 the second value
  // of each entry.
  out->RULE = ID_CollRule_AllowEmpty;
  out->letMAX(count());
  for (const auto& e : entries_) {
    if (pLevel == 0)
      out->add(e->NAME());
    else
      out->add(e->VALUES()->ITEM(pLevel).toString());
  }
  return out;
}

// ---- persistence ----------------------------------------------------------------------------------

// Record "1.1": version, DATA.ID, RULE, count, then each entry's own record.
void cls_CollectionValues::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant head[] = {Variant("1.1"), DATA()->ID(), Variant(rule_), Variant(count())};
  for (auto& v : head) pFile->STORE(std::span<Variant>(&v, 1));
  // Asking for DATA makes the companion of each entry that has none yet.
  for (const auto& e : entries_) e->DATA()->STORE(pFile);
}

// Another version leaves the list as it was; a read that fails keeps the entries read before.
void cls_CollectionValues::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = upper(pFile->READFNC().toString());
  if (version < "1.0" || version > "1.1") return;
  DATA()->letID(pFile->READFNC());
  // A "1.0" record has no RULE field; reading one would take the count instead, so such lists get
  // the Unique rule.
  rule_ = version >= "1.1" ? pFile->READFNC().toLong() : ID_CollRule_Unique;
  const int32_t n = pFile->READFNC().toLong();
  if (n < 0) raise(err::Subscript);
  collections::checkCapacity(n, sizeof(Ref<cls_CollectionValue>));
  replaceEntries({});
  capacity_ = n;
  // The count comes from the file, so at most 4096 places are reserved ahead; the vector grows
  // further as entries really arrive.
  entries_.reserve(static_cast<size_t>(std::min(n, 4096)));
  for (int32_t i = 0; i < n; ++i) {
    auto entry = make<cls_CollectionValue>();
    entry->DATA()->READ(pFile);
    // Linked only after its record has been read, so taking its name from the file does not call
    // back into this list.
    attach(entry);
    entries_.push_back(std::move(entry));
  }
}

void cls_CollectionValues::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_CollectionValues>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  // The copies are complete before this list changes, so an entry that fails to copy leaves it as
  // it was, and copying a list onto itself works.
  std::vector<Ref<cls_CollectionValue>> copies;
  copies.reserve(other->entries_.size());
  for (const auto& e : other->entries_) {
    auto entry = make<cls_CollectionValue>();
    entry->DATA()->COPY(e);
    copies.push_back(std::move(entry));
  }
  const Variant id = other->DATA()->ID();
  const int32_t rule = other->rule_;
  DATA()->letID(id);
  rule_ = rule;
  replaceEntries(std::move(copies));
  capacity_ = count();
  pcDone = true;
}

// Package: DATA.ID, the entry array 0 to MAX (empty slots at 0 and past count), RULE, MAX, count.
void cls_CollectionValues::dataPack(std::string& pcPackage) {
  const int32_t top = MAX();
  Array all(VarType::Object, 0, top);
  // Position p stands at array index p, one above its place in the vector. With two entries and
  // MAX 4 the array runs from 0 to 4, and 0, 3 and 4 stay empty.
  for (size_t i = 0; i < entries_.size(); ++i) all.set(static_cast<int32_t>(i + 1), Variant(ObjectRef(entries_[i])));
  Variant values[] = {DATA()->ID(), Variant(std::move(all)), Variant(rule_), Variant(top), Variant(count())};
  pcPackage = mdl_package::pack(values);
}

// Values missing from the package keep theirs; a count beyond the array is cut to it, and a slot
// that holds no entry gets a new empty one, so that every position holds an entry.
void cls_CollectionValues::dataUnpack(std::string& prPackage) {
  Variant id = DATA()->ID();
  Variant all;
  int32_t rule = rule_, top = MAX(), n = count();
  Variant targets[] = {Variant::ref(id), Variant::ref(all), Variant::ref(rule), Variant::ref(top), Variant::ref(n)};
  mdl_package::unpack(prPackage, targets);
  rule_ = rule;
  // Without a one-dimensional array the present entries and capacity stay, while RULE and the ID
  // are still taken over.
  if (all.isArray() && all.array().dimensions() == 1) {
    const Array& a = all.array();
    const int32_t upperBound = std::max(a.ubound(1), 0);
    collections::checkCapacity(upperBound, sizeof(Ref<cls_CollectionValue>));
    // A count of 5 with an array that ends at 3 becomes 3, and a negative count becomes 0.
    n = std::clamp(n, 0, upperBound);
    std::vector<Ref<cls_CollectionValue>> entries;
    entries.reserve(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
      Ref<cls_CollectionValue> e;
      if (i >= a.lbound(1) && i <= a.ubound(1)) {
        const Variant v = a.get(i);
        if (v.isObject()) e = std::dynamic_pointer_cast<cls_CollectionValue>(v.objectRef());
      }
      entries.push_back(e ? std::move(e) : make<cls_CollectionValue>());
    }
    replaceEntries(std::move(entries));
    // The capacity is held to the array's upper bound but not below the count: MAX 10, bound 4 and
    // three entries give 4.
    capacity_ = std::max(std::min(top, upperBound), count());
  }
  DATA()->letID(Variant(id.toString()));
}

void cls_CollectionValues::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_CollectionValues>(); }

}  // namespace zrv::stavik
