// The fade bar ("ZRV_Kavrin.ctl_Fadebar"): a thin decorative colour band taken from one of the six
// bands of the library's resource form, stretched over the control's width and, while Animated,
// moved sideways by Speed pixels every 25 ms (a negative Speed moves it left). Its height always
// snaps back to the band's 7 pixels at the next paint. It takes no input and raises no events.
//
// Stored keys ("Style", "Animated", "Speed") are left out when they hold their defaults (4, False,
// -4). A Style outside 0-5 is kept but draws nothing; no error leaves a paint or a tick. The
// band's offset is not stored and survives style changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/foundation/ControlContract.h"
#include "platform/EventLoop.h"

namespace zrv::kavrin {

enum enm_FadebarStyle : int32_t {
  ID_Fadebar_Blue = 0,
  ID_Fadebar_Green = 1,
  ID_Fadebar_Red = 2,
  ID_Fadebar_Warp = 3,
  ID_Fadebar_Talvor = 4,
  ID_Fadebar_Gold = 5,
};

class ctl_Fadebar : public ControlContract {
  ZRV_OBJECT(ctl_Fadebar)
 public:
  ctl_Fadebar();

  int32_t Speed() const { return speed_; }
  void letSpeed(int32_t pValue);
  bool Animated() const { return animated_; }
  void letAnimated(bool pValue);
  int32_t Style() const { return style_; }
  void letStyle(int32_t pValue);

  void ctrlSaveStyle(const std::string& pFile);
  void ctrlLoadStyle(const std::string& pFile);

  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  // One step of the animation, as the timer runs it.
  void tick();
  int32_t offset() const { return offset_; }
  bool timerRunning() const { return timer_.enabled(); }

  void UserControl_Initialize() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Terminate() override;
  std::vector<std::string> propertyPages() const override;

 protected:
  void drawFace() override;
  // The band takes no mouse input: no hover tracking either.
  void UserControl_MouseMove(int16_t, int16_t, float, float) override {}

 private:
  void switchTimer();

  int32_t speed_ = -4;
  bool animated_ = false;
  int32_t style_ = ID_Fadebar_Talvor;
  int32_t offset_ = 0;
  Timer timer_;
};

}  // namespace zrv::kavrin
