// The horizontal slider ("ZRV_Kavrin.ctl_Slider"), built on the percent bar's faces: the frame is
// the sunk track, the value face is the thumb, whose width is ChangeLarge against the whole range
// (10 pixels at least), with tick marks every TicksInterval from ValueMin and always at ValueMax.
//
// Value rules (ValueCur's let, also used by the mouse): the whole part when ValueInt is on, then
// held in the range; a changed value is reported and the thumb redrawn; the let raises no event.
// A press on the thumb starts a drag (Scroll on every move); a press on the track centres the
// thumb under the pointer and raises Change and Click; a release that leaves the value other than
// the whole value at the press raises Change and Click. The hot look ends when the pointer leaves
// the thumb or the control's window (polled through the library's event queue).
//
// Degenerate ranges stay finite: an empty or non-numeric range puts a 10-pixel thumb at the left
// end and presses keep ValueCur at ValueMin; the tick loop ends when its value stops growing and
// draws at most one tick per pixel column, so tiny intervals and huge values paint in bounded time.
// PictureBack is stored and edited but not drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/buttons/ctl_Percent.h"

namespace zrv::kavrin {

class ctl_Slider : public BarControl {
  ZRV_OBJECT(ctl_Slider)
 public:
  ctl_Slider();

  bool TicksDraw() const { return ticksDraw_; }
  void letTicksDraw(bool pValue);
  double TicksInterval() const { return ticksInterval_; }
  void letTicksInterval(double pValue);
  double ChangeSmall() const { return changeSmall_; }
  void letChangeSmall(double pValue);
  double ChangeLarge() const { return changeLarge_; }
  void letChangeLarge(double pValue);
  void letValueCur(double pValue);
  bool ValueInt() const { return valueInt_; }
  void letValueInt(bool pValue);

  Event<double&> Scroll;
  Event<double&> Change;
  Event<> Click;

  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  // What the last paint left, in pixels.
  struct Thumb {
    int32_t left = 0, top = 0, width = 0, height = 0;
  };
  const Thumb& thumb() const { return thumb_; }
  double pixelsPerUnit() const { return pixelsPerUnit_; }
  bool hot() const { return hot_; }
  // The values at which the last full paint drew ticks, and their columns in pixels.
  const std::vector<double>& tickValues() const { return tickValues_; }
  const std::vector<int32_t>& tickColumns() const { return tickColumns_; }

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) override;

 protected:
  // The queue's call: "MOUSEOVER" runs the leave test, the rest as every control.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
  void drawFace() override;

 private:
  void initialise();
  void thumbRedraw();
  void postHover();
  void leaveTest();
  void changeAndClick();
  void drawTicks(FaceSurface& s, int32_t L, int32_t T, int32_t W, int32_t H, double t, double range);

  bool ticksDraw_ = true;
  double ticksInterval_ = 10;
  double changeSmall_ = 1;
  double changeLarge_ = 10;
  bool valueInt_ = true;
  bool thumbOnly_ = false;
  bool hot_ = false;
  double anchorX_ = 0;
  double anchorValue_ = 0;
  double pixelsPerUnit_ = 0;
  int32_t trackLeft_ = 0;
  int32_t trackRight_ = 0;
  Thumb thumb_;
  std::vector<double> tickValues_;
  std::vector<int32_t> tickColumns_;
};

}  // namespace zrv::kavrin
