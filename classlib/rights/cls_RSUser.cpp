/*
 * Builds a user out of member objects, works out its effective right and setting states, and moves
 * the whole record through file, package and copy. INHERIT and inheritFromDefaults fill TRIGHTS
 * and TSETTINGS in the same order: a base from the group or the right system, the user's own
 * RIGHTS and SETTINGS laid over it, then ABSOLUTE for what still inherits. The result is a
 * snapshot: a later change to RIGHTS, SETTINGS or the definitions shows only after the next
 * computation. The file, package and copy methods share one fixed member order, so a new member
 * has to be added to each pair of them at the same place.
 */
#include "classlib/rights/cls_RSUser.h"

#include "classlib/Library.h"
#include "classlib/rights/cls_RSGroup.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_RSUser, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSUser;
  c.propSet("hParent", &C::hParent, &C::sethParent);
  c.field("SORT", &C::SORT);
  c.field("CONTAINER", &C::CONTAINER);
  c.propSet("STATS", &C::STATS, &C::setSTATS);
  // cls_RSUserInfo::NAME fetches this member late-bound by the string "ACCOUNT", so the two names
  // have to change together.
  c.propSet("ACCOUNT", &C::ACCOUNT, &C::setACCOUNT);
  c.propSet("INFO", &C::INFO, &C::setINFO);
  c.propSet("POOL", &C::POOL, &C::setPOOL);
  c.propSet("RIGHTS", &C::RIGHTS, &C::setRIGHTS);
  c.propSet("SETTINGS", &C::SETTINGS, &C::setSETTINGS);
  c.propSet("TRIGHTS", &C::TRIGHTS, &C::setTRIGHTS);
  c.propSet("TSETTINGS", &C::TSETTINGS, &C::setTSETTINGS);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("ID", &C::ID, &C::letID);
  c.method("EDIT", &C::EDIT, {opt("pQuickEdit", false)});
  c.method("RENAME", &C::RENAME);
  c.method("INHERIT", &C::INHERIT, {opt("pParent")});
  c.implements("tmp_Data");
}

namespace {

// Written as the first value of a stored user; dataRead goes on only when readVersion accepts it.
constexpr const char* kUserVersion = "1.0";

// Cuts blanks only, so tabs stay. For "  Ann Lee " the first kept position is 2 and the last 8,
// which gives 8 - 2 + 1 = 7 characters. Text without any non-blank has to leave early, because
// substr would throw on npos.
std::string userTrimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A right-state list of another object, read late-bound; raises when it is no right-state list.
Ref<cls_RSRightSets> userRightSetsOf(const ObjectRef& owner, const char* member) {
  Variant v = dispatch::get(owner, member);
  // The cast gives null for Nothing as well as for an object of another class, so one test below
  // covers all three wrong cases.
  auto sets = v.isObject() ? std::dynamic_pointer_cast<cls_RSRightSets>(v.objectRef()) : nullptr;
  if (!sets) raise(err::TypeMismatch);
  return sets;
}

// The counterpart for definition lists; INHERIT needs both kinds when the root is not a
// cls_RightSystem.
Ref<cls_RSRights> userRightsOf(const ObjectRef& owner, const char* member) {
  Variant v = dispatch::get(owner, member);
  auto rights = v.isObject() ? std::dynamic_pointer_cast<cls_RSRights>(v.objectRef()) : nullptr;
  if (!rights) raise(err::TypeMismatch);
  return rights;
}

// Shows a user editor modally and answers its vOK; pRS Nothing leaves vRS unset.
bool showUserEditor(const char* formName, const ObjectRef& user, const ObjectRef* pRS) {
  ObjectRef form = mdl_Dialog::hDialog(formName);
  if (!form) raise(err::ObjectNotSet);
  // Preset to False, so a form closed without setting vOK counts as not confirmed.
  dispatch::let(form, "vOK", Variant(false));
  // The pointer tells two cases apart: null leaves vRS alone, while a pointer to an empty
  // reference does set vRS, to Nothing.
  if (pRS) dispatch::set(form, "vRS", *pRS);
  dispatch::set(form, "vUser", user);
  dispatch::invoke(form, "SHOW", int32_t{1});
  // The answer lives in the form, so it has to be fetched before the form is unloaded.
  const bool ok = dispatch::get(form, "vOK").toBool();
  mdl_Dialog::unloadForm(form);
  return ok;
}

}  // namespace

// The new account gets its link back to the user here and nowhere else in this class. That link is
// weak, so user and account do not keep each other alive.
Ref<cls_RSUserAccount> cls_RSUser::ACCOUNT() {
  if (!account_) {
    account_ = make<cls_RSUserAccount>();
    account_->sethParent(self());
  }
  return account_;
}

// The link back matters for the display name: without it cls_RSUserInfo::NAME could not fall back
// on the account name and would raise.
Ref<cls_RSUserInfo> cls_RSUser::INFO() {
  if (!info_) {
    info_ = make<cls_RSUserInfo>();
    info_->sethParent(self());
  }
  return info_;
}

// Both links are followed anew at each call, so a user moved to another list answers with that
// list's right system.
ObjectRef cls_RSUser::rightSystem() const {
  auto list = parent_.get();
  return list ? list->hParent() : nullptr;
}

// ---- editing

bool cls_RSUser::EDIT(bool pQuickEdit) {
  const ObjectRef rs = rightSystem();
  bool ok = false;
  // SORT is tested first, so pQuickEdit has no effect on services, modules, the system account or
  // a SORT outside the enumeration.
  if (SORT != ID_UserSort_User) ok = showUserEditor("frm_RSModuleProperties", self(), &rs);
  else if (pQuickEdit) ok = showUserEditor("frm_RSUserClone", self(), nullptr);
  else ok = showUserEditor("frm_RSUserProperties", self(), &rs);
  // The editors may have changed the user whether or not they were confirmed (a cancel restores
  // a copy), so the right system is marked either way.
  if (const ObjectRef now = rightSystem()) {
    // Uses the right system found after the editor closed, not the one read at the start; a user
    // that no longer has one marks nothing.
    if (auto root = std::dynamic_pointer_cast<cls_RightSystem>(now)) root->letCHANGED(true);
    else dispatch::let(now, "CHANGED", Variant(true));
  }
  return ok;
}

bool cls_RSUser::RENAME() {
  if (SORT == ID_UserSort_User) return showUserEditor("frm_RSUserRename", self(), nullptr);
  // Only the system account is refused; a SORT outside the enumeration goes on to the input box
  // like a service or module.
  if (SORT == ID_UserSort_System) {
    mdl_Global::hdialog()->ERRMSG("Das Systemkonto kann nicht umbenannt werden", "");
    return false;
  }
  const std::string answer =
      userTrimmed(mdl_Global::hdialog()->INPBOX("Geben Sie den neuen Namen für dieses Konto ein:", "Konto umbenennen:",
                                               ACCOUNT()->NAME(), Variant("Ico\\32\\Computer\\Signs\\Name.ico")));
  // An answer of blanks only has been trimmed to nothing and leaves the old name in place.
  if (answer.empty()) return false;
  // letNAME also puts the name in upper case, so the answer "backup" is kept as "BACKUP".
  ACCOUNT()->letNAME(answer);
  return true;
}

// ---- effective rights

void cls_RSUser::INHERIT(const ObjectRef& pParent) {
  // Checked before anything else, so a user outside a list is refused even when a group is passed.
  if (!parent_.get()) raise(4000, "INHERIT", "Not member of a right system - inherit impossible");
  auto trights = TRIGHTS();
  auto tsettings = TSETTINGS();
  if (pParent) {
    // Each call starts again from its group's sets: for a user in several groups the last decides.
    Ref<cls_RSRightSets> groupRights, groupSettings;
    if (auto group = std::dynamic_pointer_cast<cls_RSGroup>(pParent)) {
      // The group's sets are taken as they stand; nothing here computes them, so the group's own
      // effective states have to be up to date before its users inherit.
      groupRights = group->TRIGHTS();
      groupSettings = group->TSETTINGS();
    } else {
      groupRights = userRightSetsOf(pParent, "TRIGHTS");
      groupSettings = userRightSetsOf(pParent, "TSETTINGS");
    }
    // Copied into the user's own sets, because the user's states are laid over them below and must
    // not end up in the group.
    trights->DATA()->COPY(groupRights);
    tsettings->DATA()->COPY(groupSettings);
  } else {
    const ObjectRef rs = rightSystem();
    // The list was found above, but the list itself may still have no right system.
    if (!rs) raise(err::ObjectNotSet);
    // Everything is looked up before anything changes, so a failure leaves the sets as they were.
    // The right system's own class is read directly; any other root late-bound.
    Ref<cls_RSRights> rights, settings;
    Ref<cls_RSRightSets> rightsDef, settingsDef;
    if (auto root = std::dynamic_pointer_cast<cls_RightSystem>(rs)) {
      rights = root->RIGHTS();
      settings = root->SETTINGS();
      rightsDef = root->RIGHTSDEF();
      settingsDef = root->SETTINGSDEF();
    } else {
      rights = userRightsOf(rs, "RIGHTS");
      settings = userRightsOf(rs, "SETTINGS");
      rightsDef = userRightSetsOf(rs, "RIGHTSDEF");
      settingsDef = userRightSetsOf(rs, "SETTINGSDEF");
    }
    // From empty sets: what an earlier computation settled must not outlive a revoked state or a
    // deleted definition.
    trights->CLEAR();
    tsettings->CLEAR();
    // BASIC lays the ground from the definitions, and the defaults come over it in the INHERIT
    // calls that follow; the order cannot be swapped.
    trights->BASIC(rights);
    tsettings->BASIC(settings);
    trights->INHERIT(rightsDef);
    tsettings->INHERIT(settingsDef);
  }
  // Both branches meet here. An own state that says Inherit leaves the base as it is, so a user
  // whose states all say Inherit ends with exactly what the group or the defaults gave.
  trights->INHERIT(RIGHTS());
  tsettings->INHERIT(SETTINGS());
  // Has to come last: it turns states that still say Inherit into unset ones, and so must see the
  // outcome of all layers.
  trights->ABSOLUTE();
  tsettings->ABSOLUTE();
}

// The shortcut around the definitions and defaults. Its end result has to equal INHERIT without a
// parent, so a change to the layering there has to be made here too.
void cls_RSUser::inheritFromDefaults(cls_RSRightSets& pRights, cls_RSRightSets& pSettings) {
  if (!parent_.get()) raise(4000, "INHERIT", "Not member of a right system - inherit impossible");
  auto trights = TRIGHTS();
  auto tsettings = TSETTINGS();
  trights->CLEAR();
  tsettings->CLEAR();
  // Settling the Inherit states before the own states are laid over gives the same end: the
  // own states that say Inherit change nothing, and what is left saying Inherit is settled below.
  if (!trights->takeSetsOf(pRights) || !tsettings->takeSetsOf(pSettings)) {
    // Reached when either list refuses the prepared sets. If the rights were taken and only the
    // settings refused, INHERIT clears both lists again, so no half-taken state remains.
    INHERIT(nullptr);
    return;
  }
  trights->INHERIT(RIGHTS());
  tsettings->INHERIT(SETTINGS());
  trights->ABSOLUTE();
  tsettings->ABSOLUTE();
}

// ---- stored form, package and copy

void cls_RSUser::dataStore(const Ref<tmp_FileIO>& pFile) {
  // The order of writing is the format: dataRead has to take the values back in the same sequence,
  // with CONTAINER and SORT between the pool and the rights.
  Variant head[] = {Variant(kUserVersion), DATA()->ID()};
  pFile->STORE(head);
  STATS()->DATA()->STORE(pFile);
  ACCOUNT()->DATA()->STORE(pFile);
  INFO()->DATA()->STORE(pFile);
  POOL()->DATA()->STORE(pFile);
  Variant mid[] = {Variant(CONTAINER), Variant(SORT)};
  pFile->STORE(mid);
  RIGHTS()->DATA()->STORE(pFile);
  SETTINGS()->DATA()->STORE(pFile);
}

void cls_RSUser::dataRead(const Ref<tmp_FileIO>& pFile) {
  // A refused version returns before any member has been touched.
  if (!data_record::readVersion(*pFile, kUserVersion)) return;
  DATA()->letID(pFile->READFNC());
  // Each member reads itself in place, so the links of ACCOUNT and INFO to the user stay.
  STATS()->DATA()->READ(pFile);
  ACCOUNT()->DATA()->READ(pFile);
  INFO()->DATA()->READ(pFile);
  POOL()->DATA()->READ(pFile);
  data_record::readField(pFile, CONTAINER);
  data_record::readField(pFile, SORT);
  // TRIGHTS and TSETTINGS are not in the file and keep their former content, so INHERIT has to run
  // after reading.
  RIGHTS()->DATA()->READ(pFile);
  SETTINGS()->DATA()->READ(pFile);
}

void cls_RSUser::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_RSUser*>(objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  // Set once the type is accepted, also when a user is copied onto itself and nothing is left to
  // do.
  pcDone = true;
  if (other == this) return;
  DATA()->letID(other->DATA()->ID());
  CONTAINER = other->CONTAINER;
  SORT = other->SORT;
  STATS()->DATA()->COPY(other->STATS());
  // Copied into this user's own account object, so no object is shared with the other user. The
  // list link is not copied either: the user stays in its own list.
  ACCOUNT()->DATA()->COPY(other->ACCOUNT());
  INFO()->DATA()->COPY(other->INFO());
  POOL()->DATA()->COPY(other->POOL());
  RIGHTS()->DATA()->COPY(other->RIGHTS());
  SETTINGS()->DATA()->COPY(other->SETTINGS());
  // Unlike the file, a copy carries the effective states, so it needs no INHERIT to match its
  // source.
  TRIGHTS()->DATA()->COPY(other->TRIGHTS());
  TSETTINGS()->DATA()->COPY(other->TSETTINGS());
}

// Each member object packs itself to a string, and these strings are packed again with the plain
// values: eleven in all, which dataUnpack takes back by position.
void cls_RSUser::dataPack(std::string& pcPackage) {
  Variant values[] = {DATA()->ID(),
                      Variant(STATS()->DATA()->PACKAGE()),
                      Variant(ACCOUNT()->DATA()->PACKAGE()),
                      Variant(INFO()->DATA()->PACKAGE()),
                      Variant(POOL()->DATA()->PACKAGE()),
                      Variant(CONTAINER),
                      Variant(SORT),
                      Variant(RIGHTS()->DATA()->PACKAGE()),
                      Variant(SETTINGS()->DATA()->PACKAGE()),
                      Variant(TRIGHTS()->DATA()->PACKAGE()),
                      Variant(TSETTINGS()->DATA()->PACKAGE())};
  pcPackage = mdl_package::pack(values);
}

void cls_RSUser::dataUnpack(std::string& prPackage) {
  std::string key, stats, account, info, pool, container, rights, settings, trights, tsettings;
  // SORT and CONTAINER start from their present values, the other targets empty.
  int32_t sort = SORT;
  container = CONTAINER;
  Variant targets[] = {Variant::ref(key),      Variant::ref(stats),    Variant::ref(account),
                       Variant::ref(info),     Variant::ref(pool),     Variant::ref(container),
                       Variant::ref(sort),     Variant::ref(rights),   Variant::ref(settings),
                       Variant::ref(trights),  Variant::ref(tsettings)};
  // Unpacks into locals first, so an error raised here leaves the user unchanged.
  mdl_package::unpack(prPackage, targets);
  STATS()->DATA()->letPACKAGE(stats);
  ACCOUNT()->DATA()->letPACKAGE(account);
  INFO()->DATA()->letPACKAGE(info);
  POOL()->DATA()->letPACKAGE(pool);
  RIGHTS()->DATA()->letPACKAGE(rights);
  SETTINGS()->DATA()->letPACKAGE(settings);
  TRIGHTS()->DATA()->letPACKAGE(trights);
  TSETTINGS()->DATA()->letPACKAGE(tsettings);
  // The key was unpacked into a string, so the ID comes back as text whatever type it had when
  // packed.
  DATA()->letID(Variant(std::move(key)));
  CONTAINER = std::move(container);
  SORT = sort;
}

}  // namespace zrv::stavik
