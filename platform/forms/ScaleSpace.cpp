/*
 * Converts positions, sizes and mode-to-mode lengths for a drawing surface by way of pixels.
 * Everything rests on a units-per-pixel factor worked out at each call from the mode, the twips
 * per pixel and the pixel size, so no cached scale can go stale. Fixed modes derive width and
 * height from the pixel size, while user mode stores them and derives the factor instead. Changing
 * an origin or extent therefore passes through enterUserMode, which captures the extent before the
 * mode changes.
 */
#include "platform/forms/ScaleSpace.h"

#include "platform/Error.h"

namespace zrv::forms {

double twipsPerUnit(int mode, bool vertical) {
  switch (mode) {
    case vbTwips: return 1.0;
    case vbPoints: return 20.0;
    case vbCharacters: return vertical ? 240.0 : 120.0;
    case vbInches: return 1440.0;
    case vbMillimeters: return 1440.0 / 25.4;
    case vbCentimeters: return 1440.0 / 2.54;
    // Pixel and user mode land here too, so callers must handle those two before dividing by the
    // result.
    default: return 0.0;
  }
}

void ScaleSpace::setPixelSize(int32_t width, int32_t height) {
  pixelWidth_ = width < 0 ? 0 : width;
  pixelHeight_ = height < 0 ? 0 : height;
}

void ScaleSpace::setTwipsPerPixel(double value) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(value > 0)) raise(err::InvalidPropertyValue);
  twipsPerPixel_ = value;
}

void ScaleSpace::setMode(int16_t mode) {
  if (mode < vbUser || mode > vbCentimeters) raise(err::InvalidPropertyValue);
  if (mode == vbUser) {
    // The origin is kept on this path; only a fixed mode clears it.
    enterUserMode();
    return;
  }
  mode_ = mode;
  left_ = top_ = 0;
}

double ScaleSpace::unitsPerPixelX() const {
  // A user width of 3000 over 200 pixels gives 15 units per pixel. With no pixels the whole width
  // counts as one pixel, which avoids a division by zero.
  if (mode_ == vbUser) return pixelWidth_ > 0 ? userWidth_ / pixelWidth_ : userWidth_;
  if (mode_ == vbPixels) return 1.0;
  return twipsPerPixel_ / twipsPerUnit(mode_, false);
}

double ScaleSpace::unitsPerPixelY() const {
  if (mode_ == vbUser) return pixelHeight_ > 0 ? userHeight_ / pixelHeight_ : userHeight_;
  if (mode_ == vbPixels) return 1.0;
  return twipsPerPixel_ / twipsPerUnit(mode_, true);
}

double ScaleSpace::width() const { return mode_ == vbUser ? userWidth_ : pixelWidth_ * unitsPerPixelX(); }
double ScaleSpace::height() const { return mode_ == vbUser ? userHeight_ : pixelHeight_ * unitsPerPixelY(); }

void ScaleSpace::enterUserMode() {
  if (mode_ == vbUser) return;
  // width() and height() depend on mode_, so they must be read before it changes; afterwards they
  // would return the old stored user values.
  userWidth_ = width();
  userHeight_ = height();
  mode_ = vbUser;
}

void ScaleSpace::setLeft(double v) {
  enterUserMode();
  left_ = v;
}
void ScaleSpace::setTop(double v) {
  enterUserMode();
  top_ = v;
}
void ScaleSpace::setWidth(double v) {
  if (v == 0) raise(err::InvalidPropertyValue);
  enterUserMode();
  userWidth_ = v;
}
void ScaleSpace::setHeight(double v) {
  if (v == 0) raise(err::InvalidPropertyValue);
  enterUserMode();
  userHeight_ = v;
}

void ScaleSpace::setCorners(double x1, double y1, double x2, double y2) {
  if (x1 == x2 || y1 == y2) raise(err::InvalidPropertyValue);
  // Reversed corners give a negative extent. With y1 = 100, y2 = 0 and 200 pixels, a pixel is -0.5
  // units, so 100 maps to pixel 0 and 0 to pixel 200.
  mode_ = vbUser;
  left_ = x1;
  top_ = y1;
  userWidth_ = x2 - x1;
  userHeight_ = y2 - y1;
}

void ScaleSpace::reset() {
  mode_ = vbTwips;
  left_ = top_ = 0;
}

double ScaleSpace::toPixelX(double x) const { return sizeToPixelsX(x - left_); }
double ScaleSpace::toPixelY(double y) const { return sizeToPixelsY(y - top_); }
double ScaleSpace::fromPixelX(double px) const { return left_ + sizeFromPixelsX(px); }
double ScaleSpace::fromPixelY(double py) const { return top_ + sizeFromPixelsY(py); }
double ScaleSpace::sizeToPixelsX(double w) const {
  const double u = unitsPerPixelX();
  // The factor is 0 when user mode was entered while the surface had no pixels.
  return u == 0 ? 0 : w / u;
}
double ScaleSpace::sizeToPixelsY(double h) const {
  const double u = unitsPerPixelY();
  return u == 0 ? 0 : h / u;
}
double ScaleSpace::sizeFromPixelsX(double pw) const { return pw * unitsPerPixelX(); }
double ScaleSpace::sizeFromPixelsY(double ph) const { return ph * unitsPerPixelY(); }

namespace {
// Pixels per unit of `mode` along one axis; the user mode reads the space's own scale.
double pixelsPer(const ScaleSpace& s, int mode, bool vertical) {
  if (mode < vbUser || mode > vbCentimeters) raise(err::InvalidCall);
  if (mode == vbPixels) return 1.0;
  if (mode == vbUser) {
    // This follows the space's current mode, so mode 0 also works while a fixed mode is set.
    const double px = vertical ? s.sizeToPixelsY(1.0) : s.sizeToPixelsX(1.0);
    return px;
  }
  return twipsPerUnit(mode, vertical) / s.twipsPerPixel();
}
}  // namespace

double ScaleSpace::convertX(double value, int fromMode, int toMode) const {
  const double to = pixelsPer(*this, toMode, false);
  if (to == 0) return 0;
  // Goes through pixels: at 15 twips per pixel, 2 inches are 2 * 96 = 192 pixels, and at 1.333
  // pixels per point that makes 144 points.
  return value * pixelsPer(*this, fromMode, false) / to;
}

double ScaleSpace::convertY(double value, int fromMode, int toMode) const {
  const double to = pixelsPer(*this, toMode, true);
  if (to == 0) return 0;
  return value * pixelsPer(*this, fromMode, true) / to;
}

}  // namespace zrv::forms
