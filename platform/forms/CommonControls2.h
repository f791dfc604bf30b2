// The progress bar ("MSComctlLib.ProgressBar") and the flat scroll bar ("MSComCtl2.FlatScrollBar")
// of the common controls.
//
// ProgressBar: Min, Max and Value in single precision. Value outside Min to Max raises 380; Max
// below Min raises 380 (Max equal to Min is an empty bar, as a count of nothing to do gives); a Max
// or Min moved past the Value takes the Value along. The bar fills from the left in blocks
// (Scrolling 0) or smoothly (1), vertically from the bottom with Orientation 1. It raises the mouse
// events only.
//
// FlatScrollBar: the scroll bar controls' numbers and events (ScrollBars.h: 16-bit Min, Max, which
// may lie below Min, Value, SmallChange, LargeChange; Change and Scroll), turned by Orientation
// (0 vertical, 1 horizontal) and drawn flat: one-pixel edges on the arrows and the thumb (Appearance
// 1, the default) or the scroll bar's usual raised parts (0). A value beyond 16 bits raises 6.
#pragma once

#include <cstdint>

#include "platform/forms/Control.h"
#include "platform/forms/ScrollBars.h"

namespace zrv::forms {

class ProgressBar : public Control {
  ZRV_OBJECT(ProgressBar)
 public:
  ProgressBar();
  float Min() const { return min_; }
  void setMin(float value);
  float Max() const { return max_; }
  void setMax(float value);
  float Value() const { return value_; }
  void setValue(float value);
  // 0 horizontal, 1 vertical.
  int16_t Orientation() const { return orientation_; }
  void setOrientation(int16_t value);
  // 0 standard (blocks), 1 smooth.
  int16_t Scrolling() const { return scrolling_; }
  void setScrolling(int16_t value);
  // 0 flat, 1 sunken 3-D border.
  int16_t Appearance() const { return appearance_; }
  void setAppearance(int16_t value);

  const char* windowClassName() const override { return "ZrvProgressBar"; }
  bool canFocus() const override { return false; }
  void paint(HDC dc, const RECT& client) override;
  // The filled part in pixels of the client area, for the tests and the painter.
  RECT filledRect(const RECT& client) const;

 private:
  float min_ = 0;
  float max_ = 100;
  float value_ = 0;
  int16_t orientation_ = 0;
  int16_t scrolling_ = 0;
  int16_t appearance_ = 1;
};

class FlatScrollBar : public ScrollBarControl {
  ZRV_OBJECT(FlatScrollBar)
 public:
  FlatScrollBar();
  // 0 vertical, 1 horizontal.
  int16_t Orientation() const { return vertical() ? 0 : 1; }
  void setOrientation(int16_t value);
  // 0 3-D, 1 flat.
  int16_t Appearance() const { return appearance_; }
  void setAppearance(int16_t value);

  const char* windowClassName() const override { return "ZrvFlatScrollBar"; }
  void paint(HDC dc, const RECT& client) override;

 private:
  int16_t appearance_ = 1;
};

}  // namespace zrv::forms
