// How the option paints itself: the mask and link colours from its surroundings, the box's place
// by alignment, the box colours of disabled and half states, no mark on radio buttons, the size
// that auto-size gives, clicks on see-through pixels reaching the container, and a gallery of
// every type and state for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "controls/buttons/ctl_Option.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/controls/choices/ChoiceFixture.h"

namespace zrv::kavrin::test {
namespace {

using forms::TestDriver;

// Forms are built from node descriptions, and the tests then read back single pixels, geometry
// members and counters of the options on them. Colours are numbers with red in the low byte, so
// system colours are resolved to real ones here before they are compared with a pixel. The fixture
// holds the form, and controls are looked up in it by name, so a lookup has to be repeated once a
// test has loaded another form. The last two tests work on whole forms: one compares the screen
// with the option's own image, the other writes a picture.
int32_t sysReal(int32_t index) {
  auto c = mdl_GlobalExtern::hGraphics()->COLOR();
  return c->REAL(c->SYSTEM(index));
}

class OptionDrawing : public ChoiceTest {
 protected:
  ctl_Option& opt(const std::string& name) { return form->control<ctl_Option>(name); }
  // Whether some pixel of the area has the colour.
  bool shows(ctl_Option& o, int x1, int y1, int x2, int y2, int32_t colour) {
    // Both corners belong to the area: 2 to 10 covers nine columns. An empty area, with x2 below
    // x1, yields false.
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (pixel(o, x, y) == static_cast<uint32_t>(colour)) return true;
    return false;
  }
  Ref<forms::Form> form;
};

TEST_F(OptionDrawing, MaskAndLinkFillFollowTheContainer) {
  form = loadNodes({option("optA", {{"TEXT", "Eins"}})}, 0xFFFFFF);
  // The mask differs from the container's colour by one step of red. White has no room above 255,
  // so it steps down to 254, giving 16777214; the beige below steps up from 236 to 237.
  EXPECT_EQ(opt("optA").maskBase(), 16777214);
  EXPECT_EQ(opt("optA").linkFill(), 16777215);
  EXPECT_EQ(opt("optA").MaskColor(), 16777214);
  EXPECT_EQ(pixel(opt("optA"), 110, 20), 16777214u) << "the background is the mask colour";

  const int32_t beige = 236 + 233 * 256 + 216 * 65536;
  form = loadNodes({option("optA", {{"TEXT", "Eins"}})}, beige);
  EXPECT_EQ(opt("optA").maskBase() & 0xFF, 237);
  // Shifting red out leaves green and blue, which have to be the container's own.
  EXPECT_EQ(opt("optA").maskBase() >> 8, beige >> 8);
  EXPECT_EQ(opt("optA").linkFill(), mdl_GlobalExtern::hGraphics()->COLOR()->MIX(beige, 1, 0));

  opt("optA").letBACKSTYLE(0);
  EXPECT_EQ(opt("optA").MaskColor(), 16711935) << "filled: only magenta is see-through";
  // The background is still painted in the mask base, red 237, but since that is no longer the
  // mask colour these pixels now belong to the control.
  EXPECT_EQ(pixel(opt("optA"), 110, 20), static_cast<uint32_t>(beige + 1));
}

TEST_F(OptionDrawing, TheBoxStandsWhereTheAlignmentSays) {
  form = loadNodes({option("optA", {{"TEXT", "Eins"}})});
  auto& o = opt("optA");  // 120 x 25 pixels
  // The box is 13 pixels square. In 120 x 25 pixels, centring gives top (25 - 13) / 2 = 6, the
  // lower edge 25 - 13 - 2 = 10 and the right edge 120 - 13 - 2 = 105. The order counts: 12 leaves
  // the top as it was, so its 10 comes from case 8 just before it.
  const struct {
    int32_t align, left, top;
  } cases[] = {{0, 1, 6}, {4, 1, 2}, {6, 105, 2}, {8, 1, 10}, {12, 1, 10}, {10, 105, 10}, {1, 1, 6}};
  for (const auto& c : cases) {
    o.letTEXTALIGN(c.align);
    EXPECT_EQ(o.boxLeft(), c.left) << c.align;
    EXPECT_EQ(o.boxTop(), c.top) << c.align << (c.align == 12 ? ": kept from before" : "");
  }
}

TEST_F(OptionDrawing, DisabledAndHalfStatesShowTheirColours) {
  form = loadNodes({option("optDis", {{"OPTIONTYPE", 1}, {"OPTIONVALUE", 1}, {"ENABLED", false}, {"TEXT", "Aus"}}),
                    option("optHalfOff", {{"OPTIONTYPE", 2}, {"OPTIONVALUE", 2}}, 120, 600),
                    option("optHalfOn", {{"OPTIONTYPE", 2}, {"OPTIONVALUE", 3}}, 120, 1080),
                    option("optRadio3", {{"OPTIONVALUE", 3}}, 120, 1560),
                    option("optRadio1", {{"OPTIONVALUE", 1}}, 120, 2040)});
  // Read at run time, so the expectations follow whatever colour scheme the machine uses.
  const int32_t shadow = sysReal(16), dark = sysReal(21), hilight = sysReal(22);
  auto& dis = opt("optDis");
  EXPECT_EQ(pixel(dis, dis.boxLeft() + 2, dis.boxTop() + 10), static_cast<uint32_t>(shadow)) << "a shadow box";
  EXPECT_TRUE(shows(dis, dis.boxLeft() + 2, dis.boxTop() + 2, dis.boxLeft() + 10, dis.boxTop() + 10, dark))
      << "the mark in dark shadow";
  // The caption is smoothed: grey pixels near the shadow colour, none near black.
  int nearShadow = 0, nearBlack = 0;
  // Column 19 lies right of the box, which ends at column 13, so neither the box nor its mark is
  // counted as caption.
  for (int y = 0; y < 25; ++y)
    for (int x = 19; x < 60; ++x) {
      // One channel is enough for a grey, as its three channels are equal.
      const int v = static_cast<int>(pixel(dis, x, y) & 0xFF);
      nearShadow += std::abs(v - (shadow & 0xFF)) <= 4;
      nearBlack += v < 0x30;
    }
  EXPECT_GT(nearShadow, 3) << "the caption in shadow";
  // This needs the count above beside it: with no caption drawn at all, there would be no dark
  // pixels either.
  EXPECT_EQ(nearBlack, 0);

  auto& off = opt("optHalfOff");
  auto& on = opt("optHalfOn");
  // Offset 6 is the middle of the 13-pixel box, so this reads the fill and not the border.
  EXPECT_EQ(pixel(off, off.boxLeft() + 6, off.boxTop() + 6), static_cast<uint32_t>(hilight));
  EXPECT_FALSE(shows(off, off.boxLeft() + 2, off.boxTop() + 2, off.boxLeft() + 10, off.boxTop() + 10, shadow))
      << "no mark";
  EXPECT_TRUE(shows(on, on.boxLeft() + 2, on.boxTop() + 2, on.boxLeft() + 10, on.boxTop() + 10, shadow))
      << "the mark in shadow";

  auto& r3 = opt("optRadio3");
  auto& r1 = opt("optRadio1");
  // The area stays inside the ring, whose own dark pixels would otherwise be found. The selected
  // radio below shows that a dot does reach this area.
  EXPECT_FALSE(shows(r3, r3.boxLeft() + 3, r3.boxTop() + 3, r3.boxLeft() + 8, r3.boxTop() + 8, 0))
      << "a radio with value 3: no dot, no mark";
  EXPECT_EQ(pixel(r1, r1.boxLeft() + 5, r1.boxTop() + 5), 0u) << "the dot";
}

TEST_F(OptionDrawing, AutoSizeFitsTheCaptionAndSettles) {
  form = loadNodes({option("optA", {{"TEXT", "Eins"}, {"AUTOSIZE", true}})});
  auto& o = opt("optA");
  // The escape is one byte and ends at the n, which is no hex digit. A letter from a to f in that
  // place would be read as part of the escape.
  o.letTEXT("Eine l\xE4ngere Beschriftung");
  EXPECT_GT(o.contentWidth(), 19);
  // A pixel is 15 twips. The content width already counts the 19 pixels left of the text, so one
  // more makes 20: text of 100 pixels gives 119, and a control of 120 pixels or 1800 twips.
  EXPECT_EQ(o.ExtenderObject()->Width(), (o.contentWidth() + 1) * 15.0f) << "text width + 20 pixels";
  EXPECT_EQ(o.ExtenderObject()->Height(), (o.contentHeight() + 1) * 15.0f) << "text height + 1";
  const float w = o.ExtenderObject()->Width();
  // Sizing and drawing feed each other, so repeated rounds must not add the extra pixel again.
  o.hAutoSize();
  o.hRedraw();
  o.hAutoSize();
  EXPECT_EQ(o.ExtenderObject()->Width(), w) << "settled";

  o.letWORDWRAP(true);
  o.ExtenderObject()->setWidth(900);
  o.hRedraw();
  o.hAutoSize();
  EXPECT_EQ(o.ExtenderObject()->Width(), 900) << "wrapped: the width is the form's";
}

TEST_F(OptionDrawing, SeeThroughPixelsPassClicksAndTheShapeIsKept) {
  form = loadNodes({option("optA", {{"TEXT", "Eins"}})});
  auto& o = opt("optA");
  int formClicks = 0, optionClicks = 0;
  // The handlers refer to the counters, which are declared first and so outlive both connections.
  ScopedConnection a(form->Click.connect([&] { ++formClicks; }));
  ScopedConnection b(o.Clicked.connect([&] { ++optionClicks; }));
  TestDriver::clickAt("frmTest.optA", 110, 20);
  EXPECT_EQ(formClicks, 1) << "the mask pixel belongs to the form";
  EXPECT_EQ(optionClicks, 0);
  // This point lies inside the box, which is opaque.
  TestDriver::clickAt("frmTest.optA", 6, 8);
  EXPECT_EQ(optionClicks, 1);

  const int32_t updates = o.maskUpdates();
  o.hRedraw();
  o.letTEXTBORDER(true);  // the drawing does not use it
  EXPECT_EQ(o.maskUpdates(), updates) << "the same image: the shape is not rebuilt";
  // A new caption changes the image, and the shape has to be rebuilt once, not once for each step
  // of the redraw.
  o.letTEXT("Zwei");
  EXPECT_EQ(o.maskUpdates(), updates + 1);
}

TEST_F(OptionDrawing, AShownFormShowsEveryOptionAsDrawn) {
  // Options on the form and in a picture box, drawn when the form first comes on screen: the
  // screen holds each box as the option's image has it (none is left blank until a later redraw).
  forms::FormNode box = node("PictureBox", "picBack", {}, 3000, 120, 2900, 2400);
  box.properties.push_back({"BackColor", static_cast<double>(0xFFFFFF)});
  std::vector<forms::FormNode> nodes;
  for (int row = 0; row < 3; ++row) {
    const Settings s{{"OPTIONTYPE", 1}, {"OPTIONVALUE", 1}, {"TEXT", "Zeile " + std::to_string(row)}};
    nodes.push_back(option("optForm" + std::to_string(row), s, 120, 120 + row * 420));
    box.children.push_back(option("optBox" + std::to_string(row), s, 60, 60 + row * 420));
  }
  // The list takes a copy of the box, so its children have to be attached before this line.
  nodes.push_back(box);
  form = loadNodes(nodes);
  std::vector<uint32_t> screen;
  int w = 0, h = 0;
  // The capture covers the whole window with its frame and title, not just the client area.
  ASSERT_TRUE(user::captureWindow(form->window(), screen, w, h));
  user::RECT frame{};
  user::GetWindowRect(form->window(), &frame);
  for (const char* prefix : {"optForm", "optBox"})
    for (int row = 0; row < 3; ++row) {
      auto& o = opt(prefix + std::to_string(row));
      int differing = 0;
      for (int y = o.boxTop(); y < o.boxTop() + 13; ++y)
        for (int x = o.boxLeft(); x < o.boxLeft() + 13; ++x) {
          user::POINT p{x, y};
          // Box points count from the option's own window. Going through screen coordinates and
          // subtracting the window's corner gives the place in the capture, however deeply the
          // option is nested.
          user::ClientToScreen(o.window(), &p);
          const int sx = p.x - frame.left, sy = p.y - frame.top;
          // This has to come before the index below. A failure leaves the test at once, so no read
          // goes past the picture.
          ASSERT_TRUE(sx >= 0 && sy >= 0 && sx < w && sy < h);
          const uint32_t rgb = screen[static_cast<size_t>(sy * w + sx)];
          // The capture has red in the high byte and the option's image has it in the low one, so
          // the two are swapped: 0x123456 becomes 0x563412.
          const uint32_t shown = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
          differing += shown != pixel(o, x, y);
        }
      EXPECT_EQ(differing, 0) << prefix << row;
    }
}

TEST_F(OptionDrawing, Gallery) {
  std::vector<forms::FormNode> nodes;
  const int32_t backs[] = {0xFFFFFF, 236 + 233 * 256 + 216 * 65536, 0x80C0FF};
  const char* states[] = {"aus", "an", "halb aus", "halb an"};
  for (int c = 0; c < 3; ++c) {
    forms::FormNode box = node("PictureBox", "picBack" + std::to_string(c), {}, 120 + c * 3000, 120, 2900, 5200);
    box.properties.push_back({"BackColor", static_cast<double>(backs[c])});
    for (int type = 0; type < 3; ++type)
      for (int v = 0; v < 4; ++v) {
        // Twelve rows, four for each type. Row 5 is type 1 with value 1, the one disabled option
        // in each column. The last row ends at 60 + 11 * 420 + 375 = 5055 twips, inside the box's
        // 5200.
        const int row = type * 4 + v;
        box.children.push_back(node(
            "ZRV_Kavrin.ctl_Option", "opt" + std::to_string(c) + "_" + std::to_string(row),
            {{"OPTIONTYPE", type},
             {"OPTIONVALUE", v},
             {"ENABLED", row != 5},
             {"BACKSTYLE", c == 2 ? 0 : 1},
             {"TEXT", std::string(states[v]) + (v == 1 ? " <a href=\"x\">Link</a>" : "")}},
            60, 60 + row * 420, 2700, 375));
      }
    nodes.push_back(box);
  }
  form = loadNodes(nodes);
  // A hovered box and a focused one.
  TestDriver::mouseMoveTo("frmTest.opt0_1", 6, 8);
  pump();
  form->control<ctl_Option>("opt1_4").SetFocus();
  pump();
  tick();
  pump();
  const std::string file = pictureFolder() + "options.png";
  ASSERT_TRUE(TestDriver::snapshot("frmTest", file));
  // No pixels are compared here; the size shows that a picture was written.
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

}  // namespace
}  // namespace zrv::kavrin::test
