// Forms' behaviour towards the rest of the program: Activate and Deactivate follow the thread's
// active form, not every activation of a window; PopupMenu's button flag.
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/Menu.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {

class frmActive : public Form {
  ZRV_OBJECT(frmActive)
 public:
  frmActive(std::string tag, std::vector<std::string>* log)
      : Form(std::string_view("ZRVFORM 1\nBegin Form frmActive\nEnd\n")), tag_(std::move(tag)), log_(log) {}
  void Form_Activate() override { log_->push_back(tag_ + ":Activate"); }
  void Form_Deactivate() override { log_->push_back(tag_ + ":Deactivate"); }

 private:
  std::string tag_;
  std::vector<std::string>* log_;
};
ZRV_CLASS(frmActive, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

class frmPopup : public Form {
  ZRV_OBJECT(frmPopup)
 public:
  frmPopup() : Form(std::string_view(R"(ZRVFORM 1
Begin Form frmPopup
  Width = 4800
  Height = 3600
  Begin Menu mnuContext
    Caption = "Context"
    Visible = False
    Begin Menu mnuContextCut
      Caption = "Cu&t"
    End
    Begin Menu mnuContextCopy
      Caption = "&Copy"
    End
  End
End
)")) {}
  std::vector<std::string> chosen;
  void connectControl(Control& c) override {
    if (c.Name() != "mnuContext") handle(c.Click, [this, name = c.Name()] { chosen.push_back(name); });
  }
};
ZRV_CLASS(frmPopup, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;
using namespace user;

TEST_F(FormTest, ActivateAndDeactivateFireOnlyWhenTheActiveFormChanges) {
  std::vector<std::string> log;
  auto a = make<frmActive>("a", &log);
  auto b = make<frmActive>("b", &log);
  a->show();
  b->show();
  pump();
  EXPECT_EQ(log, (std::vector<std::string>{"a:Activate", "a:Deactivate", "b:Activate"}));

  // Another program's window (a window of no form) taking the activation and giving it back
  // changes no form.
  log.clear();
  WNDCLASSA wc{};
  wc.lpfnWndProc = defWindowProc();
  wc.lpszClassName = "ZrvActivationOther";
  RegisterClassA(&wc);
  HWND other = CreateWindowExA(0, "ZrvActivationOther", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, 0);
  SetActiveWindow(other);
  SetActiveWindow(b->window());
  SetActiveWindow(b->window());
  pump();
  EXPECT_TRUE(log.empty()) << log.front();

  SetActiveWindow(a->window());
  pump();
  EXPECT_EQ(log, (std::vector<std::string>{"b:Deactivate", "a:Activate"}));

  // A form that unloads hears no Deactivate; the next one to be active hears Activate.
  log.clear();
  a->unloadForm();
  SetActiveWindow(b->window());
  pump();
  EXPECT_EQ(log, (std::vector<std::string>{"b:Activate"}));
  DestroyWindow(other);
}

// A click with a button on the first item of the open popup menu; Escape afterwards closes a menu
// the click left open.
void clickFirstItemWhenOpen(const Ref<Form>& f, int button) {
  EventLoop::current().post([f, button] {
    EventLoop::current().post([f, button] {
      Menu& m = dynamic_cast<Menu&>(*f->findControl("mnuContext"));
      RECT r{};
      ASSERT_NE(GetMenuItemRect(f->window(), m.popupHandle(), 0, &r), 0);
      input::mouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      input::mouseDown(button);
      input::mouseUp(button);
      if (FindWindowA("#32768", nullptr) != 0) input::pressKey(VK_ESCAPE);
    });
  });
}

TEST_F(FormTest, PopupMenuTakesTheRightButtonOnlyWhenItsFlagSaysSo) {
  auto f = make<frmPopup>();
  f->show();
  pump();
  const ObjectRef menu = f->findControl("mnuContext")->self();
  clickFirstItemWhenOpen(f, 1);
  f->PopupMenu(menu, Variant(int16_t{vbPopupMenuLeftButton}), Variant(300.0), Variant(300.0), Variant::missing());
  EXPECT_TRUE(f->chosen.empty()) << "the right button chooses nothing without the flag";
  clickFirstItemWhenOpen(f, 1);
  f->PopupMenu(menu, Variant(int16_t{vbPopupMenuRightButton}), Variant(300.0), Variant(300.0), Variant::missing());
  EXPECT_EQ(f->chosen, (std::vector<std::string>{"mnuContextCut"}));
  clickFirstItemWhenOpen(f, 0);
  f->PopupMenu(menu, Variant(int16_t{vbPopupMenuLeftButton}), Variant(300.0), Variant(300.0), Variant::missing());
  EXPECT_EQ(f->chosen, (std::vector<std::string>{"mnuContextCut", "mnuContextCut"})) << "the left button always does";
}

}  // namespace
}  // namespace zrv::forms
