/*
 * Paints a framed grid of colours and turns mouse presses on it into picks in a palette object.
 * Setters store a value and go through changed(), which reports it and asks for a redraw; drawFace
 * then has drawFrame draw the border, takes the inset it answers and rebuilds cells_. That list is
 * what a press is tested against, so a press finds nothing until a paint has filled it. A pick
 * updates the palette and raises its event first, and then repaints single cells from the same
 * list. busy_ is set while cells are being drawn and keeps a press from drawing in between.
 */
#include "controls/pictures/ctl_Palette.h"

#include <cmath>
#include <exception>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIDraw.h"
#include "controls/Library.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/Error.h"
#include "platform/forms/DrawSurface.h"

namespace zrv::kavrin {

namespace {

constexpr int16_t kPalettePixels = 3;
constexpr int16_t kPalInvertPen = 6, kPalXorPen = 7, kPalCopyPen = 13;
constexpr int16_t kPaletteSolid = 0, kPaletteDotted = 2;
constexpr int32_t kPaletteBlack = 0, kPaletteWhite = 0xFFFFFF;
// Edge kinds for the FRAME call. The deeper borders in drawFrame come from two such calls, the
// second rectangle moved in by one pixel.
constexpr int32_t kPalRaisedInner = 4, kPalSunkenOuter = 2, kPalSunkenInner = 8;

// One drawing step; its failure is skipped and the paint goes on.
template <class F>
void paletteStep(F&& step) {
  // Whatever the step had not yet assigned keeps its earlier value, so callers preset their
  // results (sizes 0, brightness 255, memory 256) before they enter a step.
  try {
    step();
  } catch (const std::exception&) {
  }
}

// The plain mean of the three channels, with no weighting for the eye.
int32_t brightnessOf(int32_t pColor) {
  int32_t r = 0, g = 0, b = 0;
  mdl_GlobalExtern::hGraphics()->COLOR()->SPLIT(pColor, r, g, b);
  return mdl_Colors::detail::roundEven((r + g + b) / 3.0);
}

}  // namespace

ZRV_CLASS(ctl_Palette, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.propSet("Palette", &ctl_Palette::PaletteObject, &ctl_Palette::setPaletteObject);
  c.prop("ColorSpace", &ctl_Palette::ColorSpace, &ctl_Palette::letColorSpace);
  c.prop("ColorWidth", &ctl_Palette::ColorWidth, &ctl_Palette::letColorWidth);
  c.prop("ColorHeight", &ctl_Palette::ColorHeight, &ctl_Palette::letColorHeight);
  declareContractIdentity(c);
  declareContractAllRefresh(c);
  declareContractRamSensitive(c);
  c.prop("ColorFrame", &ctl_Palette::ColorFrame, &ctl_Palette::letColorFrame);
  // This is the control's own backColor_, used behind the frame; Control::BackColor() is the
  // surface's colour and merely supplies its default. Hence the different member name.
  c.prop("BackColor", &ctl_Palette::BackColorValue, &ctl_Palette::letBackColor);
  c.prop("BORDERSTYLE", &ctl_Palette::BORDERSTYLE, &ctl_Palette::letBORDERSTYLE);
  c.prop("BorderPressed", &ctl_Palette::BorderPressed, &ctl_Palette::letBorderPressed);
  c.prop("BorderShadow", &ctl_Palette::BorderShadow, &ctl_Palette::letBorderShadow);
  c.prop("BorderColor", &ctl_Palette::BorderColor, &ctl_Palette::letBorderColor);
  c.prop("BorderStatic", &ctl_Palette::BorderStatic, &ctl_Palette::letBorderStatic);
  c.prop("BorderFocus", &ctl_Palette::BorderFocus, &ctl_Palette::letBorderFocus);
  c.method("UPDATE", &ctl_Palette::UPDATE);
  c.event("ForeColor", &ctl_Palette::ForeColorPicked, {"pColor", "pIndex"});
  c.event("BackColor", &ctl_Palette::BackColorPicked, {"pColor", "pIndex"});
  c.event("ColorDblClick", &ctl_Palette::ColorDblClick, {"pColor", "pIndex"});
}

ctl_Palette::ctl_Palette() : ControlContract("ctl_Palette") {}

// ---- members ----------------------------------------------------------------------------------

Ref<stavik::cls_GraphicsPalette> ctl_Palette::Palette() {
  // Creating on demand means callers here get a palette without testing for null; after Nothing
  // was set, the next call makes a fresh default one.
  if (!palette_) palette_ = make<stavik::cls_GraphicsPalette>();
  return palette_;
}

// Nothing is accepted and drops the palette. An object of another class raises TypeMismatch before
// palette_ is touched, so the old one stays. No redraw follows: cells_ keeps the old colours until
// the next paint.
void ctl_Palette::setPaletteObject(const ObjectRef& pValue) {
  if (pValue && !std::dynamic_pointer_cast<stavik::cls_GraphicsPalette>(pValue)) raise(err::TypeMismatch);
  palette_ = std::dynamic_pointer_cast<stavik::cls_GraphicsPalette>(pValue);
}

// Setters must store their value before calling this, because the redraw reads the fields. The
// name is the registered property name, which for the border style differs in case from the key in
// the stored design.
void ctl_Palette::changed(const char* name) {
  PropertyChanged(name);
  redraw();
}

void ctl_Palette::letColorSpace(int32_t pValue) {
  colorSpace_ = pValue;
  changed("ColorSpace");
}
void ctl_Palette::letColorWidth(int32_t pValue) {
  colorWidth_ = pValue;
  changed("ColorWidth");
}
void ctl_Palette::letColorHeight(int32_t pValue) {
  colorHeight_ = pValue;
  changed("ColorHeight");
}
void ctl_Palette::letColorFrame(int32_t pValue) {
  colorFrame_ = pValue;
  changed("ColorFrame");
}
void ctl_Palette::letBackColor(int32_t pValue) {
  backColor_ = pValue;
  changed("BackColor");
}
void ctl_Palette::letBORDERSTYLE(int32_t pValue) {
  borderStyle_ = pValue;
  changed("BORDERSTYLE");
}
void ctl_Palette::letBorderPressed(bool pValue) {
  borderPressed_ = pValue;
  changed("BorderPressed");
}
void ctl_Palette::letBorderShadow(bool pValue) {
  borderShadow_ = pValue;
  changed("BorderShadow");
}
void ctl_Palette::letBorderColor(int32_t pValue) {
  borderColor_ = pValue;
  changed("BorderColor");
}
void ctl_Palette::letBorderStatic(bool pValue) {
  borderStatic_ = pValue;
  changed("BorderStatic");
}
void ctl_Palette::letBorderFocus(bool pValue) {
  borderFocus_ = pValue;
  changed("BorderFocus");
}

std::vector<std::string> ctl_Palette::propertyPages() const { return {"ZRV_Kavrin.pag_Info"}; }

// ---- design -----------------------------------------------------------------------------------

void ctl_Palette::setDefaults() {
  paletteStep([&] { setScaleMode(kPalettePixels); });
  const int32_t surfaceBack = Control::BackColor();
  colorSpace_ = 2;
  colorWidth_ = 12;
  colorHeight_ = 12;
  colorFrame_ = kPaletteBlack;
  backColor_ = surfaceBack;
  borderColor_ = surfaceBack;
  borderStyle_ = 70;
  borderPressed_ = false;
  borderShadow_ = true;
  borderStatic_ = false;
  borderFocus_ = false;
  storeRamSensitive(true);
  storeAllRefresh(false);
}

void ctl_Palette::UserControl_Initialize() { setDefaults(); }

void ctl_Palette::UserControl_InitProperties() {
  setDefaults();
  redraw();
}

// Each value is read in its own step over the defaults, so one bad entry does not cost the rest.
// An absent key takes the fallback given here, while a read or conversion that throws leaves the
// value of setDefaults: BorderStyle is 60 in the first case and 70 in the second.
void ctl_Palette::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  setDefaults();
  const int32_t surfaceBack = Control::BackColor();
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    paletteStep([&] { take(PropBag.ReadProperty(key, def)); });
  };
  read("AllRefresh", false, [&](const Variant& v) { storeAllRefresh(v.toBool()); });
  read("BorderColor", surfaceBack, [&](const Variant& v) { borderColor_ = v.toLong(); });
  read("RamSensitive", false, [&](const Variant& v) { storeRamSensitive(v.toBool()); });
  read("BackColor", surfaceBack, [&](const Variant& v) { backColor_ = v.toLong(); });
  read("ColorFrame", 0, [&](const Variant& v) { colorFrame_ = v.toLong(); });
  read("ColorSpace", 2, [&](const Variant& v) { colorSpace_ = v.toLong(); });
  read("ColorWidth", 12, [&](const Variant& v) { colorWidth_ = v.toLong(); });
  read("ColorHeight", 12, [&](const Variant& v) { colorHeight_ = v.toLong(); });
  read("BorderStyle", 60, [&](const Variant& v) { borderStyle_ = v.toLong(); });
  read("BorderPressed", false, [&](const Variant& v) { borderPressed_ = v.toBool(); });
  read("BorderStatic", false, [&](const Variant& v) { borderStatic_ = v.toBool(); });
  read("BorderFocus", false, [&](const Variant& v) { borderFocus_ = v.toBool(); });
  read("BorderShadow", true, [&](const Variant& v) { borderShadow_ = v.toBool(); });
}

// No default is passed along, so values equal to a default are stored too. That matters because
// the reader's fallbacks are not a new control's values: a skipped BorderStyle of 70 would come
// back as 60. The writes are not wrapped in steps, so a failure reaches the caller.
void ctl_Palette::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("ColorFrame", colorFrame_);
  PropBag.WriteProperty("ColorSpace", colorSpace_);
  PropBag.WriteProperty("ColorWidth", colorWidth_);
  PropBag.WriteProperty("ColorHeight", colorHeight_);
  PropBag.WriteProperty("AllRefresh", AllRefresh());
  PropBag.WriteProperty("BorderColor", borderColor_);
  PropBag.WriteProperty("RamSensitive", RamSensitive());
  PropBag.WriteProperty("BorderStyle", borderStyle_);
  PropBag.WriteProperty("BorderPressed", borderPressed_);
  PropBag.WriteProperty("BorderStatic", borderStatic_);
  PropBag.WriteProperty("BorderFocus", borderFocus_);
  PropBag.WriteProperty("BorderShadow", borderShadow_);
  PropBag.WriteProperty("BackColor", backColor_);
}

// ---- frame ------------------------------------------------------------------------------------

ctl_Palette::FrameColors ctl_Palette::frameColors(int32_t pBorderColor, int32_t pBackColor, bool pPressed,
                                                  bool pStatic) {
  FrameColors f;
  f.base = pBorderColor;
  f.dark = mdl_Colors::hDarken(f.base, 30);
  f.light = mdl_Colors::hLighten(f.base, 50);
  f.shadow = mdl_Colors::hDarken(pBackColor, 30);
  // If the colour cannot be split, 255 stands and the colour counts as light.
  int32_t brightness = 255;
  paletteStep([&] { brightness = brightnessOf(pBorderColor); });
  // Channel sums up to 298 count as dark: 298 / 3 rounds to 99, while 299 / 3 rounds to 100 and is
  // light. Dark colours take larger amounts below, so that the edges still stand out from the
  // base.
  const bool darkColour = brightness < 100;
  if (darkColour) {
    f.dark = mdl_Colors::hDarken(f.base, 60);
    f.light = mdl_Colors::hLighten(f.base, 60);
    f.shadow = mdl_Colors::hDarken(pBackColor, 60);
  }
  // The order matters: dark and light are taken from the base after it was darkened. A dark colour
  // goes through both blocks, so its base is darkened by 10 and then by 30, and its dark edge by
  // 120 from that result. The shadow belongs to the background and does not change. A static
  // border skips all this and keeps offset 0.
  if (pPressed && !pStatic) {
    f.base = mdl_Colors::hDarken(f.base, 10);
    f.dark = mdl_Colors::hDarken(f.base, 40);
    f.light = mdl_Colors::hLighten(f.base, 50);
    f.pressedOffset = 1;
    if (darkColour) {
      f.base = mdl_Colors::hDarken(f.base, 30);
      f.dark = mdl_Colors::hDarken(f.base, 120);
      f.light = mdl_Colors::hLighten(f.base, 60);
    }
  }
  return f;
}

int32_t ctl_Palette::insetOf(int32_t pBorderStyle) {
  switch (pBorderStyle) {
    case 0:
      return 0;
    case 10:
    case 20:
      return 2;
    case 30:
    case 50:
      return 3;
    // Covers 40, 60 and 70 as well as any style that is not listed.
    default:
      return 4;
  }
}

// Draws the frame on the cleared surface and answers the grid's inset.
int32_t ctl_Palette::drawFrame() {
  forms::DrawSurface& s = drawSurface();
  const FrameColors f = frameColors(borderColor_, backColor_, borderPressed_, borderStatic_);
  int32_t SW = 0, SH = 0;
  paletteStep([&] {
    SW = mdl_Colors::detail::roundEven(ScaleWidth());
    SH = mdl_Colors::detail::roundEven(ScaleHeight());
  });
  // The last pixel column and row. Style 70 keeps them for its shadow and draws its outline one
  // pixel further in.
  const int32_t W1 = SW - 1, H1 = SH - 1;
  // Wipes the surface, so it has to come before any border line. Where a style draws nothing, this
  // base colour is what shows.
  paletteStep([&] { clearForOwnPaint(f.base); });

  const int32_t dc = hDC();
  // A box takes its last pixel as the corner, hence SW - 1, while edge below is given the full
  // size SW for the same outer rectangle.
  auto box = [&] { paletteStep([&] { s.line(0, 0, SW - 1, SH - 1, kPaletteBlack, "B"); }); };
  auto edge = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t kind) {
    paletteStep([&] { mdl_GlobalExtern::hAPI()->DRAW()->FRAME(dc, x1, y1, x2, y2, stavik::ID_APIFrame_Edge, kind); });
  };
  auto line = [&](int32_t a, int32_t b, int32_t c, int32_t d, int32_t color) {
    paletteStep([&] { s.line(a, b, c, d, color); });
  };
  auto filled = [&](int32_t a, int32_t b, int32_t c, int32_t d, int32_t color) {
    paletteStep([&] { s.line(a, b, c, d, color, "BF"); });
  };
  auto styleOf = [&](int32_t style) {
    const bool p = borderPressed_;
    switch (style) {
      case 10:
        box();
        break;
      case 20:
        edge(0, 0, SW, SH, p ? kPalSunkenOuter : kPalRaisedInner);
        break;
      case 30:
        if (!p) {
          edge(0, 0, SW, SH, kPalRaisedInner);
          edge(1, 1, SW - 1, SH - 1, kPalRaisedInner);
        } else {
          edge(1, 1, SW - 1, SH - 1, kPalSunkenOuter);
          edge(0, 0, SW, SH, kPalSunkenOuter);
        }
        break;
      case 40:
        edge(0, 0, SW, SH, kPalRaisedInner);
        edge(1, 1, SW - 1, SH - 1, kPalSunkenOuter);
        break;
      case 50:
        edge(0, 0, SW, SH, kPalSunkenOuter);
        if (!p)
          edge(1, 1, SW - 1, SH - 1, kPalRaisedInner);
        else
          edge(1, 1, SW, SH, kPalSunkenOuter);
        break;
      case 60:
        box();
        if (!p) {
          edge(1, 1, SW - 1, SH - 1, kPalRaisedInner);
        } else {
          edge(1, 1, SW, SH, kPalSunkenInner);
          edge(2, 2, SW, SH, kPalSunkenOuter);
        }
        // The pressed edges above reach out to SW and SH and so run over the right and bottom
        // outline; the second box restores it.
        box();
        break;
      case 70: {
        // Pressed, the top and left edges turn dark and the bottom and right ones fall back to the
        // base, which reverses the light.
        const int32_t A = p ? f.dark : f.light;
        const int32_t B = p ? f.base : f.dark;
        // Fills everything with the background first, so the cut corners and the shadow strip show
        // that colour and not the base from the clear.
        filled(0, 0, W1, H1, backColor_);
        filled(2, 2, W1 - 3, H1 - 3, f.base);
        line(3, 1, W1 - 3, 1, A);
        line(3, H1 - 2, W1 - 3, H1 - 2, B);
        line(1, 3, 1, H1 - 4, A);
        line(W1 - 2, 3, W1 - 2, H1 - 4, B);
        line(1, 3, 3, 1, A);
        line(1, H1 - 4, 3, H1 - 2, f.dark);
        line(W1 - 2, 3, W1 - 4, 1, f.dark);
        line(W1 - 2, H1 - 4, W1 - 4, H1 - 2, B);
        // Straight lines stop one point short, and the diagonals are laid to meet them. With SW =
        // 100 (W1 = 99) the top line covers x 3 to 95, and the right-hand diagonal runs from (98,
        // 3) towards (95, 0), a point the top line has already set.
        line(3, 0, W1 - 3, 0, kPaletteBlack);
        line(3, H1 - 1, W1 - 3, H1 - 1, kPaletteBlack);
        line(0, 3, 0, H1 - 4, kPaletteBlack);
        line(W1 - 1, 3, W1 - 1, H1 - 4, kPaletteBlack);
        line(0, 3, 3, 0, kPaletteBlack);
        line(0, H1 - 4, 3, H1 - 1, kPaletteBlack);
        line(W1 - 1, 3, W1 - 4, 0, kPaletteBlack);
        line(W1 - 1, H1 - 4, W1 - 4, H1 - 1, kPaletteBlack);
        if (borderShadow_) {
          // The shadow starts at 4 so that it looks shifted down and right. The two short strokes
          // after it fill the notch outside the cut bottom right corner without touching the black
          // diagonal.
          line(4, H1, W1 - 2, H1, f.shadow);
          line(W1, 4, W1, H1 - 2, f.shadow);
          line(W1 - 3, H1 - 1, W1 - 1, H1 - 1, f.shadow);
          line(W1 - 1, H1 - 3, W1 - 1, H1 - 1, f.shadow);
        }
        break;
      }
      default:
        break;
    }
  };

  // Stands when the size is not asked for or cannot be read, and selects the full style.
  int32_t memory = 256;
  const bool sensitive = RamSensitive();
  if (sensitive) paletteStep([&] { memory = mdl_Tools::hMemoryMB(); });
  // Example for style 70: with 8 MB it is a plain box, with 24 MB it is drawn as style 60, and
  // from 32 MB on as itself. Style 0 stays without a frame throughout.
  if (sensitive && memory < 16) {
    if (borderStyle_ != 0) box();
  } else if (sensitive && memory < 32) {
    if (borderStyle_ >= 10 && borderStyle_ <= 60 && borderStyle_ % 10 == 0)
      styleOf(borderStyle_);
    else if (borderStyle_ == 70)
      styleOf(60);
  } else {
    styleOf(borderStyle_);
  }

  // Drawn before the grid, so cells cover it where they meet. The pen is put back in separate
  // steps: if the line fails, the cells must still not be drawn dotted or inverted.
  if (borderFocus_) {
    const int32_t p = f.pressedOffset;
    paletteStep([&] {
      s.setDrawMode(kPalInvertPen);
      s.setDrawStyle(kPaletteDotted);
      s.line(4 + p, 4 + p, W1 - 5 + p, SH - 5 + p, kPaletteBlack, "B");
    });
    paletteStep([&] { s.setDrawStyle(kPaletteSolid); });
    paletteStep([&] { s.setDrawMode(kPalCopyPen); });
  }
  // Goes by the style that was set, not by the plainer one drawn on a small machine, so the grid
  // keeps its place: style 70 reduced to a box still answers 4.
  return insetOf(borderStyle_);
}

// ---- grid -------------------------------------------------------------------------------------

void ctl_Palette::drawCell(int32_t n) {
  // Slot 0 holds no cell. The upper bound also covers an event handler that caused a shorter list
  // before a press redraws its cells.
  if (n <= 0 || n >= static_cast<int32_t>(cells_.size())) return;
  const Cell c = cells_[static_cast<size_t>(n)];
  forms::DrawSurface& s = drawSurface();
  const Ref<stavik::cls_GraphicsPalette> pal = Palette();
  // The fill wipes older marks. Without it a second call would invert the inverted marks back and
  // they would vanish.
  paletteStep([&] { s.line(c.left, c.top, c.right, c.bottom, c.color, "BF"); });
  paletteStep([&] { s.line(c.left, c.top, c.right, c.bottom, colorFrame_, "B"); });
  // Marks go by colour and not by index, so on a full paint equal colours in several cells are all
  // marked.
  const bool fore = c.color == pal->COLOR1, back = c.color == pal->COLOR2;
  if (fore || back) {
    // Lines exclude their last point: one further to reach the corner.
    paletteStep([&] { s.line(c.left + 1, c.top + 1, c.right + 1, c.top + 1, kPaletteBlack); });
    paletteStep([&] { s.line(c.left + 1, c.top + 1, c.left + 1, c.bottom + 1, kPaletteBlack); });
  }
  if (fore) {
    paletteStep([&] {
      s.setDrawMode(kPalXorPen);
      s.line(c.left + 3, c.top + 3, c.right - 2, c.bottom - 2, kPaletteWhite, "B");
    });
    paletteStep([&] { s.setDrawMode(kPalCopyPen); });
  }
  // The square lies inside the outline, so a colour chosen as both shows both. In a 12 pixel cell
  // from 4 to 15 the outline runs from 7 to 13 and the square from 9 to 11.
  if (back) {
    paletteStep([&] {
      s.setDrawMode(kPalXorPen);
      s.line(c.left + 5, c.top + 5, c.right - 4, c.bottom - 4, kPaletteWhite, "BF");
    });
    paletteStep([&] { s.setDrawMode(kPalCopyPen); });
  }
}

void ctl_Palette::drawFace() {
  // Cleared by a destructor because reading the palette below is not wrapped in a step; an
  // exception there would otherwise leave the flag set and presses would no longer redraw.
  busy_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{busy_};
  paletteStep([&] { setScaleMode(kPalettePixels); });
  const int32_t inset = drawFrame();
  int32_t W = 0, H = 0;
  paletteStep([&] {
    W = mdl_Colors::detail::roundEven(ScaleWidth());
    H = mdl_Colors::detail::roundEven(ScaleHeight());
  });
  const Ref<stavik::cls_GraphicsPalette> pal = Palette();
  const int32_t count = pal->count();
  // One slot more than there are colours, so that a slot's number is the palette index. Starting
  // over also unplaces the old cells; colours that no longer fit stay unplaced.
  cells_.assign(static_cast<size_t>(count) + 1, Cell{});
  // The counted pass ends after the last colour whatever the sizes say.
  int64_t x = 0, y = 0;
  for (int32_t n = 1; n <= count; ++n) {
    Cell& c = cells_[static_cast<size_t>(n)];
    c.left = static_cast<int32_t>(x + inset);
    c.top = static_cast<int32_t>(y + inset);
    c.right = c.left + colorWidth_ - 1;
    c.bottom = c.top + colorHeight_ - 1;
    c.color = pal->COLOR(n);
    c.placed = true;
    drawCell(n);
    x += static_cast<int64_t>(colorWidth_) + colorSpace_;
    // Tests the next cell, after the current one is placed, so even a very narrow control gets one
    // cell per row. With W = 100, inset 4, width 12 and space 2, x runs 0, 14 ... 70; at 84 the
    // sum 96 reaches 96 and the row ends after six cells.
    if (x + colorWidth_ >= W - inset) {
      x = 0;
      y += static_cast<int64_t>(colorHeight_) + colorSpace_;
    }
    if (y + colorHeight_ >= H - inset) break;
  }
}

// ---- input ------------------------------------------------------------------------------------

void ctl_Palette::UserControl_MouseDown(int16_t Button, int16_t /*Shift*/, float X, float Y) {
  if (Button != 1 && Button != 2) return;
  int32_t n = 0;
  // Looks through the cells as last painted. The space between cells belongs to none: with one
  // cell ending at 15 and the next starting at 18, a press at 16 picks nothing.
  for (size_t i = 1; i < cells_.size(); ++i) {
    const Cell& c = cells_[i];
    if (c.placed && c.left <= X && X <= c.right && c.top <= Y && Y <= c.bottom) {
      n = static_cast<int32_t>(i);
      break;
    }
  }
  if (n == 0) return;
  const int32_t C = cells_[static_cast<size_t>(n)].color;
  const Ref<stavik::cls_GraphicsPalette> pal = Palette();
  int32_t P = 0;
  // Kept for the double click, which brings no position. A press that misses the cells has already
  // returned and leaves the earlier pick in place.
  lastColor_ = C;
  lastIndex_ = n;
  if (Button == 1) {
    // The old colour has to be saved before it is overwritten; it is the only way to find the cell
    // that loses its mark.
    P = pal->COLOR1;
    pal->COLOR1 = C;
    pal->COLOR1INDEX = n;
    // The palette is complete before the event, so a handler reads the new pick. The handler may
    // also cause a repaint, which is why C and n are held as locals.
    ForeColorPicked.raise(C, n);
  } else {
    P = pal->COLOR2;
    pal->COLOR2 = C;
    pal->COLOR2INDEX = n;
    BackColorPicked.raise(C, n);
  }
  // The pick and its event stand even when nothing can be drawn: without a window, or in the
  // middle of a paint.
  if (window() == 0 || busy_) return;
  busy_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{busy_};
  paletteStep([&] { (void)hDC(); });
  // The cell of the old colour is drawn again and loses this mark because the palette no longer
  // names it; if it is also the other chosen colour, that mark stays. Pressing the same colour
  // again just draws its cell twice.
  for (size_t i = 1; i < cells_.size(); ++i)
    if (cells_[i].placed && cells_[i].color == P) {
      drawCell(static_cast<int32_t>(i));
      break;
    }
  drawCell(n);
}

void ctl_Palette::UserControl_DblClick() { ColorDblClick.raise(lastColor_, lastIndex_); }

void ctl_Palette::UserControl_Paint() {
  painted_ = true;
  redraw();
}

void ctl_Palette::UserControl_Resize() {
  // Sizes set before the first paint are passed over, since that paint measures the control
  // itself.
  if (painted_) redraw();
}

Variant ctl_Palette::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                              const Variant& pData2, const ObjectRef& pDataObjet) {
  // Other topics are dropped here. The base class's answer is not passed on; the caller gets Empty
  // in either case.
  if (pTopic == "D" || pTopic == "DRAWALL") ControlContract::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
  return Variant();
}

}  // namespace zrv::kavrin
