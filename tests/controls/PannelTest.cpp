// The panel on real forms: new and stored defaults, the picture rules, its design's order and
// identifiers, the routing of clicks, keys, access keys and links with their event orders, hover,
// the tab-stop rule, the caption's boldness and its style files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "classlib/data/PropertyBag.h"
#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/foundation/ctl_Pannel.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ControlFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

// Places panels on a form named frmTest, drives them with simulated mouse and keys, and checks the
// events, properties and stored bytes that result. load() shows a form built from bag settings,
// and record() writes the events of a panel and of the executor into one log, so the order across
// both objects can be compared. The design tests write one panel into a bag and read it into
// another, and the style tests do the same through files. Loops that load a form in every round
// reset the forms at the end of it.
constexpr const char* kPannel = "ZRV_Kavrin.ctl_Pannel";
// The high bit marks a system colour given by its index, 15 here and 18 below. Such a value does
// not fit a signed 32-bit number as written, hence the cast.
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000Fu);
constexpr int32_t kButtonText = static_cast<int32_t>(0x80000012u);

// The hover setting is switched off before each test, so a hover event cannot slip into a log that
// is compared whole.
class Pannel : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    setLong(kCoolEffectsKey, 0);  // hover only where a test asks for it
    // The settings are cached, so a changed value takes effect only after the cache is dropped.
    // Tests that switch hover on repeat this pair of calls.
    mdl_Tools::forgetCachedSettings();
  }

  // The form is shown and its pending events are run before it is returned, so a test starts with
  // a painted form and an empty queue.
  Ref<forms::Form> load(const std::vector<Placed>& controls) {
    auto f = make<forms::Form>(design(controls));
    f->show();
    pump();
    return f;
  }
  // Only the given settings go into the bag. The panel takes its stored defaults for the rest, and
  // these differ from the defaults of a newly added panel.
  static Placed panel(const std::string& name, std::vector<std::pair<std::string, Variant>> settings = {},
                      double left = 120) {
    return Placed{kPannel, name, bag(settings), left, 120};
  }
  // The name exeMain is fixed because record() looks the executor up by it.
  static Placed executor() { return Placed{"ZRV_Kavrin.ctl_Executor", "exeMain", bag({}), 5000, 120}; }

  // Records the panel's events and what the executor hears, in one list.
  void record(forms::Form& f, const std::string& name = "pnlA") {
    auto& p = f.control<ctl_Pannel>(name);
    conns.emplace_back(p.Clicked.connect([this] { log.push_back("Click"); }));
    conns.emplace_back(p.EXECUTE.connect([this](std::string& s) { log.push_back("EXECUTE " + s); }));
    conns.emplace_back(p.MouseOver.connect([this] { log.push_back("MouseOver"); }));
    conns.emplace_back(p.MouseOut.connect([this] { log.push_back("MouseOut"); }));
    conns.emplace_back(p.MOUSEDOWN.connect([this](int16_t&, int16_t&, float&, float&) { log.push_back("MOUSEDOWN"); }));
    conns.emplace_back(p.MOUSEUP.connect([this](int16_t&, int16_t&, float&, float&) { log.push_back("MOUSEUP"); }));
    // Moves are counted instead of logged, since their number would otherwise disturb the event
    // order that the tests compare.
    conns.emplace_back(p.MOUSEMOVE.connect([this](int16_t&, int16_t&, float&, float&) { moves++; }));
    conns.emplace_back(p.KeyDown.connect([this](int16_t&, int16_t&) { log.push_back("KeyDown"); }));
    conns.emplace_back(p.KeyPress.connect([this](int16_t&) { log.push_back("KeyPress"); }));
    conns.emplace_back(p.KeyUp.connect([this](int16_t&, int16_t&) { log.push_back("KeyUp"); }));
    // Forms without an executor are allowed; the log then holds the panel's events alone.
    if (forms::Control* e = forms::TestDriver::find("frmTest.exeMain"))
      conns.emplace_back(dynamic_cast<ctl_Executor&>(*e).EXECUTE.connect(
          [this](std::string& s) { log.push_back("executor " + s); }));
  }

  std::vector<std::string> log;
  // The handlers write into this fixture. Being declared after log, the connections are destroyed
  // before it.
  std::vector<ScopedConnection> conns;
  int moves = 0;
};

// One panel is added at run time and the other is read from an empty bag, which gives two sets of
// defaults: style 70 against 60, RamSensitive on against off, caption "Pannel" against "Noname".
TEST_F(Pannel, NewAndStoredDefaultsDiffer) {
  auto f = load({panel("pnlStored")});
  auto& fresh = dynamic_cast<ctl_Pannel&>(f->addControl(kPannel, "pnlNew"));
  EXPECT_EQ(fresh.BORDERSTYLE(), 70);
  EXPECT_TRUE(fresh.RamSensitive());
  EXPECT_EQ(fresh.TEXT(), "Pannel");
  EXPECT_EQ(fresh.TEXTALIGN(), 1);
  EXPECT_EQ(fresh.PictureFactor(), 1);
  EXPECT_TRUE(fresh.BorderShadow());
  EXPECT_EQ(fresh.BorderColor(), kButtonFace);
  EXPECT_EQ(fresh.TEXTCOLOR(), kButtonText);
  auto* font = dynamic_cast<draw::StdFont*>(fresh.TEXTFONT().get());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Name(), "Tahoma");
  // Currency carries four decimals, so the scaled value 80000 is a font size of 8.
  EXPECT_EQ(font->Size(), Currency::fromScaled(80000));
  EXPECT_EQ(fresh.MousePointer(), 99) << "256 MB: the hand";
  EXPECT_EQ(fresh.ctrlType(), "ctl_Pannel");

  // An empty MORE is stored as an empty list's package and read back empty.
  forms::PropertyBagRef design = forms::PropertyBagRef::create();
  fresh.writeBag(design);
  EXPECT_FALSE(design.ReadProperty("More").toString().empty());
  auto copy = make<ctl_Pannel>();
  copy->readBag(design);
  EXPECT_EQ(copy->MORE()->count(), 0);

  auto& stored = f->control<ctl_Pannel>("pnlStored");
  EXPECT_EQ(stored.BORDERSTYLE(), 60);
  EXPECT_FALSE(stored.RamSensitive());
  EXPECT_EQ(stored.TEXT(), "Noname");
  EXPECT_TRUE(stored.ENABLED());
  EXPECT_EQ(dynamic_cast<draw::StdFont&>(*stored.TEXTFONT()).Name(), "Tahoma");
  EXPECT_EQ(stored.MORE()->count(), 0);
}

// A missing, zero, negative or non-numeric factor becomes 1 when the bag is read, so -2.0 and
// "viel" both end as 1 while 0.5 passes through. The setter makes no such correction and keeps a
// 0.
TEST_F(Pannel, PictureFactorsAreCorrectedOnlyWhenRead) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, Variant>> settings;
    double factor;
  } cases[] = {
      {"missing", {}, 1}, {"zero", {{"PictureFactor", 0.0}}, 1}, {"negative", {{"PictureFactor", -2.0}}, 1},
      {"half", {{"PictureFactor", 0.5}}, 0.5}, {"not a number", {{"PictureFactor", "viel"}}, 1},
  };
  for (const auto& c : cases) {
    auto f = load({panel("pnlA", c.settings)});
    auto& p = f->control<ctl_Pannel>("pnlA");
    EXPECT_EQ(p.PictureFactor(), c.factor) << c.what;
    p.letPictureFactor(0);
    EXPECT_EQ(p.PictureFactor(), 0) << "a let keeps 0";
    // The next round loads a form with the same name, so this one has to be gone first.
    forms::resetFormsForTests();
  }
}

// Anything but a font is refused before the panel lets go of the font it has.
TEST_F(Pannel, AnObjectThatIsNoFontLeavesTheFontAsItWas) {
  auto f = load({panel("pnlA")});
  auto& p = f->control<ctl_Pannel>("pnlA");
  // Holding a reference keeps the old font alive, so the comparison of addresses at the end cannot
  // be fooled by a new object in the same place.
  const ObjectRef before = p.TEXTFONT();
  ASSERT_TRUE(before);
  // Starting from 0 makes a missing error visible: the check below would then report 0 instead of
  // 13.
  int32_t number = 0;
  try {
    p.setTEXTFONT(make<draw::StdPicture>());
  } catch (const Error& e) {
    number = e.number();
  }
  EXPECT_EQ(number, 13);
  EXPECT_EQ(p.TEXTFONT().get(), before.get());
}

// For the icon and for the background alike, a path that is not empty drops the picture and a
// picture drops the path, while an empty path and a null picture change nothing.
TEST_F(Pannel, PathsAndPictureObjectsExcludeEachOther) {
  auto f = load({panel("pnlA")});
  auto& p = f->control<ctl_Pannel>("pnlA");
  // The same object serves as icon and as background, and the checks compare identity, so a copy
  // would not pass.
  const ObjectRef pic = make<draw::StdPicture>();
  struct Step {
    const char* what;
    std::function<void()> act;
    bool keepsPath;
    bool keepsPicture;
  };
  // Leaves both paths set and no icon picture. The picture is given in between so that the path
  // after it really has one to drop.
  auto reset = [&] {
    p.letPICTUREICON("Ico\\32\\Computer\\Signs\\Ok.ico");
    p.setPICTUREICONPIC(pic);  // drops the path
    p.letPICTUREICON("Ico\\Old.ico");
    p.letPictureBack("Back\\Old.bmp");
  };
  reset();
  EXPECT_EQ(p.PICTUREICONPIC(), nullptr) << "a path drops the picture";
  p.setPICTUREICONPIC(pic);
  EXPECT_EQ(p.PICTUREICON(), "") << "a picture drops the path";
  p.letPICTUREICON("");
  EXPECT_EQ(p.PICTUREICONPIC(), pic) << "an empty path keeps the picture";
  // Sets a path again first, because only then can the null picture in the next step show that it
  // leaves the path alone.
  p.letPICTUREICON("Ico\\Old.ico");
  p.setPICTUREICONPIC(nullptr);
  EXPECT_EQ(p.PICTUREICON(), "Ico\\Old.ico") << "Nothing keeps the path";

  // The background goes through the same four rules as the icon.
  p.setPictureBackPic(pic);
  EXPECT_EQ(p.PictureBack(), "");
  p.letPictureBack("");
  EXPECT_EQ(p.PictureBackPic(), pic);
  p.letPictureBack("Back\\New.bmp");
  EXPECT_EQ(p.PictureBackPic(), nullptr);
  p.setPictureBackPic(nullptr);
  EXPECT_EQ(p.PictureBack(), "Back\\New.bmp");

  // Giving a picture drops the face's kept copies, so the next paint makes them anew.
  p.Refresh();
  pump();
  p.setPICTUREICONPIC(pic);
  EXPECT_EQ(p.face().Style.IconCachePic, nullptr);
  // Changes are reported under the stored property names, so the icon picture appears as
  // "PictureIconPic" and not in the member's own spelling.
  const auto& changed = p.changedProperties();
  EXPECT_NE(std::find(changed.begin(), changed.end(), "PictureIconPic"), changed.end());
  EXPECT_NE(std::find(changed.begin(), changed.end(), "PictureBack"), changed.end());
}

TEST_F(Pannel, TheAccessKeyFollowsTheReadCaptionOnly) {
  auto f = load({panel("pnlA", {{"Text", "&Weiter"}, {"Script", "DIALOG.NEXT();"}}), executor()});
  auto& p = f->control<ctl_Pannel>("pnlA");
  record(*f);
  EXPECT_EQ(p.AccessKeys(), "W");
  // The literal is split after the escape because a hexadecimal escape takes in all hex digits
  // that follow: the "c" of "ck" would otherwise become part of the character.
  p.letTEXT("&Zur\xFC" "ck");
  EXPECT_EQ(p.AccessKeys(), "W") << "a let keeps the key";
  // The percent sign stands for Alt, as in SendKeys. The small w still finds the key W, and the
  // click it causes brings no mouse events with it.
  forms::TestDriver::keys("%w");
  std::erase_if(log, [](const std::string& e) { return e.starts_with("Key"); });  // the Alt key's own
  EXPECT_EQ(log, (std::vector<std::string>{"EXECUTE DIALOG.NEXT();", "executor DIALOG.NEXT();", "Click"}));
}

// The same input is played against an enabled and a disabled panel. Mouse and key events are the
// same in both; what differs is that a disabled panel raises neither EXECUTE nor Click, while the
// executor still gets the script.
TEST_F(Pannel, EventOrdersOfClicksAndKeys) {
  for (bool enabled : {true, false}) {
    log.clear();
    auto f = load({panel("pnlA", {{"Script", "DIALOG.OK();"}, {"Enabled", enabled}}), executor()});
    record(*f);
    forms::TestDriver::click("frmTest.pnlA");
    if (enabled)
      EXPECT_EQ(log, (std::vector<std::string>{"MOUSEDOWN", "MOUSEUP", "EXECUTE DIALOG.OK();",
                                               "executor DIALOG.OK();", "Click"}));
    else
      EXPECT_EQ(log, (std::vector<std::string>{"MOUSEDOWN", "MOUSEUP", "executor DIALOG.OK();"}))
          << "disabled: the executor still hears the script";

    auto& p = f->control<ctl_Pannel>("pnlA");
    log.clear();
    // Key strokes go to the control with the focus, so the panel must have it before the keys are
    // sent.
    p.SetFocus();
    forms::TestDriver::keys(" ");
    forms::TestDriver::keys("{ENTER}");
    forms::TestDriver::keys("a");
    // This is the tail that any completed click leaves in the log: three entries when enabled, one
    // when disabled. The space bar and Enter must each produce it.
    const std::vector<std::string> click =
        enabled ? std::vector<std::string>{"EXECUTE DIALOG.OK();", "executor DIALOG.OK();", "Click"}
                : std::vector<std::string>{"executor DIALOG.OK();"};
    std::vector<std::string> want{"KeyDown", "KeyPress", "KeyUp"};
    want.insert(want.end(), click.begin(), click.end());
    want.insert(want.end(), {"KeyDown"});
    std::vector<std::string> enter{"KeyDown", "KeyPress", "KeyUp"};
    // Enter: the key's own events, then the click; "a": nothing after KeyUp.
    std::vector<std::string> got = log;
    // KeyPress is taken out of the copy, so the comparison rests on KeyDown, KeyUp and the click's
    // own entries.
    std::erase(got, "KeyPress");
    std::vector<std::string> expect{"KeyDown", "KeyUp"};
    expect.insert(expect.end(), click.begin(), click.end());
    expect.insert(expect.end(), {"KeyDown", "KeyUp"});
    expect.insert(expect.end(), click.begin(), click.end());
    expect.insert(expect.end(), {"KeyDown", "KeyUp"});
    // Space and Enter each give two key events and then a click, and "a" gives its two key events
    // only. That makes 2 + 3 + 2 + 3 + 2 = 12 entries when enabled and 8 when disabled.
    EXPECT_EQ(got, expect) << (enabled ? "enabled" : "disabled");
    // The connections are released before the panel they belong to is taken down, and the next
    // round then records its own panel only.
    conns.clear();
    forms::resetFormsForTests();
  }
}

TEST_F(Pannel, CaptionLinksGoToTheDesktopOrTheExecutorBeforeTheOwnClick) {
  auto f = load({panel("pnlA", {{"Text", "<a href='DIALOG.HELP();'>Hilfe</a> <a href='Http://example.invalid'>Web</a>"},
                                {"Script", "DIALOG.OK();"},
                                {"BorderStyle", 0}}),
                 executor()});
  auto& p = f->control<ctl_Pannel>("pnlA");
  // The positions of the links come from laying out the caption, so a paint is forced before
  // links() is read.
  p.Refresh();
  pump();
  // The loop skips entry 0, so the two links of the caption need at least three entries.
  ASSERT_GE(p.links().size(), 3u);
  record(*f);
  for (size_t i = 1; i < p.links().size(); ++i) {
    const auto& l = p.links()[i];
    log.clear();
    // Aims at the middle of the link in both directions, so rounding at its edges cannot make the
    // click miss.
    forms::TestDriver::clickAt("frmTest.pnlA", (l.StartX + l.EndX) / 2, l.StartY + l.LineHeight / 2);
    std::vector<std::string> want{"MOUSEDOWN"};
    // A script link runs between MOUSEDOWN and MOUSEUP, ahead of the panel's own click. A web link
    // leaves no entry of its own, and its target is written "Http" to show that upper and lower
    // case do not matter.
    if (l.Target == "DIALOG.HELP();") want.insert(want.end(), {"EXECUTE DIALOG.HELP();", "executor DIALOG.HELP();"});
    // Clicking a link does not replace the panel's own click; its script runs after MOUSEUP in
    // either case.
    want.insert(want.end(), {"MOUSEUP", "EXECUTE DIALOG.OK();", "executor DIALOG.OK();", "Click"});
    EXPECT_EQ(log, want) << l.Target;
  }
}

// A disabled panel still hears the mouse and routes its links, shows no hover, and hands only its
// script to the executor; a double click raises DBLCLICK whatever ENABLED is.
TEST_F(Pannel, ADisabledPanelRoutesLinksButHoversAndClicksSilently) {
  // Hover is switched on here so that the missing MouseOver can only be due to the disabled panel
  // and not to the setting.
  setLong(kCoolEffectsKey, 1);
  mdl_Tools::forgetCachedSettings();
  auto f = load({panel("pnlA", {{"Text", "<a href='DIALOG.HELP();'>Hilfe</a>"},
                                {"Script", "DIALOG.OK();"},
                                {"BorderStyle", 0},
                                {"Enabled", false}}),
                 executor()});
  auto& p = f->control<ctl_Pannel>("pnlA");
  p.Refresh();
  pump();
  ASSERT_GE(p.links().size(), 2u);
  record(*f);
  int doubles = 0;
  conns.emplace_back(p.DBLCLICK.connect([&] { doubles++; }));
  const auto& l = p.links()[1];
  forms::TestDriver::clickAt("frmTest.pnlA", (l.StartX + l.EndX) / 2, l.StartY + l.LineHeight / 2);
  EXPECT_EQ(log, (std::vector<std::string>{"MOUSEDOWN", "EXECUTE DIALOG.HELP();", "executor DIALOG.HELP();",
                                           "MOUSEUP", "executor DIALOG.OK();"}))
      << "the link still works; the own click reaches only the executor";
  log.clear();
  forms::TestDriver::mouseMoveTo("frmTest.pnlA", 70, 30);
  tick();
  EXPECT_TRUE(log.empty()) << "no MouseOver while disabled";
  // Shows that the pointer did reach the panel. Without this an empty log could simply mean that
  // no move arrived.
  EXPECT_GT(moves, 0);
  forms::TestDriver::doubleClick("frmTest.pnlA");
  EXPECT_EQ(doubles, 1);
}

// With MouseHand the hand stays where no link is; without it the pointer goes back to the default.
TEST_F(Pannel, TheHandPointerOutlivesAMoveOffTheLinks) {
  for (bool hand : {true, false}) {
    auto f = load({panel("pnlA", {{"MouseHand", hand}, {"RamSensitive", false}, {"BorderStyle", 0}})});
    auto& p = f->control<ctl_Pannel>("pnlA");
    // The custom pointer is set by hand, which stands for the state left over after the pointer
    // was on a link.
    p.setMousePointer(99);
    forms::TestDriver::mouseMoveTo("frmTest.pnlA", 40, 20);
    // The caption has no link at this spot, so the move alone decides: 99 stays with MouseHand,
    // and 0 comes back without it.
    EXPECT_EQ(p.MousePointer(), hand ? 99 : 0) << hand;
    forms::resetFormsForTests();
  }
}

TEST_F(Pannel, HoverIsReportedOnceAndEndsOnAWindowedChild) {
  setLong(kCoolEffectsKey, 1);
  mdl_Tools::forgetCachedSettings();
  // The form description is built by hand because the text box has to be a child of the panel,
  // while load() takes a flat list of controls.
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmTest";
  d.root.properties = {{"Width", 7200.0}, {"Height", 5400.0}};
  forms::FormNode pnl{kPannel, "pnlA", -1,
                      {{"Left", 120.0}, {"Top", 120.0}, {"Width", 3000.0}, {"Height", 2400.0}, {"PropertyBag", bag({})}},
                      {}};
  pnl.children.push_back(forms::FormNode{
      "TextBox", "txtInside", -1, {{"Left", 1500.0}, {"Top", 1200.0}, {"Width", 1200.0}, {"Height", 600.0}}, {}});
  d.root.children.push_back(pnl);
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  pump();
  record(*f);
  forms::TestDriver::mouseMoveTo("frmTest.pnlA", 10, 10);
  // The second move inside the panel is counted in moves but must not raise MouseOver again.
  forms::TestDriver::mouseMoveTo("frmTest.pnlA", 12, 12);
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"MouseOver"}));
  EXPECT_EQ(moves, 2);
  // The text box lies inside the panel's rectangle but has a window of its own, so the position
  // alone would still count as being over the panel. MouseOut is expected all the same once a tick
  // has passed.
  forms::TestDriver::mouseMoveTo("frmTest.txtInside", 5, 5);
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"MouseOver", "MouseOut"}));

  // The tab stop follows the content at every paint and goes when the focus comes.
  auto& p = f->control<ctl_Pannel>("pnlA");
  p.Refresh();
  pump();
  EXPECT_TRUE(p.TabStop());
  // The focus is sent to the text box first so that the panel's SetFocus is a real change.
  f->control<forms::Control>("txtInside").SetFocus();
  p.SetFocus();
  EXPECT_FALSE(p.TabStop());
  // With the focus border switched on the panel is a tab stop again, even though it already has
  // the focus.
  p.letBorderFocus(true);
  EXPECT_TRUE(p.TabStop());

  auto g = load({panel("pnlEmpty")});
  auto& e = g->control<ctl_Pannel>("pnlEmpty");
  e.Refresh();
  pump();
  // The counterpart to the panel with the text box: with nothing inside, the paint leaves the
  // panel without a tab stop.
  EXPECT_FALSE(e.TabStop());
}

// Checks the order of the keys by searching the raw bytes, reads the same bytes into a second
// panel, and then calls members by number. The numbers are written out because callers that use
// them do not go through the names.
TEST_F(Pannel, TheDesignRoundTripsInItsOrderWithTheFixedIdentifiers) {
  auto f = load({panel("pnlA")});
  auto& p = f->control<ctl_Pannel>("pnlA");
  p.letTEXT("&Daten");
  p.letBORDERSTYLE(40);
  p.letBorderFill(5);
  p.letBorderFillAngle(45.5);
  p.letPictureFactor(0.5);
  p.letMouseHand(true);
  p.letTEXTCOLOR(0x123456);
  p.letBorderColorBrightness2(-20);
  p.MORE()->letPROPERTY("Farbe", Variant("blau"));
  p.letSCRIPT("DIALOG.END();");

  forms::PropertyBagRef written = forms::PropertyBagRef::create();
  p.writeBag(written);
  const std::vector<uint8_t> bytes = written.contents();
  const std::string text(bytes.begin(), bytes.end());
  // Keys in the written order; "MouseOverEffect" False is not stored.
  const char* order[] = {"MouseHand", "AllRefresh", "BorderPressed", "BorderFocus", "BorderColor", "BorderColor2",
                         "BorderColorBrightness", "BorderColorBrightness2", "BorderFill", "BorderFillAngle",
                         "TextColor", "TextBorderColor", "TextBorder", "Text", "Font", "TextAlign", "PictureBack",
                         "PictureIcon", "PictureBackPic", "PictureIconPic", "PictureFactor", "PicturePos",
                         "PictureCache", "Script", "More", "RamSensitive", "BorderStyle", "BorderStatic",
                         "BorderShadow", "BackColor", "Enabled"};
  // Each key stored as its length and its lower-case name (a key written twice keeps its first place).
  size_t at = 0;
  for (const char* key : order) {
    // The length in front keeps similar names apart: "bordercolor" is searched with the byte 11
    // before it, so it cannot match "bordercolor2", which is stored with 12.
    const std::string entry = std::string(1, static_cast<char>(std::string(key).size())) + lower(key);
    // Each search starts behind the previous key, so a key written too early is not found and the
    // assertion names it.
    const size_t found = text.find(entry, at);
    ASSERT_NE(found, std::string::npos) << key << " after position " << at;
    at = found + entry.size();
  }
  EXPECT_EQ(text.find("mouseovereffect"), std::string::npos);

  // The written bytes go into the form description unchanged, so this panel is built from them as
  // from any stored design.
  auto g = load({Placed{kPannel, "pnlB", forms::Bytes{bytes}, 120, 120}});
  auto& q = g->control<ctl_Pannel>("pnlB");
  // Both sides are read by name and compared as text, which lets one loop cover strings, numbers
  // and switches.
  for (const char* name : {"TEXT", "BORDERSTYLE", "BorderFill", "BorderFillAngle", "PictureFactor", "MouseHand",
                           "TEXTCOLOR", "BorderColorBrightness2", "SCRIPT", "RamSensitive", "BackColor", "TEXTALIGN",
                           "BorderShadow", "BorderColor", "ENABLED"})
    EXPECT_EQ(dispatch::get(q.self(), name).toString(), dispatch::get(p.self(), name).toString()) << name;
  EXPECT_EQ(q.MORE()->VALUE("Farbe").toString(), "blau");
  // The key comes from the caption read out of the bag. The first panel was given the same caption
  // by a let, which does not set the key.
  EXPECT_EQ(q.AccessKeys(), "D");

  // The identifiers the dialog forms use.
  const struct {
    int32_t id;
    Variant value;
  } ids[] = {{0x68030003, Variant(p.BorderColor())}, {0x68030009, Variant("&Daten")}, {0x68030005, Variant(40)},
             {0x68030010, Variant(0.5)}, {0x68030015, Variant("ctl_Pannel")}, {0x6803003C, Variant(45.5)},
             {0x68030024, Variant(true)}, {0x6803003D, Variant(-20)}};
  for (const auto& c : ids)
    EXPECT_EQ(dispatch::call(q.self(), c.id, CallKind::Get).toString(), c.value.toString()) << std::hex << c.id;
  Variant pressed(true);
  // A Let by number takes its new value as the single argument, hence the span of one Variant.
  dispatch::call(q.self(), 0x6803001B, CallKind::Let, std::span<Variant>(&pressed, 1));
  EXPECT_TRUE(q.BorderPressed());
  // The number is 0x4003001D, and the pointer comparison shows that it gives out the list itself,
  // not a copy.
  EXPECT_EQ(dispatch::call(q.self(), 0x40030000 + 29, CallKind::Get).toObject().get(), q.MORE().get());
  // Connects to the event numbers 1 to 11 one by one; a number the panel does not know would throw
  // here.
  for (int32_t i = 1; i <= 11; ++i) EXPECT_NO_THROW(forms::connectEvent(q.self(), i, [](std::span<Variant>) {})) << i;
}

// The bytes of a written design, built here from the bag layout rather than by the bag writer:
// every key in the write order with the type the readers of older designs expect. Then the same
// bytes read into a second panel give back every property.
namespace bagbytes {
// Seven bits go into each byte, lowest group first, with the high bit set on every byte except the
// last: 300 becomes AC 02. The loop runs at least once, so 0 still gives one byte.
std::string varint(uint32_t v) {
  std::string out;
  do {
    uint8_t b = v & 0x7F;
    v >>= 7;
    out.push_back(static_cast<char>(v != 0 ? b | 0x80 : b));
  } while (v != 0);
  return out;
}
// The length counts bytes and stands before the text, so no end mark is needed.
std::string str(const std::string& s) { return varint(static_cast<uint32_t>(s.size())) + s; }
// The type given by the caller fixes the width: 700 as uint16_t becomes the two bytes BC 02.
template <class T>
std::string fixed(T v) {
  std::string out(sizeof v, '\0');
  std::memcpy(out.data(), &v, sizeof v);  // the test machine is little-endian, as the layout
  return out;
}
// An entry is the key in lower case with its length, a tag byte, the payload's length and the
// payload. TextBorder set to True gives 0A, the ten letters, 0B, 01 and 01.
std::string entry(const char* key, uint8_t tag, const std::string& payload) {
  return str(lower(key)) + std::string(1, static_cast<char>(tag)) + varint(static_cast<uint32_t>(payload.size())) +
         payload;
}
// The tags 11, 3, 5 and 8 used in these helpers are the Variant type numbers for Boolean, Long,
// Double and String. A Boolean takes a single byte of 0 or 1 here, not the -1 of a Variant.
std::string boolean(const char* key, bool v) { return entry(key, 11, std::string(1, v ? '\1' : '\0')); }
std::string longValue(const char* key, int32_t v) { return entry(key, 3, fixed(v)); }
std::string doubleValue(const char* key, double v) { return entry(key, 5, fixed(v)); }
std::string text(const char* key, const std::string& v) { return entry(key, 8, v); }
// Turns the bytes into readable text so that a failed comparison shows where they differ. The loop
// variable is unsigned because a negative char would index outside the digits.
std::string hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
    out.push_back(' ');
  }
  return out;
}
}  // namespace bagbytes

TEST_F(Pannel, TheWrittenDesignHasItsByteLayoutAndReadsBackWhole) {
  zrv::test::TempFolder folder;
  writeTinyBitmap(folder.file("icon.bmp"));
  auto f = load({panel("pnlA")});
  auto& p = f->control<ctl_Pannel>("pnlA");
  auto font = make<draw::StdFont>();
  font->setName("Tahoma");
  // With four decimals, 97500 is a size of 9.75, which also covers a size that is not a whole
  // number.
  font->setSize(Currency::fromScaled(97500));
  font->setBold(true);
  font->setItalic(true);
  p.setTEXTFONT(font);
  p.letMouseHand(true);
  p.letMouseOverEffect(true);
  dispatch::let(p.self(), "AllRefresh", Variant(true));
  p.letBorderPressed(true);
  p.letBorderFocus(true);
  p.letBorderColor(0x112233);
  p.letBorderColor2(0x445566);
  p.letBorderColorBrightness(15);
  p.letBorderColorBrightness2(-20);
  p.letBorderFill(3);
  p.letBorderFillAngle(22.5);
  p.letTEXTCOLOR(0x0000FF);
  p.letTEXTBORDERCOLOR(0x00FF00);
  p.letTEXTBORDER(true);
  p.letTEXT("&Daten");
  p.letTEXTALIGN(4);
  p.letPictureBack("Bmp\\Back.bmp");
  // Set first and then dropped by the picture in the next line, which is why the expected bytes
  // hold an empty text under PictureIcon.
  p.letPICTUREICON("Ico\\32\\Ok.ico");
  p.setPICTUREICONPIC(draw::LoadPicture(folder.file("icon.bmp")));  // empties the icon path
  p.letPictureFactor(1.5);
  p.letPicturePos(2);
  p.letPictureCache(true);
  p.letSCRIPT("DIALOG.OK();");
  p.MORE()->letPROPERTY("Farbe", Variant("blau"));
  dispatch::let(p.self(), "RamSensitive", Variant(false));
  p.letBORDERSTYLE(50);
  p.letBorderStatic(true);
  p.letBorderShadow(false);
  p.letBackColor(0x808080);
  dispatch::let(p.self(), "ENABLED", Variant(false));

  forms::PropertyBagRef written = forms::PropertyBagRef::create();
  p.writeBag(written);
  const std::vector<uint8_t> bytes = written.contents();

  using namespace bagbytes;
  const ObjectRef icon = p.PICTUREICONPIC();
  std::string iconFile;
  {
    // The payload of a picture ends with the bytes of its file, so the file is read back in binary
    // for the comparison.
    std::ifstream in(folder.file("icon.bmp"), std::ios::binary);
    iconFile.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A font is stored as its name, the scaled size in eight bytes, the weight in two (700 for
  // bold), the character set, and a last byte of 1 for this font, which is italic and not
  // underlined.
  const std::string fontPayload = str("Tahoma") + fixed<int64_t>(97500) + fixed<uint16_t>(700) +
                                  std::string(1, static_cast<char>(font->Charset())) + std::string(1, '\1');
  // Width and height are asked from the picture object instead of being written out, because they
  // are stored in the object's own units and not as pixels of the file.
  const std::string iconPayload = std::string(1, '\1') +
                                  fixed<int32_t>(dispatch::get(icon, "Width").toLong()) +
                                  fixed<int32_t>(dispatch::get(icon, "Height").toLong()) + iconFile;
  // The package of the MORE list is passed in because it may differ between the two panels; the
  // other entries are the same for both.
  auto layout = [&](const std::string& more) {
    const std::vector<std::string> entries = {
        boolean("MouseHand", true), boolean("MouseOverEffect", true), boolean("AllRefresh", true),
        boolean("BorderPressed", true), boolean("BorderFocus", true), longValue("BorderColor", 0x112233),
        longValue("BorderColor2", 0x445566), longValue("BorderColorBrightness", 15),
        longValue("BorderColorBrightness2", -20), longValue("BorderFill", 3), doubleValue("BorderFillAngle", 22.5),
        longValue("TextColor", 0x0000FF), longValue("TextBorderColor", 0x00FF00), boolean("TextBorder", true),
        text("Text", "&Daten"), entry("Font", 0x30, fontPayload), longValue("TextAlign", 4),
        text("PictureBack", "Bmp\\Back.bmp"), text("PictureIcon", ""), entry("PictureBackPic", 9, ""),
        entry("PictureIconPic", 0x31, iconPayload), doubleValue("PictureFactor", 1.5), longValue("PicturePos", 2),
        boolean("PictureCache", true), text("Script", "DIALOG.OK();"), text("More", more),
        boolean("RamSensitive", false), longValue("BorderStyle", 50), boolean("BorderStatic", true),
        // "BorderFocus" again: the bag keeps the first place of a key written twice.
        boolean("BorderShadow", false), longValue("BackColor", 0x808080), boolean("Enabled", false)};
    // The bag starts with the byte 2 and the number of entries, here 32 and therefore the single
    // byte 20 in hex, and a zero byte closes it.
    std::string want = std::string(1, '\2') + varint(static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) want += e;
    want.push_back('\0');
    return want;
  };
  const std::string got(bytes.begin(), bytes.end());
  EXPECT_EQ(hex(got), hex(layout(p.MORE()->DATA()->PACKAGE())));

  auto g = load({Placed{kPannel, "pnlB", forms::Bytes{bytes}, 120, 120}});
  auto& q = g->control<ctl_Pannel>("pnlB");
  for (const char* name :
       {"MouseHand", "MouseOverEffect", "AllRefresh", "BorderPressed", "BorderFocus", "BorderColor", "BorderColor2",
        "BorderColorBrightness", "BorderColorBrightness2", "BorderFill", "BorderFillAngle", "TEXTCOLOR",
        "TEXTBORDERCOLOR", "TEXTBORDER", "TEXT", "TEXTALIGN", "PictureBack", "PICTUREICON", "PictureFactor",
        "PicturePos", "PictureCache", "SCRIPT", "RamSensitive", "BORDERSTYLE", "BorderStatic", "BorderShadow",
        "BackColor", "ENABLED"})
    EXPECT_EQ(dispatch::get(q.self(), name).toString(), dispatch::get(p.self(), name).toString()) << name;
  EXPECT_EQ(q.MORE()->count(), 1);
  EXPECT_EQ(q.MORE()->VALUE("Farbe").toString(), "blau");
  const ObjectRef qf = dispatch::get(q.self(), "TEXTFONT").toObject();
  ASSERT_TRUE(qf);
  // Reading creates a new font object, so the two fonts are compared member by member and not by
  // identity.
  for (const char* member : {"Name", "Size", "Bold", "Italic", "Underline", "Charset"})
    EXPECT_EQ(dispatch::get(qf, member).toString(), dispatch::get(font, member).toString()) << member;
  // The empty background picture is stored as an entry with no payload and has to come back as no
  // picture at all.
  EXPECT_FALSE(q.PictureBackPic());
  ASSERT_TRUE(q.PICTUREICONPIC());
  for (const char* member : {"Type", "Width", "Height"})
    EXPECT_EQ(dispatch::get(q.PICTUREICONPIC(), member).toString(), dispatch::get(icon, member).toString()) << member;
  forms::PropertyBagRef again = forms::PropertyBagRef::create();
  // Writing the second panel again shows that reading lost nothing, including properties the loops
  // above do not ask for.
  q.writeBag(again);
  const std::vector<uint8_t> rewritten = again.contents();
  // The list's package may differ in its empty identifier (its own matter); everything else alike.
  EXPECT_EQ(hex(std::string(rewritten.begin(), rewritten.end())), hex(layout(q.MORE()->DATA()->PACKAGE())))
      << "read and written alike";
}

TEST_F(Pannel, AddingControlsAndTheDefaultsBoldCaption) {
  auto f = load({panel("pnlA")});
  auto& p = f->control<ctl_Pannel>("pnlA");
  // Kept so that the failed add can be checked for leftovers: the count must be unchanged after
  // the error.
  const int32_t before = dispatch::get(p.Controls().toObject(), "Count").toLong();
  try {
    p.ControlsAdd("ZRV_Kavrin.ctl_NoSuchThing", "ctlX");
    FAIL() << "no error";
  } catch (const Error& e) {
    // 429 is the classic number for an object that cannot be created, which fits a class name
    // nobody has registered.
    EXPECT_EQ(e.number(), 429);
    EXPECT_EQ(e.source(), "CTL_PANNEL.CONTROLSSADD");
  }
  EXPECT_EQ(dispatch::get(p.Controls().toObject(), "Count").toLong(), before);
  const ObjectRef label = p.ControlsAdd("VB.Label", "lblInside");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(dispatch::get(p.Controls().toObject(), "Count").toLong(), before + 1);

  // This refers to the panel's live font object, so the boldness the panel sets is visible here
  // without fetching the font again.
  auto& font = dynamic_cast<draw::StdFont&>(*p.TEXTFONT());
  p.setDefault(false);
  // The notification is sent by hand after each change of the default state. Going through False
  // first makes sure that the bold caption comes from the second call and not from before.
  p.UserControl_AmbientChanged("DisplayAsDefault");
  EXPECT_FALSE(font.Bold());
  p.setDefault(true);
  p.UserControl_AmbientChanged("DisplayAsDefault");
  EXPECT_TRUE(font.Bold());
}

// Every test gets a temporary folder of its own, so no saved style can reach another test.
class PannelStyles : public Pannel {
 protected:
  // Appends the whole double extension, so "Blau.v2" becomes "Blau.v2.ctl_Pannel.zrv-csy" and a
  // point inside the style's name is covered too.
  std::string file(const std::string& name) const { return folder.file(name + ".ctl_Pannel.zrv-csy"); }
  zrv::test::TempFolder folder;
};

TEST_F(PannelStyles, AStyleGivesOnePanelsLookToAnother) {
  auto f = load({panel("pnlA", {{"Text", "Quelle"}}), panel("pnlB", {{"Text", "Ziel"}}, 2000)});
  auto& a = f->control<ctl_Pannel>("pnlA");
  auto& b = f->control<ctl_Pannel>("pnlB");
  a.letBORDERSTYLE(30);
  a.letBorderFill(3);
  a.letTEXT("&Kopie");
  a.MORE()->letPROPERTY("Tag", Variant(7));
  // Saving and loading are called by name, as a caller without the class at hand would do it.
  dispatch::invoke(a.self(), "ctrlSaveStyle", file("Blau.v2"));

  std::ifstream in(file("Blau.v2"), std::ios::binary);
  const std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  forms::PropertyBagRef same = forms::PropertyBagRef::create();
  // A second bag is filled from the same panel, which gives the bytes the file has to match
  // exactly.
  a.writeBag(same);
  const auto bytes = same.contents();
  EXPECT_EQ(onDisk, std::string(bytes.begin(), bytes.end())) << "the bag's bytes, nothing else";

  dispatch::invoke(b.self(), "ctrlLoadStyle", file("Blau.v2"));
  EXPECT_EQ(b.BORDERSTYLE(), 30);
  EXPECT_EQ(b.BorderFill(), 3);
  EXPECT_EQ(b.TEXT(), "&Kopie");
  // Loading a style reads the caption from a bag, so the access key follows it, unlike after a
  // plain letTEXT.
  EXPECT_EQ(b.AccessKeys(), "K");
  EXPECT_EQ(b.MORE()->VALUE("Tag").toLong(), 7);
  // Only the last reported change is checked: a load must end with "BorderStyle".
  EXPECT_EQ(b.changedProperties().back(), "BorderStyle");
}

TEST_F(PannelStyles, BadFilesChangeNothingAndAFailedSaveKeepsTheOldFile) {
  auto f = load({panel("pnlA", {{"BorderStyle", 20}})});
  auto& p = f->control<ctl_Pannel>("pnlA");
  {
    // Opening the stream is enough to create an empty file, and the temporary closes it at the end
    // of the statement.
    std::ofstream(file("Leer"), std::ios::binary);
    std::ofstream(file("Kaputt"), std::ios::binary) << "no bag at all";
  }
  const struct {
    const char* name;
    // A missing file and one that holds no bag both give 4000, while an empty file gives 9, so the
    // empty case has to be told apart.
    int32_t error;
  } cases[] = {{"Fehlt", 4000}, {"Leer", 9}, {"Kaputt", 4000}};
  for (const auto& c : cases) {
    try {
      p.ctrlLoadStyle(file(c.name));
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.error) << c.name;
    }
    // Checked after every failure, since a load that got halfway before the error would show as a
    // changed border style.
    EXPECT_EQ(p.BORDERSTYLE(), 20) << c.name;
  }

  // A value of the wrong type is passed over; the rest loads.
  stavik::PropertyBag odd;
  odd.WriteProperty("BorderStyle", Variant("rund"));
  odd.WriteProperty("BorderFill", Variant(int32_t{4}));
  {
    // The stream lives in its own block so that it is closed, and the bytes are on disk, before
    // the style is loaded.
    std::ofstream(file("Falsch"), std::ios::binary) << odd.contents();
  }
  p.ctrlLoadStyle(file("Falsch"));
  EXPECT_EQ(p.BORDERSTYLE(), 20);
  EXPECT_EQ(p.BorderFill(), 4);

  // A save that cannot replace the file leaves the old one whole.
  p.ctrlSaveStyle(file("Alt"));
  std::ifstream in(file("Alt"), std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Taking away the write permission is what makes the next save fail.
  std::filesystem::permissions(file("Alt"), std::filesystem::perms::owner_read);
  // The panel now differs from what the file holds, so even a partly written new style would show
  // up in the byte comparison.
  p.letBORDERSTYLE(80);
  try {
    p.ctrlSaveStyle(file("Alt"));
    ADD_FAILURE() << "a read-only style was replaced";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 4000);
  }
  std::ifstream again(file("Alt"), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
}

// A reader that stops at a bad value is undone whole.
TEST_F(PannelStyles, AStoppingReaderIsUndone) {
  stavik::PropertyBag b;
  // A holds a valid number and B a text, so the reader below changes its first variable before it
  // stops at the second.
  b.WriteProperty("A", Variant(int32_t{5}));
  b.WriteProperty("B", Variant("x"));
  {
    std::ofstream(file("Stop"), std::ios::binary) << b.contents();
  }
  int32_t a = 1;
  int32_t bValue = 2;
  // The writer is handed over together with the reader because the old values have to be recorded
  // before the load can be undone.
  auto write = [&](forms::PropertyBagRef& bag) {
    bag.WriteProperty("A", Variant(a));
    bag.WriteProperty("B", Variant(bValue));
  };
  auto read = [&](forms::PropertyBagRef& bag) {
    a = bag.ReadProperty("A").toLong();
    bValue = bag.ReadProperty("B").toLong();  // "x": 13, after A changed
  };
  try {
    loadControlStyle(file("Stop"), write, read);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 13);
  }
  // a had already become 5 when the error came, so finding 1 again shows that it was put back.
  // bValue was never assigned and only has to stay 2.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(bValue, 2);
}

}  // namespace
}  // namespace zrv::kavrin::test
