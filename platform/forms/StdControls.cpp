/*
 * Implements a self-drawn label, push button and text box, and registers each under its class name
 * so it can be created from that name. In the text box, messages and property setters end in
 * assign or replaceSelection, the two places below that change the text, or in select, which moves
 * the caret. Those mark the layout as out of date; layout() later splits the text into lines, and
 * caret placement, hit testing, scrolling and painting all work from those lines. Text offsets are
 * byte positions in the text, while x values are pixels from the left edge of the unscrolled
 * content.
 */
#include "platform/forms/StdControls.h"

#include <algorithm>
#include <cctype>

#include "platform/HandleTable.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/Form.h"
#include "platform/forms/StylePainter.h"
#include "platform/window/Caret.h"
#include "platform/window/Clipboard.h"
#include "platform/window/WindowText.h"

namespace zrv::forms {

using namespace user;

// Binds the property names to getter and setter pairs, with Caption as the default member. No
// focus members are declared here, unlike the two classes below, and the constructor turns the tab
// stop off.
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
// The lambda runs while the program's static objects are initialised, so the three names are known
// without a call from elsewhere. The constant exists only to carry that initialiser, hence
// maybe_unused.
[[maybe_unused]] const bool kStdControlsRegistered = [] {
  registerControlClass("Label", [] { return std::static_pointer_cast<Control>(make<Label>()); });
  registerControlClass("CommandButton", [] { return std::static_pointer_cast<Control>(make<CommandButton>()); });
  registerControlClass("TextBox", [] { return std::static_pointer_cast<Control>(make<TextBox>()); });
  return true;
}();

// A colour with the top bit set holds a system colour index in its low bits, the same form paint()
// builds for the highlight; it is turned into real ink only when drawing.
constexpr uint32_t kWindowColour = 0x80000005u;
constexpr uint32_t kWindowTextColour = 0x80000008u;

// Anything other than right or centre falls back to left, so the result is a valid format even for
// an unexpected value.
UINT alignFlags(int16_t alignment) {
  return alignment == vbRightJustify ? gdi::DT_RIGHT : (alignment == vbCenter ? gdi::DT_CENTER : gdi::DT_LEFT);
}
}  // namespace

// ---- Label -------------------------------------------------------------------------------------

Label::Label() { setTabStop(false); }

// Writes the field directly instead of calling setCaption, so giving a new label its name as
// caption raises no Change.
void Label::initProperties() { caption_ = Name(); }

std::string Label::Caption() const {
  touch();
  return caption_;
}

// An equal caption returns early, with no repaint and no Change. Otherwise the size is fitted
// before Change is raised, so a handler reading Width or Height sees the size for the new text.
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

// Turning it off leaves the label at the size it last had.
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

// Refits an auto-sized label because wrapping changes how the text is measured: inside the current
// width when on, on practically unlimited lines when off.
void Label::setWordWrap(bool value) {
  wordWrap_ = value;
  if (autoSize_) fitToCaption();
  invalidate();
}

void Label::setUseMnemonic(bool value) {
  useMnemonic_ = value;
  invalidate();
}

// Measures the caption, adds the border on both sides and sets the size in twips, keeping Left and
// Top. For a text of 50 by 13 pixels with a border, the label becomes 54 by 17 pixels, which at 15
// twips per pixel is 810 by 255. The mnemonic flag must match the one in paint(), or a caption
// with an ampersand is measured at another width than it is drawn.
void Label::fitToCaption() {
  const int border = borderStyle_ != 0 ? 2 : 0;
  const RECT r = style::textBounds(caption_, font(),
                                   RECT{0, 0, wordWrap_ ? pixelRect().right - pixelRect().left - 2 * border : 32767, 0},
                                   (wordWrap_ ? gdi::DT_WORDBREAK : 0) | (useMnemonic_ ? 0 : gdi::DT_NOPREFIX));
  const double tw = twipsPerPixel();
  setTwipRect(leftTwips(), topTwips(), (r.right - r.left + 2 * border) * tw, (r.bottom - r.top + 2 * border) * tw);
}

// With BackStyle 0 nothing is filled, so what lies behind the label stays visible around the
// letters.
void Label::paint(HDC dc, const RECT& client) {
  if (backStyle_ == 1) style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  RECT r = client;
  if (borderStyle_ != 0) {
    style::sunkenFrame(dc, r);
    // The same 2 pixels per side that fitToCaption() adds; changing one without the other would
    // cut the text of an auto-sized label.
    gdi::InflateRect(&r, -2, -2);
  }
  UINT format = alignFlags(alignment_) | (useMnemonic_ ? 0 : gdi::DT_NOPREFIX);
  // A label of fixed size breaks its text into lines even with WordWrap off. Only an auto-sized
  // label without WordWrap is drawn unbroken, which agrees with the very wide rectangle it was
  // measured in.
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

// The field is set before the window text, so whatever runs during SetWindowTextA already reads
// the new caption.
void CommandButton::setCaption(const std::string& value) {
  touch();
  caption_ = value;
  if (window() != 0) SetWindowTextA(window(), value.c_str());
  invalidate();
}

// Keeps at most one default button when one is set on a form: the others lose the flag first and
// are repainted, since the flag changes their frame. Setting False only clears this button and
// passes the role to no other. The flag is cleared in the field, not through this setter, so the
// loop does not start itself again.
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

// The same exclusive choice as Default, but without a repaint because paint() does not show the
// Cancel flag.
void CommandButton::setCancel(bool value) {
  touch();
  if (value && form() != nullptr)
    for (const Ref<Control>& c : form()->controls())
      if (auto* b = dynamic_cast<CommandButton*>(c.get()); b != nullptr && b != this) b->cancel_ = false;
  cancel_ = value;
}

// Works as a trigger, not a stored state: True at run time raises Click, while False, or any value
// at design time, does nothing.
void CommandButton::setValue(bool value) {
  touch();
  if (value && !designing()) raiseClick();
}

// The early return matters for dragging and for a held Space bar, which call this repeatedly with
// the same value and would otherwise repaint each time.
void CommandButton::setPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  invalidate();
}

// Tracks the two ways of pressing, mouse and Space, and keeps pressed_ in step with them. Cases
// that return end the message here; those that break go on to Control::classMessage.
LRESULT CommandButton::classMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      tracking_ = true;
      setPressed(true);
      // With the capture held, moves and the release arrive even when the pointer has left the
      // button, so it cannot stay drawn as pressed.
      SetCapture(window());
      if (GetFocus() != window()) user::SetFocus(window());
      return 0;
    case WM_MOUSEMOVE:
      if (tracking_) {
        RECT r{};
        GetClientRect(window(), &r);
        const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        // Dragging off the button lets it spring up and dragging back presses it again, while
        // tracking_ stays set until the release.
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
      // Requires that the press was seen here too: a Space pressed in another control and released
      // after the focus moved to this one raises no Click. The state is cleared before
      // raiseClick(), so a handler that shows a dialog does not run with the button still marked
      // as held.
      if (w == VK_SPACE && spaceDown_) {
        spaceDown_ = false;
        setPressed(false);
        raiseClick();
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      // Losing the focus abandons a press in progress, so a later release of Space raises nothing.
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
  // The default button and the focused one get the same frame; only the focused one also gets the
  // focus mark.
  style::buttonFrame(dc, client, pressed_, default_ || focused);
  RECT text = client;
  gdi::InflateRect(&text, -4, -4);
  // The caption moves one pixel right and down with the pressed look.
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

// With a window the text arrives in assign() by way of WM_SETTEXT in classMessage; without one
// assign() is called directly. Both paths reset the selection and raise Change only for a
// different text.
void TextBox::setText(const std::string& value) {
  touch();
  // Through the window, so a procedure installed over it sees the change as WM_SETTEXT.
  if (window() != 0)
    SetWindowTextA(window(), value.c_str());
  else
    assign(value);
}

// Replaces the whole text and puts caret, selection and scrolling back to the start, even when the
// text is equal. The layout is marked before placeCaret(), which lays out again for a focused box
// and would otherwise use line ranges of the old text. Change comes last, when the state is
// complete.
void TextBox::assign(std::string value) {
  const bool changed = value != text_;
  text_ = std::move(value);
  selStart_ = 0;
  selLength_ = 0;
  caretFirst_ = false;
  endAffinity_ = false;
  top_ = 0;
  xScroll_ = 0;
  wantX_ = -1;
  relayout();
  placeCaret();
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
  // Goes straight to the default procedure. SetWindowTextA would come back through WM_SETTEXT to
  // assign(), which resets the selection and would throw the caret to the start after each edit.
  // The added byte in the size above is the terminating zero.
  DefWindowProcA(window(), WM_SETTEXT, 0, h.get());
}

// Drops the cached font and marks the layout, since character widths and line height come from the
// font.
void TextBox::setFont(const FontDesc& font) {
  Control::setFont(font);
  fonts_.reset();
  relayout();
  if (window() != 0 && GetFocus() == window()) {
    // The caret takes the new line height.
    layout();
    CreateCaret(window(), 0, 1, lineHeight_);
    placeCaret();
    ShowCaret(window());
  }
  invalidate();
}

void TextBox::setMultiLine(bool value) {
  designOnly();
  multiLine_ = value;
  relayout();
}

// The value is a pair of bits: 1 for the horizontal bar, 2 for the vertical one, 3 for both. They
// take effect only in a multi-line box.
void TextBox::setScrollBars(int16_t value) {
  designOnly();
  if (value < 0 || value > 3) raise(err::InvalidPropertyValue);
  scrollBars_ = value;
  relayout();
}

// Keeps only the first character; an empty string turns masking off. The relayout is needed
// because the displayed string and its widths change although the text does not.
void TextBox::setPasswordChar(const std::string& value) {
  touch();
  passwordChar_ = value.substr(0, 1);
  relayout();
  placeCaret();
  invalidate();
}

// Zero means no limit. Text already longer than the new limit is not cut; the limit is applied
// only to typed and pasted text.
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
  relayout();
}

int32_t TextBox::SelStart() const {
  touch();
  return static_cast<int32_t>(selStart_);
}

// Collapses the selection to a caret at the given offset. A value past the end is brought back to
// it: 50 in a text of 10 characters gives 10.
void TextBox::setSelStart(int32_t value) {
  touch();
  if (value < 0) raise(err::InvalidPropertyValue);
  const size_t at = std::min(static_cast<size_t>(value), text_.size());
  select(at, at);
}

int32_t TextBox::SelLength() const {
  touch();
  return static_cast<int32_t>(selLength_);
}

void TextBox::setSelLength(int32_t value) {
  touch();
  if (value < 0) raise(err::InvalidPropertyValue);
  // The length is limited to what remains before it is added, so a huge value cannot run past the
  // end. With 10 characters and a start of 7, a length of 100 selects 7 to 10.
  select(selStart_, selStart_ + std::min(static_cast<size_t>(value), text_.size() - selStart_));
}

std::string TextBox::SelText() const {
  touch();
  return text_.substr(selStart_, selLength_);
}

void TextBox::setSelText(const std::string& value) {
  touch();
  replaceSelection(value, false);
}

// Counts lines as displayed, so a wrapped paragraph counts once per row. An empty text still
// counts as one line.
int32_t TextBox::shownLineCount() {
  touch();
  layout();
  return static_cast<int32_t>(lines_.size());
}

// The second argument is where the caret goes, the first is the end that stays. Storage is always
// start plus length, with caretFirst_ recording that the caret is at the front: select(8, 3)
// stores start 3, length 5 and caretFirst_ true. endAffinity_ is left alone, so callers set it
// beforehand.
void TextBox::select(size_t anchor, size_t to) {
  anchor = std::min(anchor, text_.size());
  to = std::min(to, text_.size());
  selStart_ = std::min(anchor, to);
  selLength_ = std::max(anchor, to) - selStart_;
  caretFirst_ = to < anchor;
  ensureCaretVisible();
  invalidate();
}

// Common path for typing, deleting, pasting and SelText. The typed flag decides whether MaxLength
// applies, so SelText set by code may exceed it. Deleting is a replacement with an empty string.
void TextBox::replaceSelection(const std::string& with, bool typed) {
  std::string insert = with;
  if (typed && maxLength_ > 0) {
    // The selected text frees its own room. With a limit of 10, a text of 9 and 2 selected, 7
    // remain and 3 may be added, so a paste of 5 characters keeps its first 3. A text already over
    // the limit gives 0, not a wrapped unsigned number.
    const size_t room = static_cast<size_t>(maxLength_) > text_.size() - selLength_
                            ? static_cast<size_t>(maxLength_) - (text_.size() - selLength_)
                            : 0;
    if (insert.size() > room) insert.resize(room);
    if (insert.empty() && !with.empty()) return;  // full: the key is refused
  }
  // In place: text added at the end (a log growing line by line, as SelStart = length and SelText
  // do it) costs what is added, not the whole text.
  const bool appended = selLength_ == 0 && selStart_ == text_.size();
  // Compared before the replacement, while the old characters are still there. Replacing a
  // selection with identical text moves the caret but raises no Change.
  const bool changed = text_.compare(selStart_, selLength_, insert) != 0;
  if (appended && multiLine_ && !layoutDirty_) {
    // Several additions may come before the next layout; the first one sets the mark and later
    // ones leave it. Layout only tests whether a mark is present, and takes the added part from
    // the length of display_.
    if (appendedFrom_ == std::string::npos) appendedFrom_ = text_.size();
  } else {
    relayout();
  }
  text_.replace(selStart_, selLength_, insert);
  selStart_ += insert.size();
  selLength_ = 0;
  caretFirst_ = false;
  endAffinity_ = false;
  wantX_ = -1;
  // Must follow the replacement and the new caret position, since it lays out the text and scrolls
  // to the caret.
  ensureCaretVisible();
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

// ---- layout ------------------------------------------------------------------------------------

RECT TextBox::textArea() {
  RECT r{0, 0, 0, 0};
  if (window() != 0) {
    GetClientRect(window(), &r);
  } else {
    const RECT p = pixelRect();
    r = RECT{0, 0, p.right - p.left, p.bottom - p.top};
  }
  if (borderStyle_ != 0) gdi::InflateRect(&r, -2, -2);
  RECT bars = r;
  if (multiLine_ && (scrollBars_ & 2) != 0) r.right = std::max(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL));
  if (multiLine_ && (scrollBars_ & 1) != 0) r.bottom = std::max(r.top, r.bottom - GetSystemMetrics(SM_CYHSCROLL));
  vbar_.setRect(RECT{r.right, bars.top, bars.right, r.bottom}, true);
  hbar_.setRect(RECT{bars.left, r.bottom, r.right, bars.bottom}, false);
  gdi::InflateRect(&r, -1, -1);
  r.right = std::max(r.left, r.right);
  r.bottom = std::max(r.top, r.bottom);
  return r;
}

// A tab reaches to the next tab stop, so its width depends on x, which must be measured from the
// start of the line without alignment shift or scrolling. With stops every 40 pixels, a tab at 50
// is 30 wide and one at 40 is a full 40.
int TextBox::advance(unsigned char ch, int x) const {
  if (ch == '\t' && multiLine_) return tabWidth_ - x % tabWidth_;
  return charWidth_[ch];
}

int TextBox::lineWidth(const Line& line) const {
  const std::string& s = display_;
  int x = 0;
  for (size_t i = line.start; i < line.end; ++i) x += advance(static_cast<unsigned char>(s[i]), x);
  return x;
}

// Brings line ranges, widths and font measures up to date, and returns quickly when nothing has
// changed, so callers may invoke it freely. A change of width matters only when lines wrap.
// Afterwards lines_ holds at least one line, which the code that indexes or clamps to it relies
// on.
void TextBox::layout() {
  const RECT area = textArea();
  const int width = area.right - area.left;
  const bool sameWidth = !wraps() || width == layoutWidth_;
  if (!layoutDirty_ && sameWidth && appendedFrom_ == std::string::npos) return;
  if (!layoutDirty_ && sameWidth && multiLine_ && !lines_.empty()) {
    // Text was only added at the end (a log growing line by line): lay out again from the last
    // line on, so each addition costs what it adds, not the whole text.
    appendedFrom_ = std::string::npos;
    // Only a multi-line box gets here, and there the displayed string equals the text because
    // masking is not applied, so the missing tail can be copied over directly.
    display_.append(text_, display_.size(), std::string::npos);
    const Line last = lines_.back();
    // The last line is removed and rebuilt from its own start, because added text can extend it,
    // wrap it, or complete a line break begun at its end. Earlier lines cannot be affected.
    lines_.pop_back();
    const size_t first = lines_.size();
    layoutLines(last.start, width);
    // When wrapping, the old last line may now break at an earlier blank and become narrower. If
    // it was the widest, the maximum has to be found again over all lines; otherwise the new lines
    // are enough.
    const bool mayShrink = wraps() && lineWidth(last) == widest_;
    if (mayShrink) {
      widest_ = 0;
      for (const Line& line : lines_) widest_ = std::max(widest_, lineWidth(line));
    } else {
      for (size_t i = first; i < lines_.size(); ++i) widest_ = std::max(widest_, lineWidth(lines_[i]));
    }
    return;
  }
  layoutDirty_ = false;
  appendedFrom_ = std::string::npos;
  layoutWidth_ = width;
  HDC dc = gdi::CreateCompatibleDC(0);
  // The previous font is selected back before the device context is deleted, so the cached font is
  // not left in use by it.
  gdi::HGDIOBJ old = gdi::SelectObject(dc, fonts_.get(font(), false));
  gdi::GetCharWidth32A(dc, 0, 255, charWidth_);
  gdi::TEXTMETRICA tm{};
  gdi::GetTextMetricsA(dc, &tm);
  gdi::SelectObject(dc, old);
  gdi::DeleteDC(dc);
  // At least 1 here and for the tab width, because both are used as divisors.
  lineHeight_ = std::max(1, static_cast<int>(tm.tmHeight));
  tabWidth_ = std::max(1, 8 * static_cast<int>(tm.tmAveCharWidth));

  lines_.clear();
  widest_ = 0;
  display_ = shown();
  if (!multiLine_) {
    lines_.push_back(Line{0, display_.size()});
    widest_ = lineWidth(lines_.back());
    return;
  }
  layoutLines(0, width);
  for (const Line& line : lines_) widest_ = std::max(widest_, lineWidth(line));
}

// Appends lines for display_ from the given offset, which must be the start of a line. The outer
// loop takes paragraphs between line breaks, the inner one cuts each to the width. Text ending in
// a break yields an empty last line: "ab" plus a break gives the ranges 0-2 and 4-4.
void TextBox::layoutLines(size_t from, int width) {
  const std::string& s = display_;
  size_t para = from;
  for (;;) {
    size_t stop = s.find("\r\n", para);
    if (stop == std::string::npos) stop = s.size();
    size_t pos = para;
    for (;;) {
      // As many characters as fit, broken after the last blank when there is one.
      int x = 0;
      size_t i = pos;
      size_t lastBreak = std::string::npos;
      while (i < stop) {
        const int a = advance(static_cast<unsigned char>(s[i]), x);
        // The test i > pos lets at least one character onto each line, so the loop advances even
        // when the width is zero. Blanks never cause a break themselves; they may hang past the
        // edge, and the next line starts with a word.
        if (wraps() && i > pos && x + a > width && s[i] != ' ') break;
        x += a;
        if (s[i] == ' ' || s[i] == '\t') lastBreak = i + 1;
        ++i;
      }
      if (i >= stop) {
        lines_.push_back(Line{pos, stop});
        break;
      }
      // With characters 10 wide and a width of 50, "abc defg" stops before the e; the last blank
      // gives a break at 4, so the lines are 0-4 and 4-8. Without a blank the word is cut where it
      // stopped fitting.
      const size_t brk = lastBreak != std::string::npos && lastBreak > pos ? lastBreak : i;
      // A wrapped line ends exactly where the next begins, while a real line break leaves a gap of
      // two. Caret placement and selection painting tell the two apart by this.
      lines_.push_back(Line{pos, brk});
      pos = brk;
    }
    if (stop == s.size()) break;
    para = stop + 2;
  }
}

// Pixels to move a line right for centre or right alignment; a multi-line box that scrolls
// sideways stays at the left. One pixel is kept free, the width the caret is created with. A line
// of 59 in an area of 100 leaves 40, so it moves 40 for right and 20 for centre.
int TextBox::alignShift(const Line& line) {
  if (alignment_ == vbLeftJustify || (multiLine_ && !wraps())) return 0;
  const RECT area = textArea();
  const int room = (area.right - area.left) - lineWidth(line) - 1;
  if (room <= 0) return 0;
  return alignment_ == vbRightJustify ? room : room / 2;
}

size_t TextBox::lineOf(size_t offset) const {
  // The last line starting at or before the offset.
  auto it = std::upper_bound(lines_.begin(), lines_.end(), offset,
                             [](size_t o, const Line& line) { return o < line.start; });
  return it == lines_.begin() ? 0 : static_cast<size_t>(it - lines_.begin()) - 1;
}

size_t TextBox::caretLine() {
  layout();
  const size_t c = caret();
  size_t line = lineOf(c);
  // At a wrap one offset is both the end of a line and the start of the next, and endAffinity_
  // picks the first. Both neighbours are checked, so the flag has no effect at any other offset.
  if (endAffinity_ && line > 0 && lines_[line].start == c && lines_[line - 1].end == c) --line;
  return line;
}

// Includes the alignment shift but neither scrolling nor the area's left edge, which callers add.
// An offset past the line's end gives the position of its end.
int TextBox::xOf(size_t line, size_t offset) {
  layout();
  const Line& l = lines_[line];
  const std::string& s = display_;
  int x = 0;
  for (size_t i = l.start; i < std::min(offset, l.end); ++i) x += advance(static_cast<unsigned char>(s[i]), x);
  return x + alignShift(l);
}

// Reverse of xOf(), in the same coordinates. The nearer side of a character wins: on one 10 pixels
// wide, 4 gives the offset before it and 5 the one after. The shift is subtracted when measuring
// so that tabs keep their stops.
size_t TextBox::offsetInLine(size_t line, int x) {
  layout();
  const Line& l = lines_[line];
  const std::string& s = display_;
  const int shift = alignShift(l);
  int at = shift;
  for (size_t i = l.start; i < l.end; ++i) {
    const int a = advance(static_cast<unsigned char>(s[i]), at - shift);
    if (x < at + a / 2) return i;
    at += a;
  }
  return l.end;
}

// Turns a client point into a text offset, bringing points outside the text to the nearest line.
// It also sets endAffinity_, so a caller that wants another value must set it after this call.
size_t TextBox::offsetAt(int x, int y) {
  layout();
  const RECT area = textArea();
  long line = 0;
  if (multiLine_) {
    const int dy = y - area.top;
    line = top_ + (dy < 0 ? -1 - (-dy - 1) / lineHeight_ : dy / lineHeight_);
    line = std::clamp(line, 0L, static_cast<long>(lines_.size()) - 1);
  }
  const auto n = static_cast<size_t>(line);
  const size_t at = offsetInLine(n, x - area.left + xScroll_);
  // A point past the end of a wrapped line puts the caret there, not at the next line's start.
  endAffinity_ = at == lines_[n].end && n + 1 < lines_.size() && lines_[n + 1].start == at;
  return at;
}

// Counts whole lines only, and at least one so that paging always moves. It divides by the
// measured line height, so callers lay out first.
int TextBox::visibleLines() {
  const RECT area = textArea();
  return std::max(1, static_cast<int>((area.bottom - area.top) / lineHeight_));
}

void TextBox::ensureCaretVisible() {
  layout();
  const size_t line = caretLine();
  if (multiLine_) {
    const int rows = visibleLines();
    if (static_cast<int>(line) < top_) top_ = static_cast<int>(line);
    if (static_cast<int>(line) >= top_ + rows) top_ = static_cast<int>(line) - rows + 1;
    top_ = std::clamp(top_, 0, std::max(0, static_cast<int>(lines_.size()) - 1));
  }
  if (!wraps()) {
    const RECT area = textArea();
    const int width = std::max(1, static_cast<int>(area.right - area.left));
    const int x = xOf(line, caret());
    // Moving left past the edge leaves a quarter of the width in view before the caret: width 100,
    // scroll 80 and caret 50 give a scroll of 25.
    if (x < xScroll_) xScroll_ = std::max(0, x - width / 4);
    // A one-line box opens a quarter of its width beyond the caret, so that typing does not scroll
    // on each key: width 100 and caret 120 give 46. The clamp below allows the same extra space,
    // or it would undo this.
    if (x >= xScroll_ + width) xScroll_ = x - width + 1 + (multiLine_ ? 0 : width / 4);
    xScroll_ = std::clamp(xScroll_, 0, std::max(0, widest_ + 1 - width) + (multiLine_ ? 0 : width / 4));
    // Once the caret fits without scrolling, a one-line box goes back to its start.
    if (!multiLine_ && x < width) xScroll_ = 0;
  } else {
    xScroll_ = 0;
  }
  updateBars();
  placeCaret();
}

void TextBox::updateBars() {
  if (!multiLine_) return;
  const RECT area = textArea();
  const int rows = visibleLines();
  // The range is the highest first line, not the number of lines: 20 lines with 5 visible scroll
  // from 0 to 15.
  vbar_.setRange(std::max(0, static_cast<int>(lines_.size()) - rows), rows);
  vbar_.setPos(top_);
  const int width = area.right - area.left;
  hbar_.setRange(std::max(0, widest_ + 1 - width), width);
  hbar_.setPos(xScroll_);
}

// Scrolls without moving the caret or selection. A page is one line less than is visible, so one
// line stays in view; sideways the small step is the width of an x. An unchanged position returns
// before the repaint.
void TextBox::scrollRequest(bool vertical, uint32_t code, int32_t pos) {
  layout();
  if (vertical) {
    const int rows = visibleLines();
    const auto to = scrollTarget(code, top_, 1, std::max(1, rows - 1), pos, static_cast<int>(lines_.size()));
    if (!to) return;
    const int top = std::clamp(*to, 0, std::max(0, static_cast<int>(lines_.size()) - rows));
    if (top == top_) return;
    top_ = top;
  } else {
    const RECT area = textArea();
    const int width = area.right - area.left;
    const auto to = scrollTarget(code, xScroll_, charWidth_[static_cast<unsigned char>('x')], width, pos, widest_);
    if (!to) return;
    const int x = std::clamp(*to, 0, std::max(0, widest_ + 1 - width));
    if (x == xScroll_) return;
    xScroll_ = x;
  }
  updateBars();
  placeCaret();
  invalidate();
}

// Does nothing unless this window has the focus and owns the caret, so a box without focus is not
// laid out just for this and another window's caret is not moved.
void TextBox::placeCaret() {
  if (window() == 0 || GetFocus() != window() || caret::owner() != window()) return;
  layout();
  const RECT area = textArea();
  const size_t line = caretLine();
  const int row = static_cast<int>(line) - top_;
  const int x = area.left + xOf(line, caret()) - xScroll_;
  const int y = area.top + row * lineHeight_;
  // Outside the text area it is put where it cannot be seen.
  if (row < 0 || y + lineHeight_ > area.bottom + lineHeight_ / 2 || x < area.left - 1 || x > area.right)
    SetCaretPos(-100, -100);
  else
    SetCaretPos(x, y);
}

namespace {

// Characters fall in classes for word selection and word moves: blanks, line breaks, word
// characters (letters of 1252 included) and the rest.
int charKind(unsigned char c) {
  if (c == ' ' || c == '\t') return 0;
  if (c == '\r' || c == '\n') return 1;
  // Digits, underscore and apostrophe count as parts of a word, so a contraction is selected as
  // one word. The parameter is unsigned because isalnum must not be given a negative value.
  if (std::isalnum(c) != 0 || c == '_' || c == '\'' || c >= 0xC0 || c == 0x8A || c == 0x8C || c == 0x8E ||
      c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F)
    return 2;
  return 3;
}

}  // namespace

// At the end of the text or on a line break the character before the point is used, so a double
// click past a line's last word still selects it. In "foo  bar" offset 1 gives 0 to 5, both blanks
// included. An empty text, or a break with another break before it, gives an empty range at the
// point.
void TextBox::wordAround(size_t at, size_t& start, size_t& end) const {
  // A double click takes the run of one class around the point, a word with the blanks after it.
  auto kind = [this](size_t i) { return charKind(static_cast<unsigned char>(text_[i])); };
  start = end = at;
  if (text_.empty()) return;
  size_t probe = at < text_.size() ? at : text_.size() - 1;
  if (at > 0 && (at == text_.size() || kind(probe) == 1)) probe = at - 1;
  const int k = kind(probe);
  if (k == 1) return;
  start = probe;
  while (start > 0 && kind(start - 1) == k) --start;
  end = probe + 1;
  while (end < text_.size() && kind(end) == k) ++end;
  if (k == 2)
    while (end < text_.size() && kind(end) == 0) ++end;
}

// In "foo  bar" a step forward from 0 lands on 5, and steps back from 8 land on 5 and then 0. At
// either end of the text the offset is returned unchanged.
size_t TextBox::wordStep(size_t from, bool forward) const {
  // Ctrl+Right: past the run at the caret and the blanks after it; Ctrl+Left: back over blanks,
  // then to the start of the run before them. A line break is a step of its own.
  auto kind = [this](size_t i) { return charKind(static_cast<unsigned char>(text_[i])); };
  size_t at = from;
  if (forward) {
    if (at >= text_.size()) return at;
    if (kind(at) == 1) return at + (text_.compare(at, 2, "\r\n") == 0 ? 2 : 1);
    const int k = kind(at);
    while (at < text_.size() && kind(at) == k) ++at;
    while (at < text_.size() && kind(at) == 0) ++at;
    return at;
  }
  while (at > 0 && kind(at - 1) == 0) --at;
  if (at == 0) return 0;
  // Reached after blanks have been skipped, so from the first letter of an indented line one step
  // back crosses the indentation and the break, ending at the end of the line above.
  if (kind(at - 1) == 1) return at - (at >= 2 && text_.compare(at - 2, 2, "\r\n") == 0 ? 2 : 1);
  const int k = kind(at - 1);
  while (at > 0 && kind(at - 1) == k) --at;
  return at;
}

// ---- input -------------------------------------------------------------------------------------

LRESULT TextBox::classMessage(UINT msg, WPARAM w, LPARAM l) {
  // Builds the callback a bar calls with its scroll code and position, with the direction fixed,
  // so both bars and the scroll messages share scrollRequest().
  auto barRequest = [this](bool vertical) {
    return [this, vertical](uint32_t code, int32_t pos) { scrollRequest(vertical, code, pos); };
  };
  const bool vbar = multiLine_ && (scrollBars_ & 2) != 0;
  const bool hbar = multiLine_ && (scrollBars_ & 1) != 0;
  switch (msg) {
    case WM_SETTEXT:
      assign(HandleTable::instance().readNarrow(l));
      return 1;
    case WM_GETTEXT: {
      // Guards the subtraction below, which would turn zero into a huge count. The size includes
      // the terminating zero: room for 5 copies 4 characters and returns 4.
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
    case WM_SIZE:
      relayout();
      ensureCaretVisible();
      break;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<uint32_t>(l)) == static_cast<uint32_t>(HTCLIENT)) {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(window(), &p);
        // Called for its effect on the bars, whose rectangles the hit tests need.
        textArea();
        const bool onBar = (vbar && vbar_.hit(p) != ScrollPart::kNone) || (hbar && hbar_.hit(p) != ScrollPart::kNone);
        SetCursor(LoadCursorA(0, onBar ? IDC_ARROW : IDC_IBEAM));
        return 1;
      }
      break;
    case WM_LBUTTONDOWN: {
      // The focus comes first, so the caret already exists when select() places it.
      if (GetFocus() != window()) user::SetFocus(window());
      const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      textArea();
      if (vbar && vbar_.mouseDown(window(), pt, barRequest(true))) return 0;
      if (hbar && hbar_.mouseDown(window(), pt, barRequest(false))) return 0;
      const size_t at = offsetAt(pt.x, pt.y);
      wantX_ = -1;
      // With Shift the existing anchor stays and only the caret end moves; otherwise the selection
      // collapses to the clicked point.
      select((w & MK_SHIFT) != 0 ? anchor() : at, at);
      dragging_ = true;
      SetCapture(window());
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (vbar && vbar_.mouseMove(window(), pt, barRequest(true))) return 0;
      if (hbar && hbar_.mouseMove(window(), pt, barRequest(false))) return 0;
      // The capture keeps these moves coming outside the window. A point above or below is taken
      // to a line out of view, and select() then scrolls to it.
      if (dragging_ && (w & MK_LBUTTON) != 0) {
        const size_t keep = anchor();
        select(keep, offsetAt(pt.x, pt.y));
      }
      break;
    }
    case WM_LBUTTONUP: {
      const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (vbar && vbar_.mouseUp(window(), pt, barRequest(true))) return 0;
      if (hbar && hbar_.mouseUp(window(), pt, barRequest(false))) return 0;
      if (dragging_) {
        // Cleared before the capture is released, because releasing it sends WM_CAPTURECHANGED
        // back to this window.
        dragging_ = false;
        if (GetCapture() == window()) ReleaseCapture();
      }
      break;
    }
    case WM_LBUTTONDBLCLK: {
      const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      textArea();
      if ((vbar && vbar_.hit(pt) != ScrollPart::kNone) || (hbar && hbar_.hit(pt) != ScrollPart::kNone)) return 0;
      size_t start = 0;
      size_t end = 0;
      wordAround(offsetAt(pt.x, pt.y), start, end);
      // Resets what offsetAt() may have set for the clicked point, as the caret now goes to the
      // end of the word instead.
      endAffinity_ = false;
      select(start, end);
      return 0;
    }
    case WM_CAPTURECHANGED:
      vbar_.cancel(window());
      hbar_.cancel(window());
      dragging_ = false;
      break;
    case WM_TIMER:
      // Other timers go on to the base class. This one repeats the action of a bar part while the
      // button is held on it.
      if (w != ScrollPart::kRepeatTimer) break;
      if (vbar_.tracking()) vbar_.repeat(window(), barRequest(true));
      if (hbar_.tracking()) hbar_.repeat(window(), barRequest(false));
      return 0;
    case WM_MOUSEWHEEL:
      if (multiLine_) {
        const auto delta = static_cast<int16_t>(HIWORD(w));
        // Three lines per wheel message, whatever the size of the turn; only its sign is used.
        for (int i = 0; i < 3; ++i) scrollRequest(true, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      }
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (multiLine_) scrollRequest(msg == WM_VSCROLL, LOWORD(w), static_cast<int16_t>(HIWORD(w)));
      return 0;
    case WM_CHAR: {
      const auto ch = static_cast<unsigned char>(w & 0xFF);
      if (locked_) return 0;
      // Control codes other than backspace, return and, in a multi-line box, tab are dropped. The
      // characters that Ctrl+A, C, V and X also produce therefore insert nothing; the shortcuts
      // are handled in WM_KEYDOWN.
      if (ch == 8) {
        if (selLength_ == 0 && selStart_ > 0) {
          // A line break of a multi-line text goes as one.
          const size_t n = multiLine_ && selStart_ >= 2 && text_.compare(selStart_ - 2, 2, "\r\n") == 0 ? 2 : 1;
          // Without a selection, backspace first selects what precedes the caret and then deletes
          // it like any selection. At offset 0 nothing is selected, so the replacement changes
          // nothing and raises no Change.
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
        case VK_PRIOR:
        case VK_NEXT:
          moveCaret(static_cast<UINT>(w), (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                    (GetKeyState(VK_CONTROL) & 0x8000) != 0);
          return 0;
        case 'A':
        case 'C':
        case 'V':
        case 'X':
          // Ctrl together with Alt is passed on, because AltGr is reported that way and serves to
          // type characters on many keyboards.
          if ((GetKeyState(VK_CONTROL) & 0x8000) == 0 || (GetKeyState(VK_MENU) & 0x8000) != 0) break;
          clipboardKey(static_cast<char>(w));
          return 0;
        default:
          break;
      }
      break;
    case WM_SETFOCUS:
      // The line height must be measured before the caret is created with it, and the caret is
      // placed before it is shown, so it does not flash elsewhere. The repaint brings up the
      // selection, which is drawn only with the focus.
      layout();
      CreateCaret(window(), 0, 1, lineHeight_);
      placeCaret();
      ShowCaret(window());
      invalidate();
      break;
    case WM_KILLFOCUS:
      // There is one caret for the thread, and another window may already have made its own, so
      // only an owned one is destroyed.
      if (caret::owner() == window()) DestroyCaret();
      dragging_ = false;
      invalidate();
      break;
    default:
      break;
  }
  return Control::classMessage(msg, w, l);
}

// Works out the new offset for a navigation key, then hands it to select() with either the old
// anchor or the same offset.
void TextBox::moveCaret(UINT key, bool extend, bool ctrl) {
  layout();
  const size_t end = selStart_ + selLength_;
  const size_t from = caret();
  const size_t line = caretLine();
  size_t to = from;
  bool affinity = false;
  bool vertical = false;
  switch (key) {
    case VK_HOME:
      to = ctrl ? 0 : lines_[line].start;
      break;
    case VK_END:
      if (ctrl) {
        to = text_.size();
      } else {
        to = lines_[line].end;
        affinity = line + 1 < lines_.size() && lines_[line + 1].start == to;
      }
      break;
    case VK_LEFT:
      if (ctrl) {
        to = wordStep(from, false);
      } else if (!extend && selLength_ != 0) {
        to = selStart_;  // an arrow ends the selection on its side
      } else if (from > 0) {
        to = from - (multiLine_ && from >= 2 && text_.compare(from - 2, 2, "\r\n") == 0 ? 2 : 1);
      }
      break;
    case VK_RIGHT:
      if (ctrl) {
        to = wordStep(from, true);
      } else if (!extend && selLength_ != 0) {
        to = end;
      } else if (from < text_.size()) {
        to = from + (multiLine_ && text_.compare(from, 2, "\r\n") == 0 ? 2 : 1);
      }
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      // Lines as shown, wrapped ones included; the x where the moves started is kept.
      if (!multiLine_) return;
      const int rows = key == VK_UP || key == VK_DOWN ? 1 : std::max(1, visibleLines() - 1);
      const bool up = key == VK_UP || key == VK_PRIOR;
      // The first vertical move stores the x, and later ones reuse it until an edit, click or
      // sideways move resets it to -1. Going from x 80 through a line only 30 wide therefore comes
      // back to 80.
      if (wantX_ < 0) wantX_ = xOf(line, from);
      const long target = std::clamp(static_cast<long>(line) + (up ? -rows : rows), 0L,
                                     static_cast<long>(lines_.size()) - 1);
      if (key == VK_PRIOR || key == VK_NEXT) {
        // Paging scrolls by as many lines as the caret moves, so the caret keeps its row on screen
        // where the ends of the text allow it.
        top_ = std::clamp(top_ + static_cast<int>(target - static_cast<long>(line)), 0,
                          std::max(0, static_cast<int>(lines_.size()) - visibleLines()));
      }
      if (static_cast<size_t>(target) == line && (key == VK_UP || key == VK_DOWN)) return;
      const auto t = static_cast<size_t>(target);
      to = offsetInLine(t, wantX_);
      affinity = to == lines_[t].end && t + 1 < lines_.size() && lines_[t + 1].start == to;
      vertical = true;
      break;
    }
    default:
      return;
  }
  if (!vertical) wantX_ = -1;
  // Shift moves the caret and keeps the other end of the selection where it is.
  const size_t keep = extend ? anchor() : to;
  // Set before select(), which asks for the caret's line while scrolling it into view.
  endAffinity_ = affinity;
  select(keep, to);
}

void TextBox::clipboardKey(char key) {
  // A password box gives nothing away: no copy, no cut.
  const bool secret = !passwordChar_.empty();
  switch (key) {
    case 'A':
      endAffinity_ = false;
      select(0, text_.size());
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
      // Pasting counts as typing, so MaxLength cuts it.
      if (!text.empty()) replaceSelection(text, true);
      return;
    }
    default:
      return;
  }
}

// ---- painting ----------------------------------------------------------------------------------

void TextBox::paint(HDC dc, const RECT& client) {
  layout();
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  if (borderStyle_ != 0) style::sunkenFrame(dc, client);
  const RECT area = textArea();
  const bool vbar = multiLine_ && (scrollBars_ & 2) != 0;
  const bool hbar = multiLine_ && (scrollBars_ & 1) != 0;
  const bool enabled = enabledOnForm();
  if (vbar) vbar_.paint(dc, enabled);
  if (hbar) hbar_.paint(dc, enabled);
  if (vbar && hbar) {
    RECT corner{vbar_.rect().left, hbar_.rect().top, vbar_.rect().right, hbar_.rect().bottom};
    style::fill(dc, corner, 0x8000000Fu);
  }

  const std::string& s = display_;
  const bool focused = window() != 0 && GetFocus() == window();
  const gdi::COLORREF ink = enabled ? style::rgbOf(static_cast<uint32_t>(ForeColor())) : GetSysColor(COLOR_GRAYTEXT);
  const size_t selEnd = selStart_ + selLength_;
  const int saved = gdi::SaveDC(dc);
  gdi::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  gdi::SelectObject(dc, fonts_.get(font(), false));
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  std::vector<int> dx;
  std::string run;
  // One row more than fits whole, for the line partly visible at the bottom; the clip rectangle
  // cuts off the rest.
  const int rows = multiLine_ ? visibleLines() + 1 : 1;
  for (int row = 0; row < rows; ++row) {
    const size_t n = static_cast<size_t>(top_ + row);
    if (n >= lines_.size()) break;
    const Line& line = lines_[n];
    const int x0 = area.left + alignShift(line) - xScroll_;
    const int y = area.top + row * lineHeight_;
    // Tabs are drawn as blanks as wide as they reach.
    run.assign(s, line.start, line.end - line.start);
    dx.assign(run.size(), 0);
    int x = 0;
    for (size_t i = 0; i < run.size(); ++i) {
      dx[i] = advance(static_cast<unsigned char>(run[i]), x);
      x += dx[i];
      if (run[i] == '\t') run[i] = ' ';
    }
    gdi::SetTextColor(dc, ink);
    gdi::ExtTextOutA(dc, x0, y, 0, nullptr, run.data(), static_cast<UINT>(run.size()), dx.data());
    // The selection, while the box has the focus: highlighted, with the break of a selected line end.
    if (!focused || selLength_ == 0 || selEnd <= line.start || selStart_ > line.end) continue;
    const size_t a = std::max(selStart_, line.start);
    const size_t b = std::min(selEnd, line.end);
    int left = x0;
    for (size_t i = line.start; i < a; ++i) left += dx[i - line.start];
    int right = left;
    for (size_t i = a; i < b; ++i) right += dx[i - line.start];
    // Only a real line break leaves a gap before the next line. A selection running past it shows
    // one more blank, which also makes a selected empty line visible.
    if (selEnd > line.end && n + 1 < lines_.size() && lines_[n + 1].start > line.end)
      right += charWidth_[static_cast<unsigned char>(' ')];
    if (right <= left) continue;
    RECT hl{left, y, right, y + lineHeight_};
    style::fill(dc, hl, 0x80000000u | static_cast<uint32_t>(COLOR_HIGHLIGHT));
    const int inner = gdi::SaveDC(dc);
    gdi::IntersectClipRect(dc, hl.left, hl.top, hl.right, hl.bottom);
    gdi::SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    // The whole line is drawn again in the highlight colour, clipped to the selection, so each
    // letter stays exactly where it was first drawn.
    gdi::ExtTextOutA(dc, x0, y, 0, nullptr, run.data(), static_cast<UINT>(run.size()), dx.data());
    gdi::RestoreDC(dc, inner);
  }
  gdi::RestoreDC(dc, saved);
}


}  // namespace zrv::forms
