#include "platform/forms/StdControls.h"

#include <algorithm>

#include "platform/HandleTable.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/Form.h"
#include "platform/forms/StylePainter.h"
#include "platform/window/Clipboard.h"
#include "platform/window/WindowText.h"

namespace zrv::forms {

using namespace user;

ZRV_CLASS(Label, "VB", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFontMembers(c);
  declarePointerMembers(c);
  c.prop("Caption", &Label::Caption, &Label::setCaption);
  c.prop("Alignment", &Label::Alignment, &Label::setAlignment);
  c.prop("AutoSize", &Label::AutoSize, &Label::setAutoSize);
  c.prop("BackStyle", &Label::BackStyle, &Label::setBackStyle);
  c.prop("BorderStyle", &Label::BorderStyle, &Label::setBorderStyle);
  c.prop("WordWrap", &Label::WordWrap, &Label::setWordWrap);
  c.prop("UseMnemonic", &Label::UseMnemonic, &Label::setUseMnemonic);
  c.defaultMember("Caption");
  declareInputEvents(c, false);
  c.event("Change", asEvent<Label>(&Control::Change));
}

ZRV_CLASS(CommandButton, "VB", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  declarePointerMembers(c);
  c.prop("Caption", &CommandButton::Caption, &CommandButton::setCaption);
  c.prop("Default", &CommandButton::Default, &CommandButton::setDefault);
  c.prop("Cancel", &CommandButton::Cancel, &CommandButton::setCancel);
  c.prop("Value", &CommandButton::Value, &CommandButton::setValue);
  c.defaultMember("Value");
  declareInputEvents(c);
}

ZRV_CLASS(TextBox, "VB", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  declarePointerMembers(c);
  c.prop("Text", &TextBox::Text, &TextBox::setText);
  c.prop("MultiLine", &TextBox::MultiLine, &TextBox::setMultiLine);
  c.prop("ScrollBars", &TextBox::ScrollBars, &TextBox::setScrollBars);
  c.prop("PasswordChar", &TextBox::PasswordChar, &TextBox::setPasswordChar);
  c.prop("Locked", &TextBox::Locked, &TextBox::setLocked);
  c.prop("MaxLength", &TextBox::MaxLength, &TextBox::setMaxLength);
  c.prop("Alignment", &TextBox::Alignment, &TextBox::setAlignment);
  c.prop("BorderStyle", &TextBox::BorderStyle, &TextBox::setBorderStyle);
  c.prop("SelStart", &TextBox::SelStart, &TextBox::setSelStart);
  c.prop("SelLength", &TextBox::SelLength, &TextBox::setSelLength);
  c.prop("SelText", &TextBox::SelText, &TextBox::setSelText);
  c.defaultMember("Text");
  declareInputEvents(c);
  c.event("Change", asEvent<TextBox>(&Control::Change));
}

namespace {
[[maybe_unused]] const bool kStdControlsRegistered = [] {
  registerControlClass("Label", [] { return std::static_pointer_cast<Control>(make<Label>()); });
  registerControlClass("CommandButton", [] { return std::static_pointer_cast<Control>(make<CommandButton>()); });
  registerControlClass("TextBox", [] { return std::static_pointer_cast<Control>(make<TextBox>()); });
  return true;
}();

constexpr uint32_t kWindowColour = 0x80000005u;
constexpr uint32_t kWindowTextColour = 0x80000008u;

UINT alignFlags(int16_t alignment) {
  return alignment == vbRightJustify ? gdi::DT_RIGHT : (alignment == vbCenter ? gdi::DT_CENTER : gdi::DT_LEFT);
}
}  // namespace

// ---- Label -------------------------------------------------------------------------------------

Label::Label() { setTabStop(false); }

void Label::initProperties() { caption_ = Name(); }

std::string Label::Caption() const {
  touch();
  return caption_;
}

void Label::setCaption(const std::string& value) {
  touch();
  if (caption_ == value) return;
  caption_ = value;
  if (autoSize_) fitToCaption();
  invalidate();
  raiseChange();
}

void Label::setAlignment(int16_t value) {
  if (value < 0 || value > 2) raise(err::InvalidPropertyValue);
  alignment_ = value;
  invalidate();
}

void Label::setAutoSize(bool value) {
  autoSize_ = value;
  if (value) fitToCaption();
}

void Label::setBackStyle(int16_t value) {
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  backStyle_ = value;
  invalidate();
}

void Label::setBorderStyle(int16_t value) {
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  borderStyle_ = value;
  invalidate();
}

void Label::setWordWrap(bool value) {
  wordWrap_ = value;
  if (autoSize_) fitToCaption();
  invalidate();
}

void Label::setUseMnemonic(bool value) {
  useMnemonic_ = value;
  invalidate();
}

void Label::fitToCaption() {
  const int border = borderStyle_ != 0 ? 2 : 0;
  const RECT r = style::textBounds(caption_, font(),
                                   RECT{0, 0, wordWrap_ ? pixelRect().right - pixelRect().left - 2 * border : 32767, 0},
                                   (wordWrap_ ? gdi::DT_WORDBREAK : 0) | (useMnemonic_ ? 0 : gdi::DT_NOPREFIX));
  const double tw = twipsPerPixel();
  setTwipRect(leftTwips(), topTwips(), (r.right - r.left + 2 * border) * tw, (r.bottom - r.top + 2 * border) * tw);
}

void Label::paint(HDC dc, const RECT& client) {
  if (backStyle_ == 1) style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  RECT r = client;
  if (borderStyle_ != 0) {
    style::sunkenFrame(dc, r);
    gdi::InflateRect(&r, -2, -2);
  }
  UINT format = alignFlags(alignment_) | (useMnemonic_ ? 0 : gdi::DT_NOPREFIX);
  format |= wordWrap_ || !autoSize_ ? gdi::DT_WORDBREAK : 0;
  style::caption(dc, caption_, r, format, static_cast<uint32_t>(ForeColor()), font(), enabledOnForm());
}

// ---- CommandButton -----------------------------------------------------------------------------

CommandButton::CommandButton() = default;

void CommandButton::initProperties() { setCaption(Name()); }

std::string CommandButton::Caption() const {
  touch();
  return caption_;
}

void CommandButton::setCaption(const std::string& value) {
  touch();
  caption_ = value;
  if (window() != 0) SetWindowTextA(window(), value.c_str());
  invalidate();
}

void CommandButton::setDefault(bool value) {
  touch();
  if (value && form() != nullptr)
    for (const Ref<Control>& c : form()->controls())
      if (auto* b = dynamic_cast<CommandButton*>(c.get()); b != nullptr && b != this && b->default_) {
        b->default_ = false;
        b->invalidate();
      }
  default_ = value;
  invalidate();
}

void CommandButton::setCancel(bool value) {
  touch();
  if (value && form() != nullptr)
    for (const Ref<Control>& c : form()->controls())
      if (auto* b = dynamic_cast<CommandButton*>(c.get()); b != nullptr && b != this) b->cancel_ = false;
  cancel_ = value;
}

void CommandButton::setValue(bool value) {
  touch();
  if (value && !designing()) raiseClick();
}

void CommandButton::setPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  invalidate();
}

LRESULT CommandButton::classMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      tracking_ = true;
      setPressed(true);
      SetCapture(window());
      if (GetFocus() != window()) user::SetFocus(window());
      return 0;
    case WM_MOUSEMOVE:
      if (tracking_) {
        RECT r{};
        GetClientRect(window(), &r);
        const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        setPressed(gdi::PtInRect(&r, p) != 0);
      }
      return 0;
    case WM_LBUTTONUP:
      // Click itself came from the shared handling (release inside after a press).
      tracking_ = false;
      setPressed(false);
      if (GetCapture() == window()) ReleaseCapture();
      return 0;
    case WM_KEYDOWN:
      if (w == VK_SPACE) {
        spaceDown_ = true;
        setPressed(true);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (w == VK_SPACE && spaceDown_) {
        spaceDown_ = false;
        setPressed(false);
        raiseClick();
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      spaceDown_ = false;
      tracking_ = false;
      setPressed(false);
      invalidate();
      break;
    case WM_SETFOCUS:
      invalidate();
      break;
    case WM_GETDLGCODE:
      return 0;
    default:
      break;
  }
  return Control::classMessage(msg, w, l);
}

void CommandButton::paint(HDC dc, const RECT& client) {
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  const bool focused = window() != 0 && GetFocus() == window();
  style::buttonFrame(dc, client, pressed_, default_ || focused);
  RECT text = client;
  gdi::InflateRect(&text, -4, -4);
  if (pressed_) gdi::OffsetRect(&text, 1, 1);
  style::caption(dc, caption_, text, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE,
                 static_cast<uint32_t>(ForeColor()), font(), enabledOnForm());
  if (focused) {
    RECT f = client;
    gdi::InflateRect(&f, -4, -4);
    style::focusMark(dc, f);
  }
}

// ---- TextBox -----------------------------------------------------------------------------------

TextBox::TextBox() {
  setBackColor(static_cast<int32_t>(kWindowColour));
  setForeColor(static_cast<int32_t>(kWindowTextColour));
}

void TextBox::initProperties() { assign(Name()); }

std::string TextBox::Text() const {
  touch();
  return text_;
}

void TextBox::setText(const std::string& value) {
  touch();
  // Through the window, so a procedure installed over it sees the change as WM_SETTEXT.
  if (window() != 0)
    SetWindowTextA(window(), value.c_str());
  else
    assign(value);
}

void TextBox::assign(std::string value) {
  const bool changed = value != text_;
  text_ = std::move(value);
  selStart_ = 0;
  selLength_ = 0;
  caretFirst_ = false;
  if (!changed) return;
  syncWindowText();
  invalidate();
  raiseChange();
}

void TextBox::syncWindowText() {
  // The window layer keeps its own copy of a window's text (what windowText and screen readers
  // see); GetWindowText asks the control itself.
  if (window() == 0) return;
  HandleTable& ht = HandleTable::instance();
  HandleTable::Scoped h(ht, ht.addConstMemory(text_.c_str(), text_.size() + 1));
  DefWindowProcA(window(), WM_SETTEXT, 0, h.get());
}

void TextBox::setMultiLine(bool value) {
  designOnly();
  multiLine_ = value;
}

void TextBox::setScrollBars(int16_t value) {
  designOnly();
  if (value < 0 || value > 3) raise(err::InvalidPropertyValue);
  scrollBars_ = value;
}

void TextBox::setPasswordChar(const std::string& value) {
  touch();
  passwordChar_ = value.substr(0, 1);
  invalidate();
}

void TextBox::setMaxLength(int32_t value) {
  touch();
  if (value < 0) raise(err::InvalidPropertyValue);
  maxLength_ = value;
}

void TextBox::setAlignment(int16_t value) {
  designOnly();
  if (value < 0 || value > 2) raise(err::InvalidPropertyValue);
  alignment_ = value;
}

void TextBox::setBorderStyle(int16_t value) {
  designOnly();
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  borderStyle_ = value;
}

int32_t TextBox::SelStart() const {
  touch();
  return static_cast<int32_t>(selStart_);
}

void TextBox::setSelStart(int32_t value) {
  touch();
  if (value < 0) raise(err::InvalidPropertyValue);
  selStart_ = std::min(static_cast<size_t>(value), text_.size());
  selLength_ = 0;
  caretFirst_ = false;
  invalidate();
}

int32_t TextBox::SelLength() const {
  touch();
  return static_cast<int32_t>(selLength_);
}

void TextBox::setSelLength(int32_t value) {
  touch();
  if (value < 0) raise(err::InvalidPropertyValue);
  selLength_ = std::min(static_cast<size_t>(value), text_.size() - selStart_);
  caretFirst_ = false;
  invalidate();
}

std::string TextBox::SelText() const {
  touch();
  return text_.substr(selStart_, selLength_);
}

void TextBox::setSelText(const std::string& value) {
  touch();
  replaceSelection(value, false);
}

void TextBox::replaceSelection(const std::string& with, bool typed) {
  std::string insert = with;
  if (typed && maxLength_ > 0) {
    const size_t room = static_cast<size_t>(maxLength_) > text_.size() - selLength_
                            ? static_cast<size_t>(maxLength_) - (text_.size() - selLength_)
                            : 0;
    if (insert.size() > room) insert.resize(room);
    if (insert.empty() && !with.empty()) return;  // full: the key is refused
  }
  // In place: text added at the end (a log growing line by line, as SelStart = length and SelText
  // do it) costs what is added, not the whole text.
  const bool appended = selLength_ == 0 && selStart_ == text_.size();
  const bool changed = text_.compare(selStart_, selLength_, insert) != 0;
  text_.replace(selStart_, selLength_, insert);
  selStart_ += insert.size();
  selLength_ = 0;
  caretFirst_ = false;
  invalidate();
  if (!changed) return;
  if (appended && window() != 0)
    appendWindowText(window(), insert);
  else
    syncWindowText();
  raiseChange();
}

std::string TextBox::shown() const {
  if (passwordChar_.empty() || multiLine_) return text_;
  return std::string(text_.size(), passwordChar_[0]);
}

size_t TextBox::offsetAt(int x, int y) {
  (void)y;
  // One line: the character boundary nearest to x.
  HDC dc = gdi::CreateCompatibleDC(0);
  gdi::HFONT f = style::createFont(font());
  gdi::HGDIOBJ old = gdi::SelectObject(dc, f);
  const std::string s = shown();
  size_t best = s.size();
  int prev = 0;
  for (size_t i = 1; i <= s.size(); ++i) {
    gdi::SIZE sz{};
    gdi::GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(i), &sz);
    if (x - 2 < (prev + sz.cx) / 2) {
      best = i - 1;
      break;
    }
    prev = sz.cx;
  }
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(f);
  gdi::DeleteDC(dc);
  return best;
}

LRESULT TextBox::classMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SETTEXT:
      assign(HandleTable::instance().readNarrow(l));
      return 1;
    case WM_GETTEXT: {
      if (w == 0) return 0;
      const size_t n = std::min(text_.size(), static_cast<size_t>(w - 1));
      std::string out = text_.substr(0, n);
      out.push_back('\0');
      if (!HandleTable::instance().write(l, out.data(), out.size())) return 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text_.size());
    case WM_GETDLGCODE:
      return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != window()) user::SetFocus(window());
      if (!multiLine_) {
        selStart_ = offsetAt(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        selLength_ = 0;
        invalidate();
      }
      return 0;
    case WM_CHAR: {
      const auto ch = static_cast<unsigned char>(w & 0xFF);
      if (locked_) return 0;
      if (ch == 8) {
        if (selLength_ == 0 && selStart_ > 0) {
          // A line break of a multi-line text goes as one.
          const size_t n = multiLine_ && selStart_ >= 2 && text_.compare(selStart_ - 2, 2, "\r\n") == 0 ? 2 : 1;
          selStart_ -= n;
          selLength_ = n;
        }
        replaceSelection("", true);
      } else if (ch == 13) {
        if (multiLine_) replaceSelection("\r\n", true);
      } else if (ch >= 32 || (ch == 9 && multiLine_)) {
        replaceSelection(std::string(1, static_cast<char>(ch)), true);
      }
      return 0;
    }
    case WM_KEYDOWN:
      switch (w) {
        case VK_DELETE:
          if (locked_) return 0;
          if (selLength_ == 0 && selStart_ < text_.size())
            selLength_ = multiLine_ && text_.compare(selStart_, 2, "\r\n") == 0 ? 2 : 1;
          replaceSelection("", true);
          return 0;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_UP:
        case VK_DOWN:
          moveCaret(static_cast<UINT>(w), (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                    (GetKeyState(VK_CONTROL) & 0x8000) != 0);
          return 0;
        case 'A':
        case 'C':
        case 'V':
        case 'X':
          if ((GetKeyState(VK_CONTROL) & 0x8000) == 0 || (GetKeyState(VK_MENU) & 0x8000) != 0) break;
          clipboardKey(static_cast<char>(w));
          return 0;
        default:
          break;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      invalidate();
      break;
    default:
      break;
  }
  return Control::classMessage(msg, w, l);
}

size_t TextBox::lineStart(size_t at) const {
  if (at < 2) return 0;
  const size_t br = text_.rfind("\r\n", at - 2);
  return br == std::string::npos ? 0 : br + 2;
}

size_t TextBox::lineEnd(size_t at) const {
  const size_t br = text_.find("\r\n", at);
  return br == std::string::npos ? text_.size() : br;
}

void TextBox::moveCaret(UINT key, bool extend, bool ctrl) {
  const size_t end = selStart_ + selLength_;
  const size_t caret = caretFirst_ ? selStart_ : end;
  size_t to = caret;
  switch (key) {
    case VK_HOME:
      to = multiLine_ && !ctrl ? lineStart(caret) : 0;
      break;
    case VK_END:
      to = multiLine_ && !ctrl ? lineEnd(caret) : text_.size();
      break;
    case VK_LEFT:
      if (!extend && selLength_ != 0) {
        to = selStart_;  // an arrow ends the selection on its side
      } else if (caret > 0) {
        to = caret - (multiLine_ && caret >= 2 && text_.compare(caret - 2, 2, "\r\n") == 0 ? 2 : 1);
      }
      break;
    case VK_RIGHT:
      if (!extend && selLength_ != 0) {
        to = end;
      } else if (caret < text_.size()) {
        to = caret + (multiLine_ && text_.compare(caret, 2, "\r\n") == 0 ? 2 : 1);
      }
      break;
    case VK_UP:
    case VK_DOWN: {
      // Lines are the text's own (CR LF); the column is kept, or the end of a shorter line.
      if (!multiLine_) return;
      const size_t start = lineStart(caret);
      const size_t column = caret - start;
      if (key == VK_UP) {
        if (start == 0) return;
        const size_t above = lineStart(start - 2);
        to = std::min(above + column, lineEnd(above));
      } else {
        const size_t stop = lineEnd(caret);
        if (stop == text_.size()) return;
        const size_t below = stop + 2;
        to = std::min(below + column, lineEnd(below));
      }
      break;
    }
    default:
      return;
  }
  // Shift moves the caret and keeps the other end of the selection where it is.
  const size_t anchor = extend ? (caretFirst_ ? end : selStart_) : to;
  selStart_ = std::min(anchor, to);
  selLength_ = std::max(anchor, to) - selStart_;
  caretFirst_ = to < anchor;
  invalidate();
}

void TextBox::clipboardKey(char key) {
  // A password box gives nothing away: no copy, no cut.
  const bool secret = !passwordChar_.empty();
  switch (key) {
    case 'A':
      selStart_ = 0;
      selLength_ = text_.size();
      caretFirst_ = false;
      invalidate();
      return;
    case 'C':
      if (!secret && selLength_ != 0) user::clipboard::setText(text_.substr(selStart_, selLength_));
      return;
    case 'X':
      if (secret || locked_ || selLength_ == 0) return;
      user::clipboard::setText(text_.substr(selStart_, selLength_));
      replaceSelection("", true);
      return;
    case 'V': {
      if (locked_) return;
      std::string text = user::clipboard::text().value_or(std::string());
      // A one-line box takes the first line.
      if (!multiLine_) text = text.substr(0, text.find_first_of("\r\n"));
      if (!text.empty()) replaceSelection(text, true);
      return;
    }
    default:
      return;
  }
}

void TextBox::paint(HDC dc, const RECT& client) {
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  RECT r = client;
  if (borderStyle_ != 0) {
    style::sunkenFrame(dc, r);
    gdi::InflateRect(&r, -2, -2);
  }
  RECT text = r;
  gdi::InflateRect(&text, -1, -1);
  const std::string s = shown();
  const UINT format = gdi::DT_NOPREFIX | alignFlags(alignment_) |
                      (multiLine_ ? gdi::DT_WORDBREAK | gdi::DT_EXPANDTABS : gdi::DT_SINGLELINE);
  style::caption(dc, s, text, format, static_cast<uint32_t>(ForeColor()), font(), true);
  // The caret of a focused one-line field: a line after the text before SelStart.
  if (window() != 0 && GetFocus() == window() && !multiLine_) {
    gdi::HFONT f = style::createFont(font());
    gdi::HGDIOBJ old = gdi::SelectObject(dc, f);
    gdi::SIZE sz{};
    gdi::GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(selStart_ + selLength_), &sz);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(f);
    RECT caret{text.left + sz.cx, text.top, text.left + sz.cx + 1, text.top + std::max(sz.cy, 13)};
    style::fill(dc, caret, kWindowTextColour);
  }
}

}  // namespace zrv::forms
