/*
 * Keeps the entries of a list window on screen and turns window messages, keys and mouse input
 * into changes of those entries. Messages enter through handle, which answers the platform's list
 * messages directly and passes input to key-independent helpers such as mouseDown and
 * scrollRequest, while key and character are separate entry points for the keyboard. Changes to
 * the entries or to the look run relayout, which derives the rows, bars and list area that hit
 * testing and painting then read, so it has to run before either of them. Selection made by the
 * user is reported through the notify callbacks, and selection made by a message is not. Two free
 * functions near the top carry texts to and from such a window by message.
 */
#include "platform/forms/ListEngine.h"

#include <algorithm>
#include <vector>

#include "platform/HandleTable.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {
namespace {

using namespace zrv::user;

// In pixels: the width of the vertical bar and the height of the horizontal one.
constexpr int kBarSize = 16;
constexpr int kCheckSize = 13;
constexpr int kTextPad = 2;

// The high bit of GetKeyState tells whether the key is down; the low bit is the toggle state and
// is masked off.
bool shiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool ctrlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// The right and bottom edges do not belong to the rectangle, so a point on the border between two
// neighbours falls in just one of them.
bool within(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

LRESULT sendTextMessage(HWND hwnd, UINT msg, WPARAM w, std::string_view text) {
  // The copy supplies the terminating zero, which a string_view need not have. It is declared
  // before the handle, so it is destroyed after it and the handle does not outlive its memory.
  std::string keep(text);
  HandleTable& ht = HandleTable::instance();
  HandleTable::Scoped h(ht, ht.addConstMemory(keep.c_str(), keep.size() + 1));
  return SendMessageA(hwnd, msg, w, h.get());
}

// Asks for the length first, then for the text. For "abc" the first answer is 3, the buffer gets 4
// bytes to hold the terminator, and the result is cut back to 3. A negative answer to either
// message, as for an index outside the list, gives an empty text.
std::string listText(HWND hwnd, int32_t index, bool combo) {
  const LRESULT n = SendMessageA(hwnd, combo ? UINT{CB_GETLBTEXTLEN} : UINT{LB_GETTEXTLEN}, static_cast<WPARAM>(index), 0);
  if (n < 0) return std::string();
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  HandleTable& ht = HandleTable::instance();
  HandleTable::Scoped h(ht, ht.addMemory(buffer.data(), buffer.size()));
  const LRESULT got = SendMessageA(hwnd, combo ? UINT{CB_GETLBTEXT} : UINT{LB_GETTEXT}, static_cast<WPARAM>(index), h.get());
  if (got < 0) return std::string();
  buffer.resize(static_cast<size_t>(got));
  return buffer;
}

int32_t LBItemFromPt(HWND hwnd, POINT screen, BOOL /*autoScroll*/) {
  POINT p = screen;
  if (!ScreenToClient(hwnd, &p)) return -1;
  const LRESULT r = SendMessageA(hwnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
  // A non-zero high word means the point hit no entry; the low word then holds the nearest one,
  // which must not be taken for a hit.
  if (HIWORD(static_cast<uint32_t>(r)) != 0) return -1;
  return static_cast<int32_t>(LOWORD(static_cast<uint32_t>(r)));
}

ListEngine::ListEngine()
    : back_(gdi::GetSysColor(gdi::COLOR_WINDOW)), fore_(gdi::GetSysColor(gdi::COLOR_WINDOWTEXT)) {}

// Settings made before there is a window are just stored, since measureFont and relayout return at
// once while hwnd_ is 0. They take effect here, and the font is measured first because the layout
// divides by the entry height.
void ListEngine::attach(HWND hwnd) {
  hwnd_ = hwnd;
  measureFont();
  relayout();
}

void ListEngine::setMultiSelect(int mode) {
  multiSelect_ = std::clamp(mode, 0, 2);
  items.unmarkAll();
  // In plain single selection the mark goes with the current entry, so it is put back after all
  // marks were cleared. With check boxes a mark is a check, and the current entry must not gain
  // one.
  if (multiSelect_ == 0 && !checkBoxes_ && items.current() >= 0) items.setMarked(items.current(), true);
  invalidate();
}

void ListEngine::setCheckBoxes(bool on) {
  checkBoxes_ = on;
  invalidate();
}

void ListEngine::setColumns(int n) {
  // 0 means one column with a vertical bar; any higher number makes the list flow in columns and
  // scroll sideways.
  columns_ = std::max(0, n);
  relayout();
  invalidate();
}

void ListEngine::setFont(gdi::HFONT font) {
  // Just the handle is kept, so the font must stay alive while the list draws with it. With 0 the
  // device context's own font is measured and used.
  font_ = font;
  measureFont();
  relayout();
  invalidate();
}

void ListEngine::setColours(gdi::COLORREF back, gdi::COLORREF fore) {
  back_ = back;
  fore_ = fore;
  invalidate();
}

void ListEngine::setItemHeight(int height) {
  // The lower bound matters because the height is a divisor in relayout and itemAt. The flag stops
  // measureFont from replacing this height when the font changes later.
  itemHeight_ = std::clamp(height, 1, 255);
  fixedHeight_ = true;
  relayout();
  invalidate();
}

void ListEngine::setHorizontalExtent(int pixels) {
  extent_ = std::max(0, pixels);
  relayout();
  invalidate();
}

void ListEngine::setBorder(bool on) {
  border_ = on;
  relayout();
  invalidate();
}

void ListEngine::measureFont() {
  if (fixedHeight_ || hwnd_ == 0) return;
  const gdi::HDC dc = GetDC(hwnd_);
  if (dc == 0) return;
  const gdi::HGDIOBJ old = font_ ? gdi::SelectObject(dc, font_) : 0;
  gdi::TEXTMETRICA tm{};
  // On failure or a zero height the former value stays, so the height remains usable as a divisor.
  if (gdi::GetTextMetricsA(dc, &tm) && tm.tmHeight > 0) itemHeight_ = tm.tmHeight;
  if (old) gdi::SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
}

// Works out the rows, bars, column width and list area from the client size and the entry count,
// then brings the bars and the scroll position in line. Anything that changes one of those inputs
// has to call it before the next paint or hit test.
void ListEngine::relayout() {
  if (hwnd_ == 0) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (border_) InflateRect(&client, -2, -2);
  const int32_t count = items.count();
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  vbarShown_ = hbarShown_ = false;
  // At least one row counts even in a window lower than an entry, because rows_ is a divisor too.
  rows_ = std::max(1, height / itemHeight_);
  if (columns_ > 0) {
    // Entries flow down and then into the next column; a bar along the bottom when they overflow.
    if (static_cast<int64_t>(rows_) * columns_ < count) {
      hbarShown_ = true;
      rows_ = std::max(1, (height - kBarSize) / itemHeight_);
    }
    columnWidth_ = std::max(1, width / columns_);
  } else {
    // The bars depend on each other. With a width of 120, a height of 100, entries 13 high and an
    // extent of 200, 7 entries just fit in 7 rows. The extent needs the bottom bar, which leaves
    // (100 - 16) / 13 = 6 rows, so the vertical bar is needed after all.
    vbarShown_ = count > rows_;
    const int listWidth = width - (vbarShown_ ? kBarSize : 0);
    if (extent_ > listWidth) {
      hbarShown_ = true;
      rows_ = std::max(1, (height - kBarSize) / itemHeight_);
      if (!vbarShown_ && count > rows_) vbarShown_ = true;
    }
    columnWidth_ = std::max(listWidth, extent_);
  }
  listRect_ = client;
  if (vbarShown_) listRect_.right -= kBarSize;
  if (hbarShown_) listRect_.bottom -= kBarSize;
  // The vertical bar ends where the list ends, which leaves the corner free when both bars show. A
  // hidden bar gets a rectangle without width or height.
  vbar_.setRect(RECT{listRect_.right, client.top, client.right, listRect_.bottom}, true);
  hbar_.setRect(RECT{client.left, listRect_.bottom, listRect_.right, client.bottom}, false);
  if (columns_ > 0) {
    // Rounds up: 10 entries in rows of 4 take (10 + 3) / 4 = 3 columns. The bar counts in columns
    // here, not in entries or pixels.
    const int32_t totalColumns = (count + rows_ - 1) / rows_;
    hbar_.setRange(std::max(0, totalColumns - columns_), columns_);
    hbar_.setPos(items.top() / rows_);
  } else {
    vbar_.setRange(std::max(0, count - rows_), rows_);
    vbar_.setPos(items.top());
    const int listWidth = listRect_.right - listRect_.left;
    hbar_.setRange(std::max(0, extent_ - listWidth), listWidth);
    // A wider window or a smaller extent can leave the sideways offset beyond its new end.
    xOffset_ = std::clamp(xOffset_, 0, std::max(0, extent_ - listWidth));
    hbar_.setPos(xOffset_);
  }
  const int32_t limit = topLimit();
  // After a removal or in a taller window the top may lie too far down. The entries are set
  // directly, since the engine's own setTop would call relayout again.
  if (items.top() > limit) items.setTop(limit);
}

// The highest top that still fills the view. With 10 entries and 4 rows it is 6 in a single
// column; with 2 columns it is (3 - 2) * 4 = 4, the start of a column.
int32_t ListEngine::topLimit() const {
  const int32_t count = items.count();
  if (columns_ > 0) {
    const int32_t totalColumns = (count + rows_ - 1) / rows_;
    return std::max(0, totalColumns - columns_) * rows_;
  }
  return std::max(0, count - rows_);
}

void ListEngine::invalidate() {
  // Requests are dropped while redrawing is off; WM_SETREDRAW makes up for them by repainting the
  // whole window when it is turned on again.
  if (hwnd_ != 0 && redraw_) InvalidateRect(hwnd_, nullptr, 1);
}

void ListEngine::invalidateItem(int32_t index) {
  if (hwnd_ == 0 || !redraw_ || !items.valid(index)) return;
  const RECT r = itemRect(index);
  InvalidateRect(hwnd_, &r, 1);
}

RECT ListEngine::itemRect(int32_t index) const {
  const int32_t offset = index - items.top();
  if (columns_ > 0) {
    // Rounds down for entries before the top as well, where plain division would round towards
    // zero. With 4 rows, offset -1 gives column -1 and row 3, and offset -5 gives column -2 and
    // row 3.
    const int32_t column = offset >= 0 ? offset / rows_ : -1 - (-offset - 1) / rows_;
    const int32_t row = offset - column * rows_;
    const int left = listRect_.left + column * columnWidth_;
    const int top = listRect_.top + row * itemHeight_;
    return RECT{left, top, left + columnWidth_, top + itemHeight_};
  }
  const int top = listRect_.top + offset * itemHeight_;
  return RECT{listRect_.left - xOffset_, top, listRect_.left - xOffset_ + columnWidth_, top + itemHeight_};
}

int32_t ListEngine::itemAt(POINT pt) const {
  if (!within(listRect_, pt)) return -1;
  const int row = (pt.y - listRect_.top) / itemHeight_;
  // A row cut off at the bottom is painted in a single column but does not count as a hit.
  if (row >= rows_) return -1;
  int32_t index = items.top() + row;
  if (columns_ > 0) index += ((pt.x - listRect_.left) / columnWidth_) * rows_;
  return items.valid(index) ? index : -1;
}

// LB_ITEMFROMPOINT: the nearest entry in the low word, 1 in the high word when the point lies
// outside the client area or below the last entry.
int32_t ListEngine::itemFromPointMessage(LPARAM l) const {
  const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  if (items.count() == 0) return static_cast<int32_t>(MAKELONG(0, 1));
  // The test uses the list area, so a point on a bar or the border counts as outside, though it
  // still gets the nearest entry.
  bool outside = !within(listRect_, pt);
  const int y = std::clamp(pt.y, static_cast<int>(listRect_.top), static_cast<int>(listRect_.bottom) - 1);
  const int x = std::clamp(pt.x, static_cast<int>(listRect_.left), static_cast<int>(listRect_.right) - 1);
  // A point in the cut-off row at the bottom is counted to the last full row.
  int32_t index = items.top() + std::min((y - listRect_.top) / itemHeight_, rows_ - 1);
  if (columns_ > 0) index += ((x - listRect_.left) / columnWidth_) * rows_;
  if (index >= items.count()) {
    index = items.count() - 1;
    outside = true;
  }
  // Entry 5 with the point outside comes back as 0x10005.
  return static_cast<int32_t>(MAKELONG(static_cast<uint32_t>(index), outside ? 1 : 0));
}

// Makes the entry current, takes it as the anchor and scrolls it into view; an invalid index
// leaves no current entry. It fires no notification, so callers acting for the user do that
// themselves and LB_SETCURSEL stays silent.
void ListEngine::select(int32_t index) {
  const int32_t old = items.current();
  if (!checkBoxes_ && multiSelect_ == 0) {
    if (items.valid(old)) items.setMarked(old, false);
    if (items.valid(index)) items.setMarked(index, true);
  }
  items.setCurrent(items.valid(index) ? index : -1);
  items.setAnchor(items.current());
  invalidateItem(old);
  invalidateItem(index);
  if (items.valid(index)) ensureVisible(index);
}

// Moves the current entry alone. Marks, anchor and scroll position stay, which the multiple
// selection modes rely on.
void ListEngine::setCurrent(int32_t index) {
  const int32_t old = items.current();
  items.setCurrent(items.valid(index) ? index : -1);
  invalidateItem(old);
  invalidateItem(index);
}

void ListEngine::setMarked(int32_t index, bool marked) {
  items.setMarked(index, marked);
  invalidateItem(index);
}

void ListEngine::setTop(int32_t index) {
  int32_t top = std::clamp(index, 0, topLimit());
  // In columns the top must be the first entry of a column: with 4 rows, 10 becomes 8.
  if (columns_ > 0) top -= top % rows_;
  if (top == items.top()) return;
  items.setTop(top);
  relayout();
  invalidate();
}

void ListEngine::ensureVisible(int32_t index) {
  if (!items.valid(index)) return;
  const int32_t shown = columns_ > 0 ? rows_ * columns_ : rows_;
  if (index < items.top()) {
    setTop(index);
  } else if (index >= items.top() + shown) {
    // Scrolls just far enough to show the entry last. Entry 13 with 4 rows gives top 10 in a
    // single column; with 2 columns it gives (3 - 2 + 1) * 4 = 8, so that its column is the right
    // one.
    setTop(columns_ > 0 ? (index / rows_ - columns_ + 1) * rows_ : index - rows_ + 1);
  }
}

int32_t ListEngine::add(std::string text, int32_t index) {
  const int32_t at = items.insert(std::move(text), index);
  relayout();
  invalidate();
  return at;
}

void ListEngine::remove(int32_t index) {
  items.remove(index);
  relayout();
  invalidate();
}

void ListEngine::clear() {
  items.clear();
  xOffset_ = 0;
  relayout();
  invalidate();
}

void ListEngine::setText(int32_t index, std::string text) {
  // The index must be valid, as it is not checked here. No new layout is needed, because neither
  // the row height nor the extent depends on the texts.
  items.at(index).text = std::move(text);
  invalidateItem(index);
}

// Serves three kinds of scrolling: by entries, by whole columns, and by pixels when a single
// column is wider than the window. The scrolled callback fires just when the position really
// changed, not at the ends of the range.
void ListEngine::scrollRequest(bool vertical, uint32_t code, int32_t pos) {
  const bool byColumns = !vertical && columns_ > 0;
  if (!vertical && !byColumns) {
    const int page = listRect_.right - listRect_.left;
    const auto to = scrollTarget(code, xOffset_, 8, page, pos, extent_);
    if (!to) return;
    const int x = std::clamp(*to, 0, std::max(0, extent_ - page));
    if (x != xOffset_) {
      xOffset_ = x;
      hbar_.setPos(x);
      invalidate();
      fire(notify.scrolled);
    }
    return;
  }
  const int32_t unit = byColumns ? rows_ : 1;
  // A page in a single column is one row short, so one entry stays in view for orientation.
  const int32_t page = byColumns ? rows_ * columns_ : std::max(1, rows_ - 1);
  // The bar's position is in columns when the list flows in them: position 2 with 4 rows means
  // entry 8.
  const auto top = scrollTarget(code, items.top(), unit, page, pos * unit, items.count());
  if (!top) return;
  const int32_t before = items.top();
  setTop(*top);
  if (items.top() != before) fire(notify.scrolled);
}

void ListEngine::toggleCheck(int32_t index) {
  if (!items.valid(index)) return;
  setMarked(index, !items.at(index).marked);
  // Reported after the change, so a handler reads the new state. setMarked on its own does not
  // report a check.
  if (notify.itemChecked) notify.itemChecked(index);
}

// Moves the current entry by keyboard, with the target clamped so that callers may overshoot. In
// mode 2, Shift marks from the anchor to the target, a plain move marks the target alone, and Ctrl
// moves without marking, as every move does in mode 1.
void ListEngine::moveCaret(int32_t to, bool shift, bool ctrl) {
  if (items.count() == 0) return;
  to = std::clamp(to, 0, items.count() - 1);
  const int32_t old = items.current();
  if (multiSelect_ == 2 && shift) {
    // Without an anchor the range starts at the former current entry, or at the first one if there
    // was none. The anchor then stays put, so further Shift moves stretch or shrink the same
    // range.
    if (!items.valid(items.anchor())) items.setAnchor(std::max(old, 0));
    items.markRange(items.anchor(), to, !ctrl);
    setCurrent(to);
    invalidate();
  } else if (multiSelect_ == 2 && !ctrl) {
    items.markRange(to, to, true);
    items.setAnchor(to);
    setCurrent(to);
    invalidate();
  } else if (multiSelect_ == 0) {
    select(to);
  } else {
    setCurrent(to);
  }
  ensureVisible(to);
  // In mode 2 the marks can change although the current entry does not, so it is reported even
  // then.
  if (to != old || multiSelect_ == 2) fire(notify.selectionChanged);
}

// Returns whether the key was used. An empty list still takes Up, Down, Home and End, so they do
// not go on to other handling.
bool ListEngine::key(UINT vk) {
  const int32_t count = items.count();
  if (count == 0) return vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END;
  const int32_t cur = std::max(items.current(), 0);
  const int32_t fresh = items.current() < 0 ? 0 : -1;  // the first key press only lands on the top
  const int32_t page = columns_ > 0 ? rows_ * columns_ : std::max(1, rows_ - 1);
  int32_t to = 0;
  switch (vk) {
    case VK_UP: to = fresh == 0 ? 0 : cur - 1; break;
    case VK_DOWN: to = fresh == 0 ? 0 : cur + 1; break;
    case VK_LEFT: to = fresh == 0 ? 0 : cur - (columns_ > 0 ? rows_ : 1); break;
    case VK_RIGHT: to = fresh == 0 ? 0 : cur + (columns_ > 0 ? rows_ : 1); break;
    case VK_PRIOR: to = cur - page; break;
    case VK_NEXT: to = cur + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_RETURN:
      if (items.valid(items.current()) && notify.activated) notify.activated(items.current());
      // Enter counts as used just when an activated handler is set, even if there is no current
      // entry; without a handler it is left to the caller.
      return notify.activated != nullptr;
    default: return false;
  }
  moveCaret(to, shiftDown(), ctrlDown());
  return true;
}

bool ListEngine::character(unsigned char c) {
  // Space toggles where marks are set one at a time; in the other modes it falls through to the
  // search for an entry starting with it.
  if (c == ' ' && (checkBoxes_ || multiSelect_ == 1)) {
    const int32_t cur = items.current();
    if (!items.valid(cur)) return true;
    if (checkBoxes_) {
      toggleCheck(cur);
    } else {
      setMarked(cur, !items.at(cur).marked);
      fire(notify.selectionChanged);
    }
    return true;
  }
  if (c < ' ') return false;
  const int32_t found = items.find(std::string_view(reinterpret_cast<const char*>(&c), 1), items.current(), false);
  // Shift is passed as up even when it is held, so typing a capital letter does not stretch a
  // marked range.
  if (found >= 0) moveCaret(found, false, false);
  return true;
}

void ListEngine::mouseDown(POINT pt, WPARAM keys, bool dbl) {
  if (takesFocus_ && GetFocus() != hwnd_) SetFocus(hwnd_);
  const auto bar = [this](bool vertical) {
    return [this, vertical](uint32_t code, int32_t pos) { scrollRequest(vertical, code, pos); };
  };
  // The bars come first; a press they take must not reach the entries.
  if (vbarShown_ && vbar_.mouseDown(hwnd_, pt, bar(true))) return;
  if (hbarShown_ && hbar_.mouseDown(hwnd_, pt, bar(false))) return;
  const int32_t index = itemAt(pt);
  if (index < 0) return;
  // The first press of the pair has already done the selecting, so the second one is just
  // reported.
  if (dbl) {
    if (notify.doubleClicked) notify.doubleClicked(index);
    return;
  }
  const bool shift = (keys & MK_SHIFT) != 0;
  const bool ctrl = (keys & MK_CONTROL) != 0;
  if (checkBoxes_) {
    const RECT r = itemRect(index);
    // The strip that toggles is 13 + 4 = 17 pixels wide and ends where drawItem begins the
    // highlight. A press there also goes on to select the entry.
    if (pt.x < r.left + kCheckSize + 2 * kTextPad) toggleCheck(index);
  }
  if (multiSelect_ == 1) {
    setMarked(index, !items.at(index).marked);
    setCurrent(index);
  } else if (multiSelect_ == 2) {
    if (shift) {
      if (!items.valid(items.anchor())) items.setAnchor(index);
      items.markRange(items.anchor(), index, !ctrl);
      invalidate();
    } else if (ctrl) {
      setMarked(index, !items.at(index).marked);
      items.setAnchor(index);
    } else {
      items.markRange(index, index, true);
      items.setAnchor(index);
      invalidate();
    }
    setCurrent(index);
    // A Ctrl press toggles one entry. Dragging on from it would replace the marks by a range from
    // the anchor, so it starts no drag.
    dragging_ = !ctrl;
  } else {
    select(index);
    dragging_ = true;
  }
  // With the capture, moves outside the window and the release of the button still arrive here.
  if (dragging_) SetCapture(hwnd_);
  fire(notify.selectionChanged);
}

void ListEngine::mouseMove(POINT pt) {
  if (!dragging_) return;
  int32_t index = itemAt(pt);
  if (index < 0) {
    // Above or below the list: follow the pointer by one entry a move.
    if (pt.y < listRect_.top && items.top() > 0) {
      index = items.top() - 1;
    } else if (pt.y >= listRect_.bottom && items.count() > 0) {
      // The first entry below the full rows: with top 3 and 7 rows it is 10, or the last entry if
      // there are fewer. ensureVisible then scrolls by that one entry.
      index = std::min(items.count() - 1, items.top() + rows_);
    } else {
      return;
    }
  }
  // Moves within the same entry end here, so one change is reported once.
  if (index == items.current()) return;
  if (multiSelect_ == 2) {
    items.markRange(items.valid(items.anchor()) ? items.anchor() : index, index, true);
    setCurrent(index);
    invalidate();
  } else {
    select(index);
  }
  ensureVisible(index);
  fire(notify.selectionChanged);
}

void ListEngine::mouseUp(POINT /*pt*/) {
  if (!dragging_) return;
  // Cleared before the capture is given up, because ReleaseCapture sends WM_CAPTURECHANGED back to
  // this window. The capture is left alone if another window holds it by now.
  dragging_ = false;
  if (GetCapture() == hwnd_) ReleaseCapture();
}

int ListEngine::textLeft(const RECT& rect) const {
  // 2 pixels from the left edge without check boxes, 2 + 13 + 4 = 19 with them.
  return rect.left + kTextPad + (checkBoxes_ ? kCheckSize + 2 * kTextPad : 0);
}

void ListEngine::drawItem(gdi::HDC dc, int32_t index, const RECT& rect, bool selected) {
  const ListEntry& e = items.at(index);
  RECT text = rect;
  if (checkBoxes_) {
    // The box is centred in the row: in a row 16 high it starts (16 - 13) / 2 = 1 pixel down.
    RECT box{rect.left + kTextPad, rect.top + (rect.bottom - rect.top - kCheckSize) / 2, 0, 0};
    box.right = box.left + kCheckSize;
    box.bottom = box.top + kCheckSize;
    gdi::DrawFrameControl(dc, &box, gdi::DFC_BUTTON,
                          gdi::DFCS_BUTTONCHECK | gdi::DFCS_FLAT | (e.marked ? gdi::DFCS_CHECKED : 0));
    text.left = textLeft(rect) - kTextPad;
  }
  // A disabled window draws its texts grey and shows no highlight, even for the selected entry.
  const bool enabled = IsWindowEnabled(hwnd_) != 0;
  if (selected && enabled) {
    const RECT fill{text.left, text.top, text.right, text.bottom};
    gdi::FillRect(dc, &fill, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
    gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
  } else {
    gdi::SetTextColor(dc, enabled ? fore_ : gdi::GetSysColor(gdi::COLOR_GRAYTEXT));
  }
  RECT t{text.left + kTextPad, text.top, text.right, text.bottom};
  gdi::DrawTextA(dc, e.text.c_str(), static_cast<int>(e.text.size()), &t,
                 gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_EXPANDTABS);
}

void ListEngine::paint() {
  PAINTSTRUCT ps{};
  const gdi::HDC dc = BeginPaint(hwnd_, &ps);
  if (dc == 0) return;
  if (!redraw_) {
    // BeginPaint and EndPaint run even with redrawing off, as they validate the window; otherwise
    // WM_PAINT would keep coming.
    EndPaint(hwnd_, &ps);
    return;
  }
  RECT client{};
  GetClientRect(hwnd_, &client);
  const gdi::HBRUSH backBrush = gdi::CreateSolidBrush(back_);
  gdi::FillRect(dc, &listRect_, backBrush);
  if (border_) {
    style::sunkenFrame(dc, client);
  }
  const int saved = gdi::SaveDC(dc);
  // Keeps the cut-off last row and wide texts off the border and the bars. RestoreDC lifts the
  // clipping again before the bars are painted.
  gdi::IntersectClipRect(dc, listRect_.left, listRect_.top, listRect_.right, listRect_.bottom);
  const gdi::HGDIOBJ oldFont = font_ ? gdi::SelectObject(dc, font_) : 0;
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  // One row more than fits in full, so that a partly visible entry fills the rest of the height.
  const int32_t shown = columns_ > 0 ? rows_ * columns_ : rows_ + 1;
  const int32_t last = std::min(items.count(), items.top() + shown);
  for (int32_t i = items.top(); i < last; ++i) {
    // Plain single selection highlights the current entry. Check boxes show their marks as checks,
    // so there the highlight is for the current entry and just in mode 0. The other lists
    // highlight what is marked.
    const bool selected = (multiSelect_ == 0 && !checkBoxes_) ? i == items.current()
                          : checkBoxes_                       ? i == items.current() && multiSelect_ == 0
                                                              : items.at(i).marked;
    drawItem(dc, i, itemRect(i), selected);
  }
  if (focus_ && IsWindowEnabled(hwnd_)) {
    // Without a current entry the focus mark sits on the top row, which also shows the focus in an
    // empty list.
    RECT f = items.valid(items.current()) ? itemRect(items.current()) : itemRect(items.top());
    if (checkBoxes_) f.left = textLeft(f) - kTextPad;
    gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_WINDOWTEXT));
    gdi::SetBkColor(dc, gdi::GetSysColor(gdi::COLOR_WINDOW));
    style::focusMark(dc, f);
  }
  if (oldFont) gdi::SelectObject(dc, oldFont);
  gdi::RestoreDC(dc, saved);
  const bool enabled = IsWindowEnabled(hwnd_) != 0;
  if (vbarShown_) vbar_.paint(dc, enabled);
  if (hbarShown_) hbar_.paint(dc, enabled);
  if (vbarShown_ && hbarShown_) {
    const RECT corner{listRect_.right, listRect_.bottom, vbar_.rect().right, hbar_.rect().bottom};
    gdi::FillRect(dc, &corner, gdi::GetSysColorBrush(gdi::COLOR_3DFACE));
  }
  gdi::DeleteObject(backBrush);
  EndPaint(hwnd_, &ps);
}

// Answers a message and tells through `handled` whether the owner should still process it. Some
// messages are acted on here and still passed on, such as mouse input, focus and size changes.
LRESULT ListEngine::handle(UINT msg, WPARAM w, LPARAM l, bool& handled) {
  handled = true;
  HandleTable& ht = HandleTable::instance();
  const int32_t index = static_cast<int32_t>(w);
  const auto barRequest = [this](bool vertical) {
    return [this, vertical](uint32_t code, int32_t pos) { scrollRequest(vertical, code, pos); };
  };
  switch (msg) {
    // ---- the platform's list messages ----
    case LB_ADDSTRING: return add(ht.readNarrow(l), -1);
    case LB_INSERTSTRING: {
      if (index < -1 || index > items.count()) return LB_ERR;
      // -1 means the end for this message, so it is turned into the count. LB_ADDSTRING hands -1
      // itself to the insertion.
      return add(ht.readNarrow(l), index == -1 ? items.count() : index);
    }
    case LB_DELETESTRING:
      if (!items.valid(index)) return LB_ERR;
      remove(index);
      return items.count();
    case LB_RESETCONTENT: clear(); return 0;
    case LB_GETCOUNT: return items.count();
    case LB_GETTEXTLEN: return items.valid(index) ? static_cast<LRESULT>(items.at(index).text.size()) : LB_ERR;
    case LB_GETTEXT: {
      if (!items.valid(index)) return LB_ERR;
      const std::string& t = items.at(index).text;
      // The terminator is written but not counted: "abc" takes 4 bytes and returns 3, so the
      // receiver needs room for LB_GETTEXTLEN plus one.
      if (!ht.write(l, t.c_str(), t.size() + 1)) return LB_ERR;
      return static_cast<LRESULT>(t.size());
    }
    case LB_GETITEMDATA: return items.valid(index) ? items.at(index).data : LB_ERR;
    case LB_SETITEMDATA:
      if (!items.valid(index)) return LB_ERR;
      items.at(index).data = l;
      return 0;
    case LB_GETCURSEL:
      if (multiSelect_ != 0) return items.current();
      return items.current();
    case LB_SETCURSEL:
      if (multiSelect_ != 0) return LB_ERR;
      select(index);
      // -1 clears the selection and still returns LB_ERR, as on the platform.
      return items.valid(index) ? index : LB_ERR;
    case LB_GETSEL:
      if (!items.valid(index)) return LB_ERR;
      return multiSelect_ == 0 ? (index == items.current() ? 1 : 0) : (items.at(index).marked ? 1 : 0);
    case LB_SETSEL: {
      if (multiSelect_ == 0) return LB_ERR;
      // This message has the index in l and the state in w, the reverse of its neighbours; -1
      // addresses all entries.
      const int32_t which = l;
      if (which == -1) {
        if (w) {
          items.markRange(0, items.count() - 1, false);
        } else {
          items.unmarkAll();
        }
        invalidate();
        return 0;
      }
      if (!items.valid(which)) return LB_ERR;
      setMarked(which, w != 0);
      return 0;
    }
    case LB_GETSELCOUNT: return multiSelect_ == 0 ? LB_ERR : items.markedCount();
    case LB_GETSELITEMS: {
      if (multiSelect_ == 0) return LB_ERR;
      std::vector<int32_t> out;
      // w is the room in the receiver's array, in entries; marked entries beyond it are left out.
      for (int32_t i = 0; i < items.count() && out.size() < w; ++i) {
        if (items.at(i).marked) out.push_back(i);
      }
      if (!out.empty() && !ht.write(l, out.data(), out.size() * sizeof(int32_t))) return LB_ERR;
      return static_cast<LRESULT>(out.size());
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (multiSelect_ == 0) return LB_ERR;
      int32_t first = msg == LB_SELITEMRANGE ? static_cast<int32_t>(LOWORD(static_cast<uint32_t>(l))) : index;
      int32_t last = msg == LB_SELITEMRANGE ? static_cast<int32_t>(HIWORD(static_cast<uint32_t>(l))) : l;
      // The extended message tells the state by the order of its ends: 2 to 5 marks, 5 to 2
      // unmarks. It has to be read before the swap below puts the ends in order.
      bool on = msg == LB_SELITEMRANGE ? w != 0 : first <= last;
      if (first > last) std::swap(first, last);
      for (int32_t i = std::max(first, 0); i <= std::min(last, items.count() - 1); ++i) items.setMarked(i, on);
      invalidate();
      return 0;
    }
    case LB_GETTOPINDEX: return items.top();
    case LB_SETTOPINDEX:
      // Index 0 is accepted for an empty list, where it is the top although no entry has it.
      if (!items.valid(index) && !(index == 0 && items.count() == 0)) return LB_ERR;
      setTop(index);
      return 0;
    case LB_GETCARETINDEX: return items.current();
    case LB_SETCARETINDEX:
      if (!items.valid(index)) return LB_ERR;
      setCurrent(index);
      if (l == 0) ensureVisible(index);
      return 0;
    case LB_GETANCHORINDEX: return items.anchor();
    case LB_SETANCHORINDEX:
      if (!items.valid(index)) return LB_ERR;
      items.setAnchor(index);
      return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      const std::string text = ht.readNarrow(l);
      const int32_t found = items.find(text, index, msg == LB_FINDSTRINGEXACT);
      if (found < 0) return LB_ERR;
      if (msg == LB_SELECTSTRING) {
        if (multiSelect_ != 0) return LB_ERR;
        select(found);
      }
      return found;
    }
    case LB_GETITEMHEIGHT: return itemHeight_;
    case LB_SETITEMHEIGHT:
      if (LOWORD(static_cast<uint32_t>(l)) == 0 || LOWORD(static_cast<uint32_t>(l)) > 255) return LB_ERR;
      setItemHeight(static_cast<int>(LOWORD(static_cast<uint32_t>(l))));
      return 0;
    case LB_GETITEMRECT: {
      if (!items.valid(index) && !(index == 0 && items.count() == 0)) return LB_ERR;
      const RECT r = itemRect(index);
      return ht.write(l, &r, sizeof r) ? 1 : LB_ERR;
    }
    case LB_GETHORIZONTALEXTENT: return extent_;
    case LB_SETHORIZONTALEXTENT: setHorizontalExtent(static_cast<int>(w)); return 0;
    case LB_SETCOLUMNWIDTH:
      columnWidth_ = std::max(1, static_cast<int>(w));
      invalidate();
      return 0;
    case LB_ITEMFROMPOINT: return itemFromPointMessage(l);
    case LB_INITSTORAGE: return items.count() + static_cast<int32_t>(w);
    case LB_SETCOUNT: return LB_ERR;  // only for lists without texts, which these are not
    case LB_GETLOCALE: return 0x0409;
    case LB_SETLOCALE: return 0x0409;

    // ---- window messages ----
    case WM_SETREDRAW:
      redraw_ = w != 0;
      if (redraw_) {
        // Entries added while redrawing was off asked for no repaint, so the whole window is drawn
        // anew.
        relayout();
        InvalidateRect(hwnd_, nullptr, 1);
      }
      return 0;
    case WM_PAINT: paint(); return 0;
    // paint fills the background itself; erasing it first would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: relayout(); invalidate(); handled = false; return 0;
    case WM_SETFONT: setFont(static_cast<gdi::HFONT>(w)); return 0;
    case WM_GETFONT: return font_;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focus_ = msg == WM_SETFOCUS;
      // The same choice as in paint, so the row repainted is the one that gains or loses the focus
      // mark.
      invalidateItem(items.valid(items.current()) ? items.current() : items.top());
      handled = false;
      return 0;
    // Keeps a dialog from using the arrow keys and characters for moving the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      mouseDown(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, w, msg == WM_LBUTTONDBLCLK);
      handled = false;  // the owner still raises its mouse events
      return 0;
    case WM_MOUSEMOVE: {
      const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      // A bar being dragged takes the move; the entries see it just when neither bar does.
      if (!vbar_.mouseMove(hwnd_, pt, barRequest(true)) && !hbar_.mouseMove(hwnd_, pt, barRequest(false))) mouseMove(pt);
      handled = false;
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (!vbar_.mouseUp(hwnd_, pt, barRequest(true)) && !hbar_.mouseUp(hwnd_, pt, barRequest(false))) mouseUp(pt);
      handled = false;
      return 0;
    }
    // The capture is already gone, so drags of a bar or over the entries end here without
    // releasing it.
    case WM_CAPTURECHANGED:
      vbar_.cancel(hwnd_);
      hbar_.cancel(hwnd_);
      dragging_ = false;
      handled = false;
      return 0;
    case WM_TIMER:
      if (w != ScrollPart::kRepeatTimer) break;
      if (vbar_.tracking()) vbar_.repeat(hwnd_, barRequest(true));
      if (hbar_.tracking()) hbar_.repeat(hwnd_, barRequest(false));
      return 0;
    case WM_MOUSEWHEEL: {
      const int16_t delta = static_cast<int16_t>(HIWORD(w));
      // Each wheel message scrolls three steps whatever its size: entries in a single column,
      // whole columns otherwise. Each step that moves the list fires the scrolled callback.
      scrollRequest(columns_ == 0, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      scrollRequest(columns_ == 0, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      scrollRequest(columns_ == 0, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      scrollRequest(msg == WM_VSCROLL, LOWORD(w), static_cast<int32_t>(HIWORD(w)));
      return 0;
    default: break;
  }
  handled = false;
  return 0;
}

}  // namespace zrv::forms
