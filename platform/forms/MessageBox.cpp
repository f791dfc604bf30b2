/*
 * Builds modal message and input boxes out of ordinary forms and controls, and lends the message
 * box to the window layer as its presenter. MsgBox rejects bad flags while presentMessageBox
 * corrects them; both then go through showMessageBox, which shows a MessageBoxForm and reads the
 * answer that a button or the close box left in it. InputBox does the same with an InputBoxForm.
 * Both forms measure the prompt in Form_Load, size themselves to it and then add their controls,
 * whose clicks connectControl wires up by control name. The result lives in the form object, so it
 * can still be read after the form is unloaded.
 */
#include "platform/forms/MessageBox.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/forms/App.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/StylePainter.h"
#include "platform/forms/DriverScript.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Backend.h"
#include "platform/window/MessageBox.h"

namespace zrv::forms {

namespace {

using gdi::HGDIOBJ;

// Flags of the window layer's box beyond MsgBox's.
constexpr int32_t kTaskModal = 0x2000;
constexpr int32_t kNoFocus = 0x8000;
constexpr int32_t kTopmost = 0x40000;

// The answers of the window layer's Cancel/Try Again/Continue box, which MsgBox does not offer.
constexpr int16_t kTryAgain = 10;
constexpr int16_t kContinue = 11;

struct ButtonSet {
  std::array<int16_t, 3> answers;
  int count;
  int16_t escape;  // the answer of Esc and the close box; 0: both do nothing
};

// Indexed by the low four bits of the flags, so the order of the rows is fixed. There are rows for
// 0 to 6 alone, and the constructor does not check the index: MsgBox and presentMessageBox bring
// it into range beforehand. Row 4, for example, is Yes/No, with two answers and no escape.
constexpr ButtonSet kButtonSets[] = {
    {{vbOK, 0, 0}, 1, vbOK},
    {{vbOK, vbCancel, 0}, 2, vbCancel},
    {{vbAbort, vbRetry, vbIgnore}, 3, 0},
    {{vbYes, vbNo, vbCancel}, 3, vbCancel},
    {{vbYes, vbNo, 0}, 2, 0},
    {{vbRetry, vbCancel, 0}, 2, vbCancel},
    {{vbCancel, kTryAgain, kContinue}, 3, vbCancel},
};

const char* buttonCaption(int16_t answer) {
  switch (answer) {
    case vbOK: return "OK";
    case vbCancel: return "Cancel";
    case vbAbort: return "&Abort";
    case vbRetry: return "&Retry";
    case vbIgnore: return "&Ignore";
    case vbYes: return "&Yes";
    case vbNo: return "&No";
    case kTryAgain: return "&Try Again";
    case kContinue: return "&Continue";
    default: return "";
  }
}

// Dialog units of the platform's boxes, in pixels.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

double boxTpp() { return static_cast<double>(user::twipsPerPixel()); }

FontDesc boxFont() {
  FontDesc f;
  f.name = "MS Sans Serif";
  f.size = 8.25;
  return f;
}

// The size a text takes in the box font, wrapped at maxWidth pixels.
gdi::SIZE measureText(const std::string& text, int maxWidth) {
  // An empty prompt is measured as a single space, so that it takes up a line rather than nothing.
  // DT_NOPREFIX must agree with the label's setUseMnemonic(false), or a prompt with an ampersand
  // would be measured at another width than it is drawn.
  const RECT r = style::textBounds(text.empty() ? " " : text, boxFont(), RECT{0, 0, maxWidth, 0},
                                   gdi::DT_WORDBREAK | gdi::DT_NOPREFIX | gdi::DT_EXPANDTABS);
  return gdi::SIZE{r.right - r.left, r.bottom - r.top};
}

// The prompt as the box shows it: CR LF, CR and LF all end a line.
std::string promptLines(const std::string& prompt) {
  std::string out;
  out.reserve(prompt.size());
  for (size_t i = 0; i < prompt.size(); ++i) {
    char c = prompt[i];
    if (c == '\r') {
      out += '\n';
      // The LF of a CR LF pair is swallowed, as it would otherwise add a blank line: "a\r\nb\rc"
      // becomes "a\nb\nc". A lone LF takes the other branch and is copied.
      if (i + 1 < prompt.size() && prompt[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// The parts of a box's design that cannot change once it is loaded.
std::string boxDesign(const char* name, bool controlBox) {
  return std::string("ZRVFORM 1\nBegin Form ") + name +
         "\n  BorderStyle = 3\n  StartUpPosition = 2\n  ShowInTaskbar = False\n  MinButton = False\n  MaxButton = False\n"
         "  ControlBox = " +
         (controlBox ? "True" : "False") + "\nEnd\n";
}

// The caller has to be the return address taken in the public function itself. Taken in a helper
// of this file, it would point into this module, and a library's box would lose its own title.
std::string titleOr(const Variant& title, const void* caller) {
  if (title.isMissing() || title.isEmpty()) return App::of(caller)->Title();
  return title.toString();
}

// Makes the form's outer size fit a client area of w x h pixels.
void fitClient(Form& form, int w, int h) {
  // The window must exist before its rectangles can be read. The frame is the outer size less the
  // client size: a 206 x 125 window with a 200 x 100 client has a frame of 6 x 25, so a wanted
  // client width of 300 gives an outer width of 306 pixels, which is then turned into twips.
  form.loadForm();
  RECT outer{}, inner{};
  user::GetWindowRect(static_cast<HWND>(form.hWnd()), &outer);
  user::GetClientRect(static_cast<HWND>(form.hWnd()), &inner);
  const int frameW = (outer.right - outer.left) - (inner.right - inner.left);
  const int frameH = (outer.bottom - outer.top) - (inner.bottom - inner.top);
  form.setWidth(static_cast<float>((w + frameW) * boxTpp()));
  form.setHeight(static_cast<float>((h + frameH) * boxTpp()));
}

// Takes pixels and hands the control twips. T must be the class that progId creates, since the
// cast to a reference throws std::bad_cast on a mismatch.
template <class T>
T& addAt(Form& form, const char* progId, const std::string& name, int x, int y, int w, int h) {
  Control& c = form.addControl(progId, name);
  c.setTwipRect(x * boxTpp(), y * boxTpp(), w * boxTpp(), h * boxTpp());
  c.setFont(boxFont());
  c.setVisible(true);
  return dynamic_cast<T&>(c);
}

}  // namespace

// ---- message box ------------------------------------------------------------------------------

class MessageBoxForm : public Form {
  ZRV_OBJECT(MessageBoxForm)
 protected:
  bool changesActiveForm() const override { return false; }

 public:
  // The base class is constructed before the members, so the choice of a control box is looked up
  // from the flags and not from set_. A set without an escape answer gets no control box at all.
  MessageBoxForm(std::string prompt, int32_t buttons, std::string title, HWND owner)
      : Form(boxDesign(kMessageBoxFormName, kButtonSets[buttons & 0x0F].escape != 0)),
        prompt_(promptLines(prompt)),
        title_(std::move(title)),
        set_(kButtonSets[buttons & 0x0F]),
        owner_(owner) {
    // Takes the packed flags apart. With 292 (256 + 32 + 4), the set is 4 (Yes/No), the icon 32
    // (the question mark) and the default button index 1, which is No.
    icon_ = static_cast<int>(buttons & 0x70);
    defaultButton_ = (buttons & 0x300) >> 8;
    // Right-to-left reading implies right alignment of the prompt, but right alignment alone
    // leaves the button order as it is.
    rightAligned_ = (buttons & (vbMsgBoxRight | vbMsgBoxRtlReading)) != 0;
    rightToLeft_ = (buttons & vbMsgBoxRtlReading) != 0;
    help_ = (buttons & vbMsgBoxHelpButton) != 0;
    noFocus_ = (buttons & kNoFocus) != 0;
    foreground_ = (buttons & (vbMsgBoxSetForeground | vbSystemModal)) != 0;
    topmost_ = (buttons & (vbSystemModal | kTopmost)) != 0;
    // With an owner the box is modal to it alone, unless the whole task (or system) waits.
    if (owner_ != 0 && (buttons & (vbSystemModal | kTaskModal)) == 0) setModalTo(owner_);
  }

  // Stays 0 when the form is unloaded from code without a button click; presentMessageBox passes
  // that 0 on to mean that nobody answered.
  int16_t answer() const { return answer_; }

  void Form_Load() override {
    setCaption(title_);

    const int screenW = user::GetSystemMetrics(user::SM_CXSCREEN);
    // The prompt wraps at five eighths of the screen width, held between 200 and 600 pixels: a
    // screen 800 wide gives 500, one 1920 wide would give 1200 and is cut to 600.
    const int maxText = std::max(200, std::min(screenW * 5 / 8, 600));
    const gdi::SIZE text = measureText(prompt_, maxText);
    const int textLeft = kMargin + (icon_ ? kIconSize + kMargin : 0);
    const int bodyH = std::max(text.cy, icon_ ? kIconSize : 0);
    const int buttonCount = set_.count + (help_ ? 1 : 0);
    const int buttonsW = buttonCount * kButtonWidth + (buttonCount - 1) * kButtonGap;
    // The wider of prompt and button row decides. OK and Cancel take 2 * 75 + 6 = 156 pixels, so
    // with the margins that box is at least 180 wide however short its prompt. The height for a
    // one-line prompt beside an icon is 12 + 32 + 12 + 23 + 12 = 91.
    const int clientW = std::max(textLeft + text.cx + kMargin, buttonsW + 2 * kMargin);
    const int clientH = kMargin + bodyH + kMargin + kButtonHeight + kMargin;
    // The size has to be set before the box is placed, because placeOverOwner centres it by the
    // window's actual rectangle.
    fitClient(*this, clientW, clientH);
    placeOverOwner();
    // The zeros are ignored thanks to SWP_NOMOVE and SWP_NOSIZE, so the position and size just set
    // survive the change of order.
    if (topmost_) user::SetWindowPos(window(), user::HWND_TOPMOST, 0, 0, 0, 0, user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOACTIVATE);

    // A prompt shorter than the icon is centred against it: 13 pixels of text beside the 32 of the
    // icon start at 12 + 19 / 2 = 21.
    const int textTop = kMargin + (bodyH - text.cy) / 2;
    Label& label = addAt<Label>(*this, "Label", "lblPrompt", textLeft, textTop, text.cx, text.cy);
    label.setUseMnemonic(false);
    label.setWordWrap(true);
    label.setBackStyle(0);
    if (rightAligned_) label.setAlignment(vbRightJustify);
    label.setCaption(prompt_);

    // Right-to-left reading lays the buttons out from the right.
    const int step = (kButtonWidth + kButtonGap) * (rightToLeft_ ? -1 : 1);
    // In a client 300 wide, a row of 156 starts at 72. From the right, the first button stands at
    // 228 - 75 = 153 and the second, a step of -81 further, at 72, so the row covers the same span
    // in reverse.
    int x = rightToLeft_ ? (clientW + buttonsW) / 2 - kButtonWidth : (clientW - buttonsW) / 2;
    const int y = clientH - kMargin - kButtonHeight;
    for (int i = 0; i < set_.count; ++i) {
      const int16_t answer = set_.answers[static_cast<size_t>(i)];
      CommandButton& b = addAt<CommandButton>(*this, "CommandButton", std::string("cmdAnswer") + std::to_string(i), x, y,
                                              kButtonWidth, kButtonHeight);
      b.setCaption(buttonCaption(answer));
      // The tag carries the numeric answer to the click handler, which parses it back with stoi,
      // so it must remain a plain number.
      b.setTag(std::to_string(answer));
      if (i == defaultButton_) b.setDefault(true);
      if (answer == set_.escape) b.setCancel(true);
      x += step;
    }
    // Help comes last, at the x the loop has left behind. It is not part of set_, so its index is
    // set_.count, and a default index of that value means Help.
    if (help_) {
      CommandButton& b = addAt<CommandButton>(*this, "CommandButton", "cmdHelp", x, y, kButtonWidth, kButtonHeight);
      b.setCaption("Help");
      if (defaultButton_ == set_.count) b.setDefault(true);
    }
    if (set_.escape == vbOK) control<CommandButton>("cmdAnswer0").setCancel(true);
  }

  // The foreground request comes before the no-focus test, so a box with both flags is still
  // brought to the front but leaves the focus alone.
  void Form_Activate() override {
    if (foreground_) user::SetForegroundWindow(window());
    if (noFocus_) return;
    // The same index rule as in Form_Load: for Yes/No with Help, a default index of 2 picks
    // cmdHelp and 0 or 1 picks cmdAnswer0 or cmdAnswer1.
    if (defaultButton_ == set_.count && help_)
      control<CommandButton>("cmdHelp").SetFocus();
    else
      control<CommandButton>("cmdAnswer" + std::to_string(defaultButton_)).SetFocus();
  }

  void connectControl(Control& c) override {
    if (c.Name() == "cmdHelp") {
      // Help asks the owner (the box itself without one) and leaves the box open.
      handle(c.Click, [this] { user::SendMessageA(owner_ != 0 ? owner_ : window(), user::WM_HELP, 0, 0); });
      return;
    }
    // Lets the prompt label through unhandled; the buttons of the set share this name prefix.
    if (c.Name().rfind("cmdAnswer", 0) != 0) return;
    // The tag is read at the click and not when the handler is attached, so it does not matter
    // whether the tag was set by then. The answer is stored before unloading, since unloading ends
    // the modal show whose caller reads it.
    handle(c.Click, [this, &c] {
      answer_ = static_cast<int16_t>(std::stoi(c.Tag()));
      unloadForm(vbFormCode);
    });
  }

  // Unloading from code passes straight through, which keeps the answer a button has just stored.
  // Closing by the control menu stores the escape answer instead, for example vbCancel for
  // Retry/Cancel.
  void Form_QueryUnload(int16_t& cancel, int16_t mode) override {
    if (mode != vbFormControlMenu) return;
    if (set_.escape == 0) {
      cancel = 1;  // the sets without Cancel cannot be closed but by a button
      return;
    }
    answer_ = set_.escape;
  }

  void paintSurface(HDC dc, const RECT& area) override {
    // The form's own surface is painted first, as it would otherwise cover the icon.
    Form::paintSurface(dc, area);
    if (icon_ == 0) return;
    drawIcon(dc, kMargin, kMargin);
  }

 private:
  // Centred on the owner's window, or on the screen's work area without one.
  void placeOverOwner() {
    RECT area{};
    // The owner may be a child window, so the box is centred on the top-level window that contains
    // it. An owner that no longer exists falls back to the first monitor's work area, and with no
    // monitors either the box stays where it is.
    const HWND top = owner_ != 0 ? user::GetAncestor(owner_, user::GA_ROOT) : 0;
    if (top != 0 && user::IsWindow(top) != 0) {
      user::GetWindowRect(top, &area);
    } else {
      const std::vector<user::MonitorLayout> monitors = user::monitorLayout();
      if (monitors.empty()) return;
      area = monitors.front().work;
    }
    RECT box{};
    user::GetWindowRect(window(), &box);
    const int w = box.right - box.left, h = box.bottom - box.top;
    // With an owner at 100 that is 400 wide and a box of 300, the left edge is 100 + (400 - 300) /
    // 2 = 150. A box wider than its owner overhangs it on both sides.
    setLeft(static_cast<float>((area.left + (area.right - area.left - w) / 2) * boxTpp()));
    setTop(static_cast<float>((area.top + (area.bottom - area.top - h) / 2) * boxTpp()));
  }

  void drawIcon(HDC dc, int x, int y) const {
    gdi::COLORREF fillColour = 0;
    char mark = 0;
    switch (icon_) {
      case vbCritical: fillColour = gdi::RGB(0xD0, 0x20, 0x20); mark = 'X'; break;
      case vbQuestion: fillColour = gdi::RGB(0x20, 0x50, 0xC0); mark = '?'; break;
      case vbExclamation: fillColour = gdi::RGB(0xF0, 0xC0, 0x20); mark = '!'; break;
      default: fillColour = gdi::RGB(0x20, 0x50, 0xC0); mark = 'i'; break;
    }
    HGDIOBJ oldPen = gdi::SelectObject(dc, gdi::GetStockObject(gdi::BLACK_PEN));
    gdi::HBRUSH brush = gdi::CreateSolidBrush(fillColour);
    HGDIOBJ oldBrush = gdi::SelectObject(dc, brush);
    if (icon_ == vbExclamation) {
      const gdi::POINT tri[3] = {{x + kIconSize / 2, y}, {x + kIconSize - 1, y + kIconSize - 2}, {x, y + kIconSize - 2}};
      gdi::Polygon(dc, tri, 3);
    } else {
      gdi::Ellipse(dc, x, y, x + kIconSize, y + kIconSize);
    }
    // The old objects go back into the DC before the brush is deleted, since GDI does not delete a
    // brush that is still selected. The pen is a stock object and needs no deleting.
    gdi::SelectObject(dc, oldBrush);
    gdi::SelectObject(dc, oldPen);
    gdi::DeleteObject(brush);
    FontDesc f = boxFont();
    f.size = 14;
    f.weight = 700;
    RECT r{x, y + 4, x + kIconSize, y + kIconSize};
    const char text[2] = {mark, 0};
    style::caption(dc, text, r, gdi::DT_CENTER | gdi::DT_NOPREFIX, icon_ == vbExclamation ? 0x000000 : 0xFFFFFF, f,
                   true);
  }

  std::string prompt_;
  std::string title_;
  ButtonSet set_;
  int icon_ = 0;
  HWND owner_ = 0;
  int defaultButton_ = 0;
  bool rightAligned_ = false;
  bool rightToLeft_ = false;
  bool help_ = false;
  bool noFocus_ = false;
  bool foreground_ = false;
  bool topmost_ = false;
  int16_t answer_ = 0;
};

ZRV_CLASS(MessageBoxForm, "VB", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

// Blocks in show until the box is answered or closed. Should the form still be loaded afterwards,
// it is unloaded here; the reference held in box keeps the object alive for the last read.
int16_t showMessageBox(const std::string& prompt, int32_t buttons, const std::string& title, HWND owner) {
  auto box = make<MessageBoxForm>(prompt, buttons, title, owner);
  box->show(true);
  if (box->loaded()) box->unloadForm(vbFormCode);
  return box->answer();
}

}  // namespace

// Raises before any form is made. Set 6 has a row in the table but is refused here. The default
// button is checked against the set plus Help: 4 + 512 asks for a third button of Yes/No and
// raises, while adding 16384 makes Help that third button. Owner 0 means that the box is never
// made modal to a single window.
int16_t MsgBox(const std::string& prompt, int32_t buttons, const Variant& title) {
  const int32_t set = buttons & 0x0F;
  const int32_t icon = buttons & 0x70;
  const int32_t defaultButton = (buttons & 0x300) >> 8;
  if (set > vbRetryCancel || (icon != 0 && icon != vbCritical && icon != vbQuestion && icon != vbExclamation &&
                              icon != vbInformation))
    raise(err::InvalidCall);
  const int buttonCount = kButtonSets[set].count + ((buttons & vbMsgBoxHelpButton) != 0 ? 1 : 0);
  if (defaultButton >= buttonCount) raise(err::InvalidCall);
  // The box of the language is modal to the whole program and centred on the screen.
  return showMessageBox(prompt, buttons & ~(kNoFocus | kTopmost), titleOr(title, __builtin_return_address(0)), 0);
}

// ---- the window layer's message box -------------------------------------------------------------

namespace {

// Headless, the box the presenter showed is closed unanswered once no driver is left to answer it.
void closeUnansweredBox(const std::shared_ptr<bool>& open) {
  // Posts itself again for as long as a driver is waiting, so the check is repeated on later turns
  // of the loop. The shared flag outlives the presenter's stack frame and stops a late callback
  // from closing a box that was opened afterwards.
  EventLoop::current().post([open] {
    if (!*open) return;
    if (TestDriver::waiting()) return closeUnansweredBox(open);
    Form* box = nullptr;
    // The search has no early exit, so with several message boxes loaded the last one in the list
    // is closed.
    for (Form* f : loadedForms())
      if (f->Name() == kMessageBoxFormName) box = f;
    if (box != nullptr) box->unloadForm(vbFormCode);
  });
}

// Returning 0 tells the window layer that the box was not answered here. Flags out of range are
// put right rather than raised, because this caller is not the language's MsgBox.
int presentMessageBox(const std::string& text, const std::string& caption, gdi::UINT type) {
  const bool headless = user::backend().name() == "headless";
  if (headless && !TestDriver::waiting() && !headlessAnswers()) return 0;
  // Every flag of the window layer's box: button sets 0-6, the four icons (others show none), the
  // default button, modality (with an owner only the owner waits, unless the task or system
  // does), Help, no focus, foreground, top-most and the reading order. One desktop and no
  // services here: the default-desktop and service flags show the box as it is.
  gdi::UINT flags = type & (0x0F | 0x300 | user::MB_SYSTEMMODAL | user::MB_TASKMODAL | user::MB_HELP | user::MB_NOFOCUS |
                            user::MB_SETFOREGROUND | user::MB_TOPMOST | user::MB_RIGHT | user::MB_RTLREADING);
  const gdi::UINT icon = type & user::MB_ICONMASK;
  if (icon == user::MB_ICONHAND || icon == user::MB_ICONQUESTION || icon == user::MB_ICONEXCLAMATION ||
      icon == user::MB_ICONASTERISK)
    flags |= icon;
  // An unknown set becomes the plain OK box. This has to precede the table lookup below, which has
  // no row above 6. A default button past the last one then falls back to the first: index 1 on an
  // OK box without Help is cleared to 0.
  if ((flags & 0x0F) > user::MB_CANCELTRYCONTINUE) flags &= ~0x0Fu;
  const int buttonCount = kButtonSets[flags & 0x0F].count + ((flags & user::MB_HELP) != 0 ? 1 : 0);
  if (static_cast<int>((flags & 0x300) >> 8) >= buttonCount) flags &= ~0x300u;
  auto open = std::make_shared<bool>(true);
  // Has to be posted before the box is shown, since showMessageBox does not return until the box
  // is gone.
  if (headless && !headlessAnswers()) closeUnansweredBox(open);
  int16_t answer = 0;
  try {
    // An error raised while showing counts as unanswered and does not reach the window layer.
    // Either way the flag is cleared afterwards, which retires any callback still queued.
    answer = showMessageBox(text, static_cast<int32_t>(flags), caption, user::messageBoxOwner());
  } catch (const Error&) {
    answer = 0;
  }
  *open = false;
  return answer;
}

}  // namespace

void installMessageBoxPresenter() { user::setMessageBoxPresenterIfNone(presentMessageBox); }

// ---- input box --------------------------------------------------------------------------------

class InputBoxForm : public Form {
  ZRV_OBJECT(InputBoxForm)
 protected:
  bool changesActiveForm() const override { return false; }

 public:
  InputBoxForm(std::string prompt, std::string title, std::string text, const Variant& x, const Variant& y)
      : Form(boxDesign(kInputBoxFormName, true)),
        prompt_(promptLines(prompt)),
        title_(std::move(title)),
        text_(std::move(text)) {
    // Each coordinate is optional by itself: one that is Missing or Empty stays unset and is
    // centred or placed by Form_Load, while the other is still honoured.
    if (!x.isMissing() && !x.isEmpty()) x_ = x.toDouble();
    if (!y.isMissing() && !y.isEmpty()) y_ = y.toDouble();
  }

  // Tells OK from every other way of closing. text() alone cannot, as it holds the default text
  // until OK replaces it.
  bool confirmed() const { return confirmed_; }
  const std::string& text() const { return text_; }

  void Form_Load() override {
    setCaption(title_);
    constexpr int clientW = 360;
    // Three margins: left of the prompt, between prompt and buttons, and right of the buttons,
    // which leaves 360 - 36 - 75 = 249 pixels. The prompt area is at least as high as the two
    // stacked buttons, 2 * 23 + 6 = 52, so the client is never lower than 12 + 52 + 12 + 20 + 12 =
    // 108.
    const int promptW = clientW - 3 * kMargin - kButtonWidth;
    const gdi::SIZE text = measureText(prompt_, promptW);
    const int promptH = std::max(text.cy, 2 * kButtonHeight + kButtonGap);
    const int clientH = kMargin + promptH + kMargin + 20 + kMargin;
    fitClient(*this, clientW, clientH);
    // Centred across, a third of the way down, unless the caller places it.
    const double sw = user::GetSystemMetrics(user::SM_CXSCREEN) * boxTpp();
    const double sh = user::GetSystemMetrics(user::SM_CYSCREEN) * boxTpp();
    // Width and Height are read after fitClient, so the centring uses the final outer size.
    setLeft(static_cast<float>(x_ ? *x_ : (sw - Width()) / 2));
    setTop(static_cast<float>(y_ ? *y_ : (sh - Height()) / 3));

    Label& label = addAt<Label>(*this, "Label", "lblPrompt", kMargin, kMargin, promptW, promptH);
    label.setUseMnemonic(false);
    label.setWordWrap(true);
    label.setBackStyle(0);
    label.setCaption(prompt_);
    const int bx = clientW - kMargin - kButtonWidth;
    CommandButton& ok = addAt<CommandButton>(*this, "CommandButton", "cmdOK", bx, kMargin, kButtonWidth, kButtonHeight);
    ok.setCaption("OK");
    ok.setDefault(true);
    CommandButton& cancel = addAt<CommandButton>(*this, "CommandButton", "cmdCancel", bx,
                                                 kMargin + kButtonHeight + kButtonGap, kButtonWidth, kButtonHeight);
    cancel.setCaption("Cancel");
    cancel.setCancel(true);
    TextBox& box = addAt<TextBox>(*this, "TextBox", "txtAnswer", kMargin, clientH - kMargin - 20,
                                  clientW - 2 * kMargin, 20);
    box.setText(text_);
    // The whole default text is selected, so that typing replaces it.
    box.setSelStart(0);
    box.setSelLength(static_cast<int32_t>(text_.size()));
    // The text box is created last but is moved to the front of the tab order.
    box.setTabIndex(0);
  }

  void Form_Activate() override { control<TextBox>("txtAnswer").SetFocus(); }

  // OK copies the text before unloading, while the control is still there to be asked. Cancel, and
  // the close box, leave confirmed_ false and the text unread.
  void connectControl(Control& c) override {
    if (c.Name() == "cmdOK") {
      handle(c.Click, [this] {
        text_ = control<TextBox>("txtAnswer").Text();
        confirmed_ = true;
        unloadForm(vbFormCode);
      });
    } else if (c.Name() == "cmdCancel") {
      handle(c.Click, [this] { unloadForm(vbFormCode); });
    }
  }

 private:
  std::string prompt_;
  std::string title_;
  std::string text_;
  std::optional<double> x_, y_;
  bool confirmed_ = false;
};

ZRV_CLASS(InputBoxForm, "VB", ClassKind::NotCreatable, "") { declareFormMembers(c); }

// An empty result is ambiguous: cancelling gives "", and so does OK on an empty field.
std::string InputBox(const std::string& prompt, const Variant& title, const std::string& defaultText,
                     const Variant& xPos, const Variant& yPos) {
  auto box = make<InputBoxForm>(prompt, titleOr(title, __builtin_return_address(0)), defaultText, xPos, yPos);
  box->show(true);
  if (box->loaded()) box->unloadForm(vbFormCode);
  return box->confirmed() ? box->text() : std::string();
}

}  // namespace zrv::forms
