/*
 * Runs a one-line rename field as a child window that is painted and edited by hand. A map from
 * window handle to editor lets the shared window procedure reach the right LabelEditor, and a
 * non-zero hwnd_ is the sign that an edit is running. Keys, characters and clicks change text_,
 * caret_ and anchor_; fit() then sizes the window, sets the scroll and asks for a repaint. Both
 * end() and abandon() clear hwnd_ and the map entry before they destroy the window, so messages
 * sent meanwhile find no editor.
 */
#include "platform/forms/LabelEditor.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"

namespace zrv::forms {

using namespace zrv::user;

namespace {

// Pixels kept free at each side of the text; fit() counts it twice, positionAt() and paint() once
// at the left.
constexpr int kPad = 3;

// One map per thread, since a window's messages are handled on the thread that created it.
std::unordered_map<HWND, LabelEditor*>& editors() {
  thread_local std::unordered_map<HWND, LabelEditor*> map;
  return map;
}

// Messages sent during CreateWindowExA, or after end() took the entry out, find no editor and get
// the default handling.
LRESULT editorProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto& map = editors();
  const auto it = map.find(hwnd);
  if (it == map.end()) return DefWindowProcA(hwnd, msg, w, l);
  // Reached with an entry still present when the window goes by another way than end() or
  // abandon(), such as with its parent.
  if (msg == WM_NCDESTROY) {
    map.erase(it);
    return DefWindowProcA(hwnd, msg, w, l);
  }
  return it->second->message(msg, w, l);
}

void registerEditorClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc;
    wc.lpfnWndProc = makeWindowProc(&editorProc);
    wc.hCursor = LoadCursorA(0, IDC_IBEAM);
    wc.lpszClassName = "ZrvLabelEdit";
    RegisterClassA(&wc);
  });
}

// The high bit tells that the key is down; the low bit is only its toggle state.
bool keyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

LabelEditor::~LabelEditor() { abandon(); }

void LabelEditor::abandon() {
  // Dropped first, so that nothing set off by the destruction can reach the owner.
  done_ = nullptr;
  if (hwnd_ != 0) {
    const HWND h = hwnd_;
    hwnd_ = 0;
    editors().erase(h);
    if (IsWindow(h)) DestroyWindow(h);
  }
}

void LabelEditor::open(HWND parent, const RECT& label, int maxRight, const std::string& text, gdi::HFONT font,
                       Done done) {
  // An edit still running ends unaccepted, and its owner hears so before the new one starts.
  end(false, false);
  registerEditorClass();
  parent_ = parent;
  label_ = label;
  // Never left of the label's right edge: fit() passes this to std::clamp, whose upper bound must
  // not lie below the lower one.
  maxRight_ = std::max(static_cast<int>(label.right), maxRight);
  font_ = font;
  text_ = text;
  anchor_ = 0;
  caret_ = static_cast<int>(text_.size());
  scroll_ = 0;
  done_ = std::move(done);
  hwnd_ = CreateWindowExA(0, "ZrvLabelEdit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, label.left, label.top,
                          std::max(1, static_cast<int>(label.right - label.left)),
                          std::max(1, static_cast<int>(label.bottom - label.top)), parent, 0, 0, 0);
  // Entered before SetFocus, so that message() gets the focus messages.
  editors()[hwnd_] = this;
  fit();
  SetFocus(hwnd_);
}

void LabelEditor::end(bool accept, bool refocus) {
  if (hwnd_ == 0) return;
  // Inactive first: giving the focus back and destroying the window come back here.
  const HWND h = hwnd_;
  hwnd_ = 0;
  editors().erase(h);
  // Only a field that still has the focus gives it back; otherwise it would be pulled from the
  // window the user went to.
  if (refocus && GetFocus() == h && IsWindow(parent_)) SetFocus(parent_);
  if (IsWindow(h)) DestroyWindow(h);
  // Moved to a local because the handler may call open(), which assigns done_ while this function
  // is still running.
  Done done = std::move(done_);
  done_ = nullptr;
  if (done) done(accept, text_);
}

int LabelEditor::textWidth(int count) const {
  if (count <= 0 || hwnd_ == 0) return 0;
  HDC dc = GetDC(hwnd_);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, font_);
  gdi::SIZE size{};
  gdi::GetTextExtentPoint32A(dc, text_.data(), count, &size);
  gdi::SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return size.cx;
}

// A click falls to the nearer side of a character. With widths 0, 6 and 14, a target of 9 is past
// 3 but short of 10 and gives position 1; 10 gives 2.
int LabelEditor::positionAt(int x) const {
  const int target = x - kPad + scroll_;
  int best = 0;
  for (int i = 1; i <= static_cast<int>(text_.size()); ++i) {
    const int wPrev = textWidth(i - 1);
    const int wThis = textWidth(i);
    if (target < (wPrev + wThis) / 2) break;
    best = i;
  }
  return best;
}

// Grows the field with its text (never narrower than the label, never past maxRight) and keeps
// the caret in sight.
void LabelEditor::fit() {
  if (hwnd_ == 0) return;
  // A text 40 pixels wide asks for 40 + 6 + 8 = 54.
  const int want = textWidth(static_cast<int>(text_.size())) + 2 * kPad + 8;
  const int width = std::clamp(want, static_cast<int>(label_.right - label_.left), maxRight_ - label_.left);
  SetWindowPos(hwnd_, 0, label_.left, label_.top, std::max(1, width), label_.bottom - label_.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int room = std::max(1, static_cast<int>(client.right) - 2 * kPad);
  const int caretX = textWidth(caret_);
  // With room for 100 pixels, a caret at 120 scrolls the text by 20; moving it back to 10 then
  // lowers the scroll to 10.
  if (caretX - scroll_ > room) scroll_ = caretX - room;
  if (caretX < scroll_) scroll_ = caretX;
  scroll_ = std::max(0, scroll_);
  InvalidateRect(hwnd_, nullptr, gdi::FALSE);
}

// With nothing selected this inserts; with an empty text it deletes the selection. Caret and
// anchor both end up behind the new text.
void LabelEditor::replaceSelection(const std::string& with) {
  const int a = selStart();
  const int b = selEnd();
  text_.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), with);
  caret_ = anchor_ = a + static_cast<int>(with.size());
  fit();
}

void LabelEditor::moveCaret(int to, bool extend) {
  // Clamped here, so the arrow keys may pass caret_ - 1 at the start or caret_ + 1 at the end.
  caret_ = std::clamp(to, 0, static_cast<int>(text_.size()));
  if (!extend) anchor_ = caret_;
  fit();
}

void LabelEditor::paint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client{};
  GetClientRect(hwnd_, &client);
  gdi::FillRect(dc, &client, gdi::GetSysColorBrush(gdi::COLOR_WINDOW));
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, font_);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  gdi::SIZE line{};
  // Measured on fixed letters, so that an empty text still has a line height for the caret.
  gdi::GetTextExtentPoint32A(dc, "Ag", 2, &line);
  const int y = std::max(0, (static_cast<int>(client.bottom) - line.cy) / 2);
  const int x0 = kPad - scroll_;
  const int a = selStart();
  const int b = selEnd();
  const bool focused = GetFocus() == hwnd_;
  if (a < b) {
    RECT sel{x0 + textWidth(a), y, x0 + textWidth(b), y + line.cy};
    gdi::FillRect(dc, &sel, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
  }
  // Three runs: before, inside and after the selection, each in its colour.
  const int cuts[4] = {0, a, b, static_cast<int>(text_.size())};
  for (int part = 0; part < 3; ++part) {
    if (cuts[part + 1] <= cuts[part]) continue;
    gdi::SetTextColor(dc, gdi::GetSysColor(part == 1 ? gdi::COLOR_HIGHLIGHTTEXT : gdi::COLOR_WINDOWTEXT));
    gdi::TextOutA(dc, x0 + textWidth(cuts[part]), y, text_.data() + cuts[part], cuts[part + 1] - cuts[part]);
  }
  if (focused && a == b) {
    const int cx = x0 + textWidth(caret_);
    RECT caret{cx, y, cx + 1, y + line.cy};
    gdi::FillRect(dc, &caret, gdi::GetSysColorBrush(gdi::COLOR_WINDOWTEXT));
  }
  gdi::SelectObject(dc, old);
  EndPaint(hwnd_, &ps);
}

LRESULT LabelEditor::message(UINT msg, WPARAM w, LPARAM l) {
  const HWND self = hwnd_;
  switch (msg) {
    case WM_PAINT: paint(); return 0;
    // paint() fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KILLFOCUS:
      // The focus went elsewhere: the edit ends with what was typed.
      end(true, false);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (msg == WM_LBUTTONDBLCLK) {
        anchor_ = 0;
        caret_ = static_cast<int>(text_.size());
        fit();
      } else {
        moveCaret(positionAt(GET_X_LPARAM(l)), (w & MK_SHIFT) != 0);
      }
      return 0;
    case WM_KEYDOWN: {
      const bool shift = keyDown(VK_SHIFT);
      switch (w) {
        case VK_RETURN: end(true); return 0;
        case VK_ESCAPE: end(false); return 0;
        // Without Shift a selection collapses to its edge: from 2 to 5 selected, Left goes to 2
        // and Right to 5.
        case VK_LEFT: moveCaret(selStart() < selEnd() && !shift ? selStart() : caret_ - 1, shift); return 0;
        case VK_RIGHT: moveCaret(selStart() < selEnd() && !shift ? selEnd() : caret_ + 1, shift); return 0;
        case VK_HOME: moveCaret(0, shift); return 0;
        case VK_END: moveCaret(static_cast<int>(text_.size()), shift); return 0;
        case VK_DELETE:
          // With nothing selected the next character is selected and then removed; at the end of
          // the text that is an empty range.
          if (selStart() == selEnd()) anchor_ = std::min(caret_ + 1, static_cast<int>(text_.size()));
          replaceSelection("");
          return 0;
        default:
          if (w == 'A' && keyDown(VK_CONTROL)) {
            anchor_ = 0;
            moveCaret(static_cast<int>(text_.size()), true);
          }
          return 0;
      }
    }
    case WM_CHAR: {
      const auto c = static_cast<unsigned char>(w & 0xFF);
      if (c == 8) {
        if (selStart() == selEnd()) anchor_ = std::max(0, caret_ - 1);
        replaceSelection("");
      } else if (c >= 32 && !keyDown(VK_CONTROL)) {
        // Control characters, and whatever is typed with Ctrl down, never get here.
        replaceSelection(std::string(1, static_cast<char>(c)));
      }
      return 0;
    }
    case WM_SETFOCUS:
      // The caret bar is drawn only with the focus.
      InvalidateRect(self, nullptr, gdi::FALSE);
      return 0;
    default: break;
  }
  return DefWindowProcA(self, msg, w, l);
}

}  // namespace zrv::forms
