// The window caption on a shown form: it takes the form's own caption away and gives back a plain
// one, hooks once, paints both texts with their outlines (or not), turns to the inactive colours
// with outlines chosen by the text colour's brightness, makes its logical fonts from the font
// objects, and its texts survive the window's deactivation and activation.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "controls/chrome/ctl_WindowCaption.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/StdFont.h"
#include "platform/draw/Surface.h"
#include "platform/window/User.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

class WindowCaption : public ControlTest {
 protected:
  Ref<forms::Form> open(std::vector<std::pair<std::string, Variant>> settings, const std::string& caption = "Main") {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = "frmCaption";
    d.root.properties = {{"Width", 7200.0}, {"Height", 3000.0}, {"Caption", caption}};
    forms::FormNode n;
    n.className = "ZRV_Kavrin.ctl_WindowCaption";
    n.name = "capMain";
    n.properties = {{"Left", 120.0}, {"Top", 120.0}, {"Width", 1200.0}, {"Height", 900.0},
                    {"PropertyBag", bag(settings)}};
    d.root.children.push_back(n);
    auto f = make<forms::Form>(forms::writeFormDescription(d));
    f->show();
    pump();
    return f;
  }
  static int32_t system(int32_t index) { return mdl_GlobalExtern::hGraphics()->COLOR()->SYSTEM(index); }
  // Whether the title bar shows red text (smoothed: mostly red pixels, none pure).
  static bool redInTitle(forms::Form& f) {
    for (uint32_t p : titleColours(f))
      if (((p >> 16) & 0xFF) >= 0xB0 && ((p >> 8) & 0xFF) < 0x60) return true;
    return false;
  }
  // The colours of the window's pixels in a band of its title bar.
  static std::set<uint32_t> titleColours(forms::Form& f) {
    std::set<uint32_t> out;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!user::captureWindow(f.hWnd(), pixels, w, h)) return out;
    for (int y = 2; y < 26 && y < h; ++y)
      for (int x = 10; x < 200 && x < w; ++x) out.insert(pixels[static_cast<size_t>(y * w + x)] & 0xFFFFFFu);
    return out;
  }
};

TEST_F(WindowCaption, TakesTheCaptionAndGivesAPlainOneBack) {
  auto f = open({});
  auto& c = f->control<ctl_WindowCaption>("capMain");
  EXPECT_EQ(f->Caption(), "");
  EXPECT_TRUE(c.hooked());
  EXPECT_EQ(c.registrations(), 7);
  c.INIT();
  EXPECT_EQ(c.registrations(), 7) << "a second INIT registers nothing";
  c.DEINIT();
  EXPECT_FALSE(c.hooked());
  EXPECT_EQ(f->Caption(), "Talvor  MyApp");
  f->setCaption("Kept");
  c.DEINIT();
  EXPECT_EQ(f->Caption(), "Kept") << "unhooked: nothing to give back";
  // Resized on the form, it snaps back to its symbol's size.
  c.ExtenderObject()->setWidth(3000);
  EXPECT_EQ(c.ExtenderObject()->Width(), 420);
}

TEST_F(WindowCaption, OutputsByTheOutlineSwitches) {
  struct Case {
    bool one, two;
    size_t first, second;
  };
  const Case cases[] = {{true, true, 10, 10}, {false, true, 1, 10}, {false, false, 1, 1}};
  for (const Case& k : cases) {
    auto f = open({{"TEXT1", "Talvor"}, {"TEXT2", "Rechner"}, {"TEXT1BORDER", k.one}, {"TEXT2BORDER", k.two}});
    auto& c = f->control<ctl_WindowCaption>("capMain");
    c.REDRAW();
    size_t first = 0, second = 0;
    for (const auto& o : c.outputs()) (o.text == "Talvor" ? first : second)++;
    EXPECT_EQ(first, k.first);
    EXPECT_EQ(second, k.second);
    ASSERT_FALSE(c.outputs().empty());
    // Both texts on one line, the second one after the first.
    EXPECT_EQ(c.outputs().front().y + (k.one ? 1 : 0), c.outputs().back().y);
    EXPECT_GT(c.outputs().back().x, c.outputs().front().x + 20);
    forms::resetFormsForTests();
  }
}

TEST_F(WindowCaption, InactiveColoursAndOutlinesByBrightness) {
  auto f = open({{"TEXT1COLOR", 0x0000FF}, {"TEXT1BORDERCOLOR", 0x00FF00}});
  auto& c = f->control<ctl_WindowCaption>("capMain");
  ASSERT_EQ(user::GetActiveWindow(), f->hWnd());
  c.REDRAW();
  EXPECT_EQ(c.outputs().back().color, system(9)) << "the second text's own colour";
  EXPECT_EQ(c.outputs().front().color, 0x00FF00) << "the first outline";

  // Inactive: the inactive caption colour, outlines by its brightness.
  user::SetActiveWindow(0);
  ASSERT_NE(user::GetActiveWindow(), f->hWnd());
  for (int32_t inactive : {0xE0E0E0, 0x202020}) {
    const int index = 19;
    const gdi::COLORREF colour = static_cast<gdi::COLORREF>(inactive);
    gdi::SetSysColors(1, &index, &colour);
    c.REDRAW();
    const int32_t outline = inactive == 0xE0E0E0 ? 0 : 0xFFFFFF;
    for (size_t i = 0; i < c.outputs().size(); ++i) {
      const bool centre = i % 10 == 9;
      EXPECT_EQ(c.outputs()[i].color, centre ? inactive : outline) << i << " " << inactive;
    }
  }
  draw::resetSysColors();
}

TEST_F(WindowCaption, LogicalFontsFromTheFontObjects) {
  auto f = open({});
  auto& c = f->control<ctl_WindowCaption>("capMain");
  auto font = make<draw::StdFont>();
  font->setName("Tahoma");
  font->setSize(Currency::fromScaled(100000));
  font->setBold(true);
  c.setTEXT1FONT(font);
  auto second = make<draw::StdFont>();
  second->setName(std::string(40, 'F'));
  second->setItalic(true);
  c.setTEXT2FONT(second);
  c.REDRAW();
  ASSERT_EQ(c.fonts().size(), 2u);
  EXPECT_EQ(c.fonts()[0].lfHeight, 15);
  EXPECT_EQ(c.fonts()[0].lfWeight, 600);
  EXPECT_EQ(std::string(c.fonts()[0].lfFaceName), "Tahoma");
  EXPECT_EQ(c.fonts()[1].lfWeight, 300);
  EXPECT_EQ(c.fonts()[1].lfItalic, 1);
  EXPECT_EQ(std::string(c.fonts()[1].lfFaceName), std::string(31, 'F')) << "cut at 31 characters";
}

TEST_F(WindowCaption, SettersWaitForTheNextMessageAndTheTextsSurviveActivation) {
  auto f = open({{"TEXT1COLOR", 0x0000FF}, {"TEXT1BORDER", false}, {"TEXT2BORDER", false}});
  auto& c = f->control<ctl_WindowCaption>("capMain");
  pump();
  EXPECT_TRUE(redInTitle(*f)) << "the first text, red, in the title bar";
  c.letTEXT1("Anders");
  EXPECT_NE(c.outputs().front().text, "Anders") << "no repaint of its own";

  // Away and back: the frame is repainted at once and the hooked activation paints the texts again.
  auto other = open({}, "Other");
  pump();
  f->SetFocus();
  user::SetActiveWindow(f->hWnd());
  pump();
  EXPECT_EQ(c.outputs().front().text, "Anders");
  EXPECT_TRUE(redInTitle(*f)) << "texts kept through deactivation and activation";
}

}  // namespace
}  // namespace zrv::kavrin::test
