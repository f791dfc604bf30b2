/*
 * Keeps seven collections under one root and carries them as a unit through file, copy and
 * package, in the same order each time. Those steps reach a collection through its accessor, not
 * its field, because a field can be empty until first touched. LOAD has a separate root filled by
 * dataRead and then passes it to dataCopy, so loading and copying share one takeover path. INHERIT
 * derives from the groups' member lists where recomputing has to start. The windows are driven by
 * member name and get the root itself, not a copy.
 */
#include "classlib/rights/cls_RightSystem.h"

#include <unordered_map>

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/mdl_package.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSRights.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

namespace zrv::stavik {

// The names by which late-bound callers reach the root. A member added to the class but not to
// this table still compiles for C++ callers, yet cannot be found by name.
ZRV_CLASS(cls_RightSystem, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RightSystem;
  c.propSet("USERS", &C::USERS, &C::setUSERS);
  c.propSet("CONTAINERS", &C::CONTAINERS, &C::setCONTAINERS);
  c.propSet("GROUPS", &C::GROUPS, &C::setGROUPS);
  c.propSet("RIGHTS", &C::RIGHTS, &C::setRIGHTS);
  c.propSet("SETTINGS", &C::SETTINGS, &C::setSETTINGS);
  c.propSet("RIGHTSDEF", &C::RIGHTSDEF, &C::setRIGHTSDEF);
  c.propSet("SETTINGSDEF", &C::SETTINGSDEF, &C::setSETTINGSDEF);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // The defaults for omitted arguments stand both here and in the header; keep them equal, or
  // late-bound and direct calls will behave differently.
  c.method("LOAD", &C::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &C::SAVE, {"pFile", opt("pPW", "")});
  c.method("EDIT", &C::EDIT);
  c.method("BROWSE", &C::BROWSE, {opt("pMultiSelect", false)});
  c.method("INHERIT", &C::INHERIT);
  c.prop("CHANGED", &C::CHANGED, &C::letCHANGED);
  c.implements("tmp_Data");
}

namespace {

// Opens a rights window through the dialog bridge; a window the bridge could not give (it has
// shown its own message then) fails the first member assignment, as with any missing object.
ObjectRef rightsWindow(const char* name) {
  ObjectRef form = mdl_Dialog::hDialog(name);
  if (!form) raise(err::ObjectNotSet);
  return form;
}

}  // namespace

cls_RightSystem::cls_RightSystem() = default;
cls_RightSystem::~cls_RightSystem() = default;

// ---- the collections

void cls_RightSystem::adopt(const Ref<cls_RSUsers>& users) {
  // Nothing is accepted: setUSERS(Nothing) just empties the field, and the next USERS() creates
  // and links a new list.
  if (users) users->sethParent(self());
}
void cls_RightSystem::adopt(const Ref<cls_RSGroups>& groups) {
  if (groups) groups->sethParent(self());
}
void cls_RightSystem::adopt(const Ref<cls_RSContainers>& containers) {
  if (containers) containers->sethParent(self());
}

Ref<cls_RSUsers> cls_RightSystem::USERS() {
  if (!users_) {
    users_ = make<cls_RSUsers>();
    adopt(users_);
  }
  return users_;
}
void cls_RightSystem::setUSERS(const Ref<cls_RSUsers>& pValue) {
  users_ = pValue;
  // A list has a single hParent, so handing the same list to a second root redirects its link to
  // that root; INHERIT checks for this.
  adopt(users_);
}

Ref<cls_RSContainers> cls_RightSystem::CONTAINERS() {
  if (!containers_) {
    containers_ = make<cls_RSContainers>();
    adopt(containers_);
  }
  return containers_;
}
void cls_RightSystem::setCONTAINERS(const Ref<cls_RSContainers>& pValue) {
  containers_ = pValue;
  adopt(containers_);
}

Ref<cls_RSGroups> cls_RightSystem::GROUPS() {
  if (!groups_) {
    groups_ = make<cls_RSGroups>();
    adopt(groups_);
  }
  return groups_;
}
void cls_RightSystem::setGROUPS(const Ref<cls_RSGroups>& pValue) {
  groups_ = pValue;
  adopt(groups_);
}

// The four catalogue and default collections have no link back to the root, so neither their
// getters nor their setters call adopt.
Ref<cls_RSRights> cls_RightSystem::RIGHTS() { return data_record::present(rights_); }
void cls_RightSystem::setRIGHTS(const Ref<cls_RSRights>& pValue) { rights_ = pValue; }
Ref<cls_RSRights> cls_RightSystem::SETTINGS() { return data_record::present(settings_); }
void cls_RightSystem::setSETTINGS(const Ref<cls_RSRights>& pValue) { settings_ = pValue; }
Ref<cls_RSRightSets> cls_RightSystem::RIGHTSDEF() { return data_record::present(rightsDef_); }
void cls_RightSystem::setRIGHTSDEF(const Ref<cls_RSRightSets>& pValue) { rightsDef_ = pValue; }
Ref<cls_RSRightSets> cls_RightSystem::SETTINGSDEF() { return data_record::present(settingsDef_); }
void cls_RightSystem::setSETTINGSDEF(const Ref<cls_RSRightSets>& pValue) { settingsDef_ = pValue; }

// ---- file

bool cls_RightSystem::LOAD(const std::string& pFile, const std::string& pPW) {
  // The lambda runs on this root with the separately read one as its argument. On failure the
  // early return skips the clearing of changed_.
  if (!data_record::load(selfAs<cls_RightSystem>(), pFile, pPW,
                         [this](const Ref<tmp_Data>& fresh) { return takeOverLoaded(fresh); }))
    return false;
  changed_ = false;
  return true;
}

bool cls_RightSystem::SAVE(const std::string& pFile, const std::string& pPW) {
  if (!data_record::save(selfAs<cls_RightSystem>(), pFile, pPW, kOwnerOnly)) return false;
  changed_ = false;
  return true;
}

bool cls_RightSystem::takeOverLoaded(const Ref<tmp_Data>& pFresh) {
  bool done = false;
  // Copies into the existing collection objects instead of swapping them, so references callers
  // already hold stay valid and the hParent links still lead here.
  dataCopy(pFresh, done);
  return done;
}

// ---- windows

void cls_RightSystem::EDIT() {
  ObjectRef form = rightsWindow("frm_RightSystem");
  // The root must be assigned before SHOW, because the modal call returns only when the window is
  // closed.
  dispatch::set(form, "vRS", self());
  dispatch::invoke(form, "SHOW", int32_t{1});
}

Ref<cls_Collection> cls_RightSystem::BROWSE(bool pMultiSelect) {
  auto chosen = make<cls_Collection>();
  ObjectRef form = rightsWindow("frm_RSSelection");
  // Preset to False, so a window closed without confirming reads as cancelled and the empty
  // collection is returned.
  dispatch::let(form, "vOK", Variant(false));
  dispatch::let(form, "vSelectType", Variant(std::string()));
  dispatch::let(form, "vMulti", Variant(pMultiSelect));
  dispatch::set(form, "vRS", self());
  dispatch::invoke(form, "SHOW", int32_t{1});
  if (dispatch::get(form, "vOK").toBool()) {
    Variant ids = dispatch::get(form, "vIDs");
    // An answer that is no object, or no tmp_Data, also leaves the result empty instead of raising
    // an error.
    if (auto list = ids.isObject() ? as<tmp_Data>(ids.objectRef()) : nullptr) chosen->DATA()->COPY(list);
  }
  return chosen;
}

// ---- inheritance

// A group starts the walk when no other group lists it as a member; an account is walked on its
// own when no group lists it. Who lists whom is gathered once, in one pass over every member list,
// with the comparison the lists' own EXISTS makes (letter case ignored, blanks kept), instead of
// asking every list about every group and account.
void cls_RightSystem::INHERIT() {
  // Example: group 1 lists B, group 2 (B) lists user U, group 3 (C) lists itself. The map then
  // holds B with first 1, U with first 2 and C with first 3. Groups 1 and 3 start a walk; B is
  // skipped since 1 is not 2, and U is skipped since a group lists it.
  struct Holders {
    int32_t first = 0;      // the first group position that lists the ID
    bool several = false;   // a second, other group lists it too
  };
  Ref<cls_RSGroups> groups = GROUPS();
  Ref<cls_RSUsers> users = USERS();
  const int32_t groupCount = groups->count();
  std::unordered_map<std::string, Holders, NoCaseHash, NoCaseEqual> listed;
  for (int32_t j = 1; j <= groupCount; ++j) {
    Ref<cls_RSGroup> group = groups->ITEM(Variant(j), true);
    if (!group) continue;
    for (const std::string& member : group->MEMBERS()->items()) {
      Holders& h = listed[member];
      // Positions start at 1, so 0 marks a fresh entry. A group listing the same member twice does
      // not set several.
      if (h.first == 0) h.first = j;
      else if (h.first != j) h.several = true;
    }
  }
  // Listed by a group other than the one at position self (0: by any group).
  auto listedByOther = [&](const std::string& id, int32_t self) {
    auto it = listed.find(id);
    if (it == listed.end()) return false;
    // Once several is set, at least one holder differs from self, so the first position no longer
    // matters. With self 0 every entry counts, as no stored position is 0.
    return it->second.several || it->second.first != self;
  };

  for (int32_t i = 1; i <= groupCount; ++i) {
    Ref<cls_RSGroup> group = groups->ITEM(Variant(i), true);
    if (!group || listedByOther(group->DATA()->ID().toString(), i)) continue;
    group->INHERIT(nullptr);
  }
  // What the definitions and defaults make of empty sets is the same for every user outside the
  // groups: computed once, at the first such user, and shared by all of them.
  Ref<cls_RSRightSets> baseRights, baseSettings;
  const int32_t userCount = users->count();
  for (int32_t u = 1; u <= userCount; ++u) {
    Ref<cls_RSUser> user = users->ITEM(Variant(u), true);
    if (!user || listedByOther(user->DATA()->ID().toString(), 0)) continue;
    // The shared sets below come from this root's catalogues, so a user led by another right
    // system must take the full path with its own.
    if (user->rightSystem().get() != this) {  // a list this system does not lead
      user->INHERIT(nullptr);
      continue;
    }
    // Both sets are created together, so testing one is enough. If every user is in a group,
    // neither is computed.
    if (!baseRights) {
      baseRights = make<cls_RSRightSets>();
      baseSettings = make<cls_RSRightSets>();
      baseRights->BASIC(RIGHTS());
      baseSettings->BASIC(SETTINGS());
      baseRights->INHERIT(RIGHTSDEF());
      baseSettings->INHERIT(SETTINGSDEF());
      baseRights->ABSOLUTE();
      baseSettings->ABSOLUTE();
    }
    user->inheritFromDefaults(*baseRights, *baseSettings);
  }
}

// ---- companion events

void cls_RightSystem::dataStore(const Ref<tmp_FileIO>& pFile) {
  // The order here is the file format: nothing marks where one collection ends, so dataRead must
  // read the same parts in the same order.
  Variant head[] = {Variant(kVersion), DATA()->ID()};
  pFile->STORE(head);
  USERS()->DATA()->STORE(pFile);
  CONTAINERS()->DATA()->STORE(pFile);
  GROUPS()->DATA()->STORE(pFile);
  RIGHTS()->DATA()->STORE(pFile);
  SETTINGS()->DATA()->STORE(pFile);
  RIGHTSDEF()->DATA()->STORE(pFile);
  SETTINGSDEF()->DATA()->STORE(pFile);
}

void cls_RightSystem::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (!data_record::readVersion(*pFile, kVersion)) return;
  DATA()->letID(pFile->READFNC());
  // The collections fill one after another, so a failure midway leaves the earlier ones already
  // read. LOAD's all-or-nothing result comes from reading into a separate root.
  USERS()->DATA()->READ(pFile);
  CONTAINERS()->DATA()->READ(pFile);
  GROUPS()->DATA()->READ(pFile);
  RIGHTS()->DATA()->READ(pFile);
  SETTINGS()->DATA()->READ(pFile);
  RIGHTSDEF()->DATA()->READ(pFile);
  SETTINGSDEF()->DATA()->READ(pFile);
}

void cls_RightSystem::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_RightSystem*>(objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  // Set before the self check, so copying a root onto itself counts as done and touches nothing.
  // CHANGED is not copied.
  pcDone = true;
  if (other == this) return;
  DATA()->letID(other->DATA()->ID());
  USERS()->DATA()->COPY(other->USERS());
  CONTAINERS()->DATA()->COPY(other->CONTAINERS());
  GROUPS()->DATA()->COPY(other->GROUPS());
  RIGHTS()->DATA()->COPY(other->RIGHTS());
  SETTINGS()->DATA()->COPY(other->SETTINGS());
  RIGHTSDEF()->DATA()->COPY(other->RIGHTSDEF());
  SETTINGSDEF()->DATA()->COPY(other->SETTINGSDEF());
}

void cls_RightSystem::dataPack(std::string& pcPackage) {
  // Position decides meaning: the ID comes first, then one package text per collection, matching
  // the targets in dataUnpack.
  Variant values[] = {DATA()->ID(),
                      Variant(USERS()->DATA()->PACKAGE()),
                      Variant(CONTAINERS()->DATA()->PACKAGE()),
                      Variant(GROUPS()->DATA()->PACKAGE()),
                      Variant(RIGHTS()->DATA()->PACKAGE()),
                      Variant(SETTINGS()->DATA()->PACKAGE()),
                      Variant(RIGHTSDEF()->DATA()->PACKAGE()),
                      Variant(SETTINGSDEF()->DATA()->PACKAGE())};
  pcPackage = mdl_package::pack(values);
}

void cls_RightSystem::dataUnpack(std::string& prPackage) {
  std::string id, users, containers, groups, rights, settings, rightsDef, settingsDef;
  // Each Variant refers to its string, so unpack writes straight into the locals. Swapping two
  // entries would feed one collection's package to another.
  Variant targets[] = {Variant::ref(id),     Variant::ref(users),    Variant::ref(containers),
                       Variant::ref(groups), Variant::ref(rights),   Variant::ref(settings),
                       Variant::ref(rightsDef), Variant::ref(settingsDef)};
  mdl_package::unpack(prPackage, targets);
  USERS()->DATA()->letPACKAGE(users);
  CONTAINERS()->DATA()->letPACKAGE(containers);
  GROUPS()->DATA()->letPACKAGE(groups);
  RIGHTS()->DATA()->letPACKAGE(rights);
  SETTINGS()->DATA()->letPACKAGE(settings);
  RIGHTSDEF()->DATA()->letPACKAGE(rightsDef);
  SETTINGSDEF()->DATA()->letPACKAGE(settingsDef);
  // The ID passes through a string, so it comes back as text, whereas the file keeps it as held.
  DATA()->letID(Variant(std::move(id)));
}

void cls_RightSystem::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_RightSystem>(); }

}  // namespace zrv::stavik
