// The text box as a user works it through the test driver and the window layer's input: the caret
// following keys and clicks and blinking, drag and double-click selection, caret keys on wrapped
// lines, scrolling sideways and by lines, the pointer shapes, and a picture of a selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/Surface.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/StylePainter.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Caret.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {
namespace {

using testing::FormTest;
using namespace user;

// Pixel sizes: 15 twips a pixel. txtLine 100 x 21, txtNotes 200 x 80 with a vertical bar,
// txtNarrow 90 x 100 wrapping, txtWide 150 x 60 with a horizontal bar (no wrapping).
constexpr const char* kEditDesign = R"(ZRVFORM 1
Begin Form frmEdit
  Caption = "Edit"
  Width = 7000
  Height = 5000
  Begin TextBox txtLine
    Left = 150
    Top = 150
    Width = 1500
    Height = 315
    Text = "Hello World"
    TabIndex = 0
  End
  Begin TextBox txtNotes
    MultiLine = True
    ScrollBars = 2
    Left = 150
    Top = 600
    Width = 3000
    Height = 1200
    Text = ""
    TabIndex = 1
  End
  Begin TextBox txtNarrow
    MultiLine = True
    Left = 3300
    Top = 150
    Width = 1350
    Height = 1500
    Text = ""
    TabIndex = 2
  End
  Begin TextBox txtWide
    MultiLine = True
    ScrollBars = 1
    Left = 3300
    Top = 1800
    Width = 2250
    Height = 900
    Text = ""
    TabIndex = 3
  End
End
)";

class EditForm : public Form {
 public:
  EditForm() : Form(std::string_view(kEditDesign)) {}
  const ClassInfo& classInfo() const override { return Form::staticClassInfo(); }
};

class TextBoxTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    caret::setStepped(true);
    f = make<EditForm>();
    f->show();
    pump();
  }
  TextBox& box(const char* name) { return f->control<TextBox>(name); }

  // Where character n of a line starts, from the box's left edge: border 2, margin 1, then the
  // text measured in the box's font.
  static int xOfChar(TextBox& t, const std::string& line, size_t n) {
    HDC dc = gdi::CreateCompatibleDC(0);
    gdi::HFONT font = style::createFont(t.font());
    gdi::HGDIOBJ old = gdi::SelectObject(dc, font);
    gdi::SIZE size{};
    gdi::GetTextExtentPoint32A(dc, line.data(), static_cast<int>(n), &size);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(font);
    gdi::DeleteDC(dc);
    return 3 + size.cx;
  }
  static POINT caretPos() {
    POINT p{};
    GetCaretPos(&p);
    return p;
  }
  // The form's pixel at a client point of a control.
  uint32_t pixelOf(TextBox& t, int x, int y) {
    std::vector<uint32_t> pixels;
    int w = 0;
    int h = 0;
    if (!captureWindow(f->window(), pixels, w, h)) return 0xDEADBEEF;
    POINT p{x, y};
    ClientToScreen(t.window(), &p);
    RECT r{};
    GetWindowRect(f->window(), &r);
    return pixels[static_cast<size_t>(p.y - r.top) * static_cast<size_t>(w) + static_cast<size_t>(p.x - r.left)] &
           0xFFFFFFu;
  }
  Ref<EditForm> f;
};

TEST_F(TextBoxTest, TheCaretFollowsClicksAndKeysAndBlinksOnSteppedTicks) {
  TextBox& t = box("txtLine");
  const std::string text = "Hello World";
  // A click just right of the boundary before "W" puts the caret there.
  TestDriver::clickAt("frmEdit.txtLine", xOfChar(t, text, 6) + 1, 10);
  EXPECT_EQ(GetFocus(), t.window());
  EXPECT_EQ(caret::owner(), t.window());
  EXPECT_EQ(t.SelStart(), 6);
  EXPECT_EQ(caretPos().x, xOfChar(t, text, 6));
  const int top = caretPos().y;

  struct Step {
    const char* keys;
    int selStart, selLength;
    size_t caretAt;  // the character the caret stands before
  };
  const Step steps[] = {
      {"{RIGHT}", 7, 0, 7},   {"{LEFT}{LEFT}", 5, 0, 5}, {"{END}", 11, 0, 11},
      {"+{HOME}", 0, 11, 0},  {"{RIGHT}", 11, 0, 11},     {"+{LEFT}+{LEFT}", 9, 2, 9},
      {"{HOME}+{RIGHT}", 0, 1, 1},    {"^{RIGHT}", 6, 0, 6},       {"^{RIGHT}", 11, 0, 11},
      {"^{LEFT}", 6, 0, 6},           {"+^{LEFT}", 0, 6, 0},
  };
  for (const Step& s : steps) {
    TestDriver::keys(s.keys);
    EXPECT_EQ(t.SelStart(), s.selStart) << s.keys;
    EXPECT_EQ(t.SelLength(), s.selLength) << s.keys;
    EXPECT_EQ(caretPos().x, xOfChar(t, text, s.caretAt)) << s.keys;
    EXPECT_EQ(caretPos().y, top) << s.keys;
  }

  // The caret is on the pixels until a tick takes it off, and back on with the next.
  TestDriver::keys("{END}");
  pump();
  const POINT at = caretPos();
  ASSERT_TRUE(caret::drawn());
  const uint32_t on = pixelOf(t, at.x, at.y + 2);
  caret::step();
  EXPECT_FALSE(caret::drawn());
  const uint32_t off = pixelOf(t, at.x, at.y + 2);
  EXPECT_EQ(off, 0xFFFFFFu) << "the window colour under the caret";
  EXPECT_EQ(on, 0x000000u) << "inverted";
  caret::step();
  EXPECT_EQ(pixelOf(t, at.x, at.y + 2), on);

  // The focus leaving takes the caret along.
  TestDriver::keys("{TAB}");
  EXPECT_EQ(caret::owner(), box("txtNotes").window());
}

TEST_F(TextBoxTest, DragSelectsAndADoubleClickSelectsAWordInAMultiLineBox) {
  TextBox& t = box("txtNotes");
  t.setText("alpha beta\r\ngamma  delta\r\nepsilon");
  TestDriver::click("frmEdit.txtNotes");
  TestDriver::keys("^{HOME}");
  const int first = caretPos().y;
  TestDriver::keys("{DOWN}");
  const int height = caretPos().y - first;
  ASSERT_GT(height, 0);

  // Press after "al" on the first line, drag to after "gam" on the second, release (at the
  // boundaries between characters, which the box takes as those places).
  TestDriver::mouseMoveTo("frmEdit.txtNotes", xOfChar(t, "alpha beta", 2), first + 2);
  input::mouseDown(0);
  TestDriver::mouseMoveTo("frmEdit.txtNotes", xOfChar(t, "gamma  delta", 3), first + height + 2);
  TestDriver::mouseUp();
  EXPECT_EQ(t.SelStart(), 2);
  EXPECT_EQ(t.SelText(), "pha beta\r\ngam");
  EXPECT_EQ(caretPos().y, first + height) << "the caret at the drag's end";

  // Dragging back above the press point selects backwards.
  TestDriver::mouseMoveTo("frmEdit.txtNotes", xOfChar(t, "alpha beta", 8), first + 2);
  input::mouseDown(0);
  TestDriver::mouseMoveTo("frmEdit.txtNotes", xOfChar(t, "alpha beta", 1), first + 2);
  TestDriver::mouseUp();
  EXPECT_EQ(t.SelText(), "lpha be");
  EXPECT_EQ(caretPos().x, xOfChar(t, "alpha beta", 1));

  // Shift with a click extends from the anchor.
  TestDriver::keys("{HOME}");
  input::keyDown(VK_SHIFT);
  TestDriver::clickAt("frmEdit.txtNotes", xOfChar(t, "epsilon", 3), first + 2 * height + 2);
  input::keyUp(VK_SHIFT);
  EXPECT_EQ(t.SelStart(), 0);
  EXPECT_EQ(t.SelText(), "alpha beta\r\ngamma  delta\r\neps");

  struct Word {
    const char* line;
    int row;
    size_t charIn;
    const char* selected;
  };
  const Word words[] = {
      {"alpha beta", 0, 2, "alpha "},  // a word takes the blanks after it
      {"alpha beta", 0, 8, "beta"},
      {"gamma  delta", 1, 6, "  "},    // on blanks: the blanks
      {"epsilon", 2, 6, "epsilon"},
  };
  for (const Word& w : words) {
    const POINT p{xOfChar(t, w.line, w.charIn), first + w.row * height + 2};
    POINT s = p;
    ClientToScreen(t.window(), &s);
    input::click(s.x, s.y);
    input::click(s.x, s.y);
    EXPECT_EQ(t.SelText(), w.selected) << w.line << " at " << w.charIn;
    // Clicks apart from each other again.
    TestDriver::keys("{HOME}");
    input::mouseMove(s.x + 40, s.y + 40);
  }
}

TEST_F(TextBoxTest, CaretKeysWalkTheWrappedLines) {
  TextBox& t = box("txtNarrow");
  const std::string text = "one two three four five six seven eight nine ten";
  t.setText(text);
  EXPECT_GT(t.shownLineCount(), 2) << "wrapped at the box's width";
  EXPECT_EQ(t.Text(), text) << "wrapping adds no line breaks";
  t.SetFocus();
  const int top = caretPos().y;
  TestDriver::keys("{END}");
  const int endOfFirst = t.SelStart();
  EXPECT_GT(endOfFirst, 0);
  EXPECT_LT(endOfFirst, static_cast<int>(text.size())) << "End ends the shown line";
  EXPECT_EQ(caretPos().y, top) << "at the end of the first line, not the start of the next";
  TestDriver::keys("{HOME}{DOWN}");
  EXPECT_EQ(t.SelStart(), endOfFirst) << "Down goes to the next shown line's start";
  const int second = caretPos().y;
  EXPECT_GT(second, top);
  TestDriver::keys("{DOWN}{UP}{UP}");
  EXPECT_EQ(t.SelStart(), 0);
  TestDriver::keys("+{DOWN}+{DOWN}");
  EXPECT_EQ(t.SelStart(), 0);
  EXPECT_GT(t.SelLength(), endOfFirst) << "Shift with Down extends over two shown lines";
  TestDriver::keys("^{END}");
  EXPECT_EQ(t.SelStart(), static_cast<int>(text.size()));
  EXPECT_EQ(t.SelLength(), 0);
}

TEST_F(TextBoxTest, LongTextScrollsSidewaysAndByLinesWithTheBars) {
  // One line: sideways to keep the caret in view.
  TextBox& line = box("txtLine");
  line.setText(std::string(60, 'w'));
  line.SetFocus();
  EXPECT_EQ(line.sidewaysScroll(), 0);
  TestDriver::keys("{END}");
  EXPECT_GT(line.sidewaysScroll(), 0);
  EXPECT_GE(caretPos().x, 0);
  EXPECT_LT(caretPos().x, 100) << "the caret stays inside the box";
  TestDriver::keys("{HOME}");
  EXPECT_EQ(line.sidewaysScroll(), 0);

  // A vertical bar: lines scroll with the caret, the wheel and the bar's arrows.
  TextBox& notes = box("txtNotes");
  std::string many;
  for (int i = 0; i < 30; ++i) many += "line " + std::to_string(i) + "\r\n";
  notes.setText(many);
  notes.SetFocus();
  EXPECT_EQ(notes.firstShownLine(), 0);
  TestDriver::keys("^{END}");
  const int bottom = notes.firstShownLine();
  EXPECT_GT(bottom, 20);
  EXPECT_LT(caretPos().y, 80) << "the caret shows";
  SendMessageA(notes.window(), WM_MOUSEWHEEL, MAKELONG(0, 120), 0);
  EXPECT_EQ(notes.firstShownLine(), bottom - 3) << "a wheel notch: three lines";
  // The down arrow at the bar's bottom (17 pixels wide at the right, inside the border).
  TestDriver::clickAt("frmEdit.txtNotes", 200 - 2 - 8, 80 - 2 - 8);
  EXPECT_EQ(notes.firstShownLine(), bottom - 2);
  TestDriver::keys("{PGUP}{PGUP}{PGUP}{PGUP}{PGUP}{PGUP}{PGUP}{PGUP}");
  EXPECT_EQ(notes.firstShownLine(), 0);
  EXPECT_EQ(notes.SelStart(), 0);

  // A horizontal bar: no wrapping, sideways scrolling.
  TextBox& wide = box("txtWide");
  wide.setText(std::string(80, 'm') + "\r\nshort");
  EXPECT_EQ(wide.shownLineCount(), 2);
  wide.SetFocus();
  TestDriver::keys("{END}");
  EXPECT_GT(wide.sidewaysScroll(), 0);
  TestDriver::keys("{DOWN}");
  EXPECT_EQ(wide.SelStart(), 87) << "the end of the shorter line";
  EXPECT_EQ(wide.sidewaysScroll(), 0) << "back to where the short line's end shows";
}

// The other controls with an edit field own the caret while they have the focus and place it in
// their field: after the typed text in a combo box's and a rich-text box's, after the part being
// edited in a date picker's.
TEST_F(TextBoxTest, EditFieldsOfOtherControlsOwnTheCaret) {
  struct Case {
    const char* cls;
    const char* name;
    const char* keys;  // typed after the focus came
  };
  const Case cases[] = {
      {"ComboBox", "cboEdit", "abc"},
      {"RichTextBox", "rtfEdit", "abc"},
      {"DTPicker", "dtpEdit", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    Control& ctl = f->addControl(c.cls, c.name);
    ctl.setLeft(150);
    ctl.setTop(3000);
    ctl.setWidth(2250);
    ctl.setHeight(315);
    ctl.setVisible(true);
    ctl.SetFocus();
    TestDriver::keys(c.keys);
    pump();
    EXPECT_EQ(caret::owner(), ctl.window());
    EXPECT_TRUE(caret::drawn());
    const POINT at = caretPos();
    RECT client{};
    GetClientRect(ctl.window(), &client);
    EXPECT_GT(at.x, 3) << "after the text";
    EXPECT_LT(at.x, client.right / 2);
    EXPECT_GE(at.y, 0);
    EXPECT_LT(at.y, client.bottom);
    box("txtLine").SetFocus();
    EXPECT_EQ(caret::owner(), box("txtLine").window()) << "the focus took it along";
  }
}

TEST_F(TextBoxTest, PointerShapesFollowMousePointer) {
  TextBox& t = box("txtLine");
  RECT r{};
  GetWindowRect(t.window(), &r);
  input::mouseMove(r.left + 20, r.top + 10);
  EXPECT_EQ(GetCursor(), IDC_IBEAM) << "a text box shows the I-beam by itself";
  struct Case {
    int16_t pointer;
    int32_t cursor;
  };
  const Case cases[] = {{1, IDC_ARROW},    {3, IDC_IBEAM},    {6, IDC_SIZENESW}, {7, IDC_SIZENS},
                        {8, IDC_SIZENWSE}, {9, IDC_SIZEWE},   {11, IDC_WAIT},    {12, IDC_NO},
                        {13, IDC_APPSTARTING}, {15, IDC_SIZEALL}};
  for (const Case& c : cases) {
    t.setMousePointer(c.pointer);
    input::mouseMove(r.left + 21 + c.pointer % 2, r.top + 10);
    EXPECT_EQ(GetCursor(), c.cursor) << c.pointer;
  }
  // 99: the MouseIcon's picture is the pointer (the arrow while there is none).
  t.setMousePointer(99);
  input::mouseMove(r.left + 20, r.top + 11);
  EXPECT_EQ(GetCursor(), IDC_ARROW);
  draw::Image image;
  image.width = image.height = 32;
  image.pixels.assign(1024, 0xFFFF0000u);
  t.setMouseIcon(make<draw::StdPicture>(draw::Picture::fromIcon({image})));
  input::mouseMove(r.left + 21, r.top + 11);
  const HCURSOR own = GetCursor();
  EXPECT_EQ(LoadCursorA(0, own), 0) << "no system shape";
  auto icon = draw::iconFrom(own);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 32);
  EXPECT_EQ(icon->color->pixel(5, 5) & 0xFFFFFFu, 0xFF0000u);
}

TEST_F(TextBoxTest, ASelectionPicturedHeadless) {
  TextBox& t = box("txtLine");
  t.setText("Select me");
  t.SetFocus();
  TestDriver::keys("{HOME}+{END}");
  pump();
  std::filesystem::create_directories(ZRV_FORMS_SCREENSHOTS);
  const std::string png = (std::filesystem::path(ZRV_FORMS_SCREENSHOTS) / "textbox-edit-form-headless.png").string();
  ASSERT_TRUE(TestDriver::snapshot("frmEdit", png));
  EXPECT_TRUE(std::filesystem::exists(png));
  // The selection is the highlight colour behind the text; past it the window colour.
  const uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT);
  const uint32_t highlightRgb = ((highlight & 0xFF) << 16) | (highlight & 0xFF00) | ((highlight >> 16) & 0xFF);
  // (The line's last row: no letter of the text reaches below its base line.)
  EXPECT_EQ(pixelOf(t, 4, 15), highlightRgb);
  EXPECT_EQ(pixelOf(t, xOfChar(t, "Select me", 9) - 1, 15), highlightRgb);
  EXPECT_EQ(pixelOf(t, xOfChar(t, "Select me", 9) + 4, 10), 0xFFFFFFu);
}

}  // namespace
}  // namespace zrv::forms
