// The remaining simple intrinsic controls: check box, option button, frame (windowed), and the
// windowless image, shape and line, and the timer, which has no look at run time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/forms/Control.h"

namespace zrv::forms {

enum CheckBoxConstants : int16_t { vbUnchecked = 0, vbChecked = 1, vbGrayed = 2 };

// A box with a tick and a caption. A click (mouse, Space, its access key, BM_CLICK) ticks an empty
// or grey box and empties a ticked one, then raises Click; setting Value by code raises Click when
// the value changes. Value outside 0-2 raises 380.
class CheckBox : public Control {
  ZRV_OBJECT(CheckBox)
 public:
  CheckBox();
  std::string Caption() const;
  void setCaption(const std::string& value);
  int16_t Value() const;
  void setValue(int16_t value);
  // 0: box on the left, 1: on the right.
  int16_t Alignment() const { return alignment_; }
  void setAlignment(int16_t value);

  const char* windowClassName() const override { return "ZrvCheckBox"; }
  char accessKey() const override { return accessKeyOf(caption_); }
  bool clicksOnAccessKey() const override { return true; }
  bool doubleClicks() const override { return false; }
  void initProperties() override;
  void paint(HDC dc, const RECT& client) override;

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }
  std::string windowText() const override { return caption_; }
  void raiseClick() override;

 private:
  std::string caption_;
  int16_t value_ = vbUnchecked;
  int16_t alignment_ = 0;
  bool spaceDown_ = false;
};

// One of a group: the option buttons of one container. Choosing one (click, Space, access key,
// Value True by code) clears the others of its container and raises Click; arrow keys move the
// choice within the group.
class OptionButton : public Control {
  ZRV_OBJECT(OptionButton)
 public:
  OptionButton();
  std::string Caption() const;
  void setCaption(const std::string& value);
  bool Value() const;
  void setValue(bool value);
  int16_t Alignment() const { return alignment_; }
  void setAlignment(int16_t value);

  const char* windowClassName() const override { return "ZrvOptionButton"; }
  char accessKey() const override { return accessKeyOf(caption_); }
  bool clicksOnAccessKey() const override { return true; }
  void initProperties() override;
  void paint(HDC dc, const RECT& client) override;

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }
  std::string windowText() const override { return caption_; }
  void raiseClick() override;
  // The chosen button of the group; with none chosen, the group's first in tab order.
  bool tabStopNow() const override;

 private:
  std::vector<OptionButton*> group() const;
  std::string caption_;
  bool value_ = false;
  int16_t alignment_ = 0;
};

// A captioned border that holds other controls. Its access key gives the focus to the first
// control inside it in tab order.
class Frame : public Control {
  ZRV_OBJECT(Frame)
 public:
  Frame();
  std::string Caption() const;
  void setCaption(const std::string& value);
  // 0 none, 1 fixed single (the etched border with its caption).
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t value);

  const char* windowClassName() const override { return "ZrvFrame"; }
  bool isContainer() const override { return true; }
  bool canFocus() const override { return false; }
  char accessKey() const override { return accessKeyOf(caption_); }
  void initProperties() override;
  void paint(HDC dc, const RECT& client) override;

 private:
  std::string caption_;
  int16_t borderStyle_ = 1;
};

// A picture on the container's surface. Without Stretch the control takes the picture's size;
// with it the picture fills the control.
class Image : public Control {
  ZRV_OBJECT(Image)
 public:
  Image();
  ObjectRef Picture() const { return picture_; }
  void setPicture(const ObjectRef& value);
  bool Stretch() const { return stretch_; }
  void setStretch(bool value);
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t value);
  bool canFocus() const override { return false; }
  void paint(HDC dc, const RECT& client) override;

 private:
  void fitToPicture();
  ObjectRef picture_;
  bool stretch_ = false;
  int16_t borderStyle_ = 0;
};

enum ShapeConstants : int16_t {
  vbShapeRectangle = 0,
  vbShapeSquare = 1,
  vbShapeOval = 2,
  vbShapeCircle = 3,
  vbShapeRoundedRectangle = 4,
  vbShapeRoundedSquare = 5,
};

// A rectangle, square, oval, circle or rounded shape drawn on the container's surface; squares and
// circles sit centred in the control's rectangle. It takes no input.
class Shape : public Control {
  ZRV_OBJECT(Shape)
 public:
  Shape();
  int16_t ShapeKind() const { return shape_; }
  void setShapeKind(int16_t value);
  // 0 transparent, 1 opaque (BackColor fills the shape under its fill pattern).
  int16_t BackStyle() const { return backStyle_; }
  void setBackStyle(int16_t value);
  // 0 transparent, 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid.
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t value);
  int16_t BorderWidth() const { return borderWidth_; }
  void setBorderWidth(int16_t value);
  int32_t BorderColor() const { return static_cast<int32_t>(borderColour_); }
  void setBorderColor(int32_t value);
  // 0 solid, 1 transparent, 2-7 hatches.
  int16_t FillStyle() const { return fillStyle_; }
  void setFillStyle(int16_t value);
  int32_t FillColor() const { return static_cast<int32_t>(fillColour_); }
  void setFillColor(int32_t value);
  bool canFocus() const override { return false; }
  void paint(HDC dc, const RECT& client) override;

 private:
  int16_t shape_ = vbShapeRectangle;
  int16_t backStyle_ = 0;
  int16_t borderStyle_ = 1;
  int16_t borderWidth_ = 1;
  uint32_t borderColour_ = 0x80000008u;
  int16_t fillStyle_ = 1;
  uint32_t fillColour_ = 0;
};

// A line between two points of the container, in its scale units. Its rectangle (Left, Top,
// Width, Height) follows the end points.
class Line : public Control {
  ZRV_OBJECT(Line)
 public:
  Line();
  float X1() const { return x1_; }
  void setX1(float value);
  float Y1() const { return y1_; }
  void setY1(float value);
  float X2() const { return x2_; }
  void setX2(float value);
  float Y2() const { return y2_; }
  void setY2(float value);
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t value);
  int16_t BorderWidth() const { return borderWidth_; }
  void setBorderWidth(int16_t value);
  int32_t BorderColor() const { return static_cast<int32_t>(borderColour_); }
  void setBorderColor(int32_t value);
  bool canFocus() const override { return false; }
  void paint(HDC dc, const RECT& client) override;

 private:
  void place();
  float x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int16_t borderStyle_ = 1;
  int16_t borderWidth_ = 1;
  uint32_t borderColour_ = 0x80000008u;
};

// Raises Timer every Interval milliseconds while Enabled and Interval > 0, on the thread's event
// loop, so it ticks inside modal loops too. Invisible at run time. Interval outside 0-65535 raises
// 380.
class Timer : public Control {
  ZRV_OBJECT(Timer)
 public:
  Timer();
  int32_t Interval() const { return interval_; }
  void setInterval(int32_t value);
  bool Enabled() const override { return enabled_; }
  void setEnabled(bool value) override;
  bool canFocus() const override { return false; }
  void paint(HDC, const RECT&) override {}

  Event<> Tick;  // the control's Timer event

 private:
  void arm();
  int32_t interval_ = 0;
  bool enabled_ = true;
  zrv::Timer timer_;
};

}  // namespace zrv::forms
