// HScrollBar and VScrollBar: Min, Max (it may lie below Min), Value (380 outside the range),
// SmallChange for the arrows and arrow keys, LargeChange for presses on the track and Page Up /
// Page Down. Change follows every move of Value (by code too) except while the thumb is dragged,
// which raises Scroll instead; Change comes once more where the drag ends.
#pragma once

#include <cstdint>

#include "platform/forms/Control.h"
#include "platform/forms/ScrollPart.h"
#include "platform/forms/ScrollRange.h"

namespace zrv::forms {

class ScrollBarControl : public Control {
 public:
  int16_t Min() const;
  void setMin(int16_t value);
  int16_t Max() const;
  void setMax(int16_t value);
  int16_t Value() const;
  void setValue(int16_t value);
  int16_t SmallChange() const;
  void setSmallChange(int16_t value);
  int16_t LargeChange() const;
  void setLargeChange(int16_t value);

  Event<> Scroll;

  bool clicksOnRelease() const override { return false; }
  bool vertical() const { return vertical_; }
  const ScrollPart& part() const { return part_; }
  void paint(HDC dc, const RECT& client) override;

 protected:
  explicit ScrollBarControl(bool vertical);
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }
  void windowCreated() override;
  void geometryChanged() override;

 private:
  void sync();
  void request(uint32_t code, int32_t pos);
  // Moves Value to a thumb position (0 near end ... span far end).
  int32_t valueAt(int32_t pos) const;
  int32_t posOf(int32_t value) const;
  bool vertical_;
  ScrollRange range_;
  ScrollPart part_;
  bool focus_ = false;
};

class HScrollBar : public ScrollBarControl {
  ZRV_OBJECT(HScrollBar)
 public:
  HScrollBar() : ScrollBarControl(false) {}
  const char* windowClassName() const override { return "ZrvHScrollBar"; }
};

class VScrollBar : public ScrollBarControl {
  ZRV_OBJECT(VScrollBar)
 public:
  VScrollBar() : ScrollBarControl(true) {}
  const char* windowClassName() const override { return "ZrvVScrollBar"; }
};

}  // namespace zrv::forms
