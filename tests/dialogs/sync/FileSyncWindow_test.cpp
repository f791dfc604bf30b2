// The local synchronisation's progress window driven by real runs of the file tool on two
// temporary trees: the tasks it marks (with and without work to do), the step bar, the log and
// error rows the closing summary reads back, the abort command answered No and Yes, the close box
// during the copies, a run that raises; then the task marks for numbers outside 1 to 6, the abort
// flag set once, the description's round trip and pictures at task 1 and at task 5 with errors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "classlib/core/Services.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileSyncBase.h"
#include "classlib/system/cls_FileSyncOpt.h"
#include "classlib/system/cls_FileTool.h"
#include "controls/buttons/ctl_Percent.h"
#include "controls/chrome/ctl_Header.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/transfers/frm_DialogFileSync.h"
#include "platform/Dispatch.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/ListView.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/sync/SyncWindowFixture.h"

namespace zrv::gorvan::test {
namespace {

class FileSyncWindow : public SyncWindowTest {
 protected:
  bool sync() {
    return stavik::Services::get<stavik::cls_FileTool>("FILE")->SYNC(leftW(), rightW(), base_, opt_, nullptr);
  }
  Ref<stavik::cls_FileSyncBase> base_ = make<stavik::cls_FileSyncBase>();
  Ref<stavik::cls_FileSyncOpt> opt_ = make<stavik::cls_FileSyncOpt>();
};

TEST_F(FileSyncWindow, ARunMarksTheSixTasksAndItsSummaryReadsTheErrorRows) {
  put(left() / "a.txt", "A");
  put(left() / "sub" / "b.txt", "B");
  put(right() / "c.txt", "C");
  ASSERT_EQ(::mkfifo((left() / "pipe.dat").c_str(), 0600), 0);  // listed, but no file to copy
  EXPECT_TRUE(sync());
  ASSERT_EQ(watch().runs().size(), 1u);
  const auto& run = watch().last();
  EXPECT_EQ(run.name, "frm_DialogFileSync");
  EXPECT_TRUE(run.closed);
  EXPECT_EQ(run.tasks, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  // Task 6 ends at the last of its five steps.
  EXPECT_EQ(run.stepCur, 5);
  EXPECT_EQ(run.stepMax, 5);
  EXPECT_TRUE(run.subVisible);
  EXPECT_EQ(run.subCur, run.subMax);
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_EQ(run.errors[0][0], leftW() + "pipe.dat");
  EXPECT_EQ(run.errors[0][2], "\xDC" "bersprungen");
  EXPECT_FALSE(run.log.empty());
  // The summary counts the window's error rows and lists them.
  const auto shown = messages();
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().find("Insgesamt sind 1 Fehler aufgetreten!"), std::string::npos) << shown.back();
  EXPECT_TRUE(fs::exists(right() / "sub" / "b.txt"));

  // Nothing left to do: straight from task 4 to task 6, one step of one.
  ASSERT_EQ(::unlink((left() / "pipe.dat").c_str()), 0);
  EXPECT_TRUE(sync());
  ASSERT_EQ(watch().runs().size(), 2u);
  EXPECT_EQ(watch().last().tasks, (std::vector<int32_t>{1, 2, 3, 4, 6}));
  EXPECT_EQ(watch().last().stepCur, 1);
  EXPECT_EQ(watch().last().stepMax, 1);
  EXPECT_TRUE(watch().last().errors.empty());
}

TEST_F(FileSyncWindow, AbortAnsweredNoGoesOnAndYesEndsTheRunDuringTheCopies) {
  put(left() / "a.txt", "a");
  base_->FILES()->add("\\before.txt");
  watch().abortAtTask(5);
  // The first form the user sees is the window itself; then the question, answered No.
  zrv::test::DialogUser::answer([](forms::Form&, stavik::cls_Connect&) {});
  zrv::test::DialogUser::choose(7);
  EXPECT_TRUE(sync());
  EXPECT_TRUE(fs::exists(right() / "a.txt"));
  EXPECT_EQ(shownCount("frm_DialogMessage"), 2);  // the question and the closing notice
  EXPECT_EQ(watch().last().tasks, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));

  // Yes: the copies of the task finish, nothing is recorded and no summary follows.
  zrv::test::DialogUser::answer([](forms::Form&, stavik::cls_Connect&) {});
  zrv::test::DialogUser::choose(6);
  put(left() / "b.txt", "b");
  EXPECT_FALSE(sync());
  EXPECT_TRUE(fs::exists(right() / "b.txt"));
  ASSERT_GE(watch().last().tasks.size(), 5u);
  EXPECT_EQ(watch().last().tasks[4], 5);
  EXPECT_EQ(base_->FILES()->EXISTS("\\b.txt"), false);
  const auto shown = messages();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[2].find("Sind Sie sicher, da\xDF Sie die Synchronisation abbrechen wollen?"), std::string::npos);
}

TEST_F(FileSyncWindow, TheCloseBoxDuringTheCopiesAsksToAbortAndTheWindowWaitsForTheWork) {
  put(left() / "a.txt", "a");
  bool stillOpen = false;
  // At task 5 the user closes the window; the question is answered Yes.
  zrv::test::DialogUser::answer([](forms::Form&, stavik::cls_Connect&) {});
  zrv::test::DialogUser::choose(6);
  forms::TestDriver d;
  d.when(
      [] {
        forms::Form* f = forms::TestDriver::form("frm_DialogFileSync");
        return f != nullptr && dispatch::get(dispatch::get(f->self(), "bar_ProgressTotal").toObject(), "ValueCur").toLong() == 5;
      },
      [&] {
        forms::TestDriver::close("frm_DialogFileSync");
        stillOpen = forms::TestDriver::form("frm_DialogFileSync") != nullptr;
      });
  EXPECT_FALSE(sync());
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(forms::TestDriver::form("frm_DialogFileSync"), nullptr);
  ASSERT_GE(watch().last().tasks.size(), 5u);
  EXPECT_EQ(watch().last().tasks[4], 5);
  EXPECT_FALSE(base_->FILES()->EXISTS("\\a.txt"));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("abbrechen"), std::string::npos);
}

TEST_F(FileSyncWindow, ARaisingRunIsShownAndTheWindowClosesWithFalse) {
  // Without a snapshot the synchronisation raises at once.
  auto w = make<frm_DialogFileSync>();
  w->SYNCLOCALPATH = leftW();
  w->SYNCREMOTEPATH = rightW();
  w->SYNCOPTIONS = opt_;
  w->OK = true;
  w->showWindow(Variant(int16_t{1}), Variant::missing());
  EXPECT_FALSE(w->loaded());
  EXPECT_TRUE(w->finished());
  EXPECT_FALSE(w->OK);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(shownCount("frm_DialogFileSync"), 1);
}

TEST_F(FileSyncWindow, TaskMarksFollowTheNumberGivenAndOutsideOneToSixMarkNoRow) {
  auto w = make<frm_DialogFileSync>();
  w->loadForm();
  // Before any mark the labels keep their designed colour and no panel is pressed.
  EXPECT_FALSE(w->pan_Task(0).BorderPressed());
  const int32_t designed = w->lab_Task(0).ForeColor();
  w->SHOWTASK(3);
  EXPECT_EQ(w->bar_ProgressTotal().ValueMax(), 6);
  EXPECT_EQ(w->bar_ProgressTotal().ValueCur(), 3);
  for (int16_t i = 0; i < 6; ++i) {
    EXPECT_EQ(w->pan_Task(i).BorderPressed(), i == 2) << i;
    EXPECT_EQ(w->lab_Task(i).ForeColor(), i == 2 ? 0 : 0x808080) << i;
    EXPECT_EQ(w->lab_TaskDescription(i).ForeColor(), i == 2 ? 0 : 0x808080) << i;
  }
  EXPECT_NE(designed, 0x808080);
  for (int32_t outside : {0, 7}) {
    w->SHOWTASK(outside);
    // The bar itself keeps its value inside its range.
    EXPECT_EQ(w->bar_ProgressTotal().ValueCur(), outside == 0 ? 0 : 6);
    for (int16_t i = 0; i < 6; ++i) {
      EXPECT_FALSE(w->pan_Task(i).BorderPressed()) << outside << " " << i;
      EXPECT_EQ(w->lab_Task(i).ForeColor(), 0x808080) << outside << " " << i;
      EXPECT_EQ(w->lab_TaskDescription(i).ForeColor(), 0x808080) << outside << " " << i;
    }
  }
  // A new maximum comes before the value; an unchanged one stays.
  w->PROGRESS(3, 40);
  EXPECT_EQ(w->bar_ProgressStep().ValueMax(), 40);
  EXPECT_EQ(w->bar_ProgressStep().ValueCur(), 3);
  w->PROGRESS(39, 40);
  EXPECT_EQ(w->bar_ProgressStep().ValueCur(), 39);
  w->unloadForm();
}

TEST_F(FileSyncWindow, TheNewestLogAndErrorRowIsSelectedAndVisibleAndNothingIsCut) {
  auto w = make<frm_DialogFileSync>();
  w->show(false);
  for (int i = 1; i <= 300; ++i) w->LOG("Zeile " + std::to_string(i));
  for (int i = 1; i <= 40; ++i) w->LOGERROR("f" + std::to_string(i), "kaputt", "\xDC" "bersprungen");
  forms::ListView& log = w->lst_Log();
  EXPECT_EQ(log.ListItemsObject()->Count(), 300);
  const Ref<forms::ListItem> newest = log.ListItemsObject()->Item(Variant(int32_t{300}));
  EXPECT_TRUE(newest->Selected());
  EXPECT_EQ(newest->SubItems(1), "Zeile 300");
  EXPECT_EQ(newest->Text().size(), 8u) << newest->Text();  // the time of day, hh:mm:ss
  EXPECT_EQ(log.SelectedItem(), ObjectRef(newest));
  EXPECT_GT(log.topIndex(), 250);
  forms::ListView& errors = w->lst_Errors();
  const Ref<forms::ListItem> last = errors.ListItemsObject()->Item(Variant(int32_t{40}));
  EXPECT_TRUE(last->Selected());
  EXPECT_EQ(last->Text() + "|" + last->SubItems(1) + "|" + last->SubItems(2), "f40|kaputt|\xDC" "bersprungen");
  EXPECT_GT(errors.topIndex(), 30);
  w->unloadForm();
}

TEST_F(FileSyncWindow, TheAbortQuestionSetsTheFlagOnceAndALaterPaintStartsNothing) {
  auto w = make<frm_DialogFileSync>();
  w->loadForm();
  zrv::test::DialogUser::choose(7);
  w->abortCommand();
  EXPECT_FALSE(w->ABORT);
  zrv::test::DialogUser::choose(6);
  w->abortCommand();
  EXPECT_TRUE(w->ABORT);
  w->abortCommand();
  EXPECT_EQ(shownCount("frm_DialogMessage"), 2);
  w->unloadForm();
}

TEST_F(FileSyncWindow, BothProfilesKeepTheirTextsAndTheDescriptionsRoundTrip) {
  for (const SyncWindowProfile* p : {&kLocalSyncWindow, &kFtpSyncWindow}) {
    const std::string written = forms::writeFormDescription(forms::readFormDescription(hSyncWindowDesign(*p)));
    EXPECT_EQ(forms::writeFormDescription(forms::readFormDescription(written)), written) << p->name;
    const ObjectRef made = make<cls_CoreDialog>()->Create(p->name).toObject();
    auto* w = dynamic_cast<frm_DialogFileSync*>(made.get());
    ASSERT_NE(w, nullptr) << p->name;
    EXPECT_EQ(w->Caption(), p->caption);
    EXPECT_EQ(w->Name(), p->name);
    EXPECT_EQ(w->ScaleWidth(), 11040);
    EXPECT_EQ(w->ScaleHeight(), 7770);
    for (int16_t i = 0; i < 6; ++i) {
      EXPECT_EQ(w->lab_Task(i).Caption(), p->tasks[static_cast<size_t>(i)].title);
      EXPECT_EQ(w->lab_TaskDescription(i).Caption(), p->tasks[static_cast<size_t>(i)].description);
      EXPECT_EQ(w->pan_Task(i).PICTUREICON(), p->tasks[static_cast<size_t>(i)].icon);
      EXPECT_EQ(w->pan_Task(i).Top(), 480 + 840 * i);
    }
    EXPECT_FALSE(w->ctl_Header1().Animated());
    w->unloadForm();
  }
  EXPECT_EQ(kLocalSyncWindow.tasks[1].description,
            std::string("Dateien und Ordner im 2. Pfad werden gesucht und inventarisiert."));
}

TEST_F(FileSyncWindow, PicturesAtTheFirstTaskAndDuringTheCopiesWithErrors) {
  for (int i = 1; i <= 12; ++i) put(left() / ("datei" + std::to_string(i) + ".txt"), "x");
  ASSERT_EQ(::mkfifo((left() / "pipe.dat").c_str(), 0600), 0);
  // Taken from inside a real run, once the window shows task 1 and once an error row is in.
  auto taskShown = [](int32_t pTask) {
    forms::Form* f = forms::TestDriver::form("frm_DialogFileSync");
    return f != nullptr &&
           dispatch::get(dispatch::get(f->self(), "bar_ProgressTotal").toObject(), "ValueCur").toLong() == pTask;
  };
  forms::TestDriver d;
  d.when([&] { return taskShown(1); },
         [&] {
           pump();
           picture(*forms::TestDriver::form("frm_DialogFileSync"), "filesync-task1.png");
         });
  d.when(
      [&] {
        forms::Form* f = forms::TestDriver::form("frm_DialogFileSync");
        return taskShown(5) && f->control<forms::ListView>("lst_Errors").ListItemsObject()->Count() > 0;
      },
      [&] {
        forms::Form* f = forms::TestDriver::form("frm_DialogFileSync");
        pump();
        picture(*f, "filesync-task5.png");
      });
  EXPECT_TRUE(sync());
  EXPECT_TRUE(d.finished()) << d.failures();
}

}  // namespace
}  // namespace zrv::gorvan::test
