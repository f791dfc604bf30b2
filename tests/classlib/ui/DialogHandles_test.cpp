// The progress and help handles on the recording stand-in windows: what CREATE and OPENURL hand
// the window, the order in which progress events set the bar, the window unloaded by the progress
// object's DONE, the user's Abort and the help window closed or opened again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/app/cls_Process.h"
#include "classlib/ui/DialogFormStandIns.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_DialogHelp.h"
#include "classlib/ui/cls_DialogProcess.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {
namespace {

using Steps = std::vector<std::string>;

class DialogHandles : public ::testing::Test {
 protected:
  void SetUp() override { DialogFormStandIns::reset(); }
  void TearDown() override { DialogFormStandIns::reset(); }

  // A handle with its window open, and the window's steps so far forgotten.
  Ref<cls_DialogProcess> openProgress() {
    auto handle = make<cls_DialogProcess>();
    handle->CREATE("Copying", "Backup");
    window = DialogFormStandIns::lastProcessWindow();
    seen = window ? window->steps().size() : 0;
    return handle;
  }
  // The window's steps since the last call.
  Steps newSteps() {
    Steps s(window->steps().begin() + static_cast<std::ptrdiff_t>(seen), window->steps().end());
    seen = window->steps().size();
    return s;
  }

  Ref<frm_DialogProcess> window;
  size_t seen = 0;
};

TEST_F(DialogHandles, ProgressCreateFillsTheWindowAndShowsItWithoutWaiting) {
  const ObjectRef picture = make<cls_Process>();  // any object stands for a picture here
  struct Case {
    Variant icon;
    bool canAbort;
    std::string path;
    bool picture;
    bool shown;
  };
  const Case cases[] = {
      {Variant(""), true, "", false, false},  // no icon: the description takes its place
      {Variant("Ico\\32\\Computer\\Signs\\copy.ico"), false, "Ico\\32\\Computer\\Signs\\copy.ico", false, true},
      {Variant(picture), true, "", true, true},
  };
  for (const Case& c : cases) {
    auto handle = make<cls_DialogProcess>();
    EXPECT_EQ(handle->PROCESS()->CURLEVEL(), ID_ProcLevel_Main);
    EXPECT_FALSE(handle->PROCESS()->ABORT());
    handle->CREATE("Copying files", "Backup", c.icon, c.canAbort);
    auto w = DialogFormStandIns::lastProcessWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption, "Backup");
    EXPECT_EQ(w->description, "Copying files");
    EXPECT_EQ(w->iconPath, c.path);
    EXPECT_EQ(w->iconPicture != nullptr, c.picture);
    EXPECT_EQ(w->iconShown, c.shown);
    EXPECT_EQ(w->canAbort, c.canAbort);
    EXPECT_EQ(w->CONNECT()->DIALOG()->FLAGS, c.canAbort ? -1 : 0);
    EXPECT_TRUE(same(w->PROCESS(), handle->PROCESS())) << "the window holds the handle's progress object";
    EXPECT_EQ(w->steps(), Steps{"SHOW"}) << "modeless: SHOW without an argument";
    EXPECT_EQ(handle->MIN(), 0);
    EXPECT_EQ(handle->MAX(), 100);
    EXPECT_EQ(handle->VALUE(), 0);
    EXPECT_FALSE(w->PROCESS_ABORT());
  }
  // Late-bound, the icon and the abort permission may be left out.
  auto handle = make<cls_DialogProcess>();
  dispatch::invoke(handle, "CREATE", "t", "T");
  EXPECT_TRUE(DialogFormStandIns::lastProcessWindow()->canAbort);
  EXPECT_FALSE(DialogFormStandIns::lastProcessWindow()->iconShown);
}

TEST_F(DialogHandles, ProgressEventsSetMaximumMinimumValueThenTheDetailLine) {
  auto handle = openProgress();
  auto p = handle->PROCESS();
  struct Case {
    int32_t level;
    double min, max, value;
    const char* details;
    Steps expected;
  };
  const Case cases[] = {
      {ID_ProcLevel_Main, 0, 50, 0, "start", {"ValueMax=50", "ValueMin=0", "ValueCur=0", "CAPTION=start"}},
      {ID_ProcLevel_Sub, 5, 10, 7, "sub", {"ValueMax=10", "ValueMin=5", "ValueCur=7", "CAPTION=sub"}},
      {ID_ProcLevel_Batch, -1, -1, 3, "no range", {"CAPTION=no range"}},
      {ID_ProcLevel_Main, 0, 0, 0, "empty", {"ValueMax=0", "ValueMin=0", "ValueCur=0", "CAPTION=empty"}},
      {ID_ProcLevel_Main, -1, 4, 2, "half", {"ValueMax=4", "ValueMin=-1", "ValueCur=2", "CAPTION=half"}},
  };
  for (const Case& c : cases) {
    auto level = p->LEVEL(c.level);
    level->MIN = c.min;
    level->MAX = c.max;
    level->VALUE = c.value;
    level->DETAILS = c.details;
    level->TEXT = "never shown";
    level->UPDATE();  // LEVELUPDATE
    EXPECT_EQ(newSteps(), c.expected) << c.details;
  }
  // LEVELSTART does the same; LEVELDONE, START and UPDATE set nothing.
  p->LEVEL(0)->START("text", "started", 0, 50);
  EXPECT_EQ(newSteps(), (Steps{"ValueMax=50", "ValueMin=0", "ValueCur=0", "CAPTION=started"}));
  p->LEVEL(0)->DONE();
  p->CSTART();
  p->CUPDATE();
  EXPECT_EQ(newSteps(), Steps{});
  EXPECT_EQ(window->description, "Copying") << "a level's TEXT does not replace the description";

  handle->RANGE(10, 20);
  EXPECT_EQ(newSteps(), (Steps{"ValueMin=10", "ValueMax=20"}));
  handle->setMAX(30);
  handle->setMIN(5);
  handle->setVALUE(12);
  EXPECT_EQ(newSteps(), (Steps{"ValueMax=30", "ValueMin=5", "ValueCur=12"}));
  EXPECT_EQ(dispatch::get(handle, "VALUE").toDouble(), 12);
  EXPECT_EQ(handle->MIN(), 5);
  EXPECT_EQ(handle->MAX(), 30);
}

TEST_F(DialogHandles, TheProcessDoneEventUnloadsTheWindowAndLaterCallsFail) {
  auto handle = openProgress();
  handle->PROCESS()->CDONE();
  EXPECT_EQ(newSteps(), Steps{"UNLOAD"});
  EXPECT_FALSE(window->loaded);
  EXPECT_EQ(test::errorOf([&] { handle->VALUE(); }), err::ObjectNotSet);
  EXPECT_EQ(test::errorOf([&] { handle->setVALUE(1); }), err::ObjectNotSet);
  EXPECT_EQ(test::errorOf([&] { handle->ABORTED(); }), err::ObjectNotSet);
  EXPECT_EQ(test::errorOf([&] { handle->PROCESS()->LEVEL(0)->UPDATE(); }), err::ObjectNotSet)
      << "the event handling lets the error through";
  EXPECT_EQ(test::errorOf([&] { handle->RANGE(1, 2); }), 0) << "RANGE ignores errors";
  EXPECT_EQ(test::errorOf([&] { handle->DONE(); }), 0) << "no window held: nothing";
  EXPECT_EQ(newSteps(), Steps{});
}

TEST_F(DialogHandles, AbortedMirrorsTheUsersAbortIntoTheProgressObject) {
  auto handle = openProgress();
  auto p = handle->PROCESS();
  EXPECT_FALSE(handle->ABORTED());
  p->setABORT(true);  // written by other code, not the user
  EXPECT_FALSE(handle->ABORTED());
  EXPECT_FALSE(p->ABORT()) << "reset from the window";
  window->pressAbort();
  EXPECT_TRUE(p->ABORT());
  EXPECT_TRUE(handle->ABORTED());
  EXPECT_TRUE(handle->ABORTED());
  EXPECT_TRUE(p->ABORT());
  EXPECT_TRUE(dispatch::invoke(handle, "ABORTED").toBool());
}

TEST_F(DialogHandles, AnotherProgressObjectTakesOverTheEvents) {
  auto handle = openProgress();
  auto old = handle->PROCESS();
  auto other = make<cls_Process>();
  dispatch::set(handle, "PROCESS", other);
  EXPECT_TRUE(same(handle->PROCESS(), other));
  old->LEVEL(0)->START("", "old", 0, 9);
  old->CDONE();
  EXPECT_EQ(newSteps(), Steps{}) << "the old object moves nothing";
  other->LEVEL(1)->START("", "new", 0, 9);
  EXPECT_EQ(newSteps(), (Steps{"ValueMax=9", "ValueMin=0", "ValueCur=0", "CAPTION=new"}));
  other->CDONE();
  EXPECT_EQ(newSteps(), Steps{"UNLOAD"});
}

TEST_F(DialogHandles, HelpOpensReportsClosingAndReopensOnAFreshWindow) {
  auto help = make<cls_DialogHelp>();
  EXPECT_FALSE(help->ABORTED()) << "no window yet";
  help->OPENURL("C:\\Help\\core.hlp");
  auto first = DialogFormStandIns::lastHelpWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->steps(), (Steps{"SHOW", "Form_Load"}));
  EXPECT_TRUE(first->vVisible);
  EXPECT_TRUE(first->topmost);
  EXPECT_EQ(first->icon, "Ico\\32\\Computer\\Signs\\help.ico");
  EXPECT_EQ(first->caption, "Online Hilfe");
  auto engine = std::dynamic_pointer_cast<StandInHypertext>(help->HYPERTEXT());
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(same(engine, first->cHyper()->HYPERTEXT()));
  EXPECT_EQ(engine->SOURCE, 1) << "read from a file";
  EXPECT_EQ(engine->DATA, "C:\\Help\\core.hlp");
  EXPECT_EQ(engine->PAGE, "Start");
  EXPECT_FALSE(help->ABORTED());

  first->userCloses();
  EXPECT_TRUE(help->ABORTED());

  dispatch::invoke(help, "OPENURL", "C:\\Help\\other.hlp", "Index");
  auto second = DialogFormStandIns::lastHelpWindow();
  EXPECT_FALSE(same(first, second));
  EXPECT_EQ(DialogFormStandIns::helpWindowsMade(), 2);
  EXPECT_EQ(first->steps().back(), "UNLOAD") << "the held window is unloaded first";
  EXPECT_EQ(second->cHyper()->HYPERTEXT()->PAGE, "Index");
  EXPECT_FALSE(help->ABORTED());

  help->DONE();
  EXPECT_EQ(second->steps().back(), "UNLOAD");
  EXPECT_FALSE(help->ABORTED()) << "no window held";
  EXPECT_EQ(test::errorOf([&] { help->DONE(); }), 0);
  EXPECT_EQ(test::errorOf([&] { help->HYPERTEXT(); }), err::ObjectNotSet);
}

}  // namespace
}  // namespace zrv::stavik
