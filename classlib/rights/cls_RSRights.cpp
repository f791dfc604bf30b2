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

// The key the ID search compares: texts trimmed and in upper case.
std::string rightsIndexKey(const Variant& id) {
  const std::string& s = id.stringRef();
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return upper(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// The text a right set's ID is compared by, trimmed (a view into the ID).
std::string_view trimmedView(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return std::string_view(s).substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

// The first position of every text ID of a right-set collection, for the four operations that
// look up one set per definition: one pass instead of a search per definition. Sets created
// during the operation are entered as they come. An operation that looks up only a few IDs (a
// holder's own handful of states laid over its totals) walks the sets instead, without building
// the table: the answers are the same. Reads the sets without handing them out.
class cls_RSRightSets::Index {
 public:
  explicit Index(cls_RSRightSets& sets) : sets_(sets) {}
  // The position of the first set whose ID matches, or 0.
  int32_t find(const Variant& id) {
    if (!id.isString()) return search(id);
    if (!built_ && ++finds_ > kWalkedFinds) build();
    if (!built_) return walk(id.stringRef());
    if (others_) return search(id);
    auto it = first_.find(rightsIndexKey(id));
    return it == first_.end() ? 0 : it->second;
  }
  // The set just appended.
  void made(const Ref<cls_RSRightSet>& set) {
    if (!built_) return;
    const Ref<int_Data> data = set->DATA();
    const Variant& id = data->identifier();
    if (id.isString()) first_.try_emplace(rightsIndexKey(id), sets_.size());
    else others_ = true;
  }

 private:
  static constexpr int kWalkedFinds = 8;

  void build() {
    built_ = true;
    const auto& all = sets_.stored();
    first_.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
      const Ref<int_Data> data = static_cast<cls_RSRightSet&>(*all[i]).DATA();
      const Variant& id = data->identifier();
      if (id.isString()) first_.try_emplace(rightsIndexKey(id), static_cast<int32_t>(i + 1));
      else others_ = true;
    }
  }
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
  std::unordered_map<std::string, int32_t> first_;
  bool built_ = false;
  int finds_ = 0;
  bool others_ = false;  // an ID that is no text: fall back to the plain search
};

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

void cls_RSRightSets::CLEAR() { DATABASE()->CLEAR(); }

int32_t cls_RSRightSets::resolve(const Variant& pID, bool pForceIndex) {
  if (!pForceIndex && pID.isString()) return DATABASE()->SEARCH(pID);
  return DATABASE()->position(pID, pForceIndex);
}

Ref<cls_RSRightSet> cls_RSRightSets::ITEM(const Variant& pID, bool pForceIndex) {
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
  cls_RSRightSet& result = *own;
  replaceStored(pPosition, std::move(own));
  return result;
}

void cls_RSRightSets::entryHandedOut(int32_t pPosition) {
  const int32_t from = pPosition == 0 ? 1 : pPosition;
  const int32_t to = pPosition == 0 ? size() : pPosition;
  for (int32_t i = from; i <= to; ++i) writable(i).handedOut_ = true;
}

bool cls_RSRightSets::takeSetsOf(cls_RSRightSets& pOther) {
  if (&pOther == this) return true;
  for (const ObjectRef& entry : pOther.stored()) {
    const Object& set = *entry;
    if (typeid(set) != typeid(cls_RSRightSet)) return false;
  }
  std::vector<ObjectRef> sets;
  sets.reserve(pOther.stored().size());
  for (const ObjectRef& entry : pOther.stored()) {
    auto& set = static_cast<cls_RSRightSet&>(*entry);
    if (set.handedOut_) {
      sets.push_back(copyOfSet(set));
    } else {
      set.shared_ = true;
      sets.push_back(entry);
    }
  }
  replaceAll(std::move(sets));
  return true;
}

void cls_RSRightSets::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  const ObjectRef otherObject = objectOf(pOther);
  auto* other = dynamic_cast<cls_RSRightSets*>(otherObject.get());
  // Only plain sets are shared: a set of a derived class keeps the general copy.
  const Object& mine = *this;
  const Object* theirs = otherObject.get();
  if (!other || other == this || typeid(*theirs) != typeid(mine) || !takeSetsOf(*other)) {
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
      index.made(appendNew(id.toString(), child.STATE, child.VALUE));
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
    if (!index.find(id)) index.made(appendNew(id.toString(), ID_RightState_Unset, Variant::missing()));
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
    if (!mine) index.made(appendNew(id.toString(), right->STATE, right->VALUE));
    else if (readable(mine).STATE == ID_RightState_Inherit) writable(mine).VALUE = right->VALUE;
  }
}

}  // namespace zrv::stavik
