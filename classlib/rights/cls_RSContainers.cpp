/*
 * Keeps the container tree as a flat list in which each entry names its parent by ID. Entries
 * handed out or taken in get a link back to this collection, which their path walk and change
 * marking depend on. Removal works from the bottom up: REMOVE leads to databaseRemove and
 * removeKeeping, which calls REMOVE again for the children, while removing_ holds the IDs whose
 * removal is under way. REMOVE rehouses the accounts and groups it finds in a removed container;
 * WIPEOUT deletes them.
 */
#include "classlib/rights/cls_RSContainers.h"

#include <algorithm>
#include <cmath>

#include "classlib/Library.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

ZRV_CLASS(cls_RSContainers, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSContainers;
  c.propSet("hParent", &C::hParent, &C::sethParent);
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("ITEM", &C::ITEM, {"pID", opt("pForceIndex", true)});
  c.defaultMember("ITEM");
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", &C::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("add", &C::add, {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {"pName", opt("pParent", ""), opt("pSymbol", ""), opt("pDescription", "")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("MOVE", &C::MOVE, {"pSource", "pDest", opt("pShowInfo", true)});
  c.method("WIPEOUT", &C::WIPEOUT, {"pID", opt("pForceIndex", false)});
  c.method("CREATEPATH", &C::CREATEPATH, {"pPath", opt("pParent", "")});
  c.method("BROWSE", &C::BROWSE,
           {opt("pTitle", "Ziel-Container w\xE4hlen"), opt("pDefaultSelection", "")});
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

namespace {

constexpr const char* kMappingFault =
    "Es ist ein Zuordnungsfehler im Container-System aufgetreten! Wir empfehlen dringend eine Sicherung "
    "einzuspielen und den Fehler zu melden!";
constexpr const char* kMoveRefused =
    "Der Container kann nicht hierhin verschoben werden, da das Ziel dem Container untergeordnet ist.";

void showError(const std::string& text) { mdl_Global::hdialog()->ERRMSG(text); }

}  // namespace

// ---- lookup and items

Ref<cls_RSContainer> cls_RSContainers::ITEM(const Variant& pID, bool pForceIndex) {
  return RecordCollection::ITEM(pID, pForceIndex);
}

void cls_RSContainers::databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) {
  ObjectRef e;
  databaseItemObj(e, pIndex);
  rRet = as<tmp_Data>(e);
}

void cls_RSContainers::databaseItemObj(ObjectRef& rRet, int32_t pIndex) {
  auto c = std::static_pointer_cast<cls_RSContainer>(at(pIndex));
  if (c) c->sethParent(selfAs<cls_RSContainers>());
  rRet = c;
}

void cls_RSContainers::databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) {
  RecordCollection::databaseImport(pEntry, pID);
  // Takes the entry at the last position for the one just imported, so this relies on the import
  // appending.
  if (auto c = std::static_pointer_cast<cls_RSContainer>(at(size()))) c->sethParent(selfAs<cls_RSContainers>());
}

// Gives the 1-based position of the entry whose ID matches exactly, letter case included, or 0
// when there is none.
int32_t cls_RSContainers::exactPosition(const std::string& pID) {
  const auto& all = entries();
  for (size_t i = 0; i < all.size(); ++i)
    if (std::static_pointer_cast<cls_RSContainer>(all[i])->ID() == pID) return static_cast<int32_t>(i + 1);
  return 0;
}

// ---- creation

Ref<cls_RSContainer> cls_RSContainers::add(const Ref<cls_RSContainer>& pEntry, const Variant& pID) {
  auto stored = RecordCollection::add(pEntry, pID);
  if (stored) stored->sethParent(selfAs<cls_RSContainers>());
  rights_links::markChanged(rightSystem());
  return stored;
}

Ref<cls_RSContainer> cls_RSContainers::CREATE(const std::string& pName, const std::string& pParent,
                                              const std::string& pSymbol, const Variant& pDescription) {
  auto c = make<cls_RSContainer>();
  c->DESCRIPTION = pDescription.isMissing() ? std::string() : pDescription.toString();
  // The new GUID is the key that children, accounts and groups will refer to, so it must be set
  // before the entry is added. The parent ID is stored unchecked; a wrong one shows up only when
  // PATH is called.
  c->letID(mdl_Global::hAPISystem()->GUID());
  c->NAME = pName;
  c->PARENT = pParent;
  c->SYMBOL = pSymbol;
  return add(c);
}

// Creates a new container for each part of the path and does not look for existing ones of the
// same name. "A\B" under parent P makes A with parent P, then B with A's new ID as parent; the
// last one made is returned.
Ref<cls_RSContainer> cls_RSContainers::CREATEPATH(const std::string& pPath, const std::string& pParent) {
  std::string rest = cls_StringURL::pathNorm(pPath);
  std::string parent = pParent;
  // A leading backslash means the path starts at the root, so the given parent is dropped.
  if (!rest.empty() && rest.front() == '\\') {
    rest.erase(0, 1);
    parent.clear();
  }
  Ref<cls_RSContainer> made;
  do {
    const size_t cut = rest.find('\\');
    const std::string name = rest.substr(0, cut);
    rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    made = CREATE(name, parent);
    parent = made->ID();
  } while (!rest.empty());
  return ITEM(Variant(made->ID()), false);
}

// ---- moving

bool cls_RSContainers::MOVE(const std::string& pSource, const std::string& pDest, bool pShowInfo) {
  auto source = ITEM(Variant(pSource), false);
  if (!source) raise(err::ObjectNotSet);
  // Both paths are built before anything changes, so a broken or circular parent chain raises here
  // and leaves the tree as it was.
  const std::string sourcePath = source->PATH();
  std::string destPath;
  if (!pDest.empty()) {
    auto dest = ITEM(Variant(pDest), false);
    if (!dest) raise(err::ObjectNotSet);
    destPath = dest->PATH();
  }
  if (pDest == pSource) return false;
  bool moved = false;
  // Paths end in a backslash, so the prefix test compares whole names: "A\B\" may not move to
  // "A\B\C\" but may move to "A\BC\". An empty destination has an empty path, is never refused and
  // makes the source a root.
  if (destPath.size() > sourcePath.size() && destPath.compare(0, sourcePath.size(), sourcePath) == 0) {
    if (pShowInfo) showError(kMoveRefused);
  } else {
    source->PARENT = pDest;
    moved = true;
  }
  rights_links::markChanged(rightSystem());
  return moved;
}

// ---- removal keeping the contents

bool cls_RSContainers::REMOVE(const Variant& pID, bool pForceIndex) {
  // Removing children calls this method again from inside the base call below. Each level
  // therefore starts with a cleared flag and puts the outer level's value back, also on an
  // exception, so that a child's result does not pass for its parent's.
  const bool outer = lastRemoveStopped_;
  lastRemoveStopped_ = false;
  bool removed = false;
  try {
    removed = RecordCollection::REMOVE(pID, pForceIndex) && !lastRemoveStopped_;
  } catch (...) {
    lastRemoveStopped_ = outer;
    throw;
  }
  lastRemoveStopped_ = outer;
  rights_links::markChanged(rightSystem());
  return removed;
}

void cls_RSContainers::databaseRemove(int32_t pIndex) {
  // This hook returns nothing, so a stopped removal is reported to REMOVE through the flag.
  if (!removeKeeping(pIndex)) lastRemoveStopped_ = true;
}

void cls_RSContainers::removeChildren(const std::string& pID) {
  for (;;) {
    int32_t child = 0;
    // The scan starts over after every removal, because one call can take out a whole branch and
    // shift the positions of the rest.
    const auto& all = entries();
    for (size_t i = 0; i < all.size() && child == 0; ++i) {
      auto c = std::static_pointer_cast<cls_RSContainer>(all[i]);
      // Skipping IDs under way ends the recursion when parent links form a circle. If A and B name
      // each other, removing A removes B first, and B's scan passes over A.
      if (c->PARENT == pID && std::find(removing_.begin(), removing_.end(), c->ID()) == removing_.end())
        child = static_cast<int32_t>(i + 1);
    }
    if (child == 0) return;
    // Every removal takes at least one entry out, so the scan ends.
    REMOVE(Variant(child), true);
  }
}

bool cls_RSContainers::removeSubtree(const std::string& pID) {
  removing_.push_back(pID);
  try {
    removeChildren(pID);
  } catch (...) {
    removing_.pop_back();
    throw;
  }
  removing_.pop_back();
  // The position is looked up only now, since removing the children may have moved the entry.
  const int32_t at = exactPosition(pID);
  if (at == 0) {
    showError(kMappingFault);
    return false;
  }
  // The base version takes out just this entry; the override of this class would start the whole
  // removal again.
  RecordCollection::databaseRemove(at);
  return true;
}

bool cls_RSContainers::removeKeeping(int32_t pIndex) {
  auto gone = std::static_pointer_cast<cls_RSContainer>(at(pIndex));
  if (!gone) return false;
  // ID and parent are copied because the entry is out of the list by the time its contents are
  // rehoused.
  const std::string id = gone->ID();
  const std::string parent = gone->PARENT;
  gone.reset();

  // Children go first, while this container still exists, so their accounts and groups move up
  // into it and are then moved on from here. Contents climb one level per removed container.
  if (!removeSubtree(id)) return false;

  ObjectRef rs = rightSystem();
  if (!rs) return true;
  auto users = rights_links::usersOf(rs);
  auto groups = rights_links::groupsOf(rs);
  auto inRemoved = [&id](const std::string& container) { return container == id; };
  bool occupied = false;
  for (const ObjectRef& u : users->entries())
    if (!occupied) occupied = inRemoved(std::static_pointer_cast<cls_RSUser>(u)->CONTAINER);
  for (const ObjectRef& g : groups->entries())
    if (!occupied) occupied = inRemoved(std::static_pointer_cast<cls_RSGroup>(g)->CONTAINER);
  if (!occupied) return true;

  // The new home is the parent if it still exists, otherwise the first root in list order. When
  // neither is found, for example because the list is now empty, a new root container is created,
  // and only because something needs a place.
  std::string dest;
  if (size() > 0) {
    if (!parent.empty() && EXISTS(Variant(parent))) {
      dest = parent;
    } else {
      for (const ObjectRef& e : entries()) {
        auto c = std::static_pointer_cast<cls_RSContainer>(e);
        if (c->PARENT.empty()) {
          dest = c->ID();
          break;
        }
      }
    }
  }
  if (dest.empty()) dest = CREATE("Sicherung", "", "save", Variant("Enth\xE4lt gesicherte Elemente"))->ID();

  for (const ObjectRef& u : users->entries()) {
    auto user = std::static_pointer_cast<cls_RSUser>(u);
    if (inRemoved(user->CONTAINER)) user->CONTAINER = dest;
  }
  for (const ObjectRef& g : groups->entries()) {
    auto group = std::static_pointer_cast<cls_RSGroup>(g);
    if (inRemoved(group->CONTAINER)) group->CONTAINER = dest;
  }
  return true;
}

// ---- removal with the contents

bool cls_RSContainers::WIPEOUT(const Variant& pID, bool pForceIndex) {
  int32_t pos = 0;
  const VarType t = pID.type();
  const bool number = !pID.isArray() && (t == VarType::Integer || t == VarType::Long || t == VarType::Single ||
                                         t == VarType::Double);
  // Numbers and forced indexes are taken as positions. Other values are tried as an ID first and
  // fall back to a position when no such ID exists.
  if (number || pForceIndex) {
    pos = DATABASE()->position(pID, true);
  } else if (EXISTS(pID)) {
    pos = exactPosition(pID.toString());
  } else {
    pos = DATABASE()->position(pID, true);
  }
  if (pos < 1 || pos > size()) return false;
  const std::string id = std::static_pointer_cast<cls_RSContainer>(at(pos))->ID();
  // A container whose removal is already under way is left to that outer call.
  if (std::find(removing_.begin(), removing_.end(), id) != removing_.end()) return false;

  // Removing the child containers moves their accounts and groups up into this one, so comparing
  // with this single ID below catches the contents of the whole branch.
  if (!removeSubtree(id)) return false;

  ObjectRef rs = rightSystem();
  if (!rs) return true;
  auto users = rights_links::usersOf(rs);
  // After a removal the next account slides into position j, so j advances only past accounts that
  // stay. If 2 and 3 must go, both are removed at j = 2. The groups below follow the same rule.
  for (int32_t j = 1; j <= users->count();) {
    if (std::static_pointer_cast<cls_RSUser>(users->entries()[static_cast<size_t>(j - 1)])->CONTAINER == id)
      users->REMOVE(Variant(j), true);
    else
      ++j;
  }
  auto groups = rights_links::groupsOf(rs);
  for (int32_t j = 1; j <= groups->count();) {
    if (groups->ITEM(Variant(j), true)->CONTAINER == id)
      groups->REMOVE(Variant(j), true);
    else
      ++j;
  }
  rights_links::markChanged(rs);
  return true;
}

// ---- chooser

std::string cls_RSContainers::BROWSE(const std::string& pTitle, const std::string& pDefaultSelection) {
  ObjectRef form = mdl_Dialog::hDialog("frm_RSContainerSelect");
  if (!form) raise(err::ObjectNotSet);
  dispatch::let(form, "vDefault", Variant(pDefaultSelection));
  dispatch::let(form, "vTitle", Variant(pTitle));
  // Set before the window opens, so closing it without an answer counts as cancelled and gives an
  // empty string.
  dispatch::let(form, "vOK", Variant(false));
  dispatch::set(form, "vContainers", selfAs<cls_RSContainers>());
  dispatch::invoke(form, "SHOW", int32_t{1});
  std::string chosen;
  if (dispatch::get(form, "vOK").toBool()) {
    Variant ids = dispatch::get(form, "vIDs");
    // Only the first chosen ID is used; a confirmed window without an ID list also gives an empty
    // string.
    if (ids.isObject() && !ids.isNothing()) chosen = dispatch::invoke(ids.objectRef(), "ITEM", int32_t{1}).toString();
  }
  mdl_Dialog::unloadForm(form);
  return chosen;
}

}  // namespace zrv::stavik
