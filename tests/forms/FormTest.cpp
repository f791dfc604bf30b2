#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {

// A form class as program code writes one: a description, typed access to controls, the form's
// own hooks and its controls' events wired in connectControl.
class frmSample : public Form {
  ZRV_OBJECT(frmSample)
 public:
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmSample
  Caption = "Sample"
  Width = 6000
  Height = 4500
  Begin Label lblName
    Caption = "&Name"
    Left = 120
    Top = 150
    Width = 900
    Height = 255
    TabIndex = 0
  End
  Begin TextBox txtName
    Text = "start"
    Left = 1200
    Top = 120
    Width = 2400
    Height = 315
    MaxLength = 8
    TabIndex = 1
  End
  Begin CommandButton cmdCancel
    Caption = "Cancel"
    Cancel = True
    Left = 2400
    Top = 3000
    Width = 1200
    Height = 375
    TabIndex = 3
  End
  Begin CommandButton cmdOK
    Caption = "OK"
    Default = True
    Left = 1080
    Top = 3000
    Width = 1200
    Height = 375
    TabIndex = 2
  End
  Begin TextBox txtItem(0)
    Left = 120
    Top = 600
    Width = 1200
    Height = 315
    TabIndex = 4
  End
  Begin TextBox txtItem(2)
    Left = 120
    Top = 1000
    Width = 1200
    Height = 315
    TabIndex = 5
  End
End
)";
  frmSample() : Form(std::string_view(kDesign)) {}

  TextBox& txtName() { return control<TextBox>("txtName"); }
  CommandButton& cmdOK() { return control<CommandButton>("cmdOK"); }

  void Form_Initialize() override { log.push_back("Initialize"); }
  void Form_Load() override { log.push_back("Load:" + txtName().Text()); }
  void Form_Activate() override { log.push_back("Activate"); }
  void Form_Resize() override { log.push_back("Resize"); }
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override {
    log.push_back("QueryUnload:" + std::to_string(UnloadMode));
    Cancel = keepOpen ? 1 : 0;
  }
  void Form_Unload(int16_t&) override { log.push_back("Unload"); }
  void connectControl(Control& c) override {
    if (c.Name() == "cmdOK") handle(c.Click, [this] { log.push_back("cmdOK_Click"); });
    if (c.Name() == "cmdCancel") handle(c.Click, [this] { log.push_back("cmdCancel_Click"); });
    if (c.Name() == "txtName") handle(c.Change, [this] { log.push_back("txtName_Change"); });
    if (c.Name() == "txtItem")
      handle(c.Change, [this, i = c.Index()] { log.push_back("txtItem_Change(" + std::to_string(i) + ")"); });
  }

  std::vector<std::string> log;
  bool keepOpen = false;
};

ZRV_CLASS(frmSample, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;
using namespace user;

TEST_F(FormTest, DescriptionBuildsControlsThroughTheirMemberTables) {
  auto f = make<frmSample>();
  EXPECT_TRUE(f->log.empty()) << "nothing loads before the form is touched";
  EXPECT_EQ(f->Caption(), "Sample");
  EXPECT_EQ(f->log, (std::vector<std::string>{"Initialize", "Load:start"}))
      << "reading a property loads the form; the controls exist before Load";
  EXPECT_EQ(f->typeName(), "frmSample");

  std::vector<std::string> names;
  for (const Ref<Control>& c : f->controls()) names.push_back(c->Name() + ":" + c->typeName());
  EXPECT_EQ(names, (std::vector<std::string>{"lblName:Label", "txtName:TextBox", "cmdCancel:CommandButton",
                                             "cmdOK:CommandButton", "txtItem:TextBox", "txtItem:TextBox"}))
      << "Controls keep the description order";

  std::vector<std::string> tab;
  for (Control* c : f->tabOrder()) tab.push_back(c->Name() + (c->Index() >= 0 ? std::to_string(c->Index()) : ""));
  EXPECT_EQ(tab, (std::vector<std::string>{"lblName", "txtName", "cmdOK", "cmdCancel", "txtItem0", "txtItem2"}));
  EXPECT_EQ(f->cmdOK().TabIndex(), 2);

  // Late-bound reads see what the description set.
  ObjectRef txt = f->Controls()->Item(Variant("txtName"));
  EXPECT_EQ(dispatch::get(txt, "Text").toString(), "start");
  EXPECT_EQ(dispatch::get(txt, "MaxLength").toLong(), 8);
  EXPECT_FLOAT_EQ(static_cast<float>(dispatch::get(txt, "Left").toDouble()), 1200.0f);
  EXPECT_TRUE(same(dispatch::get(txt, "Parent").toObject(), f));
  EXPECT_TRUE(same(dispatch::get(txt, "Container").toObject(), f));
  EXPECT_TRUE(f->cmdOK().Default());
  EXPECT_EQ(f->control<TextBox>("txtItem", 2).Index(), 2);

  // A design-time-only property refuses code, a windowless control has no window.
  try {
    dispatch::let(txt, "MultiLine", Variant(true));
    ADD_FAILURE() << "MultiLine is read-only at run time";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::PropertyReadOnly);
  }
  try {
    dispatch::get(f->Controls()->Item(Variant("lblName")), "hWnd");
    ADD_FAILURE() << "a label has no hWnd";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::NoMember);
  }
  try {
    f->Container();
    ADD_FAILURE() << "a form has no container";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::NoMember);
  }
  // The control's window is a child of the form's, where the twips put it (15 per pixel).
  RECT r{};
  GetWindowRect(f->txtName().window(), &r);
  POINT origin{0, 0};
  ClientToScreen(f->window(), &origin);
  EXPECT_EQ(r.left - origin.x, 80);
  EXPECT_EQ(r.top - origin.y, 8);
  EXPECT_EQ(r.right - r.left, 160);
}

TEST_F(FormTest, MessagesToAControlsWindowRaiseItsEvents) {
  auto f = make<frmSample>();
  f->show();
  f->log.clear();
  HWND ok = f->cmdOK().window();

  SendMessageA(ok, BM_CLICK, 0, 0);
  clickWindow(ok);
  EXPECT_EQ(f->log, (std::vector<std::string>{"cmdOK_Click", "cmdOK_Click"}));

  // A press that ends outside is no click.
  f->log.clear();
  SendMessageA(ok, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageA(ok, WM_LBUTTONUP, 0, MAKELPARAM(500, 3));
  EXPECT_TRUE(f->log.empty());

  // The enabled rule: a disabled control raises nothing for input sent to it.
  f->cmdOK().setEnabled(false);
  SendMessageA(ok, BM_CLICK, 0, 0);
  clickWindow(ok);
  EXPECT_TRUE(f->log.empty());
  f->cmdOK().setEnabled(true);

  // Key events with by-reference codes: KeyAscii replaced, and 0 swallows the character.
  TextBox& txt = f->txtName();
  txt.setText("");
  f->log.clear();
  ScopedConnection upper = txt.KeyPress.connect([](int16_t& k) {
    if (k >= 'a' && k <= 'z') k = static_cast<int16_t>(k - 32);
    if (k == '!') k = 0;
  });
  for (char ch : std::string("ab!c")) SendMessageA(txt.window(), WM_CHAR, static_cast<uint8_t>(ch), 0);
  EXPECT_EQ(txt.Text(), "ABC");
  EXPECT_EQ(f->log.size(), 3u) << "one Change per accepted character";
  EXPECT_EQ(f->log.back(), "txtName_Change");
}

}  // namespace
}  // namespace zrv::forms
