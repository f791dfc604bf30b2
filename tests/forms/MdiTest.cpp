#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/MdiForm.h"
#include "platform/forms/Menu.h"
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
  void Form_QueryUnload(int16_t&, int16_t mode) override { mdiLog().push_back("frame:QueryUnload" + std::to_string(mode)); }
  void Form_Unload(int16_t&) override { mdiLog().push_back("frame:Unload"); }
};
ZRV_CLASS(frmFrame, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

class frmDoc : public Form {
  ZRV_OBJECT(frmDoc)
 public:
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
    cancel = keepOpen ? 1 : 0;
  }
  void Form_Unload(int16_t&) override { mdiLog().push_back(tag_ + ":Unload"); }
  bool keepOpen = false;

 private:
  std::string tag_;
};
ZRV_CLASS(frmDoc, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;
using namespace user;

class MdiTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    mdiLog().clear();
    frame = make<frmFrame>();
    one = make<frmDoc>("one");
    two = make<frmDoc>("two");
  }
  void TearDown() override {
    // The MDI form takes its children with it (the shared fixture walks a copy of the list).
    try {
      frame->unloadForm(vbFormCode);
    } catch (const Error&) {
    }
    one.reset();
    two.reset();
    FormTest::TearDown();
    frame.reset();
  }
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
  EXPECT_EQ(mdiLog(), (std::vector<std::string>{"one:QueryUnload1", "one:Unload", "two:Activate"}));

  EXPECT_THROW(two->show(true), Error) << "an MDI child is never modal";
}

TEST_F(MdiTest, UnloadingTheMdiFormUnloadsTheChildrenFirst) {
  one->show();
  two->show();
  pump();
  mdiLog().clear();
  two->keepOpen = true;
  EXPECT_FALSE(frame->unloadForm(vbFormCode));
  EXPECT_EQ(mdiLog(), (std::vector<std::string>{"frame:QueryUnload1", "one:QueryUnload4", "two:QueryUnload4"}));
  EXPECT_TRUE(one->loaded() && two->loaded() && frame->loaded()) << "a child's cancel keeps everything";

  mdiLog().clear();
  two->keepOpen = false;
  EXPECT_TRUE(frame->unloadForm(vbFormCode));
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
  EXPECT_EQ(b.left - a.left, b.top - a.top) << "the active child ends in front, one step down";
  EXPECT_GT(b.left, a.left);
  EXPECT_THROW(frame->Arrange(4), Error);

  // A maximised child keeps filling the client area as the MDI form changes size.
  one->setWindowState(vbMaximized);
  frame->setWidth(frame->Width() + 1500);
  RECT inner{}, wide{};
  GetClientRect(one->window(), &inner);
  GetClientRect(frame->clientWindow(), &wide);
  EXPECT_EQ(inner.right, wide.right);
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
  frame->activateChild(one.get());
  EXPECT_EQ(barTexts(), (std::vector<std::string>{"&Window"}));

  // Opening the window list lists the visible children, the active one checked; choosing one
  // activates it.
  HMENU windowMenu = GetSubMenu(GetMenu(frame->window()), 0);
  SendMessageA(frame->window(), WM_INITMENUPOPUP, static_cast<WPARAM>(windowMenu), 0);
  ASSERT_EQ(GetMenuItemCount(windowMenu), 4);
  char text[64] = {};
  GetMenuStringA(windowMenu, 2, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&1 Document");
  EXPECT_EQ(GetMenuState(windowMenu, 2, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  SendMessageA(frame->window(), WM_COMMAND, GetMenuItemID(windowMenu, 3), 0);
  EXPECT_EQ(active(), withMenu.get());
  SendMessageA(frame->window(), WM_INITMENUPOPUP, static_cast<WPARAM>(windowMenu), 0);
  EXPECT_EQ(GetMenuItemCount(windowMenu), 4) << "the list is made anew each time";
  withMenu->unloadForm();
}

}  // namespace
}  // namespace zrv::forms
