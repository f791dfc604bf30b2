/*
 * Tests a form's simple controls (check box, option buttons, frame, timer, shape, line and image)
 * on one small form built from a design text. Most tests show the form, act on it through driver
 * clicks, sent keys or property setters, and compare the resulting values and focus. The form's
 * Click handlers append to a log, so the tests can also tell that a step raised one Click or none.
 * The two drawing tests capture the window's pixels after a repaint and sample them at positions
 * worked out from the design's twips.
 */
#include "platform/forms/SimpleControls.h"

#include <string>
#include <vector>

#include "platform/draw/PictureObject.h"
#include "platform/forms/SendKeys.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {

namespace {

// The tests depend on these numbers: at 15 twips to a pixel, shpBox lies at (160, 40) and is 60 x
// 40 pixels. Colours are written blue, green, red, so &H000000FF& is red. optOther sits outside
// fraSize to give a second option group, and imgPic has no size so that it can take its picture's.
// tmrTick starts disabled, as its third tick would unload the form under any other test.
constexpr const char* kSimpleDesign = R"(ZRVFORM 1
Begin Form frmSimple
  Caption = "Simple"
  Width = 6000
  Height = 4500
  BackColor = &H00FFFFFF&
  Begin CheckBox chkBold
    Caption = "&Bold"
    Left = 120
    Top = 120
    Width = 1500
    Height = 300
  End
  Begin Frame fraSize
    Caption = "&Size"
    Left = 120
    Top = 600
    Width = 2000
    Height = 1500
    Begin OptionButton optSize(0)
      Caption = "Small"
      Left = 120
      Top = 300
      Width = 1500
      Height = 300
      Value = True
    End
    Begin OptionButton optSize(1)
      Caption = "Large"
      Left = 120
      Top = 700
      Width = 1500
      Height = 300
    End
  End
  Begin OptionButton optOther
    Caption = "Other group"
    Left = 2400
    Top = 120
    Width = 1500
    Height = 300
  End
  Begin Shape shpBox
    Shape = 3
    FillStyle = 0
    FillColor = &H000000FF&
    Left = 2400
    Top = 600
    Width = 900
    Height = 600
  End
  Begin Line linRule
    X1 = 2400
    Y1 = 1500
    X2 = 4200
    Y2 = 1500
    BorderWidth = 3
    BorderColor = &H00FF0000&
  End
  Begin Image imgPic
    Left = 4400
    Top = 120
  End
  Begin Timer tmrTick
    Interval = 10
    Enabled = False
  End
End
)";

}  // namespace

class frmSimple : public Form {
  ZRV_OBJECT(frmSimple)
 public:
  frmSimple() : Form(kSimpleDesign) {}
  std::vector<std::string> log;
  int ticks = 0;
  // Hooks up each control handed to it. An array element's index is added to its name, so
  // optSize(1) logs optSize1_Click, while optOther, whose index is negative, logs optOther_Click.
  void connectControl(Control& c) override {
    const std::string name = c.Name() + (c.Index() >= 0 ? std::to_string(c.Index()) : "");
    // The name is captured by copy because the handler runs long after this local is gone.
    handle(c.Click, [this, name] { log.push_back(name + "_Click"); });
    if (auto* t = dynamic_cast<Timer*>(&c)) {
      handle(t->Tick, [this] {
        // The test for exactly 3 makes the unload happen once, even if a further tick were to
        // arrive.
        if (++ticks == 3) unloadForm(vbFormCode);
      });
    }
  }
};

ZRV_CLASS(frmSimple, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;
using namespace user;

class SimpleControlsTest : public FormTest {};

TEST_F(SimpleControlsTest, CheckBoxTicksOnEveryKindOfClick) {
  auto f = make<frmSimple>();
  f->show();
  CheckBox& chk = f->control<CheckBox>("chkBold");
  TestDriver::click("frmSimple.chkBold");
  EXPECT_EQ(chk.Value(), vbChecked);
  chk.SetFocus();
  // Sent keys go to whatever has the focus, so the SetFocus before this is needed for the space to
  // reach the box.
  SendKeys(" ");
  EXPECT_EQ(chk.Value(), vbUnchecked);
  SendKeys("%b");  // its access key
  EXPECT_EQ(chk.Value(), vbChecked);
  // Assigning a different value in code raises Click as well. This is the fourth of the five
  // entries expected below, after the mouse, the space bar and the access key; the click that
  // follows is the fifth.
  chk.setValue(vbGrayed);
  TestDriver::click("frmSimple.chkBold");  // a grey box becomes ticked
  EXPECT_EQ(chk.Value(), vbChecked);
  chk.setValue(vbChecked);  // no change, no Click
  EXPECT_EQ(f->log, (std::vector<std::string>{"chkBold_Click", "chkBold_Click", "chkBold_Click", "chkBold_Click",
                                               "chkBold_Click"}));
  // ADD_FAILURE is reached only if the setter accepts the value without raising an error.
  try {
    chk.setValue(3);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::InvalidPropertyValue);
  }
}

TEST_F(SimpleControlsTest, OptionButtonsFormOneGroupPerContainer) {
  auto f = make<frmSimple>();
  f->show();
  OptionButton& small = f->control<OptionButton>("optSize", 0);
  OptionButton& large = f->control<OptionButton>("optSize", 1);
  OptionButton& other = f->control<OptionButton>("optOther");
  EXPECT_TRUE(small.Value());
  TestDriver::click("frmSimple.optOther");  // another container: the frame's group keeps its choice
  EXPECT_TRUE(other.Value());
  EXPECT_TRUE(small.Value());
  TestDriver::click("frmSimple.optSize(1)");
  EXPECT_TRUE(large.Value());
  EXPECT_FALSE(small.Value());
  EXPECT_TRUE(other.Value());
  // The key relies on the click above having left the focus on optSize(1). The choice and the
  // focus both move to optSize(0).
  SendKeys("{UP}");  // arrows move the choice within the group
  EXPECT_TRUE(small.Value());
  EXPECT_EQ(GetFocus(), small.window());
  small.setValue(true);  // already chosen: no Click
  // Only the button that becomes chosen logs a Click: optSize(0) lost its value to optSize(1)
  // without an entry.
  EXPECT_EQ(f->log, (std::vector<std::string>{"optOther_Click", "optSize1_Click", "optSize0_Click"}));
  SendKeys("%s");  // the frame's access key: the first control inside takes the focus
  EXPECT_EQ(GetFocus(), small.window());
}

TEST_F(SimpleControlsTest, FrameHoldsItsControls) {
  auto f = make<frmSimple>();
  f->show();
  Frame& frame = f->control<Frame>("fraSize");
  OptionButton& small = f->control<OptionButton>("optSize", 0);
  EXPECT_TRUE(same(small.Container(), frame.self()));
  EXPECT_EQ(GetParent(small.window()), frame.window());
  // Only the frame is hidden; the button inside drops off the screen with it, its own Visible
  // untouched.
  frame.setVisible(false);
  EXPECT_FALSE(small.shownOnScreen());
}

TEST_F(SimpleControlsTest, TimerTicksInsideAModalLoopAndChecksItsInterval) {
  auto f = make<frmSimple>();
  Timer& t = f->control<Timer>("tmrTick");
  // The timer must be enabled before the modal show, which does not return until the form is
  // unloaded.
  t.setEnabled(true);
  f->show(true);  // the third tick unloads the form, which ends the loop
  EXPECT_EQ(f->ticks, 3);
  EXPECT_FALSE(f->loaded());
  auto g = make<frmSimple>();
  try {
    // 65536 is one more than 16 bits can hold, and the interval must be refused, not wrapped to 0.
    g->control<Timer>("tmrTick").setInterval(65536);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::InvalidPropertyValue);
  }
  // Read by name at run time, since a timer has no window handle to give.
  EXPECT_THROW(dispatch::get(g->Controls()->Item(Variant("tmrTick")), "hWnd"), Error);
}

TEST_F(SimpleControlsTest, ShapeLineAndImageDrawOnTheContainer) {
  auto f = make<frmSimple>();
  draw::Image green;
  green.width = 20;
  green.height = 10;
  green.pixels.assign(200, 0xFF00FF00u);
  auto pic = make<draw::StdPicture>(draw::Picture::fromBitmap(green));
  f->control<Image>("imgPic").setPicture(pic);
  f->show();
  EXPECT_FLOAT_EQ(f->control<Image>("imgPic").Width(), 300);  // an unstretched image takes the picture's size
  EXPECT_FLOAT_EQ(f->control<Image>("imgPic").Height(), 150);
  f->Refresh();
  pump();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(captureWindow(f->window(), px, w, h));
  // The capture covers the whole window, borders and caption included, so client positions must be
  // shifted by the distance from the window's corner to the client area's.
  POINT origin{0, 0};
  ClientToScreen(f->window(), &origin);
  RECT frame{};
  GetWindowRect(f->window(), &frame);
  auto at = [&](int x, int y) {  // client pixels
    return px[static_cast<size_t>((y + origin.y - frame.top) * w + (x + origin.x - frame.left))] & 0xFFFFFFu;
  };
  // The circle is limited by the 40 pixel height and centred at (190, 60), so it spans x 170 to
  // 210. The point (162, 42) is inside the shape's box but outside the circle.
  EXPECT_EQ(at(160 + 30, 40 + 20), 0xFF0000u) << "the circle's middle is filled red";
  EXPECT_EQ(at(160 + 2, 40 + 2), 0xFFFFFFu) << "outside the circle the form shows";
  EXPECT_EQ(at(200, 100), 0x0000FFu) << "the blue rule";
  // The rule is at 1500 / 15 = 100 and 3 pixels thick, so row 103 is clear of it.
  EXPECT_EQ(at(200, 103), 0xFFFFFFu);
  // 4400 / 15 is 293.3, cut to 293; sampling 5 pixels in keeps clear of rounding at the picture's
  // edge.
  EXPECT_EQ(at(293 + 5, 8 + 5), 0x00FF00u) << "the picture";
}

TEST_F(SimpleControlsTest, AWideShapeBorderLiesWhollyInsideTheShape) {
  auto f = make<frmSimple>();
  Shape& shp = f->control<Shape>("shpBox");
  shp.setShapeKind(0);  // rectangle: 2400, 600, 900 x 600 twips = 160, 40, 60 x 40 pixels
  // Without a fill the form's white shows inside the border, which lets the check just past the
  // border's inner edge work.
  shp.setFillStyle(1);
  f->show();
  struct Case {
    int16_t width, style;
  } cases[] = {{6, 1}, {6, 2}, {3, 6}, {1, 1}};
  for (const Case& c : cases) {
    shp.setBorderWidth(c.width);
    shp.setBorderStyle(c.style);
    // One form serves all the cases, so each needs a repaint before its capture or it would read
    // the previous border.
    f->Refresh();
    pump();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(captureWindow(f->window(), px, w, h));
    POINT origin{0, 0};
    ClientToScreen(f->window(), &origin);
    RECT frame{};
    GetWindowRect(f->window(), &frame);
    auto at = [&](int x, int y) {
      return px[static_cast<size_t>((y + origin.y - frame.top) * w + (x + origin.x - frame.left))] & 0xFFFFFFu;
    };
    // For width 6 this walks columns 160 to 165 and 219 down to 214, 219 being the last column of
    // 160 + 60. The checks after the loop find white at 166 and at 159, so the border neither runs
    // too deep nor spills out on the left.
    for (int i = 0; i < c.width; ++i) {
      EXPECT_EQ(at(160 + i, 60), 0x000000u) << "left edge, width " << c.width << " at " << i;
      EXPECT_EQ(at(219 - i, 60), 0x000000u) << "right edge, width " << c.width << " at " << i;
      EXPECT_EQ(at(190, 40 + i), 0x000000u) << "top edge, width " << c.width << " at " << i;
    }
    EXPECT_EQ(at(160 + c.width, 60), 0xFFFFFFu) << c.width;
    EXPECT_EQ(at(159, 60), 0xFFFFFFu) << c.width;
  }
}

}  // namespace
}  // namespace zrv::forms
