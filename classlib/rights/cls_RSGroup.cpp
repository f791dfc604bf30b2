#include "classlib/rights/cls_RSGroup.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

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
  if (!rs) raise(4000, "CLS_RSGROUP", kNotInRightSystem);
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
  if (!rs) raise(4000, "CLS_RSGROUP", kNotInRightSystem);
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
  std::unordered_set<const cls_RSGroup*> asked;
  return isChildOn(pID, asked);
}

bool cls_RSGroup::isChildOn(const std::string& pID, std::unordered_set<const cls_RSGroup*>& asked) {
  if (ID() == pID) return true;
  auto members = MEMBERS();
  if (members->EXISTS(pID)) return true;
  auto groups = hParent();
  if (!groups) return false;
  asked.insert(this);
  // A copy: the walk below must not depend on the list staying as it is.
  const std::vector<std::string> ids = members->items();
  for (const std::string& id : ids) {
    auto g = groups->findGroup(id);
    if (g && !asked.contains(g.get()) && g->isChildOn(pID, asked)) return true;
  }
  return false;
}

// ---- inheritance
//
// The computation is a depth-first walk through the members in list order: every group and account
// reached takes a copy of the totals of the group that reached it, and one reached on several ways
// keeps what the last visit gave it. On a membership graph without cycles that last visit is known
// in advance: it comes from the parent whose visit happens last in the walk, and that is the parent
// visit whose path of member positions from the start is greatest (compared position by position).
// The plan below finds that parent for every group and account once and computes each once, in
// time linear in the graph (times its depth where several parents compete), where walking every
// path again would take time exponential in the number of diamonds stacked on one another. The
// result is the walk's, total for total. A graph with a cycle is walked instead, never re-entering
// a group on the current chain. Such a graph only comes from outside (editing refuses cycles), and
// the walk over it can take exponential time, so it has a budget of group visits: a walk that
// runs out is given up, and the plan computes the graph without the memberships that lead back
// onto the path it came by.

namespace {

class InheritPlan {
 public:
  // dropCycles: a member group that is already on the path being explored is passed over (as a
  // member that names no group) instead of making the graph unplannable.
  InheritPlan(cls_RSGroups& groups, cls_RSUsers& users, bool dropCycles = false)
      : groups_(groups), users_(users), dropCycles_(dropCycles) {}

  // Maps what the start reaches; False when the members lead round in a circle (never when
  // cycles are dropped).
  bool build(const Ref<cls_RSGroup>& start) {
    nodeOf(start);
    if (!explore(0)) return false;
    // Reverse post-order: every group after all groups that list it.
    for (auto it = post_.rbegin(); it != post_.rend(); ++it) {
      const int32_t n = *it;
      if (n == 0) continue;
      std::pair<int32_t, int32_t> best = nodes_[static_cast<size_t>(n)].ins.front();
      for (const auto& in : nodes_[static_cast<size_t>(n)].ins)
        if (later(in, best)) best = in;
      Node& node = nodes_[static_cast<size_t>(n)];
      node.up = best.first;
      node.upAt = best.second;
      node.depth = nodes_[static_cast<size_t>(best.first)].depth + 1;
      nodes_[static_cast<size_t>(best.first)].children.push_back(n);
    }
    std::unordered_map<const cls_RSUser*, std::pair<std::pair<int32_t, int32_t>, Ref<cls_RSUser>>> lastVisit;
    for (size_t n = 0; n < nodes_.size(); ++n) {
      const auto& members = nodes_[n].members;
      for (size_t i = 0; i < members.size(); ++i) {
        const Ref<cls_RSUser>& u = members[i].second;
        if (!u) continue;
        const std::pair<int32_t, int32_t> at{static_cast<int32_t>(n), static_cast<int32_t>(i)};
        auto [it, fresh] = lastVisit.try_emplace(u.get(), at, u);
        if (!fresh && later(at, it->second.first)) it->second.first = at;
      }
    }
    for (auto& [key, visit] : lastVisit)
      nodes_[static_cast<size_t>(visit.first.first)].accounts.emplace_back(visit.first.second, visit.second);
    return true;
  }

  // The start's own totals are in place; computes everything below it and then closes the start.
  void run() { compute(0); }

 private:
  struct Node {
    Ref<cls_RSGroup> group;
    // Per member text in list order: the group it names (node, -1 for none) and the account.
    std::vector<std::pair<int32_t, Ref<cls_RSUser>>> members;
    // Where other groups of the plan list this one: (node, member position).
    std::vector<std::pair<int32_t, int32_t>> ins;
    int32_t up = -1;    // the group whose visit comes last
    int32_t upAt = 0;   // this group's position in its member list
    int32_t depth = 0;  // below the start
    uint8_t mark = 0;   // 0 not reached, 1 on the current path, 2 done
    std::vector<int32_t> children;                               // groups this one computes
    std::vector<std::pair<int32_t, Ref<cls_RSUser>>> accounts;  // (member position, account)
  };

  int32_t nodeOf(const Ref<cls_RSGroup>& g) {
    auto [it, fresh] = index_.try_emplace(g.get(), static_cast<int32_t>(nodes_.size()));
    if (fresh) nodes_.push_back(Node{g, {}, {}, -1, 0, 0, 0, {}, {}});
    return it->second;
  }

  bool explore(int32_t n) {
    nodes_[static_cast<size_t>(n)].mark = 1;
    const std::vector<std::string> ids = nodes_[static_cast<size_t>(n)].group->MEMBERS()->items();
    for (size_t i = 0; i < ids.size(); ++i) {
      int32_t child = -1;
      if (auto g = groups_.findGroup(ids[i])) {
        child = nodeOf(g);
        const uint8_t mark = nodes_[static_cast<size_t>(child)].mark;
        if (mark == 1 && !dropCycles_) return false;
        if (mark == 1) {
          child = -1;
        } else {
          if (mark == 0 && !explore(child)) return false;
          nodes_[static_cast<size_t>(child)].ins.emplace_back(n, static_cast<int32_t>(i));
        }
      }
      Ref<cls_RSUser> account;
      if (const int32_t at = users_.DATABASE()->SEARCH(Variant(ids[i]))) account = users_.ITEM(Variant(at), true);
      nodes_[static_cast<size_t>(n)].members.emplace_back(child, std::move(account));
    }
    nodes_[static_cast<size_t>(n)].mark = 2;
    post_.push_back(n);
    return true;
  }

  // Whether the visit from group a at member position i comes after the one from b at j: the two
  // paths of positions from the start are compared where they part.
  bool later(std::pair<int32_t, int32_t> a, std::pair<int32_t, int32_t> b) const {
    auto [x, i] = a;
    auto [y, j] = b;
    auto node = [this](int32_t k) -> const Node& { return nodes_[static_cast<size_t>(k)]; };
    while (node(x).depth > node(y).depth) i = node(x).upAt, x = node(x).up;
    while (node(y).depth > node(x).depth) j = node(y).upAt, y = node(y).up;
    while (x != y) i = node(x).upAt, x = node(x).up, j = node(y).upAt, y = node(y).up;
    return i > j;
  }

  void compute(int32_t n) {
    // Nothing is added to nodes_ any more, so the reference holds through the recursion.
    const Node& node = nodes_[static_cast<size_t>(n)];
    cls_RSGroup& g = *node.group;
    auto tr = g.TRIGHTS();
    auto ts = g.TSETTINGS();
    if (node.up >= 0) {
      cls_RSGroup& parent = *nodes_[static_cast<size_t>(node.up)].group;
      tr->DATA()->COPY(parent.TRIGHTS());
      ts->DATA()->COPY(parent.TSETTINGS());
      tr->INHERIT(g.RIGHTS());
      ts->INHERIT(g.SETTINGS());
    }
    // Settled before the members copy the totals: a member ends with the same states either way
    // (it turns its own Inherit states into Unset at its end), and the members then share the
    // group's sets instead of each copying the ones still saying Inherit.
    tr->ABSOLUTE();
    ts->ABSOLUTE();
    for (int32_t child : node.children) compute(child);
    for (const auto& [at, account] : node.accounts) account->INHERIT(node.group);
  }

  cls_RSGroups& groups_;
  cls_RSUsers& users_;
  bool dropCycles_ = false;
  std::vector<Node> nodes_;
  std::unordered_map<const cls_RSGroup*, int32_t> index_;
  std::vector<int32_t> post_;
};

// Group visits a walk over a graph with cycles may make before it is given up.
constexpr int64_t kWalkBudget = 2000;
struct WalkOverBudget {};

}  // namespace

// What a walk carries down: the collections it reads, the groups on the current chain and the
// visits it may still make.
struct cls_RSGroup::Walk {
  Ref<cls_RSGroups> groups;
  Ref<cls_RSUsers> users;
  std::vector<const cls_RSGroup*> chain;
  int64_t budget = kWalkBudget;
};

void cls_RSGroup::INHERIT(const Ref<cls_RSGroup>& pParent) {
  auto groups = hParent();
  ObjectRef rs = groups ? groups->rightSystem() : nullptr;
  if (!rs) raise(4000, "INHERIT", "Not member of a right system - inherit impossible");
  Walk walk{groups, rights_links::usersOf(rs), {}};
  auto tr = TRIGHTS();
  auto ts = TSETTINGS();
  if (pParent) {
    tr->DATA()->COPY(pParent->TRIGHTS());
    ts->DATA()->COPY(pParent->TSETTINGS());
  } else {
    // A fresh computation: nothing of an earlier run may stay in force.
    tr->CLEAR();
    ts->CLEAR();
    const auto sources = rights_links::defaults(rs);
    tr->BASIC(sources.rights);
    ts->BASIC(sources.settings);
    tr->INHERIT(sources.rightsDef);
    ts->INHERIT(sources.settingsDef);
  }
  tr->INHERIT(RIGHTS());
  ts->INHERIT(SETTINGS());
  InheritPlan plan(*walk.groups, *walk.users);
  if (plan.build(selfAs<cls_RSGroup>())) {
    plan.run();
    return;
  }
  try {
    walkMembers(walk);
  } catch (const WalkOverBudget&) {
    InheritPlan cut(*walk.groups, *walk.users, true);
    cut.build(selfAs<cls_RSGroup>());
    cut.run();
  }
}

void cls_RSGroup::inheritOn(cls_RSGroup* pParent, Walk& walk) {
  auto tr = TRIGHTS();
  auto ts = TSETTINGS();
  tr->DATA()->COPY(pParent->TRIGHTS());
  ts->DATA()->COPY(pParent->TSETTINGS());
  tr->INHERIT(RIGHTS());
  ts->INHERIT(SETTINGS());
  walkMembers(walk);
}

// The members get the totals as they stand now, then whatever still inherits becomes unset.
void cls_RSGroup::walkMembers(Walk& walk) {
  if (--walk.budget < 0) throw WalkOverBudget{};
  walk.chain.push_back(this);
  const std::vector<std::string> ids = MEMBERS()->items();
  const Ref<cls_RSGroup> self = selfAs<cls_RSGroup>();
  for (const std::string& id : ids) {
    if (auto g = walk.groups->findGroup(id)) {
      if (!onChain(walk.chain, g.get())) g->inheritOn(this, walk);
    }
    // EXISTS and then ITEM by ID, with one search.
    if (const int32_t at = walk.users->DATABASE()->SEARCH(Variant(id))) {
      if (auto u = walk.users->ITEM(Variant(at), true)) u->INHERIT(self);
    }
  }
  walk.chain.pop_back();
  TRIGHTS()->ABSOLUTE();
  TSETTINGS()->ABSOLUTE();
}

}  // namespace zrv::stavik
