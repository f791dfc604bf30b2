// Stand-ins for forms and controls that the desktop tests hand to the window functions and the
// drawing helpers: they answer the members those reach by name (hwnd, LEFT, TOP, Width, Height,
// CONTAINER, SCALEMODE, hdc, FONTSIZE ...), with positions kept in twips and read in the
// container's scale mode, as forms do.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"
#include "platform/EventLoop.h"
#include "platform/draw/Gdi.h"
#include "platform/window/Shell.h"
#include "platform/window/User.h"

namespace zrv::stavik::desktoptest {

// A form on a real window of the layer: its position is the window's, in twips.
class cls_DeskTestForm : public Object {
  ZRV_OBJECT(cls_DeskTestForm)
 public:
  ~cls_DeskTestForm() override;
  int32_t hwnd() const { return hwnd_; }
  int32_t hdc();
  double LEFT() const;
  void setLEFT(double v);
  double TOP() const;
  void setTOP(double v);
  double Width() const;
  void setWidth(double v);
  double Height() const;
  void setHeight(double v);
  int16_t SCALEMODE() const { return scaleMode_; }
  void setSCALEMODE(int16_t v) { scaleMode_ = v; }
  double FONTSIZE() const { return fontSize_; }
  void setFONTSIZE(double v) { fontSize_ = v; }
  std::string FONTNAME() const { return fontName_; }
  void setFONTNAME(const std::string& v) { fontName_ = v; }
  double CurrentX() const { return scaleMode_ == 3 ? currentX_ : currentX_ * 15; }
  double CurrentY() const { return scaleMode_ == 3 ? currentY_ : currentY_ * 15; }
  void REFRESH() { ++refreshes; }
  void SetFocus() { ++focusCalls; }
  void MOVE(double pLeft, double pTop);
  Event<int16_t, int16_t, float, float> MouseUp;

  void create(int x, int y, int w, int h);
  void setCurrent(double x, double y) {
    currentX_ = x;
    currentY_ = y;
  }
  std::vector<std::pair<double, double>> moves;
  int refreshes = 0;
  int focusCalls = 0;
  bool moveWindow = false;  // MOVE moves the window; otherwise it only records

 private:
  int32_t hwnd_ = 0;
  int32_t dc_ = 0;
  int16_t scaleMode_ = 1;
  double fontSize_ = 10;
  std::string fontName_ = "DejaVu Sans";
  double currentX_ = 0, currentY_ = 0;
};

// A control with or without a window of its own inside a container.
class cls_DeskTestControl : public Object {
  ZRV_OBJECT(cls_DeskTestControl)
 public:
  int32_t hwnd() const { return hwnd_; }
  ObjectRef CONTAINER() const { return container_; }
  double LEFT() const { return inContainerScale(left_); }
  double TOP() const { return inContainerScale(top_); }
  double Width() const { return inContainerScale(width_); }
  double Height() const { return inContainerScale(height_); }
  int16_t SCALEMODE() const { return scaleMode_; }
  void setSCALEMODE(int16_t v) { scaleMode_ = v; }

  void place(ObjectRef container, double leftTwips, double topTwips, double widthTwips, double heightTwips,
             int32_t window = 0) {
    container_ = std::move(container);
    left_ = leftTwips;
    top_ = topTwips;
    width_ = widthTwips;
    height_ = heightTwips;
    hwnd_ = window;
  }

 private:
  double inContainerScale(double twips) const;
  ObjectRef container_;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int32_t hwnd_ = 0;
  int16_t scaleMode_ = 3;
};

// An object that is neither a window nor a control.
class cls_DeskTestPlain : public Object {
  ZRV_OBJECT(cls_DeskTestPlain)
};

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the thread's loop for what is due.
  static void pump() {
    for (int i = 0; i < 5 && EventLoop::current().yield(); ++i) {
    }
  }
  static std::vector<uint32_t> screen();
  static uint32_t screenPixel(const std::vector<uint32_t>& s, int x, int y);
  // The folder of the build tree where tests leave pictures for people to look at.
  static std::string shotFolder();
};

}  // namespace zrv::stavik::desktoptest
