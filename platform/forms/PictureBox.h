// The picture box: a windowed container with a drawing surface (DrawSurface.h) and a picture.
//
// Its client area shows, back to front: the back colour, Picture at the top left corner, the
// persistent image (AutoRedraw, or the image kept as background once AutoRedraw is off again),
// the windowless controls inside it, then whatever the Paint handlers draw; Paint is raised only without AutoRedraw, since the image
// repaints itself. Contained controls and the drawing members use its ScaleMode. BorderStyle 1
// (the default) gives it the sunken client edge; AutoSize fits it to its picture; Align 1-4 docks
// it to the top, bottom, left or right side of its container with the other docked controls
// (Control::dockAlignedChildren), again after every resize of the container or of the box.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/draw/PictureObject.h"
#include "platform/forms/Control.h"
#include "platform/forms/DrawSurface.h"

namespace zrv::forms {

enum AlignConstants : int16_t { vbAlignNone = 0, vbAlignTop = 1, vbAlignBottom = 2, vbAlignLeft = 3, vbAlignRight = 4 };

class PictureBox : public Control, public SurfaceMembers, public ScaleMembers {
  ZRV_OBJECT(PictureBox)
 public:
  PictureBox();
  ~PictureBox() override;

  // The tallest a box may be, in pixels: a larger Height stops there without an error, and what
  // is drawn below it is clipped.
  static constexpr int kMaxPixelHeight = 32767;
  void setHeight(float value) override;

  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool value);
  // 0-4; others raise 380.
  int16_t Align() const { return align_; }
  void setAlign(int16_t value);
  // 0 none, 1 fixed single; others raise 380.
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t value);
  // A picture object (StdPicture) or Nothing; another object raises 13. With AutoRedraw the
  // persistent image starts again from the picture on BackColor, so Image is the picture
  // flattened onto the back colour.
  ObjectRef Picture() const;
  void setPicture(const ObjectRef& value);
  // The surface's DC: the persistent image's with AutoRedraw, else the window's.
  int32_t hDC();

  Event<> Paint;
  Event<> Resize;

  DrawSurface& drawSurface() override;
  ScaleSpace& scaleSpaceOf() override { return space_; }
  const ScaleSpace* scaleSpace() const override { return &space_; }
  bool isContainer() const override { return true; }
  int16_t dockSide() const override { return align_; }
  bool canFocus() const override { return true; }
  const char* windowClassName() const override { return "ZrvPictureBox"; }
  void setBackColor(int32_t value) override;
  void paint(HDC dc, const RECT& client) override;

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_CLIPCHILDREN | user::WS_TABSTOP; }
  uint32_t windowExStyle() const override { return borderStyle_ == 1 ? user::WS_EX_CLIENTEDGE : 0; }
  void windowCreated() override;
  void geometryChanged() override;

 private:
  struct Surface;
  void updateSpace();
  void applyAutoSize();
  void applyAlign();
  int borderPixels() const { return borderStyle_ == 1 ? 2 : 0; }

  ScaleSpace space_;
  std::unique_ptr<Surface> surface_;
  bool autoSize_ = false;
  int16_t align_ = vbAlignNone;
  int16_t borderStyle_ = 1;
  Ref<draw::StdPicture> picture_;
  HDC windowDC_ = 0;
  HWND dcWindow_ = 0;
};

}  // namespace zrv::forms
