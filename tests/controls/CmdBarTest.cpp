// The command bar on real forms: the layouts in exact twips (sidebar, bottom bar, status line,
// centring, button width, separators, invisible entries, roles), the captions by language,
// activation by mouse, keys, access keys, Enter and Esc, the list package in the design, and the
// pointer by memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "classlib/ui/cls_CmdBarButton.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/foundation/ctl_Executor.h"
#include "platform/Dispatch.h"
#include "platform/Locale.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

// Drives the command bar on live forms and compares its layout and events with exact expected
// values. The fixture builds a form of known client size, puts a bar on it and reduces the
// laid-out items to spots that can be compared, while record gathers the bar's and the executor's
// events in one ordered log. Tests change properties or the list, have the items rebuilt with
// ButtonsChanged where needed, then read them or send input. Items run against the reading order:
// index 0 is the lowest button of a sidebar or the rightmost of a bottom bar, and OK, when shown,
// comes last.
constexpr const char* kCmdBarClass = "ZRV_Kavrin.ctl_CmdBar";
using Log = std::vector<std::string>;

// Position in twips within the bar. It carries no size, so tests that care about width and height
// check them on the items themselves.
struct Spot {
  std::string caption;
  int32_t left, top;
};

class CmdBar : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The expected captions are German, so the language must not depend on the machine running the
    // test.
    locale::set(locale::forTag("de-DE"));
  }
  void TearDown() override {
    // The handlers write into this fixture's log, so they are disconnected before the base class
    // tears down.
    conns.clear();
    locale::reload();
    ControlTest::TearDown();
  }

  // A form whose client area is 6000 x 4000 twips, with an executor and a text box.
  Ref<forms::Form> form() {
    auto f = make<forms::Form>(design({Placed{"ZRV_Kavrin.ctl_Executor", "exeMain", bag({}), 120, 3000}}));
    f->show();
    forms::Control& t = f->addControl("VB.TextBox", "txtOther");
    t.Move(120, 120, 1200, 600);
    t.setVisible(true);
    // Adding the difference between outer and inner size keeps the frame out of the sum: whatever
    // the borders take, the client area ends at 6000 x 4000, on which the bottom bar positions are
    // based.
    f->setWidth(static_cast<float>(f->Width() + 6000 - f->ScaleWidth()));
    f->setHeight(static_cast<float>(f->Height() + 4000 - f->ScaleHeight()));
    pump();
    return f;
  }
  // A bar placed by code (new properties), shown, and laid out again as shown.
  ctl_CmdBar& newBar(forms::Form& f) {
    // The reference belongs to the form, so the caller must keep the form alive while using the
    // bar.
    auto& b = dynamic_cast<ctl_CmdBar&>(f.addControl(kCmdBarClass, "barA"));
    b.setVisible(true);
    pump();
    b.ButtonsChanged();
    return b;
  }

  static std::vector<Spot> spots(const ctl_CmdBar& bar) {
    std::vector<Spot> out;
    for (const CmdBarItem& i : bar.items()) out.push_back({i.Caption, i.Left, i.Top});
    return out;
  }
  // A text of "-" makes a separator. An empty id or script leaves out the matching event on
  // activation.
  static Ref<stavik::cls_CmdBarButton> entry(const std::string& text, const std::string& id = "",
                                             const std::string& script = "") {
    auto e = make<stavik::cls_CmdBarButton>();
    e->TEXT = text;
    e->letID(id);
    e->SCRIPT = script;
    return e;
  }

  // The form must hold exeMain, as form() provides. One activation logs the ID first, then the
  // script from the bar, then the same script from the executor, so comparing whole logs also
  // checks the order.
  void record(forms::Form& f, ctl_CmdBar& bar) {
    conns.emplace_back(bar.ClickButton.connect([this](std::string& s) { log.push_back("Click " + s); }));
    conns.emplace_back(bar.EXECUTE.connect([this](std::string& s) { log.push_back("EXECUTE " + s); }));
    conns.emplace_back(f.control<ctl_Executor>("exeMain").EXECUTE.connect(
        [this](std::string& s) { log.push_back("executor " + s); }));
  }
  // The item's centre in pixels of the bar.
  static std::pair<int, int> centre(const CmdBarItem& i) {
    // Items are in twips but the test driver takes pixels, at 15 twips each. Abort at 3570 in the
    // bottom bar gives (3570 + 577) / 15 = 276 across and (120 + 187) / 15 = 20 down.
    return {(i.Left + i.Width / 2) / 15, (i.Top + i.Height / 2) / 15};
  }

  Log log;
  std::vector<ScopedConnection> conns;
};

// Needed by the vector comparisons in EXPECT_EQ; it stays in the namespace of Spot so that
// argument-dependent lookup finds it.
bool operator==(const Spot& a, const Spot& b) { return a.caption == b.caption && a.left == b.left && a.top == b.top; }
// gtest calls this to print a failed comparison as, for example, "&OK@177,120" instead of raw
// bytes.
void PrintTo(const Spot& s, std::ostream* os) { *os << s.caption << "@" << s.left << "," << s.top; }

TEST_F(CmdBar, ANewBarIsAFixedSidebarInTheUsersLanguage) {
  auto f = form();
  auto& bar = newBar(*f);
  EXPECT_EQ(bar.Width(), 1455) << "1452 twips, snapped to whole pixels";
  EXPECT_EQ(bar.Align(), 4);
  // Left is 1452 - 120 - 1155 = 177, taken from the unsnapped width. The tops step by 435, a
  // height of 375 plus a gap of 60, upwards from Help to OK.
  EXPECT_EQ(spots(bar), (std::vector<Spot>{{"&Hilfe", 177, 990}, {"&Abbruch", 177, 555}, {"&OK", 177, 120}}));
  for (const CmdBarItem& i : bar.items()) {
    EXPECT_EQ(i.Width, 1155);
    EXPECT_EQ(i.Height, 375);
  }
  // The role indexes count from 1 while items() counts from 0, so 3 is OK at items()[2].
  EXPECT_EQ(bar.defaultIndex(), 3);
  EXPECT_EQ(bar.cancelIndex(), 2);
  EXPECT_EQ(bar.items()[2].Script, "DIALOG.OK();");
  EXPECT_EQ(bar.items()[1].ID, "ABORT");

  locale::set(locale::forTag("en-US"));
  // Captions are looked up again when the items are rebuilt; the positions stay the same because
  // the button width does not follow the text.
  bar.ButtonsChanged();
  EXPECT_EQ(spots(bar), (std::vector<Spot>{{"&Help", 177, 990}, {"&Abort", 177, 555}, {"&OK", 177, 120}}));
}

TEST_F(CmdBar, Layouts) {
  struct Case {
    const char* what;
    std::function<void(ctl_CmdBar&)> setUp;
    std::vector<Spot> want;
    int32_t width, height;  // of each button
  };
  // The right margin of a bottom bar is 60: 6000 - 60 - 1155 = 4785, then 1215 less for each
  // further button. A centred group has its middle at 2940, so one button starts at 2940 - 577.5,
  // rounded to 2363. Buttons that do not fit keep their step and run to negative positions, as
  // with -75 and -1290. A sidebar button 1500 wide starts at 1452 - 120 - 1500 = -168.
  const Case cases[] = {
      {"sidebar, free size 2010",
       [](ctl_CmdBar& b) {
         // With the size free, the button fills the bar less its margins: 2010 - 177 - 120 = 1713.
         b.letFixedSize(false);
         b.setWidth(2010);
         b.letbutHelp(false);
         b.letbutAbort(false);
       },
       {{"&OK", 177, 120}}, 1713, 375},
      {"bottom bar",
       [](ctl_CmdBar& b) {
         b.letbutHelp(false);
         b.letStyle(2);
       },
       {{"&Abbruch", 4785, 120}, {"&OK", 3570, 120}}, 1155, 375},
      {"bottom bar centred",
       [](ctl_CmdBar& b) {
         b.letbutHelp(false);
         b.letStyleCenter(true);
         b.letStyle(2);
       },
       {{"&Abbruch", 2970, 120}, {"&OK", 1755, 120}}, 1155, 375},
      {"one button centred without StyleCenter",
       [](ctl_CmdBar& b) {
         b.letbutHelp(false);
         b.letbutAbort(false);
         b.letStyle(2);
       },
       {{"&OK", 2363, 120}}, 1155, 375},
      {"button width 100 pixels",
       [](ctl_CmdBar& b) {
         b.letbutHelp(false);
         b.letbutAbort(false);
         b.letButtonWidth(100);
       },
       {{"&OK", -168, 120}}, 1500, 375},
      {"all switches",
       [](ctl_CmdBar& b) {
         b.letbutPrev(true);
         b.letbutNext(true);
         b.BUTTONS()->add(entry("&Anlegen", "NEW"));
         b.letStyle(2);
       },
       {{"&Hilfe", 4785, 120},
        {"&Anlegen", 3570, 120},
        {"&Abbruch", 2355, 120},
        {"&Weiter", 1140, 120},
        {"&Zur\xFC" "ck", -75, 120},
        {"&OK", -1290, 120}},
       1155, 375},
  };
  for (const auto& c : cases) {
    auto f = form();
    auto& bar = newBar(*f);
    c.setUp(bar);
    bar.ButtonsChanged();
    EXPECT_EQ(spots(bar), c.want) << c.what;
    for (const CmdBarItem& i : bar.items()) {
      EXPECT_EQ(i.Width, c.width) << c.what;
      EXPECT_EQ(i.Height, c.height) << c.what;
    }
    // The next case opens a form and bar with the same names, so this one is removed first.
    forms::resetFormsForTests();
  }
}

TEST_F(CmdBar, BarSizesAndTheStatusLine) {
  auto f = form();
  auto& bar = newBar(*f);
  bar.letStyle(2);
  // A button of 375 with 120 above and below it.
  EXPECT_EQ(bar.Height(), 615);
  EXPECT_EQ(bar.Align(), 2);
  EXPECT_EQ(bar.Width(), 6000);

  bar.letStyle(1);
  EXPECT_EQ(bar.Height(), 120) << "no text: 125 twips, snapped to whole pixels";
  EXPECT_TRUE(bar.items().empty()) << "a status line shows no buttons";
  bar.letTEXT("Bereit");
  EXPECT_EQ(bar.Height(), 375);
  bar.Refresh();
  pump();
  EXPECT_EQ(bar.face().Style.Text, "  Bereit");
  EXPECT_EQ(bar.face().Style.TextColor, 0xFFFFFF);
  EXPECT_EQ(bar.face().Style.BorderColor, 5707776) << "RGB(0, 24, 87)";
}

TEST_F(CmdBar, SeparatorsInvisibleEntriesAndRoles) {
  auto f = form();
  auto& bar = newBar(*f);
  // With the built-in buttons off, the items come from the list alone.
  bar.letbutHelp(false);
  bar.letbutAbort(false);
  bar.letbutOk(false);
  auto list = bar.BUTTONS();
  list->add(entry("&Eins", "E1"));
  list->add(entry("-"));
  list->add(entry("&Zwei", "E2"));
  bar.ButtonsChanged();
  // Sidebar: half a step of 435 between the two, the top one at 120 give or take a twip.
  ASSERT_EQ(bar.items().size(), 2u);
  EXPECT_EQ(bar.items()[0].Caption, "&Zwei");
  const int32_t gap = bar.items()[0].Top - bar.items()[1].Top;
  EXPECT_TRUE(gap == 435 + 217 || gap == 435 + 218) << gap;
  EXPECT_NEAR(bar.items()[1].Top, 120, 1);

  bar.letStyle(2);
  // A quarter of the 1215 step is 303.75, rounded to 304.
  EXPECT_EQ(bar.items()[0].Left - bar.items()[1].Left, 1215 + 304) << "a quarter step in a bottom bar";

  // An invisible entry takes no place; two defaults: the first entry wins, OK has no role.
  list->ITEM(Variant(2), true)->VISIBLE = false;
  list->ITEM(Variant(1), true)->DEFAULT = true;
  list->ITEM(Variant(3), true)->DEFAULT = true;
  list->ITEM(Variant(3), true)->Cancel = true;
  // This setter rebuilds the items, so the entry changes made just before it show without a call
  // to ButtonsChanged.
  bar.letbutOk(true);
  ASSERT_EQ(bar.items().size(), 3u);
  // With the separator hidden its extra 304 is gone too, and one plain step remains.
  EXPECT_EQ(bar.items()[0].Left - bar.items()[1].Left, 1215);
  EXPECT_EQ(bar.items()[static_cast<size_t>(bar.defaultIndex() - 1)].Caption, "&Eins");
  EXPECT_EQ(bar.items()[static_cast<size_t>(bar.cancelIndex() - 1)].Caption, "&Zwei");
}

TEST_F(CmdBar, ActivationByKeys) {
  auto f = form();
  auto& bar = newBar(*f);
  bar.BUTTONS()->add(entry("&Anlegen", "NEW", "DATA.NEW();"));
  bar.BUTTONS()->add(entry("Web", "", "HTTP://example.invalid"));
  bar.BUTTONS()->add(entry("Nur ID", "ONLY"));
  bar.ButtonsChanged();
  record(*f, bar);
  // The focus sits outside the bar, so Enter and Esc can reach it only through its default and
  // cancel roles.
  f->control<forms::Control>("txtOther").SetFocus();

  for (bool roles : {false, true}) {
    bar.setDefault(roles);
    bar.setCancel(roles);
    log.clear();
    forms::TestDriver::keys("{ENTER}");
    forms::TestDriver::keys("{ESC}");
    if (roles)
      EXPECT_EQ(log, (Log{"Click OK", "EXECUTE DIALOG.OK();", "executor DIALOG.OK();", "Click ABORT",
                          "EXECUTE DIALOG.ABORT();", "executor DIALOG.ABORT();"}));
    else
      EXPECT_TRUE(log.empty()) << "without the roles Enter and Esc do nothing";
  }
  bar.setDefault(false);
  bar.setCancel(false);
  log.clear();
  // Both "&Anlegen" and "&Abbruch" answer to A. The first match in item order wins, and list
  // entries come before Abort there.
  bar.UserControl_AccessKeyPress('A');
  EXPECT_EQ(log, (Log{"Click NEW", "EXECUTE DATA.NEW();", "executor DATA.NEW();"})) << "the entry before Abort";

  // Keys on the bar itself: Space and Enter activate the focused button; arrows move the focus.
  bar.SetFocus();
  EXPECT_EQ(bar.focusIndex(), static_cast<int32_t>(bar.items().size())) << "the topmost button";
  log.clear();
  forms::TestDriver::keys("{DOWN}");
  const int32_t below = bar.focusIndex();
  EXPECT_EQ(below, static_cast<int32_t>(bar.items().size()) - 1);
  // Up raises the index: from 5 to 6, the topmost, and then round to 1. The Down that follows
  // wraps the other way, back to 6.
  forms::TestDriver::keys("{UP}{UP}");
  EXPECT_EQ(bar.focusIndex(), 1) << "past the top wraps to the first item";
  forms::TestDriver::keys("{DOWN}");
  EXPECT_EQ(bar.focusIndex(), static_cast<int32_t>(bar.items().size()));
  forms::TestDriver::keys(" ");
  EXPECT_EQ(log, (Log{"Click OK", "EXECUTE DIALOG.OK();", "executor DIALOG.OK();"}));

  // An empty script raises Click only; an empty ID only EXECUTE; a web address goes to the executor.
  for (const CmdBarItem& i : bar.items()) {
    log.clear();
    if (i.Caption == "Nur ID") {
      bar.UserControl_MouseDown(1, 0, static_cast<float>(i.Left + 10), static_cast<float>(i.Top + 10));
      bar.UserControl_MouseUp(1, 0, static_cast<float>(i.Left + 10), static_cast<float>(i.Top + 10));
      EXPECT_EQ(log, (Log{"Click ONLY"}));
    }
    if (i.Caption == "Web") {
      // A release without a press before it is enough to activate, which is why no MouseDown is
      // sent here.
      bar.UserControl_MouseUp(1, 0, static_cast<float>(i.Left + 10), static_cast<float>(i.Top + 10));
      EXPECT_EQ(log, (Log{"EXECUTE HTTP://example.invalid", "executor HTTP://example.invalid"}));
    }
  }
}

TEST_F(CmdBar, DragAndReleaseActivatesTheButtonUnderTheRelease) {
  auto f = form();
  auto& bar = newBar(*f);
  bar.letStyle(2);
  record(*f, bar);
  const auto [ax, ay] = centre(bar.items()[1]);  // Abort
  const auto [ox, oy] = centre(bar.items()[2]);  // OK
  forms::TestDriver::mouseMoveTo("frmTest.barA", ax, ay);
  user::input::mouseDown(0);  // where the pointer is
  EXPECT_TRUE(bar.items()[1].Pressed);
  forms::TestDriver::mouseMoveTo("frmTest.barA", ox, oy);
  EXPECT_TRUE(bar.items()[2].Hot);
  forms::TestDriver::mouseUp();
  // The log holds nothing from Abort, where the button went down: the place of the release
  // decides.
  EXPECT_EQ(log, (Log{"Click OK", "EXECUTE DIALOG.OK();", "executor DIALOG.OK();"}));
  for (const CmdBarItem& i : bar.items()) EXPECT_FALSE(i.Pressed);

  // A right button neither presses nor activates.
  log.clear();
  forms::TestDriver::clickAt("frmTest.barA", ox, oy, 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(CmdBar, ANewListShowsOnlyAfterButtonsChanged) {
  auto f = form();
  auto& bar = newBar(*f);
  auto list = make<stavik::cls_CmdBarButtons>();
  list->add(entry("&Neu", "NEW"));
  bar.setBUTTONS(list);
  // Still Help, Abort and OK; assigning the list alone leaves the laid-out items as they were.
  EXPECT_EQ(bar.items().size(), 3u);
  bar.ButtonsChanged();
  EXPECT_EQ(bar.items().size(), 4u);
  // None of the three built-in German captions has N as its access key, so it must come from
  // "&Neu".
  EXPECT_EQ(bar.AccessKeys().find('N') != std::string::npos, true);

  // The bar holds controls of its own (the message dialog places its buttons on it).
  const ObjectRef label = bar.ControlsAdd("VB.Label", "lblOnBar");
  ASSERT_NE(label, nullptr);
  // The bar's own buttons are drawn items rather than controls, so the label is the only one
  // counted.
  EXPECT_EQ(dispatch::get(bar.Controls().toObject(), "Count").toLong(), 1);
}

TEST_F(CmdBar, TheDesignKeepsTheListAndAMissingOrientationIsASidebar) {
  auto f = form();
  auto& bar = newBar(*f);
  bar.BUTTONS()->add(entry("&Anlegen", "NEW", "DATA.NEW();"));
  bar.letbutNext(true);
  bar.letStyle(2);
  const std::vector<uint8_t> bytes = bar.writeBag();
  const std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  for (const char* key : {"butok", "butabort", "buthelp", "butprev", "butnext", "orientation", "stylecenter",
                          "fixedsize", "text", "buttons", "buttonwidth"}) {
    // Each search starts where the previous key was found, so the keys must be present and also in
    // this order.
    const size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found;
  }
  auto g = make<forms::Form>(design({Placed{kCmdBarClass, "barB", forms::Bytes{bytes}}, Placed{kCmdBarClass, "barC", bag({})}}));
  g->show();
  pump();
  auto& b = g->control<ctl_CmdBar>("barB");
  EXPECT_EQ(b.Style(), 2);
  EXPECT_TRUE(b.butNext());
  ASSERT_EQ(b.BUTTONS()->count(), 1);
  EXPECT_EQ(b.BUTTONS()->ITEM(Variant(1), true)->SCRIPT, "DATA.NEW();");
  auto& c = g->control<ctl_CmdBar>("barC");
  EXPECT_EQ(c.Style(), 3);
  // This differs from a bar added by code, which starts without the Prev button.
  EXPECT_TRUE(c.butPrev()) << "a missing key reads True";
}

TEST_F(CmdBar, TheHandOnlyWithEnoughMemory) {
  for (int32_t mb : {64, 256}) {
    setLong(stavik::cls_APISystem::kRamKey, mb);
    // Settings are cached, so the changed memory size counts only after the cache is dropped, and
    // before the bar is built.
    mdl_Tools::forgetCachedSettings();
    auto f = form();
    auto& bar = newBar(*f);
    const auto [x, y] = centre(bar.items()[0]);
    forms::TestDriver::mouseMoveTo("frmTest.barA", x, y);
    EXPECT_TRUE(bar.items()[0].Hot);
    EXPECT_EQ(bar.MousePointer(), mb >= 128 ? 99 : 0) << mb;
    forms::TestDriver::mouseMoveTo("frmTest.txtOther", 5, 5);
    // Moving onto another control is not enough by itself; the hot mark goes when the timer next
    // looks at the pointer.
    tick();
    EXPECT_FALSE(bar.items()[0].Hot) << "the polling clears the hot mark";
    forms::resetFormsForTests();
  }
}

}  // namespace
}  // namespace zrv::kavrin::test
