#include "classlib/resources/mdl_DrawGradient.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

#include "classlib/resources/cls_Graphics.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/draw/Gdi.h"

namespace zrv::stavik::mdl_DrawGradient {

namespace {

// The program's own value of pi: stripe geometry and the fixtures that check it depend on it.
constexpr double kGradientPi = 3.14159;
constexpr double kGradientHalfPi = 1.570795;
constexpr int16_t kGradientScalePixels = 3;
constexpr int16_t kGradientNoOutline = 5;
constexpr int16_t kGradientSolidFill = 0;

// Rounded half to even and kept within the 32-bit range (never wrapped, never undefined).
int32_t gradientRound(double v) {
  const double r = numtext::roundHalfEven(v);
  if (!(r >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

int32_t gradientTranslate(int32_t colour) {
  if (colour >= 0) return colour;
  gdi::COLORREF rgb = 0;
  gdi::OleTranslateColor(static_cast<gdi::OLE_COLOR>(colour), 0, &rgb);
  return static_cast<int32_t>(rgb);
}

// A coordinate computed in 64 bits as the binding keeps it in 32: the dialog library's checked
// arithmetic raises overflow, the others stay at the end of the range instead of wrapping.
int32_t gradientCoordinate(int64_t value, GradientBinding binding) {
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
  if (value >= kLow && value <= kHigh) return static_cast<int32_t>(value);
  if (binding == GradientBinding::Dialogs) raise(err::Overflow);
  return static_cast<int32_t>(std::clamp(value, kLow, kHigh));
}

gdi::TRIVERTEX gradientVertex(int32_t x, int32_t y, int32_t colour) {
  gdi::TRIVERTEX v;
  v.x = x;
  v.y = y;
  v.Red = hChannel(colour & 0xFF);
  v.Green = hChannel((colour >> 8) & 0xFF);
  v.Blue = hChannel((colour >> 16) & 0xFF);
  return v;
}

void gradientSmooth(int32_t hdc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour1, int32_t colour2,
                    gdi::ULONG mode, GradientBinding binding) {
  // The drawing layer leaves the lower-right vertex's column and row out: the inclusive bindings
  // hand it the pixel beyond the given corner, the dialog binding the corner as given.
  const int64_t beyond = binding == GradientBinding::Dialogs ? 0 : 1;
  const int32_t right = gradientCoordinate(int64_t{x2} + beyond, binding);
  const int32_t bottom = gradientCoordinate(int64_t{y2} + beyond, binding);
  const std::array<gdi::TRIVERTEX, 2> vertices{gradientVertex(x1, y1, gradientTranslate(colour1)),
                                               gradientVertex(right, bottom, gradientTranslate(colour2))};
  gdi::GRADIENT_RECT rect;
  rect.UpperLeft = 0;
  rect.LowerRight = 1;
  gdi::GradientFill(hdc, vertices.data(), 2, &rect, 1, mode);
}

// The clipping rectangle (right and bottom one beyond the last pixel) and the target context of
// one angled fill.
struct GradientClip {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  gdi::HDC dc = 0;
};

using GradientTriangle = std::array<gdi::POINT, 3>;

// Moves p along the segment towards q onto the line x = c (or y = c when swapped).
void gradientClipToEdge(gdi::POINT& p, const gdi::POINT& q, int32_t c, bool swapped) {
  const auto d = [](int32_t a, int32_t b) { return static_cast<double>(a) - static_cast<double>(b); };
  if (!swapped) {
    p.y = gradientRound(d(p.y, q.y) / d(p.x, q.x) * d(c, q.x) + q.y);
    p.x = c;
  } else {
    p.x = gradientRound(d(p.x, q.x) / d(p.y, q.y) * d(c, q.y) + q.x);
    p.y = c;
  }
}

void gradientFillTriangle(GradientTriangle t, const GradientClip& clip) {
  for (;;) {
    auto all = [&](auto&& test) { return test(t[0]) && test(t[1]) && test(t[2]); };
    if (all([&](const gdi::POINT& p) { return p.x <= clip.left; }) ||
        all([&](const gdi::POINT& p) { return p.x >= clip.right; }) ||
        all([&](const gdi::POINT& p) { return p.y <= clip.top; }) ||
        all([&](const gdi::POINT& p) { return p.y >= clip.bottom; }))
      return;
    struct Edge {
      int32_t value;
      bool swapped;  // a horizontal line: compare and move y
      bool low;      // outside lies below the value
    };
    const std::array<Edge, 4> edges{Edge{clip.left, false, true}, Edge{clip.right, false, false},
                                    Edge{clip.top, true, true}, Edge{clip.bottom, true, false}};
    bool changed = false;
    for (const Edge& e : edges) {
      auto outside = [&](const gdi::POINT& p) {
        const int32_t v = e.swapped ? p.y : p.x;
        return e.low ? v < e.value : v > e.value;
      };
      int count = 0;
      for (const auto& p : t) count += outside(p) ? 1 : 0;
      if (count == 0) continue;
      if (count == 2) {
        const int in = !outside(t[0]) ? 0 : !outside(t[1]) ? 1 : 2;
        for (int i = 0; i < 3; ++i)
          if (i != in) gradientClipToEdge(t[static_cast<size_t>(i)], t[static_cast<size_t>(in)], e.value, e.swapped);
        changed = true;
        break;
      }
      // One vertex outside: the two crossings and the two inside vertices make a quadrilateral.
      const size_t out = outside(t[0]) ? 0 : outside(t[1]) ? 1 : 2;
      const gdi::POINT v1 = t[(out + 1) % 3];
      const gdi::POINT v2 = t[(out + 2) % 3];
      gdi::POINT a = t[out];
      gdi::POINT b = t[out];
      gradientClipToEdge(a, v1, e.value, e.swapped);
      gradientClipToEdge(b, v2, e.value, e.swapped);
      gradientFillTriangle({a, v1, v2}, clip);
      gradientFillTriangle({a, v2, b}, clip);
      return;
    }
    if (!changed) break;
  }
  gdi::Polygon(clip.dc, t.data(), 3);
}

struct GradientCorner {
  double x = 0;
  double y = 0;
};

gdi::POINT gradientPoint(const GradientCorner& c, GradientBinding binding) {
  const auto coordinate = [binding](double v) {
    const double r = numtext::roundHalfEven(v);
    if (binding == GradientBinding::Dialogs &&
        !(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
      raise(err::Overflow);
    return gradientRound(r);
  };
  return gdi::POINT{coordinate(c.x), coordinate(c.y)};
}

// The four device settings the angled fill changes, put back on every way out of it. Only what
// was read is put back; on the way out of an error the first error is the one the caller sees.
class GradientDeviceSettings {
 public:
  explicit GradientDeviceSettings(ObjectRef device) : device_(std::move(device)) {}
  GradientDeviceSettings(const GradientDeviceSettings&) = delete;
  GradientDeviceSettings& operator=(const GradientDeviceSettings&) = delete;
  ~GradientDeviceSettings() {
    if (std::uncaught_exceptions() > unwinding_) {
      try {
        restore();
      } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the first error wins
      }
    }
  }
  void save(const char* name) { saved_[count_++] = {name, dispatch::get(device_, name)}; }
  // Puts the saved values back in the order they were saved; errors reach the caller.
  void restore() {
    const size_t n = count_;
    count_ = 0;
    for (size_t i = 0; i < n; ++i) dispatch::let(device_, saved_[i].first, saved_[i].second);
  }

 private:
  ObjectRef device_;
  std::array<std::pair<const char*, Variant>, 4> saved_;
  size_t count_ = 0;
  int unwinding_ = std::uncaught_exceptions();
};

}  // namespace

uint16_t hChannel(int32_t pByte) { return static_cast<uint16_t>((pByte & 0xFF) << 8); }

void hGradientVertical(int32_t pHDC, const Variant& /*pDevice*/, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t pColor1, int32_t pColor2, GradientBinding pBinding) {
  gradientSmooth(pHDC, x1, y1, x2, y2, pColor1, pColor2, gdi::GRADIENT_FILL_RECT_V, pBinding);
}

void hGradientHorizontal(int32_t pHDC, const Variant& /*pDevice*/, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t pColor1, int32_t pColor2, GradientBinding pBinding) {
  gradientSmooth(pHDC, x1, y1, x2, y2, pColor1, pColor2, gdi::GRADIENT_FILL_RECT_H, pBinding);
}

void hGradientTwoBand(int32_t pHDC, const Variant& pDevice, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t pColor1, int32_t pColor2) {
  // The mean colour: each channel halfway between the two, halves to the even neighbour.
  const int32_t c1 = gradientTranslate(pColor1);
  const int32_t c2 = gradientTranslate(pColor2);
  auto mean = [&](int shift) { return gradientRound(((c1 >> shift & 0xFF) + (c2 >> shift & 0xFF)) / 2.0); };
  const auto middle = static_cast<int32_t>(gdi::RGB(mean(0), mean(8), mean(16)));
  const int32_t mid = gradientRound((static_cast<double>(y1) + y2) / 2);
  hGradientVertical(pHDC, pDevice, x1, y1, x2, mid, c1, middle, GradientBinding::Controls);
  hGradientVertical(pHDC, pDevice, x1, mid, x2, y2, c2, middle, GradientBinding::Controls);
}

void hGradientAngle(int32_t pHDC, const Variant& pDevice, int32_t pX, int32_t pY, int32_t pW, int32_t pH, double pR,
                    int32_t pColor1, int32_t pColor2, int32_t pStripes, const Variant& pStripeMinDist,
                    GradientBinding pBinding) {
  // Every binding reads the calling thread's graphics service, the one the dialog library's
  // accessor hands out too.
  const Ref<cls_GraphicsColor> colours = mdl_Global::hGraphics()->COLOR();
  pColor1 = colours->REAL(pColor1);
  pColor2 = colours->REAL(pColor2);

  const int32_t right = gradientCoordinate(int64_t{pX} + pW - 1, pBinding);
  const int32_t bottom = gradientCoordinate(int64_t{pY} + pH - 1, pBinding);
  if (pR == 0) hGradientHorizontal(pHDC, pDevice, pX, pY, right, bottom, pColor1, pColor2, pBinding);
  if (pR == 180) hGradientHorizontal(pHDC, pDevice, pX, pY, right, bottom, pColor2, pColor1, pBinding);
  if (pR == 90) hGradientVertical(pHDC, pDevice, pX, pY, right, bottom, pColor1, pColor2, pBinding);
  if (pR == 270) hGradientVertical(pHDC, pDevice, pX, pY, right, bottom, pColor2, pColor1, pBinding);

  const double w = pW + 1.0 < 1 ? 1 : pW + 1.0;
  const double h = pH + 1.0 < 1 ? 1 : pH + 1.0;

  const ObjectRef device = pDevice.toObject();
  GradientDeviceSettings settings(device);
  settings.save("FillStyle");
  settings.save("FillColor");
  settings.save("DrawStyle");
  settings.save("ScaleMode");
  dispatch::let(device, "ScaleMode", Variant(kGradientScalePixels));

  const double cx = numtext::roundHalfEven(pX + w / 2);
  const double cy = numtext::roundHalfEven(pY + h / 2);
  const double a = pR * kGradientPi / 180;
  const double d = std::sqrt(w * w + h * h);
  const double x = (h / 2) / (d / 2);
  const double l = std::atan(x / std::sqrt(-x * x + 1));
  const double extent = std::max(std::fabs(d * std::cos(a - l)), std::fabs(d * std::cos(a + l)));
  const double across =
      std::max(std::fabs(d * std::cos(kGradientHalfPi - a - l)), std::fabs(d * std::cos(kGradientHalfPi - a + l)));

  int32_t n = pStripes;
  if (!pStripeMinDist.isNull()) {
    const double minDist = pStripeMinDist.toDouble();
    if (minDist == 0) raise(err::DivisionByZero);
    if (n > extent / minDist) n = gradientRound(extent / minDist);
  }
  if (n < 2) n = 2;

  const double j = extent / n;
  const double dx = std::cos(a) * j;
  const double dy = std::sin(a) * j;
  const double b = a - kGradientHalfPi;
  // The band of stripes reaches the rectangle's edges only up to floating-point error: an edge at
  // 0.5000001 rounds away from the edge pixel and leaves it bare. So the band is one pixel wider
  // on both sides and the end stripes one pixel longer outwards; the clipping keeps every stripe
  // inside the rectangle, so only pixels that belong to the rectangle gain from it.
  const double sb = across / 2 + 1;
  const double la = extent / 2;
  GradientCorner p1{cx + sb * std::cos(b) - la * std::cos(a), cy + sb * std::sin(b) - la * std::sin(a)};
  GradientCorner p2{cx + sb * std::cos(b) + (j - la) * std::cos(a), cy + sb * std::sin(b) + (j - la) * std::sin(a)};
  GradientCorner p3{cx - sb * std::cos(b) - la * std::cos(a), cy - sb * std::sin(b) - la * std::sin(a)};
  GradientCorner p4{cx - sb * std::cos(b) + (j - la) * std::cos(a), cy - sb * std::sin(b) + (j - la) * std::sin(a)};

  dispatch::let(device, "DrawStyle", Variant(kGradientNoOutline));
  dispatch::let(device, "FillStyle", Variant(kGradientSolidFill));
  GradientClip clip;
  clip.left = pX;
  clip.top = pY;
  clip.right = gradientCoordinate(int64_t{pX} + static_cast<int64_t>(w) - 1, pBinding);
  clip.bottom = gradientCoordinate(int64_t{pY} + static_cast<int64_t>(h) - 1, pBinding);
  clip.dc = dispatch::get(device, "hdc").toLong();

  const int32_t r1 = pColor1 & 255, g1 = (pColor1 / 256) & 255, b1 = pColor1 / 65536;
  const int32_t r2 = pColor2 & 255, g2 = (pColor2 / 256) & 255, b2 = pColor2 / 65536;
  auto channel = [&](int32_t first, int32_t second, int32_t i) {
    return first + gradientRound(static_cast<double>(int64_t{i} * (second - first)) / (n - 1));
  };
  // The surface's fill settings are applied to its context only by its own drawing methods, so
  // each stripe selects a solid brush of the stripe colour and an invisible pen itself.
  // The context's own pen comes back however the loop ends.
  struct PenBack {
    gdi::HDC dc;
    gdi::HGDIOBJ pen;
    ~PenBack() { gdi::SelectObject(dc, pen); }
  } penBack{clip.dc, gdi::SelectObject(clip.dc, gdi::GetStockObject(gdi::NULL_PEN))};
  for (int32_t i = 0; i < n; ++i) {
    const auto colour = static_cast<int32_t>(gdi::RGB(channel(r1, r2, i), channel(g1, g2, i), channel(b1, b2, i)));
    const double before = i == 0 ? 1 : 0;
    const double after = i == n - 1 ? 1 : 0;
    auto moved = [&](const GradientCorner& c, double by) {
      return gradientPoint(GradientCorner{c.x + by * std::cos(a), c.y + by * std::sin(a)}, pBinding);
    };
    const gdi::POINT q1 = moved(p1, -before), q2 = moved(p2, after), q3 = moved(p3, -before), q4 = moved(p4, after);
    dispatch::let(device, "FillColor", Variant(colour));
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(static_cast<gdi::COLORREF>(colour));
    const gdi::HGDIOBJ oldBrush = gdi::SelectObject(clip.dc, brush);
    gradientFillTriangle({q1, q2, q3}, clip);
    gradientFillTriangle({q3, q2, q4}, clip);
    gdi::SelectObject(clip.dc, oldBrush);
    gdi::DeleteObject(brush);
    for (GradientCorner* c : {&p1, &p2, &p3, &p4}) {
      c->x += dx;
      c->y += dy;
    }
  }
  settings.restore();
}

}  // namespace zrv::stavik::mdl_DrawGradient
