// The operations a host offers on a store, run against a store of the test's own with the real
// queues, registration program and verifier script; the dialog library's forms answer as each
// test scripts the user.
#include <gtest/gtest.h>

#include "classlib/components/cls_COMCache.h"
#include "classlib/components/cls_COMObjects.h"
#include "classlib/components/frm_COMDependency.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/VersionInfo.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/comstore/StoreFixture.h"
#include "tests/classlib/system/VersionFixtures.h"
#include "tests/support/DialogUser.h"
#include "tests/support/FolderUser.h"

namespace zrv::stavik::storetest {
namespace {

using forms::TestDriver;
using Strings = std::vector<std::string>;

// A message or question the user saw: its text and title.
struct Said {
  std::string form;
  std::string text;
  std::string title;
  // Compares all three members, so whole lists of messages can be checked with one EXPECT_EQ.
  bool operator==(const Said&) const = default;
};
// Lets gtest print readable messages when a comparison fails; it has to stand in the namespace of
// Said to be found.
std::ostream& operator<<(std::ostream& out, const Said& s) {
  return out << s.form << ": \"" << s.text << "\" / \"" << s.title << "\"";
}

// The texts use one byte for each umlaut, written as a hex escape. Where the next letter is one of
// a to f, the literal must be split after the escape, as in "\xFC" "cksetzen" further down.
constexpr const char* kNothingSelected = "Sie m\xFCssen erst mindestens eine Komponente ausw\xE4hlen!";
constexpr const char* kNoneNewer = "Es wurden keine neueren Dateien gefunden.";

// Each test works on its own filled store through the operations object of its centre. Questions
// are answered by scripting DialogUser before the call, because the dialogs open and close while
// the operation runs; afterwards said(), texts() and the recorded steps tell what happened.
class OperationsTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    centre = fullStore();
    folders = centre->FOLDERS();
    // The centre hands the object out under a more general type. The cast gives null if it is
    // something else, which TheCentreMakesItsOperationsObject checks for all the tests here.
    ops = std::dynamic_pointer_cast<cls_COMObjects>(centre->OBJECTS());
  }
  void TearDown() override {
    StoreFixture::TearDown();
  }

  fs::path installed() const { return host(folders->CURRENT); }
  fs::path installQueue() const { return host(folders->INSTALL); }
  fs::path removeQueue() const { return host(folders->REMOVE); }
  fs::path trash() const { return host(folders->TRASH); }
  // Lies beside the store, not inside it, so the sources of an installation stay apart from the
  // folders the queues work on. It does not exist until a test puts a file there.
  fs::path offers() const { return root().parent_path() / "offers"; }

  // Selects the installed files of these names, as a window would.
  void select(const Strings& names) {
    // Replaces the earlier selection instead of adding to it. The names are not checked against
    // the disk, which lets a test select a component that is not installed.
    ops->SELECTED()->CLEAR();
    for (const std::string& n : names) ops->SELECTED()->add(folders->CURRENT + n + ".WPU");
  }
  // A component library that tells itself apart from the others by its length.
  static fs::path putSized(const fs::path& folder, const std::string& file, int extra) {
    const fs::path f = putComponent(folder, file);
    // Lengthens the file by the given number of bytes. Copies of one name start at the same
    // length, so a difference in size tells which copy lies where: extra 10 against extra 1 gives
    // 9.
    fs::resize_file(f, fs::file_size(f) + extra);
    return f;
  }
  static uintmax_t sizeOf(const fs::path& f) { return fs::file_size(f); }

  // The next question is answered with "no".
  static void answerNo() {
    // Counts for one question only. Tests that script no answer, such as the one for REMOVE, see
    // the operation go ahead.
    zrv::test::DialogUser::choose(ID_MessageSel_No);
  }
  // The next folder choice picks this folder, or is cancelled.
  static void chooseFolder(const std::string& folder) {
    // The folder is captured by value because the answer runs later, when the dialog opens and
    // this function has long returned.
    zrv::test::DialogUser::answer(
        [folder](forms::Form& f, cls_Connect&) { zrv::test::FolderUser::choose(f, folder); });
  }
  static void cancelFolder() {
    zrv::test::DialogUser::answer([](forms::Form& f, cls_Connect&) { zrv::test::FolderUser::press(f, 'A'); });
  }
  // Every message, question and notice shown, in order.
  // The properties windows shown (the dialog library's, closed unanswered).
  static int propertiesShown() {
    int n = 0;
    // Counts from the last reset of DialogUser; the comparison adds 1 for a match and 0 otherwise.
    for (const auto& f : zrv::test::DialogUser::shown()) n += f.name == "frm_COMProperties";
    return n;
  }
  static std::vector<Said> said() {
    std::vector<Said> out;
    // Keeps message forms only, in the order shown, so folder choices and properties windows do
    // not turn up in the lists the tests compare.
    for (const auto& f : zrv::test::DialogUser::shown())
      if (f.name == "frm_DialogMessage") out.push_back({f.name, f.block->TEXT()->TEXT, f.block->DIALOG()->TITLE});
    return out;
  }
  // For tests where the wording matters but not the title.
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const Said& s : said()) out.push_back(s.text);
    return out;
  }

  Ref<cls_COMCenter> centre;
  Ref<cls_COMFolders> folders;
  Ref<cls_COMObjects> ops;
};

TEST_F(OperationsTest, TheCentreMakesItsOperationsObject) {
  ASSERT_TRUE(ops);
  EXPECT_TRUE(same(ops->PARENT(), centre));
  EXPECT_TRUE(same(dispatch::get(centre, "OBJECTS").toObject(), ops));
  // VISIBLE counts the open windows of this object, as the window tests at the end show; none is
  // open yet.
  EXPECT_EQ(ops->VISIBLE, 0);
  EXPECT_EQ(ops->CURRENT, "");
  EXPECT_EQ(ops->SELECTED()->count(), 0);
  EXPECT_TRUE(same(ops->SELECTED(), ops->SELECTED())) << "made once, then kept";
  auto mine = make<cls_Collection>();
  // Assigning by name replaces the kept collection, and the object itself is held, not a copy of
  // its entries.
  dispatch::set(ops, "SELECTED", mine);
  EXPECT_TRUE(same(ops->SELECTED(), mine));
}

TEST_F(OperationsTest, OperationsThatTakeAProgressObjectRefuseToRunWithoutOne) {
  // A real component and a valid selection leave the missing progress object as the only reason to
  // refuse.
  putComponent(installed(), "a.WPU");
  select({"a"});
  // The operations take different arguments, so each call is wrapped to run through the same loop.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"REMOVE", [&] { ops->REMOVE(nullptr); }},
      {"INSTALL", [&] { ops->INSTALL(nullptr, win(installed() / "a.WPU")); }},
      {"UPDATE", [&] { ops->UPDATE(nullptr, win(installed() / "a.WPU")); }},
      {"REDO", [&] { ops->REDO(nullptr); }},
      {"REANIMATE", [&] { ops->REANIMATE(nullptr); }},
  };
  for (const auto& [name, call] : calls) {
    try {
      call();
      ADD_FAILURE() << name << " ran without a progress object";
    } catch (const Error& e) {
      // The number is checked, not just the throw, because callers tell errors apart by it.
      EXPECT_EQ(e.number(), err::ObjectNotSet) << name;
    }
  }
  EXPECT_TRUE(said().empty()) << "refused before anything was asked";
  EXPECT_EQ(filesIn(installQueue()), Strings{});
  EXPECT_EQ(filesIn(removeQueue()), Strings{});
}

// REMOVE, REDO and REANIMATE: the guard without a selection, then the question with its count.
TEST_F(OperationsTest, GuardedOperationsNeedASelectionAndEndOnNo) {
  struct Case {
    const char* name;
    // The three operations share one signature, so a single member pointer type covers them and
    // the same steps run for each.
    void (cls_COMObjects::*op)(const Ref<cls_Process>&);
    const char* question;
  };
  const Case cases[] = {
      {"REMOVE", &cls_COMObjects::REMOVE, "Sind Sie sicher, da\xDF Sie 3 COM/s entfernen wollen?"},
      {"REDO", &cls_COMObjects::REDO,
       "Sind Sie sicher, da\xDF Sie 3 COM/s auf die letzte gespeicherte Version zur\xFC" "cksetzen wollen?"},
      {"REANIMATE", &cls_COMObjects::REANIMATE,
       "Sind Sie sicher, da\xDF Sie 3 COM/s wiederbeleben m\xF6" "chten? Dadurch werden die Komponenten kurrzeitig "
       "entfernt und wieder hinzugef\xFCgt."},
  };
  // Each component also has a copy in the trash, so REDO would have a version to return to and
  // only the answer "no" stops it.
  for (const char* n : {"a", "b", "c"}) {
    putComponent(installed(), std::string(n) + ".WPU");
    putComponent(trash(), std::string(n) + ".WPU");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing selected: the error, then the manager window; no job is written.
    zrv::test::DialogUser::reset();
    // An empty list still clears what the previous case selected.
    select({});
    RecordedProcess none;
    (ops.get()->*c.op)(none.process);
    EXPECT_EQ(said(), (std::vector<Said>{{"frm_DialogMessage", kNothingSelected, "Fehler"}}));
    EXPECT_EQ(none.batch->steps, Strings{});
    EXPECT_TRUE(ops->managerWindow()) << "the manager window opens for a choice";

    // Three selected, answered "no": the question, and nothing changes.
    zrv::test::DialogUser::reset();
    // Three names give the 3 that each expected question contains.
    select({"a", "b", "c"});
    answerNo();
    RecordedProcess no;
    (ops.get()->*c.op)(no.process);
    ASSERT_EQ(said().size(), 1u);
    EXPECT_EQ(said()[0].text, c.question);
    // The title depends on the language in use, so the expected text is taken from the same helper
    // instead of being fixed to German.
    EXPECT_EQ(said()[0].title, cls_Dialog::localDefault("Sicher?", "Sure?"))
        << "the front's own title";
    // No step may be recorded, since even the opening INIT belongs after the user's consent.
    EXPECT_EQ(no.batch->steps, Strings{});
    EXPECT_EQ(filesIn(installed()), (Strings{"a.WPU", "b.WPU", "c.WPU"}));
    EXPECT_EQ(filesIn(installQueue()), Strings{});
    EXPECT_EQ(filesIn(removeQueue()), Strings{});
    EXPECT_EQ(inspectorStarts(), 0) << "no cache refresh";
  }
}

TEST_F(OperationsTest, RemoveWritesAJobForEachSelectedComponentAndRunsTheRemoveQueue) {
  putComponent(installed(), "a.WPU");
  putComponent(installed(), "b.WPU");
  // Not selected, so it must survive a queue run that removes its neighbours.
  putComponent(installed(), "keep.WPU");
  select({"a", "b"});
  RecordedProcess run;
  ops->REMOVE(run.process);
  EXPECT_EQ(filesIn(installed()), Strings{"keep.WPU"});
  EXPECT_EQ(filesIn(trash()), (Strings{"a.WPU", "b.WPU"}));
  EXPECT_EQ(filesIn(removeQueue()), Strings{}) << "the jobs were done";
  // Only the first five steps belong to writing the jobs; the queue run adds its own after them.
  // Each job is announced and ticked before the next one starts.
  const Strings announced(run.batch->steps.begin(), run.batch->steps.begin() + 5);
  EXPECT_EQ(announced, (Strings{"INIT Entferne Komponenten",
                                "add Erstelle Entfernungsauftrag f\xFCr a|remove:a.WPU", "CHECK remove:a.WPU",
                                "add Erstelle Entfernungsauftrag f\xFCr b|remove:b.WPU", "CHECK remove:b.WPU"}));
  EXPECT_TRUE(run.batch->has("INIT \xDC" "berpr\xFC" "fe zu entfernende COMs")) << "the queue run follows";
  EXPECT_TRUE(shownReports().empty());
}

TEST_F(OperationsTest, AnEmptySourceAsksForAFolderAndACancelledChoiceDoesNothing) {
  struct Case {
    const char* title;
    // INSTALL and UPDATE share this signature: progress object, source, and whether to refresh the
    // cache.
    void (cls_COMObjects::*op)(const Ref<cls_Process>&, const std::string&, bool);
  };
  for (const Case& c : {Case{"Komponenten hinzuf\xFCgen aus...", &cls_COMObjects::INSTALL},
                        Case{"Komponenten aktualisieren von...", &cls_COMObjects::UPDATE}}) {
    SCOPED_TRACE(c.title);
    zrv::test::DialogUser::reset();
    // Serves as a probe: a queue run would take this job up, so finding it unchanged in place
    // shows that no run was started.
    writeText(installQueue() / "waiting.WPU", "a job queued before");
    // Has to be scripted before the call, which does not return until the folder dialog is closed.
    cancelFolder();
    RecordedProcess run;
    (ops.get()->*c.op)(run.process, "", true);
    const Ref<cls_Connect> folder = zrv::test::DialogUser::last("frm_DialogFolder");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->DIALOG()->TITLE, c.title);
    EXPECT_TRUE(folder->FILE()->ITEMS()->EXISTS("c:\\")) << "starts at c:\\";
    EXPECT_EQ(run.batch->steps, Strings{});
    EXPECT_EQ(filesIn(installQueue()), Strings{"waiting.WPU"}) << "the queue did not run";
    EXPECT_EQ(inspectorStarts(), 0) << "the cache was not refreshed";
    EXPECT_TRUE(said().empty());
  }
}

TEST_F(OperationsTest, ASourceThatIsNeitherFolderNorFileIsRefused) {
  const std::string missing = win(offers() / "nothing-here");
  // Both operations must give the same refusal, word for word, with one message and no recorded
  // step.
  for (auto op : {&cls_COMObjects::INSTALL, &cls_COMObjects::UPDATE}) {
    zrv::test::DialogUser::reset();
    RecordedProcess run;
    (ops.get()->*op)(run.process, missing, true);
    EXPECT_EQ(texts(), Strings{"Die Angabe '" + missing + "' ist zum Hinzuf\xFCgen von Komponenten ungeeignet."});
    EXPECT_EQ(run.batch->steps, Strings{});
    EXPECT_EQ(filesIn(installQueue()), Strings{});
  }
}

TEST_F(OperationsTest, InstallTakesEveryOfferOfAFolderAndUpdateOnlyTheNewerOnes) {
  // a: installed and newer than its offer; b: not installed; c: the offer is newer.
  putSized(installed(), "a.WPU", 1);
  putSized(installed(), "c.WPU", 3);
  // Makes the installed c older than its offer. For a it is the other way round: the offer is set
  // back 100 seconds and so counts as older.
  setModified(installed() / "c.WPU", -100);
  putSized(offers(), "a.WPU", 10);
  setModified(offers() / "a.WPU", -100);
  putSized(offers(), "b.WPU", 20);
  putSized(offers(), "c.WPU", 30);
  // Has another extension, so it must be neither counted nor copied; the message below speaks of 2
  // components, which are b and c.
  writeText(offers() / "readme.txt", "not a component");
  // Chosen by the user; the dialog answers with the final separator.
  const std::string source = win(offers());
  // The step ids below are built as source, backslash and file name, which is right only while the
  // source has no final backslash of its own.
  ASSERT_NE(source.back(), '\\');

  chooseFolder(source + "\\");
  RecordedProcess update;
  // The empty source opens the folder dialog, and the message that follows is left without a
  // scripted answer, which lets the update proceed.
  ops->UPDATE(update.process, "", true);
  EXPECT_EQ(texts(), Strings{"Es wurde/n 2 Komponente/n gefunden. Klicken Sie auf 'OK' um die Dateien jetzt zu "
                             "installieren"});
  EXPECT_EQ(said()[0].title, "Suche beendet");
  // The installed a has 1 extra byte and its offer 10, so a difference of 9 proves that the
  // installed file was kept.
  EXPECT_EQ(sizeOf(installed() / "a.WPU"), sizeOf(offers() / "a.WPU") - 9) << "the older offer passed over";
  EXPECT_EQ(sizeOf(installed() / "b.WPU"), sizeOf(offers() / "b.WPU"));
  EXPECT_EQ(sizeOf(installed() / "c.WPU"), sizeOf(offers() / "c.WPU"));
  EXPECT_EQ(filesIn(installQueue()), Strings{});
  EXPECT_EQ(filesIn(offers()), (Strings{"a.WPU", "b.WPU", "c.WPU", "readme.txt"})) << "offers are never deleted";
  EXPECT_GT(inspectorStarts(), 0) << "the cache was refreshed";
  EXPECT_TRUE(update.batch->has("add Suche Dateien...|SEARCH"));
  EXPECT_TRUE(update.batch->has("CHECK SEARCH"));
  // An offer that is not newer gets no copy step at all, rather than one left unticked.
  EXPECT_FALSE(update.batch->has("add Kopiere a|COPY:" + source + "\\a.WPU"));


  zrv::test::DialogUser::reset();
  // Remembers the count so far, since the update above has already started the inspector.
  const int inspected = inspectorStarts();
  RecordedProcess install;
  // Passing false leaves the cache refresh out. Unlike UPDATE, this operation asks nothing before
  // it installs, which the empty list of messages confirms.
  ops->INSTALL(install.process, source + "\\", false);
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(sizeOf(installed() / "a.WPU"), sizeOf(offers() / "a.WPU")) << "every offer, older ones too";
  // Replacing a component takes its description along; without the cache refresh none is written.
  EXPECT_EQ(filesIn(installed()), (Strings{"a.WPU", "b.WPU", "c.WPU"}));
  EXPECT_EQ(inspectorStarts(), inspected);
  for (const char* n : {"a", "b", "c"}) {
    const std::string id = "COPY:" + source + "\\" + n + ".WPU";
    EXPECT_TRUE(install.batch->has("add Kopiere " + std::string(n) + "|" + id)) << n;
    EXPECT_TRUE(install.batch->has("CHECK " + id)) << n;
  }
  // INIT must come first, before the steps for the single files.
  EXPECT_EQ(install.batch->steps.front(), "INIT Installiere Komponenten");
  EXPECT_TRUE(shownReports().empty());
}

TEST_F(OperationsTest, InstallOfOneFileQueuesAndInstallsIt) {
  putSized(offers(), "single.WPU", 5);
  RecordedProcess run;
  // The source may also be the full path of one file; no folder is searched then.
  ops->INSTALL(run.process, win(offers() / "single.WPU"), false);
  EXPECT_EQ(sizeOf(installed() / "single.WPU"), sizeOf(offers() / "single.WPU"));
  EXPECT_EQ(registeredFile(), (installed() / "single.WPU").string());
  EXPECT_EQ(inspectorStarts(), 0) << "the caller turned the cache refresh off";
  // The id "income:" comes from the queue run, so the file went through the install queue and was
  // not copied straight into place.
  EXPECT_TRUE(run.batch->has("CHECK income:single"));
}

// Which offers count as newer: the version block decides, the modification time only between
// equal versions.
TEST_F(OperationsTest, UpdateComparesVersionsThenTimes) {
  struct Case {
    const char* name;
    const char* installedVersion;  // nullptr: not installed
    // Ages are seconds before a common base time, so the larger number is the older file.
    int installedAge;
    const char* offerVersion;
    int offerAge;
    bool newer;
  };
  // With equal versions the later time wins: age 10 beats age 100, and equal ages do not count as
  // newer. With different versions the time is ignored: 1.3.0 beats 1.2.0 although it is 90
  // seconds older, and 1.1.9 loses although it is 90 seconds younger. A component that is not
  // installed counts as newer even at 0.0.1.
  const Case cases[] = {
      {"sameLater", "1.2.0", 100, "1.2.0", 10, true},
      {"sameEqual", "1.2.0", 50, "1.2.0", 50, false},
      {"sameEarlier", "1.2.0", 10, "1.2.0", 100, false},
      {"higherEarlier", "1.2.0", 10, "1.3.0", 100, true},
      {"lowerLater", "1.2.0", 100, "1.1.9", 10, false},
      {"absent", nullptr, 0, "0.0.1", 10, true},
  };
  // Taken once for all files, so that the case with equal ages really gets two equal times.
  const auto base = fs::file_time_type::clock::now();
  auto put = [&](const fs::path& folder, const std::string& name, const char* version, int age) {
    fs::create_directories(folder);
    // The version is read from the file itself, so a file image with a proper version block is
    // written here instead of a plain component.
    writeText(folder / (name + ".WPU"), test::peWithVersionBlock(versioninfo::makeBlock(version, version, "T")));
    fs::last_write_time(folder / (name + ".WPU"), base - std::chrono::seconds(age));
  };
  for (const Case& c : cases) {
    if (c.installedVersion) put(installed(), c.name, c.installedVersion, c.installedAge);
    put(offers(), c.name, c.offerVersion, c.offerAge);
  }
  answerNo();
  RecordedProcess run;
  ops->UPDATE(run.process, win(offers()) + "\\", true);
  int newer = 0;
  for (const Case& c : cases) {
    const std::string offer = win(offers()) + "\\" + c.name + ".WPU";
    // Each offer is announced for comparison, newer or not.
    EXPECT_TRUE(run.batch->has("add \xDC" "berpr\xFC" "fe " + std::string(c.name) + "|CHECK:" + offer));
    // The first CHECK is the recorded tick, the second belongs to the step's id. The tick marks a
    // newer offer; the step of another offer stays unticked.
    EXPECT_EQ(run.batch->has("CHECK CHECK:" + offer), c.newer) << c.name;
    EXPECT_EQ(run.batch->has("CHECK COPY:" + offer), c.newer) << c.name;
    // Adds up to 3 for these cases: sameLater, higherEarlier and absent.
    newer += c.newer;
  }
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "Es wurde/n " + std::to_string(newer) +
                            " Komponente/n gefunden. Klicken Sie auf 'OK' um die Dateien jetzt zu installieren");
  EXPECT_EQ(filesIn(installQueue()), Strings{}) << "answered no";
}

TEST_F(OperationsTest, UpdateWithNothingNewerSaysSoAndLeavesTheQueueAlone) {
  putSized(installed(), "a.WPU", 1);
  putSized(offers(), "a.WPU", 2);
  setModified(offers() / "a.WPU", -100);
  // Would be consumed by a queue run, so it shows below that none took place.
  writeText(installQueue() / "waiting.WPU", "a job queued before");
  RecordedProcess run;
  ops->UPDATE(run.process, win(offers() / "a.WPU"), true);
  EXPECT_EQ(said(), (std::vector<Said>{{"frm_DialogMessage", kNoneNewer,
                                         cls_Dialog::localDefault("Fertig", "Done")}}));
  EXPECT_EQ(filesIn(installQueue()), Strings{"waiting.WPU"}) << "the queue was not run";
  EXPECT_EQ(inspectorStarts(), 0);
  const std::string offer = win(offers() / "a.WPU");
  // Compares the complete list: the offer is announced, not ticked, and the run is closed with
  // DONE although nothing was copied.
  EXPECT_EQ(run.batch->steps, (Strings{"INIT Installiere Komponenten",
                                       "add \xDC" "berpr\xFC" "fe a|CHECK:" + offer, "DONE"}));
}

TEST_F(OperationsTest, UpdateAnsweredNoTakesBackOnlyItsOwnCopies) {
  putSized(offers(), "a.WPU", 1);
  putSized(offers(), "b.WPU", 2);
  // These files were there before the call, in the install queue, the remove queue and the legacy
  // folder. Taking back the copies must go by what this call made, not by emptying folders.
  writeText(installQueue() / "other.WPU", "a job queued before");
  writeText(removeQueue() / "gone.WPU", "a removal queued before");
  fs::create_directories(host(folders->LEGACY) / "INCOME");
  writeText(host(folders->LEGACY) / "INCOME" / "old.WPU", "older layout");
  answerNo();
  RecordedProcess run;
  ops->UPDATE(run.process, win(offers()), true);
  ASSERT_EQ(texts().size(), 1u);
  // Only the start of the message is compared, as the full wording is checked in other tests.
  EXPECT_EQ(texts()[0].rfind("Es wurde/n 2 Komponente/n gefunden.", 0), 0u);
  // The copies of a and b were already in the queue when the question came; after "no" they are
  // gone and the earlier job remains.
  EXPECT_EQ(filesIn(installQueue()), Strings{"other.WPU"});
  EXPECT_EQ(filesIn(removeQueue()), Strings{"gone.WPU"});
  EXPECT_EQ(filesIn(host(folders->LEGACY) / "INCOME"), Strings{"old.WPU"});
  EXPECT_EQ(filesIn(offers()), (Strings{"a.WPU", "b.WPU"}));
  EXPECT_EQ(filesIn(installed()), Strings{});
  EXPECT_EQ(inspectorStarts(), 0);
}

// While a program has the installed component loaded, a queued job of its name is not replaced:
// the newer offer is reported and not counted, and a "no" leaves that job, which this call did not
// make, where it is.
TEST_F(OperationsTest, AnOfferThatCannotBeCopiedIsReportedAndNotCounted) {
  const fs::path current = putSized(installed(), "a.WPU", 1);
  // Makes the offer of a newer than the installed file, so it passes the comparison and fails only
  // at the copying.
  setModified(current, -100);
  const fs::path queued = putSized(installQueue(), "a.WPU", 4);
  putSized(offers(), "a.WPU", 2);
  putSized(offers(), "b.WPU", 3);
  // Keeps the installed file in use until the end of the test, so it covers the whole update.
  const Held inUse(current);
  answerNo();
  RecordedProcess run;
  ops->UPDATE(run.process, win(offers()), true);
  const std::string a = win(offers()) + "\\a.WPU";
  EXPECT_TRUE(run.batch->has("CHECK CHECK:" + a)) << "newer";
  // The failed copy is marked with ERROR instead of a tick, and the run goes on to b.
  EXPECT_TRUE(run.batch->has("ERROR COPY:" + a));
  EXPECT_FALSE(run.batch->has("CHECK COPY:" + a));
  ASSERT_EQ(shownInfos().size(), 1u);
  EXPECT_EQ(shownInfos()[0], "Datei: " + a + "\rMeldung: Datei konnte nicht kopiert werden\rAktion: Datei wurde "
                             "\xFC" "bersprungen");
  ASSERT_EQ(texts().size(), 1u);
  // Two offers are newer, but only b could be copied, so the message speaks of 1.
  EXPECT_EQ(texts()[0].rfind("Es wurde/n 1 Komponente/n gefunden.", 0), 0u) << texts()[0];
  EXPECT_EQ(filesIn(installQueue()), Strings{"a.WPU"});
  // The queued job was made with 4 extra bytes and the offer with 2, so a difference of 2 means
  // the job was not overwritten. In the same way the installed file, with 1 extra byte, stays one
  // below the offer.
  EXPECT_EQ(sizeOf(queued), sizeOf(offers() / "a.WPU") + 2) << "the earlier job is untouched";
  EXPECT_EQ(sizeOf(current), sizeOf(offers() / "a.WPU") - 1);
}

TEST_F(OperationsTest, RedoTwiceBringsTheFirstVersionBack) {
  putSized(installed(), "a.WPU", 1);
  putSized(trash(), "a.WPU", 2);
  const uintmax_t bSize = sizeOf(putSized(installed(), "b.WPU", 3));  // no trash copy: passed over
  // Both sizes are noted beforehand because the two files change places during the test.
  const uintmax_t first = sizeOf(installed() / "a.WPU");
  const uintmax_t earlier = sizeOf(trash() / "a.WPU");
  select({"a", "b"});

  RecordedProcess once;
  ops->REDO(once.process);
  // The installed and the stored version are swapped, not just copied back, so nothing is lost and
  // the step can be undone by repeating it.
  EXPECT_EQ(sizeOf(installed() / "a.WPU"), earlier);
  EXPECT_EQ(sizeOf(trash() / "a.WPU"), first);
  EXPECT_EQ(registeredFile(), (installed() / "a.WPU").string());
  // These steps belong to the search for earlier versions. CLEAR empties the list of steps before
  // the queue run adds its own.
  const Strings announced(once.batch->steps.begin(), once.batch->steps.begin() + 5);
  EXPECT_EQ(announced, (Strings{"INIT Suche Vorg\xE4ngerversionen", "add Setze a zur\xFC" "ck|REDO:a", "CHECK REDO:a",
                                "DONE", "CLEAR"}));
  EXPECT_FALSE(once.batch->has("add Setze b zur\xFC" "ck|REDO:b"));
  EXPECT_TRUE(once.batch->has("INIT Cache wird gepr\xFC" "ft")) << "the cache is refreshed";
  EXPECT_FALSE(fs::exists(trash() / "b.WPU"));
  EXPECT_TRUE(shownReports().empty()) << "nothing reported for b";

  RecordedProcess twice;
  // The selection is unchanged after the first run, so the same call swaps the two versions back.
  ops->REDO(twice.process);
  EXPECT_EQ(sizeOf(installed() / "a.WPU"), first);
  EXPECT_EQ(sizeOf(trash() / "a.WPU"), earlier);
  EXPECT_EQ(sizeOf(installed() / "b.WPU"), bSize);
  EXPECT_EQ(filesIn(installQueue()), Strings{});
}

TEST_F(OperationsTest, ReanimateInstallsTheSelectedComponentsAfresh) {
  putSized(installed(), "a.WPU", 1);
  putSized(trash(), "a.WPU", 7);
  // No file named ghost is installed, so its job must fail without stopping the one for a.
  select({"a", "ghost"});
  RecordedProcess run;
  ops->REANIMATE(run.process);
  // The trash copy had 7 extra bytes and the installed file 1. Equal sizes afterwards show that
  // the replaced file took the place of the older trash copy.
  EXPECT_EQ(sizeOf(installed() / "a.WPU"), sizeOf(trash() / "a.WPU")) << "the trash copy is the one replaced";
  EXPECT_EQ(registeredFile(), (installed() / "a.WPU").string());
  EXPECT_EQ(verifierStarts(), 1);
  // All jobs are announced before the first is carried out, unlike REMOVE, which finishes them one
  // by one. The failed copy of ghost is marked ERROR and DONE still follows.
  const Strings announced(run.batch->steps.begin(), run.batch->steps.begin() + 6);
  EXPECT_EQ(announced, (Strings{"INIT Erstelle Wiederbelebungsauftrag", "add Erstelle Auftrag f\xFCr a|COPY:a",
                                "add Erstelle Auftrag f\xFCr ghost|COPY:ghost", "CHECK COPY:a", "ERROR COPY:ghost",
                                "DONE"}));
  EXPECT_TRUE(shownHas("ghost.WPU", "Wiederbeleben nicht m\xF6glich, da Zugriff verweigert."))
      << "shown by the queue run";
  EXPECT_TRUE(run.batch->has("INIT Cache wird gepr\xFC" "ft"));
}

TEST_F(OperationsTest, InfoShowsEachDescriptionAndCountsTheMissingOnes) {
  putComponent(installed(), "a.WPU");
  putComponent(installed(), "b.WPU");
  auto info = make<cls_COMInfo>();
  info->ACTIVEX = "a";
  // Only a gets a description, so b is the one that is counted as missing.
  ASSERT_TRUE(info->SAVE(folders->CURRENT + "a.ZRV-CDF"));

  ops->INFO();
  EXPECT_EQ(propertiesShown(), 0) << "nothing selected, nothing happens";
  EXPECT_TRUE(said().empty());

  select({"a", "b"});
  ops->INFO();
  // One window for a, and then a single message giving the number of missing descriptions instead
  // of one message for each.
  EXPECT_EQ(propertiesShown(), 1);
  EXPECT_EQ(said(), (std::vector<Said>{{"frm_DialogMessage",
                                         "Zu 1 der ausgew\xE4hlten Komponente existiert keine Info-Datei. Daher "
                                         "k\xF6nnen diese Informationen nicht angezeigt werden.",
                                         cls_Dialog::localDefault("Fehler!", "Error!")}}));
}

// ---- the windows ----

TEST_F(OperationsTest, DialogShowsAManagerWindowOfItsOwnUntilItIsClosed) {
  // The manager window is shown for its own id and equally for 0 and 7, values that here stand for
  // no other window.
  for (int32_t which : {int32_t{ID_COMDialog_Manager}, int32_t{0}, int32_t{7}}) {
    SCOPED_TRACE(which);
    int32_t visibleWhileOpen = -1;
    // Held weakly so that the test does not keep the window alive itself; a strong reference would
    // make the release check below fail.
    std::weak_ptr<Object> shown;
    TestDriver d;
    // The callback runs while DIALOG is still waiting for the window, the only time at which the
    // open state can be seen. Closing the window at its end lets DIALOG return.
    d.whenModal("frm_COMObjects", [&](forms::Form& f) {
      visibleWhileOpen = ops->VISIBLE;
      shown = f.shared_from_this();
      EXPECT_TRUE(same(dispatch::get(f.shared_from_this(), "PARENT").toObject(), centre));
      TestDriver::close("frm_COMObjects");
    });
    ops->DIALOG("ignored", which);
    // Fails if the window never appeared, in which case the checks inside the callback would not
    // have run.
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(visibleWhileOpen, 1);
    EXPECT_EQ(ops->VISIBLE, 0);
    EXPECT_TRUE(shown.expired()) << "the window is released once closed";
    // DIALOG uses a window of its own and must not fill the place of the one that OVERVIEW keeps.
    EXPECT_FALSE(ops->managerWindow()) << "the kept window is another one";
  }
}

TEST_F(OperationsTest, OverviewAndDependenciesShowTheirKeptWindowsAgain) {
  ops->OVERVIEW();
  const Ref<forms::Form> manager = ops->managerWindow();
  ASSERT_TRUE(manager);
  EXPECT_TRUE(manager->loaded() && manager->Visible());
  ops->OVERVIEW();
  EXPECT_TRUE(same(ops->managerWindow(), manager));
  // Showing a window that is already open must not count it a second time.
  EXPECT_EQ(ops->VISIBLE, 1);

  ops->DEPENDENCIES();  // nothing selected: only shown
  const Ref<forms::Form> dependency = ops->dependencyWindow();
  ASSERT_TRUE(dependency);
  EXPECT_TRUE(dependency->loaded() && dependency->Visible());
  // The manager and the dependency window are both open and are counted together.
  EXPECT_EQ(ops->VISIBLE, 2);

  // Closing unloads a kept window; the next call loads the same one again.
  TestDriver::close("frm_COMObjects");
  // Closing unloads the form but the operations object keeps it, so VISIBLE drops by one while the
  // object stays the same.
  EXPECT_FALSE(manager->loaded());
  EXPECT_EQ(ops->VISIBLE, 1);
  ops->OVERVIEW();
  EXPECT_TRUE(same(ops->managerWindow(), manager));
  EXPECT_TRUE(manager->loaded());
  // Loading the kept window again raises the count, just as the first showing did.
  EXPECT_EQ(ops->VISIBLE, 2);
}

TEST_F(OperationsTest, DependenciesSelectsTheFirstSelectedComponentTrimmedAndInUpperCase) {
  for (const char* name : {"Alpha", "Beta"}) {
    writeText(installed() / (std::string(name) + ".WPU"), "component");
    auto info = make<cls_COMInfo>();
    info->ACTIVEX = name;
    info->NAME = name;
    info->ID = name;
    ASSERT_TRUE(info->SAVE(folders->CURRENT + name + ".ZRV-CDF"));
    // Current descriptions are loaded without the inspector, so these hand-written files are not
    // replaced.
    setModified(installed() / (std::string(name) + ".ZRV-CDF"), 1);
  }
  RecordedProcess load;
  // Loads both components into the cache before the window is opened.
  centre->CACHE()->CHECK(load.process);
  ASSERT_EQ(centre->CACHE()->count(), 2);

  std::string lower = folders->CURRENT + "beta.wpu";
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // char above 0x7F can have.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The whole path is in lower case with a blank at its end, and it is added before Alpha. The
  // right item is therefore found only if the text is trimmed and raised to upper case, and if the
  // first selected entry decides.
  ops->SELECTED()->add(lower + " ");
  ops->SELECTED()->add(folders->CURRENT + "Alpha.WPU");
  ops->DEPENDENCIES();
  const auto window = std::dynamic_pointer_cast<frm_COMDependency>(ops->dependencyWindow());
  ASSERT_TRUE(window);
  const ObjectRef item = window->lst_Main().SelectedItem();
  ASSERT_TRUE(item);
  // The list's keys are full paths in upper case, so the expected key is built the same way from
  // the proper spelling.
  EXPECT_EQ(dispatch::get(item, "Key").toString(), upper(folders->CURRENT + "Beta.WPU"));
}

}  // namespace
}  // namespace zrv::stavik::storetest
