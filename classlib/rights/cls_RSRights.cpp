#include "classlib/rights/cls_RSRights.h"

#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "classlib/Library.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_RSRight, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSRight;
  c.field("PATH", &C::PATH);
  c.field("NAME", &C::NAME);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("STATE", &C::STATE);
  c.field("VALUE", &C::VALUE);
  c.field("VALUEFORMAT", &C::VALUEFORMAT);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("ID", &C::ID, &C::letID);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_RSRights, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSRights;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.defaultMember("ITEM");
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE,
           {"pID", "pPath", "pName", opt("pDescription", ""), opt("pState", int32_t{ID_RightState_Unset}),
            opt("pValue"), opt("pValueFormat", "{}")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("EDIT", &C::EDIT, {"pRightSets"});
  c.method("VIEW", &C::VIEW, {"pRightSets"});
  c.method("INCLUDE", &C::INCLUDE, {"pOtherRights"});
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

ZRV_CLASS(cls_RSRightSet, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSRightSet;
  c.field("STATE", &C::STATE);
  c.field("VALUE", &C::VALUE);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("ID", &C::ID, &C::letID);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_RSRightSets, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSRightSets;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("CLEAR", &C::CLEAR);
  c.method("ITEM", &C::ITEM, {"pID", opt("pForceIndex", false)});
  c.defaultMember("ITEM");
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", &C::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {"pID", opt("pState", int32_t{ID_RightState_Set}), opt("pValue")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("INHERIT", &C::INHERIT, {"pChild"});
  c.method("ABSOLUTE", &C::ABSOLUTE);
  c.method("ALL", &C::ALL, {"pRights"});
  c.method("BASIC", &C::BASIC, {"pRights"});
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

namespace {

void showRightsWindow(const char* formName, const Ref<cls_RSRights>& rights, const Ref<cls_RSRightSets>& sets) {
  ObjectRef form = mdl_Dialog::hDialog(formName);
  if (!form) raise(err::ObjectNotSet);
  dispatch::let(form, "vOK", Variant(false));
  dispatch::set(form, "vRightSets", ObjectRef(sets));
  dispatch::set(form, "vRights", ObjectRef(rights));
  dispatch::invoke(form, "SHOW", int32_t{1});
}

// The text a right set's ID is compared by, trimmed (a view into the ID).
std::string_view trimmedView(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return std::string_view(s).substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

// The look-ups of the four operations that look up one set per definition. While the
// collection's table of IDs holds, each is one look-up in it. Otherwise the first few walk the
// sets, and a further one builds the table, which the sets created during the operation are then
// entered in as they come. An operation that looks up only a few IDs (a holder's own handful of
// states laid over its totals) walks the sets and builds nothing: the answers are the same. Reads
// the sets without handing them out.
class cls_RSRightSets::Index {
 public:
  explicit Index(cls_RSRightSets& sets) : sets_(sets) {}
  // The position of the first set whose ID matches, or 0.
  int32_t find(const Variant& id) {
    if (!id.isString()) return search(id);
    if (IdTable* table = sets_.liveTable()) return table->find(trimmedView(id.stringRef()));
    if (plain_) return search(id);
    if (++finds_ > kWalkedFinds) {
      if (IdTable* table = sets_.buildTable()) return table->find(trimmedView(id.stringRef()));
      plain_ = true;  // an ID that is no text: the plain search from now on
      return search(id);
    }
    return walk(id.stringRef());
  }

 private:
  static constexpr int kWalkedFinds = 8;

  // A text matches only texts, trimmed and without regard to case.
  int32_t walk(const std::string& text) {
    const std::string_view key = trimmedView(text);
    const auto& all = sets_.stored();
    for (size_t i = 0; i < all.size(); ++i) {
      const Ref<int_Data> data = static_cast<cls_RSRightSet&>(*all[i]).DATA();
      const Variant& id = data->identifier();
      if (id.isString() && equalsNoCase(trimmedView(id.stringRef()), key)) return static_cast<int32_t>(i + 1);
    }
    return 0;
  }
  int32_t search(const Variant& id) { return sets_.DATABASE()->SEARCH(id); }

  cls_RSRightSets& sets_;
  int finds_ = 0;
  bool plain_ = false;
};

// ---- the table of IDs

int32_t cls_RSRightSets::IdTable::find(std::string_view pKey) const {
  if (auto hit = first->find(pKey); hit != first->end()) return hit->second;
  if (added.empty()) return 0;
  auto hit = added.find(pKey);
  return hit == added.end() ? 0 : hit->second;
}

const std::shared_ptr<cls_RSRightSets::IdTable::Positions>& cls_RSRightSets::IdTable::shareable() {
  if (!added.empty()) {
    // No key is in both (appendIndexed enters a key only where neither has it).
    if (first.use_count() != 1) first = std::make_shared<Positions>(*first);
    first->reserve(first->size() + added.size());
    for (auto& [key, position] : added) first->emplace(key, position);
    added.clear();
  }
  return first;
}

cls_RSRightSets::IdTable* cls_RSRightSets::liveTable() {
  if (!table_) return nullptr;
  IdTable* table = &*table_;
  if (table->version != entriesVersion()) {
    table_.reset();
    return nullptr;
  }
  const uint64_t now = identifierEpoch();
  if (table->epoch == now) return table;
  // Some ID changed somewhere: of these sets, only those that others may hold can have changed.
  for (const IdTable::Exposed& e : table->exposed) {
    const Ref<int_Data> data = readable(e.position).DATA();
    const Variant& id = data->identifier();
    if (!id.isString() || id.stringRef() != e.id) {
      table_.reset();
      return nullptr;
    }
  }
  table->epoch = now;
  return table;
}

cls_RSRightSets::IdTable* cls_RSRightSets::buildTable() {
  table_.reset();
  IdTable table;
  table.first = std::make_shared<IdTable::Positions>();
  const auto& all = stored();
  table.first->reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    auto& set = static_cast<cls_RSRightSet&>(*all[i]);
    const Ref<int_Data> data = set.DATA();
    const Variant& id = data->identifier();
    if (!id.isString()) return nullptr;
    const auto position = static_cast<int32_t>(i + 1);
    table.first->try_emplace(std::string(trimmedView(id.stringRef())), position);
    if (set.handedOut_ || !set.own_) table.exposed.push_back({position, id.stringRef()});
  }
  table.version = entriesVersion();
  table.epoch = identifierEpoch();
  table_ = std::move(table);
  return &*table_;
}

Ref<cls_RSRightSet> cls_RSRightSets::appendIndexed(const std::string& pID, int32_t pState, const Variant& pValue) {
  IdTable* table = liveTable();
  Ref<cls_RSRightSet> set = appendNew(pID, pState, pValue);
  if (!table) return set;
  // Since the table was found to hold, only this set's ID and its place at the end are new.
  const std::string_view key = trimmedView(pID);
  if (table->first->find(key) == table->first->end() && table->added.find(key) == table->added.end()) {
    if (table->first.use_count() == 1) table->first->emplace(std::string(key), size());
    else table->added.emplace(std::string(key), size());
  }
  table->version = entriesVersion();
  table->epoch = identifierEpoch();
  return set;
}

int32_t cls_RSRightSets::searchDirect(const Variant& pID) {
  int32_t pos = 0;
  databaseSearch(pos, pID);
  return pos;
}

void cls_RSRightSets::databaseSearch(int32_t& rRet, const Variant& pID) {
  if (pID.isString()) {
    if (IdTable* table = liveTable()) {
      rRet = table->find(trimmedView(pID.stringRef()));
      return;
    }
  }
  RecordCollection::databaseSearch(rRet, pID);
}

Ref<cls_RSRight> cls_RSRights::CREATE(const std::string& pID, const std::string& pPath, const std::string& pName,
                                      const std::string& pDescription, int32_t pState, const Variant& pValue,
                                      const std::string& pValueFormat) {
  auto right = make<cls_RSRight>();
  right->letID(pID);
  right->PATH = pPath;
  right->NAME = pName;
  right->DESCRIPTION = pDescription;
  right->STATE = pState;
  right->VALUE = pValue;
  right->VALUEFORMAT = pValueFormat;
  return add(right);
}

void cls_RSRights::EDIT(const Ref<cls_RSRightSets>& pRightSets) {
  showRightsWindow("frm_RSRights", selfAs<cls_RSRights>(), pRightSets);
}

void cls_RSRights::VIEW(const Ref<cls_RSRightSets>& pRightSets) {
  showRightsWindow("frm_RSRightsView", selfAs<cls_RSRights>(), pRightSets);
}

void cls_RSRights::INCLUDE(const Ref<cls_RSRights>& pOtherRights) {
  if (!pOtherRights) raise(err::ObjectNotSet);
  const int32_t n = pOtherRights->count();
  for (int32_t i = 1; i <= n; ++i) {
    Ref<cls_RSRight> entry = pOtherRights->ITEM(Variant(i), true);
    add(entry, entry->DATA()->ID());
  }
}

// Without a companion nobody listens to the collection's events, so the members that would only
// raise them to this collection act directly.
void cls_RSRightSets::CLEAR() {
  if (!database_) databaseClear();
  else DATABASE()->CLEAR();
}

int32_t cls_RSRightSets::resolve(const Variant& pID, bool pForceIndex) {
  if (!pForceIndex && pID.isString()) return database_ ? DATABASE()->SEARCH(pID) : searchDirect(pID);
  return DATABASE()->position(pID, pForceIndex);
}

Ref<cls_RSRightSet> cls_RSRightSets::ITEM(const Variant& pID, bool pForceIndex) {
  if (!database_ && !pForceIndex && pID.isString()) {
    // A text key is an ID only: its position is handed out as the companion would hand it out.
    const int32_t pos = searchDirect(pID);
    if (pos > 0 && pos <= size()) {
      ObjectRef item;
      databaseItemObj(item, pos);
      if (item) {
        const Object& entry = *item;
        if (typeid(entry) == typeid(cls_RSRightSet)) return std::static_pointer_cast<cls_RSRightSet>(std::move(item));
      }
      if (auto found = std::dynamic_pointer_cast<cls_RSRightSet>(item)) return found;
    }
    return make<cls_RSRightSet>();
  }
  const int32_t pos = resolve(pID, pForceIndex);
  if (pos > 0) {
    auto found = std::dynamic_pointer_cast<cls_RSRightSet>(DATABASE()->ITEMOBJ(Variant(pos), true));
    if (found) return found;
  }
  return make<cls_RSRightSet>();
}

bool cls_RSRightSets::REMOVE(const Variant& pID, bool pForceIndex) {
  const int32_t pos = resolve(pID, pForceIndex);
  if (pos == 0) return false;
  return DATABASE()->REMOVE(Variant(pos), true);
}

std::optional<int32_t> cls_RSRightSets::stateOf(const std::string& pID) {
  const int32_t pos = resolve(Variant(pID), false);
  if (pos <= 0 || pos > size()) return std::nullopt;
  return readable(pos).STATE;
}

Ref<cls_RSRightSet> cls_RSRightSets::CREATE(const std::string& pID, int32_t pState, const Variant& pValue) {
  auto set = make<cls_RSRightSet>();
  set->letID(pID);
  set->STATE = pState;
  set->VALUE = pValue;
  return add(set);
}

// What CREATE stores, without the copy CREATE hands to the collection: the set made here is new
// and nobody else holds it, so it is stored itself.
Ref<cls_RSRightSet> cls_RSRightSets::appendNew(const std::string& pID, int32_t pState, const Variant& pValue) {
  auto set = make<cls_RSRightSet>();
  set->letID(pID);
  set->STATE = pState;
  set->VALUE = pValue;
  set->own_ = true;
  append(set);
  return set;
}

namespace {

// A set equal to pSource (identifier and fields) that nobody else holds.
Ref<cls_RSRightSet> copyOfSet(cls_RSRightSet& pSource) {
  auto copy = make<cls_RSRightSet>();
  copy->DATA()->letIDAsReplacement(*pSource.DATA());
  copy->STATE = pSource.STATE;
  copy->VALUE = pSource.VALUE;
  return copy;
}

}  // namespace

cls_RSRightSet& cls_RSRightSets::writable(int32_t pPosition) {
  auto& set = static_cast<cls_RSRightSet&>(*stored()[static_cast<size_t>(pPosition - 1)]);
  if (!set.shared_) return set;
  Ref<cls_RSRightSet> own = copyOfSet(set);
  own->own_ = true;
  cls_RSRightSet& result = *own;
  replaceStored(pPosition, std::move(own));
  return result;
}

void cls_RSRightSets::entryHandedOut(int32_t pPosition) {
  const int32_t from = pPosition == 0 ? 1 : pPosition;
  const int32_t to = pPosition == 0 ? size() : pPosition;
  for (int32_t i = from; i <= to; ++i) {
    cls_RSRightSet& set = writable(i);
    if (set.handedOut_) continue;
    set.handedOut_ = true;
    // From now on its holder may rename it: the table keeps the ID it has now.
    if (table_) {
      const Ref<int_Data> data = set.DATA();
      const Variant& id = data->identifier();
      table_->exposed.push_back({i, id.isString() ? id.stringRef() : std::string()});
    }
  }
}

bool cls_RSRightSets::takeSetsOf(cls_RSRightSets& pOther) {
  if (&pOther == this) return true;
  for (const ObjectRef& entry : pOther.stored()) {
    const Object& set = *entry;
    if (typeid(set) != typeid(cls_RSRightSet)) return false;
  }
  // The other's table of IDs reads these sets as well: it is shared too, built first when the
  // other collection has none that holds (one table then serves every holder of its sets).
  constexpr int32_t kTableFrom = 16;
  IdTable* theirs = pOther.liveTable();
  if (!theirs && pOther.size() >= kTableFrom) theirs = pOther.buildTable();
  std::vector<ObjectRef> sets;
  sets.reserve(pOther.stored().size());
  for (const ObjectRef& entry : pOther.stored()) {
    auto& set = static_cast<cls_RSRightSet&>(*entry);
    // Only sets nobody else can reach are shared: one a caller holds (handed out, or brought in
    // by the caller) may still change, and a copy must not change with it.
    if (set.handedOut_ || !set.own_) {
      Ref<cls_RSRightSet> copy = copyOfSet(set);
      copy->own_ = true;
      sets.push_back(std::move(copy));
    } else {
      set.shared_ = true;
      sets.push_back(entry);
    }
  }
  replaceAll(std::move(sets));
  table_.reset();
  if (theirs) {
    // Every set here is this collection's own: none needs watching.
    IdTable table;
    table.first = theirs->shareable();
    table.version = entriesVersion();
    table.epoch = theirs->epoch;
    table_ = std::move(table);
  }
  return true;
}

void cls_RSRightSets::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  const ObjectRef otherObject = objectOf(pOther);
  auto* other = dynamic_cast<cls_RSRightSets*>(otherObject.get());
  // Only plain sets are shared: a set of a derived class keeps the general copy.
  const Object& mine = *this;
  const Object* theirs = otherObject.get();
  if (!other || other == this || typeid(*theirs) != typeid(mine) || !takeSetsOf(*other)) {
    table_.reset();  // the general copy may rename sets in place
    RecordCollection::dataCopy(pOther, pcDone);
    return;
  }
  DATA()->letID(other->DATA()->ID());
  pcDone = true;
}

void cls_RSRightSets::INHERIT(const Ref<cls_RSRightSets>& pChild) {
  if (!pChild) raise(err::ObjectNotSet);
  Index index(*this);
  const int32_t n = pChild->size();
  for (int32_t i = 1; i <= n; ++i) {
    // Held while this collection changes: the child may be this collection itself.
    const ObjectRef childRef = pChild->stored()[static_cast<size_t>(i - 1)];
    auto& child = static_cast<cls_RSRightSet&>(*childRef);
    const Ref<int_Data> childData = child.DATA();
    const Variant& id = childData->identifier();
    const int32_t mine = index.find(id);
    if (!mine) {
      appendIndexed(id.toString(), child.STATE, child.VALUE);
    } else if (child.STATE != ID_RightState_Inherit) {
      cls_RSRightSet& set = writable(mine);
      set.STATE = child.STATE;
      set.VALUE = child.VALUE;
    }
  }
}

void cls_RSRightSets::ABSOLUTE() {
  const int32_t n = size();
  for (int32_t i = 1; i <= n; ++i)
    if (readable(i).STATE == ID_RightState_Inherit) writable(i).STATE = ID_RightState_Unset;
}

void cls_RSRightSets::ALL(const Ref<cls_RSRights>& pRights) {
  if (!pRights) raise(err::ObjectNotSet);
  Index index(*this);
  const int32_t n = pRights->count();
  for (int32_t i = 1; i <= n; ++i) {
    auto right = std::static_pointer_cast<cls_RSRight>(pRights->at(i));
    Variant id = right->DATA()->ID();
    if (!index.find(id)) appendIndexed(id.toString(), ID_RightState_Unset, Variant::missing());
  }
}

void cls_RSRightSets::BASIC(const Ref<cls_RSRights>& pRights) {
  if (!pRights) raise(err::ObjectNotSet);
  Index index(*this);
  const int32_t n = pRights->count();
  for (int32_t i = 1; i <= n; ++i) {
    auto right = std::static_pointer_cast<cls_RSRight>(pRights->at(i));
    Variant id = right->DATA()->ID();
    const int32_t mine = index.find(id);
    if (!mine) appendIndexed(id.toString(), right->STATE, right->VALUE);
    else if (readable(mine).STATE == ID_RightState_Inherit) writable(mine).VALUE = right->VALUE;
  }
}

}  // namespace zrv::stavik
