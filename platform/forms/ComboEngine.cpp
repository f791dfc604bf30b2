/*
 * Runs a combo box: its field, its button and its list window. The combo window's messages come in
 * through handle, those of the list window through popupMessage, found by ComboPopupAccess from
 * the window handle. Rows and the current row belong to the ListEngine; the field's text,
 * selection, scroll position and dropped state are kept here. attach has to come first, as it
 * creates the list window. A choice by the user goes through accept, which notifies; one by the
 * program goes through choose, which does not.
 */
#include "platform/forms/ComboEngine.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/HandleTable.h"
#include "platform/ThreadExit.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"
#include "platform/forms/StylePainter.h"
#include "platform/window/Caret.h"

namespace zrv::forms {

using namespace zrv::user;

// The list windows of the combo boxes, by handle, for the class procedure of "ComboLBox".
struct ComboPopupAccess {
  // One map per thread, so no lock is needed. An engine must be attached and destroyed on the same
  // thread, or its entry would not be found.
  static std::unordered_map<HWND, ComboEngine*>& owners() {
    thread_local ThreadTable<std::unordered_map<HWND, ComboEngine*>> map;
    return map;
  }
  static LRESULT proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    auto& map = owners();
    const auto it = map.find(hwnd);
    // Messages sent while the window is being created arrive before attach has made the entry, and
    // go to the default procedure.
    if (it == map.end()) return DefWindowProcA(hwnd, msg, w, l);
    ComboEngine* engine = it->second;
    if (msg == WM_NCDESTROY) {
      // This is the last message a window gets, so the handle is forgotten here and a later window
      // with the same number cannot reach this engine.
      map.erase(it);
      return DefWindowProcA(hwnd, msg, w, l);
    }
    return engine->popupMessage(hwnd, msg, w, l);
  }
  static void registerClass() {
    static std::once_flag once;
    std::call_once(once, [] {
      WNDCLASSA wc;
      wc.style = CS_DBLCLKS | CS_SAVEBITS;
      wc.lpfnWndProc = makeWindowProc(&ComboPopupAccess::proc);
      // The platform takes a system colour as a class background only with 1 added, because 0
      // means no background.
      wc.hbrBackground = gdi::COLOR_WINDOW + 1;
      wc.lpszClassName = "ComboLBox";
      RegisterClassA(&wc);
    });
  }
};

namespace {

constexpr int kButtonWidth = 16;
constexpr int kEdge = 2;
constexpr int kMaxDropRows = 8;

bool shiftKey() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool inRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

// A null list is replaced by a plain one. The colours are copied now; a later change of the system
// colours reaches the combo only through setColours.
ComboEngine::ComboEngine(std::unique_ptr<ListEngine> list)
    : list_(list != nullptr ? std::move(list) : std::make_unique<ListEngine>()),
      back_(gdi::GetSysColor(gdi::COLOR_WINDOW)),
      fore_(gdi::GetSysColor(gdi::COLOR_WINDOWTEXT)) {}

ComboEngine::~ComboEngine() {
  if (popup_ != 0) {
    // The entry goes first, so the messages sent during DestroyWindow no longer reach an engine
    // that is being torn down. The window may already be gone with its parent, hence the IsWindow
    // test.
    ComboPopupAccess::owners().erase(popup_);
    if (IsWindow(popup_)) DestroyWindow(popup_);
  }
}

void ComboEngine::attach(HWND hwnd, Style style) {
  hwnd_ = hwnd;
  style_ = style;
  ComboPopupAccess::registerClass();
  RECT r{};
  GetClientRect(hwnd_, &r);
  if (style_ == kSimpleCombo) {
    // A simple combo shows its list permanently, as a child below the field.
    popup_ = CreateWindowExA(WS_EX_CLIENTEDGE, "ComboLBox", "", WS_CHILD | WS_VISIBLE, 0, fieldHeight(), r.right,
                             std::max(0, static_cast<int>(r.bottom) - fieldHeight()), hwnd_, 0, 0, 0);
  } else {
    // The height of 10 is provisional; showDropDown sets position and size at each opening.
    popup_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "", WS_POPUP | WS_BORDER, 0, 0,
                             std::max(1, static_cast<int>(r.right)), 10, hwnd_, 0, 0, 0);
  }
  ComboPopupAccess::owners()[popup_] = this;
  list_->attach(popup_);
  list_->setTakesFocus(style_ == kSimpleCombo);
  // Looks up notify.scrolled when the list scrolls, so the owner may set it after attach.
  list_->notify.scrolled = [this] {
    if (notify.scrolled) notify.scrolled();
  };
  // Only a simple combo treats a selection in the list as a choice. In a dropped list the row
  // merely follows the mouse until a release or Enter accepts it.
  if (style_ == kSimpleCombo) {
    list_->notify.selectionChanged = [this] { accept(list_->items.current()); };
    list_->notify.doubleClicked = [this](int32_t) {
      if (notify.doubleClicked) notify.doubleClicked();
    };
  }
  layout();
}

// A simple combo's field is as high as its text; the others' field is the whole window.
int ComboEngine::fieldHeight() const {
  // An item height of 13 gives 13 + 4 + 2 = 19.
  const int text = list_->itemHeight() + 2 * kEdge + 2;
  if (style_ == kSimpleCombo || hwnd_ == 0) return text;
  RECT r{};
  GetClientRect(hwnd_, &r);
  return r.bottom > 0 ? static_cast<int>(r.bottom) : text;
}

RECT ComboEngine::buttonRect() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  // The empty rectangle contains no point, so a hit test on the button of a simple combo fails.
  if (style_ == kSimpleCombo) return RECT{0, 0, 0, 0};
  const int bottom = std::min(static_cast<int>(r.bottom), fieldHeight());
  // In a client area 100 wide the button spans 82 to 98, inside the edge of 2.
  return RECT{r.right - kEdge - kButtonWidth, kEdge, r.right - kEdge, bottom - kEdge};
}

RECT ComboEngine::editRect() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  const int bottom = std::min(static_cast<int>(r.bottom), fieldHeight());
  const int right = style_ == kSimpleCombo ? r.right - kEdge : buttonRect().left;
  return RECT{kEdge + 1 + fieldIndent, kEdge, right, bottom - kEdge};
}

void ComboEngine::layout() {
  // A dropped list is placed by showDropDown instead, so a resize changes nothing here.
  if (style_ != kSimpleCombo || popup_ == 0) return;
  RECT r{};
  GetClientRect(hwnd_, &r);
  MoveWindow(popup_, 0, fieldHeight(), r.right, std::max(0, static_cast<int>(r.bottom) - fieldHeight()), 1);
}

void ComboEngine::setFont(gdi::HFONT font) {
  font_ = font;
  list_->setFont(font);
  layout();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, 1);
}

void ComboEngine::setColours(gdi::COLORREF back, gdi::COLORREF fore) {
  back_ = back;
  fore_ = fore;
  list_->setColours(back, fore);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, 1);
}

void ComboEngine::setText(std::string text) {
  text_ = std::move(text);
  selStart_ = static_cast<int32_t>(text_.size());
  selLength_ = 0;
  scroll_ = 0;
  // Where the field can be edited, the list follows the text: an exact match becomes the current
  // row. A drop-down list keeps its row.
  if (style_ != kDropDownList) {
    const int32_t exact = list_->items.find(text_, -1, true);
    list_->select(exact);
  }
  if (hwnd_) InvalidateRect(hwnd_, nullptr, 1);
}

void ComboEngine::setSelection(int32_t start, int32_t length) {
  const int32_t size = static_cast<int32_t>(text_.size());
  // Start is limited first because the room for length depends on it. In a text of 5, a request
  // for 3 and 9 becomes 3 and 2.
  selStart_ = std::clamp(start, 0, size);
  selLength_ = std::clamp(length, 0, size - selStart_);
  anchor_ = selStart_;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, 1);
}

// Needs a selection that lies within the text, as std::string::replace throws for a start beyond
// the end. It does not notify; typed does.
void ComboEngine::replaceSelection(std::string_view with) {
  text_.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_), with);
  selStart_ += static_cast<int32_t>(with.size());
  selLength_ = 0;
  anchor_ = selStart_;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, 1);
}

// Sets row and field together without notifying. An invalid index empties the field. In the styles
// with an edit field the new text is selected, so typing replaces it.
void ComboEngine::choose(int32_t index) {
  list_->select(index);
  text_ = list_->items.valid(index) ? list_->items.at(index).text : std::string();
  selStart_ = 0;
  selLength_ = style_ == kDropDownList ? 0 : static_cast<int32_t>(text_.size());
  anchor_ = 0;
  scroll_ = 0;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, 1);
}

// The handler runs after the field is updated and so sees the new text.
void ComboEngine::accept(int32_t index) {
  choose(index);
  if (notify.selectionChanged) notify.selectionChanged();
}

void ComboEngine::showDropDown(bool show) {
  if (style_ == kSimpleCombo || show == dropped_) return;
  if (show) {
    // Called before the rows are counted and the list is sized, so a handler can still fill it.
    if (notify.droppedDown) notify.droppedDown();
    // The row to return to when the drop is cancelled by Escape, a press outside, or loss of focus
    // or capture.
    beforeDrop_ = list_->items.current();
    RECT r{};
    GetWindowRect(hwnd_, &r);
    const int rows = std::clamp(list_->items.count(), 1, kMaxDropRows);
    const int width = std::max(static_cast<int>(r.right - r.left), droppedWidth_);
    // With 20 items of height 13 the list is 8 * 13 + 2 = 106 high; the 2 leaves room for the
    // border.
    MoveWindow(popup_, r.left, r.bottom, width, rows * list_->itemHeight() + 2, 0);
    list_->relayout();
    list_->ensureVisible(list_->items.current());
    dropped_ = true;
    // Shown without activation, so the focus and the keys stay with the combo. The capture then
    // brings presses outside the list to popupMessage.
    ShowWindow(popup_, SW_SHOWNOACTIVATE);
    SetCapture(popup_);
  } else {
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED to the list
    // window, which would otherwise take this for a cancel and restore the old row.
    dropped_ = false;
    if (GetCapture() == popup_) ReleaseCapture();
    ShowWindow(popup_, SW_HIDE);
    if (notify.closedUp) notify.closedUp();
  }
  InvalidateRect(hwnd_, nullptr, 1);
}

// Measures each prefix and keeps the last boundary at or left of x. With characters 8 wide, a
// click 20 units into the text gives 2; left of the text it gives 0.
int32_t ComboEngine::caretFromX(int x) const {
  const gdi::HDC dc = GetDC(hwnd_);
  const gdi::HGDIOBJ old = font_ ? gdi::SelectObject(dc, font_) : 0;
  const RECT er = editRect();
  int32_t best = 0;
  for (int32_t i = 0; i <= static_cast<int32_t>(text_.size()); ++i) {
    gdi::SIZE s{};
    gdi::GetTextExtentPoint32A(dc, text_.c_str(), i, &s);
    if (er.left + 1 + s.cx - scroll_ <= x) best = i;
  }
  if (old) gdi::SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return best;
}

void ComboEngine::typed(std::string_view s) {
  replaceSelection(s);
  if (notify.textChanged) notify.textChanged();
}

void ComboEngine::editKey(UINT vk, bool shift) {
  const int32_t size = static_cast<int32_t>(text_.size());
  // anchor_ is the fixed end of the selection and the caret the moving one. Start 2, length 3 and
  // anchor 2 put the caret at 5; with anchor 5 it is at 2.
  int32_t caret = selStart_ + (selStart_ == anchor_ ? selLength_ : 0);
  switch (vk) {
    case VK_LEFT: caret = std::max(0, caret - 1); break;
    case VK_RIGHT: caret = std::min(size, caret + 1); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = size; break;
    case VK_BACK:
    case VK_DELETE:
      // With nothing selected, one byte is selected first and then removed: Backspace at 3 selects
      // byte 2. At the ends of the text it returns without notifying.
      if (selLength_ == 0) {
        if (vk == VK_BACK && selStart_ == 0) return;
        if (vk == VK_DELETE && selStart_ == size) return;
        if (vk == VK_BACK) --selStart_;
        selLength_ = 1;
      }
      typed("");
      return;
    default: return;
  }
  // Without Shift the anchor joins the caret, which makes the selection empty.
  if (!shift) anchor_ = caret;
  selStart_ = std::min(anchor_, caret);
  selLength_ = std::abs(caret - anchor_);
  InvalidateRect(hwnd_, nullptr, 1);
}

bool ComboEngine::key(UINT vk) {
  if (vk == VK_F1 + 3) {  // F4
    showDropDown(!dropped_);
    return true;
  }
  if (dropped_) {
    if (vk == VK_RETURN) {
      // Read before closing, because closing calls notify.closedUp and its handler could change
      // the current row.
      const int32_t current = list_->items.current();
      showDropDown(false);
      accept(current);
      return true;
    }
    if (vk == VK_ESCAPE) {
      list_->select(beforeDrop_);
      showDropDown(false);
      return true;
    }
  }
  // In a drop-down list Left, Right, Home and End move through the rows; in the other styles they
  // belong to the text.
  const bool listKey = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
                       (style_ == kDropDownList && (vk == VK_HOME || vk == VK_END || vk == VK_LEFT || vk == VK_RIGHT));
  if (listKey) {
    const int32_t before = list_->items.current();
    // The list's own notification is silenced for the key, since in a simple combo it would call
    // accept itself and the choice would be reported twice. Comparing the row before and after
    // decides whether to accept.
    ListEngine::Notify saved = list_->notify;
    list_->notify.selectionChanged = nullptr;
    list_->key(vk == VK_LEFT ? UINT{VK_UP} : vk == VK_RIGHT ? UINT{VK_DOWN} : vk);
    list_->notify = saved;
    if (list_->items.current() != before) accept(list_->items.current());
    return true;
  }
  if (style_ != kDropDownList) {
    editKey(vk, shiftKey());
    // editKey returns nothing, so the keys it acts on are listed again; a key added there must be
    // added here.
    return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END || vk == VK_BACK || vk == VK_DELETE;
  }
  return false;
}

bool ComboEngine::character(unsigned char c) {
  if (style_ == kDropDownList) {
    if (c < ' ') return false;
    const int32_t found = list_->items.find(std::string_view(reinterpret_cast<const char*>(&c), 1),
                                            list_->items.current(), false);
    // Finding the row already chosen raises no event, yet the character still counts as used.
    if (found >= 0 && found != list_->items.current()) accept(found);
    return true;
  }
  // Backspace has already been carried out by editKey; here it is only reported as handled, and no
  // control character enters the text.
  if (c < ' ') return c == '\b';
  typed(std::string_view(reinterpret_cast<const char*>(&c), 1));
  return true;
}

void ComboEngine::paint() {
  PAINTSTRUCT ps{};
  const gdi::HDC dc = BeginPaint(hwnd_, &ps);
  if (dc == 0) return;
  // With redrawing off, BeginPaint and EndPaint still validate the window; otherwise WM_PAINT
  // would keep coming.
  if (!list_->redraw()) {
    EndPaint(hwnd_, &ps);
    return;
  }
  RECT client{};
  GetClientRect(hwnd_, &client);
  RECT field{0, 0, client.right, std::min(static_cast<int>(client.bottom), fieldHeight())};
  if (style_ == kSimpleCombo) {
    gdi::FillRect(dc, &client, gdi::GetSysColorBrush(gdi::COLOR_3DFACE));
  }
  const bool enabled = IsWindowEnabled(hwnd_) != 0;
  const gdi::HBRUSH back = gdi::CreateSolidBrush(enabled ? back_ : gdi::GetSysColor(gdi::COLOR_3DFACE));
  gdi::FillRect(dc, &field, back);
  gdi::DeleteObject(back);
  style::sunkenFrame(dc, field);
  if (style_ != kSimpleCombo) {
    RECT b = buttonRect();
    gdi::DrawFrameControl(dc, &b, gdi::DFC_SCROLL,
                          gdi::DFCS_SCROLLCOMBOBOX | (pressed_ ? gdi::DFCS_PUSHED | gdi::DFCS_FLAT : 0) |
                              (enabled ? 0 : gdi::DFCS_INACTIVE));
  }
  const RECT er = editRect();
  // The strip between the edge and the indented text is left to the owner's drawField.
  if (drawField && fieldIndent > 0) drawField(dc, RECT{kEdge + 1, er.top, er.left, er.bottom});
  // The clip set next and the colours set below are undone together by RestoreDC.
  const int saved = gdi::SaveDC(dc);
  gdi::IntersectClipRect(dc, er.left, er.top, er.right, er.bottom);
  const gdi::HGDIOBJ oldFont = font_ ? gdi::SelectObject(dc, font_) : 0;
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  const UINT format = gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX;
  if (style_ == kDropDownList) {
    RECT t = er;
    // The field is highlighted only while the list is closed; once dropped, the highlight is in
    // the list.
    if (focus_ && !dropped_ && enabled) {
      gdi::FillRect(dc, &t, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
      gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
    } else {
      gdi::SetTextColor(dc, enabled ? fore_ : gdi::GetSysColor(gdi::COLOR_GRAYTEXT));
    }
    RECT inner{t.left + 2, t.top, t.right, t.bottom};
    gdi::DrawTextA(dc, text_.c_str(), static_cast<int>(text_.size()), &inner, format);
    if (focus_ && !dropped_ && enabled) {
      gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_WINDOWTEXT));
      gdi::SetBkColor(dc, gdi::GetSysColor(gdi::COLOR_WINDOW));
      style::focusMark(dc, t);
    }
  } else {
    // The edit field: the text, the selection highlighted while focused, the caret as a line.
    const auto extent = [&](int32_t n) {
      gdi::SIZE s{};
      gdi::GetTextExtentPoint32A(dc, text_.c_str(), n, &s);
      return static_cast<int>(s.cx);
    };
    const int32_t caret = selStart_ + (selStart_ == anchor_ ? selLength_ : 0);
    const int width = er.right - er.left - 2;
    const int caretX = extent(caret);
    // Scrolls just far enough to show the caret: with a width of 80 and the caret at 100, scroll_
    // becomes 20. The value is kept between paints, and caretFromX needs it to map a click.
    if (caretX - scroll_ > width) scroll_ = caretX - width;
    if (caretX < scroll_) scroll_ = caretX;
    const int x0 = er.left + 1 - scroll_;
    gdi::SetTextColor(dc, enabled ? fore_ : gdi::GetSysColor(gdi::COLOR_GRAYTEXT));
    RECT all{x0, er.top, er.right + 4096, er.bottom};
    gdi::DrawTextA(dc, text_.c_str(), static_cast<int>(text_.size()), &all, format);
    if (focus_ && selLength_ > 0) {
      // The selected part is drawn a second time over the plain text, at the same offset, in the
      // highlight colours.
      RECT sel{x0 + extent(selStart_), er.top + 1, x0 + extent(selStart_ + selLength_), er.bottom - 1};
      gdi::FillRect(dc, &sel, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
      gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
      RECT part{sel.left, er.top, sel.right, er.bottom};
      gdi::DrawTextA(dc, text_.c_str() + selStart_, selLength_, &part, format);
    }
    // The window layer's caret, made when the field took the focus, follows the text.
    if (focus_ && user::caret::owner() == hwnd_) SetCaretPos(x0 + caretX, er.top + 1);
  }
  if (oldFont) gdi::SelectObject(dc, oldFont);
  gdi::RestoreDC(dc, saved);
  EndPaint(hwnd_, &ps);
}

LRESULT ComboEngine::popupMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  bool handled = false;
  if (style_ == kSimpleCombo) {
    // The focus goes back to the combo window, as the keys are handled there.
    if (msg == WM_SETFOCUS) {
      SetFocus(hwnd_);
      return 0;
    }
    const LRESULT r = list_->handle(msg, w, l, handled);
    return handled ? r : DefWindowProcA(hwnd, msg, w, l);
  }
  const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  RECT client{};
  GetClientRect(hwnd, &client);
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETFOCUS: SetFocus(hwnd_); return 0;
    case WM_MOUSEMOVE:
      if (dropped_ && inRect(client, pt)) {
        const int32_t at = list_->itemAt(pt);
        // Following the mouse selects without accepting, so beforeDrop_ can still be restored.
        if (at >= 0 && at != list_->items.current()) list_->select(at);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!inRect(client, pt)) {
        // A press outside the list closes it (on the combo's button too: the list holds the
        // capture, so that press does not reach the combo to open it again).
        list_->select(beforeDrop_);
        showDropDown(false);
        return 0;
      }
      const LRESULT r = list_->handle(msg, w, l, handled);
      // Takes the capture after the list has handled the press, so a release outside the list
      // still arrives here.
      SetCapture(hwnd);
      return r;
    }
    case WM_LBUTTONUP: {
      if (!dropped_) return 0;
      // The release of the click that opened the list also lands here, outside its area; it gives
      // -1, and the list stays open with the capture renewed.
      const int32_t at = inRect(client, pt) ? list_->itemAt(pt) : -1;
      if (at >= 0) {
        showDropDown(false);
        accept(at);
      } else {
        SetCapture(hwnd);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // l names the window gaining the capture; the list taking it again itself is no reason to
      // close.
      if (dropped_ && static_cast<HWND>(l) != hwnd) {
        list_->select(beforeDrop_);
        showDropDown(false);
      }
      return 0;
    default: break;
  }
  const LRESULT r = list_->handle(msg, w, l, handled);
  return handled ? r : DefWindowProcA(hwnd, msg, w, l);
}

LRESULT ComboEngine::listMessage(UINT msg, WPARAM w, LPARAM l, bool& handled) {
  return list_->handle(msg, w, l, handled);
}

// Messages answered completely leave handled true. Where it is set to false the return value does
// not count, and the caller can go on with its default processing.
LRESULT ComboEngine::handle(UINT msg, WPARAM w, LPARAM l, bool& handled) {
  handled = true;
  HandleTable& ht = HandleTable::instance();
  const int32_t index = static_cast<int32_t>(w);
  // Receives the list's own flag, which is dropped: the combo message counts as handled whatever
  // the list reports.
  bool inner = false;
  switch (msg) {
    case CB_ADDSTRING: return listMessage(LB_ADDSTRING, w, l, inner);
    case CB_INSERTSTRING: return listMessage(LB_INSERTSTRING, w, l, inner);
    case CB_DELETESTRING: return listMessage(LB_DELETESTRING, w, l, inner);
    case CB_RESETCONTENT:
      listMessage(LB_RESETCONTENT, 0, 0, inner);
      // A drop-down list can show only one of its rows, so its field is emptied too; the other
      // styles keep their text.
      if (style_ == kDropDownList) choose(-1);
      return CB_OKAY;
    case CB_GETCOUNT: return list_->items.count();
    case CB_GETLBTEXT: return listMessage(LB_GETTEXT, w, l, inner);
    case CB_GETLBTEXTLEN: return listMessage(LB_GETTEXTLEN, w, l, inner);
    case CB_GETITEMDATA: return listMessage(LB_GETITEMDATA, w, l, inner);
    case CB_SETITEMDATA: return listMessage(LB_SETITEMDATA, w, l, inner);
    case CB_FINDSTRING: return listMessage(LB_FINDSTRING, w, l, inner);
    case CB_FINDSTRINGEXACT: return listMessage(LB_FINDSTRINGEXACT, w, l, inner);
    case CB_SELECTSTRING: {
      const int32_t found = list_->items.find(ht.readNarrow(l), index, false);
      if (found < 0) return CB_ERR;
      choose(found);
      return found;
    }
    case CB_GETCURSEL: return list_->items.current();
    case CB_SETCURSEL:
      // An invalid index such as -1 clears the choice and is answered with CB_ERR.
      choose(list_->items.valid(index) ? index : -1);
      return list_->items.valid(index) ? index : CB_ERR;
    case CB_GETTOPINDEX: return list_->items.top();
    case CB_SETTOPINDEX: return listMessage(LB_SETTOPINDEX, w, l, inner);
    case CB_GETHORIZONTALEXTENT: return list_->horizontalExtent();
    case CB_SETHORIZONTALEXTENT: list_->setHorizontalExtent(static_cast<int>(w)); return 0;
    // Index -1 asks for the field's height and any other for a row's. When setting, -1 is ignored
    // because the field height is derived.
    case CB_GETITEMHEIGHT: return index == -1 ? fieldHeight() : list_->itemHeight();
    case CB_SETITEMHEIGHT:
      if (index != -1) list_->setItemHeight(static_cast<int>(l));
      return 0;
    case CB_SHOWDROPDOWN: showDropDown(w != 0); return 1;
    case CB_GETDROPPEDSTATE: return dropped_ ? 1 : 0;
    case CB_SETDROPPEDWIDTH:
      if (index < 0) return CB_ERR;
      // Kept as a minimum; the list is not made narrower than the combo.
      droppedWidth_ = index;
      return droppedWidth_;
    case CB_GETDROPPEDWIDTH: {
      RECT r{};
      GetWindowRect(hwnd_, &r);
      return std::max(static_cast<int>(r.right - r.left), droppedWidth_);
    }
    case CB_GETDROPPEDCONTROLRECT: {
      RECT r{};
      GetWindowRect(hwnd_, &r);
      const int rows = std::clamp(list_->items.count(), 1, kMaxDropRows);
      // Covers the field and the list below it, also while closed, so the sizes must match those
      // in showDropDown.
      const RECT out{r.left, r.top, r.left + std::max(static_cast<int>(r.right - r.left), droppedWidth_),
                     r.bottom + rows * list_->itemHeight() + 2};
      return ht.write(l, &out, sizeof out) ? 1 : 0;
    }
    case CB_GETEDITSEL: {
      const uint32_t start = static_cast<uint32_t>(selStart_);
      const uint32_t end = static_cast<uint32_t>(selStart_ + selLength_);
      // Both pointers are optional. The packed result has only 16 bits for each position, while
      // the pointers receive the full values.
      if (w != 0) ht.write(static_cast<int32_t>(w), &start, sizeof start);
      if (l != 0) ht.write(l, &end, sizeof end);
      return static_cast<LRESULT>(MAKELONG(start, end));
    }
    case CB_SETEDITSEL: {
      if (style_ == kDropDownList) return CB_ERR;
      // Sign extension makes 0xFFFF readable as -1: a start of -1 removes the selection, and an
      // end of -1 extends it to the end of the text.
      const int32_t start = static_cast<int16_t>(LOWORD(static_cast<uint32_t>(l)));
      const int32_t end = static_cast<int16_t>(HIWORD(static_cast<uint32_t>(l)));
      if (start < 0) {
        setSelection(0, 0);
      } else {
        setSelection(start, end < 0 ? static_cast<int32_t>(text_.size()) - start : end - start);
      }
      return 1;
    }
    case CB_LIMITTEXT: return 1;
    case CB_SETEXTENDEDUI: return CB_OKAY;
    case CB_GETEXTENDEDUI: return 0;
    case CB_INITSTORAGE: return list_->items.count() + index;
    case CB_GETLOCALE:
    case CB_SETLOCALE: return 0x0409;
    case LB_ITEMFROMPOINT: return listMessage(msg, w, l, inner);

    case WM_SETTEXT: setText(ht.readNarrow(l)); return 1;
    case WM_GETTEXT: {
      if (w == 0) return 0;
      // w includes the closing NUL: with w = 5, "hello" is copied as "hell" and the result is 4.
      const size_t n = std::min(text_.size(), static_cast<size_t>(w - 1));
      std::string out = text_.substr(0, n);
      out.push_back('\0');
      return ht.write(l, out.data(), out.size()) ? static_cast<LRESULT>(n) : 0;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.size());
    case WM_SETREDRAW: {
      // The list keeps the redraw flag for both windows; paint asks it there.
      listMessage(msg, w, l, inner);
      if (w) InvalidateRect(hwnd_, nullptr, 1);
      return 0;
    }
    case WM_PAINT: paint(); return 0;
    // paint fills the whole field itself, so erasing beforehand would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: layout(); handled = false; return 0;
    case WM_SETFONT: setFont(static_cast<gdi::HFONT>(w)); return 0;
    case WM_GETFONT: return font_;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focus_ = msg == WM_SETFOCUS;
      if (!focus_ && dropped_) {
        list_->select(beforeDrop_);
        showDropDown(false);
      }
      // Gaining the focus selects the whole text; a mouse press then replaces this with its own
      // position.
      if (focus_ && style_ != kDropDownList) setSelection(0, static_cast<int32_t>(text_.size()));
      if (focus_ && style_ != kDropDownList && IsWindowEnabled(hwnd_)) {
        const RECT er = editRect();
        CreateCaret(hwnd_, 0, 1, std::max(1, static_cast<int>(er.bottom - er.top) - 2));
        SetCaretPos(-100, -100);  // placed by the next paint
        ShowCaret(hwnd_);
      } else if (!focus_ && user::caret::owner() == hwnd_) {
        DestroyCaret();
      }
      InvalidateRect(hwnd_, nullptr, 1);
      handled = false;
      return 0;
    // While the list is down, Enter and Escape are claimed too, so that a dialog does not act on
    // them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (dropped_ ? DLGC_WANTALLKEYS : 0);
    case WM_SYSKEYDOWN:
      if ((w == VK_DOWN || w == VK_UP) && style_ != kSimpleCombo) {
        showDropDown(!dropped_);
        return 0;
      }
      handled = false;
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Comes before the caret is placed, since WM_SETFOCUS selects the whole text and would undo
      // it.
      if (GetFocus() != hwnd_) SetFocus(hwnd_);
      const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (style_ == kDropDownList || inRect(buttonRect(), pt)) {
        pressed_ = true;
        showDropDown(!dropped_);
      } else if (inRect(editRect(), pt)) {
        const int32_t at = caretFromX(pt.x);
        // With Shift the old anchor stays and the selection stretches to the click.
        if (!(w & MK_SHIFT)) anchor_ = at;
        selStart_ = std::min(anchor_, at);
        selLength_ = std::abs(at - anchor_);
        InvalidateRect(hwnd_, nullptr, 1);
      }
      handled = false;
      return 0;
    }
    case WM_LBUTTONUP:
      if (pressed_) {
        pressed_ = false;
        InvalidateRect(hwnd_, nullptr, 1);
      }
      handled = false;
      return 0;
    default: break;
  }
  handled = false;
  return 0;
}

}  // namespace zrv::forms
