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
  // Turns the bar (a control whose orientation is a property).
  void setVertical(bool value);
  ScrollPart& partForPaint() { return part_; }
  bool focused() const { return focus_; }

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

// The members and events of the scroll bar controls, for their class tables.
template <class C>
void declareScrollBarMembers(ClassBuilder<C>& c) {
  declareControlMembers(c);
  declareFocusMembers(c);
  c.prop("Min", asMember<C>(&ScrollBarControl::Min), asMember<C>(&ScrollBarControl::setMin));
  c.prop("Max", asMember<C>(&ScrollBarControl::Max), asMember<C>(&ScrollBarControl::setMax));
  c.prop("Value", asMember<C>(&ScrollBarControl::Value), asMember<C>(&ScrollBarControl::setValue));
  c.prop("SmallChange", asMember<C>(&ScrollBarControl::SmallChange), asMember<C>(&ScrollBarControl::setSmallChange));
  c.prop("LargeChange", asMember<C>(&ScrollBarControl::LargeChange), asMember<C>(&ScrollBarControl::setLargeChange));
  c.defaultMember("Value");
  c.event("Change", asEvent<C>(&Control::Change));
  c.event("Scroll", asEvent<C>(&ScrollBarControl::Scroll));
  c.event("KeyDown", asEvent<C>(&Control::KeyDown), {"KeyCode", "Shift"});
  c.event("KeyPress", asEvent<C>(&Control::KeyPress), {"KeyAscii"});
  c.event("KeyUp", asEvent<C>(&Control::KeyUp), {"KeyCode", "Shift"});
  c.event("GotFocus", asEvent<C>(&Control::GotFocus));
  c.event("LostFocus", asEvent<C>(&Control::LostFocus));
}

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
