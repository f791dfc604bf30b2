// The code editor's row store and cursor: texts in and out, the edit operations, scripted key
// and pointer sequences, the caret and selection drawn with the exclusive-or pen, and random
// edits that must keep the row store whole.
#include <cctype>
#include <random>
#include <sstream>

#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/forms/Clipboard.h"
#include "tests/classlib/text/CEditFixture.h"

namespace zrv::stavik {

ZRV_CLASS(CEditFakeSurface, "classlib_text_tests", ClassKind::NotCreatable, "") {
  using C = CEditFakeSurface;
  c.field("CurrentX", &C::CurrentX);
  c.field("CurrentY", &C::CurrentY);
  c.field("ScaleWidth", &C::ScaleWidth);
  c.field("ScaleHeight", &C::ScaleHeight);
  c.field("ForeColor", &C::ForeColor);
  c.field("FillColor", &C::FillColor);
  c.field("BackColor", &C::BackColor);
  c.field("FontName", &C::FontName);
  c.field("FontSize", &C::FontSize);
  c.field("FontBold", &C::FontBold);
  c.field("FontItalic", &C::FontItalic);
  c.field("FontUnderline", &C::FontUnderline);
  c.field("FontStrikethru", &C::FontStrikethru);
  c.field("FontTransparent", &C::FontTransparent);
  c.field("DrawMode", &C::DrawMode);
  c.field("ScaleMode", &C::ScaleMode);
  c.field("ColorMode", &C::ColorMode);
  c.field("Page", &C::Page);
  c.method("TextWidth", &C::TextWidth, {"pText"});
  c.method("TextHeight", &C::TextHeight, {"pText"});
  c.method("Line", &C::Line, {"pX1", "pY1", "pX2", "pY2", opt("pColor"), opt("pBox", std::string())});
  c.method("PrintOn", &C::PrintOn, {"pItems"});
  c.method("Print", &C::Print, {"pItems"});
  c.method("Cls", &C::Cls);
  c.method("Refresh", &C::Refresh);
  c.method("NewPage", &C::NewPage);
}

ZRV_CLASS(frmCEditHost, "classlib_text_tests", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

namespace {

using cedit_test::joinRows;
using cedit_test::place;
using cedit_test::rowsOf;

// An editor on a fake surface 400 x 60 units: six rows of 12 units are in view.
class CEditEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = make<CEditFakeSurface>();
    surface->ScaleHeight = 60;
    edit = make<cls_CEdit>();
    edit->setDEVICE(surface);
  }
  void load(const std::vector<std::string>& rows) { edit->TEXT()->letCONTENT(joinRows(rows)); }
  std::vector<std::string> rows() { return rowsOf(*edit->TEXT()); }
  cls_CEditCursor& cursor() { return *edit->CURSOR(); }

  // Keys by name, space-separated: "^" before a name holds Ctrl, "+" holds Shift (pressing Shift
  // first, as a keyboard does); 'c types the character c (its key-down, then the character).
  void keys(const std::string& script) {
    static const std::pair<const char*, int32_t> names[] = {
        {"BS", 8},    {"Tab", 9},   {"Enter", 13}, {"PgUp", 33}, {"PgDn", 34}, {"End", 35}, {"Home", 36},
        {"L", 37},    {"U", 38},    {"R", 39},     {"D", 40},    {"Ins", 45},  {"Del", 46}, {"C", 67},
        {"V", 86},    {"X", 88}};
    std::istringstream in(script);
    std::string tok;
    while (in >> tok) {
      if (tok[0] == '\'') {
        const char ch = tok.size() > 1 ? tok[1] : ' ';
        const int32_t vk = ch == ' ' ? 32 : std::isalnum(static_cast<unsigned char>(ch)) ? std::toupper(ch) : 190;
        cursor().KeyDown(vk, 0);
        cursor().KeyPress(static_cast<unsigned char>(ch));
        continue;
      }
      int32_t shift = 0;
      while (tok[0] == '^' || tok[0] == '+') {
        shift |= tok[0] == '^' ? 2 : 1;
        tok.erase(0, 1);
      }
      if (shift & 1) cursor().KeyDown(16, shift);
      int32_t code = -1;
      for (const auto& [n, c] : names)
        if (tok == n) code = c;
      ASSERT_GE(code, 0) << tok;
      cursor().KeyDown(code, shift);
    }
  }
  std::pair<int32_t, int32_t> caret() { return {cursor().ROW(), cursor().Col()}; }

  Ref<CEditFakeSurface> surface;
  Ref<cls_CEdit> edit;
};

TEST_F(CEditEditing, RootMadeByNameLinksItsPartsWithoutOwningItself) {
  ObjectRef made = ClassRegistry::instance().create("ZRV_Stavik.cls_CEdit");
  auto root = std::dynamic_pointer_cast<cls_CEdit>(made);
  ASSERT_TRUE(root);
  for (const char* part : {"TEXT", "CURSOR", "RENDER"}) {
    ObjectRef p = dispatch::get(made, part).toObject();
    ASSERT_TRUE(p) << part;
    EXPECT_TRUE(same(dispatch::get(p, "PARENT").toObject(), made)) << part;
  }
  EXPECT_EQ(root->STYLES()->count(), 1);
  EXPECT_TRUE(root->FORMATS()->EXISTS(Variant("DEFAULT")));
  // A part assigned later gets no PARENT from the root.
  auto other = make<cls_CEditText>();
  root->setTEXT(other);
  EXPECT_FALSE(other->PARENT());
  // The parts' back links do not keep the root alive.
  auto text = root->CURSOR();
  std::weak_ptr<cls_CEdit> watch = root;
  made.reset();
  root.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(text->PARENT());
  for (const char* name : {"cls_CEditPosition", "cls_CEditText", "cls_CEditCursor", "cls_CEditRender"})
    EXPECT_TRUE(ClassRegistry::instance().create(std::string("ZRV_Stavik.") + name)) << name;
}

TEST_F(CEditEditing, ContentReadsBackWhatWasWritten) {
  struct Case {
    std::string written;
    std::vector<std::string> rows;
    std::string read;
  };
  const Case cases[] = {
      {"", {""}, ""},
      {"a\r\nb\r\n", {"a", "b", ""}, "a\r\nb\r\n"},
      {"a\nb", {"a", "b"}, "a\r\nb"},
      {"a\rb\r", {"a", "b", ""}, "a\r\nb\r\n"},
      {"  a  \r\n  b  ", {"  a  ", "  b  "}, "  a  \r\n  b  "},
      {"\t\r\n\r\n\n", {"\t", "", "", ""}, "\t\r\n\r\n\r\n"},
      {"x\n\ry", {"x", "", "y"}, "x\r\n\r\ny"},
  };
  for (const auto& c : cases) {
    edit->TEXT()->CHANGED = false;
    edit->TEXT()->letCONTENT(c.written);
    EXPECT_EQ(rows(), c.rows) << c.written;
    EXPECT_EQ(edit->TEXT()->CONTENT(), c.read);
    EXPECT_TRUE(edit->TEXT()->CHANGED);
    for (int32_t r = 1; r <= edit->TEXT()->count(); ++r)
      EXPECT_EQ(edit->TEXT()->LENGTH(r), static_cast<int32_t>(c.rows[static_cast<size_t>(r - 1)].size()));
    EXPECT_EQ(caret(), std::make_pair(1, 0));
  }
}

TEST_F(CEditEditing, RowStoreOperations) {
  auto& t = *edit->TEXT();
  // INSERT over rows: the place ends at column 0 of the last row made.
  load({"abcd"});
  auto p = place(1, 2);
  t.INSERT(p, "x\r\ny");
  EXPECT_EQ(rows(), (std::vector<std::string>{"abx", "ycd"}));
  EXPECT_EQ(std::make_pair(p->ROW, p->Col), std::make_pair(2, 0));
  EXPECT_EQ(t.LENGTH(1), 3);
  EXPECT_EQ(t.LENGTH(2), 3);
  // Beyond the last row the store grows first; beyond the row's end the text is appended.
  p = place(4, 9);
  t.INSERT(p, "zz");
  EXPECT_EQ(rows(), (std::vector<std::string>{"abx", "ycd", "", "zz"}));
  EXPECT_EQ(p->Col, 11);
  // A row below 1 is raised to 1, a negative column to 0.
  p = place(-3, -2);
  t.INSERT(p, "<");
  EXPECT_EQ(t.TEXT(1), "<abx");
  EXPECT_EQ(std::make_pair(p->ROW, p->Col), std::make_pair(1, 1));

  // DELETE: equal places change no text but mark the change; the end moves one right.
  load({"one", "two", "three"});
  t.CHANGED = false;
  auto a = place(2, 1), b = place(2, 1);
  t.DELETE(a, b);
  EXPECT_EQ(rows(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(t.CHANGED);
  EXPECT_EQ(std::make_pair(b->ROW, b->Col), std::make_pair(2, 2));
  // From the end of row 2 to the start of row 3 joins them; reversed places delete the same.
  a = place(3, 0), b = place(2, 3);
  t.DELETE(a, b);
  EXPECT_EQ(rows(), (std::vector<std::string>{"one", "twothree"}));
  EXPECT_EQ(std::make_pair(a->ROW, a->Col), std::make_pair(2, 3));
  // Places outside the text are clamped first.
  a = place(0, -5), b = place(99, 99);
  t.DELETE(a, b);
  EXPECT_EQ(rows(), (std::vector<std::string>{""}));

  // PART over three rows.
  load({"abcd", "ef", "gh"});
  EXPECT_EQ(t.PART(place(1, 2), place(3, 1)), "cd\r\nef\r\ng");
  EXPECT_EQ(t.PART(place(1, 3), place(1, 1)), "bc");

  // BREAK at the start, at the end, and clamped from beyond the text.
  load({"ab"});
  p = place(1, 0);
  t.BREAK(p);
  EXPECT_EQ(rows(), (std::vector<std::string>{"", "ab"}));
  EXPECT_EQ(std::make_pair(p->ROW, p->Col), std::make_pair(2, 0));
  p = place(2, 2);
  t.BREAK(p);
  EXPECT_EQ(rows(), (std::vector<std::string>{"", "ab", ""}));
  p = place(50, 50);
  t.BREAK(p);
  EXPECT_EQ(rows(), (std::vector<std::string>{"", "ab", "", ""}));

  // RESIZE keeps at least one row.
  EXPECT_EQ(cedit_test::errorOf([&] { t.RESIZE(0); }), err::InvalidCall);
  EXPECT_EQ(t.count(), 4);
  t.RESIZE(2);
  EXPECT_EQ(t.count(), 2);
}

TEST_F(CEditEditing, IndentShiftsWholeRows) {
  struct Case {
    bool realTabs;
    int32_t direction;
    std::vector<std::string> before, after;
    int32_t toRow, toCol;
  };
  const Case cases[] = {
      {true, -1, {"\tx", "    y", "  z", "w"}, {"x", "y", "  z", "w"}, 4, 1},
      {true, 1, {"a", "b", "c", "d", "e"}, {"\ta", "\tb", "\tc", "\td", "e"}, 5, 0},
      {false, 1, {"a", "b"}, {"    a", "    b"}, 2, 1},
      {false, -2, {"          a", "\tb"}, {"  a", "\tb"}, 2, 1},
  };
  for (const auto& c : cases) {
    edit->STYLES()->REALTABS = c.realTabs;
    load(c.before);
    auto from = place(1, 0), to = place(c.toRow, c.toCol);
    edit->TEXT()->INDENT(to, from, c.direction);
    EXPECT_EQ(rows(), c.after) << c.before[0];
    EXPECT_EQ(std::make_pair(to->ROW, to->Col), std::make_pair(c.toRow, c.toCol));
  }
}

TEST_F(CEditEditing, KeySequences) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    int32_t row, col;
    const char* keys;
    std::vector<std::string> after;
    int32_t endRow, endCol;
    std::string selection;
  };
  const std::vector<std::string> ten = {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10"};
  const Case cases[] = {
      {"up into a shorter row", {"abcd", "0123456789ab"}, 2, 10, "U", {"abcd", "0123456789ab"}, 1, 0, ""},
      {"left at the start", {"ab", "cd"}, 1, 0, "L", {"ab", "cd"}, 1, 0, ""},
      {"right at the end", {"ab", "cd"}, 2, 2, "R", {"ab", "cd"}, 2, 2, ""},
      {"right over a row end", {"ab", "cd"}, 1, 2, "R", {"ab", "cd"}, 2, 0, ""},
      {"left over a row start", {"ab", "cd"}, 2, 0, "L", {"ab", "cd"}, 1, 2, ""},
      {"page down at the end", ten, 8, 0, "PgDn", ten, 10, 3, ""},
      {"page up at the start", ten, 3, 1, "PgUp", ten, 1, 0, ""},
      {"word right from 0", {"foo bar"}, 1, 0, "^R", {"foo bar"}, 1, 4, ""},
      {"word left from 7", {"foo bar"}, 1, 7, "^L", {"foo bar"}, 1, 4, ""},
      {"word right from 3", {"foo bar"}, 1, 3, "^R", {"foo bar"}, 1, 7, ""},
      {"word left over two blanks", {"foo  bar"}, 1, 8, "^L", {"foo  bar"}, 1, 4, ""},
      {"home alternates", {"    abc"}, 1, 7, "Home", {"    abc"}, 1, 4, ""},
      {"home twice", {"    abc"}, 1, 7, "Home Home", {"    abc"}, 1, 0, ""},
      {"home thrice", {"    abc"}, 1, 7, "Home Home Home", {"    abc"}, 1, 4, ""},
      {"ctrl home and end", {"ab", "cde"}, 1, 1, "^End", {"ab", "cde"}, 2, 3, ""},
      {"backspace joins rows", {"ab", "cd"}, 2, 0, "BS", {"abcd"}, 1, 2, ""},
      {"ctrl backspace deletes a word", {"foo bar"}, 1, 7, "^BS", {"foo "}, 1, 4, ""},
      {"delete at a row end joins", {"ab", "cd"}, 1, 2, "Del", {"abcd"}, 1, 2, ""},
      {"a letter replaces the selection", {"hello world"}, 1, 0, "+R +R +R 'X", {"Xlo world"}, 1, 1, ""},
      {"a space keeps the selection text", {"hello"}, 1, 0, "+R +R ' ", {"he llo"}, 1, 3, ""},
      {"enter keeps the selection text", {"hello"}, 1, 0, "+R +R Enter", {"he", "llo"}, 2, 0, ""},
      {"tab replaces a selection in one row", {"hello"}, 1, 0, "+R +R Tab", {"\tllo"}, 1, 1, ""},
      {"tab shifts selected rows", {"a", "b", "c"}, 1, 0, "+D +D Tab", {"\ta", "\tb", "c"}, 3, 0, "\ta\r\n\tb\r\n"},
      {"shift tab shifts back", {"\ta", "\tb", "c"}, 1, 0, "+D +D +Tab", {"a", "b", "c"}, 3, 0, "a\r\nb\r\n"},
      {"shift tab without rows inserts", {"ab"}, 1, 1, "+Tab", {"a\tb"}, 1, 2, ""},
      {"a shifted move extends from the anchor", {"abcdef"}, 1, 1, "+R +R R +R", {"abcdef"}, 1, 5, "e"},
      {"cut", {"abc", "def"}, 1, 1, "+D ^X", {"aef"}, 1, 1, ""},
  };
  for (const auto& c : cases) {
    load(c.before);
    cursor().SETPOS(c.row, c.col);
    keys(c.keys);
    EXPECT_EQ(rows(), c.after) << c.what;
    EXPECT_EQ(caret(), std::make_pair(c.endRow, c.endCol)) << c.what;
    EXPECT_EQ(cursor().SELECTION(), c.selection) << c.what;
  }
}

TEST_F(CEditEditing, ClipboardCopyCutPaste) {
  auto clip = forms::Clipboard::instance();
  load({"hello", "world"});
  clip->SetText("old");
  cursor().KeyDown(67, 2);  // Ctrl+C without a selection empties the clipboard
  EXPECT_EQ(clip->GetText(), "");
  // The caret before the mark: copying leaves the caret at the later end.
  cursor().SETPOS(1, 4);
  keys("+L +L ^C");
  EXPECT_EQ(clip->GetText(), "ll");
  EXPECT_EQ(caret(), std::make_pair(1, 4));
  EXPECT_EQ(cursor().MARK()->Col, 2);
  // Ctrl+Insert copies, Shift+Insert pastes over rows.
  cursor().MARKOFF();
  clip->SetText("A\r\nB");
  cursor().SETPOS(2, 0);
  cursor().KeyDown(45, 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"hello", "A", "Bworld"}));
  EXPECT_EQ(caret(), std::make_pair(3, 0));
  // Ctrl+V of a host text: its line feed became CR LF at the clipboard, so it splits the row.
  clip->SetText("x\ny");
  cursor().KeyDown(86, 2);
  EXPECT_EQ(rows(), (std::vector<std::string>{"hello", "A", "x", "yBworld"}));
  // The row store itself drops a line feed that reaches it.
  auto p = place(1, 5);
  edit->TEXT()->INSERT(p, "!\n?");
  EXPECT_EQ(edit->TEXT()->TEXT(1), "hello!?");
}

TEST_F(CEditEditing, PointerPlacesSelectsAndDoubleClicksWords) {
  load({"foo bar", "", "alpha beta"});
  const int32_t lh = edit->RENDER()->LINEHEIGHT;
  ASSERT_EQ(lh, 12);  // 1.2 x the fake surface's 10
  auto yOf = [&](int32_t row) { return (row - 1) * lh + lh / 2; };
  // A press before any move places the pointer itself: right of row 3's end.
  cursor().POINTERDOWN(1, 0, 1000, yOf(3));
  EXPECT_EQ(caret(), std::make_pair(3, 10));
  // A drag from column 0 of row 1 to column 3 of row 3 selects across rows.
  cursor().POINTERUP(1, 0, 0, 0);
  cursor().POINTERMOVE(0, 0, 0, yOf(1));
  cursor().POINTERDOWN(1, 0, 0, yOf(1));
  cursor().POINTERMOVE(1, 0, 3 * 8, yOf(3));
  EXPECT_EQ(cursor().SELECTION(), "foo bar\r\n\r\nalp");
  cursor().POINTERUP(1, 0, 0, 0);

  struct Case {
    int32_t row, col;
    int32_t markCol, caretCol;
    std::string selected;
  };
  const Case cases[] = {
      {1, 2, 0, 3, "foo"},   // the first word from column 0
      {1, 6, 4, 7, "bar"},   // the last word to the row's end
      {2, 0, 0, 0, ""},      // an empty row: an empty selection at 0
      {1, 4, 4, 3, " "},     // just right of a blank: that blank
  };
  // Characters are 8 units wide: x = 8 x column + 1 lies over that column.
  for (const auto& c : cases) {
    cursor().POINTERMOVE(0, 0, c.col * 8 + 1, yOf(c.row));
    ASSERT_EQ(cursor().POINTER()->Col, c.col);
    cursor().POINTERDBLCLICK();
    EXPECT_EQ(cursor().MARK()->Col, c.markCol) << c.col;
    EXPECT_EQ(cursor().Col(), c.caretCol) << c.col;
    EXPECT_TRUE(cursor().POINTERWORDMODE);
    EXPECT_EQ(cursor().SELECTION(), c.selected) << c.col;
    cursor().POINTERUP(1, 0, 0, 0);
    EXPECT_FALSE(cursor().POINTERWORDMODE);
  }
  // Dragging after a double click extends by whole words.
  cursor().POINTERMOVE(0, 0, 9, yOf(3));
  cursor().POINTERDBLCLICK();
  cursor().POINTERMOVE(1, 0, 7 * 8, yOf(3));
  EXPECT_EQ(cursor().SELECTION(), "alpha beta");
}

TEST_F(CEditEditing, ResetBringsBackANewCursor) {
  load({"abc", "def"});
  keys("D +R");
  cursor().POINTERDBLCLICK();
  cursor().RESET();
  EXPECT_EQ(caret(), std::make_pair(1, 0));
  EXPECT_FALSE(cursor().MARK()->VISIBLE);
  EXPECT_FALSE(cursor().POINTERWORDMODE);
  EXPECT_EQ(cursor().POINTER()->ROW, 0);
  // While printing (any mode but the screen) the cursor keeps still.
  cursor().SETPOS(2, 2);
  edit->RENDER()->RENDERMODE = ID_CEditRender_PlainText;
  cursor().RESET();
  EXPECT_EQ(caret(), std::make_pair(2, 2));
}

// Random edits through every path keep the row store whole: at least one row, every LENGTH
// right, no CR or LF inside a row; and its text reads back as written.
TEST_F(CEditEditing, RandomEditsKeepTheRowStoreWhole) {
  std::mt19937 rng(4711);
  auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<unsigned>(n)); };
  const char alphabet[] = "ab \t_(*/\r\n\"";
  auto randomText = [&] {
    std::string s;
    for (int i = pick(6); i > 0; --i) s.push_back(alphabet[pick(sizeof alphabet - 1)]);
    return s;
  };
  cedit_lang::useC(*edit);
  auto& t = *edit->TEXT();
  const int32_t keyCodes[] = {8, 9, 13, 16, 33, 34, 35, 36, 37, 38, 39, 40, 46, 88};
  for (int step = 0; step < 2000; ++step) {
    const int32_t r = pick(t.count() + 2) - 1, c = pick(12) - 2;
    switch (pick(9)) {
      case 0:
        t.INSERT(place(r, c), randomText());
        break;
      case 1:
        t.DELETE(place(r, c), place(pick(t.count() + 2), pick(10)));
        break;
      case 2:
        t.BREAK(place(r, c));
        break;
      case 3:
        t.INDENT(place(r, c), place(pick(t.count() + 1), pick(4)), pick(5) - 2);
        break;
      case 4:
        cursor().KeyPress(static_cast<unsigned char>(alphabet[pick(sizeof alphabet - 1)]));
        break;
      case 5:
      case 6:
        cursor().KeyDown(keyCodes[pick(std::size(keyCodes))], pick(4));
        break;
      case 7:
        cursor().POINTER()->ROW = std::max(1, r);
        cursor().POINTER()->Col = std::max(0, c);
        cursor().POINTERDBLCLICK();
        break;
      default:
        if (pick(20) == 0) t.letCONTENT(randomText() + "\r\n" + randomText());
        break;
    }
    ASSERT_GE(t.count(), 1) << step;
    for (int32_t row = 1; row <= t.count(); ++row) {
      const std::string text = t.TEXT(row);
      ASSERT_EQ(t.LENGTH(row), static_cast<int32_t>(text.size())) << step;
      ASSERT_EQ(text.find_first_of("\r\n"), std::string::npos) << step << " row " << row;
    }
  }
  const std::string all = t.CONTENT();
  t.letCONTENT(all);
  EXPECT_EQ(t.CONTENT(), all);
}

// The caret and the selection lie over the text with the exclusive-or pen: taken off, the
// pixels are as they were.
class CEditPixels : public ::testing::Test {
 protected:
  void TearDown() override {
    edit.reset();
    host.reset();
    forms::resetFormsForTests();
  }
  std::vector<uint32_t> pixels() {
    const draw::Surface* s = host->picCode().drawSurface().imagePixels();
    std::vector<uint32_t> out;
    if (!s) return out;
    for (int y = 0; y < 160 && y < s->height(); ++y)
      for (int x = 0; x < 420 && x < s->width(); ++x) out.push_back(s->row(y)[x] & 0xFFFFFFu);
    return out;
  }
  Ref<frmCEditHost> host;
  Ref<cls_CEdit> edit;
};

TEST_F(CEditPixels, CaretAndSelectionLeaveThePixelsAsTheyWere) {
  host = make<frmCEditHost>();
  auto& box = host->picCode();
  box.letAutoRedraw(true);
  box.setBackColor(0);
  edit = make<cls_CEdit>();
  edit->setDEVICE(box.self());
  cedit_lang::useC(*edit);
  edit->TEXT()->letCONTENT("int main(void) {\r\n\treturn 0;\r\n}");
  auto& cur = *edit->CURSOR();
  ASSERT_TRUE(cur.POSITION()->VISIBLE);
  cur.HIDE();
  const auto clean = pixels();
  cur.HIDE();  // hiding a hidden caret changes nothing
  EXPECT_EQ(pixels(), clean);
  cur.SHOW();
  const auto shown = pixels();
  EXPECT_NE(shown, clean);
  cur.SHOW();  // nor does showing a shown one
  EXPECT_EQ(pixels(), shown);
  cur.FLIP();
  EXPECT_EQ(pixels(), clean);
  // A selection over two rows.
  cur.FLIP();
  cur.KeyDown(16, 1);
  cur.KeyDown(40, 1);
  cur.KeyDown(39, 1);
  EXPECT_EQ(cur.SELECTION(), "int main(void) {\r\n\t");
  EXPECT_NE(pixels(), clean);
  cur.FLIP();  // a selection does not blink
  EXPECT_TRUE(cur.POSITION()->VISIBLE);
  cur.HIDE();
  EXPECT_EQ(pixels(), clean);
}

}  // namespace
}  // namespace zrv::stavik
