// The analogue clock ("ZRV_Kavrin.ctl_Clock"): the library's round dial with hour, minute and
// second hands and a window with the day of the month, redrawn every second from the runtime's
// clock. It always takes the dial's size (133 x 134 pixels, in its container's units) and shows
// only the round dial: the dial picture is its mask, magenta outside. It has no members of its
// own.
//
// One clock reading per drawing serves every hand and the date, so the hands never disagree
// across a minute or an hour. Angles are degrees from 3 o'clock, turning clockwise on screen,
// about the centre (67, 65).
#pragma once

#include <string>

#include "controls/chrome/ChromeFrame.h"
#include "platform/EventLoop.h"

namespace zrv::kavrin {

class ctl_Clock : public ChromeControl {
  ZRV_OBJECT(ctl_Clock)
 public:
  static constexpr double kCentreX = 67, kCentreY = 65;
  static constexpr double kHandLength = 36;

  ctl_Clock();

  // What the last drawing showed: the hands' angles (as computed, not reduced to 0-360), the day's
  // text and its place, and the frame round it (pixels).
  struct Reading {
    double hour = 0, minute = 0, second = 0;
    std::string day;
    double textLeft = 0, textTop = 0, textWidth = 0;
    double frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
  };
  const Reading& lastReading() const { return reading_; }
  // The drawing routine (each tick and paint) and the resize routine (size, mask, drawing).
  void hDraw();
  void hResize();
  bool timerRunning() const { return timer_.enabled(); }


  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;

 private:
  // The library's queue calls it through tmp_Callback: "D" and "DRAWALL" redraw, every other topic
  // is ignored; the answer is Empty.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
  Timer timer_;
  Reading reading_;
  bool resizing_ = false;
};

}  // namespace zrv::kavrin
