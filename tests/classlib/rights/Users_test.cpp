// The users of a right system: a user's effective rights, its editors and renaming, its stored,
// packed and copied forms; the user list's key search, FIND, CREATE, REMOVE with the group
// cleanup, TIMEOUT, SYSTEM, BROWSE and its own file with the failures LOAD must report.
//
// The user and the list reach their right system late-bound, so most tests run them under a small
// stand-in root that has only what they read (the catalogues, the default sets, the groups and
// CHANGED).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RightSystem.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/RightsWindowUser.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik {

// What the users read of their right system, and no more.
class cls_TestUsersRoot : public Object {
  ZRV_OBJECT(cls_TestUsersRoot)
 public:
  // The members start as empty objects, so a test fills in just the levels it needs and the other
  // ones contribute nothing.
  Ref<cls_RSRights> RIGHTS = make<cls_RSRights>();
  Ref<cls_RSRights> SETTINGS = make<cls_RSRights>();
  Ref<cls_RSRightSets> RIGHTSDEF = make<cls_RSRightSets>();
  Ref<cls_RSRightSets> SETTINGSDEF = make<cls_RSRightSets>();
  Ref<cls_RSGroups> GROUPS = make<cls_RSGroups>();
  // A plain flag that the tests clear before a step and read after it; nothing in this class sets
  // it.
  bool CHANGED = false;
};

// Late-bound access goes by these registered names, so a member the users read has to be listed
// here as well as declared above.
ZRV_CLASS(cls_TestUsersRoot, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_TestUsersRoot;
  c.field("RIGHTS", &C::RIGHTS);
  c.field("SETTINGS", &C::SETTINGS);
  c.field("RIGHTSDEF", &C::RIGHTSDEF);
  c.field("SETTINGSDEF", &C::SETTINGSDEF);
  c.field("GROUPS", &C::GROUPS);
  c.field("CHANGED", &C::CHANGED);
}

namespace {

// A root with its user list linked to it.
struct Rooted {
  Ref<cls_TestUsersRoot> root = make<cls_TestUsersRoot>();
  Ref<cls_RSUsers> users = make<cls_RSUsers>();
  // The links give the users their way up to the root, and from there to the groups that a removal
  // has to clean. Without them INHERIT fails and nothing is marked as changed.
  Rooted() {
    users->sethParent(root);
    root->GROUPS->sethParent(root);
  }
};

// Writes the entries as "ID=STATE:VALUE;" in list order, so a set right with value 1 reads
// "R.OPEN=1:1;". The states show as 1 for set, 0 for unset and -1 for inherit. An empty list gives
// an empty text.
std::string setsText(const Ref<cls_RSRightSets>& sets) {
  std::string out;
  for (int32_t i = 1; i <= sets->count(); ++i) {
    auto s = sets->ITEM(Variant(i), true);
    out += s->ID() + "=" + std::to_string(s->STATE) + ":" + s->VALUE.toString() + ";";
  }
  return out;
}

// Everything a user holds, the effective sets apart (identifiers as text: a package gives them
// back as text).
std::string userState(cls_RSUser& u) {
  // The parts are separated by "|" so that a failed comparison shows which one differs. Parent
  // links are not part of the text; the tests that care about them check them on their own.
  std::string out = u.DATA()->ID().toString() + "|" + u.CONTAINER + "|" + std::to_string(u.SORT) + "|";
  auto st = u.STATS();
  out += std::to_string(st->MAILS) + "," + std::to_string(st->MESSAGES) + "," + std::to_string(st->CHATS) + "," +
         std::to_string(st->BYTES) + "|";
  auto a = u.ACCOUNT();
  out += a->DATA()->ID().toString() + "," + a->NAME() + "," + a->PASSWORD + "," + (a->BLOCK ? "B" : "-") + "," +
         a->COMMENT + "," + a->SYMBOL + "," + a->TIMES()->packed() + "," + std::to_string(a->VALID()->count()) + ",";
  // CURRENT stands in front of the stations, so a lost current station is noticed even when the
  // stations themselves came through.
  auto stations = a->STATIONS();
  out += std::to_string(stations->CURRENT) + ":";
  for (int32_t i = 1; i <= stations->count(); ++i) {
    auto s = stations->ITEM(Variant(i), true);
    out += s->INFO() + "/" + std::to_string(s->TIMETOLIVE) + ";";
  }
  auto info = u.INFO();
  out += "|" + info->DATA()->ID().toString() + "," + info->FIRSTNAME + "," + info->LASTNAME + "," +
         info->BUSINESSCONTACT()->EMAIL + "|";
  auto pool = u.POOL();
  for (int32_t i = 1; i <= pool->count(); ++i)
    out += pool->ITEM(i)->NAME() + "=" + pool->ITEM(i)->VALUE().toString() + ";";
  return out + "|" + setsText(u.RIGHTS()) + "|" + setsText(u.SETTINGS());
}
// The separator stays when both sets are empty, so a user without effective states gives "|" and
// not an empty text.
std::string effective(cls_RSUser& u) { return setsText(u.TRIGHTS()) + "|" + setsText(u.TSETTINGS()); }

// Gives the members values a new user does not have, such as the module sort, so that an item lost
// in storing or copying shows up. The effective sets are written directly, without INHERIT, so the
// user needs no right system.
Ref<cls_RSUser> filledUser(const std::string& id = "ID={U1};") {
  auto u = make<cls_RSUser>();
  u->letID(id);
  u->CONTAINER = "ID={C1};";
  u->SORT = ID_UserSort_Module;
  u->STATS()->MAILS = 4;
  u->STATS()->BYTES = 99;
  // The name is kept trimmed and in upper case, so it reads back as "MODUL"; the password below
  // keeps its blank and its case.
  u->ACCOUNT()->letNAME(" modul ");
  u->ACCOUNT()->PASSWORD = "Se cret";
  u->INFO()->BUSINESSCONTACT()->EMAIL = "eva@example.org";
  // The first station of an empty list gets identifier 1, which is what CURRENT is set to on the
  // next line.
  u->ACCOUNT()->STATIONS()->CREATE("10.1.1.1", 80, true, 300);
  u->ACCOUNT()->STATIONS()->CURRENT = 1;
  u->INFO()->FIRSTNAME = "Eva";
  u->INFO()->LASTNAME = "Muster";
  u->POOL()->letPROPERTY("Colour", Variant("blue"));
  u->POOL()->letPROPERTY("Count", Variant(int32_t{3}));
  u->RIGHTS()->CREATE("R.OPEN", ID_RightState_Set, Variant(int32_t{1}));
  u->SETTINGS()->CREATE("S.SIZE", ID_RightState_Inherit, Variant("big"));
  u->TRIGHTS()->CREATE("R.OPEN", ID_RightState_Set, Variant(int32_t{1}));
  // The effective state is unset while the user's own is inherit, so that the two sets cannot be
  // mistaken for each other.
  u->TSETTINGS()->CREATE("S.SIZE", ID_RightState_Unset, Variant("big"));
  return u;
}

// Binary mode keeps the line ends as they are in the file; the load failures look for "\r\n"
// around an item and would miss it after a conversion. A file that cannot be opened gives an empty
// text.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// Replaces the whole file, again in binary mode so that the changed text reaches the disk byte for
// byte.
void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Prepared answers and recorded dialogs are shared state of DialogUser. Resetting it before and
// after each test keeps an answer that was not used up from reaching the next one.
class RightsForms : public ::testing::Test {
 protected:
  void SetUp() override {
    zrv::test::DialogUser::reset();
  }
  void TearDown() override {
    zrv::test::DialogUser::reset();
  }
};

}  // namespace

// ---- the user

TEST(User, ANewUserHasItsPartsAndPointsItsAccountAndPersonalDataBack) {
  auto u = make<cls_RSUser>();
  EXPECT_EQ(u->SORT, ID_UserSort_User);
  EXPECT_EQ(u->CONTAINER, "");
  EXPECT_EQ(u->ID(), "");
  EXPECT_EQ(u->ACCOUNT()->hParent(), u);
  EXPECT_EQ(u->INFO()->hParent(), u);
  EXPECT_EQ(u->hParent(), nullptr);
  EXPECT_EQ(u->POOL()->DATA()->ID().toString(), "");
  EXPECT_EQ(u->TRIGHTS()->count(), 0);
  // A member set to Nothing comes back new and empty, and stays.
  u->setRIGHTS(nullptr);
  // The second call has to return the same object; if each call built a new one, whatever a caller
  // wrote into the first would be lost.
  auto rights = u->RIGHTS();
  ASSERT_NE(rights, nullptr);
  EXPECT_EQ(rights, u->RIGHTS());
  // A member a caller sets is taken as it is; its parent link is left alone.
  auto foreign = make<cls_RSUserAccount>();
  u->setACCOUNT(foreign);
  EXPECT_EQ(u->ACCOUNT(), foreign);
  EXPECT_EQ(foreign->hParent(), nullptr);
  // The account's name is what personal data show when they have no name of their own.
  u->setACCOUNT(nullptr);
  // Setting Nothing dropped the foreign account, so this call works on a newly built one, which
  // keeps the name in upper case.
  u->ACCOUNT()->letNAME("anna");
  EXPECT_EQ(u->INFO()->NAME(), "ANNA");
}

// The effective state of one right, from the definition, the right system's default, an optional
// group's effective state and the user's own state.
TEST(User, EffectiveStatesFollowTheLevelsAndWhatStillInheritsIsUnset) {
  constexpr int32_t S = ID_RightState_Set, U = ID_RightState_Unset, I = ID_RightState_Inherit;
  // The value lies outside the states 1, 0 and -1, so it cannot be mistaken for an entry that
  // inherits. An entry that inherits and no entry at all are different cases.
  constexpr int32_t none = 99;  // the level holds no entry for the right
  // The four levels stand in the order they are applied. The expected value names the level it
  // came from: "def", "dflt", "grp" or "own".
  struct Row {
    const char* name;
    int32_t definition, byDefault, group, own;
    int32_t state;
    const char* value;
  };
  // With a group its effective entry takes the place of definition and default: in the row where
  // both are set and the group's entry inherits, the result is unset with "grp", not set with
  // "def".
  const Row rows[] = {
      {"definition decides when nothing else does", S, I, none, I, S, "def"},
      {"own unset beats the definition", S, I, none, U, U, "own"},
      {"inheriting at every level ends unset with the definition's value", I, I, none, I, U, "def"},
      {"an explicit default beats the definition", S, U, none, I, U, "dflt"},
      {"own set beats an explicit default", U, U, none, S, S, "own"},
      {"no default entry: definition then own", U, none, none, I, U, "def"},
      {"the group's set comes through an inheriting own state", U, U, S, I, S, "grp"},
      {"own unset beats the group's set", U, U, S, U, U, "own"},
      {"own set beats the group's unset", S, S, U, S, S, "own"},
      {"the group's inheriting entry ends unset", S, S, I, I, U, "grp"},
      {"a right only the user holds is taken as it is", none, none, none, S, S, "own"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new root for each row, so that no entry of the row before takes part.
    Rooted rs;
    // Rights and settings are computed side by side: the same row drives both.
    for (auto catalogue : {rs.root->RIGHTS, rs.root->SETTINGS})
      if (r.definition != none) catalogue->CREATE("X", "p\\", "x", "", r.definition, Variant("def"));
    for (auto defaults : {rs.root->RIGHTSDEF, rs.root->SETTINGSDEF})
      if (r.byDefault != none) defaults->CREATE("X", r.byDefault, Variant("dflt"));
    // The list stores a copy, so the work goes on with the returned user: that one is linked to
    // the list and through it to the root. The object passed in would still be outside a list.
    auto user = rs.users->add(make<cls_RSUser>());
    for (auto own : {user->RIGHTS(), user->SETTINGS()})
      if (r.own != none) own->CREATE("X", r.own, Variant("own"));
    // Without a group the levels are read from the root; with one, the group's effective sets are
    // the starting point, whether or not the group belongs to the root.
    if (r.group == none) {
      user->INHERIT();
    } else {
      auto group = make<cls_RSGroup>();
      group->TRIGHTS()->CREATE("X", r.group, Variant("grp"));
      group->TSETTINGS()->CREATE("X", r.group, Variant("grp"));
      user->INHERIT(group);
    }
    // For the first row this gives "X=1:def;": definition set, default and own state inheriting.
    const std::string want = std::string("X=") + std::to_string(r.state) + ":" + r.value + ";";
    EXPECT_EQ(setsText(user->TRIGHTS()), want);
    EXPECT_EQ(setsText(user->TSETTINGS()), want);
  }
}

TEST(User, EachComputationStartsAfreshSoRevokedStatesAndDeletedDefinitionsGo) {
  Rooted rs;
  // A is unset by definition and set by the user, so the user's state and value win. B has no
  // entry of its own and keeps the definition's.
  rs.root->RIGHTS->CREATE("A", "p\\", "a", "", ID_RightState_Unset, Variant(int32_t{0}));
  rs.root->RIGHTS->CREATE("B", "p\\", "b", "", ID_RightState_Set, Variant(int32_t{0}));
  auto user = rs.users->add(make<cls_RSUser>());
  user->RIGHTS()->CREATE("A", ID_RightState_Set, Variant(int32_t{1}));
  user->INHERIT();
  EXPECT_EQ(setsText(user->TRIGHTS()), "A=1:1;B=1:0;");
  // The user's own state is revoked and definition B deleted.
  user->RIGHTS()->REMOVE(Variant("A"));
  rs.root->RIGHTS->REMOVE(Variant("B"));
  // A falls back to its definition, 0 with value 0, and B disappears. A computation on top of the
  // old sets would leave both as they were.
  user->INHERIT();
  EXPECT_EQ(setsText(user->TRIGHTS()), "A=0:0;");

  // Below a group the sets are replaced by a full copy of the group's: nothing of before stays.
  auto group = make<cls_RSGroup>();
  group->TRIGHTS()->CREATE("G", ID_RightState_Set, Variant("g"));
  // The user holds no states of its own any more, so the result is the group's sets alone. A from
  // the previous computation is gone, and the settings are empty because the group has none.
  user->INHERIT(group);
  EXPECT_EQ(setsText(user->TRIGHTS()), "G=1:g;");
  EXPECT_EQ(setsText(user->TSETTINGS()), "");
  // The copy is the user's own: a later change of the group's sets does not reach it.
  group->TRIGHTS()->ITEM(Variant("G"))->STATE = ID_RightState_Unset;
  EXPECT_EQ(setsText(user->TRIGHTS()), "G=1:g;");
}

TEST(User, InheritOutsideAListOrWithoutARightSystemFailsAndChangesNothing) {
  auto alone = filledUser();
  // The user already holds effective states, so an INHERIT that cleared them before finding out
  // that there is no list would be noticed.
  const std::string before = effective(*alone);
  try {
    alone->INHERIT();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // Callers may rely on number, source and text, so all three are checked and not just that an
    // error came.
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), "INHERIT");
    EXPECT_EQ(e.description(), "Not member of a right system - inherit impossible");
  }
  EXPECT_EQ(effective(*alone), before);

  // A list without a right system: without a group nothing can be read, so nothing changes.
  auto users = make<cls_RSUsers>();
  // The stored copy carries the effective sets along, which is why the text taken from the first
  // user also holds for this one.
  auto listed = users->add(filledUser());
  EXPECT_THROW(listed->INHERIT(), Error);
  EXPECT_EQ(effective(*listed), before);
  // With a group the right system is not needed.
  auto group = make<cls_RSGroup>();
  group->TRIGHTS()->CREATE("R.OPEN", ID_RightState_Unset, Variant("g"));
  // The group has R.OPEN unset with "g", but the user's own state is set with value 1 and wins,
  // giving "R.OPEN=1:1;".
  listed->INHERIT(group);
  EXPECT_EQ(setsText(listed->TRIGHTS()), "R.OPEN=1:1;");
}

TEST(User, StoredFormHoldsTheItemsInOrderAndLeavesTheEffectiveSetsOut) {
  auto u = filledUser();
  auto f = make<cls_File>();
  // An empty memory file takes the stored items; its content is then opened again as a new file,
  // so reading starts at the first item.
  FileAccess::openMemory(*f, std::string(), "");
  u->DATA()->STORE(f);
  const std::string bytes = FileAccess::memoryContent(*f);
  auto r = make<cls_File>();
  FileAccess::openMemory(*r, bytes, "");
  EXPECT_EQ(r->READFNC().toString(), "1.0");
  EXPECT_EQ(r->READFNC().toString(), "ID={U1};");
  // Each part is read by its own class from the same file. A part that took one item too many or
  // too few would shift everything after it, so the later checks also guard the length of the
  // earlier parts.
  auto stats = make<cls_RSUserStats>();
  stats->DATA()->READ(r);
  EXPECT_EQ(stats->MAILS, 4);
  auto account = make<cls_RSUserAccount>();
  account->DATA()->READ(r);
  EXPECT_EQ(account->NAME(), "MODUL");
  auto info = make<cls_RSUserInfo>();
  info->DATA()->READ(r);
  EXPECT_EQ(info->LASTNAME, "Muster");
  auto pool = make<cls_Propertylist>();
  pool->DATA()->READ(r);
  EXPECT_EQ(pool->PROPERTY("COLOUR").toString(), "blue");
  // Container and sort come after the four nested records and before the two sets. Changing this
  // order would make existing files unreadable.
  EXPECT_EQ(r->READFNC().toString(), "ID={C1};");
  EXPECT_EQ(r->READFNC().toLong(), ID_UserSort_Module);
  auto rights = make<cls_RSRightSets>();
  rights->DATA()->READ(r);
  EXPECT_EQ(setsText(rights), "R.OPEN=1:1;");
  auto settings = make<cls_RSRightSets>();
  settings->DATA()->READ(r);
  EXPECT_EQ(setsText(settings), "S.SIZE=-1:big;");
  EXPECT_TRUE(r->ENDOFFILE()) << "the effective sets are not stored";

  // Read into a user that already holds effective sets: they stay as they were.
  auto target = make<cls_RSUser>();
  // This entry is not in the file, so it can survive only if reading leaves the effective sets
  // alone.
  target->TRIGHTS()->CREATE("KEEP", ID_RightState_Set, Variant("k"));
  auto in = make<cls_File>();
  FileAccess::openMemory(*in, bytes, "");
  target->DATA()->READ(in);
  EXPECT_EQ(userState(*target), userState(*u));
  EXPECT_EQ(setsText(target->TRIGHTS()), "KEEP=1:k;");
  EXPECT_EQ(target->ACCOUNT()->hParent(), target) << "the account reads in place";
}

TEST(User, AForeignVersionReadsNothingFurther) {
  // Newer, older and empty versions are treated alike: what is not exactly the known version is
  // not read.
  for (const char* version : {"1.1", "0.9", "", "2.0"}) {
    SCOPED_TRACE(version);
    auto f = make<cls_File>();
    FileAccess::openMemory(*f, std::string(), "");
    Variant items[] = {Variant(version), Variant("ID={X};"), Variant("next")};
    f->STORE(items);
    auto in = make<cls_File>();
    FileAccess::openMemory(*in, FileAccess::memoryContent(*f), "");
    auto u = filledUser();
    // The user is filled beforehand, so that clearing it before the version check would show as a
    // difference.
    const std::string before = userState(*u);
    u->DATA()->READ(in);
    EXPECT_EQ(userState(*u), before);
    EXPECT_EQ(in->READFNC().toString(), "ID={X};") << "only the version was read";
  }
}

TEST(User, RoundTripsThroughRecordFilePackageCopyAndTheFactory) {
  auto source = filledUser();
  const std::string want = userState(*source);
  test::TempFolder dir;
  // The empty password writes a plain file, the other one a coded file; both have to give the same
  // user back.
  for (const char* pw : {"", "geheim"}) {
    SCOPED_TRACE(pw);
    const std::string file = dir.file(std::string("user") + pw + ".dat");
    ASSERT_TRUE(data_record::save(source, file, pw, true));
    // The target is created by its registered name and handled through the general data interface,
    // so this also covers loading an object whose class the caller does not know.
    auto target = as<tmp_Data>(ClassRegistry::instance().create("ZRV_Stavik.cls_RSUser"));
    ASSERT_TRUE(data_record::load(target, file, pw));
    auto& loaded = *std::static_pointer_cast<cls_RSUser>(objectOf(target));
    EXPECT_EQ(userState(loaded), want);
    EXPECT_EQ(effective(loaded), "|") << "effective sets are not stored";
    // The added "x" makes a wrong password in both rounds: "x" for the plain file and "geheimx"
    // for the coded one.
    EXPECT_FALSE(data_record::load(make<cls_RSUser>(), file, std::string(pw) + "x")) << "wrong password";
  }
  // Package and copy carry the effective sets too.
  auto unpacked = std::static_pointer_cast<cls_RSUser>(ClassRegistry::instance().create("ZRV_Stavik.cls_RSUser"));
  std::string package = source->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(package);
  EXPECT_EQ(userState(*unpacked), want);
  // This is the difference from the file form: a package hands over the computed states too, so
  // the receiver need not run INHERIT first.
  EXPECT_EQ(effective(*unpacked), effective(*source));
  EXPECT_EQ(unpacked->ACCOUNT()->hParent(), unpacked) << "members rebuild themselves in place";

  auto copied = std::static_pointer_cast<cls_RSUser>(objectOf(source->DATA()->SPAWN()));
  Rooted rs;
  // The parent is set before the copy, because the check below has to show that COPY leaves an
  // existing link in place.
  copied->sethParent(rs.users);
  copied->DATA()->COPY(source);
  EXPECT_EQ(userState(*copied), want);
  EXPECT_EQ(effective(*copied), effective(*source));
  EXPECT_EQ(copied->hParent(), rs.users) << "the parent link is not copied";
  EXPECT_EQ(copied->ACCOUNT()->hParent(), copied);
  // Deep: the copy's members are its own.
  copied->RIGHTS()->ITEM(Variant("R.OPEN"))->STATE = ID_RightState_Unset;
  EXPECT_EQ(setsText(source->RIGHTS()), "R.OPEN=1:1;");
  // COPY accepts an object of its own class only; other data raise an error instead of being taken
  // over in part.
  EXPECT_THROW(copied->DATA()->COPY(make<cls_RSUserStats>()), Error);

  // Both class names lead to the same class, so callers that use either one get a cls_RSUser.
  for (const char* alias : {"CLS_RSUSER", "CLS_USER"}) {
    ObjectRef byAlias = mdl_ObjectServer::hCreateObject(std::string("ZRV_Stavik.") + alias);
    ASSERT_NE(byAlias, nullptr) << alias;
    EXPECT_EQ(byAlias->typeName(), "cls_RSUser");
  }
  EXPECT_EQ(source->DATA()->ACTIVEX(), "ZRV_Stavik.cls_RSUser");
}

// ---- editing and renaming

// The editor's own members as the library's form holds them.
struct EditorSeen {
  // The values are kept here because the form is unloaded by the time EDIT or RENAME returns and
  // can no longer be asked.
  std::string form;
  ObjectRef user;
  ObjectRef rs;
};

// Answers the next modal editor: its name and members kept, then OK ("%o") or abort ("%a").
void answerEditor(forms::TestDriver& d, bool confirm, EditorSeen& seen) {
  // This has to be set up before the call that opens the editor, since that call does not return
  // until the window closes. The condition waits for a visible modal form, and the step then runs
  // while the caller is still waiting. seen is held by reference and must live until then.
  d.when([] { return forms::modalForm() != nullptr && forms::modalForm()->Visible(); },
         [&seen, confirm] {
           forms::Form* f = forms::modalForm();
           seen.form = f->Name();
           // The form's members are read by name, so the form's own class need not be known here.
           seen.user = dispatch::get(f->self(), "vUser").toObject();
           seen.rs = dispatch::get(f->self(), "vRS").toObject();
           forms::TestDriver::keys(confirm ? "%o" : "%a");
         });
}

TEST_F(RightsForms, EditOpensTheEditorOfTheSortAndMarksTheRightSystemEitherWay) {
  struct Row {
    int32_t sort;
    bool quick;
    bool confirm;
    const char* form;
    bool getsRS;
  };
  // quick makes a difference for persons only: a service asked for the quick editor still gets the
  // module window. The clone window is the one that is not given the right system.
  const Row rows[] = {
      {ID_UserSort_User, false, true, "frm_RSUserProperties", true},
      {ID_UserSort_User, true, false, "frm_RSUserClone", false},
      {ID_UserSort_Service, true, true, "frm_RSModuleProperties", true},
      {ID_UserSort_Module, false, false, "frm_RSModuleProperties", true},
      {ID_UserSort_System, false, true, "frm_RSModuleProperties", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.form + std::string(r.quick ? " quick" : "") + (r.confirm ? " confirmed" : " cancelled"));
    // The editors work in a rights system of the class library's own.
    auto root = make<cls_RightSystem>();
    auto user = root->USERS()->add(make<cls_RSUser>());
    // Adding the user has already marked the root, so the mark is cleared here; otherwise the
    // check after EDIT would hold without EDIT doing anything.
    root->letCHANGED(false);
    user->SORT = r.sort;
    forms::TestDriver d;
    EditorSeen seen;
    answerEditor(d, r.confirm, seen);
    EXPECT_EQ(user->EDIT(r.quick), r.confirm);
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(seen.form, r.form);
    EXPECT_EQ(seen.user, user);
    EXPECT_EQ(seen.rs, r.getsRS ? ObjectRef(root) : nullptr);
    EXPECT_EQ(forms::TestDriver::form(r.form), nullptr) << "unloaded";
    // The mark does not depend on the answer: it is set for the cancelled rows too.
    EXPECT_TRUE(root->CHANGED());
  }
  // Outside a list: an empty vRS and no error.
  auto alone = make<cls_RSUser>();
  // With no parent to ask, the user hands the editor an empty right system, and EDIT still returns
  // the answer of the window.
  forms::TestDriver d;
  EditorSeen seen;
  answerEditor(d, true, seen);
  EXPECT_TRUE(alone->EDIT());
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(seen.rs, nullptr);
}

TEST_F(RightsForms, RenameByTheSortOfTheAccount) {
  Rooted rs;
  auto user = rs.users->add(make<cls_RSUser>());
  user->ACCOUNT()->letNAME("alt");
  // Cleared after adding the user, so that the check at the end of the test covers all the ways of
  // renaming.
  rs.root->CHANGED = false;

  // A person: the rename window, answered by its vOK; the right system is not marked.
  for (bool confirm : {false, true}) {
    forms::TestDriver d;
    EditorSeen seen;
    answerEditor(d, confirm, seen);
    EXPECT_EQ(user->RENAME(), confirm);
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(seen.form, "frm_RSUserRename");
    EXPECT_EQ(seen.user, user);
  }

  // The system account: a refusal, the name stays.
  user->SORT = ID_UserSort_System;
  // The system account is refused by a message, and RENAME returns False without asking for a
  // name.
  EXPECT_FALSE(user->RENAME());
  auto message = zrv::test::DialogUser::last("frm_DialogMessage");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->TEXT()->TEXT, "Das Systemkonto kann nicht umbenannt werden");
  EXPECT_EQ(user->ACCOUNT()->NAME(), "ALT");

  // Services and modules: the one-line input, its answer trimmed and kept in upper case.
  struct Row {
    int32_t sort;
    bool confirm;
    const char* typed;
    bool renamed;
    const char* name;
  };
  // An answer of blanks alone is empty after trimming and counts as no answer, so the name stays
  // although OK was pressed.
  const Row rows[] = {
      {ID_UserSort_Module, true, "  neuer name ", true, "NEUER NAME"},
      {ID_UserSort_Service, true, "   ", false, "ALT"},
      {ID_UserSort_Module, false, "anders", false, "ALT"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    // Each row starts from "ALT" again, because the first one really renames the account.
    user->ACCOUNT()->letNAME("alt");
    user->SORT = r.sort;
    std::string preset;
    // The answer is prepared before RENAME and runs inside it. It reads the entry before typing,
    // since afterwards the preset name would be gone; preset is held by reference to bring it out.
    zrv::test::DialogUser::answer([r, &preset](forms::Form& f, cls_Connect& block) {
      preset = block.TEXT()->ENTERED;
      if (r.confirm) zrv::test::DialogUser::enterText(f, r.typed);
      else zrv::test::DialogUser::pressSidebar(f, 'A');
    });
    EXPECT_EQ(user->RENAME(), r.renamed);
    EXPECT_EQ(user->ACCOUNT()->NAME(), r.name);
    auto input = zrv::test::DialogUser::last("frm_DialogInput");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->TEXT()->TEXT, "Geben Sie den neuen Namen für dieses Konto ein:");
    EXPECT_EQ(input->DIALOG()->TITLE, "Konto umbenennen:");
    EXPECT_EQ(preset, "ALT") << "the current name is the preset answer";
    EXPECT_EQ(input->DIALOG()->PARAMETER, "Ico\\32\\Computer\\Signs\\Name.ico");
  }
  EXPECT_FALSE(rs.root->CHANGED);
}

// ---- the list

TEST(UserList, ANewListIsEmptyAndAnswersNothing) {
  auto users = make<cls_RSUsers>();
  EXPECT_EQ(users->count(), 0);
  // FIND reports a miss as -1, while the key search of the same list uses 0; the two results must
  // not be mixed up.
  EXPECT_EQ(users->FIND(Variant("x")), -1);
  EXPECT_EQ(users->FIND(Variant(""), ID_UserFind_IP), -1);
  EXPECT_EQ(users->SYSTEM(), nullptr);
  EXPECT_EQ(users->ITEM(Variant(int32_t{1})), nullptr);
  EXPECT_FALSE(users->EXISTS(Variant("x")));
  EXPECT_EQ(users->hParent(), nullptr);
  EXPECT_EQ(users->DATA()->ACTIVEX(), "ZRV_Stavik.cls_RSUsers");
}

TEST(UserList, KeySearchTriesTheAccountNameFirstThenTheIdentifier) {
  auto users = make<cls_RSUsers>();
  auto a = users->CREATE("C", "anna", "pw");
  auto b = users->CREATE("C", "bert", "pw");
  auto c = users->CREATE("C", "2", "pw");  // an account name that reads as a position
  // The key is kept with its blanks. The account name of this user is given the form of an
  // identifier, to show that the search goes by content and not by the look of a key.
  auto d = users->add(make<cls_RSUser>(), Variant("  Xy  "));
  d->ACCOUNT()->letNAME("ID={X};");
  ASSERT_EQ(users->count(), 4);
  // A generated identifier has the form "ID={...};" and differs for each user, so its exact text
  // has to be read from the user and cannot be written into the rows.
  const std::string aID = a->ID();
  ASSERT_EQ(aID.rfind("ID={", 0), 0u);
  ASSERT_EQ(aID.substr(aID.size() - 2), "};");
  EXPECT_NE(aID, b->ID());

  struct Row {
    // Without forceIndex a text is searched as account name, then as identifier, and read as a
    // position last. With it the key is a position straight away.
    Variant key;
    bool forceIndex;
    int32_t position;  // 0: nothing
  };
  const Row rows[] = {
      {Variant(" AnNa "), false, 1},          // account name, blanks and case ignored
      {Variant(aID), true, 0},                // the identifier reads as position 0 when forced
      {Variant(aID), false, 1},               // ... and is found by the search
      {Variant(lower(" " + b->ID())), false, 2},  // identifiers: blanks and case ignored
      {Variant("2"), false, 3},               // the account name "2" beats the position
      {Variant("3"), false, 3},               // no such name or ID: read as a position
      {Variant("xy"), false, 4},              // an identifier kept with its blanks
      {Variant("ID={X};"), false, 4},         // an account name in identifier form
      {Variant(int32_t{2}), false, 2},        // a number never matches a text identifier
      {Variant(int32_t{2}), true, 2},
      {Variant("5"), false, 0},
      {Variant("nobody"), false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key.toString() + (r.forceIndex ? " forced" : ""));
    auto found = users->ITEM(r.key, r.forceIndex);
    if (r.position == 0) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      // The expected user is fetched by number, which matches none of the text identifiers here
      // and therefore means the position.
      EXPECT_EQ(found, users->ITEM(Variant(r.position)));
      EXPECT_EQ(found->hParent(), users) << "handed-out users point to the list";
    }
  }
  EXPECT_TRUE(users->EXISTS(Variant(" anna ")));
  EXPECT_TRUE(users->EXISTS(Variant(lower(aID))));
  // "3" does find a user through ITEM, but just as a position; EXISTS asks for names and
  // identifiers alone.
  EXPECT_FALSE(users->EXISTS(Variant("3"))) << "no reading as a position";
  EXPECT_FALSE(users->EXISTS(Variant(int32_t{1})));
  // A user taken in without an identifier is still found by its account name.
  users->add(make<cls_RSUser>())->ACCOUNT()->letNAME("ohne");
  // The new user stands at position 5 and has no usable identifier, so the account name is the one
  // thing that can find it.
  EXPECT_EQ(users->DATABASE()->SEARCH(Variant(" Ohne")), 5);
}

TEST(UserList, FindComparesByTheKindAsked) {
  auto users = make<cls_RSUsers>();
  auto first = users->CREATE("C", "Anna", "pw");
  auto second = users->CREATE("C", "anna", "pw");  // a repeated account name is accepted
  auto third = users->CREATE("C", "carl", "pw");
  // The address search looks at the current station of an account, so CURRENT has to be set;
  // having the station in the list is not enough.
  third->ACCOUNT()->STATIONS()->CREATE("10.0.0.3", 80);
  third->ACCOUNT()->STATIONS()->CURRENT = 1;
  EXPECT_NE(first->ID(), second->ID());
  struct Row {
    Variant data;
    int32_t kind;
    int32_t position;
  };
  // The three kinds differ in strictness: identifier and address are compared exactly, while the
  // account name ignores blanks at the ends and case, as in the key search.
  const Row rows[] = {
      {Variant(second->ID()), ID_UserFind_ID, 2},
      {Variant(lower(second->ID())), ID_UserFind_ID, -1},  // exact: case counts
      {Variant(" " + second->ID()), ID_UserFind_ID, -1},   // and blanks count
      {Variant(" anna"), ID_UserFind_ID, -1},
      {Variant(int32_t{1}), ID_UserFind_ID, -1},
      {Variant(" aNNa "), ID_UserFind_Account, 1},          // the first of repeated names
      {Variant("CARL"), ID_UserFind_Account, 3},
      {Variant("10.0.0.3"), ID_UserFind_IP, 3},
      {Variant(" 10.0.0.3"), ID_UserFind_IP, -1},
      {Variant("Anna"), 7, -1},                              // an unknown kind matches nothing
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.data.toString() + " kind " + std::to_string(r.kind));
    EXPECT_EQ(users->FIND(r.data, r.kind), r.position);
  }
}

TEST(UserList, CreateAndAddStoreCopiesAndMarkTheRightSystem) {
  Rooted rs;
  // Name and password are treated differently: " neu " becomes "NEU", while the blank at the end
  // of the password is part of it and stays.
  auto made = rs.users->CREATE("ID={C};", " neu ", "Geheim ", "Eva", "Muster");
  EXPECT_TRUE(rs.root->CHANGED);
  EXPECT_EQ(made, rs.users->ITEM(Variant(int32_t{1})));
  EXPECT_EQ(made->CONTAINER, "ID={C};");
  EXPECT_EQ(made->ACCOUNT()->NAME(), "NEU");
  EXPECT_EQ(made->ACCOUNT()->PASSWORD, "Geheim ");
  EXPECT_EQ(made->INFO()->FIRSTNAME, "Eva");
  EXPECT_EQ(made->INFO()->LASTNAME, "Muster");
  EXPECT_EQ(made->SORT, ID_UserSort_User);
  EXPECT_EQ(made->hParent(), rs.users);
  EXPECT_EQ(made->ACCOUNT()->hParent(), made) << "the stored copy's own account points to it";
  // An empty account name is accepted too.
  EXPECT_EQ(rs.users->CREATE("", "", "")->ACCOUNT()->NAME(), "");

  // CREATE has marked the root already, so the flag is cleared to see whether add marks it by
  // itself.
  rs.root->CHANGED = false;
  auto source = filledUser();
  auto stored = rs.users->add(source);
  EXPECT_TRUE(rs.root->CHANGED);
  // The list holds its own copy with equal content. Later changes to the source do not reach it,
  // so callers have to go on with the returned user.
  EXPECT_NE(stored, source);
  EXPECT_EQ(stored, rs.users->ITEM(Variant(int32_t{3})));
  EXPECT_EQ(userState(*stored), userState(*source));
  source->ACCOUNT()->letNAME("changed later");
  EXPECT_EQ(stored->ACCOUNT()->NAME(), "MODUL");
  // A key given to add replaces the identifier the source brought along.
  EXPECT_EQ(rs.users->add(source, Variant("ID={NEW};"))->ID(), "ID={NEW};");
  // Called by name, add is not protected by the compiler's type check, so the list itself has to
  // turn away an object of another class. The count stays at the two created and two added users.
  EXPECT_THROW(dispatch::invoke(rs.users, "add", ObjectRef(make<cls_RSUserStats>())), Error);
  EXPECT_EQ(rs.users->count(), 4);
}

TEST(UserList, RemoveMovesTheLastUserUpAndCleansEveryGroupsMembers) {
  Rooted rs;
  for (const char* name : {"a", "b", "c"}) rs.users->CREATE("", name, "");
  const std::string bID = rs.users->ITEM(Variant(int32_t{2}))->ID();
  const std::string cID = rs.users->ITEM(Variant(int32_t{3}))->ID();
  auto g1 = rs.root->GROUPS->add(make<cls_RSGroup>());
  auto g2 = rs.root->GROUPS->add(make<cls_RSGroup>());
  g1->MEMBERS()->RULE = 0;  // repeated entries allowed
  // User b is entered three times, once in lower case. Removing it has to take out all three and
  // leave "OTHER" and c, so 5 entries become 2.
  for (const std::string& m : {bID, std::string("OTHER"), lower(bID), cID, bID}) g1->MEMBERS()->add(m);
  g2->MEMBERS()->add(cID);

  rs.root->CHANGED = false;
  // The key is found as an account name, so blanks and case do not matter; the groups are cleaned
  // by the identifier of the user found.
  EXPECT_TRUE(rs.users->REMOVE(Variant(" B ")));
  EXPECT_TRUE(rs.root->CHANGED);
  ASSERT_EQ(rs.users->count(), 2);
  EXPECT_EQ(rs.users->ITEM(Variant(int32_t{2}))->ID(), cID) << "the last user takes the freed position";
  EXPECT_EQ(g1->MEMBERS()->count(), 2);
  EXPECT_TRUE(g1->MEMBERS()->EXISTS("OTHER"));
  EXPECT_TRUE(g1->MEMBERS()->EXISTS(cID));
  EXPECT_EQ(g2->MEMBERS()->count(), 1);

  // A text that matches nothing and reads as no position: False, and still marked.
  rs.root->CHANGED = false;
  // Both calls fail, and the flag is read after them: the root is marked even when no user was
  // removed.
  EXPECT_FALSE(rs.users->REMOVE(Variant("nobody")));
  EXPECT_FALSE(rs.users->REMOVE(Variant("7")));
  EXPECT_TRUE(rs.root->CHANGED);
  // The one-character text 2 that matches no user removes position 2.
  EXPECT_TRUE(rs.users->REMOVE(Variant("2")));
  EXPECT_EQ(rs.users->count(), 1);
  EXPECT_EQ(g1->MEMBERS()->LIST("", ",", ""), "OTHER");
  EXPECT_EQ(g2->MEMBERS()->count(), 0);

  // Without a right system only the user goes.
  auto alone = make<cls_RSUsers>();
  alone->CREATE("", "x", "");
  // There are no groups to clean and no root to mark, and the removal must still succeed.
  EXPECT_TRUE(alone->REMOVE(Variant(int32_t{1}), true));
  EXPECT_EQ(alone->count(), 0);
}

TEST(UserList, TimeoutCountsDownOnlineAccountsAndTakesThemOffline) {
  auto users = make<cls_RSUsers>();
  auto online = users->CREATE("", "on", "");
  online->ACCOUNT()->STATIONS()->CREATE("10.0.0.1", 80, true, 256);
  online->ACCOUNT()->STATIONS()->CURRENT = 1;
  // Set to 2 so that the steps can be followed: the first tick leaves 1 and the account online,
  // the second reaches 0 and takes it offline with address "0", the third changes nothing.
  online->ACCOUNT()->letTIMETOLIVE(2);
  auto offline = users->CREATE("", "off", "");
  offline->ACCOUNT()->STATIONS()->CREATE("10.0.0.2", 80, false, 0);
  offline->ACCOUNT()->STATIONS()->CURRENT = 1;
  // This account has no station at all. It counts as offline, and TIMEOUT passes it without an
  // error.
  auto none = users->CREATE("", "none", "");

  struct Tick {
    bool online;
    int32_t life;
    const char* ip;
  };
  const Tick ticks[] = {{true, 1, "10.0.0.1"}, {false, 0, "0"}, {false, 0, "0"}};
  for (const Tick& t : ticks) {
    users->TIMEOUT();
    EXPECT_EQ(online->ACCOUNT()->ONLINE(), t.online);
    EXPECT_EQ(online->ACCOUNT()->TIMETOLIVE(), t.life);
    EXPECT_EQ(online->ACCOUNT()->IP(), t.ip);
    EXPECT_EQ(offline->ACCOUNT()->IP(), "10.0.0.2") << "accounts not online are left alone";
    EXPECT_FALSE(none->ACCOUNT()->ONLINE());
  }
  // The address "0" finds the first account that went offline, as long as its station is kept.
  EXPECT_EQ(users->FIND(Variant("0"), ID_UserFind_IP), 1);

  // An account whose current station is missing stops the tick there, with its error.
  online->ACCOUNT()->letTIMETOLIVE(5);
  online->ACCOUNT()->letONLINE(true);
  // The account has a station 1 but no 9. Its state can therefore not be read, and TIMEOUT stops
  // with the error instead of passing over the account.
  offline->ACCOUNT()->STATIONS()->CURRENT = 9;
  EXPECT_THROW(users->TIMEOUT(), Error);
  // Going online again put the time to live back to 256, replacing the 5 set before, and one tick
  // leaves 255. The error does not undo this tick.
  EXPECT_EQ(online->ACCOUNT()->TIMETOLIVE(), 255) << "the accounts before it were ticked";
}

TEST(UserList, SystemIsTheFirstSystemAccountHandedOutAsItIs) {
  auto users = make<cls_RSUsers>();
  users->CREATE("", "a", "");
  users->CREATE("", "sys1", "");
  users->CREATE("", "sys2", "");
  auto first = users->ITEM(Variant(int32_t{2}));
  first->SORT = ID_UserSort_System;
  users->ITEM(Variant(int32_t{3}))->SORT = ID_UserSort_System;
  // ITEM has linked the user to the list, so the link is cut by hand. It stays cut after SYSTEM,
  // which hands the user out without setting the parent as ITEM does.
  first->sethParent(nullptr);
  EXPECT_EQ(users->SYSTEM(), first);
  EXPECT_EQ(first->hParent(), nullptr);
}

TEST_F(RightsForms, BrowseAsksTheChooserForOneUser) {
  {
    auto alone = make<cls_RSUsers>();
    // Watches for the chooser window, to show that the missing right system is noticed before a
    // window opens.
    test::RightsWindowUser::ModalWatch chooser("frm_RSSelection");
    try {
      alone->BROWSE();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 4000);
      EXPECT_EQ(e.source(), "CLS_RSUSERS");
      EXPECT_EQ(e.description(), "This class is not a members of a right system.");
    }
    EXPECT_FALSE(chooser.shown);
  }

  forms::resetFormsForTests();
  auto root = make<cls_RightSystem>();
  auto users = root->USERS();
  root->CONTAINERS()->add(make<cls_RSContainer>(), Variant("ID={K};"));
  auto anna = users->CREATE("ID={K};", "anna", "pw");
  users->CREATE("ID={K};", "bert", "pw");
  // The group lies in the same container as the two accounts, so a chooser that offered groups as
  // well would list three entries and not two.
  root->GROUPS()->CREATE("ID={K};", "Team");
  {
    // Only accounts are offered; cancelled, nothing is answered.
    forms::TestDriver d;
    size_t listed = 0;
    // The entries are counted once the window has settled, and this step is set up before the
    // cancelling one, because the list is gone when the window closes.
    d.when([] { return test::RightsWindowUser::settled("frm_RSSelection"); },
           [&] { listed = static_cast<size_t>(test::RightsWindowUser::list("frm_RSSelection")->count()); });
    test::RightsWindowUser::cancel(d, "frm_RSSelection");
    EXPECT_EQ(users->BROWSE(), "");
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(listed, 2u);
  }
  forms::TestDriver d;
  // The element is chosen by its identifier, and BROWSE returns that same identifier; cancelling
  // gave an empty text above.
  test::RightsWindowUser::chooseElements(d, {anna->ID()});
  EXPECT_EQ(users->BROWSE(), anna->ID());
  EXPECT_TRUE(d.finished()) << d.failures();
  forms::resetFormsForTests();
}

TEST_F(RightsForms, InsideARightSystemTheListReadsAndMarksItsRoot) {
  auto root = make<cls_RightSystem>();
  auto users = root->USERS();
  ASSERT_EQ(users->hParent(), root);
  // The right has a definition but no default entry, the setting a default entry but no
  // definition. Either one alone is enough to give an effective state.
  root->RIGHTS()->CREATE("R.READ", "app\\", "Read", "", ID_RightState_Set, Variant(int32_t{1}));
  root->SETTINGSDEF()->CREATE("S.MAX", ID_RightState_Unset, Variant(int32_t{5}));
  root->letCHANGED(false);
  auto user = users->CREATE("", "anna", "pw");
  EXPECT_TRUE(root->CHANGED());

  user->INHERIT();
  EXPECT_EQ(effective(*user), "R.READ=1:1;|S.MAX=0:5;");

  root->letCHANGED(false);
  {
    forms::TestDriver d;
    EditorSeen seen;
    // The editor is cancelled, and the root is marked all the same.
    answerEditor(d, false, seen);
    EXPECT_FALSE(user->EDIT());
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(seen.rs, root);
  }
  EXPECT_TRUE(root->CHANGED());

  auto group = root->GROUPS()->add(make<cls_RSGroup>());
  // The member is entered in lower case to show that the group cleanup ignores case here too.
  group->MEMBERS()->add(lower(user->ID()));
  group->MEMBERS()->add("OTHER");
  root->letCHANGED(false);
  EXPECT_TRUE(users->REMOVE(Variant(" ANNA ")));
  EXPECT_TRUE(root->CHANGED());
  EXPECT_EQ(users->count(), 0);
  EXPECT_EQ(group->MEMBERS()->LIST("", ",", ""), "OTHER");
}

// ---- the list's package, copy and own file

TEST(UserList, RoundTripsThroughItsOwnFilePackageCopyAndTheFactory) {
  auto source = make<cls_RSUsers>();
  source->DATA()->letID(Variant("LIST"));
  source->add(filledUser("ID={U1};"));
  source->CREATE("C2", "zwei", "pw2", "Z", "Wei");
  // The sort is changed on the stored copy that add returns, so the list holds the system account
  // without the source being kept.
  source->add(filledUser("ID={U3};"))->SORT = ID_UserSort_System;
  // Puts the list's identifier and count in front of its users, so that a lost user, a changed
  // order or a lost list identifier each show in one comparison.
  auto listState = [](cls_RSUsers& l) {
    std::string out = l.DATA()->ID().toString() + "#" + std::to_string(l.count());
    for (int32_t i = 1; i <= l.count(); ++i) out += "\n" + userState(*l.ITEM(Variant(i)));
    return out;
  };
  const std::string want = listState(*source);
  test::TempFolder dir;
  for (const char* pw : {"", "list-pw"}) {
    SCOPED_TRACE(pw);
    const std::string file = dir.file(std::string("users") + pw + ".dat");
    ASSERT_TRUE(source->SAVE(file, pw));
    struct stat st{};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds passwords";
    auto target = std::static_pointer_cast<cls_RSUsers>(ClassRegistry::instance().create("ZRV_Stavik.cls_RSUsers"));
    // Loading replaces the list: this user must be gone afterwards, or the count would be 4
    // instead of 3.
    target->CREATE("", "old", "");
    ASSERT_TRUE(target->LOAD(file, pw));
    EXPECT_EQ(listState(*target), want);
    EXPECT_EQ(target->ITEM(Variant(int32_t{1}))->hParent(), target);
  }
  std::string package = source->DATA()->PACKAGE();
  auto unpacked = make<cls_RSUsers>();
  unpacked->DATA()->letPACKAGE(package);
  EXPECT_EQ(listState(*unpacked), want);
  // As with a single user, the package of the list carries the effective sets of its users; the
  // file form above leaves them out, so only the stored state is compared there.
  EXPECT_EQ(effective(*unpacked->ITEM(Variant(int32_t{1}))), effective(*source->ITEM(Variant(int32_t{1}))));

  auto copied = std::static_pointer_cast<cls_RSUsers>(objectOf(source->DATA()->SPAWN()));
  copied->DATA()->COPY(source);
  EXPECT_EQ(listState(*copied), want);
  // Equal content but different objects: the copied list owns its users.
  EXPECT_NE(copied->ITEM(Variant(int32_t{1})), source->ITEM(Variant(int32_t{1})));

  for (const char* alias : {"CLS_RSUSERS", "CLS_USERS"}) {
    ObjectRef byAlias = mdl_ObjectServer::hCreateObject(std::string("ZRV_Stavik.") + alias);
    ASSERT_NE(byAlias, nullptr) << alias;
    EXPECT_EQ(byAlias->typeName(), "cls_RSUsers");
  }
}

TEST(UserList, LoadFailuresReturnFalseAndLeaveTheListAsItWas) {
  test::TempFolder dir;
  // Two users, so that a failure in the second one comes when the first has already been read
  // successfully.
  auto saved = make<cls_RSUsers>();
  saved->add(filledUser("ID={U1};"));
  saved->add(filledUser("ID={U2};"));
  const std::string plain = dir.file("plain.dat");
  const std::string coded = dir.file("coded.dat");
  ASSERT_TRUE(saved->SAVE(plain));
  ASSERT_TRUE(saved->SAVE(coded, "pw"));
  const std::string text = fileText(plain);

  // The account record of the second user in a version nobody reads.
  const std::string accountVersion = "\r\n1.1\r\n";
  // The search runs from the end and so meets the account of the last user. The assertion guards
  // the replacement below, which needs a position that was really found.
  const size_t at = text.rfind(accountVersion);
  ASSERT_NE(at, std::string::npos);
  std::string nested = text;
  nested.replace(at, accountVersion.size(), "\r\n1.2\r\n");
  const std::string nestedFile = dir.file("nested.dat");
  writeText(nestedFile, nested);
  const std::string truncatedFile = dir.file("truncated.dat");
  // Two thirds of the text keep the beginning valid, so the failure comes in the middle of reading
  // and not at the version.
  writeText(truncatedFile, text.substr(0, text.size() * 2 / 3));
  // A count far beyond what the file holds.
  std::string inflated = text;
  const std::string count = "\r\n2\r\n";
  // The first item that is just 2 is the count of the users, so this search runs from the start,
  // unlike the one above.
  const size_t countAt = inflated.find(count);
  ASSERT_NE(countAt, std::string::npos);
  inflated.replace(countAt, count.size(), "\r\n2000000000\r\n");
  const std::string inflatedFile = dir.file("inflated.dat");
  writeText(inflatedFile, inflated);

  struct Row {
    const char* name;
    std::string file;
    const char* pw;
  };
  const Row rows[] = {
      {"missing file", dir.file("none.dat"), ""},
      {"wrong password", coded, "wrong"},
      {"password on a plain file", plain, "pw"},
      {"truncated", truncatedFile, ""},
      {"nested account record 1.2", nestedFile, ""},
      {"count beyond the file", inflatedFile, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts with a list that has an identifier and one user. A LOAD that emptied the
    // list or took over the identifier before the whole file was read would fail the checks below.
    auto list = make<cls_RSUsers>();
    list->DATA()->letID(Variant("KEEP"));
    list->CREATE("", "kept", "");
    EXPECT_FALSE(list->LOAD(r.file, r.pw));
    EXPECT_EQ(list->DATA()->ID().toString(), "KEEP");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->ITEM(Variant(int32_t{1}))->ACCOUNT()->NAME(), "KEPT");
  }
  auto ok = make<cls_RSUsers>();
  // The coded file opens with its own password, so the failure in the rows above came from the
  // wrong one and not from the file.
  EXPECT_TRUE(ok->LOAD(coded, "pw"));
  EXPECT_EQ(ok->count(), 2);
}

}  // namespace zrv::stavik
