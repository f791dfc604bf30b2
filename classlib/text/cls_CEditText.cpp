/*
 * Stores the editor's text as a list of rows and carries out the edits on it. Rows count from 1
 * and columns from 0, so row r lies at rows_[r - 1] and a column is the number of characters
 * before it. Edits take position objects and often change them in place to tell the caller where
 * the edit ended. A store with a root also has its renderer redraw after the larger edits, and
 * INSERT, BREAK and letCONTENT hide the cursor while the rows change; a store on its own just
 * changes its rows.
 */
#include <algorithm>
#include <cstring>

#include "classlib/Library.h"
#include "classlib/text/cls_CEdit.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CEditPosition, kLibrary, ClassKind::Creatable, "") {
  using C = cls_CEditPosition;
  c.field("x", &C::x);
  c.field("y", &C::y);
  c.field("Col", &C::Col);
  c.field("ROW", &C::ROW);
  c.field("VISIBLE", &C::VISIBLE);
  c.field("POSSET", &C::POSSET);
  c.method("COPY", &C::COPY, {"pOther"});
  c.method("CHECK", &C::CHECK, {"pText"});
}

void cls_CEditPosition::COPY(const Ref<cls_CEditPosition>& pOther) {
  if (!pOther) raise(err::ObjectNotSet);
  x = pOther->x;
  y = pOther->y;
  Col = pOther->Col;
  ROW = pOther->ROW;
  VISIBLE = pOther->VISIBLE;
  POSSET = pOther->POSSET;
}

// Moves the position to the nearest place in the text. The row is settled first because the
// column's limit depends on it: row 9, column 50 in a text of three rows whose last has 10
// characters becomes row 3, column 10.
void cls_CEditPosition::CHECK(const Ref<cls_CEditText>& pText) {
  if (!pText) raise(err::ObjectNotSet);
  if (ROW > pText->count()) ROW = pText->count();
  if (ROW <= 0) ROW = 1;
  if (Col < 0) Col = 0;
  if (Col > pText->LENGTH(ROW)) Col = pText->LENGTH(ROW);
}

ZRV_CLASS(cls_CEditText, kLibrary, ClassKind::Creatable, "") {
  using C = cls_CEditText;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.prop("CONTENT", &C::CONTENT, &C::letCONTENT);
  c.prop("TEXT", &C::TEXT, &C::letTEXT, {"pRow"});
  c.prop("LINEY", &C::LINEY, &C::letLINEY, {"pRow"});
  c.prop("LINEWIDTH", &C::LINEWIDTH, &C::letLINEWIDTH, {"pRow"});
  c.propSet("STYLE", &C::STYLE, &C::setSTYLE, {"pRow"});
  c.get("LENGTH", &C::LENGTH, {"pRow"});
  c.method("count", &C::count);
  c.method("RESIZE", &C::RESIZE, {"pMax"});
  c.method("INSERT", &C::INSERT, {"pPos", "pText"});
  c.method("DELETE", &C::DELETE, {"pFrom", "pTo"});
  c.method("BREAK", &C::BREAK, {"pPos"});
  c.method("PART", &C::PART, {"pFrom", "pTo"});
  c.method("order", &C::order, {"pStart", "pEnd"});
  c.method("INDENT", &C::INDENT, {"pFrom", "pTo", "pDirection"});
  // Set by edits of the text and by RESIZE; no method here clears it. Layout and style setters set
  // it only when they have to add rows.
  c.field("CHANGED", &C::CHANGED);
}

namespace {

// The parts a row-store change reaches through its root; all Nothing for a store on its own.
struct TextNeighbours {
  Ref<cls_CEditCursor> cursor;
  Ref<cls_CEditRender> render;
  explicit TextNeighbours(const cls_CEditText& t) {
    // CURSOR() and RENDER() make a missing part, so with a root both references are filled.
    if (auto root = t.PARENT()) {
      cursor = root->CURSOR();
      render = root->RENDER();
    }
  }
};

std::string ceditWithout(std::string_view s, char drop) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s)
    if (ch != drop) out.push_back(ch);
  return out;
}

void ceditNeedPos(const Ref<cls_CEditPosition>& p) {
  if (!p) raise(err::ObjectNotSet);
}

}  // namespace

// LENGTH is a stored copy of the text's size in bytes, so a row's text must be changed through
// here or the two drift apart.
void cls_CEditText::setRowText(typ_CEditRow& r, std::string text) {
  r.TEXT = std::move(text);
  r.LENGTH = static_cast<int32_t>(r.TEXT.size());
}

// Gives the row for writing and adds rows up to it if needed: row 8 of a text of five rows first
// makes rows 6 to 8. Rows below 1 give nullptr, which the setters ignore. The pointer holds only
// until rows_ is next resized or inserted into.
typ_CEditRow* cls_CEditText::writable(int32_t pRow) {
  if (pRow < 1) return nullptr;
  if (pRow > count()) RESIZE(pRow);
  return &rows_[static_cast<size_t>(pRow - 1)];
}

// Breaks go between rows only, so a single empty row gives an empty text and letCONTENT splits the
// result into the same rows again.
std::string cls_CEditText::CONTENT() const {
  size_t total = 0;
  for (const auto& r : rows_) total += r.TEXT.size() + 2;
  std::string out;
  out.reserve(total);
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += rows_[i].TEXT;
  }
  return out;
}

// Splits at CR LF, CR or LF alike: "a\r\nb\rc\n" gives the rows "a", "b", "c" and an empty one. An
// empty text still gives one empty row, so the store keeps at least one.
void cls_CEditText::letCONTENT(const std::string& pData) {
  TextNeighbours n(*this);
  if (n.cursor) {
    n.cursor->MARKOFF();
    n.cursor->HIDE();
  }
  std::vector<typ_CEditRow> fresh;
  // Only an estimate, since breaks made of a lone CR are not counted; the vector grows if there
  // are more.
  fresh.reserve(static_cast<size_t>(std::count(pData.begin(), pData.end(), '\n')) + 1);
  size_t start = 0;
  for (;;) {
    size_t cut = pData.find_first_of("\r\n", start);
    typ_CEditRow row;
    setRowText(row, pData.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    fresh.push_back(std::move(row));
    if (cut == std::string::npos) break;
    start = cut + 1;
    if (pData[cut] == '\r' && start < pData.size() && pData[start] == '\n') ++start;
  }
  rows_ = std::move(fresh);
  if (n.cursor) {
    // The old position may lie beyond the new text, so it is reset before the drawing and before
    // the cursor is shown again.
    n.cursor->POSITION()->ROW = 1;
    n.cursor->POSITION()->Col = 0;
  }
  if (n.render) n.render->ALL(false);
  if (n.cursor) n.cursor->SHOW();
  CHANGED = true;
}

std::string cls_CEditText::TEXT(int32_t pRow) const {
  const typ_CEditRow* r = rowAt(pRow);
  return r ? r->TEXT : std::string();
}

// Changes the stored row only: nothing is redrawn, and line breaks in the value are not split into
// rows.
void cls_CEditText::letTEXT(int32_t pRow, const std::string& pValue) {
  if (typ_CEditRow* r = writable(pRow)) {
    setRowText(*r, pValue);
    CHANGED = true;
  }
}

int32_t cls_CEditText::LINEY(int32_t pRow) const {
  const typ_CEditRow* r = rowAt(pRow);
  return r ? r->LINEY : 0;
}

void cls_CEditText::letLINEY(int32_t pRow, int32_t pValue) {
  if (typ_CEditRow* r = writable(pRow)) r->LINEY = pValue;
}

int32_t cls_CEditText::LINEWIDTH(int32_t pRow) const {
  const typ_CEditRow* r = rowAt(pRow);
  return r ? r->LINEWIDTH : 0;
}

void cls_CEditText::letLINEWIDTH(int32_t pRow, int32_t pValue) {
  if (typ_CEditRow* r = writable(pRow)) r->LINEWIDTH = pValue;
}

Ref<cls_CEditStyle> cls_CEditText::STYLE(int32_t pRow) const {
  const typ_CEditRow* r = rowAt(pRow);
  return r ? r->STYLE : nullptr;
}

void cls_CEditText::setSTYLE(int32_t pRow, const Ref<cls_CEditStyle>& pValue) {
  if (typ_CEditRow* r = writable(pRow)) r->STYLE = pValue;
}

int32_t cls_CEditText::LENGTH(int32_t pRow) const {
  const typ_CEditRow* r = rowAt(pRow);
  return r ? r->LENGTH : 0;
}

// Shrinking drops rows from the end together with their style and layout; growing adds empty ones.
void cls_CEditText::RESIZE(int32_t pMax) {
  if (pMax < 1) raise(err::InvalidCall, "RESIZE", "the row store keeps at least one row");
  rows_.resize(static_cast<size_t>(pMax));
  CHANGED = true;
}

void cls_CEditText::INSERT(const Ref<cls_CEditPosition>& pPos, const std::string& pText) {
  ceditNeedPos(pPos);
  // With LF removed, CR alone marks a break, so CR LF counts once and a lone LF disappears.
  const std::string text = ceditWithout(pText, '\n');
  TextNeighbours n(*this);
  if (n.cursor) {
    n.cursor->HIDE();
    // Marked text goes before the position is read and the row looked up, since removing rows
    // would invalidate a row pointer taken earlier.
    n.cursor->DELETEMARK();
  }
  if (pPos->ROW < 1) pPos->ROW = 1;
  if (pPos->Col < 0) pPos->Col = 0;
  const int32_t r = pPos->ROW;
  typ_CEditRow* row = writable(r);
  const size_t at = std::min(static_cast<size_t>(pPos->Col), row->TEXT.size());
  std::string joined = row->TEXT.substr(0, at);
  joined += text;
  joined.append(row->TEXT, at, std::string::npos);
  setRowText(*row, std::move(joined));
  if (text.find('\r') == std::string::npos) {
    pPos->Col += static_cast<int32_t>(text.size());
    if (n.render) n.render->ROW(r, false, false);
    if (n.cursor) {
      n.cursor->MARKOFF();
      n.cursor->SHOW();
    }
    CHANGED = true;
    return;
  }
  pPos->Col = 0;
  // Each pass cuts one row at its first CR and puts the rest in a new row, which the next pass
  // examines. "X\rY\rZ" put into "one" at column 1 gives "oX", "Y" and "Zne", and pPos moves down
  // two rows.
  for (int32_t a = r; a <= count(); ++a) {
    typ_CEditRow& cur = rows_[static_cast<size_t>(a - 1)];
    const size_t cr = cur.TEXT.find('\r');
    if (cr == std::string::npos) continue;
    typ_CEditRow next = cur;  // the new row takes the style and layout of the one it leaves
    setRowText(next, cur.TEXT.substr(cr + 1));
    setRowText(cur, cur.TEXT.substr(0, cr));
    // Since a counts from 1, begin() + a is the place right after the current row. The insertion
    // invalidates cur, so it must come last.
    rows_.insert(rows_.begin() + a, std::move(next));
    pPos->ROW += 1;
  }
  CHANGED = true;
  if (n.render) n.render->ALL(false);
  if (n.cursor) n.cursor->SHOW();
}

// Removes the text from pFrom up to, but not including, pTo. Both objects are clamped and put in
// order in place. With rows "hello", "big" and "world", (row 1, column 2) to (row 3, column 3)
// leaves the single row "held".
void cls_CEditText::DELETE(const Ref<cls_CEditPosition>& pFrom, const Ref<cls_CEditPosition>& pTo) {
  ceditNeedPos(pFrom);
  ceditNeedPos(pTo);
  auto self = selfAs<cls_CEditText>();
  pFrom->CHECK(self);
  pTo->CHECK(self);
  order(pFrom, pTo);
  TextNeighbours n(*this);
  typ_CEditRow& first = rows_[static_cast<size_t>(pFrom->ROW - 1)];
  const typ_CEditRow& last = rows_[static_cast<size_t>(pTo->ROW - 1)];
  // Built completely before first is written, because both references name the same row when the
  // range lies in one row.
  std::string joined = first.TEXT.substr(0, static_cast<size_t>(pFrom->Col));
  joined.append(last.TEXT, static_cast<size_t>(pTo->Col), std::string::npos);
  setRowText(first, std::move(joined));
  if (n.render) n.render->ROW(pFrom->ROW, false, false);
  if (pTo->ROW != pFrom->ROW) {
    // Erases the rows after pFrom's up to and including pTo's, whose remaining text is already in
    // the first row.
    rows_.erase(rows_.begin() + pFrom->ROW, rows_.begin() + pTo->ROW);
    if (n.render) n.render->ALL(false);
  }
  CHANGED = true;
  // Afterwards pFrom marks the join and pTo the column after it, which may lie beyond the row's
  // end.
  pTo->COPY(pFrom);
  pTo->Col += 1;
}

// Splits a row in two: "abcd" at column 2 becomes "ab" and "cd", and pPos moves to the start of
// the second. The new row copies style and layout. Because of CHECK, a position past the text
// breaks the last row instead of adding rows as INSERT does.
void cls_CEditText::BREAK(const Ref<cls_CEditPosition>& pPos) {
  ceditNeedPos(pPos);
  pPos->CHECK(selfAs<cls_CEditText>());
  TextNeighbours n(*this);
  if (n.cursor) n.cursor->HIDE();
  const size_t r = static_cast<size_t>(pPos->ROW - 1);
  typ_CEditRow next = rows_[r];
  setRowText(next, rows_[r].TEXT.substr(static_cast<size_t>(pPos->Col)));
  setRowText(rows_[r], rows_[r].TEXT.substr(0, static_cast<size_t>(pPos->Col)));
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(r + 1), std::move(next));
  pPos->ROW += 1;
  pPos->Col = 0;
  if (n.render) n.render->ALL(false);
  if (n.cursor) n.cursor->SHOW();
  CHANGED = true;
}

// Joins rows with CR LF as CONTENT does: from (1, 1) to (3, 2) in "abc", "de", "fgh" it gives
// "bc\r\nde\r\nfg". The caller's positions are clamped and may be swapped; two equal ones give an
// empty text.
std::string cls_CEditText::PART(const Ref<cls_CEditPosition>& pFrom, const Ref<cls_CEditPosition>& pTo) {
  ceditNeedPos(pFrom);
  ceditNeedPos(pTo);
  auto self = selfAs<cls_CEditText>();
  pFrom->CHECK(self);
  pTo->CHECK(self);
  order(pFrom, pTo);
  const std::string& a = rows_[static_cast<size_t>(pFrom->ROW - 1)].TEXT;
  if (pFrom->ROW == pTo->ROW) return a.substr(static_cast<size_t>(pFrom->Col), static_cast<size_t>(pTo->Col - pFrom->Col));
  std::string out = a.substr(static_cast<size_t>(pFrom->Col));
  out += "\r\n";
  for (int32_t r = pFrom->ROW + 1; r < pTo->ROW; ++r) {
    out += rows_[static_cast<size_t>(r - 1)].TEXT;
    out += "\r\n";
  }
  out += rows_[static_cast<size_t>(pTo->ROW - 1)].TEXT.substr(0, static_cast<size_t>(pTo->Col));
  return out;
}

// Swaps the contents, not the references, so the caller's own objects end up in order, with all
// their fields exchanged.
void cls_CEditText::order(const Ref<cls_CEditPosition>& pStart, const Ref<cls_CEditPosition>& pEnd) {
  ceditNeedPos(pStart);
  ceditNeedPos(pEnd);
  if (pEnd->ROW < pStart->ROW || (pEnd->ROW == pStart->ROW && pEnd->Col < pStart->Col)) {
    auto keep = make<cls_CEditPosition>();
    keep->COPY(pStart);
    pStart->COPY(pEnd);
    pEnd->COPY(keep);
  }
}

void cls_CEditText::INDENT(const Ref<cls_CEditPosition>& pFrom, const Ref<cls_CEditPosition>& pTo,
                           int32_t pDirection) {
  ceditNeedPos(pFrom);
  ceditNeedPos(pTo);
  // Works on copies, so unlike DELETE and PART it leaves the caller's positions as they were.
  auto a = make<cls_CEditPosition>();
  auto b = make<cls_CEditPosition>();
  a->COPY(pFrom);
  b->COPY(pTo);
  order(a, b);
  // A range that ends at column 0 holds no character of that row: (2, 0) to (4, 0) shifts rows 2
  // and 3 only.
  if (b->Col == 0) b->ROW -= 1;
  bool realTabs = true;
  int32_t tabWidth = 4;
  auto root = PARENT();
  if (root) {
    auto styles = root->STYLES();
    realTabs = styles->REALTABS;
    tabWidth = styles->TABWIDTH;
  }
  const char unit = realTabs ? '\t' : ' ';
  // Counts characters, not levels: a direction of 2 means two tabs, or eight blanks at a tab width
  // of 4. The product is widened first so that it cannot overflow.
  const int64_t amount = realTabs ? pDirection : static_cast<int64_t>(pDirection) * tabWidth;
  for (int32_t r = std::max(a->ROW, 1); r <= b->ROW && r <= count(); ++r) {
    typ_CEditRow& row = rows_[static_cast<size_t>(r - 1)];
    std::string t = row.TEXT;
    if (amount > 0) {
      t.insert(0, static_cast<size_t>(amount), unit);
    } else {
      // Each step takes one unit off the front. The four-blank case is reached only with real
      // tabs, where it stands for one tab: a direction of -2 turns "\t    x" into "x".
      for (int64_t i = 0; i < -amount; ++i) {
        if (!t.empty() && t[0] == unit)
          t.erase(0, 1);
        else if (t.compare(0, 4, "    ") == 0)
          t.erase(0, 4);
        else
          break;  // nothing more comes off this row
      }
    }
    setRowText(row, std::move(t));
  }
  if (root) root->RENDER()->ROWS(a->ROW, b->ROW);
  CHANGED = true;
}

}  // namespace zrv::stavik
