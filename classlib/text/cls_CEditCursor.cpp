/*
 * Keeps the caret, the mark and the pointer place of the code editor and turns keys and pointer
 * events into moves, selections and edits. A place is a row and column set here, plus pixel values
 * that the renderer fills in while it draws the row. So a move runs in a fixed order: HIDE at the
 * old pixels, change row and column, drawRow to have the new pixels worked out, then SHOW. While
 * the mark is VISIBLE, the text between mark and caret is the selection, and DRAW paints a block
 * instead of a line. Text changes go through the editor's text object.
 */
#include <cmath>

#include "classlib/Library.h"
#include "classlib/text/cls_CEdit.h"
#include "platform/Dispatch.h"
#include "platform/forms/Clipboard.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CEditCursor, kLibrary, ClassKind::Creatable, "") {
  using C = cls_CEditCursor;
  c.propSet("POSITION", &C::POSITION, &C::setPOSITION);
  c.propSet("MARK", &C::MARK, &C::setMARK);
  c.propSet("POINTER", &C::POINTER, &C::setPOINTER);
  c.field("POINTERWORDMODE", &C::POINTERWORDMODE);
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.prop("Col", &C::Col, &C::letCol);
  c.prop("ROW", &C::ROW, &C::letROW);
  c.method("FLIP", &C::FLIP);
  c.method("HIDE", &C::HIDE);
  c.method("SHOW", &C::SHOW);
  c.method("MARKON", &C::MARKON);
  c.method("MARKOFF", &C::MARKOFF);
  c.method("MOVEHOME", &C::MOVEHOME);
  c.method("MOVEEND", &C::MOVEEND);
  c.method("MOVEFIRST", &C::MOVEFIRST);
  c.method("MOVELAST", &C::MOVELAST);
  c.method("MOVE", &C::MOVE, {"pRowRel", "pColRel", opt("pWordWise", false)});
  c.method("SETPOS", &C::SETPOS, {"pRow", "pCol"});
  c.method("DELETE", &C::DELETE, {"pRow", "pCol", opt("pWordWise", false)});
  c.method("DELETEMARK", &C::DELETEMARK);
  c.method("SELECTION", &C::SELECTION);
  c.method("POINTERDOWN", &C::POINTERDOWN, {"pButton", "pShift", "pX", "pY"});
  c.method("POINTERMOVE", &C::POINTERMOVE, {"pButton", "pShift", "pX", "pY"});
  c.method("POINTERUP", &C::POINTERUP, {"pButton", "pShift", "pX", "pY"});
  c.method("POINTERDBLCLICK", &C::POINTERDBLCLICK);
  c.method("KeyDown", &C::KeyDown, {"KeyCode", "Shift"});
  c.method("KeyPress", &C::KeyPress, {"KeyAscii"});
  c.method("KeyUp", &C::KeyUp, {"KeyCode", "Shift"});
  c.method("RESET", &C::RESET);
  c.method("DRAW", &C::DRAW);
}

// Tests plain ASCII ranges, so it does not depend on the locale and a byte above 127 is no word
// character. The renderer splits its tokens with the same test, which keeps word steps and
// coloured tokens in agreement.
bool cedit_isWordChar(unsigned char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

namespace {

// The root's parts as the cursor needs them; any may be Nothing for a cursor on its own.
struct CursorNeighbours {
  Ref<cls_CEdit> root;
  Ref<cls_CEditText> text;
  Ref<cls_CEditRender> render;
  explicit CursorNeighbours(const cls_CEditCursor& c) : root(c.PARENT()) {
    if (root) {
      text = root->TEXT();
      render = root->RENDER();
    }
  }
  // Without a renderer the mode counts as screen, so a cursor on its own still runs through SHOW,
  // FLIP and RESET.
  int32_t mode() const { return render ? render->RENDERMODE : ID_CEditRender_Screen; }
};

// Character c (from 1) of a row is a word character.
bool ceditWordAt(const std::string& row, int32_t c) {
  return c >= 1 && static_cast<size_t>(c) <= row.size() && cedit_isWordChar(static_cast<unsigned char>(row[static_cast<size_t>(c - 1)]));
}

constexpr int32_t kCaretColour = 0xFFFFFF;

}  // namespace

// The start is row 1, column 0: rows count from 1, while a column is the number of characters to
// the left of the caret.
cls_CEditCursor::cls_CEditCursor() {
  POSITION()->ROW = 1;
  POSITION()->Col = 0;
}

Ref<cls_CEditPosition> cls_CEditCursor::POSITION() {
  if (!position_) position_ = make<cls_CEditPosition>();
  return position_;
}
Ref<cls_CEditPosition> cls_CEditCursor::MARK() {
  if (!mark_) mark_ = make<cls_CEditPosition>();
  return mark_;
}
Ref<cls_CEditPosition> cls_CEditCursor::POINTER() {
  if (!pointer_) pointer_ = make<cls_CEditPosition>();
  return pointer_;
}

// Besides repainting, this is how a place gets its pixels: the renderer's ROW sets x, y and POSSET
// for a caret or mark on the row, and scrolls when the caret's row is out of view.
void cls_CEditCursor::drawRow(int32_t row) {
  CursorNeighbours n(*this);
  if (n.render) n.render->ROW(row, false, false);
}

// Showing and hiding are the same drawing done twice, the second pass undoing the first. That
// holds only while the pixels and the mark's VISIBLE flag are the same both times, so both must
// stay untouched between SHOW and HIDE. Afterwards DrawMode is set to 13 for ordinary drawing, not
// to the value it had before.
void cls_CEditCursor::xorDraw() {
  CursorNeighbours n(*this);
  ObjectRef dev = n.root ? n.root->DEVICE() : nullptr;
  if (!dev) return;
  dispatch::let(dev, "DrawMode", Variant(int16_t{7}));
  DRAW();
  dispatch::let(dev, "DrawMode", Variant(int16_t{13}));
}

void cls_CEditCursor::SHOW() {
  CursorNeighbours n(*this);
  if (n.mode() != ID_CEditRender_Screen || POSITION()->VISIBLE) return;
  // A mark without pixels is placed by drawing its row first, since DRAW needs both ends of the
  // block.
  if (MARK()->VISIBLE && !MARK()->POSSET) drawRow(MARK()->ROW);
  if (POSITION()->POSSET) {
    POSITION()->VISIBLE = true;
    xorDraw();
  }
}

void cls_CEditCursor::HIDE() {
  if (!POSITION()->VISIBLE) return;
  // With an end that has no pixels yet there is nothing that could be drawn over, so VISIBLE stays
  // as it is.
  if (POSITION()->POSSET && (MARK()->POSSET || !MARK()->VISIBLE)) {
    POSITION()->VISIBLE = false;
    xorDraw();
  }
}

// Meant to be called repeatedly: a bare caret goes on and off in turn, while a visible selection
// stays on because the hiding branch is skipped.
void cls_CEditCursor::FLIP() {
  CursorNeighbours n(*this);
  if (n.mode() != ID_CEditRender_Screen) return;
  if (!POSITION()->VISIBLE)
    SHOW();
  else if (!MARK()->VISIBLE)
    HIDE();
}

// Draws a line at the caret, or up to three boxes for a selection. With a line height of 15, a
// width of 300, and ends at (40, 30) and (20, 75), the boxes are 40 to 300 at heights 30 to 44,
// the full width at 45 to 74, and 0 to 20 at 75 to 90.
void cls_CEditCursor::DRAW() {
  CursorNeighbours n(*this);
  ObjectRef dev = n.root ? n.root->DEVICE() : nullptr;
  if (!dev) return;
  const int32_t lh = n.render ? n.render->LINEHEIGHT : 0;
  auto box = [&](double x1, double y1, double x2, double y2) {
    dispatch::invoke(dev, "Line", x1, y1, x2, y2, kCaretColour, std::string("BF"));
  };
  auto pos = POSITION();
  auto mark = MARK();
  if (!mark->VISIBLE) {
    dispatch::invoke(dev, "Line", double(pos->x), double(pos->y), double(pos->x), double(pos->y + lh), kCaretColour);
    return;
  }
  const double sw = dispatch::get(dev, "ScaleWidth").toDouble();
  const double sh = dispatch::get(dev, "ScaleHeight").toDouble();
  // Ordered by pixels, not by row and column, because the block is painted from what the renderer
  // placed.
  const bool markFirst = mark->y < pos->y || (mark->y == pos->y && mark->x < pos->x);
  const auto& first = markFirst ? mark : pos;
  const auto& second = markFirst ? pos : mark;
  double x1 = first->x, y1 = first->y, x2 = second->x, y2 = second->y;
  if (y2 + lh < 0 || y1 >= sh) return;
  // A selection that begins above the surface is painted from the top left corner; one that ends
  // below it is cut at the bottom and runs to the full width.
  if (y1 < 0) y1 = x1 = 0;
  if (y2 > sh) {
    y2 = sh;
    x2 = sw;
  }
  if (y1 >= y2) {
    box(x1, y1, x2, y2 + lh);
    return;
  }
  // This box and the next stop one unit before the following one starts. Overlapping boxes would
  // invert the shared line twice and leave it unmarked.
  box(x1, y1, sw, y1 + lh - 1);
  if (y1 + lh < y2) box(0, y1 + lh, sw, y2 - 1);
  box(0, y2, x2, y2 + lh);
}

void cls_CEditCursor::MARKON() {
  if (MARK()->VISIBLE) return;
  MARK()->ROW = POSITION()->ROW;
  MARK()->Col = POSITION()->Col;
  // HIDE must come before VISIBLE is set: the caret on the surface was drawn as a line and has to
  // be removed as a line, not as a block.
  HIDE();
  MARK()->VISIBLE = true;
  MARK()->POSSET = false;
  SHOW();
}

void cls_CEditCursor::MARKOFF() {
  // The mark is still VISIBLE here, so the block is removed in the shape in which it was painted;
  // after that SHOW draws the bare caret.
  HIDE();
  MARK()->VISIBLE = false;
  MARK()->POSSET = false;
  SHOW();
}

std::string cls_CEditCursor::SELECTION() {
  CursorNeighbours n(*this);
  if (!selectionExists() || !n.text) return {};
  return n.text->PART(MARK(), POSITION());
}

void cls_CEditCursor::DELETEMARK() {
  CursorNeighbours n(*this);
  if (!selectionExists() || !n.text) return;
  auto mark = MARK();
  auto pos = POSITION();
  // The earlier end is worked out by row, then column, and kept as plain numbers before the text
  // changes. The caret is put there afterwards, whichever way the selection was made.
  const bool markFirst = mark->ROW < pos->ROW || (mark->ROW == pos->ROW && mark->Col < pos->Col);
  const int32_t row = markFirst ? mark->ROW : pos->ROW;
  const int32_t col = markFirst ? mark->Col : pos->Col;
  n.text->DELETE(mark, pos);
  MARKOFF();
  SETPOS(row, col);
}

// Sets row and column without a range check, without a redraw and without new pixels. A caller
// that wants the caret seen there has to draw the row and call SHOW.
void cls_CEditCursor::SETPOS(int32_t pRow, int32_t pCol) {
  POSITION()->ROW = pRow;
  POSITION()->Col = pCol;
}

void cls_CEditCursor::MOVEFIRST() {
  HIDE();
  POSITION()->Col = 0;
  POSITION()->ROW = 1;
  drawRow(POSITION()->ROW);
  SHOW();
}

void cls_CEditCursor::MOVELAST() {
  CursorNeighbours n(*this);
  HIDE();
  if (n.text) {
    POSITION()->ROW = n.text->count();
    POSITION()->Col = n.text->LENGTH(POSITION()->ROW);
  }
  drawRow(POSITION()->ROW);
  SHOW();
}

void cls_CEditCursor::MOVEEND() {
  CursorNeighbours n(*this);
  HIDE();
  if (n.text) POSITION()->Col = n.text->LENGTH(POSITION()->ROW);
  drawRow(POSITION()->ROW);
  SHOW();
}

// Switches between the first character that is no blank and column 0. In a row with four leading
// spaces, column 7 goes to 4, 4 goes to 0 and 0 goes to 4. In a row of blanks the first stop is
// the row's end.
void cls_CEditCursor::MOVEHOME() {
  CursorNeighbours n(*this);
  HIDE();
  const std::string row = n.text ? n.text->TEXT(POSITION()->ROW) : std::string();
  const size_t first = row.find_first_not_of(" \t");
  const int32_t t = first == std::string::npos ? static_cast<int32_t>(row.size()) : static_cast<int32_t>(first);
  POSITION()->Col = POSITION()->Col == t ? 0 : t;
  drawRow(POSITION()->ROW);
  SHOW();
}

// Takes one step, or with pWordWise repeats the step until a word begins. Rows are limited before
// columns, so that the column is measured against a row that exists.
void cls_CEditCursor::MOVE(int32_t pRowRel, int32_t pColRel, bool pWordWise) {
  CursorNeighbours n(*this);
  HIDE();
  auto p = POSITION();
  if (n.text) {
    const auto& t = *n.text;
    bool w = true;
    for (;;) {
      p->ROW += pRowRel;
      if (p->ROW < 1) {
        p->ROW = 1;
        p->Col = 0;
      }
      if (p->ROW > t.count()) {
        p->ROW = t.count();
        p->Col = t.LENGTH(p->ROW);
      }
      p->Col += pColRel;
      // A step left of column 0 goes to the end of the row above, so row 3, column 0 becomes the
      // end of row 2. At row 1 it stays at the start of the text.
      if (p->Col < 0) {
        if (pColRel != 0) p->ROW -= 1;
        if (p->ROW > 0) {
          p->Col = t.LENGTH(p->ROW);
        } else {
          p->ROW = 1;
          p->Col = 0;
        }
      }
      // A sideways step past the end goes to column 0 of the next row, or stays at the end of the
      // last one. A vertical step onto a shorter row keeps that row and takes column 0.
      if (p->Col > t.LENGTH(p->ROW)) {
        if (pColRel != 0) p->ROW += 1;
        if (p->ROW > t.count()) {
          p->ROW = t.count();
          p->Col = t.LENGTH(p->ROW);
        } else {
          p->Col = 0;
        }
      }
      if (!pWordWise) break;
      // k is the character the next step would cross. w stays true until a character outside a
      // word is met; the first word character after that ends the walk. In "foo  bar", steps to
      // the right from column 0 pass "foo" and both spaces and stop at column 5, before "bar".
      const int32_t k = p->Col + pColRel;
      if (k < 1) {
        p->Col = 0;
        break;
      }
      if (k > t.LENGTH(p->ROW)) {
        p->Col = t.LENGTH(p->ROW);
        break;
      }
      const bool word = ceditWordAt(t.rowAt(p->ROW)->TEXT, k);
      if (!w && word) break;
      if (w && !word) w = false;
      if ((p->ROW == 1 && p->Col == 0 && pColRel < 0) ||
          (p->ROW == t.count() && p->Col == t.LENGTH(p->ROW) && pColRel > 0))
        break;
      if (pRowRel == 0 && pColRel == 0) break;  // a step that moves nothing would never end
    }
  }
  drawRow(p->ROW);
  SHOW();
}

// A selection is deleted as a whole and the offsets are ignored. Otherwise MOVE finds the other
// end of the range, so deleting follows the same rules for row ends and words as moving the caret.
void cls_CEditCursor::DELETE(int32_t pRow, int32_t pCol, bool pWordWise) {
  CursorNeighbours n(*this);
  if (selectionExists()) {
    DELETEMARK();
    return;
  }
  auto from = make<cls_CEditPosition>();
  from->ROW = POSITION()->ROW;
  from->Col = POSITION()->Col;
  MOVE(pRow, pCol, pWordWise);
  if (n.text) n.text->DELETE(from, POSITION());
  SETPOS(from->ROW, from->Col);
}

void cls_CEditCursor::copyToClipboard() {
  auto clip = forms::Clipboard::instance();
  clip->Clear();
  clip->SetText(SELECTION());
}

void cls_CEditCursor::paste() {
  CursorNeighbours n(*this);
  if (n.text) n.text->INSERT(POSITION(), forms::Clipboard::instance()->GetText());
}

void cls_CEditCursor::KeyDown(int32_t KeyCode, int32_t Shift) {
  CursorNeighbours n(*this);
  const bool ctrl = (Shift & 2) != 0;
  const bool shift = (Shift & 1) != 0;
  switch (KeyCode) {
    case 8:
      DELETE(0, -1, ctrl);
      break;
    case 9: {
      if (!n.text) break;
      // A carriage return in the selection means that it spans rows, and then the rows are
      // indented, or outdented with shift. Otherwise a tab is inserted, or TABWIDTH spaces. The
      // max keeps a negative width from turning into a huge size.
      if (SELECTION().find('\r') != std::string::npos) {
        n.text->INDENT(POSITION(), MARK(), shift ? -1 : 1);
      } else {
        auto styles = n.root->STYLES();
        n.text->INSERT(POSITION(), styles->REALTABS ? std::string("\t")
                                                    : std::string(static_cast<size_t>(std::max(0, styles->TABWIDTH)), ' '));
      }
      break;
    }
    case 13:
      if (n.text) n.text->BREAK(POSITION());
      break;
    case 16:
      // The mark is set when the shift key itself goes down, so the moves that follow stretch the
      // selection from here.
      MARKON();
      break;
    case 33:
      // Moves one row less than a page, so one row stays in view: with 20 rows visible it goes up
      // 19.
      MOVE(1 - (n.render ? n.render->ROWSVISIBLE() : 1), 0);
      break;
    case 34:
      MOVE((n.render ? n.render->ROWSVISIBLE() : 1) - 1, 0);
      break;
    case 35:
      if (ctrl)
        MOVELAST();
      else
        MOVEEND();
      break;
    case 36:
      if (ctrl)
        MOVEFIRST();
      else
        MOVEHOME();
      break;
    case 37:
      MOVE(0, -1, ctrl);
      break;
    case 38:
      MOVE(-1, 0);
      break;
    case 39:
      MOVE(0, 1, ctrl);
      break;
    case 40:
      MOVE(1, 0);
      break;
    case 45:
      if (shift)
        paste();
      else if (ctrl)
        copyToClipboard();
      break;
    case 46:
      DELETE(0, 1, ctrl);
      break;
    case 67:
      if (ctrl) copyToClipboard();
      break;
    case 86:
      if (ctrl) paste();
      break;
    case 88:
      if (ctrl) {
        copyToClipboard();
        DELETEMARK();
      }
      break;
    default:
      break;
  }
  // Keys below 48 without shift end the selection. Code 9 is exempt so that indented rows stay
  // selected, and the clipboard letters 67, 86 and 88 lie above the limit.
  if (!shift && KeyCode < 48 && KeyCode != 9 && KeyCode != 16 && KeyCode != 17 && KeyCode != 18) MARKOFF();
}

void cls_CEditCursor::KeyPress(int32_t KeyAscii) {
  CursorNeighbours n(*this);
  // Characters below 32 are dropped, because KeyDown has already handled keys such as tab and
  // return; inserting them here would apply them twice.
  if (KeyAscii < 32 || !n.text) return;
  n.text->INSERT(POSITION(), std::string(1, static_cast<char>(KeyAscii & 0xFF)));
}

void cls_CEditCursor::KeyUp(int32_t, int32_t) {}

void cls_CEditCursor::POINTERDOWN(int32_t pButton, int32_t pShift, int32_t pX, int32_t pY) {
  if (MARK()->VISIBLE && pShift == 0) MARKOFF();
  if (pButton != 1) return;
  // A press before any pointer move finds no place computed yet: it places the pointer itself.
  if (POINTER()->ROW == 0) POINTERMOVE(0, pShift, pX, pY);
  SETPOS(POINTER()->ROW, POINTER()->Col);
}

// Finds the row from pY and lets the renderer find the column. With the button held it moves the
// caret there and so stretches the selection.
void cls_CEditCursor::POINTERMOVE(int32_t pButton, int32_t pShift, int32_t pX, int32_t pY) {
  CursorNeighbours n(*this);
  auto ptr = POINTER();
  ptr->x = pX;
  ptr->y = pY;
  const int32_t lh = n.render ? n.render->LINEHEIGHT : 0;
  if (n.text) {
    // Subtracting half a line makes rounding pick the line that pY lies in. With a height of 16,
    // pY 40 gives (40 - 8) / 16 = 2, and with top row 5 that is row 7.
    double r = lh > 0 ? (static_cast<double>(pY) - lh / 2.0) / lh : 0;
    int64_t row = static_cast<int64_t>(std::nearbyint(r)) + (n.render ? n.render->TOPROW() : 0);
    row = std::max<int64_t>(1, std::min<int64_t>(row, n.text->count()));
    ptr->ROW = static_cast<int32_t>(row);
  }
  // Drawing the row sets the pointer's column from its x. The last argument keeps this redraw from
  // scrolling sideways to the caret.
  if (n.render) n.render->ROW(ptr->ROW, false, true);
  if (!MARK()->VISIBLE) {
    if (pButton != 1) {
      SHOW();
      return;
    }
    if (pShift == 0) MARKON();
  }
  if (pButton == 1) {
    HIDE();
    auto pos = POSITION();
    pos->ROW = ptr->ROW;
    pos->Col = ptr->Col;
    if (POINTERWORDMODE && n.text) {
      const std::string row = n.text->TEXT(pos->ROW);
      auto mark = MARK();
      // In word mode the caret end is widened away from the mark. In "foo bar", pointer column 6
      // gives 4 when selecting backwards, and pointer column 2 gives 3 when selecting forwards.
      if (pos->ROW < mark->ROW || (pos->ROW == mark->ROW && pos->Col < mark->Col)) {
        int32_t c = ptr->Col;
        for (; c >= 1; --c)
          if (!ceditWordAt(row, c)) break;
        pos->Col = std::max(c, 0);
      } else {
        const int32_t len = static_cast<int32_t>(row.size());
        int32_t i = std::max(ptr->Col, 1);
        for (; i <= len; ++i)
          if (!ceditWordAt(row, i)) break;
        pos->Col = i <= len ? i - 1 : len;
      }
    }
    drawRow(pos->ROW);
  }
  SHOW();
}

void cls_CEditCursor::POINTERUP(int32_t, int32_t, int32_t, int32_t) { POINTERWORDMODE = false; }

// Selects the word around the pointer and turns on word mode, which lasts until POINTERUP, so
// dragging on extends the selection by whole words.
void cls_CEditCursor::POINTERDBLCLICK() {
  CursorNeighbours n(*this);
  MARKOFF();
  POINTERWORDMODE = true;
  auto ptr = POINTER();
  const std::string row = n.text ? n.text->TEXT(ptr->ROW) : std::string();
  int32_t c = ptr->Col;
  for (; c >= 1; --c)
    if (!ceditWordAt(row, c)) break;
  // MARKON copies the caret's place into the mark, so the word's start has to be written after it.
  MARKON();
  MARK()->Col = std::max(c, 0);
  MARK()->ROW = ptr->ROW;
  const int32_t len = static_cast<int32_t>(row.size());
  int32_t i = std::max(ptr->Col, 1);
  for (; i <= len; ++i)
    if (!ceditWordAt(row, i)) break;
  SETPOS(ptr->ROW, i <= len ? i - 1 : len);
  drawRow(ptr->ROW);
  SHOW();
}

// Brings the cursor back to its first state; the renderer calls it when a row exceeds its pass
// limit. The two drawing steps are guarded separately, so an Error in one still lets the other run
// and the places be replaced.
void cls_CEditCursor::RESET() {
  CursorNeighbours n(*this);
  if (n.mode() != ID_CEditRender_Screen) return;
  auto quietly = [](auto&& step) {
    try {
      step();
    } catch (const Error&) {
    }
  };
  quietly([&] { HIDE(); });
  quietly([&] { MARKOFF(); });
  position_ = make<cls_CEditPosition>();
  mark_ = make<cls_CEditPosition>();
  pointer_ = make<cls_CEditPosition>();
  POINTERWORDMODE = false;
  position_->ROW = 1;
  position_->Col = 0;
}

}  // namespace zrv::stavik
