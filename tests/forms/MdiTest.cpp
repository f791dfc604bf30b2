/*
 * Drives an MDI form and its child forms through window messages, simulated mouse input and the
 * forms' own methods, then compares window rectangles, menus and the order of events. The fixture
 * makes a frame and two children for each test, and all of them write to one shared log. Tests
 * clear that log just before the step whose events they check. Helper functions turn screen
 * rectangles into parent coordinates and run mouse drags, which need their later steps queued
 * before the press. The docking test makes its own frame and child beside those of the fixture.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/MdiForm.h"
#include "platform/forms/Menu.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/StdControls.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {

namespace {
// One log for the MDI form and its children, in the order things happen.
std::vector<std::string>& mdiLog() {
  static std::vector<std::string> log;
  return log;
}
}  // namespace

class frmFrame : public MDIForm {
  ZRV_OBJECT(frmFrame)
 public:
  // The window menu has a single item of its own. The entries for open children are added behind
  // it when the menu opens, because WindowList is set.
  frmFrame() : MDIForm(std::string_view(R"(ZRVFORM 1
Begin MDIForm frmFrame
  Caption = "Frame"
  Width = 9000
  Height = 6750
  Begin Menu mnuWindow
    Caption = "&Window"
    WindowList = True
    Begin Menu mnuWindowCascade
      Caption = "&Cascade"
    End
  End
End
)")) {}
  void Form_Load() override { mdiLog().push_back("frame:Load"); }
  // The mode becomes part of the log text, so a test sees who asked for the unload: an unload by
  // code logs "QueryUnload1", while children asked on behalf of their MDI form log "QueryUnload4".
  void Form_QueryUnload(int16_t&, int16_t mode) override { mdiLog().push_back("frame:QueryUnload" + std::to_string(mode)); }
  void Form_Unload(int16_t&) override { mdiLog().push_back("frame:Unload"); }
};
ZRV_CLASS(frmFrame, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

class frmDoc : public Form {
  ZRV_OBJECT(frmDoc)
 public:
  // The base class gets one of two string literals, which live as long as the program, so the view
  // passed to it cannot dangle. The tag tells the children apart in the shared log, since their
  // captions are the same.
  explicit frmDoc(std::string tag = "doc", bool withMenu = false)
      : Form(std::string_view(withMenu ? kWithMenu : kPlain)), tag_(std::move(tag)) {}
  static constexpr const char* kPlain = R"(ZRVFORM 1
Begin Form frmDoc
  Caption = "Document"
  MDIChild = True
  Width = 4500
  Height = 3000
  Begin TextBox txtBody
    Left = 120
    Top = 120
    Width = 3000
    Height = 315
  End
End
)";
  static constexpr const char* kWithMenu = R"(ZRVFORM 1
Begin Form frmDoc
  Caption = "Document"
  MDIChild = True
  Width = 4500
  Height = 3000
  Begin Menu mnuEdit
    Caption = "&Edit"
  End
End
)";
  void Form_Load() override { mdiLog().push_back(tag_ + ":Load"); }
  void Form_Activate() override { mdiLog().push_back(tag_ + ":Activate"); }
  void Form_Deactivate() override { mdiLog().push_back(tag_ + ":Deactivate"); }
  void Form_QueryUnload(int16_t& cancel, int16_t mode) override {
    mdiLog().push_back(tag_ + ":QueryUnload" + std::to_string(mode));
    // A nonzero cancel refuses the unload. Tests set keepOpen to make one child hold the whole MDI
    // form open, and must reset it before they expect the form to go.
    cancel = keepOpen ? 1 : 0;
  }
  void Form_Unload(int16_t&) override { mdiLog().push_back(tag_ + ":Unload"); }
  bool keepOpen = false;

 private:
  std::string tag_;
};
ZRV_CLASS(frmDoc, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

// An MDI form with a picture box docked at the top, a toolbar at the bottom and a picture box at
// the left: the client window takes what they leave.
class frmDockedFrame : public MDIForm {
  ZRV_OBJECT(frmDockedFrame)
 public:
  // Sizes are in twips. At 15 twips per pixel the top box is 40 pixels high and the left box 60
  // wide, the numbers the docking test expects. The toolbar states no height, so the test reads
  // its place from the control.
  frmDockedFrame() : MDIForm(std::string_view(R"(ZRVFORM 1
Begin MDIForm frmDockedFrame
  Caption = "Docked"
  Width = 9000
  Height = 6750
  Begin PictureBox picTop
    Align = 1
    Height = 600
  End
  Begin MSComctlLib.Toolbar tbrBottom
    Align = 2
  End
  Begin PictureBox picLeft
    Align = 3
    Width = 900
  End
End
)")) {}
};
ZRV_CLASS(frmDockedFrame, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;
using namespace user;

class MdiTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // The log is a function-local static that outlives a test, so entries of the previous test
    // would otherwise show up in this one.
    mdiLog().clear();
    // The frame is made before the children because a child goes to the MDI form made last.
    frame = make<frmFrame>();
    one = make<frmDoc>("one");
    two = make<frmDoc>("two");
  }
  void TearDown() override {
    // The MDI form takes its children with it (the shared fixture walks a copy of the list).
    try {
      // An Error raised here is swallowed so that the releases and the shared teardown below still
      // run.
      frame->unloadForm(vbFormCode);
    } catch (const Error&) {
    }
    one.reset();
    two.reset();
    FormTest::TearDown();
    frame.reset();
  }
  // The cast gives null when no child is active, so a comparison simply fails instead of crashing.
  // The pointer is used for comparing; the tests hold the references that keep the forms alive.
  Form* active() { return dynamic_cast<Form*>(frame->ActiveForm().get()); }
  Ref<frmFrame> frame;
  Ref<frmDoc> one, two;
};

TEST_F(MdiTest, ChildrenLiveInTheClientWindowAndActivationFollowsThem) {
  one->show();
  EXPECT_EQ(mdiLog(), (std::vector<std::string>{"frame:Load", "one:Load", "one:Activate"}))
      << "loading a child loads the MDI form first";
  EXPECT_TRUE(frame->Visible()) << "a child shows its MDI form";
  HWND client = frame->clientWindow();
  EXPECT_EQ(className(client), "MDIClient");
  EXPECT_EQ(GetParent(client), frame->window());
  EXPECT_EQ(GetParent(one->window()), client);
  EXPECT_EQ(one->Left(), 0.0f) << "a child's place is in the client area";

  two->show();
  pump();
  EXPECT_EQ(active(), two.get());
  EXPECT_GT(two->Left(), one->Left()) << "new children cascade";
  EXPECT_EQ(frame->children(), (std::vector<Form*>{one.get(), two.get()}));

  // A click into the first child makes it the active one; the focus follows.
  mdiLog().clear();
  // The click point is taken from the real window place, since the cascade position of the first
  // child is not fixed by the test.
  RECT r{};
  GetWindowRect(one->window(), &r);
  input::click(r.left + 10, r.top + 30);  // below its caption, left of the second child
  pump();
  EXPECT_EQ(active(), one.get());
  EXPECT_EQ(mdiLog(), (std::vector<std::string>{"two:Deactivate", "one:Activate"}));
  EXPECT_EQ(screenObject()->ActiveForm().get(), one.get()) << "Screen answers the active child";
  EXPECT_EQ(screenObject()->ActiveControl().get(), one->control<TextBox>("txtBody").self().get());
  EXPECT_TRUE(IsChild(one->window(), GetFocus()) || GetFocus() == one->window());

  // Unloading the active child hands activation to the one that remains.
  mdiLog().clear();
  one->unloadForm();
  EXPECT_EQ(active(), two.get());
  // The child that goes logs no Deactivate; the remaining one still gets its Activate. Called
  // without an argument, unloadForm reports the same mode 1 as vbFormCode.
  EXPECT_EQ(mdiLog(), (std::vector<std::string>{"one:QueryUnload1", "one:Unload", "two:Activate"}));

  EXPECT_THROW(two->show(true), Error) << "an MDI child is never modal";
}

TEST_F(MdiTest, UnloadingTheMdiFormUnloadsTheChildrenFirst) {
  one->show();
  two->show();
  pump();
  mdiLog().clear();
  // Unloading has two passes: first the frame and then the children are asked, and windows go only
  // if nobody cancels. The first child agrees here but must stay loaded, because the second one
  // refuses.
  two->keepOpen = true;
  EXPECT_FALSE(frame->unloadForm(vbFormCode));
  EXPECT_EQ(mdiLog(), (std::vector<std::string>{"frame:QueryUnload1", "one:QueryUnload4", "two:QueryUnload4"}));
  EXPECT_TRUE(one->loaded() && two->loaded() && frame->loaded()) << "a child's cancel keeps everything";

  mdiLog().clear();
  two->keepOpen = false;
  EXPECT_TRUE(frame->unloadForm(vbFormCode));
  // All three are asked again from the start; the earlier answers are not remembered. Only then do
  // the Unload events run, children before the frame.
  EXPECT_EQ(mdiLog(), (std::vector<std::string>{"frame:QueryUnload1", "one:QueryUnload4", "two:QueryUnload4",
                                                "one:Unload", "two:Unload", "frame:Unload"}));
  EXPECT_FALSE(one->loaded());
  EXPECT_FALSE(two->loaded());
}

TEST_F(MdiTest, ArrangeTilesAndCascadesTheVisibleChildren) {
  one->show();
  two->show();
  pump();
  RECT area{};
  GetClientRect(frame->clientWindow(), &area);
  // GetWindowRect answers in screen coordinates. Mapping the corner into the client window and
  // adding width and height makes the result comparable with the area, whose corner is 0, 0.
  auto rectOf = [&](Form& f) {
    RECT r{};
    GetWindowRect(f.window(), &r);
    POINT p{r.left, r.top};
    ScreenToClient(frame->clientWindow(), &p);
    return RECT{p.x, p.y, p.x + r.right - r.left, p.y + r.bottom - r.top};
  };
  frame->Arrange(vbTileVertical);
  RECT a = rectOf(*one), b = rectOf(*two);
  EXPECT_EQ(a.top, 0);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(a.bottom, area.bottom);
  // Which child gets the left tile is left open, so the outer edges are checked with min and max.
  // Each tile is half the client width, by integer division.
  EXPECT_EQ(std::min(a.left, b.left), 0);
  EXPECT_EQ(std::max(a.right, b.right), area.right);
  EXPECT_EQ(a.right - a.left, area.right / 2);

  frame->Arrange(vbTileHorizontal);
  a = rectOf(*one);
  b = rectOf(*two);
  EXPECT_EQ(a.right - a.left, area.right);
  EXPECT_EQ(std::min(a.top, b.top), 0);
  EXPECT_EQ(std::max(a.bottom, b.bottom), area.bottom);

  frame->Arrange(vbCascade);
  a = rectOf(*one);
  b = rectOf(*two);
  // The second child was shown last and is active, so it gets the later cascade place. Equal
  // offsets in x and y mean one diagonal step.
  EXPECT_EQ(b.left - a.left, b.top - a.top) << "the active child ends in front, one step down";
  EXPECT_GT(b.left, a.left);
  EXPECT_THROW(frame->Arrange(4), Error);

  // A maximised child keeps filling the client area as the MDI form changes size.
  one->setWindowState(vbMaximized);
  // 1500 twips add 100 pixels. The child's client width is compared, not its outer width, so its
  // frame has to lie beyond the visible area.
  frame->setWidth(frame->Width() + 1500);
  RECT inner{}, wide{};
  GetClientRect(one->window(), &inner);
  GetClientRect(frame->clientWindow(), &wide);
  EXPECT_EQ(inner.right, wide.right);
  // Back to normal size, so that the tiled picture below shows both children.
  one->setWindowState(vbNormal);

  std::filesystem::path dir = std::filesystem::temp_directory_path();
  if (const char* d = std::getenv("ZRV_SCREENSHOT_DIR")) dir = d;
  frame->Arrange(vbTileVertical);
  pump();
  EXPECT_TRUE(saveWindowPng(frame->window(), (dir / "zrv-forms-mdi.png").string()));
}

TEST_F(MdiTest, TheWindowListAndTheActiveChildsMenusOnTheBar) {
  auto withMenu = make<frmDoc>("menu", true);
  one->show();
  auto barTexts = [&] {
    std::vector<std::string> out;
    // The bar is fetched on each call because activating another child can change which menus the
    // frame shows.
    HMENU bar = GetMenu(frame->window());
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      char t[64] = {};
      GetMenuStringA(bar, static_cast<UINT>(i), t, sizeof t, MF_BYPOSITION);
      out.emplace_back(t);
    }
    return out;
  };
  EXPECT_EQ(barTexts(), (std::vector<std::string>{"&Window"}));
  withMenu->show();
  EXPECT_EQ(barTexts(), (std::vector<std::string>{"&Edit"})) << "an active child's menus take the bar";
  // The first child has no menus of its own, so activating it must bring the frame's bar back.
  frame->activateChild(one.get());
  EXPECT_EQ(barTexts(), (std::vector<std::string>{"&Window"}));

  // Opening the window list lists the visible children, the active one checked; choosing one
  // activates it.
  HMENU windowMenu = GetSubMenu(GetMenu(frame->window()), 0);
  // Sending the message directly fills the list without starting a menu loop, which would wait for
  // input. The menu's own item is at position 0 and the children are at 2 and 3, in the order they
  // were made visible.
  SendMessageA(frame->window(), WM_INITMENUPOPUP, static_cast<WPARAM>(windowMenu), 0);
  ASSERT_EQ(GetMenuItemCount(windowMenu), 4);
  char text[64] = {};
  GetMenuStringA(windowMenu, 2, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&1 Document");
  EXPECT_EQ(GetMenuState(windowMenu, 2, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  // Choosing by the command id found at position 3 takes the path a real menu choice takes,
  // through WM_COMMAND to the frame.
  SendMessageA(frame->window(), WM_COMMAND, GetMenuItemID(windowMenu, 3), 0);
  EXPECT_EQ(active(), withMenu.get());
  SendMessageA(frame->window(), WM_INITMENUPOPUP, static_cast<WPARAM>(windowMenu), 0);
  // Filling the same menu a second time must replace the old entries; appending would make the
  // count grow beyond 4.
  EXPECT_EQ(GetMenuItemCount(windowMenu), 4) << "the list is made anew each time";
  withMenu->unloadForm();
}

// RECT has no comparison of its own. As an array, all four edges are compared at once and printed
// when they differ.
std::array<int32_t, 4> ltrb(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The rectangle of a window in its parent's client coordinates.
RECT placeInParent(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  POINT p{r.left, r.top};
  ScreenToClient(GetParent(h), &p);
  return RECT{p.x, p.y, p.x + r.right - r.left, p.y + r.bottom - r.top};
}

// Presses the left button at `from`, moves to `to` inside the moving loop the press starts, and
// lets go.
void dragWithMouse(POINT from, POINT to) {
  input::mouseMove(from.x, from.y);
  // The move and release are queued before the press because mouseDown does not return until the
  // moving loop ends. Sent afterwards, they would come too late to end that loop.
  EventLoop::current().post([to] {
    input::mouseMove(to.x, to.y);
    input::mouseUp(0);
  });
  input::mouseDown(0);
}

// A screen point of the window that answers the hit code (the caption, a frame corner ...).
POINT pointWithHit(HWND h, LRESULT hit) {
  RECT r{};
  GetWindowRect(h, &r);
  // Each row is probed at two places: 60 pixels in from the left, where the caption lies, and the
  // last column, where the bottom right corner is found. The first match from the top wins.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x : {static_cast<int>(r.left) + 60, static_cast<int>(r.right) - 1})
      if (SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) return POINT{x, y};
  // The failure is recorded without stopping the test; the corner returned only gives the caller a
  // valid point.
  ADD_FAILURE() << "no point with hit code " << hit;
  return POINT{r.left, r.top};
}

TEST_F(MdiTest, AChildMovesAndSizesByItsFrameInsideTheClientArea) {
  one->show();
  pump();
  const RECT before = placeInParent(one->window());
  const float leftBefore = one->Left();
  const POINT caption = pointWithHit(one->window(), HTCAPTION);
  dragWithMouse(caption, POINT{caption.x + 40, caption.y + 25});
  const RECT moved = placeInParent(one->window());
  EXPECT_EQ(moved.left, before.left + 40);
  EXPECT_EQ(moved.top, before.top + 25);
  EXPECT_EQ(moved.right - moved.left, before.right - before.left) << "moving keeps the size";
  EXPECT_EQ(GetParent(one->window()), frame->clientWindow()) << "still inside the client window";
  // Left is in twips: at 15 per pixel the 40 pixels add 600.
  EXPECT_FLOAT_EQ(one->Left(), leftBefore + 40 * static_cast<float>(twipsPerPixel())) << "Left follows, in the client area";

  // Dragging the bottom right corner must leave the left edge alone and add the mouse distance, 30
  // and 20, to width and height.
  const POINT corner = pointWithHit(one->window(), HTBOTTOMRIGHT);
  dragWithMouse(corner, POINT{corner.x + 30, corner.y + 20});
  const RECT sized = placeInParent(one->window());
  EXPECT_EQ(sized.left, moved.left);
  EXPECT_EQ(sized.right - sized.left, moved.right - moved.left + 30);
  EXPECT_EQ(sized.bottom - sized.top, moved.bottom - moved.top + 20);

  // Minimised it lies along the bottom of the client area; restored it has its place back.
  SendMessageA(one->window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  pump();
  EXPECT_EQ(one->WindowState(), vbMinimized);
  RECT area{};
  GetClientRect(frame->clientWindow(), &area);
  const RECT icon = placeInParent(one->window());
  EXPECT_EQ(icon.bottom, area.bottom);
  EXPECT_EQ(icon.left, 0);
  SendMessageA(one->window(), WM_SYSCOMMAND, SC_RESTORE, 0);
  pump();
  const RECT restored = placeInParent(one->window());
  // Restoring is compared with the place after the resize, not with the first one, so the last
  // normal place must survive being minimised.
  EXPECT_EQ(restored.left, sized.left);
  EXPECT_EQ(restored.right - restored.left, sized.right - sized.left);
  SendMessageA(one->window(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  RECT inner{};
  GetClientRect(one->window(), &inner);
  EXPECT_EQ(inner.right, area.right) << "maximised it fills the client area";
  const RECT beforeDrag = placeInParent(one->window());
  const POINT maxCaption = pointWithHit(one->window(), HTCAPTION);
  dragWithMouse(maxCaption, POINT{maxCaption.x + 40, maxCaption.y + 25});
  EXPECT_EQ(placeInParent(one->window()).left, beforeDrag.left) << "a maximised child does not move";
}

TEST_F(MdiTest, TheClientWindowLeavesRoomForDockedControls) {
  // The fixture's frame exists as well, so the docked frame must be made before the new child for
  // the child to land in it.
  auto docked = make<frmDockedFrame>();
  auto doc = make<frmDoc>("docked");
  doc->show();
  pump();
  ASSERT_EQ(mdiParentOf(*doc), docked.get()) << "children go to the MDI form made last";
  RECT client{};
  GetClientRect(docked->window(), &client);
  const RECT top = docked->control<PictureBox>("picTop").pixelRect();
  const RECT bottom = docked->control<Control>("tbrBottom").pixelRect();
  const RECT left = docked->control<PictureBox>("picLeft").pixelRect();
  // The top and bottom controls take the full width first. The left box gets the height between
  // them, and the client window starts at 60, 40 in what is left.
  EXPECT_EQ(ltrb(top), ltrb(RECT{0, 0, client.right, 40}));
  EXPECT_EQ(bottom.bottom, client.bottom);
  EXPECT_EQ(bottom.right, client.right);
  EXPECT_EQ(ltrb(left), ltrb(RECT{0, 40, 60, bottom.top}));
  EXPECT_EQ(ltrb(placeInParent(docked->clientWindow())), ltrb(RECT{60, 40, client.right, bottom.top}));

  // A docked control that changes its own size is placed again at once, and so is the client.
  docked->control<PictureBox>("picTop").setHeight(900);
  EXPECT_EQ(docked->control<PictureBox>("picLeft").pixelRect().top, 60);
  EXPECT_EQ(placeInParent(docked->clientWindow()).top, 60);
  Control& bar = docked->control<Control>("tbrBottom");
  const int barHeight = bar.pixelRect().bottom - bar.pixelRect().top;
  bar.setHeight(bar.Height() * 2);  // the toolbar keeps the height of its rows
  EXPECT_EQ(bar.pixelRect().bottom - bar.pixelRect().top, barHeight);
  EXPECT_EQ(bar.pixelRect().bottom, client.bottom);
  PictureBox& side = docked->control<PictureBox>("picLeft");
  side.setAlign(vbAlignBottom);
  // The box now shares the bottom edge with the toolbar and is stacked above it: its lower edge
  // meets the toolbar's top, and the client window ends at the box's own top.
  side.setHeight(450);
  EXPECT_EQ(side.pixelRect().bottom, bar.pixelRect().top) << "a bottom box that grows moves up at once";
  EXPECT_EQ(placeInParent(docked->clientWindow()).bottom, side.pixelRect().top);
  side.setVisible(false);
  EXPECT_EQ(placeInParent(docked->clientWindow()).bottom, bar.pixelRect().top) << "a hidden one takes no room";

  // The form growing takes the docked controls and the client along.
  docked->setWidth(docked->Width() + 1500);
  // The rectangle is read again because the earlier one holds the width from before the form grew.
  GetClientRect(docked->window(), &client);
  EXPECT_EQ(docked->control<PictureBox>("picTop").pixelRect().right, client.right);
  EXPECT_EQ(placeInParent(docked->clientWindow()).right, client.right);
  // The fixture's teardown unloads its own frame, so the test unloads this pair itself, the child
  // first.
  doc->unloadForm();
  docked->unloadForm();
}

}  // namespace
}  // namespace zrv::forms
