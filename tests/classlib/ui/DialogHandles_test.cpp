// The progress handle on the dialog library's progress window and the help handle on the
// dialog library's help window: what CREATE and OPENURL hand the window, what progress events set on
// the bar and the detail line, the window unloaded by the progress object's DONE, the user's Abort
// and the help window closed or opened again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/app/cls_Process.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_DialogHelp.h"
#include "classlib/ui/cls_DialogProcess.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "tests/support/DialogUser.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {
namespace {

using Steps = std::vector<std::string>;

// What the progress window shows: the bar's minimum, maximum and value, and the detail line.
struct Shows {
  // The defaulted comparison is exact, also for the doubles. That holds because the expected
  // numbers are small whole values, which a double stores without rounding.
  double min, max, cur;
  std::string details;
  bool operator==(const Shows&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shows.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Shows& s, std::ostream* os) { *os << s.min << ".." << s.max << " at " << s.cur << " '" << s.details << "'"; }

class DialogHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    zrv::test::DialogUser::reset();
  }
  void TearDown() override {
    zrv::test::DialogUser::reset();
  }

  // A handle with its window open.
  Ref<cls_DialogProcess> openProgress() {
    // The window is looked up as the last one opened, so the lookup has to follow CREATE directly.
    // A second call would replace the window member while the first handle still had its own.
    auto handle = make<cls_DialogProcess>();
    handle->CREATE("Copying", "Backup");
    window = zrv::test::DialogUser::lastWindow("frm_DialogProcess");
    return handle;
  }
  // Needs a non-null reference, since it is dereferenced before the cast. An object that is not a
  // form throws std::bad_cast.
  static forms::Form& form(const ObjectRef& w) { return dynamic_cast<forms::Form&>(*w); }
  static Shows shows(const ObjectRef& w) {
    // Reads the window's own controls by name and not the handle, so the comparisons show what
    // really arrived in the window.
    const ObjectRef bar = dispatch::get(w, "bar").toObject();
    return {dispatch::get(bar, "ValueMin").toDouble(), dispatch::get(bar, "ValueMax").toDouble(),
            dispatch::get(bar, "ValueCur").toDouble(),
            dispatch::get(dispatch::get(w, "lab_Details").toObject(), "Caption").toString()};
  }
  // The message the window shows (its label, reached through the form).
  static std::string description(const ObjectRef& w) {
    return dispatch::get(form(w).findControl("lab_Description")->self(), "TEXT").toString();
  }
  static Ref<cls_Connect> blockOf(const ObjectRef& w) {
    return std::dynamic_pointer_cast<cls_Connect>(dispatch::get(w, "CONNECT").toObject());
  }

  // Set by openProgress alone. Keeping this reference lets a test still ask loaded() after the
  // handle has let go of the window.
  ObjectRef window;
};

TEST_F(DialogHandles, ProgressCreateFillsTheWindowAndShowsItWithoutWaiting) {
  const ObjectRef picture = make<cls_Process>();  // any object stands for a picture here
  struct Case {
    Variant icon;
    bool canAbort;
    std::string path;
    bool picture;
  };
  // An icon given as text arrives in PARAMETER and an object arrives in ICON. The abort permission
  // varies as well, so both button bar states occur.
  const Case cases[] = {
      {Variant(""), true, "", false},  // no icon: the description takes its place
      {Variant("Ico\\32\\Computer\\Signs\\copy.ico"), false, "Ico\\32\\Computer\\Signs\\copy.ico", false},
      {Variant(picture), true, "", true},
  };
  for (const Case& c : cases) {
    auto handle = make<cls_DialogProcess>();
    EXPECT_EQ(handle->PROCESS()->CURLEVEL(), ID_ProcLevel_Main);
    EXPECT_FALSE(handle->PROCESS()->ABORT());
    handle->CREATE("Copying files", "Backup", c.icon, c.canAbort);
    const ObjectRef w = zrv::test::DialogUser::lastWindow("frm_DialogProcess");
    ASSERT_NE(w, nullptr);
    forms::Form& f = form(w);
    EXPECT_TRUE(f.loaded() && f.Visible() && !f.shownModally()) << "modeless: SHOW without an argument";
    EXPECT_EQ(f.Caption(), "Backup");
    EXPECT_EQ(description(w), "Copying files");
    const auto d = blockOf(w)->DIALOG();
    EXPECT_EQ(d->PARAMETER, c.path);
    EXPECT_EQ(d->ICON.isObject(), c.picture);
    // The object row is left out because a cls_Process is no real picture. For the text rows the
    // image is hidden with "" and visible with a path.
    if (!c.picture) EXPECT_EQ(f.findControl("img_Icon")->Visible(), !c.path.empty());
    // The permission travels as a number in the platform's Boolean form, -1 for True and 0 for
    // False.
    EXPECT_EQ(d->FLAGS, c.canAbort ? -1 : 0);
    EXPECT_EQ(f.findControl("bar_Buttons")->Visible(), c.canAbort);
    EXPECT_TRUE(same(dispatch::get(w, "PROCESS").toObject(), handle->PROCESS()))
        << "the window holds the handle's progress object";
    EXPECT_EQ(handle->MIN(), 0);
    EXPECT_EQ(handle->MAX(), 100);
    EXPECT_EQ(handle->VALUE(), 0);
    EXPECT_FALSE(dispatch::invoke(w, "PROCESS_ABORT").toBool());
    handle->DONE();
  }
  // Late-bound, the icon and the abort permission may be left out.
  auto handle = make<cls_DialogProcess>();
  // With two arguments the result has to equal the first table row: no icon visible, and FLAGS at
  // -1 because aborting is allowed by default.
  dispatch::invoke(handle, "CREATE", "t", "T");
  const ObjectRef w = zrv::test::DialogUser::lastWindow("frm_DialogProcess");
  EXPECT_EQ(blockOf(w)->DIALOG()->FLAGS, -1);
  EXPECT_FALSE(form(w).findControl("img_Icon")->Visible());
  handle->DONE();
}

TEST_F(DialogHandles, ProgressEventsSetTheBarAndTheDetailLine) {
  auto handle = openProgress();
  auto p = handle->PROCESS();
  struct Case {
    int32_t level;
    double min, max, value;
    const char* details;
    Shows expected;
  };
  // The rows run in order on one window, so each starts from what the row before left. The third
  // shows it: with minimum and maximum both -1 the bar stays at 5..10 with value 7, the 3 is not
  // taken, and just the detail line changes. The last row shows that a minimum of -1 counts as
  // soon as the maximum is something else.
  const Case cases[] = {
      {ID_ProcLevel_Main, 0, 50, 0, "start", {0, 50, 0, "start"}},
      {ID_ProcLevel_Sub, 5, 10, 7, "sub", {5, 10, 7, "sub"}},
      {ID_ProcLevel_Batch, -1, -1, 3, "no range", {5, 10, 7, "no range"}},
      {ID_ProcLevel_Main, 0, 0, 0, "empty", {0, 0, 0, "empty"}},
      {ID_ProcLevel_Main, -1, 4, 2, "half", {-1, 4, 2, "half"}},
  };
  for (const Case& c : cases) {
    auto level = p->LEVEL(c.level);
    level->MIN = c.min;
    level->MAX = c.max;
    level->VALUE = c.value;
    level->DETAILS = c.details;
    level->TEXT = "never shown";
    level->UPDATE();  // LEVELUPDATE
    EXPECT_EQ(shows(window), c.expected) << c.details;
  }
  // LEVELSTART does the same; LEVELDONE, START and UPDATE set nothing.
  p->LEVEL(0)->START("text", "started", 0, 50);
  EXPECT_EQ(shows(window), (Shows{0, 50, 0, "started"}));
  // The 9 is a marker: if LEVELDONE, START or UPDATE were wrongly passed on to the window, the bar
  // would move from 0 to 9.
  p->LEVEL(0)->VALUE = 9;
  p->LEVEL(0)->DONE();
  p->CSTART();
  p->CUPDATE();
  EXPECT_EQ(shows(window), (Shows{0, 50, 0, "started"}));
  EXPECT_EQ(description(window), "Copying")
      << "a level's TEXT does not replace the description";

  // The bar stood at 0 in 0..50. The new range 10..20 no longer contains 0, so the value comes up
  // to 10, while the detail line stays untouched.
  handle->RANGE(10, 20);
  EXPECT_EQ(shows(window), (Shows{10, 20, 10, "started"})) << "the bar keeps its value inside the range";
  // The order keeps the range valid at each step: 10..20 becomes 10..30, then 5..30, and 12
  // already lies inside when it is set.
  handle->setMAX(30);
  handle->setMIN(5);
  handle->setVALUE(12);
  EXPECT_EQ(shows(window), (Shows{5, 30, 12, "started"}));
  EXPECT_EQ(dispatch::get(handle, "VALUE").toDouble(), 12);
  EXPECT_EQ(handle->MIN(), 5);
  EXPECT_EQ(handle->MAX(), 30);
  handle->DONE();
}

TEST_F(DialogHandles, TheProcessDoneEventUnloadsTheWindowAndLaterCallsFail) {
  auto handle = openProgress();
  // The handle's own DONE is not called here. The event alone has to unload the window and make
  // the handle drop it, which the errors below depend on.
  handle->PROCESS()->CDONE();
  EXPECT_FALSE(form(window).loaded());
  EXPECT_EQ(test::errorOf([&] { handle->VALUE(); }), err::ObjectNotSet);
  EXPECT_EQ(test::errorOf([&] { handle->setVALUE(1); }), err::ObjectNotSet);
  EXPECT_EQ(test::errorOf([&] { handle->ABORTED(); }), err::ObjectNotSet);
  // This error arises inside the handling of an event, not in a direct call on the handle, and
  // still has to reach the code that updated the level.
  EXPECT_EQ(test::errorOf([&] { handle->PROCESS()->LEVEL(0)->UPDATE(); }), err::ObjectNotSet)
      << "the event handling lets the error through";
  EXPECT_EQ(test::errorOf([&] { handle->RANGE(1, 2); }), 0) << "RANGE ignores errors";
  EXPECT_EQ(test::errorOf([&] { handle->DONE(); }), 0) << "no window held: nothing";
  EXPECT_FALSE(form(window).loaded());
}

TEST_F(DialogHandles, AbortedMirrorsTheUsersAbortIntoTheProgressObject) {
  auto handle = openProgress();
  auto p = handle->PROCESS();
  EXPECT_FALSE(handle->ABORTED());
  p->setABORT(true);  // written by other code, not the user
  // ABORTED copies the window's state into the progress object, so the true written above is
  // overwritten with false. The call has to come before the next check, which looks at that side
  // effect.
  EXPECT_FALSE(handle->ABORTED());
  EXPECT_FALSE(p->ABORT()) << "reset from the window";
  zrv::test::DialogUser::pressAbort(form(window));
  // Checked before ABORTED is asked again, because that call would copy the state itself and hide
  // whether the button press reached the progress object directly.
  EXPECT_TRUE(p->ABORT());
  EXPECT_TRUE(handle->ABORTED());
  // Asked twice on purpose: reading the abort does not use it up.
  EXPECT_TRUE(handle->ABORTED());
  EXPECT_TRUE(p->ABORT());
  EXPECT_TRUE(dispatch::invoke(handle, "ABORTED").toBool());
  EXPECT_TRUE(form(window).loaded()) << "the window stays open";
  handle->DONE();
}

TEST_F(DialogHandles, AnotherProgressObjectTakesOverTheEvents) {
  auto handle = openProgress();
  auto old = handle->PROCESS();
  auto other = make<cls_Process>();
  dispatch::set(handle, "PROCESS", other);
  EXPECT_TRUE(same(handle->PROCESS(), other));
  const Shows before = shows(window);
  // Both calls would be visible if the handle still listened to the old object: the first would
  // change range and detail line, the second would unload the window.
  old->LEVEL(0)->START("", "old", 0, 9);
  old->CDONE();
  EXPECT_EQ(shows(window), before) << "the old object moves nothing";
  EXPECT_TRUE(form(window).loaded());
  other->LEVEL(1)->START("", "new", 0, 9);
  EXPECT_EQ(shows(window), (Shows{0, 9, 0, "new"}));
  other->CDONE();
  EXPECT_FALSE(form(window).loaded());
}

TEST_F(DialogHandles, HelpOpensReportsClosingAndReopensOnAFreshWindow) {
  auto help = make<cls_DialogHelp>();
  EXPECT_FALSE(help->ABORTED()) << "no window yet";
  help->OPENURL("C:\\Help\\core.hlp");
  const ObjectRef first = zrv::test::DialogUser::lastWindow("frm_DialogHelp");
  ASSERT_NE(first, nullptr);
  auto& window = dynamic_cast<forms::Form&>(*first);
  EXPECT_TRUE(window.loaded());
  EXPECT_FALSE(window.shownModally()) << "the caller keeps running";
  EXPECT_TRUE(dispatch::get(first, "vVisible").toBool());
  EXPECT_EQ(window.Caption(), "Online Hilfe");
  EXPECT_NE(window.Icon(), nullptr);
  // The handle's HYPERTEXT has to be the very object inside the window's control, so that what a
  // caller does with it acts on the page shown.
  const ObjectRef hyper = dispatch::get(first, "cHyper").toObject();
  const ObjectRef engine = help->HYPERTEXT();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(same(engine, dispatch::get(hyper, "HYPERTEXT").toObject()));
  EXPECT_EQ(dispatch::get(hyper, "SOURCE").toLong(), 1) << "read from a file";
  EXPECT_EQ(dispatch::get(hyper, "Data").toString(), "C:\\Help\\core.hlp");
  EXPECT_EQ(dispatch::get(hyper, "PAGE").toString(), "Start");
  EXPECT_FALSE(help->ABORTED());

  // Closes the window the way its system menu does, without the handle's DONE. The handle keeps
  // the closed window and therefore reports ABORTED.
  window.unloadForm(forms::vbFormControlMenu);
  EXPECT_TRUE(help->ABORTED());

  dispatch::invoke(help, "OPENURL", "C:\\Help\\other.hlp", "Index");
  const ObjectRef second = zrv::test::DialogUser::lastWindow("frm_DialogHelp");
  // The variable first still holds the closed window, so its address cannot be reused and the
  // comparison really tells two objects apart.
  EXPECT_FALSE(same(first, second));
  EXPECT_EQ(zrv::test::DialogUser::windows().size(), 2u);
  EXPECT_EQ(dispatch::get(dispatch::get(second, "cHyper").toObject(), "PAGE").toString(), "Index");
  EXPECT_FALSE(help->ABORTED());

  help->DONE();
  EXPECT_FALSE(dynamic_cast<forms::Form&>(*second).loaded()) << "DONE unloads the held window";
  // Unlike after the user's closing above, the handle no longer holds a window after DONE, so an
  // unloaded window does not count as aborted here.
  EXPECT_FALSE(help->ABORTED()) << "no window held";
  EXPECT_EQ(test::errorOf([&] { help->DONE(); }), 0);
  EXPECT_EQ(test::errorOf([&] { help->HYPERTEXT(); }), err::ObjectNotSet);
}

}  // namespace
}  // namespace zrv::stavik
