// The title bar on real forms: its height classes, the face it hands the drawing core, the press,
// release and click machine for mouse, Space, Enter and the access key, its drop menu (where it
// opens, how wide, what EXECUTE carries), hover, and its design in a form description and a style
// file.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "classlib/menus/cls_Menu.h"
#include "classlib/menus/frm_DialogMenu.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/foundation/mdl_Colors.h"
#include "platform/EventLoop.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/controls/ControlFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

using Log = std::vector<std::string>;

// Drives a title bar on a shown form and compares what it raises and draws with expected values.
// The form is built from a list of settings, the bar's events become strings in a shared log, and
// a timer answers the drop menu while the press that opened it is still running. Loops over cases
// destroy the form after each pass; those that record events also empty the log and the
// connections, because recording only appends. Hover effects are switched off before each test, so
// a test that wants them must write the switch again and drop the cached settings before it loads
// a form.
class TitleBar : public ControlTest {
 protected:
  // The switch is read once per thread and then cached, so the write alone would not reach a bar
  // if an earlier test had already read it. Dropping the cache makes the next read see the 0.
  void SetUp() override {
    ControlTest::SetUp();
    setLong(kCoolEffectsKey, 0);
    mdl_Tools::forgetCachedSettings();
  }
  // The handlers write into this fixture's log, so they are disconnected before the base class
  // takes its part down.
  void TearDown() override {
    conns.clear();
    ControlTest::TearDown();
  }
  // Puts a bar named tbA on the form and, if asked, an executor beside it. The form is shown and
  // its messages are run before it is returned, so tests start with a bar that has a window. A
  // setting left out of the list gets the value for a missing entry, which can differ from that of
  // a newly placed bar: RamSensitive is False here and True there.
  Ref<forms::Form> load(std::vector<std::pair<std::string, Variant>> settings, bool withExecutor = true) {
    std::vector<Placed> controls{Placed{"ZRV_Kavrin.ctl_TitleBar", "tbA", bag(settings), 120, 120}};
    if (withExecutor) controls.push_back(Placed{"ZRV_Kavrin.ctl_Executor", "exeMain", bag({}), 5000, 2000});
    auto f = make<forms::Form>(design(controls));
    f->show();
    pump();
    return f;
  }
  // Logs the events in the order they are raised, so a comparison with a Log checks order as well
  // as number. Call it once per form, after any setup whose events should not count.
  void record(forms::Form& f) {
    auto& b = f.control<ctl_TitleBar>("tbA");
    auto add = [this](const char* what) { return [this, what] { log.push_back(what); }; };
    conns.emplace_back(b.Clicked.connect(add("Click")));
    conns.emplace_back(b.Up.connect(add("Up")));
    conns.emplace_back(b.DROPDOWN.connect(add("DROPDOWN")));
    conns.emplace_back(b.MouseOver.connect(add("MouseOver")));
    conns.emplace_back(b.MouseOut.connect(add("MouseOut")));
    // The command follows a space, so a menu closed without a choice leaves "EXECUTE " with
    // nothing after it.
    conns.emplace_back(b.EXECUTE.connect([this](std::string& s) { log.push_back("EXECUTE " + s); }));
    conns.emplace_back(b.MOUSEDOWN.connect([this](int16_t&, int16_t&, float&, float&) { log.push_back("MOUSEDOWN"); }));
    conns.emplace_back(b.MOUSEUP.connect([this](int16_t&, int16_t&, float&, float&) { log.push_back("MOUSEUP"); }));
    // The key code comes by reference. Writing 0 into it cancels the press for the bar, while the
    // event itself is still logged.
    conns.emplace_back(b.KeyDown.connect([this](int16_t& key, int16_t&) {
      log.push_back("KeyDown");
      if (zeroSpace && key == 32) key = 0;
    }));
    conns.emplace_back(b.KeyPress.connect([this](int16_t&) { log.push_back("KeyPress"); }));
    conns.emplace_back(b.KeyUp.connect([this](int16_t&, int16_t&) { log.push_back("KeyUp"); }));
    // A form loaded without the executor gives null here, and only the bar is recorded.
    if (forms::Control* e = forms::TestDriver::find("frmTest.exeMain"))
      conns.emplace_back(dynamic_cast<ctl_Executor&>(*e).EXECUTE.connect(
          [this](std::string& s) { log.push_back("executor " + s); }));
  }
  // The entries count from 1 for chooser: index 2 is "Zwei" and carries the command E2.
  static Ref<stavik::cls_Menu> menu() {
    auto m = make<stavik::cls_Menu>();
    m->CREATE("Eins", "E1");
    m->CREATE("Zwei", "E2");
    return m;
  }
  // Chooses entry `index` (0: presses Esc instead) of the first menu window that opens, noting
  // where it opened and how wide it is.
  Timer chooser(int32_t index) {
    // The count is shared through a pointer because the callback runs after this function has
    // returned and needs the same number on each tick.
    auto turns = std::make_shared<int>(0);
    return Timer(std::chrono::milliseconds(20), [this, index, turns] {
      for (forms::Form* w : forms::loadedForms()) {
        auto* m = dynamic_cast<stavik::frm_DialogMenu*>(w);
        if (m == nullptr || !m->DLG_VISIBLE) continue;
        // The count rises on each tick that finds the menu visible, and the third acts, 60 ms
        // after the start at the earliest. Later ticks count 4, 5 and on, so a menu that is slow
        // to close gets no second click or Esc.
        if (++*turns != 3) continue;
        // Read before any input is sent, because the choice closes the menu.
        menuX = m->POS_X;
        menuY = m->POS_Y;
        if (index == 0) {
          user::input::keyDown(27);
          user::input::keyUp(27);
          continue;
        }
        // The point is 10 pixels in and halfway down the entry, in the menu's client coordinates.
        // The input functions take screen coordinates, hence the conversion.
        user::POINT p{10, m->entryTop(index) + m->entryHeight() / 2};
        user::ClientToScreen(m->hWnd(), &p);
        user::input::mouseMove(p.x, p.y);
        user::input::click(p.x, p.y);
      }
    });
  }

  Log log;
  std::vector<ScopedConnection> conns;
  // When set, the KeyDown handler cancels the Space key (32).
  bool zeroSpace = false;
  // -1 means that no menu has been seen yet. A test that opens several menus must set menuX back,
  // or an old position would pass for a new one.
  int32_t menuX = -1, menuY = -1;
};

// Heights are in twips, 15 to the pixel, so 330, 390 and 510 are 22, 26 and 34 pixels.
TEST_F(TitleBar, HeightsFollowTheClassAndTheIcon) {
  struct Case {
    int32_t size;
    const char* icon;
    float height;
  };
  // Class 0 follows the icon: the one from the 32 folder gives 510, the one from the 20 folder or
  // none gives 330. Class 1 stays at 330 even with the large icon, and 7, which is no known class,
  // also ends at 330.
  const Case cases[] = {{0, "Ico\\32\\Computer\\Signs\\Ok.ico", 510}, {0, "Ico\\20\\Computer\\Signs\\OK.ico", 330},
                        {0, "", 330},
                        {1, "Ico\\32\\Computer\\Signs\\Ok.ico", 330}, {2, "", 390},
                        {3, "", 510},
                        {7, "", 330}};
  for (const Case& c : cases) {
    auto f = load({{"BorderSize", c.size}, {"PictureIcon", c.icon}}, false);
    auto& b = f->control<ctl_TitleBar>("tbA");
    EXPECT_EQ(b.ExtenderObject()->Height(), c.height) << c.size << " " << c.icon;
    // A bar that has its height already is not resized again.
    const auto before = b.paints();
    b.redraw();
    EXPECT_EQ(b.paints(), before + 1) << "one paint, no resize in between";
    forms::resetFormsForTests();
  }
}

TEST_F(TitleBar, FacesByLook) {
  const int32_t border = 0x805020;
  struct Case {
    int32_t look;
    int32_t code;
    int32_t fill;
    int32_t second;
    bool pressed;
  };
  // Looks 0 and 2 share border code 80 and differ in the fill and in the second colour, which look
  // 2 lightens. Look 1 is drawn pressed although nobody presses it. A value outside the three,
  // such as 40, goes through as the code itself, and its second colour stays 0.
  const Case cases[] = {{0, 80, 0, border, false},
                        {1, 50, 0, border, true},
                        {2, 80, 2, mdl_Colors::hLighten(border, 50), false},
                        {40, 40, 0, 0, false}};
  for (const Case& c : cases) {
    auto f = load({{"BorderStyle", c.look}, {"BorderColor", border}, {"BackColor", 0xFFFFFF}}, false);
    auto& b = f->control<ctl_TitleBar>("tbA");
    b.redraw();
    const FaceStyle& s = b.face().Style;
    EXPECT_EQ(s.BorderStyle, c.code) << c.look;
    EXPECT_EQ(s.BorderFill, c.fill) << c.look;
    EXPECT_EQ(s.BorderColor2, c.second) << c.look << ": another look keeps the second colour";
    EXPECT_EQ(b.drawnPressed(), c.pressed) << c.look;
    EXPECT_TRUE(s.BorderShadow);
    EXPECT_FALSE(s.DropSeperate);
    EXPECT_TRUE(s.PictureCache) << "256 MB: the icon is cached";
    forms::resetFormsForTests();
  }
}

// Each pass sends mouse, Space, Enter and Alt+D to the same bar in that order, so an earlier press
// affects the later steps. That is why the access key clicks only in the last case, where no press
// came through.
TEST_F(TitleBar, PressesAndClicksByInput) {
  struct Case {
    bool dropButton;
    bool zeroed;
    Log mouse, space, enter, accessKey;
  };
  const Case cases[] = {
      {false, false, {"MOUSEDOWN", "MOUSEUP"}, {"KeyDown", "KeyUp"}, {"KeyDown", "KeyUp"}, {}},
      // The first press marks the bar for good: no Up or Click after it.
      {true, false, {"MOUSEDOWN", "DROPDOWN", "MOUSEUP"}, {"KeyDown", "DROPDOWN", "KeyUp"}, {"KeyDown", "KeyUp"}, {}},
      // A host that cancels the Space press lets the key-up click.
      {true, true, {}, {"KeyDown", "KeyUp", "Click"}, {"KeyDown", "KeyUp", "Click"}, {"Click"}},
  };
  for (const Case& c : cases) {
    auto f = load({{"DropButton", c.dropButton}, {"Text", "&Details"}});
    auto& b = f->control<ctl_TitleBar>("tbA");
    zeroSpace = c.zeroed;
    record(*f);
    // Keys go to the control with the focus, so the bar needs it before the first one is sent.
    b.SetFocus();
    // A mouse press would mark the bar and suppress the clicks that the cancelled case expects
    // from the keys, so that case leaves the mouse out.
    if (!c.zeroed) {
      forms::TestDriver::click("frmTest.tbA");
      EXPECT_EQ(log, c.mouse) << c.dropButton;
      EXPECT_FALSE(b.down());
      log.clear();
    }
    forms::TestDriver::keys(" ");
    // KeyPress is taken out so that the expected lists need only the key-down, the key-up and what
    // the bar makes of them.
    std::erase(log, "KeyPress");
    EXPECT_EQ(log, c.space) << c.dropButton << c.zeroed;
    log.clear();
    forms::TestDriver::keys("{ENTER}");
    std::erase(log, "KeyPress");
    EXPECT_EQ(log, c.enter) << c.dropButton << c.zeroed;
    log.clear();
    forms::TestDriver::keys("%d");
    // Alt+D also produces key events of its own. Without them the log holds only what the access
    // key triggered.
    std::erase(log, "KeyDown");
    std::erase(log, "KeyUp");
    std::erase(log, "KeyPress");
    EXPECT_EQ(log, c.accessKey) << c.dropButton << c.zeroed;
    log.clear();
    conns.clear();
    forms::resetFormsForTests();
  }
}

// Calls the handlers directly, because real input would run press and release together and hide
// the state between them. With a drop button but no menu, the press raises DROPDOWN and returns
// with the bar still down.
TEST_F(TitleBar, APressWithoutMenuStaysDownUntilTheRelease) {
  auto f = load({{"DropButton", true}});
  auto& b = f->control<ctl_TitleBar>("tbA");
  record(*f);
  b.UserControl_MouseDown(2, 0, 30, 30);  // the right button presses too
  EXPECT_TRUE(b.down());
  EXPECT_TRUE(b.drawnPressed());
  b.UserControl_MouseUp(2, 0, 30, 30);
  EXPECT_FALSE(b.down());
  EXPECT_FALSE(b.drawnPressed());
  EXPECT_EQ(log, (Log{"MOUSEDOWN", "DROPDOWN", "MOUSEUP"}));

  // Disabled: nothing presses.
  log.clear();
  // The host still gets the raw mouse events from a disabled bar, but the press no longer leads to
  // DROPDOWN.
  b.letENABLED(false);
  b.UserControl_MouseDown(1, 0, 30, 30);
  b.UserControl_MouseUp(1, 0, 30, 30);
  b.UserControl_Click();
  EXPECT_EQ(log, (Log{"MOUSEDOWN", "MOUSEUP"}));
}

TEST_F(TitleBar, TheMenuOpensBelowTheBarAsWideAsItAndItsChoiceIsExecuted) {
  for (int32_t choice : {2, 0}) {
    auto f = load({{"DropButton", true}});
    auto& b = f->control<ctl_TitleBar>("tbA");
    b.setDropMenu(menu());
    record(*f);
    // The timer has to run before the press: the call below returns only once the menu is closed,
    // and nothing after it could make the choice.
    Timer driver = chooser(choice);
    b.UserControl_MouseDown(1, 0, 30, 30);
    ASSERT_NE(menuX, -1) << "no menu";
    EXPECT_FALSE(b.menuOpen());
    EXPECT_FALSE(b.down());
    user::RECT r{};
    user::GetWindowRect(b.hWnd(), &r);
    // The menu's position is in twips and the window rectangle in pixels. A bar whose left edge is
    // at pixel 100 needs a menu at 1500.
    EXPECT_EQ(menuX, r.left * 15) << "the bar's left edge";
    EXPECT_EQ(menuY, r.bottom * 15 + 15) << "one pixel below";
    EXPECT_EQ(b.DropMenu()->Width, 1200) << "the bar's width, in twips";
    std::erase(log, "KeyUp");  // the Esc that closed the menu
    // The executor hears a chosen command; it ignores the empty one.
    const Log want = choice == 2 ? Log{"MOUSEDOWN", "DROPDOWN", "EXECUTE E2", "executor E2"}
                                 : Log{"MOUSEDOWN", "DROPDOWN", "EXECUTE "};
    EXPECT_EQ(log, want) << choice;
    log.clear();
    // Lets the check for an opened menu fail in the next pass if none appears.
    menuX = -1;
    conns.clear();
    forms::resetFormsForTests();
  }
}

TEST_F(TitleBar, HoverOnlyWithEffectsAndADropButton) {
  struct Case {
    bool effects;
    bool dropButton;
    Log log;
  };
  const Case cases[] = {{true, true, {"MouseOver", "MouseOut"}}, {true, false, {}}, {false, true, {}}};
  for (const Case& c : cases) {
    // Both lines are needed in each pass, and before the form is loaded, since the previous pass
    // left its own answer in the cache.
    setLong(kCoolEffectsKey, c.effects ? 1 : 0);
    mdl_Tools::forgetCachedSettings();
    auto f = load({{"DropButton", c.dropButton}}, false);
    auto& b = f->control<ctl_TitleBar>("tbA");
    // Gives the pointer somewhere to go on the same form but well away from the bar, so that the
    // bar is really left.
    forms::Control& t = f->addControl("VB.TextBox", "txtOther");
    t.Move(3000, 3000, 1200, 600);
    t.setVisible(true);
    pump();
    record(*f);
    forms::TestDriver::mouseMoveTo("frmTest.tbA", 10, 10);
    tick();
    EXPECT_EQ(b.drawnHot(), c.effects && c.dropButton);
    forms::TestDriver::mouseMoveTo("frmTest.txtOther", 5, 5);
    tick();
    EXPECT_EQ(log, c.log) << c.effects << c.dropButton;
    EXPECT_FALSE(b.drawnHot());
    log.clear();
    conns.clear();
    forms::resetFormsForTests();
  }
}

TEST_F(TitleBar, DesignReadAndWritten) {
  auto drop = menu();
  // The menu travels as the text of its package. The picture factor of 0 is there to show that it
  // is read as 1.
  auto f = load({{"DropMenu", drop->DATA()->PACKAGE()}, {"PictureFactor", 0.0}, {"Text", "&Details"}}, false);
  auto& b = f->control<ctl_TitleBar>("tbA");
  ASSERT_TRUE(b.DropMenu()) << "rebuilt from its text";
  EXPECT_EQ(b.DropMenu()->DATA()->PACKAGE(), drop->DATA()->PACKAGE());
  EXPECT_EQ(b.PictureFactor(), 1.0);
  EXPECT_FALSE(b.RamSensitive()) << "missing: False";
  // The two spellings differ on purpose: hAccessKey answers in lower case, while the control's own
  // AccessKeys holds the capital letter.
  EXPECT_EQ(mdl_Tools::hAccessKey(b.TEXT()), "d");
  EXPECT_EQ(b.AccessKeys(), "D") << "as the container keeps it";
  b.letTEXT("&Neu");
  EXPECT_EQ(b.AccessKeys(), "D") << "a later text keeps the key";
  EXPECT_TRUE(b.MORE());
  auto* bold = dynamic_cast<draw::StdFont*>(b.TEXTFONT().get());
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->Name(), "Tahoma");

  // A newly placed bar.
  auto placed = make<forms::Form>(design({}));
  // This bar is added without a stored bag, so it shows the starting values and not those for
  // missing entries.
  placed->loadForm();
  auto& n = dynamic_cast<ctl_TitleBar&>(placed->addControl("ZRV_Kavrin.ctl_TitleBar", "tbNew"));
  EXPECT_TRUE(n.RamSensitive());
  EXPECT_EQ(n.TEXT(), "&OK");
  EXPECT_EQ(n.PICTUREICON(), "Ico\\20\\Computer\\Signs\\OK.ico");

  // Through a form description and back.
  b.letBORDERSTYLE(2);
  b.letBorderSize(3);
  b.letDropButton(true);
  b.letTEXTALIGN(9);
  // The second form is built from these bytes alone, so each value found there must have been
  // written and read back, including the text and the menu set earlier.
  const forms::Bytes stored{static_cast<forms::UserControl&>(b).writeBag()};
  auto g = make<forms::Form>(design({Placed{"ZRV_Kavrin.ctl_TitleBar", "tbA", stored, 120, 120}}));
  g->loadForm();
  auto& c = g->control<ctl_TitleBar>("tbA");
  EXPECT_EQ(c.BORDERSTYLE(), 2);
  EXPECT_EQ(c.BorderSize(), 3);
  EXPECT_TRUE(c.DropButton());
  EXPECT_EQ(c.TEXTALIGN(), 9);
  EXPECT_EQ(c.TEXT(), "&Neu");
  ASSERT_TRUE(c.DropMenu());
  EXPECT_EQ(c.DropMenu()->DATA()->PACKAGE(), drop->DATA()->PACKAGE());
}

TEST_F(TitleBar, AStyleFileCarriesTheWholeLook) {
  zrv::test::TempFolder tmp;
  const std::string file = (tmp.path() / "Blau.ctl_TitleBar.zrv-csy").string();
  auto f = load({{"BorderStyle", 2}, {"BorderColor", 0x123456}, {"Text", "Gespeichert"}, {"DropButton", true}}, false);
  f->control<ctl_TitleBar>("tbA").ctrlSaveStyle(file);
  // The target starts from an empty bag, so the values checked below come from the file.
  auto g = load({}, false);
  auto& b = g->control<ctl_TitleBar>("tbA");
  b.ctrlLoadStyle(file);
  EXPECT_EQ(b.BORDERSTYLE(), 2);
  EXPECT_EQ(b.BorderColor(), 0x123456);
  EXPECT_EQ(b.TEXT(), "Gespeichert");
  EXPECT_TRUE(b.DropButton());
  EXPECT_EQ(b.changedProperties().back(), "BorderStyle");
}

// Setting a picture object empties the path, and setting a path drops the object, so only the
// latest source counts. The icon and the background picture keep the same rule separately.
TEST_F(TitleBar, PathsAndPicturesExcludeEachOther) {
  auto f = load({}, false);
  auto& b = f->control<ctl_TitleBar>("tbA");
  auto picture = make<draw::StdFont>();  // any object stands for a picture here
  b.setPICTUREICONPIC(picture);
  EXPECT_EQ(b.PICTUREICON(), "");
  b.letPICTUREICON("Ico\\16\\a.ico");
  EXPECT_FALSE(b.PICTUREICONPIC());
  b.setPictureBackPic(picture);
  EXPECT_EQ(b.PictureBack(), "");
  b.letPictureBack("Bild.bmp");
  EXPECT_FALSE(b.PictureBackPic());
}

}  // namespace
}  // namespace zrv::kavrin::test
