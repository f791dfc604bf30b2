// The coordinate system of a form, picture box, user control or printer page: its ScaleMode and,
// for user scales, ScaleLeft/Top/Width/Height over the surface's inner size in pixels.
//
// Positions and sizes of contained controls, the drawing members (Line, Circle, PSet, CurrentX/Y,
// TextWidth ...) and mouse event coordinates are all in these units, so every one of them converts
// through this one value. Modes: 0 user (set by the Scale* properties), 1 twips, 2 points,
// 3 pixels, 4 characters (120 twips wide, 240 high), 5 inches, 6 millimetres, 7 centimetres.
// Setting any of ScaleLeft/Top/Width/Height switches to mode 0 and keeps the other three; setting a
// mode other than 0 puts the origin back at 0,0 and derives width and height from the pixel size.
// Mode 8 (what ScaleX/ScaleY call the container's mode) is resolved by the caller.
#pragma once

#include <cstdint>

namespace zrv::forms {

enum ScaleModeConstants : int16_t {
  vbUser = 0,
  vbTwips = 1,
  vbPoints = 2,
  vbPixels = 3,
  vbCharacters = 4,
  vbInches = 5,
  vbMillimeters = 6,
  vbCentimeters = 7,
  vbContainerPosition = 9,
  vbContainerSize = 10,
};

// Twips per unit of a fixed mode (1-7); 0 for anything else.
double twipsPerUnit(int mode, bool vertical);

class ScaleSpace {
 public:
  // twipsPerPixel: the device's (15 for the screen at 96 dpi; 1440/dpi for a printer page).
  explicit ScaleSpace(double twipsPerPixel = 15.0) : twipsPerPixel_(twipsPerPixel) {}

  // The inner size in pixels; a fixed mode's width and height follow it, a user scale keeps its
  // numbers (so its units stretch with the surface, as the platform's do).
  void setPixelSize(int32_t width, int32_t height);
  int32_t pixelWidth() const { return pixelWidth_; }
  int32_t pixelHeight() const { return pixelHeight_; }
  double twipsPerPixel() const { return twipsPerPixel_; }
  void setTwipsPerPixel(double value);

  int16_t mode() const { return mode_; }
  // Error 380 for a mode outside 0-7.
  void setMode(int16_t mode);

  double left() const { return left_; }
  double top() const { return top_; }
  double width() const;
  double height() const;
  void setLeft(double v);
  void setTop(double v);
  // Zero raises 380 (the platform refuses a zero scale); negative values flip the axis.
  void setWidth(double v);
  void setHeight(double v);
  // Scale x1, y1, x2, y2 (mode 0 with the given corners), and Scale without arguments (twips).
  void setCorners(double x1, double y1, double x2, double y2);
  void reset();

  // Surface units <-> pixels (positions include the origin; sizes do not).
  double toPixelX(double x) const;
  double toPixelY(double y) const;
  double fromPixelX(double px) const;
  double fromPixelY(double py) const;
  double sizeToPixelsX(double w) const;
  double sizeToPixelsY(double h) const;
  double sizeFromPixelsX(double pw) const;
  double sizeFromPixelsY(double ph) const;

  // ScaleX/ScaleY: converts a width (height) between two modes; 0 means this space's user scale,
  // mode 8 is not resolved here (error 5). Errors: 5 for a mode outside 0-7.
  double convertX(double value, int fromMode, int toMode) const;
  double convertY(double value, int fromMode, int toMode) const;

 private:
  // Switches to mode 0, keeping the current width and height as the user scale's.
  void enterUserMode();
  double unitsPerPixelX() const;
  double unitsPerPixelY() const;
  double twipsPerPixel_;
  int32_t pixelWidth_ = 0;
  int32_t pixelHeight_ = 0;
  int16_t mode_ = vbTwips;
  double left_ = 0, top_ = 0;
  double userWidth_ = 0, userHeight_ = 0;  // mode 0 only
};

}  // namespace zrv::forms
