/*
 * Keeps properties in order and finds them by a normalised form of their names. Lookups by name
 * end in indexOfKey, which scans short lists and uses a lazily built index for longer ones.
 * Positions are counted from 0 inside and from 1 for callers. The index holds positions, so code
 * that moves or replaces entries must invalidate it, while appending may extend it. Writing by
 * name goes through set, which replaces the value of a name already present; reading and unpacking
 * use it too, so repeated names collapse into one property.
 */
#include "classlib/data/cls_Propertylist.h"

#include <algorithm>

#include "classlib/Library.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/mdl_package.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {
// Lists up to this size are scanned; longer ones keep an index of names.
constexpr size_t kScanLimit = 16;
// A stored count is only trusted as far as the items behind it can be read.
constexpr int32_t kPropertyReserveLimit = 1024;
}  // namespace

ZRV_CLASS(cls_Propertylist, kLibrary, ClassKind::Creatable, "") {
  c.get("DATA", &cls_Propertylist::DATA);
  c.get("DATABASE", &cls_Propertylist::DATABASE);
  c.prop("PROPERTY", &cls_Propertylist::PROPERTY, &cls_Propertylist::letPROPERTY, {"pName"});
  c.method("add", &cls_Propertylist::add, {"pName", "pValue"});
  c.method("EXISTS", &cls_Propertylist::EXISTS, {"pName"});
  c.get("VALUE", &cls_Propertylist::VALUE, {"pName", opt("pDefault")});
  c.get("count", &cls_Propertylist::count);
  c.get("ITEM", &cls_Propertylist::ITEM, {"pIndex"});
  c.field("DIRECTMODE", &cls_Propertylist::DIRECTMODE);
  c.defaultMember("PROPERTY");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

// Collection companion: the list works by name.
void cls_Propertylist::databaseSearch(int32_t& rRet, const Variant& pID) {
  if (pID.isObject() || pID.isArray() || pID.isNull()) return;
  rRet = indexOf(pID.isString() ? pID.stringRef() : pID.toString()) + 1;
}

void cls_Propertylist::databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) {
  auto p = std::dynamic_pointer_cast<cls_Property>(objectOf(pEntry));
  if (!p) raise(err::TypeMismatch);
  // The new name must be set before the lookup below, which uses the key that follows from it.
  if (!pID.isMissing()) p->letNAME(pID.toString());
  const int32_t at = indexOfKey(p->key());
  if (at >= 0) {
    items_[static_cast<size_t>(at)] = std::move(p);
    invalidateIndex();
  } else {
    appendProperty(std::move(p));
  }
}

// Expects a key already normalised by ident. A list of 16 is scanned and one of 17 uses the index;
// both give the first of several equal keys, because emplace does not overwrite an entry.
int32_t cls_Propertylist::indexOfKey(const std::string& key) const {
  if (items_.size() <= kScanLimit) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i]->key() == key) return static_cast<int32_t>(i);
    return -1;
  }
  const uint64_t renames = cls_Property::renames();
  // A property can be renamed through a reference the list knows nothing of, so the index counts
  // as current only while the shared rename count is unchanged. Renaming a property of another
  // list also causes a rebuild.
  if (!indexed_ || indexRenames_ != renames) {
    index_.clear();
    index_.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i]->key(), static_cast<int32_t>(i));
    indexed_ = true;
    indexRenames_ = renames;
  }
  auto it = index_.find(key);
  return it == index_.end() ? -1 : it->second;
}

int32_t cls_Propertylist::indexOf(std::string_view name) const { return indexOfKey(cls_StringCut::ident(name)); }

// The pointer leads into the stored property, so use it before that property is changed or
// removed.
const Variant* cls_Propertylist::find(std::string_view name) const {
  const int32_t i = indexOf(name);
  return i < 0 ? nullptr : &items_[static_cast<size_t>(i)]->value();
}

// Does not look for an equal name; callers that need unique names must search first.
void cls_Propertylist::appendProperty(Ref<cls_Property> p) {
  if (indexed_) index_.emplace(p->key(), static_cast<int32_t>(items_.size()));  // keeps the first
  items_.push_back(std::move(p));
}

void cls_Propertylist::removeAt(int32_t position) {
  if (position < 1 || position > count()) return;
  // The last property fills the gap, which avoids shifting the rest but changes the order:
  // removing position 2 of 5 puts the fifth at 2.
  items_[static_cast<size_t>(position - 1)] = std::move(items_.back());
  items_.pop_back();
  invalidateIndex();
}

void cls_Propertylist::clear() {
  items_.clear();
  index_.clear();
  invalidateIndex();
}

// A match keeps its place and the spelling of its first name; only the value changes.
void cls_Propertylist::set(std::string_view name, Variant value) {
  std::string key = cls_StringCut::ident(name);
  const int32_t i = indexOfKey(key);
  if (i >= 0)
    items_[static_cast<size_t>(i)]->letVALUE(std::move(value));
  else
    appendProperty(make<cls_Property>(std::string(name), std::move(value)));
}

Variant cls_Propertylist::PROPERTY(const std::string& pName) const {
  const Variant* v = find(pName);
  return v ? *v : Variant();
}

void cls_Propertylist::add(const std::string& pName, const Variant& pValue) {
  try {
    set(pName, pValue);
  } catch (const std::exception&) {
  }
}

Variant cls_Propertylist::VALUE(const std::string& pName, const Variant& pDefault) const {
  // The default stands in for a missing name only; a property that holds an empty value returns
  // that value.
  if (const Variant* v = find(pName)) return *v;
  return pDefault.isMissing() ? Variant() : pDefault;
}

// Hands out the stored property, not a copy, so changes made through it show in the list.
Ref<cls_Property> cls_Propertylist::ITEM(int32_t pIndex) const {
  if (pIndex < 1 || pIndex > count()) return nullptr;
  return items_[static_cast<size_t>(pIndex - 1)];
}

void cls_Propertylist::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant head[] = {Variant("1.0"), DATA()->ID(), Variant(count())};
  pFile->STORE(head);
  for (const auto& p : items_) {
    // Name and value are written directly, without the version item that a property storing itself
    // would add; dataRead expects exactly these pairs.
    Variant item[] = {Variant(p->NAME()), p->value()};
    pFile->STORE(item);
  }
}

void cls_Propertylist::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (upper(pFile->READFNC().toString()) != "1.0") {
    readstop::mark();  // unknown version: keep everything, and a LOAD around it fails
    return;
  }
  DATA()->letID(pFile->READFNC());
  const int32_t n = pFile->READFNC().toLong();
  clear();
  // The clamp limits only the memory reserved in advance: a count of 5000 reserves 1024 places and
  // the vector grows as items arrive, while a negative count reserves none and skips the loop.
  items_.reserve(static_cast<size_t>(std::clamp(n, 0, kPropertyReserveLimit)));
  // Reading past the end raises the stream's read error, so a hostile count ends there; what
  // was read before stays. A name read twice keeps its first place.
  for (int32_t i = 0; i < n; ++i) {
    // The name needs a statement of its own, since two reads as arguments of one call could run in
    // either order.
    std::string name = pFile->READFNC().toString();
    set(name, pFile->READFNC());
  }
}

void cls_Propertylist::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_Propertylist>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  // Without this exit, a list copied onto itself would go on to replace its own properties with
  // copies.
  if (other.get() == this) {
    pcDone = true;
    return;
  }
  // All copies are made before the list is cleared, so a raise in deepCopy leaves the old content
  // in place.
  std::vector<Ref<cls_Property>> copies;
  copies.reserve(other->items_.size());
  for (const auto& p : other->items_) copies.push_back(make<cls_Property>(p->NAME(), deepCopy(p->value())));
  DATA()->letID(other->DATA()->ID());
  clear();
  for (auto& p : copies) appendProperty(std::move(p));
  pcDone = true;
}

void cls_Propertylist::dataPack(std::string& pcPackage) {
  // Names and values travel as two arrays with the same bounds, where an equal index makes a pair.
  // An empty list gives bounds 1 to 0.
  const int32_t n = count();
  Array names(VarType::String, 1, n);
  Array values(VarType::Variant, 1, n);
  for (int32_t i = 0; i < n; ++i) {
    names.set(i + 1, Variant(items_[static_cast<size_t>(i)]->NAME()));
    values.set(i + 1, items_[static_cast<size_t>(i)]->value());
  }
  Variant items[] = {DATA()->ID(), Variant(std::move(names)), Variant(std::move(values))};
  pcPackage = mdl_package::pack(items);
}

void cls_Propertylist::dataUnpack(std::string& prPackage) {
  std::string id;
  Variant names, values;
  Variant refs[] = {Variant::ref(id), Variant::ref(names), Variant::ref(values)};
  mdl_package::unpack(prPackage, refs);
  clear();
  if (names.isArray()) {
    const Array& n = names.array();
    // The names decide how many properties there are. With names 1 to 3 and values 1 to 2, the
    // third property gets a default Variant; if names is no array, the list stays empty.
    const bool haveValues = values.isArray() && values.array().dimensions() == 1;
    if (n.dimensions() == 1) {
      items_.reserve(n.size());
      for (int32_t i = n.lbound(); i <= n.ubound(); ++i) {
        Variant value;
        if (haveValues && i >= values.array().lbound() && i <= values.array().ubound()) value = values.array().get(i);
        set(n.get(i).toString(), std::move(value));
      }
    }
  }
  DATA()->letID(Variant(std::move(id)));
}

void cls_Propertylist::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_Propertylist>(); }

}  // namespace zrv::stavik
