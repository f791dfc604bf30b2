/*
 * Holds the users of a right system and finds them by position, identifier, account name or
 * address. Key searches end in databaseSearch, which walks a short or just changed list and builds
 * a hash index once a second search finds nothing changed; the overrides that alter the entries
 * call entriesChanged first, so that an old index is not used. Removing a user also takes its
 * identifier out of the member lists of the parent's groups. REMOVE, add and CREATE mark the
 * parent as changed after the base collection has done its part.
 */
#include "classlib/rights/cls_RSUsers.h"

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RightSystem.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_RSUsers, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSUsers;
  c.propSet("hParent", &C::hParent, &C::sethParent);
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // ITEM forces a position by default while REMOVE does not, so the same number can mean different
  // users in the two calls.
  c.method("ITEM", &C::ITEM, {"pID", opt("pForceIndex", true)});
  c.defaultMember("ITEM");
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("FIND", &C::FIND, {"pData", opt("pFindType", int32_t{ID_UserFind_ID})});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", &C::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("add", &C::add, {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE,
           {"pContainer", "pAccount", "pPassword", opt("pFirstname", ""), opt("pLastname", "")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("TIMEOUT", &C::TIMEOUT);
  c.method("BROWSE", &C::BROWSE);
  c.method("SYSTEM", &C::SYSTEM);
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

namespace {

// Strips blanks only, not tabs. The result is a view into the caller's text and must not outlive
// it; a text of nothing but blanks gives an empty view.
std::string_view usersTrimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The form the key search and the account find compare: trimmed, in upper case. The key index and
// the walk compare the trimmed texts without regard to case in place, which is the same.
std::string usersKeyForm(const std::string& s) { return upper(usersTrimmed(s)); }

// The key as the comparison with an identifier that is no text takes it (in upper case), made at
// the first such comparison of a search.
const Variant& keyVariant(Variant& rMade, std::string_view pKey) {
  if (rMade.isEmpty()) rMade = Variant(upper(pKey));
  return rMade;
}

Ref<cls_RSUser> usersAt(const DataCollection& list, int32_t pIndex) {
  return std::static_pointer_cast<cls_RSUser>(list.at(pIndex));
}

}  // namespace

// ---- hand-out and the collection companion

Ref<cls_RSUser> cls_RSUsers::handOut(int32_t pIndex) {
  auto user = usersAt(*this, pIndex);
  // The parent is set at hand-out as well as on import, because the read, copy and unpack
  // overrides here do not set it.
  if (user) user->sethParent(selfAs<cls_RSUsers>());
  return user;
}

int32_t cls_RSUsers::scanSearch(std::string_view pKey) {
  const int32_t n = size();
  Variant searched;
  for (int32_t i = 1; i <= n; ++i) {
    auto user = usersAt(*this, i);
    // Name and identifier of one user are both tried before the next user, so the lowest position
    // wins whichever of them matches. The index path in databaseSearch has to give the same
    // answer.
    if (equalsNoCase(usersTrimmed(user->ACCOUNT()->NAME()), pKey)) return i;
    // Holding the data object keeps the reference to its identifier valid through the comparison.
    const Ref<int_Data> data = user->DATA();
    const Variant& id = data->identifier();
    if (id.isString() ? equalsNoCase(usersTrimmed(id.stringRef()), pKey) : identifierMatches(keyVariant(searched, pKey), id))
      return i;
  }
  return 0;
}

cls_RSUsers::Seen cls_RSUsers::seenNow() const {
  // The name counter belongs to the account class, not to one list, so a rename in another list
  // also makes this index stale. That costs a new walk but gives no wrong result.
  return {changes_, identifierEpoch(), cls_RSUserAccount::nameChanges()};
}

void cls_RSUsers::buildKeyIndex(const Seen& pSeen) {
  auto index = std::make_unique<KeyIndex>();
  const int32_t n = size();
  // Account names are often few (services, or none given): that table grows as it needs to, so a
  // look-up of a name it lacks reads a short bucket list.
  index->ids.reserve(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    auto user = usersAt(*this, i);
    // try_emplace keeps the position already there, so of two users with the same name the earlier
    // one is found, as in the walk.
    index->names.try_emplace(std::string(usersTrimmed(user->ACCOUNT()->NAME())), i);
    const Ref<int_Data> data = user->DATA();
    const Variant& id = data->identifier();
    // An identifier that is no text cannot be looked up by text; its position goes into others, in
    // rising order, for databaseSearch to compare one by one.
    if (id.isString())
      index->ids.try_emplace(std::string(usersTrimmed(id.stringRef())), i);
    else
      index->others.push_back(i);
  }
  index->size = n;
  index->seen = pSeen;
  // The index is put in place only when complete, so an exception while building leaves the former
  // one, whose stamp still shows it as stale.
  index_ = std::move(index);
}

void cls_RSUsers::databaseSearch(int32_t& rRet, const Variant& pID) {
  rRet = 0;
  const int32_t n = size();
  // A key that is no text is compared with identifiers alone, not with account names, and does not
  // use the index.
  if (!pID.isString()) {
    for (int32_t i = 1; i <= n; ++i) {
      if (identifierMatches(pID, usersAt(*this, i)->DATA()->ID())) {
        rRet = i;
        return;
      }
    }
    return;
  }
  const std::string_view key = usersTrimmed(pID.stringRef());
  // Small lists and a first search after a change walk the users; a second search with nothing
  // changed in between builds the index, and every further one until the next change of the list,
  // an identifier or an account name is a look-up.
  constexpr int32_t kIndexFrom = 16;
  const Seen now = seenNow();
  const bool current = index_ && index_->seen == now && index_->size == n;
  // With 20 users, the first search after a change stores the stamp and walks; the second sees the
  // same stamp, passes this test and builds the index; the third finds it current. With 15 users
  // every text search walks.
  if (n < kIndexFrom || (!current && searchedAt_ != now)) {
    searchedAt_ = now;
    rRet = scanSearch(key);
    return;
  }
  if (!current) buildKeyIndex(now);
  const KeyIndex& index = *index_;
  int32_t found = 0;
  if (auto hit = index.names.find(key); hit != index.names.end()) found = hit->second;
  // The identifier wins only at a lower position: a name hit at 9 and an identifier hit at 4 give
  // 4. A found of 0 means no hit yet.
  if (auto hit = index.ids.find(key); hit != index.ids.end() && (!found || hit->second < found)) found = hit->second;
  Variant searched;
  for (int32_t pos : index.others) {
    // The positions rise, so once one lies beyond the hit, no later one can come before it.
    if (found && pos > found) break;
    if (identifierMatches(keyVariant(searched, key), usersAt(*this, pos)->DATA()->ID())) {
      found = pos;
      break;
    }
  }
  rRet = found;
}

void cls_RSUsers::databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) {
  // Called before the base class, so the index counts as stale even if the import raises halfway.
  entriesChanged();
  RecordCollection::databaseImport(pEntry, pID);
  // Takes the new entry to be the last one, hence size() read after the import.
  if (auto user = usersAt(*this, size())) user->sethParent(selfAs<cls_RSUsers>());
}

void cls_RSUsers::databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) { rRet = handOut(pIndex); }

void cls_RSUsers::databaseItemObj(ObjectRef& rRet, int32_t pIndex) { rRet = handOut(pIndex); }

void cls_RSUsers::databaseRemove(int32_t pIndex) {
  auto user = usersAt(*this, pIndex);
  if (!user) return;
  // The identifier is read before the removal, since the groups are searched for it afterwards and
  // pIndex may by then mean another user.
  const std::string id = user->DATA()->ID().toString();
  entriesChanged();
  RecordCollection::databaseRemove(pIndex);
  const ObjectRef rs = hParent();
  if (!rs) return;
  // A parent of the known class is called directly. For any other parent the code below does the
  // same work by member name, passing over groups that are missing or whose members are no
  // cls_Collection.
  if (auto root = std::dynamic_pointer_cast<cls_RightSystem>(rs)) {
    auto groups = root->GROUPS();
    const int32_t n = groups->count();
    for (int32_t i = 1; i <= n; ++i) {
      auto group = groups->ITEM(Variant(i), true);
      if (group && group->MEMBERS()->EXISTS(id)) group->MEMBERS()->REMOVECNT(id);
    }
    return;
  }
  Variant groups = dispatch::get(rs, "GROUPS");
  if (!groups.isObject() || groups.isNothing()) return;
  const ObjectRef list = groups.objectRef();
  const int32_t n = dispatch::get(list, "count").toLong();
  for (int32_t i = 1; i <= n; ++i) {
    Variant group = dispatch::invoke(list, "ITEM", int32_t{i}, true);
    if (!group.isObject() || group.isNothing()) continue;
    Variant members = dispatch::get(group.objectRef(), "MEMBERS");
    auto names = members.isObject() ? std::dynamic_pointer_cast<cls_Collection>(members.objectRef()) : nullptr;
    if (names && names->EXISTS(id)) names->REMOVECNT(id);
  }
}

// Every other way the entries change: each marks the key index stale.
void cls_RSUsers::databaseClear() {
  entriesChanged();
  RecordCollection::databaseClear();
}

void cls_RSUsers::dataRead(const Ref<tmp_FileIO>& pFile) {
  entriesChanged();
  RecordCollection::dataRead(pFile);
}

void cls_RSUsers::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  entriesChanged();
  RecordCollection::dataCopy(pOther, pcDone);
}

void cls_RSUsers::dataUnpack(std::string& prPackage) {
  entriesChanged();
  RecordCollection::dataUnpack(prPackage);
}

void cls_RSUsers::entriesTakenOver() {
  entriesChanged();
  RecordCollection::entriesTakenOver();
}

// ---- operations

void cls_RSUsers::markChanged() {
  // Without a parent there is nothing to mark, so a list that stands alone can be changed freely.
  const ObjectRef rs = hParent();
  if (!rs) return;
  if (auto root = std::dynamic_pointer_cast<cls_RightSystem>(rs)) root->letCHANGED(true);
  else dispatch::let(rs, "CHANGED", Variant(true));
}

Ref<cls_RSUser> cls_RSUsers::ITEM(const Variant& pID, bool pForceIndex) {
  return RecordCollection::ITEM(pID, pForceIndex);
}

int32_t cls_RSUsers::FIND(const Variant& pData, int32_t pFindType) {
  const int32_t n = size();
  switch (pFindType) {
    case ID_UserFind_ID:
      // This search is exact: case and blanks count, and identifiers that are no text are passed
      // over, unlike in databaseSearch. A miss gives -1 here, not 0.
      if (!pData.isString()) return -1;
      for (int32_t i = 1; i <= n; ++i) {
        Variant id = usersAt(*this, i)->DATA()->ID();
        if (id.isString() && id.stringRef() == pData.stringRef()) return i;
      }
      return -1;
    case ID_UserFind_Account: {
      const std::string key = usersKeyForm(pData.toString());
      for (int32_t i = 1; i <= n; ++i)
        if (usersKeyForm(usersAt(*this, i)->ACCOUNT()->NAME()) == key) return i;
      return -1;
    }
    case ID_UserFind_IP: {
      const std::string ip = pData.toString();
      for (int32_t i = 1; i <= n; ++i)
        if (usersAt(*this, i)->ACCOUNT()->IP() == ip) return i;
      return -1;
    }
    default:
      return -1;
  }
}

bool cls_RSUsers::REMOVE(const Variant& pID, bool pForceIndex) {
  const bool removed = RecordCollection::REMOVE(pID, pForceIndex);
  // Runs whether or not a user was removed.
  markChanged();
  return removed;
}

Ref<cls_RSUser> cls_RSUsers::add(const Ref<cls_RSUser>& pEntry, const Variant& pID) {
  auto stored = RecordCollection::add(pEntry, pID);
  markChanged();
  return stored;
}

Ref<cls_RSUser> cls_RSUsers::CREATE(const std::string& pContainer, const std::string& pAccount,
                                    const std::string& pPassword, const std::string& pFirstname,
                                    const std::string& pLastname) {
  auto user = make<cls_RSUser>();
  user->CONTAINER = pContainer;
  user->letID(mdl_Global::hAPISystem()->GUID(std::string(), ID_GUIDType_Talvor));
  user->ACCOUNT()->letNAME(pAccount);
  user->INFO()->FIRSTNAME = pFirstname;
  user->INFO()->LASTNAME = pLastname;
  user->ACCOUNT()->PASSWORD = pPassword;
  // Calls the base add and not the override above, so the parent is marked once, by the next line.
  auto stored = RecordCollection::add(user);
  markChanged();
  return stored;
}

void cls_RSUsers::TIMEOUT() {
  const int32_t n = size();
  for (int32_t i = 1; i <= n; ++i) {
    auto account = usersAt(*this, i)->ACCOUNT();
    if (!account->ONLINE()) continue;
    // Each call takes one from the life of every online account, so the caller's rhythm sets how
    // long a unit lasts. A life of 2 becomes 1 on the first call and 0 on the second, which logs
    // the account off.
    const int32_t left = account->TIMETOLIVE() - 1;
    account->letTIMETOLIVE(left);
    if (left <= 0) {
      // Brings a life that fell below 0 back to 0, as when an online account had 0 before the
      // call.
      account->letTIMETOLIVE(0);
      account->letONLINE(false);
      account->letIP("0");
    }
  }
}

std::string cls_RSUsers::BROWSE() {
  const ObjectRef rs = hParent();
  if (!rs) raise(4000, "CLS_RSUSERS", "This class is not a members of a right system.");
  ObjectRef form = mdl_Dialog::hDialog("frm_RSSelection");
  if (!form) raise(err::ObjectNotSet);
  dispatch::let(form, "vMulti", Variant(false));
  // Preset to false, so a window closed without a choice reads as cancelled and the result stays
  // empty.
  dispatch::let(form, "vOK", Variant(false));
  dispatch::let(form, "vSelectType", Variant("USER"));
  dispatch::set(form, "vRS", rs);
  dispatch::invoke(form, "SHOW", int32_t{1});
  std::string chosen;
  if (dispatch::get(form, "vOK").toBool()) {
    Variant ids = dispatch::get(form, "vIDs");
    auto list = ids.isObject() ? std::dynamic_pointer_cast<cls_Collection>(ids.objectRef()) : nullptr;
    if (!list) raise(err::ObjectNotSet);
    // Position 1 is enough because vMulti was set to false. The choice is copied out before the
    // form is unloaded.
    chosen = list->ITEM(1);
  }
  mdl_Dialog::unloadForm(form);
  return chosen;
}

Ref<cls_RSUser> cls_RSUsers::SYSTEM() {
  const int32_t n = size();
  for (int32_t i = 1; i <= n; ++i) {
    auto user = usersAt(*this, i);
    // With several system users the one at the lowest position is given; with none the result is
    // null.
    if (user->SORT == ID_UserSort_System) return user;
  }
  return nullptr;
}

}  // namespace zrv::stavik
