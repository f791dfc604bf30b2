// The frame on test forms: the press, release and click machine per mode and drop button (with
// its drop menu answered through the menu window), keys, hover and leaving, the path/picture
// exclusivity, DesignReset, the design's defaults and round trip with the identifier table, the
// title height, folding and remembered heights, stacking of an array, the tab-stop rule and a
// style file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/menus/cls_Menu.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/menus/frm_DialogMenu.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/foundation/ctl_Frame.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/controls/ControlFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

constexpr const char* kFrame = "ZRV_Kavrin.ctl_Frame";

// One frame to place, in twips. Tests fill it by position, so the order of the fields matters:
// {"fraA", {}, 120, 2010} sets top and height, and {"fraA", {}, 600, 2000, -1, 900} goes on to
// index and left. The settings become the frame's stored design, so they reach it through the
// design reader and not through the lets. Index -1 is the value for a frame outside an array.
struct FramePlaced {
  std::string name;
  std::vector<std::pair<std::string, Variant>> settings;
  double top = 120;
  double height = 2000;
  int32_t index = -1;
  double left = 120;
};

// Fixture for the frame tests. load puts the frames on a new frmTest, record then subscribes to
// the events, and the test acts through TestDriver or calls a handler directly. The log keeps
// events in the order they were raised, so comparing it checks the sequence and the absence of
// further events as well as the names.
class Frame : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    setLong(kCoolEffectsKey, 0);  // hover only where a test asks for it
    // The tools keep settings cached. Without this the value just written could go unseen behind
    // an older cached one.
    mdl_Tools::forgetCachedSettings();
  }

  // Builds a form description, writes it out and makes the form from the written text. A second
  // load replaces the form, so a reference taken from fra() before it belongs to the previous form
  // and must be fetched again.
  Ref<forms::Form> load(const std::vector<FramePlaced>& frames, bool withExecutor = false) {
    // TestDriver finds controls by path, such as frmTest.fraA. The old form has to go first, or
    // two loaded forms would answer to the same name.
    if (form) form->unloadForm();
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = "frmTest";
    d.root.properties = {{"Width", 9000.0}, {"Height", 9000.0}};
    for (const FramePlaced& p : frames) {
      forms::FormNode n;
      n.className = kFrame;
      n.name = p.name;
      n.index = p.index;
      n.properties = {{"Left", p.left}, {"Top", p.top}, {"Width", 3000.0}, {"Height", p.height},
                      {"PropertyBag", bag(p.settings)}};
      d.root.children.push_back(n);
    }
    // The executor stands at 7000, clear of a frame at the default left, which ends at 120 + 3000
    // = 3120. record looks it up by the name exeMain.
    if (withExecutor) {
      forms::FormNode e;
      e.className = "ZRV_Kavrin.ctl_Executor";
      e.name = "exeMain";
      e.properties = {{"Left", 7000.0}, {"Top", 120.0}, {"Width", 600.0}, {"Height", 600.0}};
      d.root.children.push_back(e);
    }
    form = make<forms::Form>(forms::writeFormDescription(d));
    form->show();
    // Works off what show has queued, so a test starts from a settled form.
    pump();
    return form;
  }
  ctl_Frame& fra(const char* name = "fraA", int16_t index = -1) { return form->control<ctl_Frame>(name, index); }

  // Call it after load, so that events raised while the form is built stay out of the log. The
  // listeners live as long as conns, and clearing conns stops the recording. To record a second
  // frame alone, clear conns first.
  void record(ctl_Frame& f) {
    auto add = [this](Event<>& e, const char* name) { conns.emplace_back(e.connect([this, name] { log.push_back(name); })); };
    add(f.Clicked, "Click");
    add(f.FrameCollapse, "FrameCollapse");
    add(f.FrameExpand, "FrameExpand");
    add(f.Down, "Down");
    add(f.Up, "Up");
    add(f.DROPDOWN, "DROPDOWN");
    add(f.MouseOver, "MouseOver");
    add(f.MouseOut, "MouseOut");
    conns.emplace_back(f.EXECUTE.connect([this](std::string& s) { log.push_back("EXECUTE " + s); }));
    conns.emplace_back(f.MOUSEDOWN.connect([this](int16_t&, int16_t&, float&, float&) { log.push_back("MOUSEDOWN"); }));
    conns.emplace_back(f.MOUSEUP.connect([this](int16_t&, int16_t&, float&, float&) { log.push_back("MOUSEUP"); }));
    conns.emplace_back(f.KeyDown.connect([this](int16_t&, int16_t&) { log.push_back("KeyDown"); }));
    conns.emplace_back(f.KeyUp.connect([this](int16_t&, int16_t&) { log.push_back("KeyUp"); }));
    // Without an executor on the form, find gives null and nothing is connected. The prefix
    // "executor " keeps its EXECUTE apart from the frame's own in the shared log.
    if (forms::Control* e = forms::TestDriver::find("frmTest.exeMain"))
      conns.emplace_back(dynamic_cast<ctl_Executor&>(*e).EXECUTE.connect(
          [this](std::string& s) { log.push_back("executor " + s); }));
  }
  // A click in the title bar (pixels from the frame's corner) or the body.
  static void clickTitle() { forms::TestDriver::clickAt("frmTest.fraA", 40, 10); }
  // 80 pixels are 1200 twips at 15 twips a pixel: below a title of 330 or 510 twips and still
  // inside the default height of 2000.
  static void clickBody() { forms::TestDriver::clickAt("frmTest.fraA", 40, 80); }

  using Log = std::vector<std::string>;
  Ref<forms::Form> form;
  Log log;
  // Declared last and so destroyed first: the listeners are disconnected before the log they write
  // to and the form they listen on go away.
  std::vector<ScopedConnection> conns;
};

// Sends the same two clicks, body then title, through four combinations of mode and drop button.
// On the title, mode 2 folds the frame and raises FrameCollapse before the press event. With a
// drop button DROPDOWN takes the place of Down, and neither Up nor Click follows the release. Each
// case loads a new form, because a collapsed frame would answer the next press with FrameExpand.
TEST_F(Frame, PressesByModeAndDropButton) {
  const struct {
    const char* what;
    int32_t mode;
    bool dropButton;
    Log expected;
  } cases[] = {
      {"title bar only: presses ignored", 1, false, {"MOUSEDOWN", "MOUSEUP"}},
      {"expandable", 2, false, {"MOUSEDOWN", "FrameCollapse", "Down", "MOUSEUP"}},
      {"drop button", 1, true, {"MOUSEDOWN", "DROPDOWN", "MOUSEUP"}},
      {"expandable with drop button", 2, true, {"MOUSEDOWN", "FrameCollapse", "DROPDOWN", "MOUSEUP"}},
  };
  for (const auto& c : cases) {
    load({{"fraA", {{"FrameMode", c.mode}, {"DropButton", c.dropButton}, {"RamSensitive", true}}}});
    setLong(stavik::cls_APISystem::kRamKey, 64);  // the cursor rule: no hand below 128 MB
    mdl_Tools::forgetCachedSettings();
    record(fra());
    // Read after the memory size was lowered to 64, so the comparison below covers only what the
    // clicks do to the pointer.
    const int16_t pointer = fra().MousePointer();
    // A click in the body presses nothing; its Click needs the drop button.
    clickBody();
    Log body = {"MOUSEDOWN", "MOUSEUP"};
    // Click comes after MOUSEUP, so it is appended at the end.
    if (c.dropButton) body.push_back("Click");
    EXPECT_EQ(log, body) << c.what;
    log.clear();
    clickTitle();
    EXPECT_EQ(log, c.expected) << c.what;
    EXPECT_FALSE(fra().pressed()) << c.what;
    EXPECT_EQ(fra().MousePointer(), pointer) << c.what << ": no cursor change";
    log.clear();
    // Dropped before the next load unloads this form. Otherwise events raised by the unloading
    // would land in the log of the next case.
    conns.clear();
    // Back above the 128 MB limit before the next form is loaded.
    setLong(stavik::cls_APISystem::kRamKey, 256);
    mdl_Tools::forgetCachedSettings();
  }
}

// Calls the handlers directly, so the key and click rules are tested without window input. One
// form is used throughout, and each part starts from the state the part before left behind.
TEST_F(Frame, ClicksNeedTheDropButtonAndNoDropDown) {
  load({{"fraA", {{"FrameMode", 1}, {"DropButton", true}}}});
  record(fra());
  fra().UserControl_Click();  // a click without a press before it
  int16_t space = 32, shift = 0;
  fra().UserControl_KeyDown(space, shift);
  // No drop menu has been set, so DROPDOWN is raised with nothing to open, and the release adds
  // only KeyUp.
  fra().UserControl_KeyUp(space, shift);
  EXPECT_EQ(log, (Log{"Click", "KeyDown", "DROPDOWN", "KeyUp"})) << "the Space press raised DROPDOWN: no Up, no Click";
  log.clear();
  // Without the drop button the same Space press folds the frame and raises Down. The key let go
  // is Enter and not Space: KeyUp is still reported, but no Up and no Click follow.
  fra().letDropButton(false);
  fra().letFrameMode(2);
  int16_t enter = 13;
  fra().UserControl_KeyDown(space, shift);
  fra().UserControl_KeyUp(enter, shift);
  EXPECT_EQ(log, (Log{"KeyDown", "FrameCollapse", "Down", "KeyUp"}));
  EXPECT_FALSE(fra().FrameExpanded());
  log.clear();
  // The KeyDown event still goes out from a disabled frame, but nothing acts on it. The access key
  // adds no entry at all.
  fra().letENABLED(false);
  fra().UserControl_KeyDown(space, shift);
  fra().UserControl_AccessKeyPress(0);
  EXPECT_EQ(log, (Log{"KeyDown"})) << "disabled: nothing";
}

// The press opens the menu and does not return until the menu is closed, so the answer must come
// from a timer that runs inside that wait. Once pressTitle is back the whole exchange is over and
// the log can be compared directly. The first round chooses entry 2, the second closes the menu
// with Escape.
TEST_F(Frame, TheDropMenuOpensBelowTheFrameAndHandsOnItsChoice) {
  load({{"fraA", {{"FrameMode", 1}, {"DropButton", true}}}}, true);
  auto menu = make<stavik::cls_Menu>();
  menu->CREATE("Neu", "DIALOG.NEW();");
  menu->CREATE("Weg", "DIALOG.DEL();");
  fra().setDropMenu(menu);
  record(fra());
  // The timer's lambda captures these by reference, so they are declared before it and outlive it.
  // The values of -1 make the position checks below fail if no menu was ever answered.
  int32_t posX = -1, posY = -1, width = -1;
  bool releaseWhileOpen = false;
  int32_t choose = 2;
  bool answered = false;
  // The menu window is a form: answer it from the loop while the tool waits, as a user does:
  // the button comes up in the menu, a key is let go, then an entry is clicked (or Escape).
  Timer chooser(std::chrono::milliseconds(20), [&] {
    // The timer ticks every 20 ms. The flag is set before input is sent, so a tick that arrives
    // while that input is handled does not answer a second time.
    if (answered) return;
    for (forms::Form* f : forms::loadedForms()) {
      auto* w = dynamic_cast<stavik::frm_DialogMenu*>(f);
      // The list also holds frmTest, and a menu window may be loaded without being shown yet. In
      // both cases the search goes on, if need be at the next tick.
      if (w == nullptr || !w->DLG_VISIBLE) continue;
      answered = true;
      posX = w->POS_X;
      posY = w->POS_Y;
      width = w->vMenu->Width;
      // The button of the opening press is let go here, inside the wait, which is why MOUSEUP
      // stands before EXECUTE in the log.
      user::input::mouseUp(0);
      int16_t key = 32, shift = 0;
      fra().UserControl_KeyUp(key, shift);
      // Read while the menu is still open. After the choice the press has ended, so the test could
      // no longer see that KeyUp had left it alone.
      releaseWhileOpen = fra().pressed();
      if (choose == 0) {
        user::input::pressKey(0x1B);
      } else {
        // A point 10 pixels in and halfway down the chosen entry, in client coordinates. The click
        // takes screen coordinates, hence the conversion.
        user::POINT p{10, w->entryTop(choose) + w->entryHeight() / 2};
        user::ClientToScreen(w->hWnd(), &p);
        user::input::click(p.x, p.y);
      }
      // Ends the search at once: the click or Escape may have closed the window that w points to.
      return;
    }
  });
  // Presses without releasing, since the release is the timer's part. The pointer is moved first
  // so that the press lands on the title.
  auto pressTitle = [] {
    forms::TestDriver::mouseMoveTo("frmTest.fraA", 40, 10);
    user::input::mouseDown(0);
  };
  pressTitle();
  // The frame raises its own EXECUTE with the chosen entry's command before the executor gets the
  // same text.
  EXPECT_EQ(log, (Log{"MOUSEDOWN", "DROPDOWN", "MOUSEUP", "KeyUp", "EXECUTE DIALOG.DEL();", "executor DIALOG.DEL();"}))
      << "the release in the menu does not end the press";
  EXPECT_TRUE(releaseWhileOpen) << "KeyUp with the menu open releases nothing";
  EXPECT_FALSE(fra().pressed());
  EXPECT_FALSE(fra().menuOpen());
  user::RECT r{};
  user::GetWindowRect(fra().hWnd(), &r);
  // The window rectangle is in pixels and the menu's position in twips, 15 to a pixel. With a
  // bottom of 300 the menu would start at 301 * 15 = 4515.
  EXPECT_EQ(posX, r.left * 15);
  EXPECT_EQ(posY, (r.bottom + 1) * 15) << "one pixel below the whole frame";
  EXPECT_EQ(width, 3000);
  log.clear();
  choose = 0;
  // Must be reset before the second press. Otherwise the timer would keep returning early and the
  // menu would wait with nobody to answer it.
  answered = false;
  pressTitle();
  // The second KeyUp is Escape's own release, still inside the menu's wait.
  EXPECT_EQ(log, (Log{"MOUSEDOWN", "DROPDOWN", "MOUSEUP", "KeyUp", "KeyUp", "EXECUTE "})) << "closed: empty";
}

// Hover starts on the title and ends in two separate steps: moving into the body clears hovering
// without an event, and MouseOut comes only once the pointer has left the window. The effects
// setting is switched on before load.
TEST_F(Frame, HoverOnTheTitleBarAndLeavingTheWindow) {
  setLong(kCoolEffectsKey, 1);
  mdl_Tools::forgetCachedSettings();
  // fraA reaches from 120 to 2120, so fraB at 4000 does not overlap it. fraB has mode 1 and no
  // drop button, which makes its title one that ignores a press.
  load({{"fraA", {{"FrameMode", 2}}}, {"fraB", {{"FrameMode", 1}}, 4000}});
  record(fra());
  forms::TestDriver::mouseMoveTo("frmTest.fraA", 40, 80);
  EXPECT_TRUE(log.empty()) << "the body does not hover";
  forms::TestDriver::mouseMoveTo("frmTest.fraA", 40, 10);
  // A second move within the title must not raise MouseOver again.
  forms::TestDriver::mouseMoveTo("frmTest.fraA", 50, 12);
  EXPECT_EQ(log, (Log{"MouseOver"}));
  EXPECT_TRUE(fra().hovering());
  EXPECT_TRUE(fra().titleFace().Style.MouseHand);
  forms::TestDriver::mouseMoveTo("frmTest.fraA", 40, 80);
  EXPECT_FALSE(fra().hovering()) << "down into the body: silently";
  // Leaving is noticed on a tick and not in the mouse move, so each check for MouseOut needs a
  // tick before it.
  tick();
  EXPECT_EQ(log, (Log{"MouseOver"})) << "still inside the window";
  forms::TestDriver::mouseMoveTo("frmTest.fraB", 40, 80);
  tick();
  EXPECT_EQ(log, (Log{"MouseOver", "MouseOut"}));
  // A frame that does nothing on a press shows no hover.
  log.clear();
  conns.clear();
  // conns was cleared first, so only fraB writes to the log from here on.
  record(fra("fraB"));
  forms::TestDriver::mouseMoveTo("frmTest.fraB", 40, 10);
  EXPECT_TRUE(log.empty());
}

// Setting a picture empties the path and letting a path drops the picture, but an empty path or a
// null picture leaves the other as it was. The test goes through both directions for the icon and
// the path side for the background.
TEST_F(Frame, PathsAndPicturesExcludeEachOtherInTheLetsOnly) {
  load({{"fraA", {}}});
  auto& f = fra();
  auto pic = make<draw::StdPicture>();
  f.letPICTUREICON("Ico\\20\\Computer\\Signs\\OK.ico");
  f.setPICTUREICONPIC(pic);
  EXPECT_EQ(f.PICTUREICON(), "");
  f.letPICTUREICON("");
  EXPECT_TRUE(f.PICTUREICONPIC()) << "an empty path clears nothing";
  f.letPICTUREICON("Ico\\20\\Computer\\Signs\\OK.ico");
  EXPECT_FALSE(f.PICTUREICONPIC());
  f.setPictureBackPic(pic);
  f.letPictureBack("Back.bmp");
  EXPECT_FALSE(f.PictureBackPic());
  f.setPictureBackPic(nullptr);
  EXPECT_EQ(f.PictureBack(), "Back.bmp") << "Nothing clears nothing";
  // Read from a design, both stay.
  forms::PropertyBagRef design = forms::PropertyBagRef::create();
  // Setting the picture empties the path, so the bag written next holds no path. It is added by
  // hand to get a design with both. Reading must bypass the exclusion, or the second value read
  // would clear the first.
  f.setPictureBackPic(pic);
  f.writeBag(design);
  design.WriteProperty("PictureBack", std::string("Back.bmp"));
  auto copy = make<ctl_Frame>();
  copy->readBag(design);
  EXPECT_TRUE(copy->PictureBackPic());
  EXPECT_EQ(copy->PictureBack(), "Back.bmp");
}

// Both DesignReset and letting style 3 end at style 3, but with different palettes: FrameColor
// becomes system colour 5 after the reset and 22 after the let. The two cannot be merged into one
// routine. Letting DesignReset to False changes nothing.
TEST_F(Frame, DesignResetAndTheCoreStyleSetDifferentColours) {
  load({{"fraA", {{"FrameStyle", 0}, {"FrameMode", 2}, {"TextColor", 0x123456}, {"FrameColor", 0x654321}}}});
  auto& f = fra();
  const auto colours = mdl_GlobalExtern::hGraphics()->COLOR();
  f.letDesignReset(false);
  EXPECT_EQ(f.FrameStyle(), 0);
  EXPECT_EQ(f.TEXTCOLOR(), 0x123456);
  EXPECT_FALSE(f.DesignReset());
  f.letDesignReset(true);
  EXPECT_EQ(f.FrameStyle(), 3);
  EXPECT_EQ(f.FrameMode(), 1);
  EXPECT_EQ(f.TEXTCOLOR(), colours->SYSTEM(18));
  EXPECT_EQ(f.FrameColor(), colours->SYSTEM(5));
  EXPECT_EQ(f.BorderColor(), colours->SYSTEM(22));
  // A colour that neither palette sets, so a style change that writes TEXTCOLOR shows up, and so
  // does one that leaves it alone.
  f.letTEXTCOLOR(0x123456);
  f.letFrameStyle(3);
  EXPECT_EQ(f.TEXTCOLOR(), colours->SYSTEM(8));
  EXPECT_EQ(f.FrameColor(), colours->SYSTEM(22));
  EXPECT_EQ(f.BackColorValue(), colours->SYSTEM(5));
  f.letTEXTCOLOR(0x123456);
  f.letFrameStyle(1);
  EXPECT_EQ(f.TEXTCOLOR(), 0x123456) << "other styles change no colour";
}

// A frame added at run time takes the values of a new control, while one read from a design takes
// the reader's defaults for missing keys. The two sets differ, for example mode 1 against mode 0,
// so changing one must not touch the other.
TEST_F(Frame, NewAndStoredDefaults) {
  load({{"fraStored", {{"PictureFactor", 0.0}}}});
  auto& fresh = dynamic_cast<ctl_Frame&>(form->addControl(kFrame, "fraNew"));
  EXPECT_EQ(fresh.TEXT(), "Frame Title");
  EXPECT_EQ(fresh.FrameMode(), 1);
  EXPECT_EQ(fresh.FrameStyle(), 3);
  EXPECT_TRUE(fresh.RamSensitive());
  EXPECT_EQ(fresh.PICTUREICON(), "Ico\\20\\Computer\\Signs\\OK.ico");
  EXPECT_EQ(fresh.MousePointer(), 99);
  auto& stored = fra("fraStored");
  EXPECT_EQ(stored.TEXT(), "Noname");
  EXPECT_EQ(stored.FrameMode(), 0);
  EXPECT_EQ(stored.FrameStyle(), 0);
  EXPECT_FALSE(stored.RamSensitive());
  EXPECT_EQ(stored.PictureFactor(), 1) << "a stored 0 reads as 1";
  // 0x8000000E is larger than the highest int32_t. The cast gives the negative number the property
  // returns.
  EXPECT_EQ(stored.TEXTCOLOR(), static_cast<int32_t>(0x8000000Eu));
  EXPECT_EQ(stored.FrameColor(), static_cast<int32_t>(0x8000000Fu));
  auto& font = dynamic_cast<draw::StdFont&>(*stored.TEXTFONT());
  EXPECT_EQ(font.Name(), "Tahoma");
  EXPECT_TRUE(font.Bold());
  EXPECT_FALSE(stored.DropMenu());
  EXPECT_EQ(stored.ctrlType(), "ctl_Frame");
}

// Writes a frame to a bag, reads it into a second one and compares them by member name, then
// checks that the numeric identifiers reach the same members. Callers may use names or numbers, so
// both have to stay in step.
TEST_F(Frame, TheDesignRoundTripsWithItsMenuAndIdentifiers) {
  load({{"fraA", {{"Text", "&Daten"}, {"FrameMode", 2}, {"FrameStyle", 2}, {"DropButton", true},
                  {"FrameAutoSpacing", 45}, {"FrameExpandHeight", 2500}, {"PictureFactor", 0.5}}}});
  auto& f = fra();
  auto menu = make<stavik::cls_Menu>();
  menu->CREATE("Eins", "ONE");
  f.letDropMenu(menu);
  EXPECT_NE(f.DropMenu().get(), menu.get()) << "let keeps a copy";
  f.MORE()->letPROPERTY("Farbe", Variant("blau"));
  forms::PropertyBagRef design = forms::PropertyBagRef::create();
  f.writeBag(design);
  // Values equal to the write default are left out of the design. The reader must therefore supply
  // the same value for a missing key, or a saved True would come back changed.
  EXPECT_TRUE(design.ReadProperty("FrameExpanded").isEmpty()) << "True is the written default";
  EXPECT_TRUE(design.ReadProperty("FrameAutoArrange").isEmpty());
  auto copy = make<ctl_Frame>();
  copy->readBag(design);
  // Reading through dispatch also proves that each name resolves. Comparing as text keeps the
  // check independent of the property's type.
  for (const char* name : {"TEXT", "FrameMode", "FrameStyle", "DropButton", "FrameAutoSpacing", "FrameExpandHeight",
                           "PictureFactor", "TEXTCOLOR", "FrameColor", "BackColor", "BorderColor", "ENABLED",
                           "RamSensitive", "AllRefresh", "PICTUREICON"})
    EXPECT_EQ(dispatch::get(copy->self(), name).toString(), dispatch::get(f.self(), name).toString()) << name;
  // An assertion and not an expectation, because the next lines dereference the menu.
  ASSERT_TRUE(copy->DropMenu());
  EXPECT_EQ(copy->DropMenu()->CHILDREN(), 1);
  EXPECT_EQ(copy->DropMenu()->ITEM(Variant(1))->ID(), "ONE");
  EXPECT_EQ(copy->MORE()->VALUE("Farbe").toString(), "blau");

  const struct {
    int32_t id;
    const char* name;
  } ids[] = {{0x68030000, "BorderColor"}, {0x68030001, "BackColor"},   {0x68030004, "ctrlType"},
             {0x6803000D, "FrameStyle"},  {0x6803000E, "FrameMode"},   {0x68030011, "TEXT"},
             {0x68030018, "PictureFactor"}, {0x6803001C, "DropButton"}, {0x68030020, "FrameExpandHeight"},
             {0x68030023, "FrameAutoSpacing"}, {0x6803003D, "DesignReset"}};
  // Compares the value found by number with the one found by name. A shifted identifier shows as a
  // wrong value or an error.
  for (const auto& c : ids)
    EXPECT_EQ(dispatch::call(f.self(), c.id, CallKind::Get).toString(), dispatch::get(f.self(), c.name).toString())
        << std::hex << c.id;
  EXPECT_EQ(dispatch::call(f.self(), 0x40030030, CallKind::Get).toObject().get(), f.MORE().get());
  // Event numbers run from 1 to 16 without a gap, and 17 must be refused. Adding an event means
  // changing both limits here.
  for (int32_t i = 1; i <= 16; ++i) EXPECT_NO_THROW(forms::connectEvent(f.self(), i, [](std::span<Variant>) {})) << i;
  EXPECT_THROW(forms::connectEvent(f.self(), 17, [](std::span<Variant>) {}), Error);
}

// Heights are in twips: a plain title takes 330 and one with an icon from the 32 folder 510,
// whatever the case of the path. The steps share one frame, so each expected height depends on the
// one remembered before it.
TEST_F(Frame, TitleHeightsAndFolding) {
  EXPECT_EQ(ctl_Frame::titleHeightFor(""), 330);
  EXPECT_EQ(ctl_Frame::titleHeightFor("Ico\\20\\x.ico"), 330);
  EXPECT_EQ(ctl_Frame::titleHeightFor("ico\\32\\x.ico"), 510);
  // The actual height of 2010 differs from the stored 1500 on purpose: the collapse must replace
  // 1500 by 2010.
  load({{"fraA", {{"FrameMode", 2}, {"FrameExpandHeight", 1500}}, 120, 2010}});
  auto& f = fra();
  f.letFrameExpanded(false);
  EXPECT_EQ(f.Height(), 330);
  EXPECT_EQ(f.FrameExpandHeight(), 2010) << "collapsing a taller frame remembers it";
  // While collapsed the frame is only its title, so a larger icon changes the height at once, from
  // 330 to 510. The remembered 2010 is not affected.
  f.letPICTUREICON("ICO\\32\\Computer\\Signs\\Ok.ico");
  EXPECT_EQ(f.Height(), 510);
  f.letFrameExpanded(true);
  EXPECT_EQ(f.Height(), 2010);
  // On an expanded frame the new value is applied immediately, not at the next fold.
  f.letFrameExpandHeight(2400);
  EXPECT_EQ(f.Height(), 2400);
  // Title bar mode: never collapsed, never below the title or FrameExpandHeight.
  f.letFrameMode(1);
  f.letFrameExpanded(false);
  EXPECT_TRUE(f.FrameExpanded());
  // 100 is below the remembered 2400, so the frame springs back to 2400.
  f.ExtenderObject()->setHeight(100);
  EXPECT_EQ(f.Height(), 2400);
  // Frame only: no height rule, the body covers the whole control.
  f.letFrameMode(0);
  f.ExtenderObject()->setHeight(300);
  EXPECT_EQ(f.Height(), 300);
  EXPECT_FALSE(f.bodyFace().RectSet);
}

// The first element, the only one with FrameAutoArrange, lines up its successors by index. The
// loop makes indices 0, 1, 2, 7 and 4, so the search for index 3 fails and the stacking ends
// there. Tops start at 120, 130, 140, 150 and so on, which shows who was moved.
TEST_F(Frame, AnArrayStacksBelowItsFirstElementUpToAGap) {
  std::vector<FramePlaced> frames;
  for (int32_t i = 0; i < 5; ++i)
    frames.push_back({"fraList", {{"FrameMode", 2}, {"FrameAutoArrange", i == 0}, {"FrameAutoSpacing", 60}},
                      120.0 + 10 * i, 900, i == 3 ? 7 : i, i == 0 ? 120.0 : 4000.0});
  load(frames);
  auto& first = fra("fraList", 0);
  first.redraw();
  // Each place is the top of the one before plus its height and the spacing: 120 + 900 + 60 =
  // 1080, then 1080 + 960 = 2040.
  EXPECT_EQ(fra("fraList", 1).Top(), 120 + 900 + 60);
  EXPECT_EQ(fra("fraList", 1).Left(), 120);
  EXPECT_EQ(fra("fraList", 2).Top(), 120 + 2 * 960);
  EXPECT_EQ(fra("fraList", 7).Top(), 150) << "after the gap nothing moves";
  // No redraw is called here: folding restacks by itself. The first now takes 330, so the next
  // starts at 120 + 330 + 60 = 510 and the third at 1470.
  first.letFrameExpanded(false);
  EXPECT_EQ(fra("fraList", 1).Top(), 120 + 330 + 60) << "collapsing the first moves the others up";
  EXPECT_EQ(fra("fraList", 2).Top(), 120 + 330 + 60 + 960);
}

// The tab stop is worked out in redraw, so adding a control shows only after the next one.
// Receiving the focus switches it off again.
TEST_F(Frame, ATabStopOnlyWithControlsInside) {
  load({{"fraA", {}}});
  auto& f = fra();
  f.redraw();
  EXPECT_FALSE(f.TabStop());
  f.ControlsAdd("VB.Label", "lblInside");
  f.redraw();
  EXPECT_TRUE(f.TabStop());
  f.UserControl_GotFocus();
  EXPECT_FALSE(f.TabStop());
  try {
    f.ControlsAdd("ZRV_Kavrin.ctl_NoSuchThing", "ctlX");
    FAIL() << "no error";
  } catch (const Error& e) {
    // Callers can compare the source text, so it is checked exactly as spelled, with the double S.
    EXPECT_EQ(e.source(), "CTL_FRAME.CONTROLSSADD");
  }
}

// The intrinsic input controls are made inside the frame, placed from its corner.
TEST_F(Frame, IntrinsicControlsAreAddedInsideTheFrame) {
  // The frame stands at 900 and 600, 60 and 40 pixels into the form. A control placed from the
  // form's corner by mistake would then be off by that amount and could not pass.
  load({{"fraA", {{"FrameMode", 0}}, 600, 2000, -1, 900}});
  auto& f = fra();
  user::RECT frame{};
  user::GetWindowRect(f.hWnd(), &frame);
  int n = 0;
  for (const char* cls : {"VB.Label", "VB.TextBox", "VB.ComboBox", "VB.CheckBox", "VB.OptionButton"}) {
    SCOPED_TRACE(cls);
    const ObjectRef added = f.ControlsAdd(cls, "ctlInside" + std::to_string(n++));
    ASSERT_TRUE(added);
    auto& c = dynamic_cast<forms::Control&>(*added);
    EXPECT_EQ(c.Container().get(), f.self().get());
    // 150 and 300 twips are 10 and 20 pixels, the distances expected from the frame's corner
    // below.
    c.Move(150, 300, 1200, 300);
    if (std::string(cls) == "VB.Label") continue;  // no window of its own
    user::RECT r{};
    user::GetWindowRect(c.hWnd(), &r);
    EXPECT_EQ(r.left - frame.left, 10);
    EXPECT_EQ(r.top - frame.top, 20);
  }
}

// The design holds the full height of 1995 together with FrameExpanded False and no
// FrameExpandHeight. The first draw must remember 1995 before it shrinks the frame to 330, or the
// press would have nothing to go back to.
TEST_F(Frame, ACollapsedFrameExpandsOnAPress) {
  load({{"fraA", {{"FrameMode", 2}, {"FrameExpanded", false}}, 120, 1995}});
  EXPECT_EQ(fra().Height(), 330);
  record(fra());
  clickTitle();
  EXPECT_EQ(log, (Log{"MOUSEDOWN", "FrameExpand", "Down", "MOUSEUP"}));
  EXPECT_TRUE(fra().FrameExpanded());
  EXPECT_EQ(fra().Height(), 1995) << "the height it had before the first draw collapsed it";
}

// Carries a style from one frame to another through a file. The file holds more than the look: the
// text and the drop menu travel too.
TEST_F(Frame, AStyleSavedAndLoaded) {
  zrv::test::TempFolder folder;
  load({{"fraA", {{"FrameStyle", 2}, {"Text", "Quelle"}}}, {"fraB", {}, 3000}});
  const std::string file = folder.file("Blau.ctl_Frame.zrv-csy");
  auto menu = make<stavik::cls_Menu>();
  menu->CREATE("Eins", "ONE");
  // Set before saving, since the file takes the state at that moment.
  fra().setDropMenu(menu);
  fra().ctrlSaveStyle(file);
  fra("fraB").ctrlLoadStyle(file);
  EXPECT_EQ(fra("fraB").FrameStyle(), 2);
  EXPECT_EQ(fra("fraB").TEXT(), "Quelle");
  ASSERT_TRUE(fra("fraB").DropMenu());
  EXPECT_EQ(fra("fraB").DropMenu()->ITEM(Variant(1))->ID(), "ONE");
  EXPECT_EQ(fra("fraB").changedProperties().back(), "FrameStyle");
}

}  // namespace
}  // namespace zrv::kavrin::test
