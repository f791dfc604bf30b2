// The folder synchronisation: its options and snapshot, and whole runs on real temporary trees
// through the dialog library's progress and confirmation windows, steered as the user would.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "classlib/core/Services.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/system/FileSync.h"
#include "classlib/system/cls_FileSyncBase.h"
#include "classlib/system/cls_FileSyncOpt.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/DialogUser.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/SyncWindowWatch.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

// The lists follow the order in which a run met the entries, and directory listings promise no
// order. Sorting a copy makes them comparable and leaves the collection as it was.
std::vector<std::string> syncSorted(const Ref<cls_Collection>& list) {
  std::vector<std::string> v = list->items();
  std::sort(v.begin(), v.end());
  return v;
}

// ---- options and snapshot ----

TEST(FileSyncData, NewObjectsAreEmptyAndCreatableByName) {
  auto opt = make<cls_FileSyncOpt>();
  // Counts cannot be negative, so a sum of zero means that each list is empty.
  EXPECT_EQ(opt->EXCLUDEPATHES()->count() + opt->EXCLUDEFILES()->count() + opt->EXCLUDEPATTERN()->count() +
                opt->EXCLUDEPOSTFIX()->count(),
            0);
  EXPECT_EQ(opt->SYNCMODE(), ID_FileSync_Skip);
  EXPECT_FALSE(opt->SHOWERRORS() || opt->SHOWCHANGES() || opt->SHOWCOMPLEXDIALOG() || opt->SHOWSUCCESS());
  EXPECT_EQ(opt->DATA()->ACTIVEX(), "ZRV_Stavik.cls_FileSyncOpt");
  auto base = make<cls_FileSyncBase>();
  EXPECT_EQ(base->FILES()->count() + base->FOLDERS()->count(), 0);
  // Zero is the date of a snapshot that no run has filled yet. A completed first run is recognised
  // below by a value other than zero.
  EXPECT_EQ(base->SYNCDATE().serial, 0.0);
  EXPECT_EQ(base->DATA()->ACTIVEX(), "ZRV_Stavik.cls_FileSyncBase");
  EXPECT_EQ(mdl_ObjectServer::hCreateObject("ZRV_Stavik.cls_FileSyncOpt")->typeName(), "cls_FileSyncOpt");
  EXPECT_EQ(mdl_ObjectServer::hCreateObject("ZRV_Stavik.cls_FileSyncBase")->typeName(), "cls_FileSyncBase");
}

// Gives each list an entry and sets two of the four flags, so a value dropped or put in the wrong
// place is likely to show. Each call builds a new, equal object, which lets a test compare an
// altered one with a fresh one.
Ref<cls_FileSyncOpt> syncFilledOptions() {
  auto opt = make<cls_FileSyncOpt>();
  opt->DATA()->letID(Variant(int32_t{42}));
  opt->EXCLUDEPATHES()->add("\\Temp\\");
  opt->EXCLUDEFILES()->add("\\Sub\\Name.ext");
  opt->EXCLUDEPATTERN()->add("*.tmp");
  opt->EXCLUDEPOSTFIX()->add("bak");
  opt->EXCLUDEPOSTFIX()->add("old");
  opt->letSYNCMODE(ID_FileSync_ForceRemote);
  opt->letSHOWCHANGES(true);
  opt->letSHOWSUCCESS(true);
  return opt;
}

// Lists are compared in their order. The identifier is left out because it changes type on the way
// through a package; tests that care check it themselves.
void syncExpectSameOptions(const Ref<cls_FileSyncOpt>& a, const Ref<cls_FileSyncOpt>& b) {
  EXPECT_EQ(a->EXCLUDEPATHES()->items(), b->EXCLUDEPATHES()->items());
  EXPECT_EQ(a->EXCLUDEFILES()->items(), b->EXCLUDEFILES()->items());
  EXPECT_EQ(a->EXCLUDEPATTERN()->items(), b->EXCLUDEPATTERN()->items());
  EXPECT_EQ(a->EXCLUDEPOSTFIX()->items(), b->EXCLUDEPOSTFIX()->items());
  EXPECT_EQ(a->SYNCMODE(), b->SYNCMODE());
  EXPECT_EQ(a->SHOWCHANGES(), b->SHOWCHANGES());
  EXPECT_EQ(a->SHOWCOMPLEXDIALOG(), b->SHOWCOMPLEXDIALOG());
  EXPECT_EQ(a->SHOWSUCCESS(), b->SHOWSUCCESS());
  EXPECT_EQ(a->SHOWERRORS(), b->SHOWERRORS());
}

TEST(FileSyncData, RecordHoldsThePlainValuesBeforeTheListsAndReadsBack) {
  auto opt = syncFilledOptions();
  auto stream = std::make_shared<test::MemoryStream>();
  opt->DATA()->STORE(stream);
  // Seven plain values and four lists make eleven. The assertion stops the test before the indexed
  // reads below.
  ASSERT_GE(stream->items.size(), 11u);
  EXPECT_EQ(stream->items[0].toString(), "1.0");
  EXPECT_EQ(stream->items[1].toLong(), 42);
  EXPECT_EQ(stream->items[2].type(), VarType::Long);
  EXPECT_EQ(stream->items[2].toLong(), ID_FileSync_ForceRemote);
  for (size_t i = 3; i <= 6; ++i) EXPECT_EQ(stream->items[i].type(), VarType::Boolean) << i;
  EXPECT_EQ(stream->items[3].toBool(), true);   // SHOWCHANGES
  EXPECT_EQ(stream->items[5].toBool(), true);   // SHOWSUCCESS
  EXPECT_EQ(stream->items[6].toBool(), false);  // SHOWERRORS
  // One value per STORE call for the plain values.
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(stream->calls[i], 1u);
  // Writing leaves the position at the end, so reading has to start over.
  stream->rewind();
  auto back = make<cls_FileSyncOpt>();
  back->DATA()->READ(stream);
  syncExpectSameOptions(opt, back);
  EXPECT_EQ(back->DATA()->ID().toLong(), 42);

  test::TempFolder dir;
  const std::string file = path::toWindows(dir.file("options.dat"));
  ASSERT_TRUE(opt->SAVE(file, "secret"));
  // A wrong password reads a version text that is not "1.0": nothing is taken over.
  auto loaded = make<cls_FileSyncOpt>();
  // The result is not looked at here. What counts is that the object still equals a new one.
  loaded->LOAD(file, "wrong password");
  syncExpectSameOptions(make<cls_FileSyncOpt>(), loaded);
  // A fresh object, so the values compared afterwards can come only from this load.
  loaded = make<cls_FileSyncOpt>();
  ASSERT_TRUE(loaded->LOAD(file, "secret"));
  syncExpectSameOptions(opt, loaded);
  EXPECT_FALSE(make<cls_FileSyncOpt>()->LOAD(path::toWindows(dir.file("missing.dat"))));
  EXPECT_FALSE(make<cls_FileSyncBase>()->LOAD(path::toWindows(dir.file("missing.dat"))));
}

TEST(FileSyncData, SnapshotSavesLoadsPacksAndCopies) {
  auto base = make<cls_FileSyncBase>();
  base->DATA()->letID(Variant(int32_t{7}));
  base->FILES()->add("\\A.txt");
  base->FILES()->add("\\Sub\\B.txt");
  base->FOLDERS()->add("\\Sub\\");
  // Half a day is exact in a double, so the date can be compared for equality after saving,
  // packing and copying.
  base->letSYNCDATE(Date{46000.5});
  test::TempFolder dir;
  const std::string file = path::toWindows(dir.file("base.dat"));
  ASSERT_TRUE(base->SAVE(file));
  auto loaded = make<cls_FileSyncBase>();
  ASSERT_TRUE(loaded->LOAD(file));
  EXPECT_EQ(loaded->FILES()->items(), base->FILES()->items());
  EXPECT_EQ(loaded->FOLDERS()->items(), base->FOLDERS()->items());
  EXPECT_EQ(loaded->SYNCDATE().serial, 46000.5);

  // The package is a single string carrying the identifier, both lists and the date. Unlike the
  // file, it needs no path or password.
  std::string package = base->DATA()->PACKAGE();
  auto unpacked = make<cls_FileSyncBase>();
  unpacked->DATA()->letPACKAGE(package);
  EXPECT_EQ(unpacked->DATA()->ID().type(), VarType::String);  // the identifier comes back as text
  EXPECT_EQ(unpacked->DATA()->ID().toString(), "7");
  EXPECT_EQ(unpacked->FILES()->items(), base->FILES()->items());
  EXPECT_EQ(unpacked->FOLDERS()->items(), base->FOLDERS()->items());
  EXPECT_EQ(unpacked->SYNCDATE().serial, 46000.5);

  auto copy = make<cls_FileSyncBase>();
  copy->DATA()->COPY(base);
  EXPECT_EQ(copy->FILES()->items(), base->FILES()->items());
  // The copy owns its lists: an entry added to one object later does not appear in the other.
  EXPECT_FALSE(same(copy->FILES(), base->FILES()));
  EXPECT_EQ(copy->SYNCDATE().serial, 46000.5);
}

TEST(FileSyncData, OptionsPackTenValuesInOrderAndCopy) {
  auto opt = syncFilledOptions();
  std::string package = opt->DATA()->PACKAGE();
  auto back = make<cls_FileSyncOpt>();
  back->DATA()->letPACKAGE(package);
  syncExpectSameOptions(opt, back);
  // The identifier went in as the number 42 and comes back as text, as with the snapshot.
  EXPECT_EQ(back->DATA()->ID().toString(), "42");
  auto copy = make<cls_FileSyncOpt>();
  copy->DATA()->COPY(opt);
  syncExpectSameOptions(opt, copy);
  // Equal content but separate lists, so changing the copy's exclusions leaves the original's
  // alone.
  EXPECT_FALSE(same(copy->EXCLUDEPOSTFIX(), opt->EXCLUDEPOSTFIX()));
}

TEST(FileSyncData, UnknownVersionLeavesEverythingAsItWas) {
  for (const char* version : {"1.1", "2.0", ""}) {
    auto stream = std::make_shared<test::MemoryStream>();
    // Values follow the version text so that a reader which went on regardless would have
    // something to take over.
    Variant items[] = {Variant(version), Variant("id"), Variant(int32_t{3})};
    stream->STORE(items);
    stream->rewind();
    // Reading into a filled object shows both kinds of damage: values overwritten from the stream
    // and values reset to their defaults.
    auto opt = syncFilledOptions();
    opt->DATA()->READ(stream);
    syncExpectSameOptions(syncFilledOptions(), opt);
    EXPECT_EQ(stream->pos, 1u) << version;  // nothing after the version text is consumed
    // The same stream serves the second reader, which must meet the version text first as well.
    stream->rewind();
    auto base = make<cls_FileSyncBase>();
    base->FILES()->add("\\kept.txt");
    base->DATA()->READ(stream);
    EXPECT_EQ(base->FILES()->items(), std::vector<std::string>{"\\kept.txt"});
  }
}

// ---- runs ----

class FileSyncRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shown forms and queued answers are kept statically and would otherwise reach into the next
    // test.
    zrv::test::DialogUser::reset();
    // The watch has to be in place before a run opens its progress window. It later supplies the
    // task numbers, the bar's state and the error rows.
    watch_ = std::make_unique<zrv::test::SyncWindowWatch>();
    fs::create_directories(left());
    fs::create_directories(right());
  }
  void TearDown() override {
    watch_.reset();
    zrv::test::DialogUser::reset();
  }

  fs::path left() const { return dir_.path() / "left"; }
  fs::path right() const { return dir_.path() / "right"; }
  // The folder form ends in a backslash, so a test can append a file name directly to get the full
  // path a message shows.
  std::string leftW() const { return path::folderForm(path::toWindows(left().string())); }
  std::string rightW() const { return path::folderForm(path::toWindows(right().string())); }

  // A file with its content and last-write time (seconds after a fixed moment).
  static void put(const fs::path& file, const std::string& content, int64_t age = 0) {
    // Missing parent folders are created too. The mode test relies on this after removing both
    // trees.
    fs::create_directories(file.parent_path());
    // The stream must be closed before the time is set. Text flushed afterwards would move the
    // last-write time to now and undo the given age.
    std::ofstream(file, std::ios::binary) << content;
    const time_t t = 1700000000 + static_cast<time_t>(age);
    const utimbuf times{t, t};
    ::utime(file.c_str(), &times);
  }
  // A file that cannot be opened reads as empty text, so tests that expect a missing file ask for
  // its existence instead.
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every relative name below a folder ("a.txt", "sub/", "sub/b.txt"), without following links.
  static std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> names;
    // By default the iterator does not descend into links to folders, so such a link appears as
    // one name.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      const std::string rel = fs::relative(it->path(), root).generic_string();
      // is_directory follows a link, hence the extra question: a link to a folder is listed
      // without the slash that marks real folders.
      names.insert(it->is_directory() && !it->is_symlink() ? rel + "/" : rel);
    }
    return names;
  }

  // Snapshot and options live as long as the test, so a second call sees what the first recorded.
  // That is how the tests play several runs in a row.
  bool sync() { return mdl_Global::hFile()->SYNC(leftW(), rightW(), base_, opt_); }
  // What the dialog front showed: the long texts, the error messages (critical sign) and the
  // notices, each with the title and text its form received.
  struct Shown {
    std::string kind, title, text;
  };
  // The messages come in order, the long texts after them.
  static std::vector<Shown> shownMessages() {
    std::vector<Shown> out;
    for (const auto& form : zrv::test::DialogUser::shown()) {
      if (form.name != "frm_DialogMessage") continue;
      const auto& block = form.block;
      // The form name is the same for errors and notices. The word "Critical" in the dialog's
      // parameter tells them apart.
      const std::string kind = block->DIALOG()->PARAMETER.find("Critical") != std::string::npos ? "ERRMSG" : "DONE";
      out.push_back({kind, block->DIALOG()->TITLE, block->TEXT()->TEXT});
    }
    // A second pass puts long texts at the end whatever the order of display, so with an error
    // list shown, the last element is the list and the one before it the closing notice.
    for (const auto& form : zrv::test::DialogUser::shown()) {
      if (form.name == "frm_DialogText")
        out.push_back({"TEXT", form.block->DIALOG()->TITLE, form.block->TEXT()->TEXT});
    }
    return out;
  }
  std::vector<std::string> errorRows() const { return watch_->errorRows(); }
  const zrv::test::SyncWindowWatch::Run& window() const { return watch_->last(); }
  static int confirmShown() {
    int n = 0;
    for (const auto& form : zrv::test::DialogUser::shown()) n += form.name == "frm_DialogFileSyncConfirm" ? 1 : 0;
    return n;
  }
  // The user's part in the confirmation window: the rows of those entries ("CODE|text")
  // unchecked, then OK and Yes to the question.
  static void confirmWith(std::set<std::string> pUnchecked) {
    // Answers are used up in the order the windows open. The progress window comes first and takes
    // an empty answer; without it, the next answer would go to the wrong form.
    zrv::test::DialogUser::answer([](forms::Form&, cls_Connect&) {});  // the progress window
    // The set is captured by value because the answer runs during a later sync, when this function
    // has long returned.
    zrv::test::DialogUser::answer([pUnchecked](forms::Form& f, cls_Connect&) {
      auto& list = f.control<forms::ListView>("lst_Actions");
      const auto items = list.ListItemsObject();
      for (int32_t i = 1; i <= items->Count(); ++i) {
        const auto item = items->Item(Variant(i));
        // The row's key starts with the action code, up to the first bar, and the entry's text is
        // in the first sub-item. Code "UP" and text "\new.txt" give "UP|\new.txt", the form in
        // which a test names a row.
        const std::string code = item->Key().substr(0, item->Key().find('|'));
        if (pUnchecked.count(code + "|" + item->SubItems(1))) item->setChecked(false);
      }
      // The keys go to the form that has the focus, so it is set before Alt+O is sent.
      f.SetFocus();
      forms::TestDriver::keys("%o");
    });
    // Queued for the question that follows OK. It must be in place before the run, as the run does
    // not return in between.
    zrv::test::DialogUser::choose(6);
  }
  // Joins the last element as "KIND title: text". It is empty if nothing was shown, so a
  // comparison fails plainly instead of reading past the end.
  static std::string lastMessage() {
    const auto shown = shownMessages();
    return shown.empty() ? std::string() : shown.back().kind + " " + shown.back().title + ": " + shown.back().text;
  }

  // Declared first and so destroyed last: the folders exist for as long as the members below do.
  test::TempFolder dir_;
  std::unique_ptr<zrv::test::SyncWindowWatch> watch_;
  // Each test starts with an empty snapshot, which makes its first run one without known
  // deletions.
  Ref<cls_FileSyncBase> base_ = make<cls_FileSyncBase>();
  Ref<cls_FileSyncOpt> opt_ = make<cls_FileSyncOpt>();
};

TEST_F(FileSyncRun, FirstRunCopiesBothWaysAndRecordsTheFirstFolder) {
  put(left() / "a.txt", "A");
  put(left() / "sub" / "b.txt", "B");
  put(right() / "c.txt", "C");
  fs::create_directories(right() / "empty");
  ASSERT_TRUE(sync());
  // Nothing is in the snapshot yet, so an entry on one side is taken as new and copied, not as
  // deleted on the other.
  const std::set<std::string> all{"a.txt", "c.txt", "empty/", "sub/", "sub/b.txt"};
  EXPECT_EQ(tree(left()), all);
  EXPECT_EQ(tree(right()), all);
  EXPECT_EQ(read(right() / "sub" / "b.txt"), "B");
  // Copies keep the source's last-write time, so the next run finds nothing to do.
  EXPECT_EQ(fs::last_write_time(right() / "a.txt"), fs::last_write_time(left() / "a.txt"));
  // Snapshot names are relative to the folder and begin with a backslash; folder names end in one
  // as well.
  EXPECT_EQ(syncSorted(base_->FILES()), (std::vector<std::string>{"\\a.txt", "\\c.txt", "\\sub\\b.txt"}));
  EXPECT_EQ(syncSorted(base_->FOLDERS()), (std::vector<std::string>{"\\empty\\", "\\sub\\"}));
  // The run stamps the snapshot when it completes, where a new one has zero.
  EXPECT_NE(base_->SYNCDATE().serial, 0.0);
  EXPECT_EQ(lastMessage(), "DONE " + cls_Dialog::localDefault("Fertig", "Done") + ": Synchronisation fehlerfrei abgeschlossen");
  EXPECT_EQ(window().tasks, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  // The sub-progress bar ends full: the last listing of task 6 reached its end.
  EXPECT_TRUE(window().subVisible);
  EXPECT_EQ(window().subCur, window().subMax);
  EXPECT_EQ(window().subMax, 5);  // three files and two folders

  // Already in sync: task 6 at once, the notice, the snapshot untouched.
  base_->letSYNCDATE(Date{1.0});
  ASSERT_TRUE(sync());
  // Task 5, the copying, is left out because the plan is empty.
  EXPECT_EQ(window().tasks, (std::vector<int32_t>{1, 2, 3, 4, 6}));
  EXPECT_EQ(shownMessages().back().title, "Fertig");
  // The date set before the run serves as a marker: an update would have replaced the 1.0.
  EXPECT_EQ(base_->SYNCDATE().serial, 1.0);
}

TEST_F(FileSyncRun, DeletionsTravelThroughTheSnapshotAndNewerCopiesWin) {
  put(left() / "gone.txt", "1");
  put(left() / "both.txt", "old", 0);
  put(left() / "dir" / "x.txt", "x");
  // The first run puts the three files and the folder into the snapshot, without which the changes
  // below would look like new entries.
  ASSERT_TRUE(sync());
  // Deleted on the first side, changed on the second: the snapshot says deleted.
  fs::remove(left() / "gone.txt");
  // The changed copy is later by 50 seconds and still goes: a known name missing on one side
  // counts as deleted, and times are not compared.
  put(right() / "gone.txt", "changed", 50);
  // Changed on both sides: the later write wins, no conflict.
  put(left() / "both.txt", "left", 10);
  // Written at 20 against 10 on the first side, so "right" replaces "left".
  put(right() / "both.txt", "right", 20);
  // A folder emptied and removed on the second side goes on the first.
  fs::remove_all(right() / "dir");
  ASSERT_TRUE(sync());
  EXPECT_FALSE(fs::exists(right() / "gone.txt"));
  EXPECT_FALSE(fs::exists(left() / "dir"));
  EXPECT_EQ(read(left() / "both.txt"), "right");
  EXPECT_EQ(tree(left()), tree(right()));
}

// The mode table: for each situation and mode, what both folders hold afterwards.
TEST_F(FileSyncRun, ModesFollowTheTable) {
  struct Case {
    int32_t mode;
    std::set<std::string> left, right;
  };
  // The first two modes give the same outcome here: each side receives what it lacks. A forced
  // mode makes one side a mirror of the other, so ForceLocal removes r.txt and ronly, and
  // ForceRemote removes l.txt, lonly and known.txt.
  const Case cases[] = {
      {ID_FileSync_Skip, {"both.txt", "l.txt", "lonly/", "r.txt", "ronly/", "known.txt"},
       {"both.txt", "l.txt", "lonly/", "r.txt", "ronly/", "known.txt"}},
      {ID_FileSync_PreferRemote, {"both.txt", "l.txt", "lonly/", "r.txt", "ronly/", "known.txt"},
       {"both.txt", "l.txt", "lonly/", "r.txt", "ronly/", "known.txt"}},
      {ID_FileSync_ForceLocal, {"both.txt", "l.txt", "lonly/", "known.txt"}, {"both.txt", "l.txt", "lonly/", "known.txt"}},
      {ID_FileSync_ForceRemote, {"both.txt", "r.txt", "ronly/"}, {"both.txt", "r.txt", "ronly/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each mode starts from the same trees. What the case before copied or deleted would otherwise
    // decide the result.
    fs::remove_all(left());
    fs::remove_all(right());
    put(left() / "both.txt", "L", 100);  // the first side's copy is newer
    put(right() / "both.txt", "R", 0);
    put(left() / "l.txt", "l");
    put(right() / "r.txt", "r");
    put(left() / "known.txt", "k");
    fs::create_directories(left() / "lonly");
    fs::create_directories(right() / "ronly");
    // A snapshot kept from the previous case would turn one-sided entries into deletions, so each
    // mode gets an empty one.
    base_ = make<cls_FileSyncBase>();
    opt_->letSYNCMODE(c.mode);
    ASSERT_TRUE(sync());
    std::set<std::string> expectLeft = c.left, expectRight = c.right;
    // The first side's copy is 100 seconds newer and wins in three modes. ForceRemote ignores the
    // times and overwrites it with the older copy.
    if (c.mode != ID_FileSync_ForceRemote) {
      EXPECT_EQ(read(right() / "both.txt"), "L");
    } else {
      EXPECT_EQ(read(left() / "both.txt"), "R");
    }
    EXPECT_EQ(tree(left()), expectLeft);
    EXPECT_EQ(tree(right()), expectRight);
  }
}

TEST_F(FileSyncRun, TwoWayRunDeletesWhatTheSnapshotKnowsOnlyOneSideLacks) {
  put(left() / "l.txt", "l");
  put(right() / "r.txt", "r");
  fs::create_directories(left() / "lonly");
  fs::create_directories(right() / "ronly");
  // The entries are written into the snapshot by hand, as if an earlier run had seen them on both
  // sides. Each is now missing on one side, so the run removes the remaining copy instead of
  // restoring it.
  base_->FILES()->add("\\l.txt");
  base_->FILES()->add("\\R.TXT");  // case ignored
  base_->FOLDERS()->add("\\lonly\\");
  base_->FOLDERS()->add("\\ronly\\");
  ASSERT_TRUE(sync());
  EXPECT_EQ(tree(left()), std::set<std::string>{});
  EXPECT_EQ(tree(right()), std::set<std::string>{});
}

TEST_F(FileSyncRun, ForcedModesWithEqualTimesCopyNothing) {
  for (int32_t mode : {ID_FileSync_ForceLocal, ID_FileSync_ForceRemote}) {
    // The contents differ but the times agree. The run decides by time, so even a forced mode sees
    // nothing to copy.
    put(left() / "same.txt", "left", 5);
    put(right() / "same.txt", "right", 5);
    opt_->letSYNCMODE(mode);
    ASSERT_TRUE(sync());
    EXPECT_EQ(read(left() / "same.txt"), "left");
    EXPECT_EQ(read(right() / "same.txt"), "right");
  }
}

TEST_F(FileSyncRun, NamesEqualButForCaseAreOneEntryAndKeepTheTargetsSpelling) {
  // Folder and file each differ in case between the sides. Compared exactly, they would lead to a
  // second folder and a second file on the right.
  put(left() / "Docs" / "Read.ME", "new", 100);
  put(right() / "docs" / "READ.me", "old", 0);
  put(left() / "Docs" / "Added.txt", "added");
  ASSERT_TRUE(sync());
  // Existing names keep their spelling, while Added.txt is new there and brings its own, inside
  // the folder already called "docs".
  EXPECT_EQ(tree(right()), (std::set<std::string>{"docs/", "docs/Added.txt", "docs/READ.me"}));
  EXPECT_EQ(read(right() / "docs" / "READ.me"), "new");
  EXPECT_EQ(tree(left()), (std::set<std::string>{"Docs/", "Docs/Added.txt", "Docs/Read.ME"}));

  // Newer on the second side: copied back under the first side's spelling.
  put(right() / "docs" / "READ.me", "newer", 200);
  ASSERT_TRUE(sync());
  EXPECT_EQ(read(left() / "Docs" / "Read.ME"), "newer");
  EXPECT_EQ(tree(left()), (std::set<std::string>{"Docs/", "Docs/Added.txt", "Docs/Read.ME"}));
}

TEST_F(FileSyncRun, TwoNamesEqualButForCaseInOneFolderAreReportedAndLeftAlone) {
  // Two files on the left compete for the one name on the right. Either choice would lose the
  // other's content, so the remote text must stay although both are newer.
  put(left() / "note.txt", "lower", 100);
  put(left() / "NOTE.txt", "upper", 100);
  put(right() / "Note.txt", "remote", 0);
  fs::create_directories(left() / "Box" / "in");
  fs::create_directories(left() / "BOX");
  put(left() / "Box" / "in" / "f.txt", "f");
  put(left() / "fine.txt", "fine");
  // The run still succeeds: skipped entries become error rows, and fine.txt is copied as usual.
  ASSERT_TRUE(sync());
  EXPECT_EQ(read(right() / "Note.txt"), "remote");
  EXPECT_FALSE(fs::exists(right() / "Box"));
  EXPECT_FALSE(fs::exists(right() / "BOX"));
  EXPECT_TRUE(fs::exists(right() / "fine.txt"));
  EXPECT_EQ(read(left() / "note.txt"), "lower");
  EXPECT_EQ(read(left() / "NOTE.txt"), "upper");
  const auto rows = errorRows();
  // The count matches the clashing names: note.txt and NOTE.txt, Box and BOX. What lies below Box
  // adds no row.
  EXPECT_EQ(rows.size(), 4u);
  // The literal is split because a hexadecimal escape takes in as many hex digits as follow, and
  // "be" would become part of the character.
  for (const std::string& row : rows) EXPECT_NE(row.find(" | \xDC" "bersprungen"), std::string::npos) << row;
  EXPECT_NE(lastMessage().find("Fehlerliste:"), std::string::npos);
}

TEST_F(FileSyncRun, ExclusionsTakeEntriesOutOfThePlanOnly) {
  put(left() / "Temp" / "t.txt", "t");
  put(left() / "Temp" / "Old" / "o.txt", "o");
  put(left() / "a.bak", "a");
  put(left() / "Sub" / "b.BAK", "b");
  put(left() / "x.tmp", "x");
  put(left() / "Sub" / "Name.ext", "n");
  put(left() / "keep.txt", "k");
  // The entries are spelled in another case than the files, so each filter is shown to ignore
  // case.
  opt_->EXCLUDEPATHES()->add("\\temp\\");
  opt_->EXCLUDEPOSTFIX()->add("bak");
  opt_->EXCLUDEPATTERN()->add("*.TMP");
  opt_->EXCLUDEFILES()->add("\\sub\\name.EXT");
  // An entry that matches nothing must not disturb the run.
  opt_->EXCLUDEFILES()->add("\\no\\such.file");
  ASSERT_TRUE(sync());
  // An excluded path covers the files directly in it, not its subfolders: t.txt is missing but
  // Old/o.txt is there. Sub is created although both of its files are excluded.
  EXPECT_EQ(tree(right()), (std::set<std::string>{"Sub/", "Temp/", "Temp/Old/", "Temp/Old/o.txt", "keep.txt"}));
  // The filters upper-case the folder and extension entries in the caller's options.
  EXPECT_EQ(opt_->EXCLUDEPATHES()->items(), std::vector<std::string>{"\\TEMP\\"});
  EXPECT_EQ(opt_->EXCLUDEPOSTFIX()->items(), std::vector<std::string>{"BAK"});
  // The snapshot records the first folder with the excluded entries.
  EXPECT_TRUE(base_->FILES()->EXISTS("\\a.bak"));
  EXPECT_TRUE(base_->FILES()->EXISTS("\\Temp\\t.txt"));
  // A folder that still holds an excluded file cannot be removed: an error row.
  fs::remove_all(right() / "Sub");
  // The snapshot knows Sub and the right side lacks it, so the run tries to remove it on the left,
  // where b.BAK and Name.ext are still inside.
  ASSERT_TRUE(sync());
  EXPECT_TRUE(fs::exists(left() / "Sub" / "b.BAK"));
  ASSERT_EQ(errorRows().size(), 1u);
  EXPECT_NE(errorRows()[0].find("Lokaler Ordner konnte nicht gel\xF6scht werden"), std::string::npos);
}

TEST_F(FileSyncRun, AbortEndsTheRunAndLeavesTheSnapshot) {
  put(left() / "a.txt", "a");
  // Serves as a marker: the name exists on neither side, so a rewritten snapshot would no longer
  // hold it.
  base_->FILES()->add("\\before.txt");
  // The user's abort during the first listing (the question answered by its first button, Yes):
  // the second folder is never listed.
  watch_->abortAtTask(1);
  EXPECT_FALSE(sync());
  // The task list ends at the one being worked on when the user aborted.
  EXPECT_EQ(window().tasks, std::vector<int32_t>{1});
  EXPECT_FALSE(fs::exists(right() / "a.txt"));
  // During the copies: they finish, the snapshot is not touched.
  watch_->abortAtTask(5);
  // False although the copies were made: the result says whether the run completed, not whether
  // files changed.
  EXPECT_FALSE(sync());
  EXPECT_TRUE(fs::exists(right() / "a.txt"));
  EXPECT_EQ(base_->FILES()->items(), std::vector<std::string>{"\\before.txt"});
  // Only the two abort questions were shown.
  for (const auto& shown : shownMessages()) EXPECT_NE(shown.text.find("abbrechen"), std::string::npos) << shown.text;
}

TEST_F(FileSyncRun, FailedCopyIsReportedAndNeverRecorded) {
  put(left() / "good.txt", "g");
  ASSERT_EQ(::mkfifo((left() / "pipe.dat").c_str(), 0600), 0);  // listed, but no file to copy
  // One failed copy does not make the run fail. It is reported through the error rows and the
  // closing messages instead.
  ASSERT_TRUE(sync());
  EXPECT_TRUE(fs::exists(right() / "good.txt"));
  EXPECT_FALSE(fs::exists(right() / "pipe.dat"));
  const std::string message = mdl_Tools::hLocalText("Datei konnte nicht kopiert werden", "File could not be copied");
  ASSERT_EQ(errorRows().size(), 1u);
  // A row holds the full path, the message and what was done about it, parted by bars. The long
  // text below has the same three parts with spaces.
  EXPECT_EQ(errorRows()[0], leftW() + "pipe.dat | " + message + " | \xDC" "bersprungen");
  const auto shown = shownMessages();
  // Stops the test before the second-last element is read.
  ASSERT_GE(shown.size(), 2u);
  // The notice is second to last because the long error text is placed after the messages.
  EXPECT_EQ(shown[shown.size() - 2].text, "Synchronisation teilweise abgeschlossen. Insgesamt sind 1 Fehler aufgetreten!");
  EXPECT_EQ(shown.back().title, "Fehlerliste:");
  EXPECT_EQ(shown.back().text, "Die folgenden Fehler sind aufgetreten:\r\n\r\n" + leftW() + "pipe.dat " + message +
                                   " \xDC" "bersprungen\r\n");
  // Recording it would make the next run see a known file that the right side lacks, and delete
  // the original.
  EXPECT_FALSE(base_->FILES()->EXISTS("\\pipe.dat"));
  EXPECT_TRUE(base_->FILES()->EXISTS("\\good.txt"));
  // The next run tries the copy again instead of deleting the file.
  EXPECT_TRUE(sync());
  EXPECT_TRUE(fs::exists(left() / "pipe.dat"));
}

TEST_F(FileSyncRun, RefusedForcedRunLeavesTheSnapshotSoATwoWayRunDeletesNothing) {
  put(left() / "l.txt", "l");
  put(right() / "r.txt", "r");
  opt_->letSYNCMODE(ID_FileSync_ForceLocal);
  opt_->letSHOWCHANGES(true);
  // The user closes the confirmation without deciding.
  zrv::test::DialogUser::answer([](forms::Form&, cls_Connect&) {});
  zrv::test::DialogUser::answer([](forms::Form& f, cls_Connect&) { forms::TestDriver::close(f.Name()); });
  EXPECT_FALSE(sync());
  EXPECT_EQ(confirmShown(), 1);
  // Were l.txt and r.txt recorded here, the two-way run below would find each missing on one side
  // and delete both.
  EXPECT_EQ(base_->FILES()->count(), 0);
  EXPECT_TRUE(fs::exists(right() / "r.txt"));
  opt_->letSYNCMODE(ID_FileSync_Skip);
  opt_->letSHOWCHANGES(false);
  ASSERT_TRUE(sync());
  EXPECT_EQ(tree(left()), (std::set<std::string>{"l.txt", "r.txt"}));
  EXPECT_EQ(tree(right()), (std::set<std::string>{"l.txt", "r.txt"}));
}

TEST_F(FileSyncRun, UncheckedActionsKeepTheirOldSnapshotState) {
  put(left() / "new.txt", "n");
  put(left() / "other.txt", "o");
  fs::create_directories(left() / "fresh");
  opt_->letSHOWCHANGES(true);
  // File rows name the entry relative to the folder; a new folder's row carries the full path on
  // the target side. The trailing backslash is cut off so that it does not appear twice.
  confirmWith({"UP|\\new.txt", "MMR|" + rightW().substr(0, rightW().size() - 1) + "\\fresh\\"});
  ASSERT_TRUE(sync());
  EXPECT_FALSE(fs::exists(right() / "new.txt"));
  EXPECT_FALSE(fs::exists(right() / "fresh"));
  EXPECT_TRUE(fs::exists(right() / "other.txt"));
  // An unchecked entry stays out of the snapshot, since it does not exist on both sides.
  EXPECT_FALSE(base_->FILES()->EXISTS("\\new.txt"));
  EXPECT_FALSE(base_->FOLDERS()->EXISTS("\\fresh\\"));
  // The next run offers the copies again rather than deleting the first side's entries.
  confirmWith({});
  ASSERT_TRUE(sync());
  EXPECT_TRUE(fs::exists(right() / "new.txt"));
  EXPECT_TRUE(fs::exists(right() / "fresh"));
  EXPECT_TRUE(fs::exists(left() / "new.txt"));
}

TEST_F(FileSyncRun, LinksToFoldersAreNeverEnteredOrWrittenThrough) {
  // Lies beside the two synchronised folders and is reachable only through the link, so a change
  // in it proves that the link was followed.
  const fs::path outside = dir_.path() / "outside";
  put(outside / "secret.txt", "s");
  fs::create_directory_symlink(outside, left() / "link");
  // A real folder of the same name on the other side. Treated as the same entry as the link, its
  // file would be copied through the link into the outside folder.
  put(right() / "link" / "planted.txt", "p");
  put(left() / "plain.txt", "p");
  ASSERT_TRUE(sync());
  EXPECT_EQ(tree(outside), std::set<std::string>{"secret.txt"});
  EXPECT_FALSE(fs::exists(right() / "link" / "secret.txt"));
  EXPECT_TRUE(fs::exists(right() / "link" / "planted.txt"));
  // The link does not end the run: other entries are still copied.
  EXPECT_TRUE(fs::exists(right() / "plain.txt"));
}

TEST_F(FileSyncRun, MissingFoldersEndTheRunWithTheMessageWhenAsked) {
  // A file under that name means the folder neither exists nor can be created there.
  put(dir_.path() / "blocker", "a file where a folder should be");
  const std::string local = path::toWindows((dir_.path() / "blocker").string()) + "\\";
  opt_->letSHOWERRORS(true);
  EXPECT_FALSE(mdl_Global::hFile()->SYNC(local, rightW(), base_, opt_));
  EXPECT_EQ(lastMessage(), "ERRMSG " + cls_Dialog::localDefault("Fehler!", "Error!") + ": Der lokale Ordner ('" + local +
                               "') existiert nicht. Daher kann der Abgleich NICHT durchgef\xFC" "hrt werden!");
  // Forgets the message of the first call, so the check for silence sees only the second.
  zrv::test::DialogUser::reset();
  opt_->letSHOWERRORS(false);
  // Here the missing folder is the second one. The run is refused just the same, but without a
  // message, as the option is off.
  EXPECT_FALSE(mdl_Global::hFile()->SYNC(leftW(), local, base_, opt_));
  EXPECT_TRUE(shownMessages().empty());
  // Both objects must be given.
  EXPECT_THROW(mdl_Global::hFile()->SYNC(leftW(), rightW(), nullptr, opt_), Error);
}

TEST_F(FileSyncRun, AnyToolInstanceRunsThroughTheWindowLateBound) {
  put(left() / "a.txt", "a");
  // An instance of its own rather than the shared one the other runs use, to show that the run
  // does not depend on that one.
  const Ref<cls_FileTool> other = make<cls_FileTool>();
  // Late binding passes the arguments by position, in the order of SYNC: both folders, the
  // snapshot, the options. The two objects travel as general object references.
  std::vector<Variant> args{Variant(leftW()), Variant(rightW()), Variant(ObjectRef(base_)), Variant(ObjectRef(opt_))};
  EXPECT_TRUE(dispatch::call(other, "SYNC", CallKind::Method, args).toBool());
  EXPECT_TRUE(fs::exists(right() / "a.txt"));
}

}  // namespace
}  // namespace zrv::stavik
