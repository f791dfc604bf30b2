// Tool tips: the pointer resting on a control, a windowless label, a toolbar button or a list-view
// entry shows the tip after the hover time, and a press, a key, the pointer leaving or five
// seconds take it away. The tips' time is a stepped timer, so nothing here waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/PngWriter.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/Toolbar.h"
#include "platform/forms/ToolTip.h"
#include "platform/window/Desktop.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {
namespace {

// Writes a picture for people to look at into the build tree's screenshots folder.
bool writeScreenshot(const draw::Image& image, const std::string& name) {
  std::filesystem::create_directories(ZRV_FORMS_SCREENSHOTS);
  const std::vector<uint8_t> png = draw::encodePng(image);
  std::ofstream out(std::filesystem::path(ZRV_FORMS_SCREENSHOTS) / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

constexpr const char* kTipsDesign = R"(ZRVFORM 1
Begin Form frmTips
  Caption = "Tips"
  Left = 1500
  Top = 1500
  Width = 7200
  Height = 5400
  Begin MSComctlLib.Toolbar tbrMain
    Left = 0
    Top = 0
    Width = 7000
    Height = 390
    Begin Button btnOpen
      Key = "open"
      Caption = "Open"
      ToolTipText = "Open a file"
    End
    Begin Button btnSep
      Style = 3
    End
    Begin Button btnSave
      Key = "save"
      Caption = "Save"
      ToolTipText = "Save the file"
    End
  End
  Begin CommandButton cmdGo
    Caption = "Go"
    Left = 120
    Top = 600
    Width = 1200
    Height = 400
    ToolTipText = "Start the run"
  End
  Begin Label lblName
    Caption = "Name"
    Left = 1500
    Top = 600
    Width = 1200
    Height = 300
    ToolTipText = "Your full name"
  End
  Begin Frame fraBox
    Caption = "Box"
    Left = 3000
    Top = 600
    Width = 2400
    Height = 1200
    ToolTipText = "The box"
    Begin Label lblInner
      Caption = "Inner"
      Left = 240
      Top = 360
      Width = 1200
      Height = 300
      ToolTipText = "Inside the box"
    End
  End
  Begin CommandButton cmdQuiet
    Caption = "Quiet"
    Left = 120
    Top = 1200
    Width = 1200
    Height = 400
  End
  Begin ListView lvwFiles
    Left = 120
    Top = 2000
    Width = 6000
    Height = 2400
    View = 3
    Begin ColumnHeader colName
      Text = "Name"
      Width = 2400
    End
    Begin ColumnHeader colSize
      Text = "Size"
      Width = 1500
    End
  End
End
)";

class ToolTipTest : public testing::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ToolTips::current().setTimer(timer);
    form = make<Form>(std::string_view(kTipsDesign));
    form->loadForm();
    auto& lv = form->control<ListView>("lvwFiles");
    const Variant none = Variant::missing();
    for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"}) {
      Ref<ListItem> item = lv.ListItemsObject()->Add(none, Variant(std::string(name)), Variant(std::string(name)), none, none);
      item->setSubItems(1, "12 KB");
    }
    lv.itemAt(0).setToolTipText("The first file");
    lv.itemAt(1).ListSubItemsObject()->Item(Variant(int32_t{1}))->setToolTipText("Size of beta");
    form->show();
    pump();
  }
  void TearDown() override {
    user::SystemParametersInfoA(user::SPI_SETMOUSEHOVERTIME, 0, nullptr, 0);
    form.reset();
    FormTest::TearDown();
  }

  static bool showing() { return ToolTips::current().showing(); }
  static std::string tipText() { return ToolTips::current().text(); }

  std::shared_ptr<SteppedToolTipTimer> timer = std::make_shared<SteppedToolTipTimer>();
  Ref<Form> form;
};

// Where the pointer rests and what the tip says there.
struct TipCase {
  const char* path;
  int x, y;  // pixels from the control's top left
  const char* text;
};

TEST_F(ToolTipTest, ATipShowsAfterTheHoverTimeAndGoesOnAClick) {
  auto& lv = form->control<ListView>("lvwFiles");
  const RECT first = lv.itemRect(lv.itemAt(0));
  const RECT second = lv.itemRect(lv.itemAt(1));
  const int sizeColumn = lv.columns()[0]->widthPixels() + 10;
  auto& bar = form->control<Toolbar>("tbrMain");
  const RECT save = bar.buttonRect(*bar.button(Variant("save")));
  const std::vector<TipCase> cases = {
      {"frmTips.cmdGo", 10, 10, "Start the run"},                                  // a windowed control
      {"frmTips.lblName", 5, 5, "Your full name"},                                 // a windowless one
      {"frmTips.lblInner", 5, 5, "Inside the box"},                                // windowless in a frame
      {"frmTips.fraBox", 120, 60, "The box"},                                      // the frame around it
      {"frmTips.tbrMain", save.left + 4, save.top + 4, "Save the file"},           // a toolbar button
      {"frmTips.lvwFiles", first.left + 20, first.top + 4, "The first file"},      // a list entry
      {"frmTips.lvwFiles", sizeColumn, second.top + 4, "Size of beta"},            // a sub-item
  };
  for (const TipCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.text);
    TestDriver::mouseMoveTo("frmTips.cmdQuiet", 5, 5);  // a control without a tip first
    timer->step(1000);
    ASSERT_FALSE(showing());
    TestDriver::mouseMoveTo(c.path, c.x, c.y);
    timer->step(499);
    EXPECT_FALSE(showing()) << "before the hover time";
    timer->step(1);
    ASSERT_TRUE(showing());
    EXPECT_EQ(tipText(), c.text);
    // Below the pointer, in front, without taking the activation.
    RECT tip{};
    user::GetWindowRect(ToolTips::current().window(), &tip);
    user::POINT pointer{};
    user::GetCursorPos(&pointer);
    EXPECT_EQ(tip.left, pointer.x);
    EXPECT_EQ(tip.top, pointer.y + ToolTips::kBelowPointer);
    EXPECT_NE(user::GetActiveWindow(), ToolTips::current().window());
    TestDriver::mouseDown(c.path);
    TestDriver::mouseUp();
    EXPECT_FALSE(showing()) << "a press takes it away";
    timer->step(3000);
    EXPECT_FALSE(showing()) << "and it stays away while the pointer stays";
  }
}

TEST_F(ToolTipTest, TheTipGoesWhenThePointerLeavesOnAKeyAndAfterFiveSeconds) {
  auto showOnGo = [&] {
    TestDriver::mouseMoveTo("frmTips.cmdQuiet", 5, 5);
    TestDriver::mouseMoveTo("frmTips.cmdGo", 10, 10);
    timer->step(500);
    return showing();
  };
  ASSERT_TRUE(showOnGo());
  TestDriver::mouseMoveTo("frmTips.cmdQuiet", 8, 8);
  EXPECT_FALSE(showing()) << "onto a control without a tip";

  ASSERT_TRUE(showOnGo());
  TestDriver::mouseMoveTo("frmTips.lblName", 5, 5);
  EXPECT_FALSE(showing()) << "onto another control: the old tip goes at once";
  timer->step(500);
  EXPECT_EQ(tipText(), "Your full name") << "and the new one waits its own time";

  ASSERT_TRUE(showOnGo());
  user::input::pressKey(user::VK_SHIFT);
  EXPECT_FALSE(showing()) << "a key";

  ASSERT_TRUE(showOnGo());
  timer->step(ToolTips::kShowMs - ToolTips::kPollMs);
  EXPECT_TRUE(showing());
  timer->step(ToolTips::kPollMs);
  EXPECT_FALSE(showing()) << "the time it shows is up";

  // The pointer leaving the window for a place no control hears of (the desktop).
  ASSERT_TRUE(showOnGo());
  user::input::mouseMove(1020, 20);
  timer->step(ToolTips::kPollMs);
  EXPECT_FALSE(showing());

  // Moving inside the area before the time is up starts the wait again: the pointer must rest.
  TestDriver::mouseMoveTo("frmTips.cmdQuiet", 5, 5);
  TestDriver::mouseMoveTo("frmTips.cmdGo", 10, 10);
  timer->step(400);
  TestDriver::mouseMoveTo("frmTips.cmdGo", 12, 10);
  timer->step(400);
  EXPECT_FALSE(showing());
  timer->step(100);
  EXPECT_TRUE(showing());
}

TEST_F(ToolTipTest, TheHoverTimeComesFromTheSystemParameters) {
  user::UINT hover = 0;
  ASSERT_TRUE(user::SystemParametersInfoA(user::SPI_GETMOUSEHOVERTIME, 0, &hover, 0));
  EXPECT_EQ(hover, 500u);
  ASSERT_TRUE(user::SystemParametersInfoA(user::SPI_SETMOUSEHOVERTIME, 1200, nullptr, 0));
  TestDriver::mouseMoveTo("frmTips.cmdGo", 10, 10);
  timer->step(1199);
  EXPECT_FALSE(showing());
  timer->step(1);
  EXPECT_TRUE(showing());
}

TEST_F(ToolTipTest, TheTipStaysOnTheWorkAreaAndUsesTheInfoColours) {
  // The form near the bottom right corner of the screen: the tip goes above the pointer and to
  // the left, inside the work area (the task bar keeps the bottom 30 pixels).
  form->setLeft(static_cast<float>((1024 - 480) * 15));
  form->setTop(static_cast<float>((768 - 360) * 15));
  auto& go = form->control<Control>("cmdGo");
  go.setToolTipText("A tip long enough to pass the right edge of the screen");
  go.setLeft(6000);
  go.setTop(4200);
  pump();
  TestDriver::mouseMoveTo("frmTips.cmdGo", 10, 10);
  timer->step(500);
  ASSERT_TRUE(showing());
  RECT tip{};
  user::GetWindowRect(ToolTips::current().window(), &tip);
  user::POINT pointer{};
  user::GetCursorPos(&pointer);
  const RECT work = user::monitorLayout().front().work;
  EXPECT_LE(tip.right, work.right);
  EXPECT_LE(tip.bottom, work.bottom);
  EXPECT_LT(tip.bottom, pointer.y) << "above the pointer, for want of room below";
  EXPECT_LT(tip.left, pointer.x);

  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(user::captureWindow(ToolTips::current().window(), pixels, width, height));
  ASSERT_EQ(width, tip.right - tip.left);
  auto rgb = [](uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
  };
  EXPECT_EQ(pixels[static_cast<size_t>(width) * 2 + 2] & 0xFFFFFFu, rgb(user::GetSysColor(gdi::COLOR_INFOBK)));
  EXPECT_EQ(pixels[0] & 0xFFFFFFu, rgb(user::GetSysColor(gdi::COLOR_WINDOWFRAME))) << "the frame";
  bool text = false;
  for (uint32_t p : pixels) text = text || (p & 0xFFFFFFu) == rgb(user::GetSysColor(gdi::COLOR_INFOTEXT));
  EXPECT_TRUE(text) << "the text in the info text colour";
}

// Areas registered by a control that draws parts of its own, without a toolTipAt of its own.
TEST_F(ToolTipTest, RegisteredAreasGiveTheirPartsTips) {
  auto& quiet = form->control<Control>("cmdQuiet");
  ToolTips::current().setArea(quiet, 1, RECT{0, 0, 20, 26}, "Left part");
  ToolTips::current().setArea(quiet, 2, RECT{40, 0, 80, 26}, "Right part");
  TestDriver::mouseMoveTo("frmTips.cmdQuiet", 5, 5);
  timer->step(500);
  EXPECT_EQ(tipText(), "Left part");
  TestDriver::mouseMoveTo("frmTips.cmdQuiet", 30, 5);
  EXPECT_FALSE(showing()) << "between the parts: the control's own, which is empty";
  TestDriver::mouseMoveTo("frmTips.cmdQuiet", 50, 5);
  timer->step(500);
  EXPECT_EQ(tipText(), "Right part");
  ToolTips::current().clearAreas(quiet);
  TestDriver::mouseMoveTo("frmTips.cmdQuiet", 6, 5);
  timer->step(500);
  EXPECT_FALSE(showing());
}

// A picture of the form with a tip showing, for people to look at: the screen's pixels around
// both windows.
TEST_F(ToolTipTest, SnapshotOfAFormWithATip) {
  auto& bar = form->control<Toolbar>("tbrMain");
  const RECT open = bar.buttonRect(*bar.button(Variant("open")));
  TestDriver::mouseMoveTo("frmTips.tbrMain", open.left + 6, open.top + 6);
  timer->step(500);
  ASSERT_TRUE(showing());
  std::vector<uint32_t> screen;
  int sw = 0;
  int sh = 0;
  ASSERT_TRUE(user::captureScreen(screen, sw, sh));
  RECT f{};
  user::GetWindowRect(form->window(), &f);
  RECT tip{};
  user::GetWindowRect(ToolTips::current().window(), &tip);
  RECT both{};
  gdi::UnionRect(&both, &f, &tip);
  draw::Image shot;
  shot.width = both.right - both.left;
  shot.height = both.bottom - both.top;
  for (int y = both.top; y < both.bottom; ++y)
    for (int x = both.left; x < both.right; ++x)
      shot.pixels.push_back(0xFF000000u | screen[static_cast<size_t>(y) * static_cast<size_t>(sw) + static_cast<size_t>(x)]);
  ASSERT_TRUE(writeScreenshot(shot, "tooltip-headless.png"));
  // The tip lies over the form's pixels: its own colour where it is.
  const uint32_t infoBk = user::GetSysColor(gdi::COLOR_INFOBK);
  const uint32_t at = screen[static_cast<size_t>(tip.top + 3) * static_cast<size_t>(sw) + static_cast<size_t>(tip.left + 2)];
  EXPECT_EQ(at & 0xFFFFFFu, ((infoBk & 0xFF) << 16) | (infoBk & 0xFF00) | ((infoBk >> 16) & 0xFF));
}

}  // namespace
}  // namespace zrv::forms
