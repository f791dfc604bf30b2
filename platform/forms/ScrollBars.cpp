/*
 * Implements the two scroll bar controls as a link between a range of numbers and a drawn part.
 * Mouse and timer messages go to the part, which reports scroll codes through a callback to
 * request(); keys call request() directly. That changes the range, copies it to the part with
 * sync() and then raises Change or Scroll. The range is the source of truth, so code that alters
 * its limits or value has to call sync() afterwards.
 */
#include "platform/forms/ScrollBars.h"

#include <algorithm>

#include "platform/forms/ControlClasses.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

using namespace user;

ZRV_CLASS(HScrollBar, "VB", ClassKind::NotCreatable, "") { declareScrollBarMembers(c); }
ZRV_CLASS(VScrollBar, "VB", ClassKind::NotCreatable, "") { declareScrollBarMembers(c); }

namespace {
// The initializer runs for its side effect during static initialization; the constant itself is
// not read.
[[maybe_unused]] const bool kScrollBarsRegistered = [] {
  registerControlClass("HScrollBar", [] { return std::static_pointer_cast<Control>(make<HScrollBar>()); });
  registerControlClass("VScrollBar", [] { return std::static_pointer_cast<Control>(make<VScrollBar>()); });
  return true;
}();
}  // namespace

ScrollBarControl::ScrollBarControl(bool vertical) : vertical_(vertical) {
  // The long side is 1215 twips and the short one 255, which is 81 by 17 pixels at 15 twips per
  // pixel.
  setTwipRect(0, 0, vertical ? 255 : 1215, vertical ? 1215 : 255);
}

void ScrollBarControl::windowCreated() { sync(); }
void ScrollBarControl::setVertical(bool value) {
  vertical_ = value;
  sync();
}
void ScrollBarControl::geometryChanged() { sync(); }

// Positions count the distance from Min, whichever way the range runs. With Min 100 and Max 0,
// value 30 is position 70, and valueAt(70) gives 30 again. The 32-bit type matters because a full
// 16-bit range spans 65535.
int32_t ScrollBarControl::posOf(int32_t value) const {
  return range_.max() >= range_.min() ? value - range_.min() : range_.min() - value;
}

int32_t ScrollBarControl::valueAt(int32_t pos) const {
  return range_.max() >= range_.min() ? range_.min() + pos : range_.min() - pos;
}

// The drawn bar follows the numbers.
void ScrollBarControl::sync() {
  RECT client{};
  if (window() != 0) GetClientRect(window(), &client);
  part_.setRect(client, vertical_);
  part_.setRange(range_.span(), 0);
  part_.setPos(posOf(range_.value()));
  invalidate();
}

int16_t ScrollBarControl::Min() const {
  touch();
  return range_.min();
}
void ScrollBarControl::setMin(int16_t value) {
  touch();
  // A new limit can move Value as well, so the result decides whether Change is raised. The part
  // is synced first, so that a Change handler finds the bar already matching the numbers.
  const bool moved = range_.setMin(value);
  sync();
  if (moved) raiseChange();
}
int16_t ScrollBarControl::Max() const {
  touch();
  return range_.max();
}
void ScrollBarControl::setMax(int16_t value) {
  touch();
  const bool moved = range_.setMax(value);
  sync();
  if (moved) raiseChange();
}
int16_t ScrollBarControl::Value() const {
  touch();
  return range_.value();
}
void ScrollBarControl::setValue(int16_t value) {
  touch();
  const bool moved = range_.setValue(value);
  sync();
  if (moved) raiseChange();
}
int16_t ScrollBarControl::SmallChange() const {
  touch();
  return range_.smallChange();
}
void ScrollBarControl::setSmallChange(int16_t value) {
  touch();
  range_.setSmallChange(value);
}
int16_t ScrollBarControl::LargeChange() const {
  touch();
  return range_.largeChange();
}
void ScrollBarControl::setLargeChange(int16_t value) {
  touch();
  range_.setLargeChange(value);
}

void ScrollBarControl::request(uint32_t code, int32_t pos) {
  bool moved = false;
  switch (code) {
    case SB_LINEUP: moved = range_.step(-1, false); break;
    case SB_LINEDOWN: moved = range_.step(1, false); break;
    case SB_PAGEUP: moved = range_.step(-1, true); break;
    case SB_PAGEDOWN: moved = range_.step(1, true); break;
    case SB_TOP: moved = range_.setValue(range_.min()); break;
    case SB_BOTTOM: moved = range_.setValue(range_.max()); break;
    case SB_THUMBTRACK:
      // The position is clamped before conversion because the range refuses values outside its
      // limits. Scroll is raised only when Value really changes, so small drags within one
      // position stay silent.
      if (range_.setValue(valueAt(std::clamp(pos, 0, range_.span())))) {
        sync();
        Scroll.raise();
      }
      return;
    case SB_THUMBPOSITION:
      range_.setValue(valueAt(std::clamp(pos, 0, range_.span())));
      sync();
      // Raised without checking for a move: tracking has usually set Value to this position
      // already, so the range would report no change and the end of the drag would go unnoticed.
      raiseChange();
      return;
    default: return;
  }
  sync();
  if (moved) raiseChange();
}

LRESULT ScrollBarControl::classMessage(UINT msg, WPARAM w, LPARAM l) {
  // The part calls this back during the mouse and timer calls below, so Value may change and
  // events may run before those calls return.
  const auto apply = [this](uint32_t code, int32_t pos) { request(code, pos); };
  const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != window()) user::SetFocus(window());
      part_.mouseDown(window(), pt, apply);
      return 0;
    case WM_MOUSEMOVE: part_.mouseMove(window(), pt, apply); return 0;
    case WM_LBUTTONUP: part_.mouseUp(window(), pt, apply); return 0;
    case WM_CAPTURECHANGED: part_.cancel(window()); return 0;
    case WM_TIMER:
      // Other timers fall through to the base class.
      if (w == ScrollPart::kRepeatTimer) {
        part_.repeat(window(), apply);
        return 0;
      }
      break;
    case WM_SIZE: sync(); break;
    case WM_KEYDOWN:
      switch (w) {
        // Both arrow pairs work in either orientation; up and left step towards Min, even when Min
        // is the larger number.
        case VK_UP: case VK_LEFT: request(SB_LINEUP, 0); return 0;
        case VK_DOWN: case VK_RIGHT: request(SB_LINEDOWN, 0); return 0;
        case VK_PRIOR: request(SB_PAGEUP, 0); return 0;
        case VK_NEXT: request(SB_PAGEDOWN, 0); return 0;
        case VK_HOME: request(SB_TOP, 0); return 0;
        case VK_END: request(SB_BOTTOM, 0); return 0;
        default: break;
      }
      break;
    // Without this answer, dialog-style keyboard handling would take the arrow keys to move the
    // focus between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case SBM_GETPOS: return range_.value();
    case SBM_SETPOS: {
      const int16_t before = range_.value();
      // std::clamp needs its lower bound first, hence the min and max of the two limits. With Min
      // 100 and Max 0, a request for 150 becomes 100. This path raises neither Change nor Scroll,
      // and the sender gets the previous value back.
      const int32_t v = std::clamp<int32_t>(static_cast<int32_t>(w), std::min(range_.min(), range_.max()),
                                            std::max(range_.min(), range_.max()));
      range_.setValue(v);
      sync();
      return before;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focus_ = msg == WM_SETFOCUS;
      invalidate();
      // Breaks instead of returning, so that the base class also handles the focus change.
      break;
    default: break;
  }
  return Control::classMessage(msg, w, l);
}

void ScrollBarControl::paint(HDC dc, const RECT& client) {
  // Takes the rectangle being painted, so the drawing fits it even if the last sync() saw another
  // size.
  part_.setRect(client, vertical_);
  part_.paint(dc, enabledOnForm());
  // With Min equal to Max there is nowhere to scroll, and no focus mark is drawn.
  if (focus_ && part_.span() > 0) {
    // The focused bar's thumb blinks on the platform; here it carries the focus mark.
    RECT thumb = part_.areaRect(ScrollPart::kThumb);
    gdi::InflateRect(&thumb, -2, -2);
    style::focusMark(dc, thumb);
  }
}

}  // namespace zrv::forms
