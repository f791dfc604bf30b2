/*
 * Lays out, paints and drives a scroll bar along one axis. The geometry is worked out afresh from
 * rect_, span_, page_ and pos_, so painting and hit testing agree without a stored layout. A press
 * begins in mouseDown, goes on through mouseMove and repeat, and ends in mouseUp or cancel, with
 * down_ holding the pressed area throughout. Input does not move pos_: it goes out as requests,
 * and the bar shows a new position once the owner calls setPos or setRange.
 */
#include "platform/forms/ScrollPart.h"

#include <algorithm>

#include "platform/draw/Gdi.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

// The answer is not clamped: at 0 with a line of 3, SB_LINEUP gives -3. SB_ENDSCROLL falls to the
// default and moves nothing.
std::optional<int32_t> scrollTarget(uint32_t code, int32_t at, int32_t line, int32_t page, int32_t thumb,
                                    int32_t end) {
  switch (code) {
    case user::SB_LINEUP: return at - line;
    case user::SB_LINEDOWN: return at + line;
    case user::SB_PAGEUP: return at - page;
    case user::SB_PAGEDOWN: return at + page;
    case user::SB_THUMBTRACK: case user::SB_THUMBPOSITION: return thumb;
    case user::SB_TOP: return 0;
    case user::SB_BOTTOM: return end;
    default: return std::nullopt;
  }
}
namespace {

// A held arrow or track waits 350 ms, then repeats every 50 ms, so a short click scrolls once.
constexpr uint32_t kFirstDelayMs = 350;
constexpr uint32_t kRepeatMs = 50;
constexpr int kMinThumb = 8;

bool insideRect(const user::RECT& r, user::POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The classic track: every other pixel in the highlight colour over the face colour.
gdi::HBRUSH trackBrush() {
  // Made on first use and kept, so callers must not delete it. The bitmap can go at once because
  // the brush has its own copy. The pattern is monochrome and takes its two colours from the DC at
  // the time of the fill, which is why paint sets them first.
  static const gdi::HBRUSH brush = [] {
    const uint16_t rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    const gdi::HBITMAP bits = gdi::CreateBitmap(8, 8, 1, 1, rows);
    const gdi::HBRUSH b = gdi::CreatePatternBrush(bits);
    gdi::DeleteObject(bits);
    return b;
  }();
  return brush;
}

}  // namespace

void ScrollPart::setRect(const user::RECT& rect, bool vertical) {
  rect_ = rect;
  vertical_ = vertical;
}

void ScrollPart::setRange(int32_t span, int32_t page) {
  span_ = std::max(0, span);
  page_ = std::max(0, page);
  pos_ = std::clamp(pos_, 0, span_);
}

void ScrollPart::setPos(int32_t pos) { pos_ = std::clamp(pos, 0, span_); }

int ScrollPart::thickness() const { return vertical_ ? rect_.right - rect_.left : rect_.bottom - rect_.top; }

int ScrollPart::trackStart() const {
  const int length = vertical_ ? rect_.bottom - rect_.top : rect_.right - rect_.left;
  // Arrows are square until the bar is too short for two, then they share its length: 16 thick and
  // 20 long gives 10 pixels each and no track.
  const int arrow = std::min(thickness(), length / 2);
  return (vertical_ ? rect_.top : rect_.left) + arrow;
}

int ScrollPart::trackEnd() const {
  const int length = vertical_ ? rect_.bottom - rect_.top : rect_.right - rect_.left;
  const int arrow = std::min(thickness(), length / 2);
  return (vertical_ ? rect_.bottom : rect_.right) - arrow;
}

int ScrollPart::thumbLength() const {
  const int track = trackEnd() - trackStart();
  if (span_ <= 0 || track < kMinThumb) return 0;  // nothing to scroll, or no room: no thumb
  int length = thickness();
  if (page_ > 0) {
    // The thumb is to the track as the page is to span plus page: track 100, span 300 and page 100
    // give 25. The product needs 64 bits for large spans.
    length = static_cast<int>(static_cast<int64_t>(track) * page_ / (static_cast<int64_t>(span_) + page_));
  }
  return std::clamp(length, std::min(kMinThumb, track), track);
}

int ScrollPart::thumbStart() const {
  // Room is how far the thumb can travel: a track of 100 less a thumb of 25 leaves 75, so position
  // 100 of 300 starts it 25 pixels along.
  const int room = trackEnd() - trackStart() - thumbLength();
  if (span_ <= 0) return trackStart();
  return trackStart() + static_cast<int>(static_cast<int64_t>(room) * pos_ / span_);
}

int32_t ScrollPart::posFromThumbStart(int start) const {
  const int room = trackEnd() - trackStart() - thumbLength();
  if (room <= 0) return pos_;
  const int offset = std::clamp(start - trackStart(), 0, room);
  // Adding half the room rounds to the nearest position: with room 75 and span 10, offset 3 gives
  // 0 and offset 4 gives 1.
  return static_cast<int32_t>((static_cast<int64_t>(offset) * span_ + room / 2) / room);
}

user::RECT ScrollPart::areaRect(Area area) const {
  user::RECT r = rect_;
  int from = 0;
  int to = 0;
  const int thumb = thumbLength();
  switch (area) {
    case kLineUp: from = vertical_ ? rect_.top : rect_.left; to = trackStart(); break;
    case kLineDown: from = trackEnd(); to = vertical_ ? rect_.bottom : rect_.right; break;
    case kPageUp: from = trackStart(); to = thumb > 0 ? thumbStart() : trackEnd(); break;
    case kThumb: from = thumbStart(); to = from + thumb; break;
    case kPageDown: from = thumb > 0 ? thumbStart() + thumb : trackEnd(); to = trackEnd(); break;
    case kNone: return user::RECT{0, 0, 0, 0};
  }
  if (area == kPageDown && thumb == 0) from = to;  // one empty track counts as paging up
  if (vertical_) {
    r.top = from;
    r.bottom = to;
  } else {
    r.left = from;
    r.right = to;
  }
  return r;
}

ScrollPart::Area ScrollPart::hit(user::POINT pt) const {
  if (!insideRect(rect_, pt)) return kNone;
  // The areas share edges but no pixels, since insideRect leaves out the right and bottom edge; an
  // empty area is not hit.
  for (Area a : {kLineUp, kLineDown, kThumb, kPageUp, kPageDown}) {
    if (insideRect(areaRect(a), pt)) return a;
  }
  return kNone;
}

uint32_t ScrollPart::requestOf(Area area) {
  switch (area) {
    case kLineUp: return user::SB_LINEUP;
    case kLineDown: return user::SB_LINEDOWN;
    case kPageUp: return user::SB_PAGEUP;
    case kPageDown: return user::SB_PAGEDOWN;
    default: return user::SB_ENDSCROLL;
  }
}

void ScrollPart::paint(user::HDC dc, bool enabled) const {
  if (rect_.right <= rect_.left || rect_.bottom <= rect_.top) return;
  const bool active = enabled && span_ > 0;
  const uint32_t inactive = active ? 0 : gdi::DFCS_INACTIVE;
  user::RECT up = areaRect(kLineUp);
  user::RECT down = areaRect(kLineDown);
  gdi::DrawFrameControl(dc, &up, gdi::DFC_SCROLL,
                        (vertical_ ? gdi::DFCS_SCROLLUP : gdi::DFCS_SCROLLLEFT) | inactive |
                            (pressedShown_ == kLineUp ? gdi::DFCS_PUSHED | gdi::DFCS_FLAT : 0));
  gdi::DrawFrameControl(dc, &down, gdi::DFC_SCROLL,
                        (vertical_ ? gdi::DFCS_SCROLLDOWN : gdi::DFCS_SCROLLRIGHT) | inactive |
                            (pressedShown_ == kLineDown ? gdi::DFCS_PUSHED | gdi::DFCS_FLAT : 0));

  const gdi::COLORREF oldText = gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_3DHILIGHT));
  const gdi::COLORREF oldBack = gdi::SetBkColor(dc, gdi::GetSysColor(gdi::COLOR_3DFACE));
  for (Area a : {kPageUp, kPageDown}) {
    const user::RECT r = areaRect(a);
    if (r.right <= r.left || r.bottom <= r.top) continue;
    if (pressedShown_ == a) {
      gdi::FillRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_3DDKSHADOW));
    } else {
      gdi::FillRect(dc, &r, trackBrush());
    }
  }
  gdi::SetTextColor(dc, oldText);
  gdi::SetBkColor(dc, oldBack);

  if (active && thumbLength() > 0) {
    user::RECT thumb = areaRect(kThumb);
    gdi::FillRect(dc, &thumb, gdi::GetSysColorBrush(gdi::COLOR_3DFACE));
    style::raisedFrame(dc, thumb);
  }
}

bool ScrollPart::mouseDown(user::HWND hwnd, user::POINT pt, const Request& request) {
  // With nothing to scroll, a press inside the bar is still taken but starts no capture and no
  // timer.
  const Area a = span_ > 0 ? hit(pt) : kNone;
  if (a == kNone) return insideRect(rect_, pt);
  down_ = a;
  last_ = pt;
  user::SetCapture(hwnd);
  if (a == kThumb) {
    // Where on the thumb the pointer took hold, so that the thumb does not jump to the pointer
    // during the drag.
    grabOffset_ = (vertical_ ? pt.y : pt.x) - thumbStart();
    dragPos_ = pos_;
    pressedShown_ = kNone;
    return true;
  }
  pressedShown_ = a;
  request(requestOf(a), pos_);
  user::SetTimer(hwnd, kRepeatTimer, kFirstDelayMs, 0);
  user::InvalidateRect(hwnd, &rect_, 0);
  return true;
}

void ScrollPart::repeat(user::HWND hwnd, const Request& request) {
  // A tick left over after the press has ended stops the timer here.
  if (down_ == kNone || down_ == kThumb) {
    user::KillTimer(hwnd, kRepeatTimer);
    return;
  }
  // The same id replaces the long first delay with the short one. This comes before the pointer
  // test, so a pointer that returns to the pressed area resumes the scrolling.
  user::SetTimer(hwnd, kRepeatTimer, kRepeatMs, 0);
  // Paging stops once the thumb has reached the pointer.
  if (hit(last_) != down_) return;
  request(requestOf(down_), pos_);
}

bool ScrollPart::mouseMove(user::HWND hwnd, user::POINT pt, const Request& request) {
  if (down_ == kNone) return false;
  last_ = pt;
  if (down_ == kThumb) {
    const int32_t p = posFromThumbStart((vertical_ ? pt.y : pt.x) - grabOffset_);
    if (p != dragPos_) {
      dragPos_ = p;
      request(user::SB_THUMBTRACK, p);
    }
    return true;
  }
  // Sliding off the pressed area lifts its look but keeps down_, so sliding back presses it again.
  const Area shown = hit(pt) == down_ ? down_ : kNone;
  if (shown != pressedShown_) {
    pressedShown_ = shown;
    user::InvalidateRect(hwnd, &rect_, 0);
  }
  return true;
}

bool ScrollPart::mouseUp(user::HWND hwnd, user::POINT pt, const Request& request) {
  if (down_ == kNone) return false;
  // Brings dragPos_ up to the release point without an SB_THUMBTRACK; SB_THUMBPOSITION below
  // reports it.
  mouseMove(hwnd, pt, [](uint32_t, int32_t) {});
  const Area was = down_;
  // Cleared before the capture is released, so a cancel called because of that loss finds no press
  // and returns.
  down_ = kNone;
  pressedShown_ = kNone;
  user::KillTimer(hwnd, kRepeatTimer);
  if (user::GetCapture() == hwnd) user::ReleaseCapture();
  if (was == kThumb) request(user::SB_THUMBPOSITION, dragPos_);
  request(user::SB_ENDSCROLL, pos_);
  user::InvalidateRect(hwnd, &rect_, 0);
  return true;
}

void ScrollPart::cancel(user::HWND hwnd) {
  if (down_ == kNone) return;
  down_ = kNone;
  pressedShown_ = kNone;
  user::KillTimer(hwnd, kRepeatTimer);
  user::InvalidateRect(hwnd, &rect_, 0);
}

}  // namespace zrv::forms
