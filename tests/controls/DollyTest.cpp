// The zoom pad on real forms: every zone of its mask pressed and crossed in both halves of the
// control (the whole colour-to-command and OVER table), magenta, a repeated press, a release
// outside, the pad disabled, clicks that reach a recording executor through the test driver or
// reach nothing without one, the pointer, the zoom factor, the offsets' defaults and the design
// through a form description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/foundation/ctl_Executor.h"
#include "controls/pictures/ctl_Dolly.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/PictureFixture.h"

namespace zrv::kavrin::test {
namespace {

// Presses, moves and clicks on one pad by handing pixel coordinates to its mouse handlers, then
// compares the pending command, the shown face and the events raised with fixed expectations. A
// test starts with place, which builds a form from a description, shows it and connects recorders
// to the pad and, when there is one, to the executor. A press chooses the command, a release
// restores the face and a click sends the command, so the order of the handler calls matters.
// Calling place again replaces the form, so a pad reference from an earlier call must not be used
// afterwards.
constexpr const char* kDollyId = "ZRV_Kavrin.ctl_Dolly";

class Dolly : public PictureTest {
 protected:
  // frmTest in pixels with the pad dolA (at the origin, face at 0, 0) of the given size and an
  // executor when wanted.
  ctl_Dolly& place(double width, double height, bool withExecutor = true,
                   std::vector<std::pair<std::string, Variant>> settings = {{"OffsetX", 0}, {"OffsetY", 0}}) {
    forms::FormDescription desc;
    desc.root.className = "Form";
    desc.root.name = "frmTest";
    // ScaleMode 3 makes the children's positions and sizes pixels, while the form's own 9000 is in
    // twips: at 15 twips a pixel that is 600 pixels, enough for the 440 pixel pad and for the
    // executor at 500, 500.
    desc.root.properties = {{"Width", 9000.0}, {"Height", 9000.0}, {"ScaleMode", 3.0}};
    forms::FormNode n;
    n.className = kDollyId;
    n.name = "dolA";
    n.properties = {{"Left", 0.0}, {"Top", 0.0}, {"Width", width}, {"Height", height}, {"PropertyBag", bag(settings)}};
    desc.root.children.push_back(n);
    if (withExecutor) {
      forms::FormNode e;
      e.className = "ZRV_Kavrin.ctl_Executor";
      e.name = "exeMain";
      e.properties = {{"Left", 500.0}, {"Top", 500.0}};
      desc.root.children.push_back(e);
    }
    form = make<forms::Form>(forms::writeFormDescription(desc));
    form->show();
    pump();
    tick();  // the queue's tick draws what waited for the window (a see-through pad gets no paint)
    auto& d = form->control<ctl_Dolly>("dolA");
    // The lists are emptied only after the form has been shown and ticked, and the handlers are
    // connected after that, so nothing raised during set-up is counted. The list executed is not
    // emptied here: in a test that places two pads it goes on holding the first one's scripts.
    clicks.clear();
    overs.clear();
    keep.clear();
    keep.push_back(d.ClickCommand.connect([this](std::string& s) { clicks.push_back(s); }));
    keep.push_back(d.OVER.connect([this](std::string& s) { overs.push_back(s); }));
    if (withExecutor)
      keep.push_back(form->control<ctl_Executor>("exeMain").EXECUTE.connect([this](std::string& s) { executed.push_back(s); }));
    return d;
  }
  Ref<forms::Form> form;
  std::vector<std::string> clicks, overs, executed;
  // Declared last and therefore destroyed first, so the connections go before the lists their
  // handlers push into.
  std::vector<ScopedConnection> keep;
};

// One row of the table: a point, the mask colour expected there and what the pad makes of it.
// Colours are 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue.
struct ZoneCase {
  const char* what;
  int x, y;  // on the face at (0, 0), zoom 1
  int32_t color;
  const char* command;  // the press
  const char* face;
  const char* over;
};

// Blue, cyan, green and yellow each occur twice in the mask, and the half of the control decides
// which command is meant. With 200 pixels the border lies at 100: blue at y 53 gives SCALE.UP,
// blue at y 174 gives SCALE.DOWN.
TEST_F(Dolly, EveryZoneChoosesItsCommandFaceAndOverText) {
  // A 200 x 200 pad: the halves of the control are the halves of the face.
  const ZoneCase cases[] = {
      {"red disc", 100, 113, 0x0000FF, "SCALE.AUTO", "d13", "SCALE.AUTO"},
      {"upper blue", 100, 53, 0xFF0000, "SCALE.UP", "d05", "SCALE.UP"},
      {"lower blue", 100, 174, 0xFF0000, "SCALE.DOWN", "d07", "SCALE.DOWN"},
      {"upper cyan", 100, 78, 0xFFFF00, "SCALE.STRETCH.Y", "d09", "SCALE.STRETCH.Y"},
      {"lower cyan", 100, 149, 0xFFFF00, "SCALE.SHRINK.Y", "d11", "SCALE.SHRINK.Y"},
      {"left green", 40, 113, 0x00FF00, "SCALE.LEFT", "d08", "SCALE.LEFT"},
      {"right green", 160, 113, 0x00FF00, "SCALE.RIGHT", "d06", "SCALE.RIGHT"},
      {"left yellow", 64, 113, 0x00FFFF, "SCALE.SHRINK.X", "d12", "SCALE.SHRINK.X"},
      {"right yellow", 135, 113, 0x00FFFF, "SCALE.STRETCH.X", "d10", "SCALE.STRETCH.X"},
      {"black piece", 40, 190, 0x000000, "SCALE.UNDO", "d03", "SCALE.UNDO"},
      {"white piece", 160, 190, 0xFFFFFF, "SCALE.MANUAL", "d04", "SCALE.MANUAL"},
  };
  auto& d = place(200, 200);
  for (const ZoneCase& c : cases) {
    // The colour is checked first, so a point that misses its zone shows up as such and not as a
    // wrong command.
    EXPECT_EQ(d.maskColor(c.x, c.y), c.color) << c.what;
    d.UserControl_MouseMove(0, 0, static_cast<float>(c.x), static_cast<float>(c.y));
    ASSERT_FALSE(overs.empty()) << c.what;
    EXPECT_EQ(overs.back(), c.over) << c.what;
    d.UserControl_MouseDown(1, 0, static_cast<float>(c.x), static_cast<float>(c.y));
    EXPECT_EQ(d.pendingCommand(), c.command) << c.what;
    EXPECT_EQ(d.shownFace(), c.face) << c.what;
    d.UserControl_MouseUp(1, 0, static_cast<float>(c.x), static_cast<float>(c.y));
    EXPECT_EQ(d.shownFace(), "bit") << c.what << ": released";
    // The click comes after the release, so the release may reset the face but must leave the
    // command for UserControl_Click to send.
    EXPECT_EQ(d.pendingCommand(), c.command) << c.what << ": kept for the click";
    d.UserControl_Click();
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.back(), c.command);
    // ClickCommand carries the bare command, while the executor receives it as a script call:
    // SCALE.UP becomes SCALE.UP();
    EXPECT_EQ(executed.back(), std::string(c.command) + "();");
  }
  // One click for each of the rows, so neither the press nor the release raised ClickCommand by
  // itself.
  EXPECT_EQ(clicks.size(), std::size(cases));
}

// Moves the border between the halves away from the middle of the face. At a height of 420 it lies
// at y 210, so the blue piece at y 174, which means SCALE.DOWN on a 200 pixel pad, now means
// SCALE.UP. For the black and white pieces the half changes only the OVER text: at y 190 they now
// report ZOOM.OUT and ZOOM.IN, while the press still gives SCALE.UNDO and SCALE.MANUAL.
TEST_F(Dolly, TheSplitFollowsTheControlsHalvesNotThePictures) {
  // 200 x 420: every zone lies in the upper half; 420 x 200 with the face left: every zone left.
  auto& tall = place(200, 420);
  const struct {
    int x, y;
    const char* command;
    const char* over;
  } upper[] = {{40, 190, "SCALE.UNDO", "ZOOM.OUT"}, {160, 190, "SCALE.MANUAL", "ZOOM.IN"},
               {100, 174, "SCALE.UP", "SCALE.UP"}, {100, 149, "SCALE.STRETCH.Y", "SCALE.STRETCH.Y"}};
  for (const auto& c : upper) {
    tall.UserControl_MouseMove(0, 0, static_cast<float>(c.x), static_cast<float>(c.y));
    ASSERT_FALSE(overs.empty());
    EXPECT_EQ(overs.back(), c.over);
    tall.UserControl_MouseDown(1, 0, static_cast<float>(c.x), static_cast<float>(c.y));
    EXPECT_EQ(tall.pendingCommand(), c.command);
  }
  auto& wide = place(420, 200);
  // The border lies at x 210 here, so both 160 and 135, right of the face's own middle at 100,
  // count as left.
  wide.UserControl_MouseDown(1, 0, 160, 113);
  EXPECT_EQ(wide.pendingCommand(), "SCALE.LEFT") << "the right green piece, in the control's left half";
  wide.UserControl_MouseDown(1, 0, 135, 113);
  EXPECT_EQ(wide.pendingCommand(), "SCALE.SHRINK.X");
}

// Magenta, 0xFF00FF, marks the places that belong to no zone. A press there is not ignored: it
// drops the command chosen before and brings back the resting face.
TEST_F(Dolly, MagentaClearsTheCommandAndAClickThenDoesNothing) {
  auto& d = place(200, 200);
  d.UserControl_MouseDown(1, 0, 100, 53);
  EXPECT_EQ(d.pendingCommand(), "SCALE.UP");
  d.UserControl_MouseDown(1, 0, 5, 5);
  EXPECT_EQ(d.pendingCommand(), "");
  EXPECT_EQ(d.shownFace(), "bit");
  // Comparing with the count so far ties the check to this one move, whatever the presses before
  // it raised.
  const size_t seen = overs.size();
  d.UserControl_MouseMove(0, 0, 5, 5);
  EXPECT_EQ(overs.size(), seen) << "no OVER off the zones";
  // The click handler gets no coordinates and works from the pending command, so with that empty
  // neither the event nor a script may follow.
  d.UserControl_Click();
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(executed.empty());
  // Between the rings too.
  EXPECT_EQ(d.maskColor(100, 113 - 20), 0xFF00FF) << "the gap round the disc";
}

TEST_F(Dolly, ARepeatedPressKeepsTheCommandAndTheFace) {
  auto& d = place(200, 200);
  d.UserControl_MouseDown(1, 0, 100, 113);
  // The draw counter tells a skipped redraw from one that paints the same face again, which
  // shownFace could not show.
  const int32_t draws = d.faceDraws();
  d.UserControl_MouseDown(1, 0, 100, 113);
  EXPECT_EQ(d.faceDraws(), draws) << "not drawn again";
  EXPECT_EQ(d.pendingCommand(), "SCALE.AUTO");
  // Two equal presses still lead to a single script, because the click sends it and not the press.
  d.UserControl_Click();
  EXPECT_EQ(executed, std::vector<std::string>{"SCALE.AUTO();"});
  // Another button at the same spot is a new press.
  d.UserControl_MouseDown(2, 0, 100, 113);
  EXPECT_GT(d.faceDraws(), draws);
}

TEST_F(Dolly, AReleaseOutsideLeavesThePressedFace) {
  auto& d = place(200, 200);
  d.UserControl_MouseDown(1, 0, 160, 113);
  EXPECT_EQ(d.shownFace(), "d06");
  // x 260 lies 60 pixels beyond the right edge of the 200 pixel pad.
  d.UserControl_MouseUp(1, 0, 260, 113);
  EXPECT_EQ(d.shownFace(), "d06") << "until the next release over the control";
  d.UserControl_MouseUp(1, 0, 160, 113);
  EXPECT_EQ(d.shownFace(), "bit");
}

TEST_F(Dolly, ADisabledPadChangesNothing) {
  auto& d = place(200, 200);
  // A command and a pressed face are set up while the pad is still enabled, so that the calls
  // after it have something to spoil: the press would choose SCALE.AUTO and d13, the release would
  // restore the resting face and the click would send SCALE.UP.
  d.UserControl_MouseDown(1, 0, 100, 53);
  d.letENABLED(false);
  d.UserControl_MouseDown(1, 0, 100, 113);
  d.UserControl_MouseMove(0, 0, 100, 113);
  d.UserControl_MouseUp(1, 0, 100, 113);
  EXPECT_EQ(d.pendingCommand(), "SCALE.UP");
  EXPECT_EQ(d.shownFace(), "d05");
  EXPECT_TRUE(overs.empty());
  d.UserControl_Click();
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(executed.empty());
  EXPECT_TRUE(d.changedProperties().empty()) << "ENABLED is a plain field";
}

TEST_F(Dolly, AClickThroughTheTestDriverSendsTheCommandScript) {
  auto& d = place(200, 200);
  // The driver addresses the pad by form and control name, and its one click has to run through
  // press, release and click in turn: the press sets SCALE.UP and the click sends it exactly once.
  forms::TestDriver::clickAt("frmTest.dolA", 100, 53);
  pump();
  EXPECT_EQ(d.pendingCommand(), "SCALE.UP");
  EXPECT_EQ(executed, std::vector<std::string>{"SCALE.UP();"});
  EXPECT_EQ(clicks, std::vector<std::string>{"SCALE.UP"});
  // A form without an executor: Click is raised, the command goes nowhere.
  auto& alone = place(200, 200, false);
  alone.UserControl_MouseDown(1, 0, 100, 113);
  EXPECT_NO_THROW(alone.UserControl_Click());
  EXPECT_EQ(clicks, std::vector<std::string>{"SCALE.AUTO"});
}

TEST_F(Dolly, ThePointerIsTheHandOverTheZonesOnly) {
  auto& d = place(200, 200);
  // The icon is there from the start; the moves only switch MousePointer between 99, the custom
  // pointer that shows MouseIcon, and 0, the default.
  EXPECT_TRUE(d.MouseIcon());
  d.UserControl_MouseMove(0, 0, 100, 113);
  EXPECT_EQ(d.MousePointer(), 99);
  d.UserControl_MouseMove(0, 0, 2, 2);
  EXPECT_EQ(d.MousePointer(), 0);
  // The queue's topics: only "D" and "DRAWALL" redraw (the resting face again).
  d.UserControl_MouseDown(1, 0, 100, 113);
  EXPECT_TRUE(callback(d, "MOUSEOVER").isEmpty());
  // The pressed face d13 is still shown after MOUSEOVER, which proves that the topic drew nothing.
  EXPECT_EQ(d.shownFace(), "d13");
  EXPECT_TRUE(callback(d, "DRAWALL").isEmpty());
  EXPECT_EQ(d.shownFace(), "bit");
}

TEST_F(Dolly, TheZoomFactorScalesFaceAndMaskFromTheOffsets) {
  // At factor 2 the 200 pixel face becomes 400 wide and high, and a face point maps to offset plus
  // twice its value. The upper blue at 100, 53 is therefore found at 20 + 200, 10 + 106. With the
  // offsets, 440 pixels leave room for the whole face.
  auto& d = place(440, 440, true, {{"OffsetX", 20}, {"OffsetY", 10}, {"Zoomfactor", 2.0}});
  EXPECT_EQ(d.drawnWidth(), 400);
  EXPECT_EQ(d.drawnHeight(), 400);
  EXPECT_EQ(d.maskColor(20 + 200, 10 + 227), 0x0000FF) << "the disc's centre, twice as far";
  EXPECT_EQ(d.maskColor(20 + 200, 10 + 106), 0xFF0000) << "the upper blue";
  EXPECT_EQ(d.maskColor(10, 200), 0xFF00FF) << "left of the face: magenta";
  // Outside the control the answer is -1, which no colour can equal; inside it but off the face it
  // is magenta.
  EXPECT_EQ(d.maskColor(500, 10), -1) << "outside the control";
  // The drawn image: the pad where the mask has zones, magenta elsewhere.
  EXPECT_NE(at(d, 20 + 200, 10 + 106), 0xFF00FFu);
  EXPECT_EQ(at(d, 5, 5), 0xFF00FFu);
  EXPECT_EQ(d.MaskColor(), 0xFF00FF);
  EXPECT_TRUE(d.MaskPicture());
}

// A pad loaded from a bag without OffsetX takes -26, whereas one added at run time starts at 0.
// The second half changes a stored pad, saves it and loads it again to see which settings survive.
TEST_F(Dolly, StoredAndNewPadsDifferInTheirOffsetAndTheDesignRoundTrips) {
  auto& loaded = place(200, 200, false, {});
  EXPECT_EQ(loaded.OffsetX(), -26) << "a stored form without the key";
  EXPECT_EQ(loaded.OffsetY(), 0);
  EXPECT_DOUBLE_EQ(loaded.Zoomfactor(), 1.0);
  EXPECT_EQ(loaded.BackColorValue(), 0xFF00FF);
  auto& fresh = dynamic_cast<ctl_Dolly&>(form->addControl(kDollyId, "dolNew"));
  EXPECT_EQ(fresh.OffsetX(), 0);
  EXPECT_TRUE(fresh.ENABLED());
  EXPECT_EQ(dispatch::get(fresh.self(), "ctrlType").toString(), "ctl_Dolly");
  // Asked twice, the pad must give the same id and not make a new one for each call.
  EXPECT_EQ(fresh.CTRLID(), fresh.CTRLID());

  auto& d = place(200, 200, false, {{"OffsetX", 5}, {"OffsetY", 6}, {"Zoomfactor", 0.5}, {"Enabled", false},
                                    {"BackColor", int32_t(0x123456)}});
  d.letShowEdges(true);
  const auto before = d.drawnWidth();
  d.letBackColor(0x00FF00);
  EXPECT_EQ(d.drawnWidth(), before);
  // At factor 0.5 the face is 100 pixels wide and ends near 105, so 150, 150 is background:
  // magenta there and not the green just set.
  EXPECT_EQ(at(d, 150, 150), 0xFF00FFu) << "BackColor is never drawn";
  forms::FormDescription desc;
  desc.root.className = "Form";
  desc.root.name = "frmTest";
  desc.root.children.push_back(d.describe());
  const std::string saved = forms::writeFormDescription(desc);
  // The description is already held as text, so the old forms can go before a second frmTest is
  // built; d must not be used from here on.
  forms::resetFormsForTests();
  auto g = make<forms::Form>(saved);
  g->loadForm();
  auto& e = g->control<ctl_Dolly>("dolA");
  EXPECT_EQ(e.OffsetX(), 5);
  EXPECT_EQ(e.OffsetY(), 6);
  EXPECT_DOUBLE_EQ(e.Zoomfactor(), 0.5);
  EXPECT_FALSE(e.ENABLED());
  // The colour set at run time is what was saved, not the 0x123456 the pad was first loaded with.
  EXPECT_EQ(e.BackColorValue(), 0x00FF00);
  EXPECT_FALSE(e.ShowEdges()) << "not stored";
}

}  // namespace
}  // namespace zrv::kavrin::test
