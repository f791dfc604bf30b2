// The progress window: a fresh window, the abort command offered or not (FLAGS), the bar's range
// and value, the user's Abort seen inside a loop of PROCESS_SET_CUR (twice, with and without a
// progress object), a failing icon that leaves no abort on an operation that cannot abort, a real
// folder search run through the dialog front's progress handle stopped by Abort, and a picture of
// a half-full window.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "classlib/app/cls_Process.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogProcess.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/buttons/ctl_Percent.h"
#include "dialogs/common/frm_DialogProcess.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {
namespace {

// Shared steps for the tests below: progress() fills the dialog block, shows the window and hands
// it back still loaded, so a test ends it with PROCESS_END(). clickAbort() finds the command
// through the bar's own item list, so a bar that does not offer it makes the test fail.
class ProgressDialog : public DialogTest {
 protected:
  // The whole block is set before SHOW, because the tests read caption, width and controls right
  // after it. An icon can come as a value in ICON or as a path in PARAMETER.
  static Ref<frm_DialogProcess> progress(int32_t flags, const Variant& icon = Variant(), const std::string& path = "") {
    auto f = make<frm_DialogProcess>();
    f->CONNECT()->DIALOG()->TITLE = "Kopieren";
    f->CONNECT()->DIALOG()->MESSAGE = "Die Dateien werden kopiert.";
    f->CONNECT()->DIALOG()->FLAGS = flags;
    f->CONNECT()->DIALOG()->ICON = icon;
    f->CONNECT()->DIALOG()->PARAMETER = path;
    f->SHOW(Variant::missing(), Variant::missing());
    pump();
    return f;
  }
  // Clicks the sidebar's abort command, as the user does.
  static void clickAbort(frm_DialogProcess& f) {
    for (const kavrin::CmdBarItem& i : f.bar_Buttons().items()) {
      if (i.ID != "ABORT") continue;
      // Item positions are in twips and the click wants pixels, at 15 twips each. An item at Left
      // 150 with Width 900 is hit in its middle, at (150 + 450) / 15 = 40.
      forms::TestDriver::clickAt("frm_DialogProcess.bar_Buttons", (i.Left + i.Width / 2) / 15, (i.Top + i.Height / 2) / 15);
      return;
    }
    // ADD_FAILURE records the failure but does not end the test, so a caller's loop still needs a
    // limit of its own.
    ADD_FAILURE() << "no abort command";
  }
};

TEST_F(ProgressDialog, AFreshWindowWithAndWithoutTheAbortCommand) {
  // -1 has every bit set, so the abort command is offered whichever bit the window tests. The icon
  // comes from the path alone here, as ICON stays empty.
  auto f = progress(-1, Variant(), "Ico\\32\\Computer\\Signs\\Information.ico");
  EXPECT_TRUE(f->Visible());
  EXPECT_FALSE(f->shownModally());
  EXPECT_EQ(f->Caption(), "Kopieren");
  EXPECT_EQ(f->bar().ValueMin(), 0);
  EXPECT_EQ(f->bar().ValueMax(), 100);
  EXPECT_EQ(f->bar().ValueCur(), 0);
  EXPECT_EQ(f->lab_Details().Caption(), "");
  EXPECT_EQ(dispatch::get(f->lab_Description().self(), "TEXT").toString(), "Die Dateien werden kopiert.");
  EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, 0);
  EXPECT_EQ(f->Width(), 6090);
  EXPECT_TRUE(f->bar_Buttons().Visible());
  EXPECT_TRUE(f->bar_Buttons().butAbort());
  EXPECT_TRUE(f->img_Icon().Visible());
  f->PROCESS_END();
  // The reference in f keeps the object alive after the window is gone, so its state can still be
  // asked.
  EXPECT_FALSE(f->loaded());

  // Nothing to abort: 1455 twips narrower, no command bar. Without any icon the message starts at
  // the icon's place.
  auto g = progress(0);
  EXPECT_EQ(g->Width(), 6090 - 1455);
  EXPECT_FALSE(g->bar_Buttons().Visible());
  EXPECT_FALSE(g->bar_Buttons().butAbort());
  EXPECT_FALSE(g->img_Icon().Visible());
  EXPECT_EQ(g->lab_Description().Left(), 180);
  // The right edge stays at 780 + 3675 = 4455 while the left one moves from 780 to 180, which
  // makes the text 600 twips wider: 4275.
  EXPECT_EQ(g->lab_Description().Width(), 780 + 3675 - 180);
  g->PROCESS_END();

  // A value that is no picture fails its own step only: still no abort command.
  auto h = progress(0, Variant(int32_t{5}));
  EXPECT_EQ(h->Width(), 6090 - 1455);
  EXPECT_FALSE(h->bar_Buttons().butAbort());
  h->PROCESS_END();
}

TEST_F(ProgressDialog, RangeAndValueByNameHalfFull) {
  auto f = progress(-1);
  const ObjectRef form = f->self();
  // These calls go by name, so a renamed method or property would compile and fail only here, at
  // run time.
  dispatch::invoke(form, "PROCESS_SET_RANGE", int32_t{10}, int32_t{20});
  dispatch::invoke(form, "PROCESS_SET_CUR", int32_t{15});
  const ObjectRef bar = dispatch::get(form, "bar").toObject();
  EXPECT_EQ(dispatch::get(bar, "ValueMin").toDouble(), 10);
  EXPECT_EQ(dispatch::get(bar, "ValueMax").toDouble(), 20);
  EXPECT_EQ(dispatch::get(bar, "ValueCur").toDouble(), 15);
  dispatch::let(dispatch::get(form, "lab_Details").toObject(), "CAPTION", Variant(std::string("Datei 15 von 20")));
  EXPECT_EQ(f->lab_Details().Caption(), "Datei 15 von 20");
  picture(*f, "progress-half.png");
  dispatch::invoke(form, "PROCESS_END");
  EXPECT_FALSE(f->loaded());
}

TEST_F(ProgressDialog, AbortSeenInsideTheLoopTwiceWithAndWithoutAProgressObject) {
  for (const bool withProcess : {true, false}) {
    SCOPED_TRACE(withProcess ? "with PROCESS" : "without PROCESS");
    auto f = make<frm_DialogProcess>();
    f->CONNECT()->DIALOG()->FLAGS = -1;
    // The object is made in both rounds but attached only in the first. In the second it must stay
    // untouched, which is why ABORT() is compared with withProcess below.
    auto process = make<stavik::cls_Process>();
    if (withProcess) f->setPROCESS(process);
    f->SHOW(Variant::missing(), Variant::missing());
    pump();
    forms::TestDriver d;
    int turns = 0;
    bool abortedAtFirst = false;
    // turns counts how often the conditions are asked, not the passes of the loop below. The first
    // click comes when the count reaches 4, and the second waits until the same counter is past 8.
    d.when([&] { return ++turns > 3; }, [&] { clickAbort(*f); });
    d.when([] { return true; }, [&] { abortedAtFirst = f->PROCESS_ABORT(); });
    d.when([&] { return ++turns > 8; }, [&] { clickAbort(*f); });
    int i = 0;
    // The steps get their chance inside PROCESS_SET_CUR. The remainder keeps the value between 0
    // and 99, within the default range, and the limit of 500 ends the loop if the abort is never
    // seen.
    for (; i < 500 && !d.finished(); ++i) f->PROCESS_SET_CUR(i % 100);
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_TRUE(abortedAtFirst) << "from the first click on";
    EXPECT_TRUE(f->PROCESS_ABORT());
    EXPECT_EQ(f->CONNECT()->DIALOG()->CHOICE, 2);
    EXPECT_EQ(process->ABORT(), withProcess);
    EXPECT_TRUE(f->loaded()) << "the window never closes itself on abort";
    f->PROCESS_END();
  }
}

TEST_F(ProgressDialog, AFolderSearchThroughTheFrontsHandleStopsOnAbort) {
  zrv::test::TempFolder dir;
  for (int i = 0; i < 40; ++i) std::ofstream(dir.path() / ("f" + std::to_string(i) + ".txt")) << i;
  auto front = make<stavik::cls_Dialog>();
  const Ref<stavik::cls_DialogProcess> handle = front->PROCESS("Suche", "Dateien", Variant(""), true);
  ASSERT_NE(handle, nullptr);
  // The handle is not the form itself, so the window is looked up by name. The check for null
  // comes before the click step dereferences it.
  auto* window = dynamic_cast<frm_DialogProcess*>(forms::TestDriver::form("frm_DialogProcess"));
  ASSERT_NE(window, nullptr);
  forms::TestDriver d;
  int turns = 0;
  d.when([&] { return ++turns > 5; }, [&] { clickAbort(*window); });
  auto files = make<stavik::cls_FileTool>();
  // Passing handle->PROCESS() ties the search to the window: the abort clicked there reaches the
  // search through this object.
  const auto found =
      files->CONTENT(path::toWindows(dir.path().string()) + "\\*.*", false, true, true, handle->PROCESS());
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(found, nullptr) << "the search stopped at the abort";
  EXPECT_TRUE(handle->ABORTED());
  // An abort leaves the window open, so the caller finishes with the handle in this case too.
  handle->DONE();
}

}  // namespace
}  // namespace zrv::gorvan::test
