/*
 * Shows a text window near the resting pointer, driven by messages that controls pass to
 * noteInput. A move onto an area with text starts a wait; fired() then checks the pointer and
 * calls show(), and poll() keeps watch until the pointer leaves or the time is up. Both waits
 * share one timer, so starting one replaces the other. takeDown() is the common way out: Idle lets
 * a tip come again, while Spent keeps the current area quiet. The window procedure reads its text
 * back from the thread's service, so window and service must live on the same thread.
 */
#include "platform/forms/ToolTip.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "platform/EventLoop.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"
#include "platform/forms/StylePainter.h"
#include "platform/window/Desktop.h"

namespace zrv::forms {

using namespace zrv::user;

namespace {

// show() adds this padding on both sides of the measured text and tipProc takes it off again, so
// both must use the same values: a 60 by 13 text gets a 68 by 17 window.
constexpr int kTipPadX = 4;
constexpr int kTipPadY = 2;

// The loop's timer, one shot at a time.
class LoopToolTipTimer : public ToolTipTimer {
 public:
  void start(uint32_t ms, std::function<void()> fire) override {
    timer_ = zrv::Timer(std::chrono::milliseconds(std::max<uint32_t>(ms, 1)), [this, fire = std::move(fire)] {
      timer_.reset();  // one shot; the call may start the next
      fire();
    });
  }
  void stop() override { timer_.reset(); }

 private:
  zrv::Timer timer_;
};

// The window's own caption stays empty: the text comes from the service and the font from the
// window's extra bytes, where show() puts it.
LRESULT tipProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  ToolTips& tips = ToolTips::current();
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client{};
      GetClientRect(hwnd, &client);
      gdi::FillRect(dc, &client, gdi::GetSysColorBrush(gdi::COLOR_INFOBK));
      gdi::FrameRect(dc, &client, gdi::GetSysColorBrush(gdi::COLOR_WINDOWFRAME));
      const gdi::HGDIOBJ old = gdi::SelectObject(dc, static_cast<gdi::HGDIOBJ>(GetWindowLongA(hwnd, 0)));
      gdi::SetBkMode(dc, gdi::TRANSPARENT);
      gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_INFOTEXT));
      RECT text = client;
      gdi::InflateRect(&text, -kTipPadX, -kTipPadY);
      const std::string& s = tips.text();
      gdi::DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &text, gdi::DT_LEFT | gdi::DT_NOPREFIX);
      // The service owns the font and deletes it at the end, so it must not stay selected in the
      // DC.
      gdi::SelectObject(dc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // WM_PAINT fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // The pointer came onto the tip itself: it makes way.
      tips.hide();
      return 0;
    default: return DefWindowProcA(hwnd, msg, w, l);
  }
}

// Window classes belong to the process while the service exists per thread, hence the once flag.
void registerTipClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc;
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = makeWindowProc(&tipProc);
    wc.cbWndExtra = 4;  // the font
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.lpszClassName = "ZrvToolTip";
    RegisterClassA(&wc);
  });
}

// The window a control's client pixels belong to, and where the control starts in it.
HWND pixelsWindow(const Control& c, POINT& offset) {
  // A control without a window lives in its container's pixels. With its corner at (40, 10), the
  // container point (45, 12) is the control's (5, 2). A result of 0 means there is no window to
  // test against.
  offset = POINT{0, 0};
  if (c.window() != 0) return c.window();
  const Control* container = c.containerControl();
  if (container == nullptr) return 0;
  const RECT r = c.pixelRect();
  offset = POINT{r.left, r.top};
  return container->containerWindow();
}

// The text counts too: a control that answers another text for the same rectangle starts a new
// area and a new wait.
bool sameArea(const ToolTipArea& a, const ToolTipArea& b) {
  return a.part == b.part && a.text == b.text && a.rect.left == b.rect.left && a.rect.top == b.rect.top &&
         a.rect.right == b.rect.right && a.rect.bottom == b.rect.bottom;
}

// Turning the wheel counts as a press, so it also takes the tip away.
bool isButtonPress(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
         msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK || msg == WM_MOUSEWHEEL;
}

}  // namespace

// ---- the stepped timer -----------------------------------------------------------------------------

void SteppedToolTipTimer::start(uint32_t ms, std::function<void()> fire) {
  left_ = ms;
  fire_ = std::move(fire);
}

void SteppedToolTipTimer::stop() { fire_ = nullptr; }

void SteppedToolTipTimer::step(uint32_t ms) {
  // Time left over after a call goes to the wait that call started. With 500 pending, step(650)
  // runs it at 500; if it starts a wait of 100, that runs at 600, and if that starts another 100,
  // 50 remain.
  while (fire_ && ms >= left_) {
    ms -= left_;
    left_ = 0;
    // Emptied before the call, because the call may start the next wait, which clearing afterwards
    // would lose.
    std::function<void()> fire = std::move(fire_);
    fire_ = nullptr;
    fire();
  }
  if (fire_) left_ -= ms;
}

// ---- the service -----------------------------------------------------------------------------------

ToolTips& ToolTips::current() {
  thread_local ToolTips tips;
  return tips;
}

// A timer put in from outside may outlive the service, and its pending call holds a pointer to it.
ToolTips::~ToolTips() {
  if (timer_) timer_->stop();
  if (font_ != 0) gdi::DeleteObject(font_);
}

ToolTipTimer& ToolTips::timer() {
  if (!timer_) timer_ = std::make_shared<LoopToolTipTimer>();
  return *timer_;
}

// A wait or poll under way moves to the new timer: a wait starts over in full, while a showing tip
// keeps the time it has already used.
void ToolTips::setTimer(std::shared_ptr<ToolTipTimer> timer) {
  if (timer_) timer_->stop();
  timer_ = std::move(timer);
  if (state_ == State::Waiting) startWaiting();
  if (state_ == State::Showing) this->timer().start(kPollMs, [this] { poll(); });
}

// The expiry test keeps a new control that was given a dead one's address from taking over the old
// entry. New entries go to the end, and areaAt answers the first match, so the earlier area wins
// where two overlap.
void ToolTips::setArea(Control& control, int64_t part, const RECT& rect, const std::string& text) {
  for (Registered& r : areas_) {
    if (r.control == &control && r.part == part && !r.owner.expired()) {
      r.rect = rect;
      r.text = text;
      return;
    }
  }
  areas_.push_back(Registered{control.weak_from_this(), &control, part, rect, text});
}

void ToolTips::clearAreas(Control& control) {
  // Entries of other controls that have gone are swept out here as well.
  areas_.erase(std::remove_if(areas_.begin(), areas_.end(),
                              [&](const Registered& r) { return r.control == &control || r.owner.expired(); }),
               areas_.end());
}

ToolTipArea ToolTips::areaAt(const Control& control, int x, int y) const {
  for (const Registered& r : areas_) {
    if (r.control != &control || r.owner.expired()) continue;
    if (x >= r.rect.left && x < r.rect.right && y >= r.rect.top && y < r.rect.bottom)
      return ToolTipArea{r.text, r.rect, r.part};
  }
  return ToolTipArea{};
}

void ToolTips::noteInput(Control& control, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || isButtonPress(msg)) {
    if (state_ == State::Waiting || state_ == State::Showing) takeDown(State::Spent);
    return;
  }
  if (msg != WM_MOUSEMOVE) return;
  if ((w & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0) {
    // Dragging: no tips on the way.
    if (state_ == State::Waiting || state_ == State::Showing) takeDown(State::Spent);
    return;
  }
  const int x = GET_X_LPARAM(l);
  const int y = GET_Y_LPARAM(l);
  ToolTipArea area = control.toolTipAt(x, y);
  POINT screen{};
  GetCursorPos(&screen);
  // The address alone is not enough, since a new control may sit where a destroyed one was. In the
  // same area a Spent state stays Spent, which keeps the tip away after a press.
  const bool same = hover_ == &control && !hoverOwner_.expired() && sameArea(area, area_);
  if (same) {
    // Resting means not moving: a wait starts again with each move inside the area.
    if (state_ == State::Waiting && (screen.x != lastPoint_.x || screen.y != lastPoint_.y)) startWaiting();
    lastPoint_ = screen;
    return;
  }
  if (state_ == State::Showing || state_ == State::Waiting) takeDown(State::Idle);
  hover_ = &control;
  hoverOwner_ = control.weak_from_this();
  area_ = std::move(area);
  lastPoint_ = screen;
  state_ = State::Idle;
  // An area without text is remembered too, but no wait runs for it.
  if (!area_.text.empty()) startWaiting();
}

void ToolTips::startWaiting() {
  state_ = State::Waiting;
  // The default stands if the system call leaves the value untouched.
  UINT hover = kDefaultMouseHoverTime;
  SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
  timer().start(hover, [this] { fired(); });
}

void ToolTips::fired() {
  if (state_ != State::Waiting) return;
  if (!pointerStillOver()) {
    takeDown(State::Idle);
    // With no hover control, the next move counts as a new area, even over the same spot, and can
    // start a wait.
    hover_ = nullptr;
    return;
  }
  // The text the control answers now: its handlers may have changed it while the pointer rested.
  ToolTipArea now = hover_->toolTipAt(lastPointClient().x, lastPointClient().y);
  // An empty answer keeps the text the wait began with.
  if (!now.text.empty()) area_ = std::move(now);
  show();
}

bool ToolTips::pointerStillOver() const {
  if (hover_ == nullptr || hoverOwner_.expired()) return false;
  POINT offset{};
  const HWND h = pixelsWindow(*hover_, offset);
  if (h == 0 || !IsWindow(h) || !IsWindowVisible(h)) return false;
  POINT p{};
  GetCursorPos(&p);
  // Another window lying over the control counts as the pointer having left.
  if (WindowFromPoint(p) != h) return false;
  ScreenToClient(h, &p);
  p.x -= offset.x;
  p.y -= offset.y;
  return p.x >= area_.rect.left && p.x < area_.rect.right && p.y >= area_.rect.top && p.y < area_.rect.bottom;
}

POINT ToolTips::lastPointClient() const {
  POINT p = lastPoint_;
  if (hover_ == nullptr) return p;
  POINT offset{};
  const HWND h = pixelsWindow(*hover_, offset);
  if (h != 0) ScreenToClient(h, &p);
  return POINT{p.x - offset.x, p.y - offset.y};
}

void ToolTips::show() {
  registerTipClass();
  if (font_ == 0) font_ = style::createFont(FontDesc{"MS Sans Serif", 8.25, 400, false, false, false, 0});
  // Painting reads this copy, so it must be set before UpdateWindow below.
  shownText_ = area_.text;
  // The text's size decides the window's.
  RECT need{0, 0, 0, 0};
  {
    HDC dc = GetDC(0);
    const gdi::HGDIOBJ old = gdi::SelectObject(dc, font_);
    gdi::DrawTextA(dc, shownText_.c_str(), static_cast<int>(shownText_.size()), &need,
                   gdi::DT_LEFT | gdi::DT_NOPREFIX | gdi::DT_CALCRECT);
    gdi::SelectObject(dc, old);
    ReleaseDC(0, dc);
  }
  const int w = need.right - need.left + 2 * kTipPadX;
  const int h = need.bottom - need.top + 2 * kTipPadY;
  POINT p{};
  GetCursorPos(&p);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &info);
  const RECT& work = info.rcWork;
  int x = p.x;
  int y = p.y + kBelowPointer;
  // With the work area ending at 768, the pointer at 750 and a tip 17 high, 750 + 20 + 17 is too
  // low, so the tip goes to 731.
  if (y + h > work.bottom) y = p.y - h - 2;  // no room below: above the pointer
  // The left and top limits are applied last, so a tip larger than the work area keeps its
  // beginning visible.
  x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - w));
  y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - h));
  POINT offset{};
  HWND owner = hover_ != nullptr ? pixelsWindow(*hover_, offset) : 0;
  if (owner != 0) owner = GetAncestor(owner, GA_ROOT);
  if (tip_ == 0 || !IsWindow(tip_)) {
    tip_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "ZrvToolTip", "", WS_POPUP, x, y, w,
                           h, owner, 0, 0, 0);
    // Must precede the first paint, which selects this handle.
    SetWindowLongA(tip_, 0, static_cast<LONG>(font_));
  }
  SetWindowPos(tip_, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
  InvalidateRect(tip_, nullptr, gdi::FALSE);
  ShowWindow(tip_, SW_SHOWNOACTIVATE);
  UpdateWindow(tip_);
  state_ = State::Showing;
  shownFor_ = 0;
  timer().start(kPollMs, [this] { poll(); });
}

void ToolTips::poll() {
  if (state_ != State::Showing) return;
  if (!pointerStillOver()) {
    takeDown(State::Idle);
    hover_ = nullptr;
    return;
  }
  // Time is counted in polls: 50 of them make up the five seconds.
  shownFor_ += kPollMs;
  if (shownFor_ >= kShowMs) {
    // hover_ stays set here, unlike above, so moves within the same area do not bring the tip
    // back.
    takeDown(State::Spent);
    return;
  }
  timer().start(kPollMs, [this] { poll(); });
}

void ToolTips::takeDown(State next) {
  if (timer_) timer_->stop();
  if (tip_ != 0) {
    const HWND h = tip_;
    // Cleared before the window is destroyed, so code that runs during the destruction finds no
    // tip.
    tip_ = 0;
    if (IsWindow(h)) DestroyWindow(h);
  }
  shownText_.clear();
  state_ = next;
}

void ToolTips::hide() {
  if (state_ == State::Waiting || state_ == State::Showing) takeDown(State::Spent);
}

// The window can be destroyed along with its owner, so the state alone does not prove that it
// exists.
bool ToolTips::showing() const { return state_ == State::Showing && tip_ != 0 && IsWindow(tip_); }

HWND ToolTips::window() const { return showing() ? tip_ : 0; }

void ToolTips::reset() {
  // Must come before the timer is dropped, because it stops the pending call through it.
  takeDown(State::Idle);
  timer_.reset();
  hover_ = nullptr;
  hoverOwner_.reset();
  area_ = ToolTipArea{};
  areas_.clear();
  lastPoint_ = POINT{-32768, -32768};
}

}  // namespace zrv::forms
