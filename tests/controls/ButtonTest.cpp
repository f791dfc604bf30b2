// The button on real forms: new and stored defaults, the let rules (Design, DesignReset, the drop
// switches, paths against pictures), the access key, the event orders of mouse, keys, access key,
// drop and split buttons with their menu, caption links, the cursor by memory, a disabled button,
// focus, the default role, the transparent back, and its design and style files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "classlib/data/PropertyBag.h"
#include "classlib/menus/frm_DialogMenu.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/system/cls_APIFile.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/foundation/ctl_Pannel.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/controls/ControlFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

constexpr const char* kButtonClass = "ZRV_Kavrin.ctl_Button";
using Log = std::vector<std::string>;

// Asked from the graphics object at run time, so an expected colour is named by its system index
// and not by a fixed RGB value.
int32_t buttonSystemColor(int32_t k) { return mdl_GlobalExtern::hGraphics()->COLOR()->SYSTEM(k); }

// The fixture for all button tests. A test places controls with load(), subscribes with record()
// and compares the whole log with an expected list, so a missing, extra or misplaced event fails.
// A test that loads a second form while handlers are connected must clear conns first.
class Button : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    setLong(kCoolEffectsKey, 0);  // hover only where a test asks for it
    // Settings are cached, so the value just written would not be seen while one from an earlier
    // test is still held.
    mdl_Tools::forgetCachedSettings();
  }
  void TearDown() override {
    // The handlers capture this and write to log, so they are disconnected before the base class
    // takes the rest down.
    conns.clear();
    ControlTest::TearDown();
  }

  // Each control is built from its stored bag, as on a saved form. The pump handles what show()
  // has queued, so the test starts from a settled form. An empty list gives a bare form, to which
  // addControl can add a new control.
  Ref<forms::Form> load(const std::vector<Placed>& controls) {
    auto f = make<forms::Form>(design(controls));
    f->show();
    pump();
    return f;
  }
  // A key left out of settings takes its stored default, which can differ from that of a newly
  // added button. The top is fixed at 120, so a second button needs its own left, such as 1500, to
  // stay clear of the first.
  static Placed button(const std::string& name, std::vector<std::pair<std::string, Variant>> settings = {},
                       double left = 120) {
    return Placed{kButtonClass, name, bag(settings), left, 120};
  }
  // The name must stay exeMain, because record() looks the executor up as frmTest.exeMain.
  static Placed executor() { return Placed{"ZRV_Kavrin.ctl_Executor", "exeMain", bag({}), 5000, 120}; }
  // A plain text box to take the focus or the pointer.
  static forms::Control& other(forms::Form& f, float left, float top) {
    forms::Control& t = f.addControl("VB.TextBox", "txtOther");
    t.Move(left, top, 1200, 600);
    t.setVisible(true);
    pump();
    return t;
  }

  // Connects the button's events to the shared log. The entries carry no button name, so two
  // recorded buttons can be told apart only by their scripts. For the second one pass withExecutor
  // as false; otherwise the executor is connected twice and logs each script twice.
  void record(forms::Form& f, const std::string& name = "btnA", bool withExecutor = true) {
    auto& b = f.control<ctl_Button>(name);
    // The inner lambda keeps only the pointer. That holds for the string literals passed here,
    // which live as long as the program.
    auto add = [this](const char* what) { return [this, what] { log.push_back(what); }; };
    conns.emplace_back(b.Clicked.connect(add("Click")));
    conns.emplace_back(b.Down.connect(add("Down")));
    conns.emplace_back(b.Up.connect(add("Up")));
    conns.emplace_back(b.DROPDOWN.connect(add("DROPDOWN")));
    conns.emplace_back(b.MouseOver.connect(add("MouseOver")));
    conns.emplace_back(b.MouseOut.connect(add("MouseOut")));
    conns.emplace_back(b.DBLCLICK.connect(add("DBLCLICK")));
    conns.emplace_back(b.EXECUTE.connect([this](std::string& s) { log.push_back("EXECUTE " + s); }));
    conns.emplace_back(b.MOUSEDOWN.connect([this](int16_t&, int16_t&, float&, float&) { log.push_back("MOUSEDOWN"); }));
    conns.emplace_back(b.MOUSEUP.connect([this](int16_t&, int16_t&, float&, float&) { log.push_back("MOUSEUP"); }));
    // Moves are counted and not logged, so a pointer moving on its way to a click does not disturb
    // the compared orders.
    conns.emplace_back(b.MOUSEMOVE.connect([this](int16_t&, int16_t&, float&, float&) { moves++; }));
    conns.emplace_back(b.KeyDown.connect([this](int16_t&, int16_t&) { log.push_back("KeyDown"); }));
    conns.emplace_back(b.KeyPress.connect([this](int16_t&) { log.push_back("KeyPress"); }));
    conns.emplace_back(b.KeyUp.connect([this](int16_t&, int16_t&) { log.push_back("KeyUp"); }));
    // A form without an executor is fine: find gives null and only the button's own events are
    // logged. The separate "executor" prefix shows whether a script reached the button's handler
    // first.
    if (forms::Control* e = forms::TestDriver::find("frmTest.exeMain"); e != nullptr && withExecutor)
      conns.emplace_back(dynamic_cast<ctl_Executor&>(*e).EXECUTE.connect(
          [this](std::string& s) { log.push_back("executor " + s); }));
  }

  // A user's choice in the open menu: the pointer to the entry, then a click.
  static void chooseEntry(stavik::frm_DialogMenu& m, int32_t index) {
    // The middle of the entry's height, 10 pixels in from the left. The point is turned into
    // screen coordinates because the input calls work on the screen and not on the menu window.
    user::POINT p{10, m.entryTop(index) + m.entryHeight() / 2};
    user::ClientToScreen(m.hWnd(), &p);
    user::input::mouseMove(p.x, p.y);
    user::input::click(p.x, p.y);
  }
  // Chooses entry `index` of the first menu window that opens, as a user would, noting where it
  // opened; a menu that does not close on the click is closed with Esc after a while.
  static Timer chooser(int32_t index, int32_t& x, int32_t& y, std::function<void()> seen = {}) {
    // The count is shared, so it survives from tick to tick and in copies of the callback. The
    // callback also holds x and y by reference: they must outlive the returned timer, and the
    // caller must keep that timer while the menu is open.
    auto turns = std::make_shared<int>(0);
    return Timer(std::chrono::milliseconds(20), [index, &x, &y, seen, turns] {
      for (forms::Form* w : forms::loadedForms()) {
        auto* m = dynamic_cast<stavik::frm_DialogMenu*>(w);
        // Skips other forms, and a menu that is loaded but not yet shown, so only ticks with a
        // visible menu count as turns.
        if (m == nullptr || !m->DLG_VISIBLE) continue;
        if (++*turns == 3) {  // once the window stands where it opens
          x = m->POS_X;
          y = m->POS_Y;
          if (seen) seen();
          chooseEntry(*m, index);
        } else if (*turns > 50) {
          // Reached from the 51st turn on, about one second at 20 ms a tick. Esc is sent again at
          // each tick until the menu is gone, since the press that opened it does not return
          // before then.
          user::input::keyDown(27);
          user::input::keyUp(27);
        }
      }
    });
  }
  // Entries are counted from 1 when chosen: chooser(1) raises the script E1 and chooser(2) raises
  // E2.
  static Ref<stavik::cls_Menu> menu() {
    auto m = make<stavik::cls_Menu>();
    m->CREATE("Eins", "E1");
    m->CREATE("Zwei", "E2");
    return m;
  }

  Log log;
  std::vector<ScopedConnection> conns;
  int moves = 0;
};

TEST_F(Button, NewAndStoredDefaultsDiffer) {
  // This bag holds a single key, so everything else checked on btnStored is the default used when
  // a key is missing. The button added next has no bag and shows the defaults of a new control.
  auto f = load({button("btnStored", {{"PictureFactor", 0.0}})});
  auto& fresh = dynamic_cast<ctl_Button&>(f->addControl(kButtonClass, "btnNew"));
  EXPECT_EQ(fresh.BORDERSTYLE(), 70);
  EXPECT_EQ(fresh.BorderFill(), 5);
  EXPECT_TRUE(fresh.RamSensitive());
  EXPECT_EQ(fresh.TEXT(), "&OK");
  EXPECT_EQ(fresh.PICTUREICON(), "Ico\\20\\Computer\\Signs\\OK.ico");
  EXPECT_EQ(fresh.BorderColor(), buttonSystemColor(15));
  EXPECT_EQ(fresh.BorderColor2(), buttonSystemColor(16));
  EXPECT_EQ(fresh.BackColorValue(), buttonSystemColor(5));
  // The cast is needed because the value is above the largest int32_t; both sides are compared as
  // the negative number with the same bits.
  EXPECT_EQ(fresh.TEXTCOLOR(), static_cast<int32_t>(0x80000012u));
  EXPECT_EQ(fresh.MousePointer(), 99) << "256 MB: the hand";
  EXPECT_FALSE(fresh.DesignReset());
  EXPECT_EQ(fresh.ctrlType(), "ctl_Button");

  auto& stored = f->control<ctl_Button>("btnStored");
  EXPECT_EQ(stored.BORDERSTYLE(), 60);
  EXPECT_EQ(stored.BorderFill(), 0);
  EXPECT_FALSE(stored.RamSensitive());
  EXPECT_EQ(stored.TEXT(), "Noname");
  EXPECT_EQ(stored.PictureFactor(), 1) << "0 is read as 1";
  EXPECT_EQ(stored.DropMenu(), nullptr);
  // The same 0 that reading turned into 1 is kept here, so the correction belongs to reading the
  // bag and not to the property.
  stored.letPictureFactor(0);
  EXPECT_EQ(stored.PictureFactor(), 0) << "a let keeps 0";
}

TEST_F(Button, LetRules) {
  auto f = load({button("btnA")});
  auto& b = f->control<ctl_Button>("btnA");

  // The link between the two switches runs one way: turning DropSeperate on turns DropButton on as
  // well, but turning DropButton off does not take DropSeperate back.
  b.letDropSeperate(true);
  EXPECT_TRUE(b.DropButton());
  b.letDropButton(false);
  EXPECT_TRUE(b.DropSeperate()) << "DropButton False leaves DropSeperate";

  // Caption and border get values first, so that the next let visibly clears them: Design 0
  // empties the text, zeroes border style and fill, and sets the four colours to the unset marker.
  b.letTEXT("&Weiter");
  b.letBORDERSTYLE(40);
  b.letDesign(0);
  EXPECT_EQ(b.TEXT(), "");
  EXPECT_EQ(b.BORDERSTYLE(), 0);
  EXPECT_EQ(b.BorderFill(), 0);
  for (int32_t c : {b.BorderColor(), b.BorderColor2(), b.TEXTCOLOR(), b.TEXTBORDERCOLOR()}) EXPECT_EQ(c, kUnsetColor);
  b.Refresh();
  pump();
  EXPECT_EQ(b.face().Style.BorderColor, kUnsetColor) << "design 0 draws the markers as they are";
  // Design is the last name reported, whatever the let and the paint before this line have
  // reported for other properties.
  EXPECT_EQ(b.changedProperties().back(), "Design");

  // A fill of 2 is set first, so that the 5 read below can only come from the reset. DesignReset
  // works as a command: True restores the border colours and the fill, and the property reads
  // False again straight afterwards.
  b.letBorderFill(2);
  b.letDesignReset(true);
  EXPECT_EQ(b.BorderColor(), buttonSystemColor(15));
  EXPECT_EQ(b.BorderColor2(), buttonSystemColor(16));
  EXPECT_EQ(b.BorderFill(), 5);
  EXPECT_FALSE(b.DesignReset());

  // BackColor is stored and drawn without a report.
  const size_t reports = b.changedProperties().size();
  b.letBackColor(0x336699);
  EXPECT_EQ(b.changedProperties().size(), reports);

  // A copy of a menu by let, the menu itself by set; neither redraws nor fails on Nothing.
  auto m = menu();
  dispatch::let(b.self(), "DropMenu", Variant(ObjectRef(m)));
  ASSERT_NE(b.DropMenu(), nullptr);
  // The pointers differ while the count of 2 matches, so the let made a second menu with the
  // entries in it. The set further down must give back the very same object.
  EXPECT_NE(b.DropMenu().get(), m.get());
  EXPECT_EQ(b.DropMenu()->CHILDREN(), 2);
  b.setDropMenu(m);
  EXPECT_EQ(b.DropMenu().get(), m.get());
}

// Two layers are compared here: the button's properties, which hold what was set, and
// face().Style, which holds what was drawn. A preset fills gaps in the drawn style only, so
// BorderColor() stays unset while the painted border has a colour.
TEST_F(Button, PresetsFillOnlyWhatIsUnset) {
  auto f = load({button("btnA")});
  auto& b = f->control<ctl_Button>("btnA");
  b.letDesign(1);
  b.letDesignButton(11);
  // face() is read after a Refresh and a pump, since the drawn style must first be worked out with
  // the new design.
  b.Refresh();
  pump();
  EXPECT_NE(b.face().Style.BorderColor, kUnsetColor) << "green scheme";
  EXPECT_NE(b.face().Style.TextColor, kUnsetColor);
  EXPECT_EQ(b.BorderColor(), kUnsetColor) << "the property stays unset";

  b.letDesignButton(21);
  b.letTEXT("Weiter");
  b.Refresh();
  pump();
  EXPECT_EQ(b.face().Style.Text, "Weiter") << "a caption set is kept";
  EXPECT_FALSE(b.face().Style.PictureIcon.empty()) << "the Abort icon fills the empty icon";
}

TEST_F(Button, PathsAndPictureObjectsExcludeEachOther) {
  auto f = load({button("btnA")});
  auto& b = f->control<ctl_Button>("btnA");
  // A picture object without an image is enough, because the test only asks whether one is held.
  const ObjectRef pic = make<draw::StdPicture>();
  struct Case {
    const char* what;
    std::function<void()> act;
    bool path;
    bool picture;
  };
  // The cases run in order on one button, and each starts from the state the one before it left.
  // The second needs the picture set by the first, and the last needs the path set by the third,
  // so they cannot be reordered or run alone.
  const Case icon[] = {
      {"picture drops path", [&] { b.setPICTUREICONPIC(pic); }, false, true},
      {"empty path keeps picture", [&] { b.letPICTUREICON(""); }, false, true},
      {"path drops picture", [&] { b.letPICTUREICON("Ico\\A.ico"); }, true, false},
      {"Nothing keeps path", [&] { b.setPICTUREICONPIC(nullptr); }, true, false},
  };
  for (const auto& c : icon) {
    c.act();
    EXPECT_EQ(!b.PICTUREICON().empty(), c.path) << c.what;
    EXPECT_EQ(b.PICTUREICONPIC() != nullptr, c.picture) << c.what;
  }
  // The first case sets a path itself before the picture, so there is one to drop; the comma runs
  // the two calls from left to right.
  const Case back[] = {
      {"picture drops path", [&] { b.letPictureBack("B.bmp"), b.setPictureBackPic(pic); }, false, true},
      {"empty path keeps picture", [&] { b.letPictureBack(""); }, false, true},
      {"path drops picture", [&] { b.letPictureBack("B.bmp"); }, true, false},
  };
  for (const auto& c : back) {
    c.act();
    EXPECT_EQ(!b.PictureBack().empty(), c.path) << c.what;
    EXPECT_EQ(b.PictureBackPic() != nullptr, c.picture) << c.what;
  }
}

TEST_F(Button, TheAccessKeyFollowsTheReadCaptionOnly) {
  auto f = load({button("btnA", {{"Text", "&Weiter"}, {"Script", "DIALOG.NEXT();"}}), executor()});
  auto& b = f->control<ctl_Button>("btnA");
  record(*f);
  EXPECT_EQ(b.AccessKeys(), "W");
  // The literal is split because a hex escape takes every hex digit that follows, and the c of
  // "ck" would be read as part of it.
  b.letTEXT("&Zur\xFC" "ck");
  EXPECT_EQ(b.AccessKeys(), "W") << "a let keeps the key";
  // In this key notation the percent sign stands for Alt, so this is Alt+W, the key taken from the
  // stored caption and not from the one set above.
  forms::TestDriver::keys("%w");
  // Key events are dropped from the log, so only the order of script, executor and click is
  // compared.
  std::erase_if(log, [](const std::string& e) { return e.starts_with("Key"); });
  EXPECT_EQ(log, (Log{"EXECUTE DIALOG.NEXT();", "executor DIALOG.NEXT();", "Click"})) << "no Down, no Up";
}

TEST_F(Button, EventOrdersOfMouseAndKeys) {
  // The tail an enabled button adds for Enter. A disabled button keeps only the executor line: the
  // script still runs, but the button raises neither EXECUTE nor Click.
  const Log click{"EXECUTE DIALOG.OK();", "executor DIALOG.OK();", "Click"};
  for (bool enabled : {true, false}) {
    log.clear();
    auto f = load({button("btnA", {{"Script", "DIALOG.OK();"}, {"Enabled", enabled}}), executor()});
    auto& b = f->control<ctl_Button>("btnA");
    record(*f);
    forms::TestDriver::click("frmTest.btnA");
    if (enabled)
      EXPECT_EQ(log, (Log{"MOUSEDOWN", "Down", "MOUSEUP", "Up", "EXECUTE DIALOG.OK();", "executor DIALOG.OK();",
                          "Click"}));
    else
      EXPECT_EQ(log, (Log{"MOUSEDOWN", "MOUSEUP", "executor DIALOG.OK();"})) << "disabled: no press, script still";
    log.clear();
    // Keys go to the control with the focus. Space then presses at key down and releases at key
    // up, with the script and Click after the release.
    b.SetFocus();
    forms::TestDriver::keys(" ");
    if (enabled)
      EXPECT_EQ(log, (Log{"KeyDown", "Down", "KeyPress", "KeyUp", "Up", "EXECUTE DIALOG.OK();",
                          "executor DIALOG.OK();", "Click"}));
    else
      EXPECT_EQ(log, (Log{"KeyDown", "KeyPress", "KeyUp", "executor DIALOG.OK();"}));
    log.clear();
    forms::TestDriver::keys("{ENTER}");
    // Whether a KeyPress comes with Enter is left open; the test fixes only that the click follows
    // KeyUp with no Down or Up.
    std::erase(log, "KeyPress");
    Log want{"KeyDown", "KeyUp"};
    if (enabled)
      want.insert(want.end(), click.begin(), click.end());
    else
      want.push_back("executor DIALOG.OK();");
    EXPECT_EQ(log, want) << "Enter clicks without a press";
    log.clear();
    forms::TestDriver::doubleClick("frmTest.btnA");
    EXPECT_NE(std::find(log.begin(), log.end(), "DBLCLICK"), log.end());
    // The handlers go before the form they are connected to. The next round then loads a new form
    // with the same control names, which record() looks up again.
    conns.clear();
    forms::resetFormsForTests();
  }
}

TEST_F(Button, RightButtonPressesAndFocusLossReleases) {
  auto f = load({button("btnA")});
  other(*f, 3000, 120);
  auto& b = f->control<ctl_Button>("btnA");
  record(*f);
  // Only Down and Up are counted, so the test says nothing about what else a right click raises.
  forms::TestDriver::click("frmTest.btnA", 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Down"), 1) << "a right press presses";
  EXPECT_EQ(std::count(log.begin(), log.end(), "Up"), 1);

  log.clear();
  b.SetFocus();
  EXPECT_TRUE(b.hasFocus());
  EXPECT_TRUE(b.borderFocus());
  int16_t space = 32;
  // Only the key down is sent, so the button stays pressed until the focus moves to the text box.
  // The release that follows raises Up but no Click.
  b.UserControl_KeyDown(space, 0);
  EXPECT_TRUE(b.pressed());
  f->control<forms::Control>("txtOther").SetFocus();
  EXPECT_FALSE(b.hasFocus());
  EXPECT_FALSE(b.pressed());
  EXPECT_EQ(log, (Log{"KeyDown", "Down", "Up"})) << "the focus leaving releases";
}

TEST_F(Button, WholeDropButtonOpensItsMenuBelowTheButton) {
  auto f = load({button("btnA", {{"DropButton", true}, {"Script", "DIALOG.OK();"}}), executor()});
  auto& b = f->control<ctl_Button>("btnA");
  b.setDropMenu(menu());
  record(*f);
  int32_t menuX = -1, menuY = -1;
  // The timer must be running before the press, because the press does not return until the menu
  // has closed. Both the choice and the check of menuBusy() happen inside that call.
  Timer driver = chooser(2, menuX, menuY, [&] { EXPECT_TRUE(b.menuBusy()); });
  // The press as the window delivers it (twips once painted); the menu then runs its own loop.
  b.UserControl_MouseDown(1, 0, 300, 300);
  // The chooser writes the position when it sees an open menu, so -1 here means that none
  // appeared.
  ASSERT_NE(menuX, -1) << "no menu";
  b.UserControl_MouseUp(1, 0, 300, 300);
  b.UserControl_Click();
  user::RECT r{};
  user::GetWindowRect(b.hWnd(), &r);
  // The menu position is in twips, 15 to a pixel, while the window rectangle is in pixels. A
  // button whose bottom is at pixel 48 gives 48 * 15 + 15 = 735.
  EXPECT_EQ(menuX, r.left * 15) << "the button's left edge";
  EXPECT_EQ(menuY, r.bottom * 15 + 15) << "one pixel below";
  EXPECT_FALSE(b.menuBusy());
  // menuBusy() ends with the menu, but dropRaised() still stands after the click that follows.
  EXPECT_TRUE(b.dropRaised());
  // No Down or Up; the platform's click that follows raises only EXECUTE with the script.
  std::erase(log, "MOUSEUP");
  // The key of the chosen entry goes through both the button and the executor, while the button's
  // own script reaches only the button's EXECUTE handler.
  EXPECT_EQ(log, (Log{"MOUSEDOWN", "DROPDOWN", "EXECUTE E2", "executor E2", "EXECUTE DIALOG.OK();"}));
}

TEST_F(Button, SplitButtonOpensItsMenuOnlyFromTheArrow) {
  auto f = load({button("btnA", {{"DropSeperate", true}, {"DropButton", true}}), executor()});
  auto& b = f->control<ctl_Button>("btnA");
  b.setDropMenu(menu());
  // The width of the main area is read from the drawn style, so the button is painted first.
  b.Refresh();
  pump();
  record(*f);
  const int32_t edge = b.face().Style.MainWidth;
  // The click at pixel 10 below relies on this bound to land in the main area.
  ASSERT_GT(edge, 20);
  ASSERT_LT(edge, 80);

  forms::TestDriver::clickAt("frmTest.btnA", 10, 20);
  // This button has no Script in its bag, so script lines are left out and only the press and
  // click order is compared.
  std::erase_if(log, [](const std::string& e) { return e.starts_with("EXECUTE") || e.starts_with("executor"); });
  EXPECT_EQ(log, (Log{"MOUSEDOWN", "Down", "MOUSEUP", "Up", "Click"})) << "the main area: no menu";

  log.clear();
  int32_t menuX = -1, menuY = -1;
  Timer driver = chooser(1, menuX, menuY);
  // The handler takes twips: 78 * 15 is pixel 78 and 300 is pixel 20. No release is sent, as the
  // menu opens at the press.
  b.UserControl_MouseDown(1, 0, 78 * 15, 300);
  ASSERT_NE(menuX, -1) << "no menu";
  user::RECT r{};
  user::GetWindowRect(b.hWnd(), &r);
  // The split menu starts where the arrow area starts, not at the button's edge. With the button
  // at pixel 8 and a main width of 60, that is (8 + 60) * 15 = 1020.
  EXPECT_EQ(menuX, (r.left + edge) * 15) << "the drop area's left edge";
  EXPECT_EQ(log[0], "MOUSEDOWN");
  EXPECT_EQ(log[1], "DROPDOWN");
  EXPECT_EQ(std::count(log.begin(), log.end(), "Down"), 0);
  EXPECT_NE(std::find(log.begin(), log.end(), "EXECUTE E1"), log.end());
}

TEST_F(Button, HoverRedrawsAndEndsByPolling) {
  // SetUp turned hovering off, so it is turned on again and the cache dropped before the form is
  // loaded.
  setLong(kCoolEffectsKey, 1);
  mdl_Tools::forgetCachedSettings();
  auto f = load({button("btnA")});
  other(*f, 3000, 120);
  record(*f);
  forms::TestDriver::mouseMoveTo("frmTest.btnA", 10, 10);
  // A second move inside the button raises the move count to 2 but must not raise MouseOver again.
  forms::TestDriver::mouseMoveTo("frmTest.btnA", 12, 12);
  tick();
  EXPECT_EQ(log, (Log{"MouseOver"}));
  EXPECT_EQ(moves, 2);
  EXPECT_TRUE(f->control<ctl_Button>("btnA").face().WasHot);
  // The pointer now rests on another control. MouseOut and the redraw without the hot look are
  // expected once tick() has let the polling run.
  forms::TestDriver::mouseMoveTo("frmTest.txtOther", 5, 5);
  tick();
  EXPECT_EQ(log, (Log{"MouseOver", "MouseOut"}));
  EXPECT_FALSE(f->control<ctl_Button>("btnA").face().WasHot);
}

TEST_F(Button, DefaultAndCancelRoles) {
  auto f = load({button("btnOk", {{"Script", "DIALOG.OK();"}}),
                 button("btnNo", {{"Script", "DIALOG.ABORT();"}}, 1500), executor()});
  other(*f, 3000, 1200);
  auto& ok = f->control<ctl_Button>("btnOk");
  auto& no = f->control<ctl_Button>("btnNo");
  // A reference to the button's font taken before the paint, so the later check shows that
  // painting the default button left Bold as it was.
  auto& font = dynamic_cast<draw::StdFont&>(*ok.TEXTFONT());
  ok.setDefault(true);
  no.setCancel(true);
  ok.Refresh();
  pump();
  EXPECT_TRUE(ok.isDefault());
  EXPECT_FALSE(font.Bold()) << "Bold reads as before the paint";
  EXPECT_FALSE(no.isDefault());

  record(*f, "btnOk");
  // No executor handler this time, since the line above has connected it already.
  record(*f, "btnNo", false);
  // The focus is on neither button, so Enter and Esc can reach them only through the default and
  // cancel roles. The log confirms it: it holds no key events, and the two scripts tell which
  // button answered.
  f->control<forms::Control>("txtOther").SetFocus();
  forms::TestDriver::keys("{ENTER}");
  forms::TestDriver::keys("{ESC}");
  EXPECT_EQ(log, (Log{"EXECUTE DIALOG.OK();", "executor DIALOG.OK();", "Click", "EXECUTE DIALOG.ABORT();",
                      "executor DIALOG.ABORT();", "Click"}));
  ok.setDefault(false);
  EXPECT_FALSE(ok.isDefault());
}

TEST_F(Button, CaptionLinksPressNothingEnabledOrNot) {
  zrv::test::TempFolder tmp;
  const std::filesystem::path opened = tmp.path() / "opened.txt";
  const std::filesystem::path opener = tmp.path() / "opener.sh";
  {
    std::ofstream o(opener);
    o << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  stavik::cls_APIFile::setOpener(opener.string());
  for (bool enabled : {true, false}) {
    auto f = load({button("btnA", {{"Text", "<a href='DIALOG.HELP();'>Hilfe</a> <a href='Http://example.invalid'>Web</a>"},
                                   {"Script", "DIALOG.OK();"},
                                   {"Enabled", enabled}}),
                   executor()});
    auto& b = f->control<ctl_Button>("btnA");
    b.Refresh();
    pump();
    // Entry 0 of links() is a placeholder, so two links make three entries and the loop starts at
    // 1. The areas are known once the caption is drawn, hence the Refresh above.
    ASSERT_GE(b.links().size(), 3u) << "the caption was drawn with both links";
    record(*f);
    for (size_t i = 1; i < b.links().size(); ++i) {
      const LinkArea& l = b.links()[i];
      log.clear();
      // Half way between start and end, and half a line down, which is inside the link as long as
      // it stands on one line.
      forms::TestDriver::clickAt("frmTest.btnA", (l.StartX + l.EndX) / 2, l.StartY + l.LineHeight / 2);
      // The link's own way first, then the platform's click of the button; never a press.
      Log want{"MOUSEDOWN"};
      // A script link runs at the press, before MOUSEUP. The web link logs nothing here, because
      // it goes to the opener.
      if (l.Target == "DIALOG.HELP();") want.insert(want.end(), {"EXECUTE DIALOG.HELP();", "executor DIALOG.HELP();"});
      want.push_back("MOUSEUP");
      if (enabled)
        want.insert(want.end(), {"EXECUTE DIALOG.OK();", "executor DIALOG.OK();", "Click"});
      else
        want.push_back("executor DIALOG.OK();");
      EXPECT_EQ(log, want) << l.Target << (enabled ? "" : ", disabled");
      EXPECT_FALSE(b.pressed());
    }
    conns.clear();
    forms::resetFormsForTests();
  }
  // The opener is a static setting and the script lies in this test's temporary folder, so it must
  // not keep pointing there after the test.
  stavik::cls_APIFile::setOpener(std::string());
  std::string lines;
  // The opener writes on its own time, so the file is opened and read afresh until it holds two
  // line ends or 20 seconds have passed. A missing file reads as empty text. On a timeout the
  // comparison below fails and shows what did arrive.
  EventLoop::current().waitUntilTrue(
      [&] {
        std::ifstream in(opened);
        std::stringstream s;
        s << in.rdbuf();
        lines = s.str();
        return std::count(lines.begin(), lines.end(), '\n') >= 2;
      },
      EventLoop::Clock::now() + std::chrono::seconds(20));
  EXPECT_EQ(lines, "Http://example.invalid\nHttp://example.invalid\n") << "the web link to the desktop, twice";
}

TEST_F(Button, TheCursorChangesAtAPressOnlyWithEnoughMemory) {
  for (int32_t mb : {64, 256}) {
    // The memory size is read as a setting, so both sides of the 128 MB limit can be tested on one
    // machine once the cache is dropped.
    setLong(stavik::cls_APISystem::kRamKey, mb);
    mdl_Tools::forgetCachedSettings();
    // The form starts empty because the button has to be a new one: a button read from a bag
    // without the key has RamSensitive False.
    auto f = load({});
    auto& b = dynamic_cast<ctl_Button&>(f->addControl(kButtonClass, "btnNew"));  // RamSensitive True
    EXPECT_EQ(b.MousePointer(), mb >= 128 ? 99 : 0) << mb << " MB: the hand of a new button";
    b.setVisible(true);
    b.Refresh();
    pump();
    EXPECT_EQ(b.MousePointer(), 99) << mb << " MB: the paint gives the open hand in any case";
    // The cursors are kept as references, so both objects still exist while their addresses are
    // compared.
    const ObjectRef idle = b.MouseIcon();
    b.UserControl_MouseDown(1, 0, 150, 150);
    ASSERT_TRUE(b.pressed());
    const ObjectRef held = b.MouseIcon();
    b.UserControl_MouseUp(1, 0, 150, 150);
    if (mb >= 128) {
      EXPECT_NE(held.get(), idle.get()) << "the closed hand while pressed";
      // Compared with the closed hand and not with idle, so the open hand may come back as another
      // object.
      EXPECT_NE(b.MouseIcon().get(), held.get()) << "the open hand again";
    } else {
      EXPECT_EQ(held.get(), idle.get()) << "a RamSensitive button below 128 MB keeps its cursor";
      EXPECT_EQ(b.MouseIcon().get(), idle.get());
    }
    forms::resetFormsForTests();
  }
}

TEST_F(Button, ATransparentRoundButtonLetsCornerClicksThrough) {
  auto f = load({button("btnA", {{"BackStyle", 1}, {"BorderStyle", 70}, {"BackColor", 0x00C000}})});
  auto& b = f->control<ctl_Button>("btnA");
  b.Refresh();
  pump();
  EXPECT_EQ(b.BackStyle(), forms::vbTransparent);
  EXPECT_EQ(b.MaskColor(), kUnsetColor);
  ASSERT_NE(b.MaskPicture(), nullptr);
  // One press is counted on each side. The pixel at 0,0 lies within the button's rectangle but
  // outside its round shape, so the form must get that press and the button none.
  int formDowns = 0;
  int buttonDowns = 0;
  ScopedConnection a = f->MouseDown.connect([&](int16_t, int16_t, float, float) { formDowns++; });
  ScopedConnection c = b.MOUSEDOWN.connect([&](int16_t&, int16_t&, float&, float&) { buttonDowns++; });
  forms::TestDriver::clickAt("frmTest.btnA", 0, 0);
  EXPECT_EQ(formDowns, 1) << "the corner belongs to the form";
  EXPECT_EQ(buttonDowns, 0);
  forms::TestDriver::click("frmTest.btnA");
  EXPECT_EQ(buttonDowns, 1);
}

TEST_F(Button, TheDesignRoundTripsInItsKeyOrder) {
  auto f = load({button("btnA")});
  auto& b = f->control<ctl_Button>("btnA");
  b.letDesign(1);
  b.letDesignButton(23);
  b.letTEXT("&Daten");
  b.letBorderFillAngle(45.5);
  b.letBorderColorBrightness2(-20);
  b.letDropSeperate(true);
  b.setDropMenu(menu());
  b.MORE()->letPROPERTY("Farbe", Variant("blau"));
  b.letSCRIPT("DIALOG.END();");
  b.letBACKSTYLE(1);

  forms::PropertyBagRef written = forms::PropertyBagRef::create();
  b.writeBag(written);
  const std::vector<uint8_t> bytes = written.contents();
  // The bag's bytes are taken as text so that the key names in it can be searched.
  const std::string text(bytes.begin(), bytes.end());
  const char* order[] = {"Design", "DesignButton", "TextColor", "BorderColor", "BorderColor2",
                         "BorderColorBrightness", "BorderColorBrightness2", "TextBorderColor", "TextBorder", "Text",
                         "PictureBack", "PictureIcon", "PictureBackPic", "PictureIconPic", "PictureFactor",
                         "PicturePos", "PictureCache", "TextAlign", "Font", "Script", "More", "RamSensitive",
                         "BorderStyle", "BorderFill", "BorderFillAngle", "BorderStatic", "BorderFocus",
                         "BorderShadow", "BackColor", "BackStyle", "Enabled", "DropSeperate", "DropButton",
                         "DropMenu"};
  size_t at = 0;
  for (const char* key : order) {
    // A key stands in the bag as a length byte followed by its lower-case name, so Design is byte
    // 6 and then "design". With the length included, a search for Text cannot stop at TextColor,
    // whose length byte is 9.
    const std::string entry = std::string(1, static_cast<char>(std::string(key).size())) + lower(key);
    const size_t found = text.find(entry, at);
    ASSERT_NE(found, std::string::npos) << key << " after position " << at;
    // The next search starts behind this entry, so a key written too early is not found and the
    // test fails at its name.
    at = found + entry.size();
  }

  // Written twice, the brightness keys keep one entry at their first place (the bag holds a key once).
  for (const std::string key : {"bordercolorbrightness", "bordercolorbrightness2"}) {
    // The length byte also keeps the two keys apart: the shorter name has 21 characters and the
    // longer 22, so neither is counted as the other.
    const std::string entry = std::string(1, static_cast<char>(key.size())) + key;
    size_t n = 0;
    for (size_t i = text.find(entry); i != std::string::npos; i = text.find(entry, i + 1)) ++n;
    EXPECT_EQ(n, 1u) << key;
  }

  // The bytes go unchanged into a second form as its stored design, so this reads what the first
  // button wrote.
  auto g = load({Placed{kButtonClass, "btnB", forms::Bytes{bytes}, 120, 120}});
  auto& q = g->control<ctl_Button>("btnB");
  // The values are read by name and compared as text, so one loop serves numbers, switches and
  // strings alike.
  for (const char* name : {"TEXT", "Design", "DesignButton", "BorderFillAngle", "BorderColorBrightness2", "SCRIPT",
                           "DropSeperate", "DropButton", "BACKSTYLE", "BORDERSTYLE", "BackColor"})
    EXPECT_EQ(dispatch::get(q.self(), name).toString(), dispatch::get(b.self(), name).toString()) << name;
  EXPECT_EQ(q.MORE()->VALUE("Farbe").toString(), "blau");
  ASSERT_NE(q.DropMenu(), nullptr);
  EXPECT_EQ(q.DropMenu()->CHILDREN(), 2);
  // The key comes from "&Daten" because this button read its caption from a bag; a let would have
  // left the key as it was.
  EXPECT_EQ(q.AccessKeys(), "D");
  EXPECT_EQ(q.BackStyle(), forms::vbTransparent) << "BackStyle applied through its let";
  // Fourteen events, as many as record() connects on a button, must each be reachable by number.
  for (int32_t i = 1; i <= 14; ++i) EXPECT_NO_THROW(forms::connectEvent(q.self(), i, [](std::span<Variant>) {})) << i;
}

TEST_F(Button, AStyleGoesToAnotherButtonAndToAPanel) {
  zrv::test::TempFolder folder;
  auto f = load({button("btnA", {{"Text", "Quelle"}}), button("btnB", {{"Text", "Ziel"}}, 1500),
                 Placed{"ZRV_Kavrin.ctl_Pannel", "pnlC", bag({{"Text", "Feld"}, {"BorderStyle", 20}}), 3000, 120}});
  auto& a = f->control<ctl_Button>("btnA");
  a.letBORDERSTYLE(30);
  a.letTEXT("&Kopie");
  a.letSCRIPT("DIALOG.HELP();");
  a.letDropButton(true);
  const std::string file = folder.file("Blau.ctl_Button.zrv-csy");
  dispatch::invoke(a.self(), "ctrlSaveStyle", file);

  auto& b = f->control<ctl_Button>("btnB");
  // The file replaces btnB's caption "Ziel" and its other settings. Unlike a let of the caption,
  // loading a style also renews the access key, here to K.
  dispatch::invoke(b.self(), "ctrlLoadStyle", file);
  EXPECT_EQ(b.BORDERSTYLE(), 30);
  EXPECT_EQ(b.TEXT(), "&Kopie");
  EXPECT_EQ(b.SCRIPT(), "DIALOG.HELP();");
  EXPECT_TRUE(b.DropButton());
  EXPECT_EQ(b.AccessKeys(), "K");
  EXPECT_EQ(b.changedProperties().back(), "BorderStyle");

  auto& p = f->control<ctl_Pannel>("pnlC");
  // A panel reads the button's file and takes over the keys it shares: its border goes from 20 to
  // 30 and its text from "Feld" to "&Kopie". Its own type name must stay.
  p.ctrlLoadStyle(file);
  EXPECT_EQ(p.BORDERSTYLE(), 30) << "the keys the panel knows";
  EXPECT_EQ(p.TEXT(), "&Kopie");
  EXPECT_EQ(dispatch::get(p.self(), "ctrlType").toString(), "ctl_Pannel");
}

}  // namespace
}  // namespace zrv::kavrin::test

namespace zrv::kavrin::test {
namespace {

// Renews the seeds of the style fuzzer's button and bar inputs (run on purpose with
// --gtest_also_run_disabled_tests; ZRV_SEED_DIR names the corpus folder).
TEST_F(Button, DISABLED_WriteFuzzSeeds) {
  const char* dir = std::getenv("ZRV_SEED_DIR");
  // Without the folder the test stops here and writes nothing. The folder must exist already,
  // since opening a file does not create it.
  ASSERT_NE(dir, nullptr);
  auto f = load({button("btnA", {{"Text", "&Weiter"}, {"DropSeperate", true}, {"DropButton", true}})});
  auto& b = f->control<ctl_Button>("btnA");
  b.setDropMenu(menu());
  b.ctrlSaveStyle(std::string(dir) + "/button-style");
  {
    // The stream is a temporary, so the file is closed at the end of the statement. Binary mode
    // keeps the package bytes unchanged.
    std::ofstream(std::string(dir) + "/menu-package", std::ios::binary) << b.DropMenu()->DATA()->PACKAGE();
    auto list = make<stavik::cls_CmdBarButtons>();
    list->CREATE("NEW", "&Anlegen", "Ico\\20\\Computer\\Signs\\OK.ico", "Neu", "DATA.NEW();");
    list->CREATE("-", "-");
    std::ofstream(std::string(dir) + "/buttons-package", std::ios::binary) << list->DATA()->PACKAGE();
  }
}

}  // namespace
}  // namespace zrv::kavrin::test
