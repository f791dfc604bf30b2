#include "classlib/rights/cls_RSGroup.h"

#include <algorithm>

#include "classlib/Library.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

ZRV_CLASS(cls_RSGroup, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSGroup;
  c.propSet("hParent", &C::hParent, &C::sethParent);
  c.field("NAME", &C::NAME);
  c.field("CONTAINER", &C::CONTAINER);
  c.propSet("MEMBERS", &C::MEMBERS, &C::setMEMBERS);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("SYMBOL", &C::SYMBOL);
  c.propSet("RIGHTS", &C::RIGHTS, &C::setRIGHTS);
  c.propSet("SETTINGS", &C::SETTINGS, &C::setSETTINGS);
  c.propSet("TRIGHTS", &C::TRIGHTS, &C::setTRIGHTS);
  c.propSet("TSETTINGS", &C::TSETTINGS, &C::setTSETTINGS);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("ID", &C::ID, &C::letID);
  c.method("EDIT", &C::EDIT, {opt("pRegisterCard", int32_t{ID_GroupRC_Member})});
  c.method("ISCHILD", &C::ISCHILD, {"pID"});
  c.method("RENAME", &C::RENAME);
  c.method("INHERIT", &C::INHERIT, {opt("pParent")});
  c.implements("tmp_Data");
}

namespace {

constexpr const char* kNotInRightSystem = "This class is not a members of a right system.";

bool onChain(const std::vector<const cls_RSGroup*>& chain, const cls_RSGroup* g) {
  return std::find(chain.begin(), chain.end(), g) != chain.end();
}

}  // namespace

// ---- windows

bool cls_RSGroup::EDIT(int32_t pRegisterCard) {
  auto groups = hParent();
  ObjectRef rs = groups ? groups->rightSystem() : nullptr;
  if (!rs) raise(4000, "cls_RSGroup", kNotInRightSystem);
  ObjectRef form = mdl_Dialog::hDialog("frm_RSGroupProperties");
  if (!form) raise(err::ObjectNotSet);
  dispatch::let(form, "vRegister", Variant(pRegisterCard));
  dispatch::set(form, "vGroup", selfAs<cls_RSGroup>());
  dispatch::set(form, "vRS", rs);
  dispatch::invoke(form, "SHOW", int32_t{1});
  const bool ok = dispatch::get(form, "vOK").toBool();
  mdl_Dialog::unloadForm(form);
  // The window puts a cancelled group back, but the group was open for editing either way.
  rights_links::markChanged(rs);
  return ok;
}

bool cls_RSGroup::RENAME() {
  auto groups = hParent();
  ObjectRef rs = groups ? groups->rightSystem() : nullptr;
  if (!rs) raise(4000, "cls_RSGroup", kNotInRightSystem);
  ObjectRef form = mdl_Dialog::hDialog("frm_RSGroupRename");
  if (!form) raise(err::ObjectNotSet);
  dispatch::set(form, "vGroup", selfAs<cls_RSGroup>());
  dispatch::set(form, "vRS", rs);
  dispatch::invoke(form, "SHOW", int32_t{1});
  const bool ok = dispatch::get(form, "vOK").toBool();
  mdl_Dialog::unloadForm(form);
  return ok;
}

// ---- membership

bool cls_RSGroup::ISCHILD(const std::string& pID) {
  std::vector<const cls_RSGroup*> chain;
  return isChildOn(pID, chain);
}

bool cls_RSGroup::isChildOn(const std::string& pID, std::vector<const cls_RSGroup*>& chain) {
  if (ID() == pID) return true;
  auto members = MEMBERS();
  if (members->EXISTS(pID)) return true;
  auto groups = hParent();
  if (!groups) return false;
  chain.push_back(this);
  // A copy: a member list may change while the walk is below it only through callers' code, but
  // a text held by reference must not move under us.
  const std::vector<std::string> ids = members->items();
  bool found = false;
  for (const std::string& id : ids) {
    auto g = groups->findGroup(id);
    if (!g || onChain(chain, g.get())) continue;
    if (g->isChildOn(pID, chain)) {
      found = true;
      break;
    }
  }
  chain.pop_back();
  return found;
}

// ---- inheritance

// What one computation carries down: the collections it reads and the groups on the current chain.
struct cls_RSGroup::Walk {
  Ref<cls_RSGroups> groups;
  Ref<cls_RSUsers> users;
  std::vector<const cls_RSGroup*> chain;
};

void cls_RSGroup::INHERIT(const Ref<cls_RSGroup>& pParent) {
  auto groups = hParent();
  ObjectRef rs = groups ? groups->rightSystem() : nullptr;
  if (!rs) raise(4000, "INHERIT", "Not member of a right system - inherit impossible");
  Walk walk{groups, rights_links::usersOf(rs), {}};
  auto tr = TRIGHTS();
  auto ts = TSETTINGS();
  if (!pParent) {
    // A fresh computation: nothing of an earlier run may stay in force.
    tr->CLEAR();
    ts->CLEAR();
    const auto sources = rights_links::defaults(rs);
    tr->BASIC(sources.rights);
    ts->BASIC(sources.settings);
    tr->INHERIT(sources.rightsDef);
    ts->INHERIT(sources.settingsDef);
  }
  inheritOn(pParent.get(), walk);
}

// The start values are in place when pParent is null; otherwise they are pParent's totals.
void cls_RSGroup::inheritOn(cls_RSGroup* pParent, Walk& walk) {
  auto tr = TRIGHTS();
  auto ts = TSETTINGS();
  if (pParent) {
    tr->DATA()->COPY(pParent->TRIGHTS());
    ts->DATA()->COPY(pParent->TSETTINGS());
  }
  tr->INHERIT(RIGHTS());
  ts->INHERIT(SETTINGS());

  walk.chain.push_back(this);
  const std::vector<std::string> ids = MEMBERS()->items();
  const Ref<cls_RSGroup> self = selfAs<cls_RSGroup>();
  for (const std::string& id : ids) {
    const Variant key(id);
    if (auto g = walk.groups->findGroup(id)) {
      if (!onChain(walk.chain, g.get())) g->inheritOn(this, walk);
    }
    // EXISTS and then ITEM by ID, with one search.
    if (const int32_t at = walk.users->DATABASE()->SEARCH(key)) {
      if (auto u = walk.users->ITEM(Variant(at), true)) u->INHERIT(self);
    }
  }
  walk.chain.pop_back();

  tr->ABSOLUTE();
  ts->ABSOLUTE();
}

}  // namespace zrv::stavik
