// Tool tips: the small window with a text that shows when the pointer rests on a control.
//
// One service per thread. Every control hands it the mouse and key messages it sees
// (Control::handleMessage); the service asks the control under the pointer for the tip of that
// point (Control::toolTipAt: by default the control's ToolTipText over its whole area; a control
// that draws parts of its own, such as a list view's entries or a toolbar's buttons, answers the
// part's text and rectangle, or registers areas here with setArea). When the pointer has rested
// on an area with a text for the mouse-hover time (SystemParametersInfo's SPI_GETMOUSEHOVERTIME,
// 500 ms unless set) the tip shows below the pointer, inside the monitor's work area, drawn in
// COLOR_INFOBK and COLOR_INFOTEXT. It goes when the pointer leaves the area, on a press of a
// mouse button or a key, or after five seconds; after a press or the time-out it stays away until
// the pointer moves to another area.
//
// The waits run on a ToolTipTimer: the thread's loop by default; tests put in a SteppedToolTipTimer
// and step the time themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Control.h"

namespace zrv::forms {

// The waits of the tool tips: one pending call at a time.
class ToolTipTimer {
 public:
  virtual ~ToolTipTimer() = default;
  // Calls fire once, ms milliseconds from now; replaces a pending call.
  virtual void start(uint32_t ms, std::function<void()> fire) = 0;
  virtual void stop() = 0;
};

// A timer whose time passes only when a test steps it.
class SteppedToolTipTimer : public ToolTipTimer {
 public:
  void start(uint32_t ms, std::function<void()> fire) override;
  void stop() override;
  // Lets ms milliseconds pass, running the calls that fall due on the way (a call may start the
  // next one, which then counts from its own start).
  void step(uint32_t ms);
  bool pending() const { return static_cast<bool>(fire_); }

 private:
  uint32_t left_ = 0;
  std::function<void()> fire_;
};

class ToolTips {
 public:
  // A tip shown goes after this time.
  static constexpr uint32_t kShowMs = 5000;
  // While a tip shows, the pointer is looked for this often (it may leave the window without a
  // message to the control).
  static constexpr uint32_t kPollMs = 100;
  // Pixels between the pointer and the tip below it.
  static constexpr int kBelowPointer = 20;

  // The service of the calling thread.
  static ToolTips& current();
  ~ToolTips();

  // nullptr puts the loop's timer back.
  void setTimer(std::shared_ptr<ToolTipTimer> timer);

  // Areas with a text of their own in a control (client pixels), for controls that draw parts and
  // do not answer toolTipAt themselves; part tells areas apart. Controls that go are forgotten.
  void setArea(Control& control, int64_t part, const RECT& rect, const std::string& text);
  void clearAreas(Control& control);
  // The registered area under x, y of the control; an empty text when none.
  ToolTipArea areaAt(const Control& control, int x, int y) const;

  // A mouse or key message a control saw (mouse points in its client pixels).
  void noteInput(Control& control, UINT msg, WPARAM w, LPARAM l);
  // Takes a showing tip away (it comes back once the pointer rests on another area).
  void hide();

  bool showing() const;
  // The tip's window and text while it shows (0 and "" otherwise).
  HWND window() const;
  const std::string& text() const { return shownText_; }
  // Forgets everything (between tests); the timer goes back to the loop's.
  void reset();

 private:
  enum class State { Idle, Waiting, Showing, Spent };
  struct Registered {
    std::weak_ptr<Object> owner;
    const Control* control;
    int64_t part;
    RECT rect;
    std::string text;
  };
  ToolTipTimer& timer();
  void startWaiting();
  void fired();
  void show();
  void poll();
  bool pointerStillOver() const;
  user::POINT lastPointClient() const;
  void takeDown(State next);

  std::shared_ptr<ToolTipTimer> timer_;
  State state_ = State::Idle;
  std::weak_ptr<Object> hoverOwner_;
  Control* hover_ = nullptr;
  ToolTipArea area_;
  user::POINT lastPoint_{-32768, -32768};
  uint32_t shownFor_ = 0;
  HWND tip_ = 0;
  std::string shownText_;
  gdi::HFONT font_ = 0;
  std::vector<Registered> areas_;
};

}  // namespace zrv::forms
