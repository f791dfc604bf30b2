// Installer jobs that need no project: registry and link jobs executing and undoing, the
// descriptions, the stored record with its version stages, the list's own members and its listing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/installer/cls_AIPInstallerJob.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/PathMap.h"
#include "tests/support/Helpers.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// Builds small job lists, executes and undoes their jobs, and reads the effect back from the
// registry or from the host's file system. SetUp maps T: onto a temporary folder, so a path such
// as T:\Menu lands there, and TearDown takes the mapping away again. Jobs come from a list's
// create methods and are fetched by position, counted from 1; the registry tests get theirs
// through regJob. The record tests write a file on T:, either with SAVE or item by item with a
// chosen version, and load it into new objects.
class AIPJobsTest : public ::testing::Test {
 protected:
  void SetUp() override { path::setDrive('T', dir_.path().string()); }
  void TearDown() override { path::clearDrive('T'); }

  // The local list goes out of scope on return, so the caller holds the job alone and not the list
  // it came from.
  static Ref<cls_AIPInstallerJob> regJob(int32_t hive, const std::string& key, const std::string& value) {
    auto list = make<cls_AIPInstallerJobs>();
    list->CREATEREG(hive, key, value);
    return list->ITEM(Variant(1));
  }
  // The OpenKey is a temporary, and its truth value says whether the key could be opened.
  static bool keyExists(int32_t hive, const std::string& key) {
    return mdl_Registry::OpenKey(mdl_Registry::hOpenKeyRead(hive, key)) ? true : false;
  }

  test::ScratchRegistry registry_;
  // TearDown runs before the members are destroyed, so T: is unmapped while the folder still
  // exists.
  test::TempFolder dir_;
};

// What a registry job writes, by the value text: "#" and a number writes a number value, anything
// else a text value.
TEST_F(AIPJobsTest, RegistryJobWritesNumberOrText) {
  // A row uses asNumber when number is true and asText otherwise; the other one is filler. "#abc"
  // is still a number value, 0, because the "#" decides the kind and not what follows it.
  struct Case {
    const char* value;
    bool number;
    int32_t asNumber;
    const char* asText;
  } cases[] = {
      {"#12", true, 12, ""},
      {"#abc", true, 0, ""},
      {"#2.5", true, 2, ""},  // halves go to the even number
      {"#-7", true, -7, ""},
      {"12", false, 0, "12"},
      {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The part behind the last "\" is the value name, so this writes V in the key Test. The rows
    // share that one value, so "12" after "#-7" also shows that a number value is replaced by a
    // text value.
    auto job = regJob(ID_RegKey_User, "Software\\Talvor\\Test\\V", c.value);
    EXPECT_TRUE(job->EXECUTE());
    reg::HKey key = mdl_Registry::hOpenKeyRead(ID_RegKey_User, "Software\\Talvor\\Test");
    ASSERT_NE(key, 0u);
    mdl_Registry::OpenKey hold(key);
    reg::Value v;
    ASSERT_EQ(reg::queryValue(key, "V", v), reg::Success);
    if (c.number) {
      EXPECT_EQ(v.type, reg::TypeDword);
      // The registry keeps the number as an unsigned 32-bit value; the cast brings -7 back.
      EXPECT_EQ(static_cast<int32_t>(reg::dwordOf(v.data)), c.asNumber);
    } else {
      EXPECT_EQ(v.type, reg::TypeSz);
      EXPECT_EQ(reg::textOf(v.data), c.asText);
    }
  }
  // The number does not fit in 32 bits. That is raised as an error and not answered with False.
  EXPECT_EQ(test::errorOf([&] { regJob(ID_RegKey_User, "Software\\Talvor\\Test\\V", "#99999999999")->EXECUTE(); }),
            err::Overflow);
}

// A write the registry refuses is an ordinary False from EXECUTE, with nothing raised.
TEST_F(AIPJobsTest, RegistryJobFailsWhenTheWriteFails) {
  // No hive answers this number.
  EXPECT_FALSE(regJob(12345, "Software\\X\\V", "1")->EXECUTE());
}

// Undo takes back the one value the job wrote, and its key only when nothing is left in it; what
// was there before stays.
TEST_F(AIPJobsTest, RegistryUndoRemovesOnlyWhatTheJobWrote) {
  auto store = mdl_Global::hReg()->STORE();
  auto read = mdl_Global::hReg()->READ();
  // Put there before the jobs run: because of this value the .txt key must outlive the undoing of
  // ext.
  ASSERT_TRUE(store->STRINGVAL(ID_RegKey_Root, ".txt\\PerceivedType", "text"));
  // A final "\" leaves the value name empty, which means the default value of the key.
  auto ext = regJob(ID_RegKey_Root, ".txt\\", "App.Text");
  auto own = regJob(ID_RegKey_Root, "App.Text\\shell\\open\\command\\", "\"x\" %1");
  auto desc = regJob(ID_RegKey_Root, "App.Text\\shell\\open\\", "Open");
  for (auto& j : {ext, desc, own}) EXPECT_TRUE(j->EXECUTE());
  EXPECT_EQ(read->STRINGVAL(ID_RegKey_Root, ".txt\\"), "App.Text");

  // Undone in reverse order, as an installation is taken back.
  for (auto& j : {own, desc, ext}) EXPECT_TRUE(j->UNEXECUTE());
  EXPECT_TRUE(keyExists(ID_RegKey_Root, ".txt"));
  EXPECT_EQ(read->STRINGVAL(ID_RegKey_Root, ".txt\\PerceivedType"), "text");
  // Undoing own removes command, which leaves open with nothing but its default value; undoing
  // desc takes that value and then open as well. This is why the jobs are undone in the reverse of
  // the order they ran in.
  EXPECT_FALSE(keyExists(ID_RegKey_Root, "App.Text\\shell\\open"));
  EXPECT_TRUE(keyExists(ID_RegKey_Root, "App.Text\\shell"));  // never written to: not the jobs' to remove
  EXPECT_FALSE(keyExists(ID_RegKey_Root, "App.Text\\shell\\open\\command"));

  // A key the guard protects is never removed, even when left empty.
  auto guarded = regJob(ID_RegKey_User, "Software\\V", "1");
  EXPECT_TRUE(guarded->EXECUTE());
  EXPECT_TRUE(guarded->UNEXECUTE());
  // Leaving the protected key in place still counts as a successful undo, as the True above shows.
  EXPECT_TRUE(keyExists(ID_RegKey_User, "Software"));

  // Nothing to undo is no failure.
  EXPECT_TRUE(regJob(ID_RegKey_User, "Software\\Nowhere\\V", "1")->UNEXECUTE());
}

TEST_F(AIPJobsTest, LinkJobCreatesAndRemovesItsShortcut) {
  auto list = make<cls_AIPInstallerJobs>();
  list->CREATELINK("T:\\Menu\\Talvor\\", "Viewer", "T:\\App\\viewer.exe", "-q");
  auto job = list->ITEM(Variant(1));
  EXPECT_TRUE(job->EXECUTE());
  // EXECUTE makes the missing folders Menu and Talvor and adds the ending .LNK to the name.
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "Menu" / "Talvor" / "Viewer.LNK"));
  EXPECT_TRUE(job->UNEXECUTE());
  // Undo removes the shortcut and the folder it leaves empty but goes no higher: Menu stays,
  // though the job created that too.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Menu" / "Talvor"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "Menu"));

  // Without the final "\" the shortcut lands in the folder, but undo looks for the folder and the
  // name run together and leaves it.
  list->CREATELINK("T:\\Menu\\Other", "Viewer", "T:\\App\\viewer.exe", "");
  auto odd = list->ITEM(Variant(2));
  EXPECT_TRUE(odd->EXECUTE());
  EXPECT_TRUE(odd->UNEXECUTE());
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "Menu" / "Other" / "Viewer.LNK"));
}

TEST_F(AIPJobsTest, LinkJobFailsWhenNoShortcutCanBeMade) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // job tries to use its name as a folder.
  std::ofstream(dir_.file("blocker")) << "a file where the folder should be";
  auto list = make<cls_AIPInstallerJobs>();
  list->CREATELINK("T:\\blocker\\", "Viewer", "T:\\viewer.exe", "");
  EXPECT_FALSE(list->ITEM(Variant(1))->EXECUTE());
}

TEST_F(AIPJobsTest, DescriptionsAndUnknownKinds) {
  auto list = make<cls_AIPInstallerJobs>();
  list->CreateFile("AIP:\\bin\\tool.dll", "C:\\Prog\\X\\tool.dll");
  list->CREATEREG(ID_RegKey_User, "Software\\A\\B", "1");
  list->CREATELINK("C:\\Menu\\", "Viewer", "C:\\v.exe", "");
  EXPECT_EQ(list->ITEM(Variant(1))->DESCRIPTION(), "Datei tool.dll nach C:\\Prog\\X\\");
  EXPECT_EQ(list->ITEM(Variant(2))->DESCRIPTION(), "Registrierung Software\\A\\B");
  // \xFC is the single-byte code of the German u umlaut. The escape ends there because p is not a
  // hexadecimal digit.
  EXPECT_EQ(list->ITEM(Variant(3))->DESCRIPTION(), "Verkn\xFCpfung C:\\Menu\\Viewer");
  auto other = make<cls_AIPInstallerJob>();
  // No job kind has this number. Description and execution answer empty and False instead of
  // raising an error.
  other->SORT = 7;
  EXPECT_EQ(other->DESCRIPTION(), "");
  EXPECT_FALSE(other->EXECUTE());
  EXPECT_FALSE(other->UNEXECUTE());
  other->SHAREDFILE = true;
  EXPECT_TRUE(other->UNEXECUTE());  // a shared job is never undone, whatever it is
}

TEST_F(AIPJobsTest, SharedFlagCreateAndClear) {
  auto list = make<cls_AIPInstallerJobs>();
  list->CreateFile("a", "b");
  // The list's flag is copied to a job when the job is created; switching it off afterwards does
  // not change job 2.
  list->SHAREDFILE = true;
  list->CREATEREG(ID_RegKey_User, "k", "v");
  list->SHAREDFILE = false;
  list->CREATELINK("d\\", "n", "t", "a");
  EXPECT_FALSE(list->ITEM(Variant(1))->SHAREDFILE);
  EXPECT_TRUE(list->ITEM(Variant(2))->SHAREDFILE);
  EXPECT_FALSE(list->ITEM(Variant(3))->SHAREDFILE);
  EXPECT_EQ(list->ITEM(Variant(2))->PARENT().get(), list.get());
  Ref<cls_AIPInstallerJob> made = list->CREATE(Variant("x"));
  EXPECT_EQ(made->DATA()->ID().toString(), "x");

  list->NEEDREBOOT = true;
  list->REPLACES()->add("C:\\a.dll");
  list->SHAREDFILE = true;
  // CLEAR drops the jobs but keeps the reboot flag, the shared flag and the replaced files, so a
  // list used again starts with the old settings.
  list->CLEAR();
  EXPECT_EQ(list->count(), 0);
  EXPECT_TRUE(list->NEEDREBOOT);
  EXPECT_TRUE(list->SHAREDFILE);
  EXPECT_EQ(list->REPLACES()->count(), 1);
}

// Each field comes back through the stored record; a "1.0" record has no shared flag and loads as
// shared; other versions read nothing.
TEST_F(AIPJobsTest, StoredRecordByVersion) {
  auto list = make<cls_AIPInstallerJobs>();
  Ref<cls_AIPInstallerJob> job = list->CREATE(Variant("id1"));
  job->SORT = ID_JobType_Link;
  job->SOURCEFILE = "s";
  job->DESTFILE = "d";
  job->ARGUMENTS = "a";
  job->KEY = "k";
  job->VALUE = "v";
  job->HKey = ID_RegKey_Machine;
  job->Target = "t";
  job->DIRECTORY = "dir\\";
  const std::string file = "T:\\jobs.rec";
  ASSERT_TRUE(list->SAVE(file));
  auto back = make<cls_AIPInstallerJobs>();
  ASSERT_TRUE(back->LOAD(file));
  ASSERT_EQ(back->count(), 1);
  auto b = back->ITEM(Variant(1));
  EXPECT_EQ(b->DATA()->ID().toString(), "id1");
  EXPECT_EQ(b->SORT, ID_JobType_Link);
  // The fields hold different texts, so two fields swapped between writing and reading would
  // change the joined text.
  EXPECT_EQ(b->SOURCEFILE + b->DESTFILE + b->ARGUMENTS + b->KEY + b->VALUE + b->Target + b->DIRECTORY, "sdakvtdir\\");
  EXPECT_EQ(b->HKey, ID_RegKey_Machine);
  // False here also shows that SAVE writes a record with the shared flag in it, since a "1.0"
  // record would come back as shared.
  EXPECT_FALSE(b->SHAREDFILE);
  EXPECT_EQ(b->PARENT().get(), back.get());

  struct Case {
    const char* version;
    bool read;
    bool shared;
  } cases[] = {{"1.0", true, true}, {"1.1", true, false}, {"1.05", true, true}, {"0.9", false, false}, {"2.0", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    auto f = make<cls_File>();
    f->OPENURL(file, 2, "", true, false);
    // Eleven items in the order the reader takes them, with KEY as the seventh; the shared flag is
    // a twelfth.
    std::vector<Variant> items{Variant(c.version), Variant("j"), Variant(int32_t{1}), Variant("s"), Variant("d"),
                               Variant("a"),       Variant("k"), Variant("v"),          Variant(int32_t{5}),
                               Variant("t"),       Variant("dir")};
    // Versions are compared as text: "1.05" is below "1.1" because its third character 0 comes
    // before 1. That row gets no flag and loads as shared.
    if (std::string(c.version) >= "1.1") items.push_back(Variant(false));
    f->STORE(ParamArray(items.data(), items.size()));
    f->CLOSEURL();
    auto j = make<cls_AIPInstallerJob>();
    // Marks the job so that a version that is not read shows: KEY keeps this text.
    j->KEY = "before";
    auto in = make<cls_File>();
    in->OPENURL(file, 1, "", true, false);
    j->DATA()->READ(in);
    in->CLOSEURL();
    EXPECT_EQ(j->KEY, c.read ? "k" : "before");
    EXPECT_EQ(j->SHAREDFILE, c.shared);
  }
}

TEST_F(AIPJobsTest, CopyPackAndSpawn) {
  auto job = make<cls_AIPInstallerJob>();
  job->DATA()->letID(Variant("x"));
  job->SORT = ID_JobType_RegKey;
  job->KEY = "k";
  job->VALUE = "#5";
  job->HKey = 3;
  // The default is False, so True has to come through the copy and the package to be seen.
  job->SHAREDFILE = true;
  auto copy = make<cls_AIPInstallerJob>();
  copy->DATA()->COPY(job);
  auto unpacked = make<cls_AIPInstallerJob>();
  std::string package = job->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(package);
  for (const auto& j : {copy, unpacked}) {
    EXPECT_EQ(j->DATA()->ID().toString(), "x");
    EXPECT_EQ(j->SORT, ID_JobType_RegKey);
    EXPECT_EQ(j->KEY + j->VALUE, "k#5");
    EXPECT_EQ(j->HKey, 3);
    EXPECT_TRUE(j->SHAREDFILE);
  }
}

TEST_F(AIPJobsTest, TestListingWritesEachKind) {
  auto list = make<cls_AIPInstallerJobs>();
  list->CreateFile("AIP:\\a.dll", "C:\\A\\a.dll");
  list->CREATEREG(ID_RegKey_User, "Software\\X", "1");
  list->CREATELINK("C:\\M\\", "N", "C:\\t.exe", "-a");
  // A kind the listing does not know. It writes no line, which is why the file ends after three
  // lines.
  list->CREATE()->SORT = 9;
  const std::string listing = "T:\\listing.txt";
  // The parentheses around list->TEST in the call below keep gtest's TEST macro away: a
  // function-like macro expands only when "(" follows its name directly.
  cls_AIPInstallerJobs::setTestListing(listing);
  (list->TEST)();
  cls_AIPInstallerJobs::setTestListing("");
  auto in = make<cls_File>();
  in->OPENURL(listing, 1, "", true, false);
  std::string line;
  in->READLINE(line);
  EXPECT_EQ(line, "Copy AIP:\\a.dll -> C:\\A\\a.dll");
  // The hive is listed as a signed 32-bit number: HKEY_CURRENT_USER is 0x80000001, which reads as
  // -2147483647.
  EXPECT_EQ(in->READFNC().toString(), "Reg at -2147483647: Software\\X = 1");
  EXPECT_EQ(in->READFNC().toString(), "Link in C:\\M\\: N -> C:\\t.exe -a");
  EXPECT_TRUE(in->ENDOFFILE());
  in->CLOSEURL();
  // Without a setting the listing is a new file of the user's own temporary folder.
  const std::string fallback = cls_AIPInstallerJobs::testListing();
  EXPECT_NE(fallback, "");
  // Asking for the name already creates the file, so the test has to remove it itself.
  EXPECT_TRUE(std::filesystem::exists(path::toHost(fallback)));
  std::filesystem::remove(path::toHost(fallback));
}

}  // namespace
}  // namespace zrv::stavik
