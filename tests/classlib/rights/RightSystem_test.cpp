// The right-system root: its seven collections and their links back to it, the file of nine
// records (round trips, the plain reader's view, checked-in files, LOAD failures that change
// nothing), package and copy, the inheritance walk from the top-level groups and the accounts in
// no group, files with cycles, and the administration window and chooser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RightsWindowUser.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// A file that cannot be opened gives an empty string, not an error, so callers must check that
// they got something before they compare. Binary mode keeps the CR LF pairs as they stand in the
// file.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. Binary mode matters because the callers pass pieces of a saved
// file whose CR LF pairs and cut positions must reach the disk unchanged.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string fixture(const char* name) { return std::string(ZRV_RIGHTS_FIXTURES) + "/" + name; }

// The password is derived from the account name, so userWith("U1", "anna") gets "pw of anna". The
// test on the checked-in files expects that same text, so a change of this pattern no longer
// matches them.
Ref<cls_RSUser> userWith(const std::string& id, const std::string& account) {
  auto u = make<cls_RSUser>();
  u->letID(id);
  u->ACCOUNT()->letNAME(account);
  u->ACCOUNT()->PASSWORD = "pw of " + account;
  u->INFO()->FIRSTNAME = account;
  return u;
}

// Members are plain ID texts of users or groups and go in unchecked, in the given order. A group
// may therefore name one that is added later, itself, or an ID that nobody has.
Ref<cls_RSGroup> groupWith(const std::string& id, const std::vector<std::string>& members) {
  auto g = make<cls_RSGroup>();
  g->letID(id);
  g->NAME = "group " + id;
  for (const std::string& m : members) g->MEMBERS()->add(m);
  return g;
}

// The parent is given as an ID and is not looked up here, so two containers can name each other.
// An empty parent makes a top-level container.
Ref<cls_RSContainer> containerWith(const std::string& id, const std::string& name, const std::string& parent) {
  auto c = make<cls_RSContainer>();
  c->letID(id);
  c->NAME = name;
  c->PARENT = parent;
  return c;
}

// A right system with something in every collection.
Ref<cls_RightSystem> sampleSystem() {
  auto rs = make<cls_RightSystem>();
  // The root gets an ID of its own so that a round trip which loses it shows up; a new root's ID
  // is Empty.
  rs->DATA()->letID(Variant("ID={ROOT};"));
  rs->CONTAINERS()->add(containerWith("K1", "Company", ""));
  rs->CONTAINERS()->add(containerWith("K2", "Staff", "K1"));
  rs->USERS()->add(userWith("U1", "anna"));
  rs->USERS()->add(userWith("U2", "bert"));
  rs->USERS()->ITEM(Variant(2), true)->CONTAINER = "K2";
  auto g = groupWith("G1", {"U1", "U2"});
  g->CONTAINER = "K1";
  g->RIGHTS()->CREATE("APP.SAVE", ID_RightState_Set);
  rs->GROUPS()->add(g);
  // The definitions carry a Boolean, a number and a text as values, so that a file or package has
  // to bring back more than one kind of value.
  rs->RIGHTS()->CREATE("APP.OPEN", "app\\", "Open", "open files", ID_RightState_Set, Variant(true));
  rs->RIGHTS()->CREATE("APP.SAVE", "app\\", "Save", "", ID_RightState_Unset, Variant(int32_t{0}));
  rs->SETTINGS()->CREATE("UI.COLOUR", "ui\\", "Colour", "", ID_RightState_Inherit, Variant("blue"));
  rs->RIGHTSDEF()->CREATE("APP.OPEN", ID_RightState_Unset);
  rs->SETTINGSDEF()->CREATE("UI.COLOUR", ID_RightState_Set, Variant("green"));
  return rs;
}

// Everything a root holds, as its package, with the counts in front for a readable failure. The
// package goes through a fresh root once, so that identifiers that a package brings back as texts
// (an Empty one as "") compare equal.
std::string rootState(cls_RightSystem& rs) {
  // The counts are taken from the given root and not from the fresh one, so an entry lost on the
  // way through the package still shows. For sampleSystem the text starts with "2/2/1/2/1/1/1 ".
  // CHANGED is not part of the result; tests that care about it compare it themselves.
  std::string package = rs.DATA()->PACKAGE();
  auto canonical = make<cls_RightSystem>();
  canonical->DATA()->letPACKAGE(package);
  return std::to_string(rs.USERS()->count()) + "/" + std::to_string(rs.CONTAINERS()->count()) + "/" +
         std::to_string(rs.GROUPS()->count()) + "/" + std::to_string(rs.RIGHTS()->count()) + "/" +
         std::to_string(rs.SETTINGS()->count()) + "/" + std::to_string(rs.RIGHTSDEF()->count()) + "/" +
         std::to_string(rs.SETTINGSDEF()->count()) + " " + canonical->DATA()->PACKAGE();
}

// Covers the three collections whose hParent leads to the root. The link is compared by identity,
// so a link to an equal but different root fails.
void expectLinkedBack(cls_RightSystem& rs) {
  const ObjectRef self = rs.self();
  EXPECT_TRUE(same(rs.USERS()->hParent(), self));
  EXPECT_TRUE(same(rs.GROUPS()->hParent(), self));
  EXPECT_TRUE(same(rs.CONTAINERS()->hParent(), self));
}

}  // namespace

TEST(RightSystem, ANewRootHasSevenEmptyCollectionsLinkedBackWithoutKeepingItAlive) {
  auto rs = make<cls_RightSystem>();
  EXPECT_FALSE(rs->CHANGED());
  // Thirteen characters are the seven one-digit counts and the six slashes between them; the
  // package behind them is not looked at here.
  EXPECT_EQ(rootState(*rs).substr(0, 13), "0/0/0/0/0/0/0");
  expectLinkedBack(*rs);
  // Each field is its own collection, and the same one every time it is read.
  EXPECT_TRUE(same(rs->RIGHTS(), rs->RIGHTS()));
  EXPECT_FALSE(same(rs->RIGHTS(), rs->SETTINGS()));
  EXPECT_FALSE(same(rs->RIGHTSDEF(), rs->SETTINGSDEF()));

  // These references keep the three collections alive beyond their root. When the root goes away
  // their hParent must turn null, which shows both that the link does not own the root and that it
  // does not dangle.
  Ref<cls_RSUsers> users = rs->USERS();
  Ref<cls_RSGroups> groups = rs->GROUPS();
  Ref<cls_RSContainers> containers = rs->CONTAINERS();
  rs.reset();
  EXPECT_EQ(users->hParent(), nullptr);
  EXPECT_EQ(groups->hParent(), nullptr);
  EXPECT_EQ(containers->hParent(), nullptr);
}

TEST(RightSystem, AssigningAFieldReplacesTheCollectionAndNothingGivesANewOneWhenTouched) {
  auto rs = make<cls_RightSystem>();
  auto users = make<cls_RSUsers>();
  users->add(userWith("U9", "zoe"));
  // The setter has to take over this very object, not a copy of its entries, and also has to set
  // the link back. The same is asked of the late-bound assignment of GROUPS below.
  rs->setUSERS(users);
  EXPECT_TRUE(same(rs->USERS(), users));
  EXPECT_TRUE(same(users->hParent(), rs->self()));
  auto groups = make<cls_RSGroups>();
  dispatch::set(rs, "GROUPS", groups);  // late-bound, as applications assign
  EXPECT_TRUE(same(rs->GROUPS(), groups));
  EXPECT_TRUE(same(groups->hParent(), rs->self()));

  // The old collection stays referenced until the comparison. If it were freed first, the new one
  // could be created at the same address and look like the old one.
  auto rights = rs->RIGHTS();
  rs->setRIGHTS(nullptr);
  rs->setUSERS(nullptr);
  EXPECT_FALSE(same(rs->RIGHTS(), rights));
  EXPECT_EQ(rs->RIGHTS()->count(), 0);
  EXPECT_EQ(rs->USERS()->count(), 0);
  // Collections made on first touch after a null assignment must be linked as well, not only those
  // the root starts with or those assigned from outside.
  expectLinkedBack(*rs);
}

TEST(RightSystem, TheFactoryMakesRootsByNameAndAlias) {
  // The names differ in letter case and in the library part, yet each must lead to the same class:
  // ACTIVEX gives the one spelling "ZRV_Stavik.cls_RightSystem" whichever name was asked for.
  for (const char* name : {"ZRV_Stavik.cls_RightSystem", "zrv_stavik.CLS_RIGHTSYSTEM", "ZRV_CORE.cls_RightSystem"}) {
    SCOPED_TRACE(name);
    auto rs = std::dynamic_pointer_cast<cls_RightSystem>(mdl_ObjectServer::hCreateObject(name));
    ASSERT_NE(rs, nullptr);
    expectLinkedBack(*rs);
    EXPECT_EQ(rs->DATA()->ACTIVEX(), "ZRV_Stavik.cls_RightSystem");
  }
}

// An account whose CURRENT names no station (the station was removed, or the list came from
// elsewhere) is saved with the empty station values, and every other record with it.
TEST(RightSystem, AStaleCurrentStationStopsNoSave) {
  test::TempFolder dir;
  auto rs = sampleSystem();
  auto stations = rs->USERS()->ITEM(Variant(2), true)->ACCOUNT()->STATIONS();
  stations->CREATE("10.0.0.1", 80, true, 256, 5);
  stations->CREATE("10.0.0.2", 81, false, 256, 6);
  // Only two stations exist, so 9 selects none of them. The number itself must survive the trip:
  // the checks below expect two stations and CURRENT still at 9, neither reset nor clipped.
  stations->CURRENT = 9;
  const struct {
    const char* way;
    std::function<Ref<cls_RightSystem>()> carry;
  } ways[] = {
      {"record file",
       [&] {
         EXPECT_TRUE(rs->SAVE(dir.file("stale.dat")));
         auto back = make<cls_RightSystem>();
         EXPECT_TRUE(back->LOAD(dir.file("stale.dat")));
         return back;
       }},
      {"package",
       [&] {
         auto back = make<cls_RightSystem>();
         std::string p = rs->DATA()->PACKAGE();
         back->DATA()->letPACKAGE(p);
         return back;
       }},
  };
  for (const auto& w : ways) {
    Ref<cls_RightSystem> back;
    // An error raised by one way is reported under its name and the loop goes on, so a failing
    // record file does not hide the result for the package.
    try {
      back = w.carry();
    } catch (const Error& e) {
      ADD_FAILURE() << w.way << ": " << e.number() << " " << e.description();
      continue;
    }
    EXPECT_EQ(rootState(*back), rootState(*rs)) << w.way;
    auto account = back->USERS()->ITEM(Variant(2), true)->ACCOUNT();
    EXPECT_EQ(account->STATIONS()->count(), 2) << w.way;
    EXPECT_EQ(account->STATIONS()->CURRENT, 9) << w.way;
  }
}

// Every way a root's content travels brings all seven collections over, into the receiving
// root's own collections (which stay linked to it) and sharing nothing with the source.
TEST(RightSystem, RoundTripsBringEveryCollectionOver) {
  test::TempFolder dir;
  using Carry = std::function<Ref<cls_RightSystem>(const Ref<cls_RightSystem>& from, const Ref<cls_RightSystem>& to)>;
  struct Trip {
    const char* name;
    Carry carry;
  };
  const Trip trips[] = {
      {"record file without password",
       [&](const Ref<cls_RightSystem>& from, const Ref<cls_RightSystem>& to) {
         EXPECT_TRUE(from->SAVE(dir.file("plain.dat")));
         EXPECT_TRUE(to->LOAD(dir.file("plain.dat")));
         return to;
       }},
      {"record file with password",
       [&](const Ref<cls_RightSystem>& from, const Ref<cls_RightSystem>& to) {
         EXPECT_TRUE(from->SAVE(dir.file("coded.dat"), "Geheim 1"));
         EXPECT_TRUE(to->LOAD(dir.file("coded.dat"), "Geheim 1"));
         return to;
       }},
      {"late-bound file calls",
       [&](const Ref<cls_RightSystem>& from, const Ref<cls_RightSystem>& to) {
         EXPECT_TRUE(dispatch::invoke(from, "SAVE", dir.file("late.dat"), "pw").toBool());
         EXPECT_TRUE(dispatch::invoke(to, "LOAD", dir.file("late.dat"), "pw").toBool());
         return to;
       }},
      {"package",
       [](const Ref<cls_RightSystem>& from, const Ref<cls_RightSystem>& to) {
         std::string p = from->DATA()->PACKAGE();
         to->DATA()->letPACKAGE(p);
         return to;
       }},
      {"copy",
       [](const Ref<cls_RightSystem>& from, const Ref<cls_RightSystem>& to) {
         to->DATA()->COPY(from);
         return to;
       }},
      {"object item of a record file, made again by the factory",
       [&](const Ref<cls_RightSystem>& from, const Ref<cls_RightSystem>&) {
         // The receiving root is left unnamed because it is not used: the root travels as one
         // object item and reading it makes a new object. Mode 2 opens the file for writing and
         // mode 1 for reading. An item that comes back as anything but a right system gives null,
         // which the caller's ASSERT_NE stops at.
         auto out = make<cls_File>();
         EXPECT_TRUE(out->OPENURL(dir.file("object.dat"), 2, "", true, false));
         Variant item[] = {Variant(ObjectRef(from))};
         out->STORE(item);
         out->CLOSEURL();
         auto in = make<cls_File>();
         EXPECT_TRUE(in->OPENURL(dir.file("object.dat"), 1, "", true, false));
         Variant back = in->READFNC();
         in->CLOSEURL();
         return back.isObject() ? std::dynamic_pointer_cast<cls_RightSystem>(back.objectRef()) : nullptr;
       }},
  };
  for (const Trip& trip : trips) {
    SCOPED_TRACE(trip.name);
    auto from = sampleSystem();
    auto to = make<cls_RightSystem>();
    to->USERS()->add(userWith("OLD", "stale"));  // replaced, not merged
    to->letCHANGED(true);
    // Taken before the trip, because afterwards there would be no way to tell whether the root
    // filled its own collection or swapped in another one.
    const Ref<cls_RSUsers> ownUsers = to->USERS();
    const std::string before = rootState(*from);

    Ref<cls_RightSystem> got = trip.carry(from, to);
    ASSERT_NE(got, nullptr);
    // The user "OLD" makes this comparison strict: had the entries been merged, the target would
    // hold three users and its text would start with 3 instead of 2.
    EXPECT_EQ(rootState(*got), before);
    EXPECT_EQ(rootState(*from), before);
    expectLinkedBack(*got);
    // Applies only to the ways that fill the given root. The object item returns a different root,
    // for which there is no earlier collection to compare.
    if (got == to) EXPECT_TRUE(same(to->USERS(), ownUsers)) << "the root keeps its own collections";
    // These values are read directly and not through the package. A field that PACKAGE left out
    // would be missing on both sides of the rootState comparison and pass there unnoticed.
    EXPECT_EQ(got->USERS()->ITEM(Variant("U2"), false)->CONTAINER, "K2");
    EXPECT_EQ(got->GROUPS()->ITEM(Variant("G1"), false)->MEMBERS()->LIST("", ",", ""), "U1,U2");
    EXPECT_EQ(got->SETTINGSDEF()->ITEM(Variant("UI.COLOUR"))->VALUE.toString(), "green");

    // Nothing is shared: changing the copy leaves the source as it was.
    got->USERS()->ITEM(Variant(1), true)->ACCOUNT()->letNAME("changed");
    // The member list lies one level below the group, so this also catches a copy that makes new
    // groups but lets them share their lists with the source.
    got->GROUPS()->ITEM(Variant(1), true)->MEMBERS()->add("U3");
    got->RIGHTS()->ITEM(Variant(1), true)->NAME = "changed";
    got->RIGHTSDEF()->ITEM(Variant(1), true)->STATE = ID_RightState_Inherit;
    got->CONTAINERS()->ITEM(Variant(1), true)->NAME = "changed";
    EXPECT_EQ(rootState(*from), before);
  }
}

TEST(RightSystem, SaveAndLoadClearChangedAndAFailedSaveKeepsIt) {
  test::TempFolder dir;
  auto rs = sampleSystem();
  EXPECT_TRUE(rs->CHANGED()) << "adding entries marks the root changed";
  // The folder does not exist, so the file cannot be created. SAVE has to answer false instead of
  // raising, and CHANGED must stay set because the content is still unsaved.
  EXPECT_FALSE(rs->SAVE(dir.file("no such folder/rs.dat")));
  EXPECT_TRUE(rs->CHANGED());
  EXPECT_TRUE(rs->SAVE(dir.file("rs.dat"), "pw"));
  EXPECT_FALSE(rs->CHANGED());
  struct stat st{};
  // Asserted, since after a failed stat the zeroed structure would make the permission check below
  // report a misleading mode.
  ASSERT_EQ(stat(dir.file("rs.dat").c_str(), &st), 0);
  // The mask drops the file type bits. What remains must be 0600, read and write for the owner and
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds passwords";
  // A second group marks the root changed again and gives LOAD something to discard: the count
  // must drop from two back to the one group in the file.
  rs->GROUPS()->CREATE("K1", "Editors");
  EXPECT_TRUE(rs->CHANGED());
  EXPECT_TRUE(rs->LOAD(dir.file("rs.dat"), "pw"));
  EXPECT_FALSE(rs->CHANGED());
  EXPECT_EQ(rs->GROUPS()->count(), 1);
  dispatch::let(rs, "CHANGED", Variant(true));
  EXPECT_TRUE(dispatch::get(rs, "CHANGED").toBool());
}

// An empty root's file is, item by item: the version, the ID, then seven empty collection
// records (version, ID, count 0) in the stored order.
TEST(RightSystem, ThePlainReaderSeesTheNineRecordsInOrder) {
  test::TempFolder dir;
  auto empty = make<cls_RightSystem>();
  ASSERT_TRUE(empty->SAVE(dir.file("empty.dat")));
  auto f = make<cls_File>();
  ASSERT_TRUE(f->OPENURL(dir.file("empty.dat"), 1, "", true, false));
  EXPECT_EQ(f->READFNC().toString(), "1.0");
  EXPECT_TRUE(f->READFNC().isEmpty());
  // Counting starts at 3 because the version and the ID are the first two records. Seven passes of
  // three items each, after those two, make 23 items, and ENDOFFILE then proves that nothing
  // follows them.
  for (int record = 3; record <= 9; ++record) {
    SCOPED_TRACE(record);
    EXPECT_EQ(f->READFNC().toString(), "1.0");
    // The ID must come back as Empty, not as an empty text, which the plain reader can tell apart.
    EXPECT_TRUE(f->READFNC().isEmpty());
    EXPECT_EQ(f->READFNC().toLong(), 0);
  }
  EXPECT_TRUE(f->ENDOFFILE());
  f->CLOSEURL();

  // A filled root: each record read by the reader of its collection, in the order of the file.
  auto rs = sampleSystem();
  ASSERT_TRUE(rs->SAVE(dir.file("filled.dat")));
  auto g = make<cls_File>();
  ASSERT_TRUE(g->OPENURL(dir.file("filled.dat"), 1, "", true, false));
  // The root's version and ID have to be consumed first, as the collection readers start at the
  // third record.
  EXPECT_EQ(g->READFNC().toString(), "1.0");
  EXPECT_EQ(g->READFNC().toString(), "ID={ROOT};");
  auto users = make<cls_RSUsers>();
  auto containers = make<cls_RSContainers>();
  auto groups = make<cls_RSGroups>();
  auto rights = make<cls_RSRights>(), settings = make<cls_RSRights>();
  auto rightsDef = make<cls_RSRightSets>(), settingsDef = make<cls_RSRightSets>();
  // The order of the pairs is the order in the file and must stay so: the readers share one open
  // file, and each starts where the one before it stopped. A reader that took one item too few or
  // too many would throw the next one off as well.
  const std::vector<std::pair<Ref<tmp_Data>, Ref<tmp_Data>>> records = {
      {users, rs->USERS()},         {containers, rs->CONTAINERS()}, {groups, rs->GROUPS()},
      {rights, rs->RIGHTS()},       {settings, rs->SETTINGS()},     {rightsDef, rs->RIGHTSDEF()},
      {settingsDef, rs->SETTINGSDEF()}};
  for (const auto& [reader, original] : records) {
    reader->DATA()->READ(g);
    EXPECT_EQ(reader->DATA()->PACKAGE(), original->DATA()->PACKAGE());
  }
  EXPECT_TRUE(g->ENDOFFILE());
  g->CLOSEURL();
}

// rightsystem.dat and rightsystem-pw.dat (docs in fixtures/README.md) load and save back byte
// for byte.
TEST(RightSystem, CheckedInFilesLoadAndSaveBackByteForByte) {
  test::TempFolder dir;
  struct Row {
    const char* file;
    const char* pw;
  };
  for (const Row& r : {Row{"rightsystem.dat", ""}, Row{"rightsystem-pw.dat", "Geheim 1"}}) {
    SCOPED_TRACE(r.file);
    const std::string original = fileBytes(fixture(r.file));
    // fileBytes gives an empty string for a missing file, so without this a lost fixture would be
    // reported as a failed LOAD.
    ASSERT_FALSE(original.empty());
    auto rs = make<cls_RightSystem>();
    ASSERT_TRUE(rs->LOAD(fixture(r.file), r.pw));
    EXPECT_EQ(rs->USERS()->count(), 2);
    EXPECT_EQ(rs->USERS()->ITEM(Variant("ANNA"), false)->ACCOUNT()->PASSWORD, "pw of anna");
    EXPECT_EQ(rs->GROUPS()->ITEM(Variant("G1"), false)->MEMBERS()->LIST("", ",", ""), "U1,U2");
    // The parent's name comes first and each name is followed by a backslash, the last one too.
    EXPECT_EQ(rs->CONTAINERS()->ITEM(Variant("K2"), false)->PATH(), "Company\\Staff\\");
    EXPECT_EQ(rs->RIGHTS()->count(), 2);
    ASSERT_TRUE(rs->SAVE(dir.file(r.file), r.pw));
    // With a password as well, the same content must give the same bytes, so nothing that differs
    // from one SAVE to the next may enter the file.
    EXPECT_EQ(fileBytes(dir.file(r.file)), original);
  }
}

// LOAD takes nothing from a file it cannot read whole: the root keeps its entries, its ID, its
// own collections with their links, and CHANGED whichever way it stood.
TEST(RightSystem, LoadFailuresLeaveTheRootAsItWas) {
  test::TempFolder dir;
  const std::string good = dir.file("good.dat");
  const std::string coded = dir.file("coded.dat");
  ASSERT_TRUE(sampleSystem()->SAVE(good));
  ASSERT_TRUE(sampleSystem()->SAVE(coded, "right"));
  const std::string bytes = fileBytes(good);
  // The first account record's version item, turned into a later one (the accounts come first in
  // the file, so the first "1.1" item is theirs).
  const std::string accountVersion = " 8 \r\n1.1\r\n";
  ASSERT_NE(bytes.find(accountVersion), std::string::npos);
  // Writes a damaged version of the good file into the temporary folder and returns its path, so
  // that it can stand directly in the table of cases.
  auto variant = [&](const char* name, std::string content) {
    writeBytes(dir.file(name), content);
    return dir.file(name);
  };
  std::string nested = bytes;
  // Only one digit changes and the length stays the same, so the rest of the file is still well
  // formed. The refusal can then come only from the version, and it comes deep inside the file,
  // after the root's own records were already accepted.
  nested.replace(nested.find(accountVersion), accountVersion.size(), " 8 \r\n1.2\r\n");
  std::string later = bytes;
  // The root's version is the first item of the file, so the first "1.0" found is the root's and
  // not that of a collection.
  later.replace(later.find("1.0"), 3, "2.0");

  struct Case {
    std::string name;
    std::string file;
    std::string pw;
  };
  std::vector<Case> cases = {
      {"missing file", dir.file("none.dat"), ""},
      {"wrong password", coded, "wrong"},
      {"no password for a coded file", coded, ""},
      {"a password for a plain file", good, "x"},
      {"nested account record of version 1.2", variant("nested.dat", nested), ""},
      {"root record of version 2.0", variant("later.dat", later), ""},
      {"empty file", variant("empty.dat", ""), ""},
  };
  // The cuts fall in the first few bytes, after a third, after half and 40 bytes before the end,
  // so that reading breaks off at different depths. The good file must be longer than 40 bytes, or
  // the subtraction would wrap round.
  for (size_t cut : {size_t{7}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 40})
    cases.push_back({"cut at " + std::to_string(cut), variant(("cut" + std::to_string(cut)).c_str(), bytes.substr(0, cut)), ""});
  {
    // Cut exactly after the eighth record: the presets' record is missing as a whole.
    auto f = make<cls_File>();
    // This root only lends its empty collections as readers. Reading the version, the ID and six
    // collections leaves the file exactly at the start of the ninth record.
    auto rs = make<cls_RightSystem>();
    ASSERT_TRUE(f->OPENURL(good, 1, "", true, false));
    f->READFNC();
    f->READFNC();
    for (Ref<tmp_Data> c : std::vector<Ref<tmp_Data>>{rs->USERS(), rs->CONTAINERS(), rs->GROUPS(), rs->RIGHTS(),
                                                       rs->SETTINGS(), rs->RIGHTSDEF()})
      c->DATA()->READ(f);
    // POSITION counts from 1, so at a position of 101 the first 100 bytes have been read and at -
    // 1 is the length to keep.
    const int32_t at = f->POSITION();
    f->CLOSEURL();
    // Makes sure that the cut really lies inside the file; a position at either end would give the
    // case of the empty file or the undamaged one.
    ASSERT_GT(at, 1);
    ASSERT_LT(static_cast<size_t>(at), bytes.size());
    cases.push_back({"without the last record", variant("eight.dat", bytes.substr(0, static_cast<size_t>(at - 1))), ""});
  }

  // Both states of the flag are tried because a LOAD that always set it or always cleared it on
  // failure would pass with one of them. With twelve files this makes 24 runs.
  for (bool changed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (changed ? " (changed)" : " (unchanged)"));
      auto rs = make<cls_RightSystem>();
      rs->DATA()->letID(Variant("ID={KEEP};"));
      rs->USERS()->add(userWith("U7", "kept"));
      rs->GROUPS()->add(groupWith("G7", {"U7"}));
      rs->RIGHTS()->CREATE("KEEP.ME", "k\\", "Keep");
      // Must come after the entries are added, since adding them marks the root changed and would
      // overrule the false case.
      rs->letCHANGED(changed);
      const std::string before = rootState(*rs);
      const Ref<cls_RSUsers> users = rs->USERS();
      const Ref<cls_RSGroups> groups = rs->GROUPS();

      EXPECT_FALSE(rs->LOAD(c.file, c.pw));
      EXPECT_EQ(rootState(*rs), before);
      EXPECT_EQ(rs->CHANGED(), changed);
      // Equal content is not enough here. Someone may hold the collection, so a failed LOAD must
      // not replace it with an equal one either.
      EXPECT_TRUE(same(rs->USERS(), users));
      EXPECT_TRUE(same(rs->GROUPS(), groups));
      expectLinkedBack(*rs);
    }
  }
}

// Groups G1 (members G2, U1) and G2 (member U2), accounts U1, U2, U3: the walk starts at G1 only
// and at U3 alone; G2, U1 and U2 get their totals through G1.
TEST(RightSystem, InheritStartsAtTopLevelGroupsAndAtAccountsInNoGroup) {
  auto rs = make<cls_RightSystem>();
  rs->RIGHTS()->CREATE("R.TOP", "r\\", "Top", "", ID_RightState_Unset);
  rs->RIGHTS()->CREATE("R.SUB", "r\\", "Sub", "", ID_RightState_Unset);
  rs->RIGHTS()->CREATE("R.DEF", "r\\", "Default", "", ID_RightState_Unset);
  rs->SETTINGS()->CREATE("S.LANG", "s\\", "Language", "", ID_RightState_Set, Variant("de"));
  // The default says Set where the catalogue says Unset, so the totals show which of the two won.
  // Holders without a state of their own for R.DEF must end with Set.
  rs->RIGHTSDEF()->CREATE("R.DEF", ID_RightState_Set);
  for (const char* u : {"U1", "U2", "U3"}) rs->USERS()->add(userWith(u, std::string("acc") + u));
  // G2 comes first: position does not make a starting group.
  auto g2 = groupWith("G2", {"U2"});
  g2->RIGHTS()->CREATE("R.SUB", ID_RightState_Set);
  rs->GROUPS()->add(g2);
  auto g1 = groupWith("G1", {"G2", "U1"});
  g1->RIGHTS()->CREATE("R.TOP", ID_RightState_Set);
  g1->SETTINGS()->CREATE("S.LANG", ID_RightState_Set, Variant("en"));
  rs->GROUPS()->add(g1);
  // An own state beats the default: U3 is the only holder that ends with Unset for R.DEF.
  rs->USERS()->ITEM(Variant("U3"), false)->RIGHTS()->CREATE("R.DEF", ID_RightState_Unset);
  rs->INHERIT();

  struct Row {
    const char* holder;
    int32_t top, sub, def;
    const char* lang;
  };
  // G2 gets R.TOP and "en" from G1 and adds its own R.SUB, and U2 receives all of that from G2. G1
  // and U1 keep R.SUB at Unset, because a member's right does not climb to the group that lists
  // it. U3 has no group, so R.TOP, R.SUB and "de" come from the catalogue.
  const Row rows[] = {
      {"G1", ID_RightState_Set, ID_RightState_Unset, ID_RightState_Set, "en"},
      {"G2", ID_RightState_Set, ID_RightState_Set, ID_RightState_Set, "en"},
      {"U1", ID_RightState_Set, ID_RightState_Unset, ID_RightState_Set, "en"},
      {"U2", ID_RightState_Set, ID_RightState_Set, ID_RightState_Set, "en"},
      {"U3", ID_RightState_Unset, ID_RightState_Unset, ID_RightState_Unset, "de"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.holder);
    Ref<cls_RSRightSets> t, s;
    if (r.holder[0] == 'G') {
      auto g = rs->GROUPS()->ITEM(Variant(r.holder), false);
      t = g->TRIGHTS(), s = g->TSETTINGS();
    } else {
      auto u = rs->USERS()->ITEM(Variant(r.holder), false);
      t = u->TRIGHTS(), s = u->TSETTINGS();
    }
    // The totals hold one set for each right in the catalogue, also for those the holder has no
    // own state for.
    EXPECT_EQ(t->count(), 3);
    EXPECT_EQ(t->ITEM(Variant("R.TOP"))->STATE, r.top);
    EXPECT_EQ(t->ITEM(Variant("R.SUB"))->STATE, r.sub);
    EXPECT_EQ(t->ITEM(Variant("R.DEF"))->STATE, r.def);
    EXPECT_EQ(s->ITEM(Variant("S.LANG"))->VALUE.toString(), r.lang);
  }
}

// Membership compares IDs as the member lists do: without regard to letter case. A group that
// lists only itself still starts; groups listing one another with nobody above them are not
// visited and keep what they held, and so do their accounts.
TEST(RightSystem, InheritLeavesGroupsOnACycleWithoutStartingGroupAsTheyWere) {
  auto rs = make<cls_RightSystem>();
  rs->RIGHTS()->CREATE("R", "r\\", "R", "", ID_RightState_Set);
  rs->USERS()->add(userWith("U1", "in-cycle"));
  rs->USERS()->add(userWith("U2", "listed-in-lower-case"));
  rs->USERS()->add(userWith("U3", "in-self-group"));
  rs->GROUPS()->add(groupWith("C1", {"C2", "U1"}));
  // The lower-case spellings carry the test. If case counted, C1 would seem to be listed by nobody
  // and start the walk, and U2 would seem to be in no group; both would then lose their old
  // totals.
  rs->GROUPS()->add(groupWith("C2", {"c1", "u2"}));
  rs->GROUPS()->add(groupWith("SELF", {"SELF", "U3"}));
  // "STALE" serves as a marker that no definition backs. A computed holder would have "R" in its
  // totals instead, so finding the marker alone shows that the walk did not reach this holder.
  for (int32_t i = 1; i <= 2; ++i) rs->GROUPS()->ITEM(Variant(i), true)->TRIGHTS()->CREATE("STALE");
  for (const char* u : {"U1", "U2"}) rs->USERS()->ITEM(Variant(u), false)->TRIGHTS()->CREATE("STALE");
  rs->INHERIT();

  for (const char* g : {"C1", "C2"}) {
    auto t = rs->GROUPS()->ITEM(Variant(g), false)->TRIGHTS();
    EXPECT_EQ(t->count(), 1) << g;
    EXPECT_TRUE(t->EXISTS(Variant("STALE"))) << g;
  }
  for (const char* u : {"U1", "U2"}) EXPECT_TRUE(rs->USERS()->ITEM(Variant(u), false)->TRIGHTS()->EXISTS(Variant("STALE"))) << u;
  EXPECT_EQ(rs->GROUPS()->ITEM(Variant("SELF"), false)->TRIGHTS()->ITEM(Variant("R"))->STATE, ID_RightState_Set);
  EXPECT_EQ(rs->USERS()->ITEM(Variant("U3"), false)->TRIGHTS()->ITEM(Variant("R"))->STATE, ID_RightState_Set);
}

// A file whose groups list one another and whose containers name one another as PARENT loads,
// and every operation on it comes to an end.
TEST(RightSystem, FilesWithMembershipAndParentCyclesLoadAndEveryOperationEnds) {
  test::TempFolder dir;
  {
    auto rs = make<cls_RightSystem>();
    rs->USERS()->add(userWith("U1", "one"));
    rs->USERS()->ITEM(Variant(1), true)->CONTAINER = "K1";
    rs->GROUPS()->add(groupWith("A", {"B", "U1"}));
    rs->GROUPS()->add(groupWith("B", {"C"}));
    rs->GROUPS()->add(groupWith("C", {"A", "C"}));
    // TOP stands above the cycle of A, B and C and is what lets the walk in. Without it none of
    // the three would be visited and U1 would get no totals.
    rs->GROUPS()->add(groupWith("TOP", {"A"}));
    rs->CONTAINERS()->add(containerWith("K1", "one", "K2"));
    rs->CONTAINERS()->add(containerWith("K2", "two", "K1"));
    rs->CONTAINERS()->add(containerWith("K3", "self", "K3"));
    rs->RIGHTS()->CREATE("R", "r\\", "R", "", ID_RightState_Set);
    ASSERT_TRUE(rs->SAVE(dir.file("cycles.dat"), "pw"));
  }
  // A new root, so what follows works on what the file brought and not on the objects that were
  // saved.
  auto rs = make<cls_RightSystem>();
  ASSERT_TRUE(rs->LOAD(dir.file("cycles.dat"), "pw"));
  rs->INHERIT();
  EXPECT_EQ(rs->USERS()->ITEM(Variant("U1"), false)->TRIGHTS()->ITEM(Variant("R"))->STATE, ID_RightState_Set);
  // A does not list C itself; the answer comes by way of B. The question about "NOBODY" is the
  // harder one, since the search has to go through the whole cycle without a hit and still stop.
  EXPECT_TRUE(rs->GROUPS()->ITEM(Variant("A"), false)->ISCHILD("C"));
  EXPECT_FALSE(rs->GROUPS()->ITEM(Variant("A"), false)->ISCHILD("NOBODY"));
  // K1 closes its cycle through K2, while K3 names itself. Both lengths have to be noticed and
  // raise error 4000.
  for (const char* k : {"K1", "K3"}) {
    try {
      rs->CONTAINERS()->ITEM(Variant(k), false)->PATH();
      ADD_FAILURE() << k << ": PATH on a PARENT cycle must raise";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 4000) << k;
    }
  }
  rs->CONTAINERS()->REMOVE(Variant("K1"));
  rs->CONTAINERS()->WIPEOUT(Variant("K3"));
  // B was the only other group that listed C. Afterwards only C itself lists C, so the next
  // INHERIT meets a changed set of starting groups.
  EXPECT_TRUE(rs->GROUPS()->REMOVE(Variant("B")));
  rs->INHERIT();
  EXPECT_TRUE(rs->SAVE(dir.file("after.dat"), "pw"));
}

// A rights system whose containers, users and groups carry the rights system's own IDs, so that
// the windows list them.
Ref<cls_RightSystem> windowSystem() {
  auto rs = make<cls_RightSystem>();
  rs->CONTAINERS()->add(containerWith("ID={K1};", "Company", ""));
  rs->USERS()->add(userWith("ID={U1};", "anna"));
  rs->USERS()->add(userWith("ID={U2};", "bert"));
  for (int32_t i = 1; i <= 2; ++i) rs->USERS()->ITEM(Variant(i), true)->CONTAINER = "ID={K1};";
  auto g = groupWith("ID={G1};", {"ID={U1};"});
  g->CONTAINER = "ID={K1};";
  rs->GROUPS()->add(g);
  return rs;
}

TEST(RightSystem, EditShowsTheAdministrationWindowOnTheRootItself) {
  forms::resetFormsForTests();
  auto rs = windowSystem();
  ObjectRef seen, givenRights, givenSets;
  // Building the system has already marked it changed. Clearing the flag lets the check at the end
  // speak for the confirmed editor alone.
  rs->letCHANGED(false);
  forms::TestDriver d;
  d.when([] { return test::RightsWindowUser::settled("frm_RightSystem"); },
         [&] { seen = dispatch::get(ObjectRef(forms::TestDriver::form("frm_RightSystem")->self()), "vRS").toObject(); });
  d.when([] { return true; }, [&] { d.chooseMenu("frm_RightSystem.mnu_Options.mnu_OptionsRights"); });
  // The rights editor on the basic sets, confirmed.
  d.whenModal("frm_RSRights", [&](forms::Form& f) {
    // The objects are only noted here and compared after EDIT has returned. They must be the
    // root's own collections, because edits made to copies would not reach the root.
    givenRights = dispatch::get(f.self(), "vRights").toObject();
    givenSets = dispatch::get(f.self(), "vRightSets").toObject();
    test::RightsWindowUser::press('o');
  });
  // Escape must wait until the rights editor is gone, or the key could go to that window instead
  // of the administration window.
  d.when([] { return test::RightsWindowUser::waited(forms::TestDriver::form("frm_RSRights") == nullptr); },
         [] { forms::TestDriver::keys("{ESC}"); });
  // Has nothing to do but wait: the step counts as finished only once the window has disappeared,
  // and finished() below depends on that.
  d.when([] { return test::RightsWindowUser::waited(forms::TestDriver::form("frm_RightSystem") == nullptr); }, [] {});
  dispatch::invoke(rs, "EDIT");
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(d.failures(), "");
  EXPECT_TRUE(same(seen, rs->self()));
  EXPECT_TRUE(same(givenRights, rs->RIGHTS()));
  EXPECT_TRUE(same(givenSets, rs->RIGHTSDEF()));
  EXPECT_TRUE(rs->CHANGED()) << "the confirmed editor marks the rights system changed";
  EXPECT_EQ(forms::TestDriver::form("frm_RightSystem"), nullptr) << "Escape closes the window";
  forms::resetFormsForTests();
}

TEST(RightSystem, BrowseGivesTheChosenIdsOrAnEmptyCollection) {
  struct Case {
    bool ok;
    bool multi;
    std::vector<std::string> ids;
    std::string expected;
  };
  const Case cases[] = {
      {true, true, {"ID={U1};", "ID={G1};"}, "ID={U1};,ID={G1};"},
      {true, false, {"ID={U2};"}, "ID={U2};"},
      {false, true, {}, ""},
  };
  auto rs = windowSystem();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    forms::resetFormsForTests();
    forms::TestDriver d;
    // The answer has to be prepared before BROWSE is called, because the call returns only after
    // the chooser has been closed.
    if (c.ok) test::RightsWindowUser::chooseElements(d, c.ids);
    else test::RightsWindowUser::cancel(d, "frm_RSSelection");
    // The single choice is called without the argument, so this also covers the default for it.
    Variant got = c.multi ? dispatch::invoke(rs, "BROWSE", true) : dispatch::invoke(rs, "BROWSE");
    EXPECT_TRUE(d.finished()) << d.failures();
    auto ids = std::dynamic_pointer_cast<cls_Collection>(got.objectRef());
    ASSERT_NE(ids, nullptr) << "a collection also when cancelled";
    // The commas come from LIST while the semicolons belong to the IDs. The IDs are expected in
    // the order in which the case names them.
    EXPECT_EQ(ids->LIST("", ",", ""), c.expected);
  }
  forms::resetFormsForTests();
}

// The collections' edits reach the root's CHANGED through their link back.
TEST(RightSystem, EditsOfTheCollectionsMarkTheRootChanged) {
  struct Edit {
    const char* name;
    std::function<void(cls_RightSystem&)> run;
  };
  const Edit edits[] = {
      {"group created", [](cls_RightSystem& rs) { rs.GROUPS()->CREATE("K1", "New"); }},
      {"group removed", [](cls_RightSystem& rs) { rs.GROUPS()->REMOVE(Variant("G1")); }},
      {"user created", [](cls_RightSystem& rs) { rs.USERS()->CREATE("K1", "neu", "pw"); }},
      {"user removed", [](cls_RightSystem& rs) { rs.USERS()->REMOVE(Variant("U1")); }},
      {"container created", [](cls_RightSystem& rs) { rs.CONTAINERS()->CREATEPATH("A\\B"); }},
      {"container edited and confirmed",
       [](cls_RightSystem& rs) {
         forms::TestDriver d;
         d.whenModal("frm_RSContainerProperties", [](forms::Form&) { forms::TestDriver::keys("%o"); });
         EXPECT_TRUE(rs.CONTAINERS()->ITEM(Variant(1), true)->EDIT());
         EXPECT_TRUE(d.finished()) << d.failures();
       }},
      // Nobody answers the group editor: it takes the abort road.
      {"group edit cancelled", [](cls_RightSystem& rs) { rs.GROUPS()->ITEM(Variant(1), true)->EDIT(); }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    // Each edit gets a system of its own, so that neither the flag nor an entry removed by an
    // earlier edit can influence the next one.
    auto rs = sampleSystem();
    rs->letCHANGED(false);
    e.run(*rs);
    // Holds for the cancelled group edit as well: the root counts as changed even though nobody
    // confirmed anything.
    EXPECT_TRUE(rs->CHANGED());
  }
}

// Copying totals over totals (each INHERIT again) gives the same sets as a copy into a new
// collection, and a set someone still holds is never changed by it.
// Holders' totals may share sets behind the scenes; whatever a caller changes in a set it got from
// one holder's totals (by ID, by position, through the collection companion or the entry list),
// and a set it held from before a computation, reaches no other holder.
TEST(RightSystem, ChangesToHandedOutTotalsReachNoOtherHolder) {
  auto rs = make<cls_RightSystem>();
  rs->RIGHTS()->CREATE("R.A", "r\\", "A", "", ID_RightState_Unset, Variant("a"));
  rs->RIGHTS()->CREATE("R.B", "r\\", "B", "", ID_RightState_Inherit, Variant("b"));
  rs->RIGHTSDEF()->CREATE("R.B", ID_RightState_Set);
  // U1 and U2 hang on G1, U3 hangs on G2, and U4 and U5 are in no group. So several holders end
  // with equal totals, which is where a shared set could give a change away.
  for (const char* u : {"U1", "U2", "U3", "U4", "U5"}) rs->USERS()->add(userWith(u, std::string("acc") + u));
  auto g2 = groupWith("G2", {"U3"});
  // Inherit leaves the decision to G1, so G2 and U3 end with Set for R.A just like G1, although G2
  // has an entry of its own.
  g2->RIGHTS()->CREATE("R.A", ID_RightState_Inherit);
  rs->GROUPS()->add(g2);
  auto g1 = groupWith("G1", {"G2", "U1", "U2"});
  g1->RIGHTS()->CREATE("R.A", ID_RightState_Set);
  rs->GROUPS()->add(g1);
  const std::vector<std::string> holders{"G1", "G2", "U1", "U2", "U3", "U4", "U5"};
  auto totals = [&](const std::string& h) {
    return h[0] == 'G' ? rs->GROUPS()->ITEM(Variant(h), false)->TRIGHTS() : rs->USERS()->ITEM(Variant(h), false)->TRIGHTS();
  };
  struct Way {
    const char* name;
    std::function<Ref<cls_RSRightSet>(const Ref<cls_RSRightSets>&)> get;
  };
  const Way ways[] = {
      {"ITEM by ID", [](const Ref<cls_RSRightSets>& t) { return t->ITEM(Variant("R.A")); }},
      {"ITEM by position", [](const Ref<cls_RSRightSets>& t) { return t->ITEM(Variant(1), true); }},
      {"companion ITEMOBJ",
       [](const Ref<cls_RSRightSets>& t) {
         return std::dynamic_pointer_cast<cls_RSRightSet>(t->DATABASE()->ITEMOBJ(Variant(1), true));
       }},
      {"entry list", [](const Ref<cls_RSRightSets>& t) { return std::static_pointer_cast<cls_RSRightSet>(t->entries()[0]); }},
      {"held from before", nullptr},
  };
  for (const Way& way : ways) {
    for (const std::string& changed : holders) {
      SCOPED_TRACE(std::string(way.name) + " " + changed);
      Ref<cls_RSRightSet> set;
      // A way without a getter stands for a set obtained before a computation. The extra INHERIT
      // makes totals to take it from, and the one below computes them anew while the set is still
      // held.
      if (!way.get) {
        rs->INHERIT();
        set = totals(changed)->ITEM(Variant("R.A"));
      }
      // Needed in each round, because the round before has written 7 and "changed" into one
      // holder's totals.
      rs->INHERIT();
      std::vector<std::string> before;
      for (const std::string& h : holders) before.push_back(totals(h)->DATA()->PACKAGE());
      if (way.get) set = way.get(totals(changed));
      ASSERT_TRUE(set);
      set->STATE = 7;
      set->VALUE = Variant("changed");
      for (size_t i = 0; i < holders.size(); ++i) {
        // With a getter, the changed holder itself must show the 7, since a handed-out set is its
        // real one and not a throwaway copy. For a set held from before, even that holder must be
        // unaffected and is compared like the others.
        if (holders[i] == changed && way.get) {
          EXPECT_EQ(totals(changed)->ITEM(Variant(1), true)->STATE, 7);
        } else {
          EXPECT_EQ(totals(holders[i])->DATA()->PACKAGE(), before[i]) << holders[i];
        }
      }
    }
  }
  // A member computed directly from a group whose set a caller holds gets a copy of it.
  rs->INHERIT();
  auto group = rs->GROUPS()->ITEM(Variant("G1"), false);
  // Has to be held while U1 is computed: the reference is what tells that G1's set cannot simply
  // be taken over.
  auto held = group->TRIGHTS()->ITEM(Variant("R.A"));
  auto u1 = rs->USERS()->ITEM(Variant("U1"), false);
  u1->INHERIT(group);
  // Written after U1's computation, so a U1 that had taken over the same set would now show 7
  // instead of Set.
  held->STATE = 7;
  EXPECT_EQ(u1->TRIGHTS()->ITEM(Variant("R.A"))->STATE, ID_RightState_Set);
}

TEST(RightSystem, CopiesOfRightSetsOverExistingSetsLeaveHeldSetsAlone) {
  auto source = make<cls_RSRightSets>();
  source->DATA()->letID(Variant("SRC"));
  source->CREATE("A", ID_RightState_Set, Variant(int32_t{1}));
  source->CREATE("B", ID_RightState_Inherit, Variant("b"));
  source->CREATE("C", ID_RightState_Unset);
  const std::string expected = source->DATA()->PACKAGE();
  // The source has three sets, so the target starts empty, with fewer, with equally many and with
  // more. The last case shows that surplus sets are dropped.
  for (int before : {0, 1, 3, 5}) {
    SCOPED_TRACE(before);
    auto target = make<cls_RSRightSets>();
    for (int i = 0; i < before; ++i) target->CREATE("OLD" + std::to_string(i), ID_RightState_Unset, Variant(i));
    // Only the targets with three or five sets have a second one to hold. Positions count from 1
    // and the names from 0, so the second set is "OLD1".
    Ref<cls_RSRightSet> held = before > 1 ? target->ITEM(Variant(2), true) : nullptr;
    target->DATA()->COPY(source);
    EXPECT_EQ(target->DATA()->PACKAGE(), expected);
    // Looked up as "b" although the set was created as "B", which shows that finding by ID works
    // after the copy and ignores letter case.
    EXPECT_EQ(target->ITEM(Variant("b"))->VALUE.toString(), "b");
    if (held) {
      // The held set keeps its old ID and the second position now has another object. Writing the
      // new values into the old sets would have turned the held one into "B".
      EXPECT_EQ(held->ID(), "OLD1");
      EXPECT_FALSE(same(held, target->ITEM(Variant(2), true)));
    }
    // Copies share nothing with their source.
    target->ITEM(Variant(1), true)->STATE = ID_RightState_Unset;
    EXPECT_EQ(source->ITEM(Variant("A"))->STATE, ID_RightState_Set);
  }
}

}  // namespace zrv::stavik
