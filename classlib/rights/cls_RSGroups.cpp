/*
 * Keeps the groups of a right system and ties each one to it. A group handed out or taken in here
 * gets this collection as its hParent, and through that link a group's EDIT, RENAME and INHERIT
 * reach the right system. The rights_links functions turn the untyped right system reference into
 * the defaults, accounts and groups the inheritance computation reads. Adding and removing mark
 * the right system changed, and removal also takes the group's ID out of the remaining groups'
 * member lists.
 */
#include "classlib/rights/cls_RSGroups.h"

#include "classlib/Library.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

ZRV_CLASS(cls_RSGroups, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSGroups;
  c.propSet("hParent", &C::hParent, &C::sethParent);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", &C::ITEM, {"pID", opt("pForceIndex", true)});
  c.defaultMember("ITEM");
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  // The pForceIndex defaults differ: true for ITEM but false here, so leaving the flag out does
  // not mean the same in both calls.
  c.method("REMOVE", &C::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("add", &C::add, {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {"pContainer", "pName", opt("pDescription", ""), opt("pMembers", "")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("BROWSE", &C::BROWSE);
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

// ---- the right system

namespace rights_links {

namespace {
// The right system behind a collection's hParent; 91 when there is none (or it is another object).
cls_RightSystem& root(const ObjectRef& rs) {
  auto* r = dynamic_cast<cls_RightSystem*>(rs.get());
  if (!r) raise(err::ObjectNotSet);
  return *r;
}
}  // namespace

// Does nothing without a right system, where the functions below raise 91; that lets a
// free-standing collection add and remove groups.
void markChanged(const ObjectRef& pRightSystem) {
  if (auto* r = dynamic_cast<cls_RightSystem*>(pRightSystem.get())) r->letCHANGED(true);
}

Defaults defaults(const ObjectRef& pRightSystem) {
  cls_RightSystem& r = root(pRightSystem);
  return {r.RIGHTS(), r.SETTINGS(), r.RIGHTSDEF(), r.SETTINGSDEF()};
}

Ref<cls_RSUsers> usersOf(const ObjectRef& pRightSystem) { return root(pRightSystem).USERS(); }

Ref<cls_RSGroups> groupsOf(const ObjectRef& pRightSystem) { return root(pRightSystem).GROUPS(); }

}  // namespace rights_links

// ---- lookup and items

Ref<cls_RSGroup> cls_RSGroups::ITEM(const Variant& pID, bool pForceIndex) {
  return RecordCollection::ITEM(pID, pForceIndex);
}

Ref<cls_RSGroup> cls_RSGroups::findGroup(const std::string& pID) {
  // EXISTS and then ITEM by ID, with one search.
  const int32_t at = DATABASE()->SEARCH(Variant(pID));
  // SEARCH gives 0 for no match, so positions start at 1. The true makes ITEM take the number as a
  // position, not as an ID.
  return at == 0 ? nullptr : ITEM(Variant(at), true);
}

void cls_RSGroups::databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) {
  ObjectRef e;
  databaseItemObj(e, pIndex);
  rRet = as<tmp_Data>(e);
}

void cls_RSGroups::databaseItemObj(ObjectRef& rRet, int32_t pIndex) {
  auto g = std::static_pointer_cast<cls_RSGroup>(at(pIndex));
  // Set on every read, because a group without hParent raises 4000 in EDIT, RENAME and INHERIT.
  if (g) g->sethParent(selfAs<cls_RSGroups>());
  rRet = g;
}

void cls_RSGroups::databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) {
  RecordCollection::databaseImport(pEntry, pID);
  // Relies on the base class having appended the entry, which makes it the one at position size().
  if (auto g = std::static_pointer_cast<cls_RSGroup>(at(size()))) g->sethParent(selfAs<cls_RSGroups>());
}

// ---- changes

bool cls_RSGroups::REMOVE(const Variant& pID, bool pForceIndex) {
  const bool removed = RecordCollection::REMOVE(pID, pForceIndex);
  // Runs even when nothing was removed.
  rights_links::markChanged(rightSystem());
  return removed;
}

void cls_RSGroups::databaseRemove(int32_t pIndex) {
  auto gone = std::static_pointer_cast<cls_RSGroup>(at(pIndex));
  if (!gone) return;
  // Read before the removal, since the member lists below are searched by this ID.
  const std::string id = gone->ID();
  RecordCollection::databaseRemove(pIndex);
  for (const ObjectRef& e : entries()) {
    auto members = std::static_pointer_cast<cls_RSGroup>(e)->MEMBERS();
    // Without this the remaining groups would go on listing an ID that no longer names a group.
    if (members->EXISTS(id)) members->REMOVECNT(id);
  }
}

Ref<cls_RSGroup> cls_RSGroups::add(const Ref<cls_RSGroup>& pEntry, const Variant& pID) {
  auto stored = RecordCollection::add(pEntry, pID);
  if (stored) stored->sethParent(selfAs<cls_RSGroups>());
  rights_links::markChanged(rightSystem());
  return stored;
}

Ref<cls_RSGroup> cls_RSGroups::CREATE(const std::string& pContainer, const std::string& pName,
                                      const std::string& pDescription, const std::string& pMembers) {
  auto g = make<cls_RSGroup>();
  // The ID must be in place before add, which gets no pID here.
  g->letID(mdl_Global::hAPISystem()->GUID());
  g->CONTAINER = pContainer;
  g->NAME = pName;
  g->DESCRIPTION = pDescription;
  g->MEMBERS()->IMPORT(pMembers, "");
  return add(g);
}

std::string cls_RSGroups::BROWSE() {
  ObjectRef rs = rightSystem();
  if (!rs) raise(4000, "CLS_RSGROUPS", "This class is not a members of a right system.");
  ObjectRef form = mdl_Dialog::hDialog("frm_RSSelection");
  if (!form) raise(err::ObjectNotSet);
  dispatch::let(form, "vMulti", Variant(false));
  // Preset so that only a confirmation in the window counts; otherwise the result stays "".
  dispatch::let(form, "vOK", Variant(false));
  dispatch::let(form, "vSelectType", Variant("GROUP"));
  dispatch::set(form, "vRS", rs);
  dispatch::invoke(form, "SHOW", int32_t{1});
  std::string chosen;
  if (dispatch::get(form, "vOK").toBool()) {
    Variant ids = dispatch::get(form, "vIDs");
    // With vMulti false one choice is expected, so the first entry is taken, and it is read before
    // the form is unloaded.
    if (ids.isObject() && !ids.isNothing()) chosen = dispatch::invoke(ids.objectRef(), "ITEM", int32_t{1}).toString();
  }
  mdl_Dialog::unloadForm(form);
  return chosen;
}

}  // namespace zrv::stavik
