// The surface a face is painted on, as the drawing core sees it: the handful of members of a
// form, picture box, user control or printer page that the face, border, fill, caption and
// picture procedures use, typed, so that a paint costs no member look-ups by name.
//
// Coordinates are in the surface's current scale units; the drawing core switches to pixels
// (ScaleMode 3) for the paint and back to twips afterwards. Errors of the surface reach the
// caller as raised errors (zrv::Error), which the core's step-by-step rules catch.
//
// ControlFaceSurface paints on the DrawSurface of a control owner (picture box, user control,
// form): the drawing goes to the surface, the colours, font and pointer to the owner, whose
// appearance the surface takes before it draws. The tagged-text renderer works by member name; it
// gets a surface object of the library's own (device()), which answers those members through
// this interface, so the renderer draws the same way on every owner, also on a user control whose
// class table lacks the drawing members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Declare.h"
#include "platform/forms/FormDescription.h"

namespace zrv::forms {
class Control;
class DrawSurface;
class ScaleSpace;
}  // namespace zrv::forms

namespace zrv::kavrin {

class FaceSurface {
 public:
  virtual ~FaceSurface();

  // The device context the copies and platform edges go to (0 when there is none).
  virtual int32_t hdc() = 0;

  virtual int16_t mousePointer() = 0;
  virtual void setMousePointer(int16_t value) = 0;
  virtual void setMouseIcon(const ObjectRef& icon) = 0;

  virtual int16_t scaleMode() = 0;
  virtual void setScaleMode(int16_t mode) = 0;
  virtual double scaleWidth() = 0;
  virtual double scaleHeight() = 0;
  // A width (height) from one scale mode to another (8 is HiMetric, as the platform counts).
  virtual double scaleX(double value, int16_t fromMode, int16_t toMode) = 0;
  virtual double scaleY(double value, int16_t fromMode, int16_t toMode) = 0;

  virtual int32_t foreColor() = 0;
  virtual void setForeColor(int32_t color) = 0;
  virtual int32_t backColor() = 0;
  // Clears the surface to the colour, as the platform's BackColor does.
  virtual void setBackColor(int32_t color) = 0;
  virtual int32_t fillColor() = 0;
  virtual void setFillColor(int32_t color) = 0;
  virtual int16_t fillStyle() = 0;
  virtual void setFillStyle(int16_t style) = 0;
  virtual int16_t drawStyle() = 0;
  virtual void setDrawStyle(int16_t style) = 0;

  virtual forms::FontDesc font() = 0;
  virtual void setFont(const forms::FontDesc& font) = 0;
  // The font object itself (shared with its holder), as Set FONT = ... does.
  virtual void setFontObject(const ObjectRef& font) = 0;

  virtual double currentX() = 0;
  virtual double currentY() = 0;
  virtual void setCurrentX(double x) = 0;
  virtual void setCurrentY(double y) = 0;
  virtual double textWidth(std::string_view text) = 0;
  virtual double textHeight(std::string_view text) = 0;

  // A line leaves out its end point; a box covers both corners. Colours are OLE colours, system
  // colours (high bit set) included.
  virtual void line(double x1, double y1, double x2, double y2, int32_t color) = 0;
  virtual void box(double x1, double y1, double x2, double y2, int32_t color, bool filled) = 0;
  virtual void pset(double x, double y, int32_t color) = 0;
  // Several single pixels, in order, as pset would set them one by one; the outlines set a score
  // of them per corner set, so a surface may set them more cheaply than one figure each.
  struct Dot {
    int32_t x, y, color;
  };
  virtual void psets(const Dot* dots, size_t count);
  // Prints at the current position; stay keeps the position behind the text (Print ...;), else a
  // line end follows.
  virtual void print(std::string_view text, bool stay) = 0;
  // PaintPicture picture, x, y, w, h[, sx, sy]: a missing source origin is 0, 0.
  virtual void paintPicture(const ObjectRef& picture, double x, double y, double w, double h) = 0;
  // The same with the source rectangle (sx, sy, sw, sh) of the picture.
  virtual void paintPictureFrom(const ObjectRef& picture, double x, double y, double w, double h, double sx,
                                double sy, double sw, double sh) = 0;

  // The late-bound stand-in of this surface for the tagged-text renderer; lives as long as the
  // surface and answers nothing (error 91) once the surface is gone.
  ObjectRef device();

 private:
  class Device;
  ObjectRef device_;
};

// The face surface of a control owner: its DrawSurface and scale space, and the owner's own
// colours, font and pointer.
class ControlFaceSurface final : public FaceSurface {
 public:
  ControlFaceSurface(forms::Control& owner, forms::DrawSurface& surface, forms::ScaleSpace& space);

  int32_t hdc() override;
  int16_t mousePointer() override;
  void setMousePointer(int16_t value) override;
  void setMouseIcon(const ObjectRef& icon) override;
  int16_t scaleMode() override;
  void setScaleMode(int16_t mode) override;
  double scaleWidth() override;
  double scaleHeight() override;
  double scaleX(double value, int16_t fromMode, int16_t toMode) override;
  double scaleY(double value, int16_t fromMode, int16_t toMode) override;
  int32_t foreColor() override;
  void setForeColor(int32_t color) override;
  int32_t backColor() override;
  void setBackColor(int32_t color) override;
  int32_t fillColor() override;
  void setFillColor(int32_t color) override;
  int16_t fillStyle() override;
  void setFillStyle(int16_t style) override;
  int16_t drawStyle() override;
  void setDrawStyle(int16_t style) override;
  forms::FontDesc font() override;
  void setFont(const forms::FontDesc& font) override;
  void setFontObject(const ObjectRef& font) override;
  double currentX() override;
  double currentY() override;
  void setCurrentX(double x) override;
  void setCurrentY(double y) override;
  double textWidth(std::string_view text) override;
  double textHeight(std::string_view text) override;
  void line(double x1, double y1, double x2, double y2, int32_t color) override;
  void box(double x1, double y1, double x2, double y2, int32_t color, bool filled) override;
  void pset(double x, double y, int32_t color) override;
  void psets(const Dot* dots, size_t count) override;
  void print(std::string_view text, bool stay) override;
  void paintPicture(const ObjectRef& picture, double x, double y, double w, double h) override;
  void paintPictureFrom(const ObjectRef& picture, double x, double y, double w, double h, double sx, double sy,
                        double sw, double sh) override;

 private:
  forms::Control& owner_;
  forms::DrawSurface& surface_;
  forms::ScaleSpace& space_;
};

}  // namespace zrv::kavrin
