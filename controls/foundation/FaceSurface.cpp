/*
 * Carries the drawing calls of a face to the owner control, its draw surface and its scale space.
 * A caller with typed access uses ControlFaceSurface directly; the tagged-text renderer goes by
 * member name through a cls_FaceDevice, which forwards to the same FaceSurface. The surface holds
 * a reference to its device, and the device holds only a plain pointer back, which the surface's
 * destructor clears. Colours pass through oleColor on their way to the draw surface, and scale
 * conversions pass through convert, which adds HiMetric.
 */
#include "controls/foundation/FaceSurface.h"

#include "controls/Library.h"
#include "platform/Error.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/Control.h"
#include "platform/forms/DrawSurface.h"
#include "platform/forms/ScaleSpace.h"
#include "platform/forms/UserControl.h"

namespace zrv::kavrin {

// The late-bound members the tagged-text renderer reads and writes, answered by a FaceSurface.
class cls_FaceDevice : public Object {
  ZRV_OBJECT(cls_FaceDevice)
 public:
  cls_FaceDevice() = default;
  explicit cls_FaceDevice(FaceSurface* s) : s_(s) {}
  // Runs from the surface's destructor. A renderer may still hold this object then, and its next
  // call ends in the null test of s() instead of reaching a destroyed surface.
  void detach() { s_ = nullptr; }

  double CurrentX() { return s().currentX(); }
  void letCurrentX(double v) { s().setCurrentX(v); }
  double CurrentY() { return s().currentY(); }
  void letCurrentY(double v) { s().setCurrentY(v); }
  int32_t ForeColor() { return s().foreColor(); }
  void letForeColor(int32_t v) { s().setForeColor(v); }
  int32_t BackColor() { return s().backColor(); }
  void letBackColor(int32_t v) { s().setBackColor(v); }
  int32_t FillColor() { return s().fillColor(); }
  void letFillColor(int32_t v) { s().setFillColor(v); }
  int16_t FillStyle() { return s().fillStyle(); }
  void letFillStyle(int16_t v) { s().setFillStyle(v); }
  int16_t DrawStyle() { return s().drawStyle(); }
  void letDrawStyle(int16_t v) { s().setDrawStyle(v); }
  std::string FontName() { return s().font().name; }
  // The font setters go through change(), so setting one attribute leaves the other attributes of
  // the font as they were.
  void letFontName(const std::string& v) {
    change([&](forms::FontDesc& f) { f.name = v; });
  }
  double FontSize() { return s().font().size; }
  void letFontSize(double v) {
    change([&](forms::FontDesc& f) { f.size = v; });
  }
  // Weights from 600 up read as bold, so 600 is bold and 500 is not. Writing knows two weights
  // only: setting True on a font of weight 900 makes it 700.
  bool FontBold() { return s().font().weight >= 600; }
  void letFontBold(bool v) {
    change([&](forms::FontDesc& f) { f.weight = v ? 700 : 400; });
  }
  bool FontItalic() { return s().font().italic; }
  void letFontItalic(bool v) {
    change([&](forms::FontDesc& f) { f.italic = v; });
  }
  bool FontUnderline() { return s().font().underline; }
  void letFontUnderline(bool v) {
    change([&](forms::FontDesc& f) { f.underline = v; });
  }
  bool FontStrikethru() { return s().font().strikethrough; }
  void letFontStrikethru(bool v) {
    change([&](forms::FontDesc& f) { f.strikethrough = v; });
  }
  int16_t ScaleMode() { return s().scaleMode(); }
  void letScaleMode(int16_t v) { s().setScaleMode(v); }
  double ScaleWidth() { return s().scaleWidth(); }
  double ScaleHeight() { return s().scaleHeight(); }
  int32_t hDC() { return s().hdc(); }
  double TextWidth(const std::string& t) { return s().textWidth(t); }
  double TextHeight(const std::string& t) { return s().textHeight(t); }
  void Line(double x1, double y1, double x2, double y2, const Variant& pColor, const std::string& pBox) {
    // Only a colour left out or Empty falls back to the fore colour; a colour given as 0 is drawn
    // as black.
    const int32_t color = pColor.isMissing() || pColor.isEmpty() ? s().foreColor() : pColor.toLong();
    if (pBox.empty()) {
      s().line(x1, y1, x2, y2, color);
    } else {
      // Only the length of pBox counts: two characters ("BF") fill the box, any other non-empty
      // length ("B") draws its outline.
      s().box(x1, y1, x2, y2, color, pBox.size() == 2);
    }
  }
  void PSet(double x, double y, const Variant& pColor) {
    s().pset(x, y, pColor.isMissing() || pColor.isEmpty() ? s().foreColor() : pColor.toLong());
  }
  void PrintOn(const std::string& pText) { s().print(pText, true); }
  void Print(const std::string& pText) { s().print(pText, false); }
  void PaintPicture(const ObjectRef& pPicture, double x, double y, double w, double h) {
    s().paintPicture(pPicture, x, y, w, h);
  }

 private:
  // The members reach the surface through here, so a device that is detached, or was made without
  // a surface, raises error 91 for each of them.
  FaceSurface& s() {
    if (s_ == nullptr) raise(err::ObjectNotSet);
    return *s_;
  }
  template <class F>
  void change(F&& f) {
    // Works on a copy of the whole description and hands it back in one setFont, because the
    // surface has no setter for a single font attribute.
    forms::FontDesc d = s().font();
    f(d);
    s().setFont(d);
  }
  FaceSurface* s_ = nullptr;
};

// The table by which the renderer finds the members by name. A member added to the class stays out
// of its reach until it is listed here, and NotCreatable leaves device() as the way to get a
// working object.
ZRV_CLASS(cls_FaceDevice, kLibrary, ClassKind::NotCreatable, "") {
  using D = cls_FaceDevice;
  c.prop("CurrentX", &D::CurrentX, &D::letCurrentX);
  c.prop("CurrentY", &D::CurrentY, &D::letCurrentY);
  c.prop("ForeColor", &D::ForeColor, &D::letForeColor);
  c.prop("BackColor", &D::BackColor, &D::letBackColor);
  c.prop("FillColor", &D::FillColor, &D::letFillColor);
  c.prop("FillStyle", &D::FillStyle, &D::letFillStyle);
  c.prop("DrawStyle", &D::DrawStyle, &D::letDrawStyle);
  c.prop("FontName", &D::FontName, &D::letFontName);
  c.prop("FontSize", &D::FontSize, &D::letFontSize);
  c.prop("FontBold", &D::FontBold, &D::letFontBold);
  c.prop("FontItalic", &D::FontItalic, &D::letFontItalic);
  c.prop("FontUnderline", &D::FontUnderline, &D::letFontUnderline);
  c.prop("FontStrikethru", &D::FontStrikethru, &D::letFontStrikethru);
  c.prop("ScaleMode", &D::ScaleMode, &D::letScaleMode);
  c.get("ScaleWidth", &D::ScaleWidth);
  c.get("hDC", &D::hDC);
  c.get("ScaleHeight", &D::ScaleHeight);
  c.method("TextWidth", &D::TextWidth, {"pText"});
  c.method("TextHeight", &D::TextHeight, {"pText"});
  // A pBox left out arrives as an empty string, which Line takes as a plain line; a pColor left
  // out arrives as missing, which it takes as the fore colour.
  c.method("Line", &D::Line, {"pX1", "pY1", "pX2", "pY2", opt("pColor"), opt("pBox", std::string())});
  c.method("PSet", &D::PSet, {"pX", "pY", opt("pColor")});
  c.method("PrintOn", &D::PrintOn, {"pText"});
  c.method("Print", &D::Print, {"pText"});
  c.method("PaintPicture", &D::PaintPicture, {"pPicture", "pX", "pY", "pWidth", "pHeight"});
}

FaceSurface::~FaceSurface() {
  // The cast holds because device() is the one place that fills device_. If the renderer never
  // asked for a device, there is nothing to detach.
  if (device_) static_cast<cls_FaceDevice&>(*device_).detach();
}

void FaceSurface::psets(const Dot* dots, size_t count) {
  // The plain way for surfaces without a quicker one: each dot goes through the virtual pset, so
  // the position and colour rules of the derived surface apply.
  for (size_t i = 0; i < count; ++i) pset(dots[i].x, dots[i].y, dots[i].color);
}

ObjectRef FaceSurface::device() {
  // Made on first use and kept, so repeated paints on one surface share a single device object.
  if (!device_) device_ = make<cls_FaceDevice>(this);
  return device_;
}

// ---- ControlFaceSurface ---------------------------------------------------------------------------

namespace {
constexpr int16_t kHimetric = 8;

// Converts through millimetres when either side is HiMetric, which is a hundredth of a millimetre.
// From HiMetric to twips, 2540 becomes 25.4 mm, one inch, and so 1440. From twips to HiMetric,
// 1440 becomes 25.4 mm and is multiplied by 100 to 2540. The axis matters because a scale space
// can have different units across and down.
double convert(const forms::ScaleSpace& s, double v, int from, int to, bool vertical) {
  if (from == kHimetric) {
    v /= 100.0;
    from = forms::vbMillimeters;
  }
  const bool toHimetric = to == kHimetric;
  if (toHimetric) to = forms::vbMillimeters;
  const double r = vertical ? s.convertY(v, from, to) : s.convertX(v, from, to);
  return toHimetric ? r * 100.0 : r;
}
}  // namespace

// Keeps references only, so the owner, its surface and its scale space must outlive this object.
ControlFaceSurface::ControlFaceSurface(forms::Control& owner, forms::DrawSurface& surface, forms::ScaleSpace& space)
    : owner_(owner), surface_(surface), space_(space) {}

int32_t ControlFaceSurface::hdc() { return static_cast<int32_t>(surface_.hDC()); }
int16_t ControlFaceSurface::mousePointer() { return owner_.MousePointer(); }
void ControlFaceSurface::setMousePointer(int16_t value) { owner_.setMousePointer(value); }
void ControlFaceSurface::setMouseIcon(const ObjectRef& icon) { owner_.setMouseIcon(icon); }
int16_t ControlFaceSurface::scaleMode() { return space_.mode(); }
void ControlFaceSurface::setScaleMode(int16_t mode) { space_.setMode(mode); }
double ControlFaceSurface::scaleWidth() { return space_.width(); }
double ControlFaceSurface::scaleHeight() { return space_.height(); }
double ControlFaceSurface::scaleX(double value, int16_t fromMode, int16_t toMode) {
  return convert(space_, value, fromMode, toMode, false);
}
double ControlFaceSurface::scaleY(double value, int16_t fromMode, int16_t toMode) {
  return convert(space_, value, fromMode, toMode, true);
}
int32_t ControlFaceSurface::foreColor() { return owner_.ForeColor(); }
void ControlFaceSurface::setForeColor(int32_t color) { owner_.setForeColor(color); }
int32_t ControlFaceSurface::backColor() { return owner_.BackColor(); }
// Forms, picture boxes and user controls clear their surface when their back colour is set. A
// user control drawing its own face clears without the repaint a changed colour brings, which
// would only run into its drawing again.
void ControlFaceSurface::setBackColor(int32_t color) {
  if (auto* control = dynamic_cast<forms::UserControl*>(&owner_)) {
    // Returns right after the clear, so the owner's setBackColor, with the repaint it brings, is
    // not reached for a user control.
    control->clearForOwnPaint(color);
    return;
  }
  owner_.setBackColor(color);
}
int32_t ControlFaceSurface::fillColor() { return surface_.fillColor(); }
void ControlFaceSurface::setFillColor(int32_t color) { surface_.setFillColor(color); }
int16_t ControlFaceSurface::fillStyle() { return surface_.fillStyle(); }
void ControlFaceSurface::setFillStyle(int16_t style) { surface_.setFillStyle(style); }
int16_t ControlFaceSurface::drawStyle() { return surface_.drawStyle(); }
void ControlFaceSurface::setDrawStyle(int16_t style) { surface_.setDrawStyle(style); }
forms::FontDesc ControlFaceSurface::font() { return owner_.font(); }
void ControlFaceSurface::setFont(const forms::FontDesc& font) { owner_.setFont(font); }
void ControlFaceSurface::setFontObject(const ObjectRef& font) { owner_.setFontObject(font); }
double ControlFaceSurface::currentX() { return surface_.currentX(); }
double ControlFaceSurface::currentY() { return surface_.currentY(); }
void ControlFaceSurface::setCurrentX(double x) { surface_.setCurrentX(x); }
void ControlFaceSurface::setCurrentY(double y) { surface_.setCurrentY(y); }
double ControlFaceSurface::textWidth(std::string_view text) { return surface_.textWidth(text); }
double ControlFaceSurface::textHeight(std::string_view text) { return surface_.textHeight(text); }
// The drawing surface reads a negative colour as "ForeColor"; an OLE system colour is positive there.
static int64_t oleColor(int32_t color) { return static_cast<int64_t>(static_cast<uint32_t>(color)); }

void ControlFaceSurface::line(double x1, double y1, double x2, double y2, int32_t color) {
  // As an int32_t the system colour 0x8000000F is -2147483633, which the surface would take for
  // "ForeColor". oleColor goes through uint32_t first and passes 2147483663.
  surface_.line(x1, y1, x2, y2, oleColor(color));
}
void ControlFaceSurface::box(double x1, double y1, double x2, double y2, int32_t color, bool filled) {
  surface_.line(x1, y1, x2, y2, oleColor(color), filled ? "BF" : "B");
}
void ControlFaceSurface::pset(double x, double y, int32_t color) { surface_.pset(x, y, oleColor(color)); }

void ControlFaceSurface::psets(const Dot* dots, size_t count) {
  // Needed before dots[0] and dots[count - 1] are read below.
  if (count == 0) return;
  // The first pixel goes the surface's way (mix mode, pen, the owner told of the change); the
  // others, while a pixel is one pixel drawn as it is, straight onto the same device context.
  surface_.pset(dots[0].x, dots[0].y, oleColor(dots[0].color));
  const gdi::HDC dc = surface_.hDC();
  // The short way is right only when a dot's coordinates are already pixels, the pen covers no
  // more than one pixel and the colour replaces what is there. If one of these fails, the
  // remaining dots go through the surface like the first.
  const bool plain = dc != 0 && space_.mode() == forms::vbPixels && surface_.drawWidth() <= 1 &&
                     surface_.drawMode() == gdi::R2_COPYPEN;
  for (size_t i = 1; i < count; ++i) {
    if (plain) {
      // SetPixelV takes a plain RGB value and knows no system colours, so the colour is translated
      // here; the surface's own pset gets it untranslated.
      gdi::SetPixelV(dc, dots[i].x, dots[i].y, forms::DrawSurface::translateColor(oleColor(dots[i].color)));
    } else {
      surface_.pset(dots[i].x, dots[i].y, oleColor(dots[i].color));
    }
  }
  // SetPixelV does not move the surface's current position. Setting it to the last dot leaves it
  // where single pset calls would: after dots at (1, 1) and (4, 2) it is (4, 2).
  surface_.setCurrentX(dots[count - 1].x);
  surface_.setCurrentY(dots[count - 1].y);
}
void ControlFaceSurface::print(std::string_view text, bool stay) {
  surface_.print(text, stay ? forms::DrawSurface::PrintEnd::Stay : forms::DrawSurface::PrintEnd::LineEnd);
}
void ControlFaceSurface::paintPicture(const ObjectRef& picture, double x, double y, double w, double h) {
  // The null test comes first so that no picture raises 91, while an object that is not a
  // StdPicture raises 13.
  if (!picture) raise(err::ObjectNotSet);
  const auto* p = dynamic_cast<const draw::StdPicture*>(picture.get());
  if (p == nullptr) raise(err::TypeMismatch);
  surface_.paintPicture(p->picture(), x, y, w, h, 0.0, 0.0);
}
void ControlFaceSurface::paintPictureFrom(const ObjectRef& picture, double x, double y, double w, double h, double sx,
                                          double sy, double sw, double sh) {
  // The same two checks in the same order as in paintPicture, so both calls fail alike before
  // anything is drawn.
  if (!picture) raise(err::ObjectNotSet);
  const auto* p = dynamic_cast<const draw::StdPicture*>(picture.get());
  if (p == nullptr) raise(err::TypeMismatch);
  surface_.paintPicture(p->picture(), x, y, w, h, sx, sy, sw, sh);
}

}  // namespace zrv::kavrin
