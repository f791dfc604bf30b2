// A scroll bar drawn inside a window: the scroll bar controls are one of these filling their
// window, list boxes carry one along an edge. It lays out arrows, track and thumb, paints them in
// the classic look, and turns presses, drags and the repeat timer into the platform's scroll
// requests (SB_LINEUP ... SB_ENDSCROLL), which its owner applies to whatever it scrolls.
//
// Positions run from 0 at the near end (top, left) to `span` at the far end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/window/User.h"

namespace zrv::forms {

// Where a scroll request (an SB_ code) moves a position `at`: a `line` or a `page` either way, to
// `thumb` for the thumb's codes, to 0 or to `end`. Nothing for a code that does not scroll; the
// caller clamps the answer to what it can show.
std::optional<int32_t> scrollTarget(uint32_t code, int32_t at, int32_t line, int32_t page, int32_t thumb,
                                    int32_t end);

class ScrollPart {
 public:
  enum Area : int { kNone = 0, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };
  // A request and, for SB_THUMBTRACK and SB_THUMBPOSITION, the position.
  using Request = std::function<void(uint32_t code, int32_t pos)>;

  // The timer a pressed arrow or track repeats with.
  static constexpr uint32_t kRepeatTimer = 0x5C01;

  void setRect(const user::RECT& rect, bool vertical);
  const user::RECT& rect() const { return rect_; }
  bool vertical() const { return vertical_; }
  // span: the positions beyond 0; page: how many of them one screen shows (0 gives a square
  // thumb, as scroll bar controls have).
  void setRange(int32_t span, int32_t page);
  void setPos(int32_t pos);
  int32_t pos() const { return pos_; }
  int32_t span() const { return span_; }

  Area hit(user::POINT pt) const;
  user::RECT areaRect(Area area) const;
  // Pressed area while the mouse is held on it (kNone otherwise).
  Area pressed() const { return pressedShown_; }
  bool tracking() const { return down_ != kNone; }

  void paint(user::HDC dc, bool enabled) const;

  // Mouse input in the window's client coordinates; each answers whether the part took it.
  bool mouseDown(user::HWND hwnd, user::POINT pt, const Request& request);
  bool mouseMove(user::HWND hwnd, user::POINT pt, const Request& request);
  bool mouseUp(user::HWND hwnd, user::POINT pt, const Request& request);
  // WM_TIMER with kRepeatTimer.
  void repeat(user::HWND hwnd, const Request& request);
  // Ends a press without a request (capture lost, window disabled).
  void cancel(user::HWND hwnd);

 private:
  int thickness() const;
  int trackStart() const;
  int trackEnd() const;
  int thumbLength() const;
  int thumbStart() const;
  int32_t posFromThumbStart(int start) const;
  static uint32_t requestOf(Area area);

  user::RECT rect_{};
  bool vertical_ = true;
  int32_t span_ = 0;
  int32_t page_ = 0;
  int32_t pos_ = 0;
  Area down_ = kNone;
  Area pressedShown_ = kNone;
  int grabOffset_ = 0;  // pointer to thumb start while dragging
  int32_t dragPos_ = 0;
  user::POINT last_{};
};

}  // namespace zrv::forms
