/*
 * Checks that a class design keeps its values when it is saved, loaded, copied or packed, and that
 * files of older layouts still load. Most tests fill a design with fullDesign, send it through one
 * of these ways and compare the result with expectSameDesign; others write or read a design file
 * item by item to pin its layout. The designer() object is shared state: it holds the open file,
 * its folder and the changed flag, which a successful load or save updates and a cancelled or
 * failed one leaves alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "classlib/data/mdl_package.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "tests/support/DialogUser.h"
#include "tests/tools/designer/DesignerFixture.h"
#include "tests/update/Nginx.h"
#include "tools/designer/cls_Class.h"

namespace zrv::oskaby::test {
namespace {

using DesignTest = DesignerTest;

// A design with every field away from its creation value, and three members.
Ref<cls_Class> fullDesign() {
  auto d = make<cls_Class>();
  d->CLASSNAME = "cls_Order";
  d->PROJECT = "Shop";
  d->FILENAME = "cls_Order.cls";
  d->AUTHOR = "ann";
  d->COPYRIGHT = "(C) 2001 by ann";
  d->BUILD = "2001-02-03";
  d->DESCRIPTION = "An order";
  d->COMPILED = "C:\\out\\cls_Order.cls";
  d->CUSTOM = "' more";
  d->DATABASE_TYPE = "cls_Line";
  // This switch is on in a new design and the others are off, so each is turned the other way
  // here. A field that a round trip loses falls back to its creation value and shows up in the
  // comparison.
  d->DATABASE_ADVANCED = false;
  d->DATABASE_LOCK = true;
  d->DATA_PARENT = true;
  d->DATA_LOADSAVE = true;
  d->DATA_LOCK = true;
  d->DATA_EDITOR = true;
  d->MEMBERS()->DATABASE()->add(member("A"));
  d->MEMBERS()->DATABASE()->add(member("B", "Long"));
  // The third member carries the array flag and is not public, so that the member flags are
  // compared with more than one value.
  auto c = member("C", "cls_Part");
  c->MARRAY = true;
  c->MPUBLIC = false;
  d->MEMBERS()->DATABASE()->add(c);
  return d;
}

void expectSameDesign(cls_Class& a, cls_Class& b) {
  EXPECT_EQ(a.CLASSNAME, b.CLASSNAME);
  EXPECT_EQ(a.PROJECT, b.PROJECT);
  EXPECT_EQ(a.FILENAME, b.FILENAME);
  EXPECT_EQ(a.AUTHOR, b.AUTHOR);
  EXPECT_EQ(a.COPYRIGHT, b.COPYRIGHT);
  EXPECT_EQ(a.BUILD, b.BUILD);
  EXPECT_EQ(a.DESCRIPTION, b.DESCRIPTION);
  EXPECT_EQ(a.COMPILED, b.COMPILED);
  EXPECT_EQ(a.CUSTOM, b.CUSTOM);
  EXPECT_EQ(a.DATABASE_TYPE, b.DATABASE_TYPE);
  EXPECT_EQ(a.DATABASE_ADVANCED, b.DATABASE_ADVANCED);
  EXPECT_EQ(a.DATABASE_LOCK, b.DATABASE_LOCK);
  EXPECT_EQ(a.DATA_PARENT, b.DATA_PARENT);
  EXPECT_EQ(a.DATA_LOADSAVE, b.DATA_LOADSAVE);
  EXPECT_EQ(a.DATA_LOCK, b.DATA_LOCK);
  EXPECT_EQ(a.DATA_EDITOR, b.DATA_EDITOR);
  // ASSERT leaves the function on a different count, since the loop below uses the count of a to
  // index b as well. Items count from 1.
  ASSERT_EQ(a.MEMBERS()->COUNT(), b.MEMBERS()->COUNT());
  for (int32_t i = 1; i <= a.MEMBERS()->COUNT(); ++i) {
    const auto x = a.MEMBERS()->ITEM(Variant(i), true);
    const auto y = b.MEMBERS()->ITEM(Variant(i), true);
    EXPECT_EQ(x->MNAME, y->MNAME);
    EXPECT_EQ(x->MTYPE, y->MTYPE);
    EXPECT_EQ(x->MPUBLIC, y->MPUBLIC);
    EXPECT_EQ(x->MARRAY, y->MARRAY);
  }
}

TEST_F(DesignTest, CreationValuesComeFromTheClockAndTheSettings) {
  auto d = make<cls_Class>();
  EXPECT_EQ(d->CLASSNAME, "cls_NoName");
  EXPECT_EQ(d->FILENAME, "cls_NoName.cls");
  EXPECT_EQ(d->PROJECT, "Project");
  EXPECT_EQ(d->AUTHOR, "Author");
  // The year here and the build day below are expected from the same date, 2026-05-04.
  EXPECT_EQ(d->COPYRIGHT, "(C) 2026 by Author");
  EXPECT_EQ(d->BUILD, "2026-05-04");
  EXPECT_EQ(d->DESCRIPTION, "Data storage class");
  EXPECT_TRUE(d->DATABASE_ADVANCED);
  EXPECT_FALSE(d->DATABASE_LOCK || d->DATA_PARENT || d->DATA_LOADSAVE || d->DATA_LOCK || d->DATA_EDITOR);
  EXPECT_EQ(d->MEMBERS()->COUNT(), 0);
  EXPECT_EQ(d->DATA()->ACTIVEX(), "ZRV_Oskaby.cls_Class");

  reg::HKey key = 0;
  ASSERT_EQ(reg::createKey(reg::CurrentUser, kSettingsKey, key), reg::Success);
  reg::setString(key, "Project", "Shop");
  reg::setString(key, "Author", "ann");
  reg::setString(key, "Copyright", "Ann Ltd.");
  reg::closeKey(key);
  auto set = make<cls_Class>();
  EXPECT_EQ(set->PROJECT, "Shop");
  EXPECT_EQ(set->AUTHOR, "ann");
  EXPECT_EQ(set->COPYRIGHT, "(C) 2026 by Ann Ltd.");
}

TEST_F(DesignTest, FreshDesignFileHoldsTwentyTwoItemsAndReadsBack) {
  const std::string file = folder_.file("fresh.zrv-ctf");
  auto d = make<cls_Class>();
  ASSERT_TRUE(d->SAVE(file));
  const std::vector<Variant> items = readItems(file);
  // One version item, five items for the empty member list with its count last, and the sixteen
  // fields of the design: 1 + 5 + 16 = 22.
  ASSERT_EQ(items.size(), 22u);
  EXPECT_EQ(items[0].toString(), "1.3");
  EXPECT_EQ(items[5].toLong(), 0);  // the member count
  EXPECT_EQ(items[6].toString(), "cls_NoName");
  EXPECT_EQ(items[20].toString(), "");  // CUSTOM before DATA_PARENT
  EXPECT_EQ(items[21].type(), VarType::Boolean);

  auto back = make<cls_Class>();
  // The target is given another name and a member first, so the load has to replace the one and
  // clear the other.
  back->CLASSNAME = "other";
  back->MEMBERS()->DATABASE()->add(member("gone"));
  ASSERT_TRUE(back->LOAD(file));
  expectSameDesign(*back, *d);
}

TEST_F(DesignTest, FullDesignRoundTripsThroughFileCopyAndPackage) {
  auto d = fullDesign();
  // The list has an identifier of its own, which expectSameDesign does not look at; it is checked
  // separately after the load.
  d->MEMBERS()->DATA()->letID(Variant("LIST"));
  const std::string file = folder_.file("full.zrv-ctf");
  ASSERT_TRUE(d->SAVE(file));
  auto loaded = make<cls_Class>();
  // Held from before the load, so that the pointers can be compared: whoever keeps a reference to
  // the list must see the loaded members.
  const Ref<cls_Members> held = loaded->MEMBERS();
  ASSERT_TRUE(loaded->LOAD(file));
  expectSameDesign(*loaded, *d);
  EXPECT_EQ(loaded->MEMBERS().get(), held.get());  // read into the list the design had
  EXPECT_EQ(loaded->MEMBERS()->DATA()->ID().toString(), "LIST");

  // The copy must be deep. The members are different objects, and renaming the first one in the
  // copy to X leaves A in the source.
  auto copy = make<cls_Class>();
  copy->DATA()->COPY(d);
  expectSameDesign(*copy, *d);
  for (int32_t i = 1; i <= 3; ++i)
    EXPECT_NE(copy->MEMBERS()->ITEM(Variant(i), true).get(), d->MEMBERS()->ITEM(Variant(i), true).get());
  copy->MEMBERS()->ITEM(Variant(1), true)->MNAME = "X";
  EXPECT_EQ(d->MEMBERS()->ITEM(Variant(1), true)->MNAME, "A");

  std::string package = d->DATA()->PACKAGE();
  auto unpacked = make<cls_Class>();
  unpacked->DATA()->letPACKAGE(package);
  expectSameDesign(*unpacked, *d);
}

TEST_F(DesignTest, PackageHoldsSeventeenValuesWithTheSwitchesInTheirOwnOrder) {
  auto d = fullDesign();
  // DATA_PARENT on and DATA_EDITOR off make the slots 14 and 15 differ, so a swap of the two would
  // be noticed. The package puts CUSTOM last, whereas the design file has it before DATA_PARENT.
  d->DATA_PARENT = true;
  d->DATA_EDITOR = false;
  d->DATA_LOCK = false;
  const std::string package = d->DATA()->PACKAGE();
  // One slot more than the package holds; the last must stay empty, which shows that there are
  // seventeen values and no more.
  std::vector<Variant> values(18);
  std::vector<Variant> refs;
  // The references point at the elements of values, so that vector must not grow or be moved about
  // from here on.
  for (Variant& v : values) refs.push_back(Variant::ref(v));
  stavik::mdl_package::unpack(package, refs);
  // The member list travels as a package of its own inside the first value.
  EXPECT_EQ(values[0].toString(), d->MEMBERS()->DATA()->PACKAGE());
  EXPECT_EQ(values[1].toString(), "cls_Order");
  EXPECT_EQ(values[8].toString(), "C:\\out\\cls_Order.cls");  // COMPILED
  EXPECT_EQ(values[9].toString(), "cls_Line");
  EXPECT_FALSE(values[10].toBool());  // DATABASE_ADVANCED
  EXPECT_TRUE(values[11].toBool());   // DATABASE_LOCK
  EXPECT_TRUE(values[12].toBool());   // DATA_LOADSAVE
  EXPECT_FALSE(values[13].toBool());  // DATA_LOCK
  EXPECT_TRUE(values[14].toBool());   // DATA_PARENT
  EXPECT_FALSE(values[15].toBool());  // DATA_EDITOR
  EXPECT_EQ(values[16].toString(), "' more");
  EXPECT_TRUE(values[17].isEmpty());
}

// Hand-made files of the older versions: the list record, then the fields that version holds.
std::vector<Variant> olderDesign(const char* version) {
  const std::string v = version;
  // The first six items are the version and the list record with a count of 1; the other five are
  // that one member in its old form.
  std::vector<Variant> items{Variant(version), Variant(), Variant(""), Variant(""), Variant(""), Variant(1),
                             Variant("1.0"), Variant("m"), Variant("Long"), Variant(false), Variant(false)};
  for (const char* text : {"cls_Old", "OldProject", "cls_Old.cls", "bob", "(C) 1999", "1999-01-01", "old"})
    items.emplace_back(text);
  // Version 1.0 lacks this path and the four switches further down. That makes 20 items for 1.0,
  // 25 for 1.1 and, with the custom text, 26 for 1.2.
  if (v != "1.0") items.emplace_back("C:\\old.cls");
  items.emplace_back("cls_Entry");
  items.emplace_back(false);  // DATABASE_ADVANCED
  if (v != "1.0")
    for (int i = 0; i < 4; ++i) items.emplace_back(true);
  if (v == "1.2") items.emplace_back("custom");
  return items;
}

TEST_F(DesignTest, OlderDesignFilesLeaveTheFieldsTheyLackAsTheyWere) {
  for (const char* version : {"1.0", "1.1", "1.2"}) {
    const std::string file = folder_.file(std::string("old") + version + ".zrv-ctf");
    writeItems(file, olderDesign(version));
    auto d = make<cls_Class>();
    // None of these versions stores DATA_PARENT. It is off in a new design, so turning it on
    // beforehand shows whether the load leaves it alone or sets it back.
    d->DATA_PARENT = true;
    ASSERT_TRUE(d->LOAD(file)) << version;
    const std::string v = version;
    EXPECT_EQ(d->CLASSNAME, "cls_Old") << version;
    EXPECT_EQ(d->DESCRIPTION, "old") << version;
    EXPECT_EQ(d->DATABASE_TYPE, "cls_Entry") << version;
    EXPECT_FALSE(d->DATABASE_ADVANCED) << version;
    EXPECT_EQ(d->COMPILED, v == "1.0" ? "" : "C:\\old.cls") << version;
    // The switches stored from 1.1 on are all true in the file, so a 1.0 file is told apart by
    // their still being off.
    EXPECT_EQ(d->DATABASE_LOCK, v != "1.0") << version;
    EXPECT_EQ(d->DATA_EDITOR, v != "1.0") << version;
    EXPECT_EQ(d->CUSTOM, v == "1.2" ? "custom" : "") << version;
    EXPECT_TRUE(d->DATA_PARENT) << version;
    ASSERT_EQ(d->MEMBERS()->COUNT(), 1) << version;
    EXPECT_EQ(d->MEMBERS()->ITEM(Variant(1), true)->MTYPE, "Long") << version;
  }
}

TEST_F(DesignTest, UnknownVersionReadsNothingAndLoadRefusesIt) {
  const std::string file = folder_.file("new.zrv-ctf");
  writeItems(file, {Variant("1.4"), Variant("x")});
  auto d = fullDesign();
  auto in = make<stavik::cls_File>();
  in->OPENURL(file, 1);
  d->DATA()->READ(in);
  // The item after the version is still there to be read, so READ has taken the version and
  // nothing else.
  EXPECT_EQ(in->READFNC().toString(), "x");
  in->CLOSEURL();
  EXPECT_EQ(d->CLASSNAME, "cls_Order");
  EXPECT_EQ(d->MEMBERS()->COUNT(), 3);

  // Sets a state that a load would change, a file name and a raised flag, to see that the refused
  // load touches neither.
  designer().vDesignFile = "C:\\before.zrv-ctf";
  designer().vChanged = true;
  EXPECT_FALSE(d->LOAD(file));
  EXPECT_EQ(d->CLASSNAME, "cls_Order");
  EXPECT_EQ(designer().vDesignFile, "C:\\before.zrv-ctf");
  EXPECT_TRUE(designer().vChanged);
}

TEST_F(DesignTest, LoadOfAMissingFileChangesNothing) {
  auto d = fullDesign();
  designer().vDesignFolder = "C:\\designs\\";
  // A missing file gives false and not an error, in contrast to a save that cannot write.
  EXPECT_FALSE(d->LOAD(folder_.file("none.zrv-ctf")));
  EXPECT_EQ(d->MEMBERS()->COUNT(), 3);
  EXPECT_EQ(designer().vDesignFile, "");
  EXPECT_EQ(designer().vDesignFolder, "C:\\designs\\");
}

TEST_F(DesignTest, LoadFromAnAddressFetchesTheFileFirst) {
  // Declared before the server, so the folder is removed only after the server object is gone.
  zrv::test::TempFolder www;
  ASSERT_TRUE(fullDesign()->SAVE(www.file("order.zrv-ctf")));
  zrv::test::Nginx server(www.path().string());
  ASSERT_TRUE(server.running());
  const std::string address = server.base() + "/order.zrv-ctf";
  auto d = make<cls_Class>();
  ASSERT_TRUE(d->LOAD(address));
  expectSameDesign(*d, *fullDesign());
  // The open file is the address itself, not the place the fetched copy was read from.
  EXPECT_EQ(designer().vDesignFile, address);
  EXPECT_FALSE(designer().vChanged);
  // An address the server does not know reads nothing and changes nothing.
  designer().vChanged = true;
  auto other = make<cls_Class>();
  EXPECT_FALSE(other->LOAD(server.base() + "/none.zrv-ctf"));
  EXPECT_EQ(other->CLASSNAME, "cls_NoName");
  EXPECT_EQ(designer().vDesignFile, address);
  EXPECT_TRUE(designer().vChanged);
}

// The program's file questions are the dialog front's file dialog.
TEST_F(DesignTest, WithoutAnAskerTheDialogFrontAsks) {
  namespace user = zrv::test::DialogUser;
  // Clears what earlier tests have shown, since the counts of 1 and 2 below rely on starting from
  // zero. No askFile is set in this test, so the question goes to the dialog.
  user::reset();
  const std::string file = path::toWindows(folder_.file("asked.zrv-ctf"));
  user::chooseFile(file);
  auto d = fullDesign();
  EXPECT_TRUE(d->SAVE());
  ASSERT_EQ(user::shown().size(), 1u);
  EXPECT_EQ(user::shown()[0].name, "frm_DialogFile");
  EXPECT_EQ(user::shown()[0].block->DIALOG()->TITLE, "Klassenvorlage speichern");
  EXPECT_EQ(designer().vDesignFile, file);
  // Cancelled: nothing read, nothing changed.
  user::chooseFile("");
  auto other = make<cls_Class>();
  EXPECT_FALSE(other->LOAD());
  ASSERT_EQ(user::shown().size(), 2u);
  EXPECT_EQ(user::shown()[1].block->DIALOG()->TITLE, "Klassenvorlage laden");
  EXPECT_EQ(other->CLASSNAME, "cls_NoName");
  user::chooseFile(file);
  EXPECT_TRUE(other->LOAD());
  EXPECT_EQ(other->CLASSNAME, "cls_Order");
  user::reset();
}

TEST_F(DesignTest, FileQuestionsAndTheOpenFileState) {
  std::vector<FileQuestion> asked;
  std::string answer;
  // With askFile set, the question goes here instead of to a dialog. The answer is captured by
  // reference, so the test changes the next reply by assigning to it; while it is empty, each
  // question counts as cancelled.
  designer().askFile = [&](const FileQuestion& q) {
    asked.push_back(q);
    return answer;
  };
  auto d = fullDesign();

  // Cancelled: nothing changes.
  designer().vChanged = true;
  EXPECT_FALSE(d->SAVE());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].save);
  EXPECT_EQ(asked[0].file, "cls_Order.zrv-ctf");  // no file and no folder yet: the bare name
  EXPECT_EQ(asked[0].title, "Klassenvorlage speichern");
  EXPECT_EQ(asked[0].filter, "Klassenvorlage|*.zrv-ctf");
  EXPECT_EQ(asked[0].defaultExt, ".zrv-ctf");
  EXPECT_FALSE(asked[0].overwriteWarning);
  EXPECT_TRUE(designer().vChanged);
  EXPECT_EQ(designer().vDesignFile, "");

  answer = folder_.file("order.zrv-ctf");
  EXPECT_TRUE(d->SAVE());
  EXPECT_EQ(designer().vDesignFile, answer);
  // The folder is cut from the chosen path and keeps its closing slash, so that a file name can be
  // put straight after it.
  EXPECT_EQ(designer().vDesignFolder, folder_.path().string() + "/");
  EXPECT_FALSE(designer().vChanged);

  // The next question proposes the open file.
  EXPECT_TRUE(d->SAVE());
  EXPECT_EQ(asked.back().file, answer);

  auto loaded = make<cls_Class>();
  // With no open file, the load question falls back to the folder remembered from the save and
  // proposes the pattern *.zrv-ctf in it.
  designer().vDesignFile = "";
  designer().vChanged = true;
  EXPECT_TRUE(loaded->LOAD());
  EXPECT_FALSE(asked.back().save);
  EXPECT_EQ(asked.back().file, folder_.path().string() + "/*.zrv-ctf");
  EXPECT_EQ(asked.back().title, "Klassenvorlage laden");
  EXPECT_EQ(loaded->CLASSNAME, "cls_Order");
  EXPECT_EQ(designer().vDesignFile, answer);
  EXPECT_FALSE(designer().vChanged);

  // A given file asks nothing.
  const size_t questions = asked.size();
  EXPECT_TRUE(loaded->SAVE(folder_.file("given.zrv-ctf")));
  EXPECT_EQ(asked.size(), questions);
}

TEST_F(DesignTest, OpenDesignIsMadeOnFirstUseWithTheCreationValues) {
  // The member is read directly here, because calling design() would already create the object.
  // The second call must return the same one, or edits made through the first would be lost.
  EXPECT_FALSE(designer().vDesign);
  const Ref<cls_Class> open = designer().design();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->CLASSNAME, "cls_NoName");
  EXPECT_EQ(designer().design().get(), open.get());
  EXPECT_EQ(designer().vDesignFile, "");
  EXPECT_FALSE(designer().vChanged);
  EXPECT_EQ(designer().vDesignFolder, "");
}

TEST_F(DesignTest, SaveThatCannotWriteRaisesAndKeepsTheState) {
  auto d = make<cls_Class>();
  designer().vDesignFile = "C:\\kept.zrv-ctf";
  // Unlike a cancelled question, which returns false, a failed write raises. The open file still
  // names the old design, so it must not be set before the writing has succeeded.
  EXPECT_THROW(d->SAVE(folder_.file("no-such-folder/x.zrv-ctf")), Error);
  EXPECT_EQ(designer().vDesignFile, "C:\\kept.zrv-ctf");
}

TEST_F(DesignTest, SavingAnOlderFileRewritesItInTheNewLayout) {
  const std::string file = folder_.file("old.zrv-ctf");
  writeItems(file, olderDesign("1.0"));
  auto d = make<cls_Class>();
  ASSERT_TRUE(d->LOAD(file));
  ASSERT_TRUE(d->SAVE(file));
  const std::vector<Variant> items = readItems(file);
  EXPECT_EQ(items[0].toString(), "1.3");
  // The 20 items of the 1.0 file become 30: the design's 22 and eight for the member, whose old
  // record had five.
  EXPECT_EQ(items.size(), 22u + 8);  // one member record
}

}  // namespace
}  // namespace zrv::oskaby::test
