// The gradient area ("ZRV_Kavrin.ctl_Gradient"): fills the whole control with a two-colour fill of
// solid stripes at any angle (the library's angled fill), repainted at every paint, resize and
// property change. It has no events and no property pages.
//
// STRIPES keeps 2 to 1024 and STRIPEMINDIST 1 to 512; both limits apply on let and on get, and to
// the values a stored design brings, so a stored minimum distance of 0 never stops the painting.
// The design stores the distance under "STRIPESMINDIST". A new control starts red as its second
// colour, a stored one without "COLOR2" reads white.
#pragma once

#include <cstdint>
#include <string>

#include "controls/foundation/ControlContract.h"

namespace zrv::kavrin {

class ctl_Gradient : public ControlContract {
  ZRV_OBJECT(ctl_Gradient)
 public:
  static constexpr int32_t kMinStripes = 2, kMaxStripes = 1024;
  static constexpr int32_t kMinDistance = 1, kMaxDistance = 512;

  ctl_Gradient();

  int32_t STRIPEMINDIST();
  void letSTRIPEMINDIST(int32_t pValue);
  int32_t STRIPES();
  void letSTRIPES(int32_t pValue);
  int32_t COLOR1() const { return color1_; }
  void letCOLOR1(int32_t pValue);
  int32_t COLOR2() const { return color2_; }
  void letCOLOR2(int32_t pValue);
  double ANGLE() const { return angle_; }
  void letANGLE(double pValue);

 protected:
  // The library's queue calls it through tmp_Callback: "D" and "DRAWALL" repaint, every other
  // topic is ignored; the answer is Empty.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
 public:

  void UserControl_Initialize() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;

 protected:
  void drawFace() override;

 private:
  void changed(const char* name);

  int32_t color1_ = 0;
  int32_t color2_ = 0x0000FF;  // red
  double angle_ = 0;
  int32_t stripes_ = 256;
  int32_t minDist_ = 3;
};

}  // namespace zrv::kavrin
