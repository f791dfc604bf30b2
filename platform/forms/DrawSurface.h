// The drawing members of a form, picture box, user control and printer page: Line, Circle, PSet,
// Point, Print, Cls, PaintPicture, TextWidth/TextHeight, the pen, fill, text and colour settings,
// AutoRedraw with its persistent image, Image and hDC.
//
// One implementation for every owner, independent of windows: the surface draws into a DC its
// owner (a SurfaceHost) hands it, or, with AutoRedraw True, into a persistent image of its own (a
// 32-bit memory bitmap) that the owner copies to the screen when it paints (paint()). Coordinates
// are in the owner's scale units (ScaleSpace), converted to pixels and rounded to the nearest
// pixel; DrawWidth is in pixels whatever the scale, as on the platform.
//
// Pixel rules (the raster layer's): a line leaves out its last point, so lines drawn end to end in
// an exclusive-or mode meet without a hole; a box (B, BF) covers both corners; a circle covers its
// centre plus and minus the radius on both axes, so it is symmetric about the centre.
//
// The persistent image is as large as the largest inner size the owner has had: it grows with the
// owner (content kept) and never shrinks, so making a form smaller and larger again keeps what was
// drawn. Point answers -1 outside the owner's present inner size.
//
// Owners answer the members late-bound by deriving from SurfaceMembers (which reaches their
// DrawSurface through drawSurface()) and adding the members to their class table with
// addSurfaceMembers(c, kind); addScaleMembers(c) adds ScaleMode and the rest for owners that have
// no Scale* members of their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Declare.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/Surface.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/ScaleSpace.h"

namespace zrv::forms {

// What a surface needs of its owner.
class SurfaceHost {
 public:
  virtual ~SurfaceHost() = default;
  // The owner's coordinate system; its pixel size is the drawing area.
  virtual ScaleSpace& scaleSpace() = 0;
  // The DC drawn on directly (AutoRedraw False): the owner's window or page. 0 while there is
  // none (a form without a window): drawing then does nothing, as on the platform.
  virtual gdi::HDC directDC() = 0;
  // The persistent image changed (AutoRedraw True): the owner shows it, typically by invalidating
  // its window so that its paint path calls DrawSurface::paint.
  virtual void imageChanged() {}
  // An owner whose ForeColor, BackColor and font are properties of its own (a control) answers
  // them here, and the surface takes them before it draws or measures; null: the surface's own.
  virtual const FontDesc* ownerAppearance(int32_t& foreColor, int32_t& backColor) {
    (void)foreColor, (void)backColor;
    return nullptr;
  }
};

// The platform's DrawMode, DrawStyle and FillStyle values.
enum DrawStyleConstants : int16_t {
  vbSolid = 0,
  vbDash = 1,
  vbDot = 2,
  vbDashDot = 3,
  vbDashDotDot = 4,
  vbInvisible = 5,
  vbInsideSolid = 6,
};
enum FillStyleConstants : int16_t {
  vbFSSolid = 0,
  vbFSTransparent = 1,
  vbHorizontalLine = 2,
  vbVerticalLine = 3,
  vbUpwardDiagonal = 4,
  vbDownwardDiagonal = 5,
  vbCross = 6,
  vbDiagonalCross = 7,
};

// Flags of Line, Circle and PSet for the platform's Step forms.
enum StepFlags : int16_t {
  kStepFirst = 1,     // the first (or only) point is relative to CurrentX/Y
  kStepSecond = 2,    // the second point is relative to the first
  kFromCurrent = 4,   // Line -(x2, y2): no first point, the line starts at CurrentX/Y
};

class DrawSurface {
 public:
  explicit DrawSurface(SurfaceHost& host);
  virtual ~DrawSurface();
  DrawSurface(const DrawSurface&) = delete;
  DrawSurface& operator=(const DrawSurface&) = delete;

  // ---- drawing ----------------------------------------------------------------------------------

  // Line (x1, y1)-(x2, y2), colour, B / BF. color < 0 (or Missing late-bound) draws in ForeColor;
  // box "B" draws a rectangle filled by FillStyle/FillColor, "BF" one filled with the line's
  // colour (any case; another text raises 5). CurrentX/Y end at the second point.
  void line(double x1, double y1, double x2, double y2, int64_t color = -1, std::string_view box = {},
            int16_t step = 0);
  // Circle (x, y), radius, colour, start, end, aspect. Angles in radians counter-clockwise from
  // three o'clock; without both the whole ellipse (filled by FillStyle/FillColor); a negative
  // angle draws a radius from its end of the arc to the centre, and two negative angles a pie
  // (filled). aspect is height / width; the radius is the longer half-axis, in horizontal units.
  // CurrentX/Y end at the centre.
  void circle(double x, double y, double radius, int64_t color = -1, std::optional<double> start = {},
              std::optional<double> end = {}, double aspect = 1.0, int16_t step = 0);
  // A point of DrawWidth pixels in the DrawMode; CurrentX/Y end there.
  void pset(double x, double y, int64_t color = -1, int16_t step = 0);
  // The colour (0x00BBGGRR) at a point; -1 outside the drawing area.
  int32_t point(double x, double y);
  // How Print ends: with a line end, staying behind the text (";"), or at the next print zone (",").
  enum class PrintEnd { LineEnd, Stay, NextZone };
  // Prints at CurrentX/Y (the top of the text). Line breaks inside the text (CR LF, LF, CR) start
  // new lines; a line end moves CurrentX to the left edge (ScaleLeft) and CurrentY down by the
  // text height. Print zones are 14 average character widths apart, counted from the left edge.
  void print(std::string_view text, PrintEnd end = PrintEnd::LineEnd);
  // The left edge and the next line, as Print with nothing does.
  void newLine();
  // The next print zone.
  void nextZone();
  // Clears to BackColor (with the owner's background picture, when it has one) and puts
  // CurrentX/Y at 0, 0. Without AutoRedraw the persistent image, when there is one, is the
  // background the window clears to.
  void cls();
  // The owner's drawing area changed size: a persistent image keeps only what lies inside a new,
  // nearer edge (growing again later shows the back colour there, not what was drawn before).
  void ownerResized();
  // PaintPicture picture, x1, y1, width1, height1, x2, y2, width2, height2, opcode: the part of
  // the picture at (x2, y2) of size (width2, height2) drawn stretched at (x1, y1) in size
  // (width1, height1); all in scale units, missing sizes the picture's own and the source's
  // origin 0, 0. A negative size mirrors. opcode is a raster operation (SRCCOPY when missing).
  // Raises 91 without a picture object; an empty picture draws nothing.
  void paintPicture(const draw::Picture& picture, double x1, double y1, std::optional<double> width1 = {},
                    std::optional<double> height1 = {}, std::optional<double> x2 = {}, std::optional<double> y2 = {},
                    std::optional<double> width2 = {}, std::optional<double> height2 = {},
                    gdi::DWORD opcode = gdi::SRCCOPY);
  // Width of the widest line and height of all lines of a text, in scale units.
  double textWidth(std::string_view text);
  double textHeight(std::string_view text);

  // ---- settings -----------------------------------------------------------------------------------

  bool autoRedraw() const { return autoRedraw_; }
  void setAutoRedraw(bool value);
  double currentX() const { return currentX_; }
  double currentY() const { return currentY_; }
  void setCurrentX(double v) { currentX_ = v; }
  void setCurrentY(double v) { currentY_ = v; }
  // 1-16 (the mix modes), 0-6, 1 and more, 0-7; others raise 380.
  int16_t drawMode() const { return drawMode_; }
  void setDrawMode(int16_t v);
  int16_t drawStyle() const { return drawStyle_; }
  void setDrawStyle(int16_t v);
  int16_t drawWidth() const { return drawWidth_; }
  void setDrawWidth(int16_t v);
  int16_t fillStyle() const { return fillStyle_; }
  void setFillStyle(int16_t v);
  // OLE colours: 0x00BBGGRR, or 0x800000nn for system colour nn; others raise 380. Setting
  // BackColor clears the surface.
  int32_t fillColor() const { return fillColor_; }
  void setFillColor(int32_t v);
  int32_t foreColor() const { return foreColor_; }
  void setForeColor(int32_t v);
  int32_t backColor() const { return backColor_; }
  void setBackColor(int32_t v);
  // BackColor without clearing, for owners setting their initial colours.
  void initColors(int32_t fore, int32_t back);
  bool fontTransparent() const { return fontTransparent_; }
  // FontTransparent sets the background mode of the surface's device context; a mode set on hDC
  // by other code (SetBkMode) then holds for Print until FontTransparent is set again.
  void setFontTransparent(bool v) {
    fontTransparent_ = v;
    bkModeDC_ = 0;
  }
  const FontDesc& font() const { return font_; }
  void setFont(const FontDesc& f);
  // The persistent image as a picture (a copy of its pixels over the drawing area).
  draw::Picture image();
  // The DC drawn on: the persistent image's with AutoRedraw, else the owner's (0 without one).
  gdi::HDC hDC();
  // The owner's background picture, drawn at 0, 0 by Cls (a form's or picture box's Picture).
  void setBackgroundPicture(draw::Picture picture) { background_ = std::move(picture); }

  // ---- for owners ---------------------------------------------------------------------------------

  // Copies the persistent image onto the DC at 0, 0 (a paint with AutoRedraw True, or without it
  // when an image is kept as background). False when there is no image.
  bool paint(gdi::HDC target);
  bool hasImage() const { return imageDC_ != 0; }
  // The image's pixels (null without one).
  const draw::Surface* imagePixels() const { return imageSurface_.get(); }
  // The colour an OLE colour stands for now (380 for one that is none).
  static gdi::COLORREF translateColor(int64_t oleColor);

 protected:
  SurfaceHost& host() { return host_; }
  // Discards the persistent image (the printer, starting a new page, sets its own DC).
  void dropImage();

 private:
  // The DC to draw on and whether it is the image; 0 when there is nothing to draw on.
  gdi::HDC target(bool forDrawing);
  void drawn(bool toImage);
  void ensureImage();
  // A new image of that size holding what the old one had at its top left.
  void replaceImage(int width, int height);
  int px(double x) const;
  int py(double y) const;
  gdi::HPEN penFor(gdi::COLORREF color);
  gdi::HBRUSH fillBrush();
  gdi::HBRUSH solidBrush(gdi::COLORREF color);
  gdi::HFONT fontHandle();
  void printLine(std::string_view text);
  void applyBackgroundMode(gdi::HDC dc);
  int zoneWidthPixels();
  gdi::HDC measureDC();
  void resolvePoint(double& x, double& y, bool step) const;
  void syncAppearance();

  SurfaceHost& host_;
  bool autoRedraw_ = false;
  double currentX_ = 0;
  double currentY_ = 0;
  int16_t drawMode_ = gdi::R2_COPYPEN;
  int16_t drawStyle_ = vbSolid;
  int16_t drawWidth_ = 1;
  int16_t fillStyle_ = vbFSTransparent;
  int32_t fillColor_ = 0;
  int32_t foreColor_ = static_cast<int32_t>(0x80000012u);  // button text
  int32_t backColor_ = static_cast<int32_t>(0x8000000Fu);  // button face
  bool fontTransparent_ = true;
  gdi::HDC bkModeDC_ = 0;  // the device context that has FontTransparent's mode already
  FontDesc font_{"MS Sans Serif", 8.25, 400, false, false, false, 0};
  draw::Picture background_;

  // The persistent image: a memory DC over a 32-bit bitmap of its own.
  gdi::HDC imageDC_ = 0;
  gdi::HBITMAP imageBitmap_ = 0;
  gdi::HGDIOBJ imageOldBitmap_ = 0;
  std::shared_ptr<draw::Surface> imageSurface_;

  // GDI objects kept between calls, made again when what they stand for changes.
  // A few pens: outlines alternate between two or three colours, which would otherwise make and
  // drop a pen on every line.
  struct CachedPen {
    gdi::HPEN pen = 0;
    gdi::COLORREF color = 0;
    int16_t style = -1;
    int16_t width = -1;
  };
  std::array<CachedPen, 4> pens_{};
  size_t nextPen_ = 0;  // the slot the next new pen replaces
  gdi::HBRUSH brush_ = 0;
  gdi::COLORREF brushColor_ = 0;
  int16_t brushStyle_ = -1;
  gdi::HFONT font_handle_ = 0;
  int fontPixels_ = 0;  // the em height the handle was made for (it follows the device's resolution)
  gdi::HDC measureDC_ = 0;
};

// Which members an owner's table gets: a window owner all; a control (form, picture box, user
// control) all but ForeColor, BackColor, the Font* properties and hDC, which it declares as a
// control and hands on to its surface; a printer neither AutoRedraw, Image, Point, Cls nor
// BackColor.
enum class SurfaceKind { Window, Control, Printer };

// The late-bound forms of the surface members, for owner classes to derive from (they reach their
// DrawSurface through drawSurface()). Missing arguments take the defaults of the DrawSurface
// functions.
class SurfaceAccess {
 public:
  virtual ~SurfaceAccess() = default;
  virtual DrawSurface& drawSurface() = 0;
};

class SurfaceMembers : public virtual SurfaceAccess {
 public:

  void Line(double pX1, double pY1, double pX2, double pY2, const Variant& pColor, const std::string& pBox,
            int16_t pStep);
  void Circle(double pX, double pY, double pRadius, const Variant& pColor, const Variant& pStart, const Variant& pEnd,
              const Variant& pAspect, int16_t pStep);
  void PSet(double pX, double pY, const Variant& pColor, int16_t pStep);
  int32_t Point(double pX, double pY) { return drawSurface().point(pX, pY); }
  // Print a, b, c: the items at successive print zones, then a line end. PrintOn ends behind the
  // last item (the ";" form), PrintZone at the next zone after it (the "," form).
  void Print(ParamArray pItems);
  void PrintOn(ParamArray pItems);
  void PrintZone(ParamArray pItems);
  void Cls() { drawSurface().cls(); }
  // Raises 91 without a picture object, 13 for another object.
  void PaintPicture(const ObjectRef& pPicture, double pX1, double pY1, const Variant& pWidth1,
                    const Variant& pHeight1, const Variant& pX2, const Variant& pY2, const Variant& pWidth2,
                    const Variant& pHeight2, const Variant& pOpcode);
  double TextWidth(const std::string& pText) { return drawSurface().textWidth(pText); }
  double TextHeight(const std::string& pText) { return drawSurface().textHeight(pText); }
  Ref<draw::StdPicture> Image() { return make<draw::StdPicture>(drawSurface().image()); }

  bool AutoRedraw() { return drawSurface().autoRedraw(); }
  void letAutoRedraw(bool v) { drawSurface().setAutoRedraw(v); }
  double CurrentX() { return drawSurface().currentX(); }
  void letCurrentX(double v) { drawSurface().setCurrentX(v); }
  double CurrentY() { return drawSurface().currentY(); }
  void letCurrentY(double v) { drawSurface().setCurrentY(v); }
  int16_t DrawMode() { return drawSurface().drawMode(); }
  void letDrawMode(int16_t v) { drawSurface().setDrawMode(v); }
  int16_t DrawStyle() { return drawSurface().drawStyle(); }
  void letDrawStyle(int16_t v) { drawSurface().setDrawStyle(v); }
  int16_t DrawWidth() { return drawSurface().drawWidth(); }
  void letDrawWidth(int16_t v) { drawSurface().setDrawWidth(v); }
  int16_t FillStyle() { return drawSurface().fillStyle(); }
  void letFillStyle(int16_t v) { drawSurface().setFillStyle(v); }
  int32_t FillColor() { return drawSurface().fillColor(); }
  void letFillColor(int32_t v) { drawSurface().setFillColor(v); }
  bool FontTransparent() { return drawSurface().fontTransparent(); }
  void letFontTransparent(bool v) { drawSurface().setFontTransparent(v); }
};

// ForeColor, BackColor, the Font* properties and hDC of owners that are no controls (a control
// has its own, which it hands on to its surface).
class SurfaceAppearance : public virtual SurfaceAccess {
 public:
  int32_t SurfaceDC() { return drawSurface().hDC(); }
  int32_t ForeColor() { return drawSurface().foreColor(); }
  void letForeColor(int32_t v) { drawSurface().setForeColor(v); }
  int32_t BackColor() { return drawSurface().backColor(); }
  void letBackColor(int32_t v) { drawSurface().setBackColor(v); }
  std::string FontName() { return drawSurface().font().name; }
  void letFontName(const std::string& v);
  double FontSize() { return drawSurface().font().size; }
  void letFontSize(double v);
  bool FontBold() { return drawSurface().font().weight >= 600; }
  void letFontBold(bool v);
  bool FontItalic() { return drawSurface().font().italic; }
  void letFontItalic(bool v);
  bool FontUnderline() { return drawSurface().font().underline; }
  void letFontUnderline(bool v);
  bool FontStrikethru() { return drawSurface().font().strikethrough; }
  void letFontStrikethru(bool v);
  // The font as an object (StdFont): changing the object changes the surface's font, the Font*
  // properties change the object; setting one takes over its settings.
  ObjectRef FontObject();
  void setFontObject(const ObjectRef& value);

 private:
  void changeFont(const std::function<void(FontDesc&)>& change);
  ObjectRef fontObject_;
  ScopedConnection fontWatch_;
  bool syncingFont_ = false;
};

// Adds the surface members to an owner's class table (the owner derives from SurfaceMembers, and
// from SurfaceAppearance unless it is a control).
template <class C>
void addSurfaceMembers(ClassBuilder<C>& c, SurfaceKind kind = SurfaceKind::Window);

// ScaleMode, ScaleLeft/Top/Width/Height, ScaleX/ScaleY and Scale for owners without their own;
// they reach the space through ScaleMembers, which the owner derives from as well.
class ScaleMembers {
 public:
  virtual ~ScaleMembers() = default;
  virtual ScaleSpace& scaleSpaceOf() = 0;
  int16_t ScaleMode() { return scaleSpaceOf().mode(); }
  void setScaleMode(int16_t v) { scaleSpaceOf().setMode(v); }
  double ScaleLeft() { return scaleSpaceOf().left(); }
  void setScaleLeft(double v) { scaleSpaceOf().setLeft(v); }
  double ScaleTop() { return scaleSpaceOf().top(); }
  void setScaleTop(double v) { scaleSpaceOf().setTop(v); }
  double ScaleWidth() { return scaleSpaceOf().width(); }
  void setScaleWidth(double v) { scaleSpaceOf().setWidth(v); }
  double ScaleHeight() { return scaleSpaceOf().height(); }
  void setScaleHeight(double v) { scaleSpaceOf().setHeight(v); }
  // Missing modes: from HiMetric (8 on the platform's list) to the space's own mode.
  double ScaleX(double pWidth, const Variant& pFromScale, const Variant& pToScale);
  double ScaleY(double pHeight, const Variant& pFromScale, const Variant& pToScale);
  // Scale (x1, y1)-(x2, y2); without arguments back to twips.
  void Scale(const Variant& pX1, const Variant& pY1, const Variant& pX2, const Variant& pY2);
};
template <class C>
void addScaleMembers(ClassBuilder<C>& c);

// ---- the table entries ------------------------------------------------------------------------

template <class C>
void addSurfaceMembers(ClassBuilder<C>& c, SurfaceKind kind) {
  using S = SurfaceMembers;
  const bool window = kind != SurfaceKind::Printer;
  const bool ownAppearance = kind != SurfaceKind::Control;
  if (window) c.prop("AutoRedraw", &S::AutoRedraw, &S::letAutoRedraw);
  c.prop("CurrentX", &S::CurrentX, &S::letCurrentX);
  c.prop("CurrentY", &S::CurrentY, &S::letCurrentY);
  c.prop("DrawMode", &S::DrawMode, &S::letDrawMode);
  c.prop("DrawStyle", &S::DrawStyle, &S::letDrawStyle);
  c.prop("DrawWidth", &S::DrawWidth, &S::letDrawWidth);
  c.prop("FillColor", &S::FillColor, &S::letFillColor);
  c.prop("FillStyle", &S::FillStyle, &S::letFillStyle);
  c.prop("FontTransparent", &S::FontTransparent, &S::letFontTransparent);
  if (ownAppearance) {
    using A = SurfaceAppearance;
    c.prop("ForeColor", &A::ForeColor, &A::letForeColor);
    if (window) c.prop("BackColor", &A::BackColor, &A::letBackColor);
    c.prop("FontName", &A::FontName, &A::letFontName);
    c.prop("FontSize", &A::FontSize, &A::letFontSize);
    c.prop("FontBold", &A::FontBold, &A::letFontBold);
    c.prop("FontItalic", &A::FontItalic, &A::letFontItalic);
    c.prop("FontUnderline", &A::FontUnderline, &A::letFontUnderline);
    c.prop("FontStrikethru", &A::FontStrikethru, &A::letFontStrikethru);
    c.propSet("Font", &A::FontObject, &A::setFontObject);
    c.get("hDC", &A::SurfaceDC);
  }
  if (window) c.get("Image", &S::Image);
  c.method("Line", &S::Line,
           {"pX1", "pY1", "pX2", "pY2", opt("pColor"), opt("pBox", std::string()), opt("pStep", int16_t{0})});
  c.method("Circle", &S::Circle,
           {"pX", "pY", "pRadius", opt("pColor"), opt("pStart"), opt("pEnd"), opt("pAspect"), opt("pStep", int16_t{0})});
  c.method("PSet", &S::PSet, {"pX", "pY", opt("pColor"), opt("pStep", int16_t{0})});
  if (window) c.method("Point", &S::Point, {"pX", "pY"});
  c.method("Print", &S::Print, {"pItems"});
  c.method("PrintOn", &S::PrintOn, {"pItems"});
  c.method("PrintZone", &S::PrintZone, {"pItems"});
  if (window) c.method("Cls", &S::Cls);
  c.method("PaintPicture", &S::PaintPicture,
           {"pPicture", "pX1", "pY1", opt("pWidth1"), opt("pHeight1"), opt("pX2"), opt("pY2"), opt("pWidth2"),
            opt("pHeight2"), opt("pOpcode")});
  c.method("TextWidth", &S::TextWidth, {"pText"});
  c.method("TextHeight", &S::TextHeight, {"pText"});
}

template <class C>
void addScaleMembers(ClassBuilder<C>& c) {
  using M = ScaleMembers;
  c.prop("ScaleMode", &M::ScaleMode, &M::setScaleMode);
  c.prop("ScaleLeft", &M::ScaleLeft, &M::setScaleLeft);
  c.prop("ScaleTop", &M::ScaleTop, &M::setScaleTop);
  c.prop("ScaleWidth", &M::ScaleWidth, &M::setScaleWidth);
  c.prop("ScaleHeight", &M::ScaleHeight, &M::setScaleHeight);
  c.method("ScaleX", &M::ScaleX, {"pWidth", opt("pFromScale"), opt("pToScale")});
  c.method("ScaleY", &M::ScaleY, {"pHeight", opt("pFromScale"), opt("pToScale")});
  c.method("Scale", &M::Scale, {opt("pX1"), opt("pY1"), opt("pX2"), opt("pY2")});
}

}  // namespace zrv::forms
