// The sample form with every intrinsic control and a menu, read from its description file and
// driven end to end by the test driver as a user would drive it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/PathMap.h"
#include "platform/forms/MdiForm.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Clipboard.h"
#include "tests/forms/FormFixture.h"
#include "tests/forms/Showcase.h"
#include "tests/support/TempFolder.h"

namespace zrv::forms {

ZRV_CLASS(frmShowcase, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }
ZRV_CLASS(frmAbout, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;

std::string activeName(Form& f) {
  auto* c = dynamic_cast<Control*>(f.ActiveControl().get());
  if (c == nullptr) return "";
  return c->Index() >= 0 ? c->Name() + "(" + std::to_string(c->Index()) + ")" : c->Name();
}

class ShowcaseTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    path::setDrive('Q', dir_.path().string(), path::kFixed, "SAMPLES");
    for (const char* name : {"notes.txt", "plan.doc"}) std::ofstream(dir_.file(name)) << "x";
    std::filesystem::create_directories(dir_.file("Archive"));
  }
  void TearDown() override {
    FormTest::TearDown();
    path::resetDrives();
  }
  Ref<frmShowcase> shown() {
    auto f = make<frmShowcase>();
    f->show();
    pump();
    return f;
  }
  test::TempFolder dir_;
};

TEST_F(ShowcaseTest, EveryIntrinsicControlAndTheMenuComeFromTheDescriptionFile) {
  auto f = shown();
  std::vector<std::string> types;
  for (const Ref<Control>& c : f->controls()) {
    const std::string t = c->typeName();
    if (std::find(types.begin(), types.end(), t) == types.end()) types.push_back(t);
  }
  EXPECT_EQ(types, (std::vector<std::string>{"Label", "TextBox", "CheckBox", "Frame", "OptionButton", "ComboBox",
                                             "ListBox", "FileListBox", "DirListBox", "DriveListBox", "PictureBox",
                                             "Image", "Shape", "Line", "HScrollBar", "VScrollBar", "Timer",
                                             "CommandButton", "Menu"}));
  EXPECT_TRUE(f->loadProblems().empty()) << f->loadProblems().front();
  EXPECT_EQ(f->control<TextBox>("txtPassword").PasswordChar(), "*");
  EXPECT_TRUE(f->control<TextBox>("txtNotes").MultiLine());
  EXPECT_EQ(f->control<FileListBox>("filFiles").ListCount(), 2);
  EXPECT_EQ(f->control<FileListBox>("filFiles").List(0), "notes.txt");
  EXPECT_GT(f->control<DriveListBox>("drvDrives").ListCount(), 0);
  EXPECT_EQ(f->control<OptionButton>("optSize", 0).containerControl(), &f->control<Frame>("fraSize"));
}

TEST_F(ShowcaseTest, TabAndShiftTabWalkTheTabOrder) {
  auto f = shown();
  f->control<TextBox>("txtName").SetFocus();
  std::vector<std::string> forward{activeName(*f)};
  for (int i = 0; i < 16; ++i) {
    TestDriver::keys("{TAB}");
    forward.push_back(activeName(*f));
  }
  // Labels, the frame, the windowless controls and the timer take no focus; of an option group
  // only the chosen button is a stop.
  EXPECT_EQ(forward, (std::vector<std::string>{"txtName", "txtPassword", "txtNotes", "chkAgree", "optSize(0)",
                                               "cboColour", "lstItems", "filFiles", "dirFolders", "drvDrives",
                                               "picCanvas", "hsbLevel", "vsbLevel", "cmdOK", "cmdCancel", "cmdMore",
                                               "txtName"}));
  std::vector<std::string> back;
  for (int i = 0; i < 3; ++i) {
    TestDriver::keys("+{TAB}");
    back.push_back(activeName(*f));
  }
  EXPECT_EQ(back, (std::vector<std::string>{"cmdMore", "cmdCancel", "cmdOK"}));
}

TEST_F(ShowcaseTest, EnterEscapeAndAccessKeys) {
  auto f = shown();
  TestDriver::type("frmShowcase.txtPassword", "x");
  TestDriver::keys("{ENTER}");
  EXPECT_EQ(f->log, (std::vector<std::string>{"cmdOK:Click"})) << "Enter clicks the default button";

  // Alt with a label's access key focuses the control after it; with a check box's or option
  // button's it clicks it.
  struct Row {
    const char* keys;
    const char* focused;
  } rows[] = {{"%n", "txtName"}, {"%p", "txtPassword"}, {"%a", "chkAgree"}, {"%l", "optSize(1)"}};
  for (const Row& r : rows) {
    TestDriver::keys(r.keys);
    EXPECT_EQ(activeName(*f), r.focused) << r.keys;
  }
  EXPECT_EQ(f->control<CheckBox>("chkAgree").Value(), vbChecked);
  EXPECT_TRUE(f->control<OptionButton>("optSize", 1).Value());
  EXPECT_FALSE(f->control<OptionButton>("optSize", 0).Value());

  // Alt+M clicks More, which opens the dialog modally; Esc there is the dialog's Cancel.
  TestDriver d;
  d.whenModal("frmAbout", [&](Form&) { d.keys("{ESC}"); });
  f->log.clear();
  TestDriver::keys("%m");
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(user::GetFocus(), f->control<CommandButton>("cmdMore").window())
      << "the form is active again, the focus where it was";
  TestDriver::keys("{ESC}");
  EXPECT_EQ(f->log, (std::vector<std::string>{"cmdMore:Click", "About:Unload", "About returned", "cmdCancel:Click",
                                              "QueryUnload1", "Unload"}));
  EXPECT_FALSE(f->loaded()) << "Esc clicked Cancel, whose code unloads the form";
}

TEST_F(ShowcaseTest, ListSelectionByMouseAndKeys) {
  auto f = shown();
  ListBox& list = f->control<ListBox>("lstItems");
  f->log.clear();
  // Entries are one text line high; the second lies below the first.
  TestDriver::clickAt("frmShowcase.lstItems", 20, 24);
  EXPECT_EQ(list.ListIndex(), 1);
  EXPECT_EQ(list.Text(), "Banana");
  TestDriver::keys("{DOWN}");
  EXPECT_EQ(list.ListIndex(), 2);
  EXPECT_EQ(list.ItemData(2), 300);
  TestDriver::keys("{END}");
  EXPECT_EQ(list.Text(), "Date");
  EXPECT_EQ(f->log, (std::vector<std::string>{"lstItems:Click", "lstItems:Click", "lstItems:Click"}));

  ComboBox& combo = f->control<ComboBox>("cboColour");
  combo.SetFocus();
  TestDriver::keys("{DOWN}{DOWN}");
  EXPECT_EQ(combo.Text(), "Green");
  TestDriver::keys("b");
  EXPECT_EQ(combo.Text(), "Blue") << "a letter picks the entry starting with it";

  FileListBox& files = f->control<FileListBox>("filFiles");
  TestDriver::clickAt("frmShowcase.filFiles", 20, 24);
  EXPECT_EQ(files.FileName(), "plan.doc");
}

TEST_F(ShowcaseTest, TextEditingRaisesChangeAndKeepsTheLimits) {
  auto f = shown();
  TextBox& name = f->control<TextBox>("txtName");
  f->log.clear();
  name.SetFocus();
  TestDriver::keys("{END}");
  TestDriver::type("frmShowcase.txtName", " Lee");
  TestDriver::keys("{BACKSPACE}{HOME}+{RIGHT}+{RIGHT}");
  EXPECT_EQ(name.Text(), "Anna Le");
  EXPECT_EQ(name.SelText(), "An");
  TestDriver::keys("Jo");
  EXPECT_EQ(name.Text(), "Jona Le");
  TestDriver::type("frmShowcase.txtName", "nathan-long-name");
  EXPECT_EQ(name.Text().size(), 12u) << "MaxLength stops typing";
  EXPECT_GE(f->log.size(), 6u);
  for (const std::string& e : f->log) EXPECT_EQ(e, "txtName:Change");
  TestDriver::keys("{HOME}{RIGHT}+{END}+{LEFT}");
  EXPECT_EQ(name.SelText(), std::string(name.Text(), 1, 10)) << "Shift keeps the selection's other end";
  TestDriver::keys("+{HOME}");
  EXPECT_EQ(name.SelStart(), 0);
  EXPECT_EQ(name.SelLength(), 1) << "past the anchor, the selection turns round";
  TestDriver::keys("{RIGHT}");
  EXPECT_EQ(name.SelStart(), 1);
  EXPECT_EQ(name.SelLength(), 0);

  TextBox& password = f->control<TextBox>("txtPassword");
  TestDriver::type("frmShowcase.txtPassword", "secret");
  EXPECT_EQ(password.Text(), "secret");

  // With a default button on the form, Enter in a multi-line box clicks it, as the platform's does.
  TextBox& notes = f->control<TextBox>("txtNotes");
  notes.SetFocus();
  TestDriver::keys("{END}, more{ENTER}");
  EXPECT_EQ(notes.Text(), "first line, more");
  EXPECT_EQ(f->log.back(), "cmdOK:Click");
}

TEST_F(ShowcaseTest, MultiLineCaretKeysAndClipboardKeys) {
  auto f = shown();
  TextBox& notes = f->control<TextBox>("txtNotes");
  // Up and Down keep the caret's x from where a run of them started (the same letters on the first
  // and last line, so the places are the same character columns there).
  notes.setText("first line\r\nfi\r\nfirst line");  // lines at 0, 12 and 16; 26 long
  notes.SetFocus();
  struct Row {
    const char* keys;
    int32_t selStart, selLength;
  } rows[] = {
      {"^{HOME}{RIGHT 4}{DOWN}", 14, 0},  // the x, or the end of a shorter line
      {"{DOWN}", 20, 0},                  // the x the run started with
      {"{DOWN}", 20, 0},                  // no line below: the caret stays
      {"{HOME}", 16, 0},
      {"{END}", 26, 0},
      {"{UP}{UP}", 10, 0},
      {"{UP}", 10, 0},
      {"+{DOWN}+{END}", 10, 4},
      {"^{END}", 26, 0},
      {"{LEFT}", 25, 0},
      {"{HOME}{LEFT}", 14, 0},  // a line end is one step
  };
  for (const Row& r : rows) {
    TestDriver::keys(r.keys);
    EXPECT_EQ(notes.SelStart(), r.selStart) << r.keys;
    EXPECT_EQ(notes.SelLength(), r.selLength) << r.keys;
  }

  TestDriver::keys("+{UP}^c");
  EXPECT_EQ(user::clipboard::text(), "rst line\r\nfi") << "copied as the box holds it";
  TestDriver::keys("^{END}^v");
  EXPECT_EQ(notes.Text(), "first line\r\nfi\r\nfirst linerst line\r\nfi");
  TestDriver::keys("^a");
  EXPECT_EQ(notes.SelLength(), 38);
  TestDriver::keys("^x");
  EXPECT_EQ(notes.Text(), "");
  EXPECT_EQ(user::clipboard::text(), "first line\r\nfi\r\nfirst linerst line\r\nfi");

  // A one-line box takes the first line of what is pasted, within MaxLength.
  TextBox& name = f->control<TextBox>("txtName");
  user::clipboard::setText("Margarethe Lee\r\nsecond");
  name.SetFocus();
  TestDriver::keys("^a^v");
  EXPECT_EQ(name.Text(), "Margarethe L");
  // A password is neither copied nor cut.
  TextBox& password = f->control<TextBox>("txtPassword");
  password.setText("secret");
  password.SetFocus();
  TestDriver::keys("^a^c^x");
  EXPECT_EQ(user::clipboard::text(), "Margarethe Lee\r\nsecond");
  EXPECT_EQ(password.Text(), "secret");
}

// The pointer over a control takes its MousePointer (a windowless one's too; a form's only over
// the form itself), Screen.MousePointer overrides them all, and 0 leaves the window's own.
TEST_F(ShowcaseTest, MousePointerSetsTheCursorWhereThePointerIs) {
  auto f = shown();
  f->control<CommandButton>("cmdOK").setMousePointer(11);
  f->control<forms::Image>("imgLogo").setMousePointer(2);
  f->control<ListBox>("lstItems").setMousePointer(99);  // a custom pointer without MouseIcon
  f->setMousePointer(3);
  using namespace user;
  struct Row {
    const char* path;
    int x, y;
    int32_t cursor;
  } rows[] = {
      {"frmShowcase.cmdOK", 5, 5, IDC_WAIT},
      {"frmShowcase.imgLogo", 5, 5, IDC_CROSS},
      {"frmShowcase.txtName", 5, 5, IDC_IBEAM},  // a text box's own pointer
      {"frmShowcase.lstItems", 5, 5, IDC_ARROW},
      {"frmShowcase", 330, 230, IDC_IBEAM},
  };
  for (const Row& r : rows) {
    TestDriver::mouseMoveTo(r.path, r.x, r.y);
    EXPECT_EQ(GetCursor(), LoadCursorA(0, r.cursor)) << r.path;
  }
  screenObject()->setMousePointer(13);
  EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_APPSTARTING)) << "at once, wherever the pointer is";
  TestDriver::mouseMoveTo("frmShowcase.cmdOK", 6, 6);
  EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_APPSTARTING));
  screenObject()->setMousePointer(0);
  TestDriver::mouseMoveTo("frmShowcase.cmdOK", 5, 5);
  EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_WAIT));
}

TEST_F(ShowcaseTest, MenusChosenFromTheBarAndFromAPopup) {
  auto f = shown();
  TestDriver d;
  f->log.clear();
  d.chooseMenu("frmShowcase.mnuView.mnuViewStatus");
  EXPECT_FALSE(f->control<Menu>("mnuViewStatus").Checked());
  d.chooseMenu("frmShowcase.mnuFile.mnuFileRecent.mnuFileRecentOne");
  EXPECT_EQ(f->log, (std::vector<std::string>{"mnuView:Click", "mnuViewStatus:Click", "mnuFile:Click",
                                              "mnuFileRecent:Click", "mnuFileRecentOne:Click"}));
  EXPECT_TRUE(d.finished()) << d.failures();

  // A disabled item is a failure and the menu closes.
  f->control<Menu>("mnuFileExit").setEnabled(false);
  f->log.clear();
  d.chooseMenu("frmShowcase.mnuFile.mnuFileExit");
  EXPECT_NE(d.failures().find("menu mnuFileExit is not available"), std::string::npos) << d.failures();
  EXPECT_EQ(f->log, (std::vector<std::string>{"mnuFile:Click"}));
  EXPECT_THROW(d.chooseMenu("frmShowcase.mnuFileExit"), Error) << "a path must go down from the bar";

  // The popup: the entry is chosen through its submenu while PopupMenu runs the menu loop.
  TestDriver p;
  f->log.clear();
  p.choosePopupEntry("frmShowcase.mnuContext.mnuContextCase.mnuContextCaseUpper");
  f->PopupMenu(f->control<Menu>("mnuContext").self(), Variant::missing(), Variant(600.0), Variant(600.0),
               Variant::missing());
  EXPECT_TRUE(p.finished()) << p.failures();
  EXPECT_EQ(f->control<TextBox>("txtName").Text(), "ANNA");
  EXPECT_EQ(f->log, (std::vector<std::string>{"mnuContext:Click", "mnuContextCase:Click", "mnuContextCaseUpper:Click",
                                              "txtName:Change"}));
}

TEST_F(ShowcaseTest, ModalFromModalClosesInOrderAndQueryUnloadRefuses) {
  auto f = make<frmShowcase>();
  TestDriver d;
  d.whenModal("frmShowcase", [&](Form&) { d.click("frmShowcase.cmdMore"); });
  d.whenModal("frmAbout", [&](Form&) {
    EXPECT_FALSE(user::IsWindowEnabled(f->window())) << "the form below is disabled";
    d.click("frmAbout.cmdClose");
  });
  d.whenModal("frmShowcase", [&](Form&) {
    f->refuseClose = true;
    TestDriver::close("frmShowcase");
  });
  d.whenModal("frmShowcase", [&](Form&) {
    f->refuseClose = false;
    TestDriver::close("frmShowcase");
  });
  f->show(true);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(f->log, (std::vector<std::string>{"cmdMore:Click", "About:Unload", "About returned", "QueryUnload0",
                                              "QueryUnload0", "Unload"}));
  EXPECT_FALSE(f->loaded());
}

TEST_F(ShowcaseTest, TimerTicksInsideAModalLoop) {
  auto f = make<frmShowcase>();
  f->stopAfterTicks = 3;
  f->loadForm();
  f->control<Timer>("tmrClock").setEnabled(true);
  f->show(true);  // returns when the third tick unloads the form
  EXPECT_EQ(f->ticks, 3);
  EXPECT_EQ(f->log, (std::vector<std::string>{"QueryUnload1", "Unload"}));
}

}  // namespace

// The MDI part of the sample: a parent with a window menu and two children with the sample's menu.
class frmSampleFrame : public MDIForm {
  ZRV_OBJECT(frmSampleFrame)
 public:
  frmSampleFrame() : MDIForm(std::string_view(R"(ZRVFORM 1
Begin MDIForm frmSampleFrame
  Caption = "Samples"
  Width = 12000
  Height = 9000
  Begin Menu mnuWindow
    Caption = "&Window"
    WindowList = True
    Begin Menu mnuWindowTile
      Caption = "&Tile"
    End
  End
End
)")) {}
  int tiles = 0;
  void connectControl(Control& c) override {
    if (c.Name() == "mnuWindowTile") handle(c.Click, [this] {
      ++tiles;
      Arrange(1);
    });
  }
};
ZRV_CLASS(frmSampleFrame, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

class frmSampleDoc : public Form {
  ZRV_OBJECT(frmSampleDoc)
 public:
  explicit frmSampleDoc(std::string caption) : Form(std::string_view(R"(ZRVFORM 1
Begin Form frmSampleDoc
  Caption = "Document"
  MDIChild = True
  Width = 4500
  Height = 3000
  Begin TextBox txtBody
    Left = 120
    Top = 120
    Width = 3000
    Height = 1200
  End
  Begin Menu mnuEdit
    Caption = "&Edit"
    Begin Menu mnuEditClear
      Caption = "C&lear"
    End
  End
End
)")),
        caption_(std::move(caption)) {}
  std::vector<std::string>* log = nullptr;
  void Form_Load() override {
    setCaption(caption_);
    control<TextBox>("txtBody").setText(caption_);
  }
  void Form_Activate() override { log->push_back(caption_ + ":Activate"); }
  void Form_Unload(int16_t&) override { log->push_back(caption_ + ":Unload"); }
  void connectControl(Control& c) override {
    if (c.Name() == "mnuEditClear") handle(c.Click, [this] { control<TextBox>("txtBody").setText(""); });
  }

 private:
  std::string caption_;
};
ZRV_CLASS(frmSampleDoc, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

TEST_F(ShowcaseTest, MdiParentWithTwoChildren) {
  auto frame = make<frmSampleFrame>();
  std::vector<std::string> log;
  auto one = make<frmSampleDoc>("One");
  auto two = make<frmSampleDoc>("Two");
  one->log = two->log = &log;
  one->show();
  two->show();
  pump();
  EXPECT_TRUE(frame->Visible()) << "showing a child shows its MDI form";
  EXPECT_EQ(frame->ActiveForm().get(), two.get());

  // A click into the first child activates it; its menu, on the parent's bar, clears its text.
  // (Both children have one form name; the driver finds the first loaded.)
  TestDriver d;
  clickWindow(one->control<TextBox>("txtBody").window());
  EXPECT_EQ(frame->ActiveForm().get(), one.get());
  d.chooseMenu("frmSampleDoc.mnuEdit.mnuEditClear");
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(one->control<TextBox>("txtBody").Text(), "");
  EXPECT_EQ(two->control<TextBox>("txtBody").Text(), "Two");
  d.chooseMenu("frmSampleFrame.mnuWindow.mnuWindowTile");
  EXPECT_NE(d.failures().find("menu mnuWindow is not on a menu bar"), std::string::npos)
      << "the active child's menus take the bar";
  EXPECT_EQ(frame->tiles, 0);

  frame->unloadForm(vbFormCode);
  EXPECT_EQ(log, (std::vector<std::string>{"One:Activate", "Two:Activate", "One:Activate", "One:Unload", "Two:Unload"}));
}

}  // namespace
}  // namespace zrv::forms
