// Queue runs on stores of both layouts with the real registration program, the verifier script and
// a recording batch part: what each run leaves in the folders, the registry, the batch and the
// error report.
#include <gtest/gtest.h>

#include "classlib/core/Enums.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/forms/TestDriver.h"
#include "tests/classlib/comstore/StoreFixture.h"
#include "tests/support/DialogUser.h"
#include "tests/support/FolderUser.h"
#include "tests/support/HeldComponent.h"

namespace zrv::stavik::storetest {
namespace {

using forms::TestDriver;

// The window comes up after the registration program ran, which takes many loop turns.
constexpr int kManyTurns = 1000000;

// Fixture for queue runs on a store with the full layout. A test drops files into the queue
// folders, starts a run with a RecordedProcess, and checks the folders, the registered file, the
// recorded steps and the reports afterwards. Windows block the run, so their answers have to be
// set up before it starts.
class QueuesTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    centre = fullStore();
    folders = centre->FOLDERS();
  }
  fs::path folder(const std::string& windows) const { return host(windows); }
  // The folder is looked up on every call, so AFlatStoreFollowsItsRootFolder can switch to another
  // store and go on using these helpers.
  fs::path installQueue() const { return host(folders->INSTALL); }
  fs::path removeQueue() const { return host(folders->REMOVE); }
  fs::path installed() const { return host(folders->CURRENT); }
  fs::path trash() const { return host(folders->TRASH); }
  void install(RecordedProcess& run) { centre->QUEUES()->INSTALL(run.process, true); }

  Ref<cls_COMCenter> centre;
  Ref<cls_COMFolders> folders;
};

// Follows one component through a first install and then through its replacement by a newer file
// of the same name.
TEST_F(QueuesTest, AJobIsInstalledRegisteredVerifiedAndItsPredecessorKeptInTheTrash) {
  putComponent(installQueue(), "a.WPU");
  RecordedProcess first;
  install(first);
  EXPECT_EQ(filesIn(installQueue()), std::vector<std::string>{});
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{"a.WPU"});
  EXPECT_EQ(registeredFile(), (installed() / "a.WPU").string());
  EXPECT_EQ(verifierStarts(), 1);
  // The whole list is compared, so order matters: work is announced first as "add text|id", and a
  // later CHECK with the same id ticks it off. The id ties the two together.
  const std::vector<std::string> steps = {"CLEAR",
                                          "INIT \xDC" "berpr\xFC" "fe zu installierende COMs",
                                          "add Installiere a|income:a",
                                          "add Entferne Installationsauftrag f\xFCr a|killcopy:a",
                                          "CHECK income:a",
                                          "CHECK killcopy:a",
                                          "DONE"};
  EXPECT_EQ(first.batch->steps, steps);
  EXPECT_TRUE(shownReports().empty()) << "nothing went wrong, nothing is shown";

  // The second install replaces the first; the trash keeps the replaced file.
  const fs::path again = putComponent(installQueue(), "a.WPU");
  writeText(installed() / "a.ZRV-CDF", "old description");
  fs::resize_file(again, fs::file_size(again) + 16);  // tells the two apart
  // Read before the second run, because that run replaces the file. The trash must then hold this
  // size and the store 16 bytes more.
  const auto firstSize = fs::file_size(installed() / "a.WPU");
  RecordedProcess second;
  install(second);
  EXPECT_EQ(fs::file_size(trash() / "a.WPU"), firstSize);
  EXPECT_EQ(fs::file_size(installed() / "a.WPU"), firstSize + 16);
  EXPECT_FALSE(fs::exists(installed() / "a.ZRV-CDF")) << "the old description goes with the old file";
  // A replacement adds the removal of the old version, whose sub-steps remove1 to remove3 are
  // ticked off one by one.
  EXPECT_TRUE(second.batch->has("add Entferne alte Version von a|remove:a"));
  for (const char* id : {"CHECK remove:a", "CHECK remove1:a", "CHECK remove2:a", "CHECK remove3:a"})
    EXPECT_TRUE(second.batch->has(id)) << id;
}

// A refusal by the verifier undoes the install completely. The job is deleted too, so the next run
// does not try the same file again.
TEST_F(QueuesTest, ARefusedJobIsUnregisteredAndDeletedWithItsJob) {
  verifierAnswers("refused");
  putComponent(installQueue(), "a.WPU");
  RecordedProcess run;
  install(run);
  EXPECT_EQ(filesIn(installQueue()), std::vector<std::string>{});
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{});
  EXPECT_EQ(registeredFile(), "") << "a refused component does not stay registered";
  // The announced install step stays without its tick because the install did not succeed.
  EXPECT_FALSE(run.batch->has("CHECK income:a"));
  EXPECT_EQ(shownInfos(), std::vector<std::string>{"Datei: " + folders->INSTALL +
                                                   "a.WPU\rMeldung: Die Komponente konnte nicht registriert werden, "
                                                   "da die Verifizierung fehlschlug.\rAktion: Die Komponente wurde "
                                                   "entfernt"});
}

// A dropped a.dll ends up installed as a.WPU, and the .exp and .lib files beside it disappear from
// the queue. The locked b.dll stays where it is for a later run and is reported as an error.
TEST_F(QueuesTest, DroppedLibrariesBecomeJobsUnlessTheyAreLocked) {
  putComponent(installQueue(), "a.dll");
  writeText(installQueue() / "a.exp", "x");
  writeText(installQueue() / "a.lib", "x");
  const fs::path b = putComponent(installQueue(), "b.dll");
  // Held until the end of the test, so the library is locked for the whole run.
  const Held locked(b);
  RecordedProcess run;
  install(run);
  EXPECT_EQ(filesIn(installQueue()), std::vector<std::string>{"b.dll"});
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{"a.WPU"});
  EXPECT_EQ(registeredFile(), (installed() / "a.WPU").string());
  ASSERT_EQ(shownReports().size(), 1u) << "shown once, at the end";
  EXPECT_EQ(shownInfos(), std::vector<std::string>{"Datei: " + folders->INSTALL +
                                                   "b.dll\rMeldung: Zugriff auf Datei verweigert\rAktion: Die Datei "
                                                   "wird \xFC" "bersprungen"});
  EXPECT_EQ(shownReports()[0].caption, "1 Fehler, 0 Warnung/en");
}

// Unlike a refused component, one that fails to register stays in the store and its job is used
// up. The report names the installed path, not the queue path, and b is still installed
// afterwards.
TEST_F(QueuesTest, AFailedRegistrationIsReportedAndTheRunGoesOn) {
  putBroken(installQueue(), "a.WPU");
  putComponent(installQueue(), "b.WPU");
  RecordedProcess run;
  install(run);
  EXPECT_EQ(filesIn(installed()), (std::vector<std::string>{"a.WPU", "b.WPU"}));
  EXPECT_EQ(filesIn(installQueue()), std::vector<std::string>{});
  ASSERT_EQ(shownInfos().size(), 1u);
  const std::string info = shownInfos()[0];
  EXPECT_EQ(info.rfind("Datei: " + folders->CURRENT + "a.WPU\rMeldung: Registrierung fehlgeschlagen: ", 0), 0u)
      << info;
  EXPECT_NE(info.find("exit code 3"), std::string::npos) << info;
  EXPECT_NE(info.find("Aktion: Vorgang wird fortgesetzt"), std::string::npos) << info;
}

TEST_F(QueuesTest, ACopyIntoTheStoreThatFailsStopsTheRunAndKeepsTheJobs) {
  putComponent(installQueue(), "a.WPU");
  putComponent(installQueue(), "b.WPU");
  // Without the target folder the copy of the first job fails. The run stops there, so there is
  // one report entry and not two, and both jobs stay in the queue.
  fs::remove_all(installed());
  RecordedProcess run;
  install(run);
  EXPECT_EQ(filesIn(installQueue()), (std::vector<std::string>{"a.WPU", "b.WPU"}));
  ASSERT_EQ(shownInfos().size(), 1u);
  EXPECT_NE(shownInfos()[0].find("Meldung: Komponente konnte nicht in den Datenbestand kopiert werden!\rAktion: "
                                 "Vorgang wird abgebrochen"),
            std::string::npos);
  // The batch is closed with DONE even when the run was broken off.
  EXPECT_EQ(run.batch->steps.back(), "DONE");
}

// The access-denied window's answers for an install job whose installed counterpart another
// program has loaded.
TEST_F(QueuesTest, AnInstalledComponentInUseLetsTheUserChoose) {
  const fs::path current = installed() / "a.WPU";
  // Puts the component back, registers it, and has another process load it by its class name.
  // Registration comes first because the class can be created only once it is registered. The
  // pointer lets the test choose when the process lets go.
  auto holdInstalled = [&] {
    putComponent(installed(), "a.WPU");
    centre->OBJECTTOOL()->REGISTER("a");
    return std::make_unique<test::HeldComponent>("class", "ZRV_TestComponent.cls_Registered");
  };
  struct Case {
    const char* button;
    bool reboot;
    bool quit;
  };
  // The flags expected after each button: Restart asks for a reboot, Quit asks to leave the
  // program, Abort sets neither.
  for (const Case& c : {Case{"cmd_Restart", true, false}, Case{"cmd_Abort", false, false},
                        Case{"cmd_Quit", false, true}}) {
    // Flags and reports live longer than one round of the loop, so they are cleared to keep one
    // button's result out of the next.
    centre->DOREBOOT = centre->DOQUIT = false;
    shownReports().clear();
    const auto held = holdInstalled();
    ASSERT_TRUE(held->held()) << held->output();
    putComponent(installQueue(), "a.WPU");
    TestDriver d;
    // Set up before the run because the window is modal: install() does not return until a button
    // has been clicked.
    d.whenModal("frm_DialogAccess", [&](forms::Form&) { TestDriver::click(std::string("frm_DialogAccess.") + c.button); },
                kManyTurns);
    RecordedProcess run;
    install(run);
    // Fails if the window never appeared, in which case the checks after it would say nothing
    // about the button.
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(centre->DOREBOOT, c.reboot) << c.button;
    EXPECT_EQ(centre->DOQUIT, c.quit) << c.button;
    // Whatever the button, the job stays in the queue, so the install can be done later.
    EXPECT_EQ(filesIn(installQueue()), std::vector<std::string>{"a.WPU"}) << c.button;
    EXPECT_EQ(registeredFile(), current.string()) << "the file in use is registered again";
    EXPECT_TRUE(shownHas("a.WPU", "Komponente ist bereits vorhanden und zur Zeit in Verwendung")) << c.button;
    EXPECT_EQ(run.batch->steps.back(), "DONE");
    EXPECT_FALSE(run.batch->has("CHECK income:a"));
    // The answer starting with "still " comes from the process that holds the library, so it could
    // go on using it during the whole run.
    EXPECT_EQ(held->release().rfind("still ", 0), 0u) << "the loaded library was never touched";
  }

  // Retry once the other program let go installs the job.
  auto held = holdInstalled();
  ASSERT_TRUE(held->held()) << held->output();
  TestDriver d;
  // The component is released before the click, so it is already free when the run looks at it
  // again.
  d.whenModal("frm_DialogAccess", [&](forms::Form&) {
    held->release();
    TestDriver::click("frm_DialogAccess.cmd_Retry");
  }, kManyTurns);
  RecordedProcess run;
  install(run);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(filesIn(installQueue()), std::vector<std::string>{});
  EXPECT_TRUE(run.batch->has("CHECK income:a"));
  // One CLEAR belongs to the first attempt and one to the retry: the run starts from the beginning
  // and does not resume at the blocked job.
  EXPECT_EQ(std::count(run.batch->steps.begin(), run.batch->steps.end(), "CLEAR"), 2) << "started again";
}

// Jobs come from two places: a from the remove queue and b from the remove folder of the older
// layout. Both components end up in the trash, and the compatibility copy of a is deleted.
TEST_F(QueuesTest, RemoveJobsTakeComponentsOutWithTheirFiles) {
  putComponent(installed(), "a.WPU");
  writeText(installed() / "a.ZRV-CDF", "description");
  putComponent(host(folders->COMPAT), "a.WPU");
  putComponent(removeQueue(), "a.WPU");
  // The file's name alone makes it a job. Its component is missing, yet the job is still cleared
  // away, as the step remove3:ghost shows.
  writeText(removeQueue() / "ghost.WPU", "names a component that is not installed");
  fs::create_directories(host(folders->LEGACY) / "remove");
  putComponent(host(folders->LEGACY) / "remove", "b.WPU");
  putComponent(installed(), "b.WPU");
  RecordedProcess run;
  centre->QUEUES()->REMOVE(run.process, true);
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{});
  EXPECT_EQ(filesIn(host(folders->COMPAT)), std::vector<std::string>{});
  EXPECT_EQ(filesIn(removeQueue()), std::vector<std::string>{});
  EXPECT_EQ(filesIn(host(folders->LEGACY) / "remove"), std::vector<std::string>{});
  EXPECT_EQ(filesIn(trash()), (std::vector<std::string>{"a.WPU", "b.WPU"}));
  EXPECT_EQ(registeredFile(), "");
  EXPECT_TRUE(shownReports().empty()) << "a job for a component that is not installed is no error";
  EXPECT_TRUE(run.batch->has("INIT \xDC" "berpr\xFC" "fe zu entfernende COMs"));
  // The three ids stand for the parts of a removal: remove1 the component, remove2 its
  // compatibility copy, remove3 the job itself.
  for (const char* step : {"add Entferne a|remove1:a", "add Entferne Kompatiblit\xE4t von a|remove2:a",
                           "add Entferne Entfernungsauftrag a|remove3:a", "CHECK remove3:ghost"})
    EXPECT_TRUE(run.batch->has(step)) << step;
}

// Aborting leaves both the component and its job in place, so the removal is still pending after
// the run.
TEST_F(QueuesTest, ARemoveJobForAComponentInUseWaitsForTheUser) {
  const fs::path current = putComponent(installed(), "a.WPU");
  putComponent(removeQueue(), "a.WPU");
  const Held inUse(current);
  TestDriver d;
  d.whenModal("frm_DialogAccess", [&](forms::Form&) { TestDriver::click("frm_DialogAccess.cmd_Abort"); }, kManyTurns);
  RecordedProcess run;
  centre->QUEUES()->REMOVE(run.process, true);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{"a.WPU"});
  EXPECT_EQ(filesIn(removeQueue()), std::vector<std::string>{"a.WPU"});
  EXPECT_TRUE(shownHas("a.WPU", "Komponente ist zur Zeit in Verwendung"));
}

// Four files for four cases: same is up to date, new has no copy, changed has an outdated one, and
// stale has a copy but no component. After a run the compatibility folder mirrors the installed
// files.
TEST_F(QueuesTest, CompatKeepsACopyOfEveryInstalledComponent) {
  putComponent(installed(), "same.WPU");
  fs::create_directories(host(folders->COMPAT));
  fs::copy_file(installed() / "same.WPU", host(folders->COMPAT) / "same.WPU");
  // A copied file gets a new time. Setting it back to the original's makes the pair identical, so
  // that the run has no reason to refresh this copy.
  fs::last_write_time(host(folders->COMPAT) / "same.WPU", fs::last_write_time(installed() / "same.WPU"));
  putComponent(installed(), "new.WPU");
  putComponent(installed(), "changed.WPU");
  writeText(host(folders->COMPAT) / "changed.WPU", "older copy");
  writeText(host(folders->COMPAT) / "stale.WPU", "no longer installed");
  const std::string same = folders->CURRENT + "same.WPU";
  // The second round runs without announcing. It must bring the folder to the same state, and only
  // the INIT line is required to be missing.
  for (bool announce : {true, false}) {
    RecordedProcess run;
    centre->QUEUES()->COMPAT(run.process, announce);
    EXPECT_EQ(filesIn(host(folders->COMPAT)), (std::vector<std::string>{"changed.WPU", "new.WPU", "same.WPU"}));
    EXPECT_EQ(fs::file_size(host(folders->COMPAT) / "changed.WPU"), fs::file_size(installed() / "changed.WPU"));
    EXPECT_EQ(run.batch->has("INIT \xDC" "berpr\xFC" "fe Kompatiblit\xE4tskomponenten"), announce);
    // Neither created (checka) nor refreshed (checkc): same is only looked at.
    EXPECT_FALSE(run.batch->has("CHECK checka:" + same));
    EXPECT_FALSE(run.batch->has("CHECK checkc:" + same));
    if (announce) {
      EXPECT_TRUE(run.batch->has("add \xDC" "berp\xFC" "fe Kompat. von same|check1:" + same));
      EXPECT_TRUE(run.batch->has("add Erstellen von Kompat. von new|checka:" + folders->CURRENT + "new.WPU"));
      EXPECT_TRUE(run.batch->has("add Aktualisieren von Kompat. von changed|checkc:" + folders->CURRENT + "changed.WPU"));
      EXPECT_TRUE(run.batch->has("add Entfernen von alter Kompat. zu stale|checkb:" + folders->COMPAT + "stale.WPU"));
      EXPECT_TRUE(run.batch->has("CHECK checkb:" + folders->COMPAT + "stale.WPU"));
    }
    // Puts the outdated state back, so the second round has the same removal and refresh to do as
    // the first.
    writeText(host(folders->COMPAT) / "stale.WPU", "again");
    writeText(host(folders->COMPAT) / "changed.WPU", "older copy");
  }
}

// The first run clears only the folders of the older layout, the second the two queues as well.
// Subfolders and their contents survive.
TEST_F(QueuesTest, ClearEmptiesTheChosenFoldersButNotTheirSubfolders) {
  writeText(installQueue() / "a.WPU", "job");
  writeText(removeQueue() / "b.WPU", "job");
  // Each folder gets one file that has to go and one in a subfolder that has to stay.
  for (const char* sub : {"INCOME", "REMOVE", "TOOLS", "RESOURCE", "TRASH"}) {
    fs::create_directories(host(folders->LEGACY) / sub / "deeper");
    writeText(host(folders->LEGACY) / sub / "old.txt", "x");
    writeText(host(folders->LEGACY) / sub / "deeper" / "kept.txt", "x");
  }
  RecordedProcess onlyOld;
  // The first flag asks for the batch announcement, the second for the install and remove queues
  // to be included. Here the queues are left out and their jobs survive.
  centre->QUEUES()->CLEAR(onlyOld.process, true, false);
  EXPECT_EQ(filesIn(installQueue()), std::vector<std::string>{"a.WPU"});
  EXPECT_EQ(filesIn(removeQueue()), std::vector<std::string>{"b.WPU"});
  EXPECT_EQ(filesIn(host(folders->LEGACY) / "TOOLS"), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(host(folders->LEGACY) / "TOOLS" / "deeper" / "kept.txt"));
  const std::vector<std::string> head = {"INIT Leere Warteschlangen",  "add \xDC" "berpr\xFC" "fe 'INCOME'|C1",
                                         "add \xDC" "berpr\xFC" "fe 'REMOVE'|C2",   "add \xDC" "berpr\xFC" "fe 'TOOLS'|C3",
                                         "add \xDC" "berpr\xFC" "fe 'RESOURCE'|C4", "add \xDC" "berpr\xFC" "fe 'TRASH'|C5",
                                         "CHECK C1"};
  // The first seven steps are INIT, five announcements and the first tick: the folders are
  // announced together before work on the first one starts.
  EXPECT_EQ(std::vector<std::string>(onlyOld.batch->steps.begin(), onlyOld.batch->steps.begin() + 7), head);
  EXPECT_TRUE(onlyOld.batch->has("add Entferne INCOME\\old.txt|R:1"));
  // File ids count on across the folders: one old.txt in each of five folders gives R:1 to R:5.
  EXPECT_TRUE(onlyOld.batch->has("CHECK R:5"));

  RecordedProcess all;
  centre->QUEUES()->CLEAR(all.process, false, true);
  EXPECT_EQ(filesIn(installQueue()), std::vector<std::string>{});
  EXPECT_EQ(filesIn(removeQueue()), std::vector<std::string>{});
  EXPECT_FALSE(all.batch->has("INIT Leere Warteschlangen"));
  // The numbering begins again with each run, and the install queue comes first, so its a.WPU is
  // R:1.
  EXPECT_TRUE(all.batch->has("add Entferne install\\a.WPU|R:1")) << "files are announced without pCreateBatch too";
}

// Three offers: one newer than the installed file, one older, and one with no installed
// counterpart. The first and the last are taken over; the older one is only checked.
TEST_F(QueuesTest, UpdateTakesOnlyNewerOffersAndEmptiesTheUpdateQueue) {
  const fs::path update = host(folders->UPDATE);
  putComponent(installed(), "same.WPU");
  putComponent(installed(), "older.WPU");
  putComponent(update, "same.WPU");  // equal version, later time: newer
  setModified(update / "same.WPU", 60);
  putComponent(update, "older.WPU");
  setModified(update / "older.WPU", -3600);
  putComponent(update, "fresh.WPU");
  RecordedProcess run;
  centre->QUEUES()->UPDATE(run.process);
  // The rejected older.WPU is gone too: an offer is used up whether or not it was taken.
  EXPECT_EQ(filesIn(update), std::vector<std::string>{});
  EXPECT_EQ(filesIn(installQueue()), std::vector<std::string>{}) << "the install queue ran";
  // Only same.WPU replaced an installed file. fresh had no predecessor and older was left alone,
  // so nothing else reaches the trash.
  EXPECT_EQ(filesIn(trash()), std::vector<std::string>{"same.WPU"});
  EXPECT_EQ(filesIn(installed()), (std::vector<std::string>{"fresh.WPU", "older.WPU", "same.WPU"}));
  EXPECT_TRUE(run.batch->has("add Kopiere same|COPY:" + folders->UPDATE + "same.WPU"));
  EXPECT_FALSE(run.batch->has("add Kopiere older|COPY:" + folders->UPDATE + "older.WPU"));
  EXPECT_TRUE(run.batch->has("add \xDC" "berpr\xFC" "fe older|CHECK:" + folders->UPDATE + "older.WPU"));
  EXPECT_TRUE(run.batch->has("CHECK SEARCH"));
}

TEST_F(QueuesTest, UpdateFromAPickedFolderKeepsItsFiles) {
  // With no update folder set, UPDATE asks the user to pick one.
  folders->UPDATE.clear();
  const fs::path picked = root() / "picked";
  putComponent(picked, "a.WPU");
  zrv::test::DialogUser::answer(
      [&](forms::Form& form, cls_Connect&) { zrv::test::FolderUser::choose(form, win(picked) + "\\"); });
  RecordedProcess run;
  centre->QUEUES()->UPDATE(run.process);
  // A picked folder is not the store's own queue, so its files are copied and stay, in contrast to
  // the update queue in the test above.
  EXPECT_EQ(filesIn(picked), std::vector<std::string>{"a.WPU"});
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{"a.WPU"});

  // Cancelling the choice does nothing at all.
  RecordedProcess cancelled;
  centre->QUEUES()->UPDATE(cancelled.process);
  // Not even an INIT line: the choice of folder comes before the first batch step.
  EXPECT_EQ(cancelled.batch->steps, std::vector<std::string>{});
}

// In this layout the root folder says what should be installed. wanted lies there and gets
// installed; gone is installed but missing from the root, so it is moved to the trash.
TEST_F(QueuesTest, AFlatStoreFollowsItsRootFolder) {
  // Replaces the full store from SetUp. folders has to be renewed along with the centre, or the
  // helpers would still point into the old layout.
  centre = flatStore();
  folders = centre->FOLDERS();
  putComponent(root(), "wanted.WPU");
  putComponent(installed(), "gone.WPU");
  // The pass works without a process object, so here the folders alone show the result.
  centre->QUEUES()->FLAT(nullptr, false);
  EXPECT_EQ(filesIn(installed()), std::vector<std::string>{"wanted.WPU"});
  EXPECT_EQ(filesIn(trash()), std::vector<std::string>{"gone.WPU"});
  EXPECT_EQ(filesIn(installQueue()), std::vector<std::string>{});
  EXPECT_EQ(filesIn(removeQueue()), std::vector<std::string>{});
  // The file in the root is copied, not moved; it has to remain there, because a later pass would
  // otherwise take the component for an unwanted one.
  EXPECT_EQ(filesIn(root()), std::vector<std::string>{"wanted.WPU"});

  // A flat store has no older layout: clearing all empties the two queues only.
  writeText(installQueue() / "x.WPU", "x");
  writeText(root() / "keep.txt", "x");
  RecordedProcess run;
  // Both flags are set, the widest clearing there is, and the files in the root must still be left
  // alone.
  centre->QUEUES()->CLEAR(run.process, true, true);
  EXPECT_EQ(filesIn(installQueue()), std::vector<std::string>{});
  EXPECT_EQ(filesIn(root()), (std::vector<std::string>{"keep.txt", "wanted.WPU"}));
  // The install queue is C1 and the remove queue C2. In the full layout the older folders were
  // part of the numbering; here there is no C3 for INCOME.
  EXPECT_TRUE(run.batch->has("add \xDC" "berpr\xFC" "fe 'remove'|C2"));
  EXPECT_FALSE(run.batch->has("add \xDC" "berpr\xFC" "fe 'INCOME'|C3"));
}

}  // namespace
}  // namespace zrv::stavik::storetest
