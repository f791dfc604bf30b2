/*
 * Resolves, splits, blends and converts colour values. The members that take a colour value and
 * compute with it share one path: realColor turns a system colour into RGB, splitReal cuts it into
 * components, the arithmetic runs per component through nearestLong, and composeRgb clamps and
 * packs the result. RGB2HSV and HSV2RGB work on bare components, so no system colour is resolved
 * there; SPLITHSV and HSV wrap them for packed colours. Only Shift keeps state between calls.
 */
#include "classlib/resources/cls_GraphicsColor.h"

#include <algorithm>
#include <cmath>

#include "classlib/Library.h"
#include "classlib/tools/HtmlColor.h"
#include "platform/draw/Gdi.h"

namespace zrv::stavik {

// The optional values repeat the default arguments in the header, so a change to one needs the
// same change in the other.
ZRV_CLASS(cls_GraphicsColor, kLibrary, ClassKind::Creatable, "") {
  c.method("SPLIT", &cls_GraphicsColor::SPLIT, {"pColor", "rR", "rG", "rB"});
  c.method("REAL", &cls_GraphicsColor::REAL, {"pColor"});
  c.method("SYSTEM", &cls_GraphicsColor::SYSTEM, {"pSystemColor"});
  c.method("BRIGHTER", &cls_GraphicsColor::BRIGHTER, {"pColor", opt("pPercent", 20.0)});
  c.method("DARKER", &cls_GraphicsColor::DARKER, {"pColor", opt("pPercent", 20.0)});
  c.method("MIX", &cls_GraphicsColor::MIX, {"pFirst", "pMix", "pSecond"});
  c.method("Shift", &cls_GraphicsColor::Shift, {opt("pOldColor", -1)});
  c.method("RGB", &cls_GraphicsColor::RGB, {"pR", "pG", "pB"});
  c.method("COLOR2HTML", &cls_GraphicsColor::COLOR2HTML, {"pColor"});
  c.method("HTML2COLOR", &cls_GraphicsColor::HTML2COLOR, {"pColorCode"});
  c.method("SPLITRGB", &cls_GraphicsColor::SPLITRGB, {"pColor", "rR", "rG", "rB"});
  c.method("SPLITHSV", &cls_GraphicsColor::SPLITHSV, {"pColor", "pcH", "pcS", "pcV"});
  c.method("HSV2RGB", &cls_GraphicsColor::HSV2RGB, {"pH", "pS", "pV", "pCR", "pcG", "pcB"});
  c.method("RGB2HSV", &cls_GraphicsColor::RGB2HSV, {"pR", "pG", "pB", "pcH", "pcS", "pcV"});
  c.method("HSV", &cls_GraphicsColor::HSV, {"pH", "pS", "pV"});
}

namespace {

// The nearest whole number, halves to the even neighbour (the default rounding mode; rint, not
// nearbyint, which saves and restores the floating-point state on every call); a value a
// Long cannot hold overflows as the platform's assignment does.
int32_t nearestLong(double v) {
  // The bounds follow halves-to-even: -2147483648.5 still rounds to the lowest Long, while
  // 2147483647.5 would round up out of range. The negated test also catches NaN, which fails both
  // comparisons.
  if (!(v >= -2147483648.5 && v < 2147483647.5)) raise(err::Overflow);
  return static_cast<int32_t>(std::rint(v));
}

int32_t clampComponent(int32_t x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

int32_t composeRgb(int32_t r, int32_t g, int32_t b) {
  // Clamping before packing keeps a component from spilling into its neighbour: red 300 would
  // otherwise become red 44 plus one step of green.
  return clampComponent(r) + 256 * clampComponent(g) + 65536 * clampComponent(b);
}

struct Rgb {
  int32_t r, g, b;
};

Rgb splitReal(int32_t colour) {
  const int32_t c = cls_GraphicsColor::realColor(colour);
  return {c & 0xFF, (c >> 8) & 0xFF, c / 65536};
}

}  // namespace

int32_t cls_GraphicsColor::realColor(int32_t color) {
  gdi::COLORREF out = 0;
  if (gdi::OleTranslateColor(static_cast<gdi::OLE_COLOR>(color), 0, &out) != gdi::S_OK)
    raise(err::InvalidPropertyValue);
  return static_cast<int32_t>(out);
}

void cls_GraphicsColor::SPLIT(int32_t pColor, int32_t& rR, int32_t& rG, int32_t& rB) {
  // Splitting into a local first means a colour that fails to translate leaves the caller's three
  // variables untouched.
  const Rgb c = splitReal(pColor);
  rR = c.r;
  rG = c.g;
  rB = c.b;
}

void cls_GraphicsColor::SPLITRGB(int32_t pColor, int32_t& rR, int32_t& rG, int32_t& rB) { SPLIT(pColor, rR, rG, rB); }

int32_t cls_GraphicsColor::REAL(int32_t pColor) { return realColor(pColor); }

int32_t cls_GraphicsColor::SYSTEM(int32_t pSystemColor) {
  // The check comes first because GetSysColor reports a bad index as 0, which looks the same as
  // black.
  if (pSystemColor < ID_SysColor_Scrollbar || pSystemColor > ID_SysColor_QuickInfo) raise(err::ElementNotExist);
  return static_cast<int32_t>(gdi::GetSysColor(pSystemColor));
}

int32_t cls_GraphicsColor::BRIGHTER(int32_t pColor, double pPercent) {
  const Rgb c = splitReal(pColor);
  auto lift = [&](int32_t x) {
    // Growth by a factor would leave zero at zero, hence the second formula. At 20 percent, 100
    // becomes 120 and 0 becomes 51, so a zero component can end up above a small non-zero one.
    const int32_t y = x > 0 ? nearestLong(x * (pPercent / 100 + 1)) : nearestLong(pPercent * 255 / 100);
    return y < 0 ? 0 : y;
  };
  return composeRgb(lift(c.r), lift(c.g), lift(c.b));
}

int32_t cls_GraphicsColor::DARKER(int32_t pColor, double pPercent) {
  const Rgb c = splitReal(pColor);
  auto lower = [&](int32_t x) {
    // At 20 percent, 200 becomes 160. Above 100 percent the factor turns negative and the result
    // is held at 0.
    const int32_t y = nearestLong((1 - pPercent / 100) * x);
    return y < 0 ? 0 : y;
  };
  return composeRgb(lower(c.r), lower(c.g), lower(c.b));
}

int32_t cls_GraphicsColor::MIX(int32_t pFirst, int32_t pMix, int32_t pSecond) {
  const Rgb a = splitReal(pFirst);
  const Rgb b = splitReal(pSecond);
  auto blend = [&](int32_t x1, int32_t x2) {
    int32_t product = 0;  // a 32-bit product, as the platform computes it
    // Going from 200 to 100 at 25 percent gives -100 * 25 = -2500, then -25 + 200 = 175. Equal
    // components give a product of 0, so they accept whatever pMix is passed.
    if (__builtin_mul_overflow(x2 - x1, pMix, &product)) raise(err::Overflow);
    return nearestLong(static_cast<double>(product) / 100 + x1);
  };
  return composeRgb(blend(a.r, b.r), blend(a.g, b.g), blend(a.b, b.b));
}

int32_t cls_GraphicsColor::Shift(int32_t pOldColor) {
  // -1 stands for "no argument". The remembered colour starts at 0, black, so a first call without
  // an argument returns light blue.
  const int32_t from = pOldColor == -1 ? vShiftColor : pOldColor;
  int32_t next;
  switch (from) {
    case ID_Color_Black: next = ID_Color_LtBlue; break;
    case ID_Color_LtBlue: next = ID_Color_LtRed; break;
    case ID_Color_LtRed: next = ID_Color_Green; break;
    case ID_Color_Green: next = ID_Color_Black; break;
    default: next = ID_Color_LtBlue; break;
  }
  // Stored for an explicit pOldColor too, so such a call also moves the point from which later
  // calls without an argument continue.
  vShiftColor = next;
  return next;
}

int32_t cls_GraphicsColor::RGB(int32_t pR, int32_t pG, int32_t pB) { return composeRgb(pR, pG, pB); }

std::string cls_GraphicsColor::COLOR2HTML(int32_t pColor) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const Rgb c = splitReal(pColor);
  std::string text = "#";
  // Red goes first, the reverse of the packed order, where red is the lowest byte. Each component
  // gives its high digit, then its low one: 200 becomes C8.
  for (int32_t x : {c.r, c.g, c.b}) {
    text += kDigits[x >> 4];
    text += kDigits[x & 15];
  }
  return text;
}

int32_t cls_GraphicsColor::HTML2COLOR(const std::string& pColorCode) { return html::colourFromText(pColorCode); }

void cls_GraphicsColor::RGB2HSV(int32_t pR, int32_t pG, int32_t pB, double& pcH, double& pcS, double& pcV) {
  const int32_t mx = std::max({pR, pG, pB});
  const int32_t mn = std::min({pR, pG, pB});
  const double d = static_cast<double>(mx) - mn;
  pcV = mx;
  pcS = mx == 0 ? 0 : d / mx;
  // Black and greys have no hue, so 0 is reported; returning here also avoids dividing by a zero d
  // below.
  if (pcS == 0) {
    pcH = 0;
    return;
  }
  const double rc = (mx - static_cast<double>(pR)) / d;
  const double gc = (mx - static_cast<double>(pG)) / d;
  const double bc = (mx - static_cast<double>(pB)) / d;
  double h;
  // The largest component picks a third of the circle and the smallest picks the half of it. Pure
  // red has green at the minimum and bc = 1, giving 6 and so 360 degrees, not 0; 255, 255, 0 gives
  // 1 - 0 = 1, so 60 degrees.
  if (pR == mx)
    h = pG == mn ? 5 + bc : 1 - gc;
  else if (pG == mx)
    h = pB == mn ? 1 + rc : 3 - bc;
  else
    h = pR == mn ? 3 + gc : 5 - rc;
  pcH = 60 * h;
}

void cls_GraphicsColor::HSV2RGB(double pH, double pS, double pV, int32_t& pCR, int32_t& pcG, int32_t& pcB) {
  // An infinite or NaN hue has no place on the circle, and converting it to a sector number would
  // be undefined.
  if (!std::isfinite(pH)) raise(err::Overflow);
  // Floor, unlike truncation, also wraps negative hues upwards: -30 becomes 330, and 360 becomes
  // 0.
  double hue = pH - std::floor(pH / 360) * 360;
  if (hue >= 360 || hue < 0) hue = 0;  // a hue just below a multiple of 360 that rounding lifted onto it
  const double h = hue / 60;
  const int sector = static_cast<int>(h);
  const double f = h - sector;
  // Within a sector p is the lowest component, q falls and t rises as f grows. Hue 30, saturation
  // 1, value 200 gives sector 0, f = 0.5, p = 0 and t = 100, hence 200, 100, 0.
  const double p = pV * (1 - pS);
  const double q = pV * (1 - pS * f);
  const double t = pV * (1 - pS * (1 - f));
  double r, g, b;
  switch (sector) {
    case 0: r = pV, g = t, b = p; break;
    case 1: r = q, g = pV, b = p; break;
    case 2: r = p, g = pV, b = t; break;
    case 3: r = p, g = q, b = pV; break;
    case 4: r = t, g = p, b = pV; break;
    default: r = pV, g = p, b = q; break;
  }
  pCR = nearestLong(r);
  pcG = nearestLong(g);
  pcB = nearestLong(b);
}

void cls_GraphicsColor::SPLITHSV(int32_t pColor, double& pcH, double& pcS, double& pcV) {
  const Rgb c = splitReal(pColor);
  RGB2HSV(c.r, c.g, c.b, pcH, pcS, pcV);
}

int32_t cls_GraphicsColor::HSV(double pH, double pS, double pV) {
  int32_t r = 0, g = 0, b = 0;
  HSV2RGB(pH, pS, pV, r, g, b);
  // Clamping happens only here, so a value of 300 is cut to 255 after the hue arithmetic.
  return composeRgb(r, g, b);
}

}  // namespace zrv::stavik
