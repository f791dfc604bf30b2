/*
 * Draws a slider and turns mouse input into its value. drawFace works out the track, the thumb and
 * the pixels per unit from the range and the step sizes; the mouse handlers use what the last
 * paint left to turn pixels back into values, so a paint has to come before the first press.
 * Values set by property or mouse pass through letValueCur, which limits them and repaints on a
 * change. hot_ links the handlers, the painting and the shared event queue, whose MOUSEOVER
 * callback notices that the pointer has left the window.
 */
#include "controls/buttons/ctl_Slider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/Library.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/forms/Form.h"
#include "platform/window/User.h"

namespace zrv::kavrin {

namespace {

constexpr int16_t kSliderTwips = 1;
constexpr int16_t kSliderCustomPointer = 99;
constexpr const char* kSliderHandCursor = "cur\\Hand up.ico";

// 15 stays in force if the screen can't be asked: 1440 twips to the inch at 96 pixels to the inch.
double sliderTwipsX() {
  double t = 15;
  guardedStep([&] { t = forms::screenObject()->TwipsPerPixelX(); });
  return t;
}
double sliderTwipsY() {
  double t = 15;
  guardedStep([&] { t = forms::screenObject()->TwipsPerPixelY(); });
  return t;
}
// The nearest sliderWhole number, halves to even; what is not finite stays as it is.
double sliderWhole(double v) { return std::isfinite(v) ? std::nearbyint(v) : v; }

}  // namespace

ZRV_CLASS(ctl_Slider, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("TicksDraw", &ctl_Slider::TicksDraw, &ctl_Slider::letTicksDraw);
  c.prop("TicksInterval", &ctl_Slider::TicksInterval, &ctl_Slider::letTicksInterval);
  c.prop("BorderWidth", &ctl_Slider::BorderWidth, &ctl_Slider::letBorderWidth);
  c.prop("ChangeSmall", &ctl_Slider::ChangeSmall, &ctl_Slider::letChangeSmall);
  c.prop("ChangeLarge", &ctl_Slider::ChangeLarge, &ctl_Slider::letChangeLarge);
  c.prop("ValueMin", &ctl_Slider::ValueMin, &ctl_Slider::letValueMin);
  c.prop("ValueMax", &ctl_Slider::ValueMax, &ctl_Slider::letValueMax);
  c.prop("ValueCur", &ctl_Slider::ValueCur, &ctl_Slider::letValueCur);
  c.get("ctrlType", forms::asMember<ctl_Slider>(&ControlContract::ctrlType));
  c.prop("ValueInt", &ctl_Slider::ValueInt, &ctl_Slider::letValueInt);
  c.prop("RamSensitive", &ctl_Slider::BarRamSensitive, &ctl_Slider::letBarRamSensitive);
  c.prop("ValueFill", &ctl_Slider::ValueFill, &ctl_Slider::letValueFill);
  c.prop("ValueColor", &ctl_Slider::ValueColor, &ctl_Slider::letValueColor);
  c.prop("ValueColor2", &ctl_Slider::ValueColor2, &ctl_Slider::letValueColor2);
  c.prop("PictureBack", &ctl_Slider::PictureBack, &ctl_Slider::letPictureBack);
  c.prop("BackColor", &ctl_Slider::BackColorValue, &ctl_Slider::letBackColor);
  c.prop("BorderOuter", &ctl_Slider::BorderOuter, &ctl_Slider::letBorderOuter);
  c.prop("BORDERSTYLE", &ctl_Slider::BORDERSTYLE, &ctl_Slider::letBORDERSTYLE);
  c.prop("BorderShadow", &ctl_Slider::BorderShadow, &ctl_Slider::letBorderShadow);
  c.prop("BorderColor", &ctl_Slider::BorderColor, &ctl_Slider::letBorderColor);
  c.prop("BorderColor2", &ctl_Slider::BorderColor2, &ctl_Slider::letBorderColor2);
  c.prop("BorderFill", &ctl_Slider::BorderFill, &ctl_Slider::letBorderFill);
  c.method("REFRESH", &ctl_Slider::REFRESH);
  c.prop("Max", &ctl_Slider::ValueMax, &ctl_Slider::letValueMax);
  c.prop("Min", &ctl_Slider::ValueMin, &ctl_Slider::letValueMin);
  c.prop("Value", &ctl_Slider::ValueCur, &ctl_Slider::letValueCur);
  c.event("Scroll", &ctl_Slider::Scroll, {"pCurrentValue"});
  c.event("Change", &ctl_Slider::Change, {"pCurrentValue"});
  c.event("Click", &ctl_Slider::Click);
}

ctl_Slider::ctl_Slider() : BarControl("ctl_Slider") { initialise(); }

// ---- properties -------------------------------------------------------------------------------

void ctl_Slider::letTicksDraw(bool pValue) {
  ticksDraw_ = pValue;
  changed("TicksDraw");
}
void ctl_Slider::letTicksInterval(double pValue) {
  ticksInterval_ = pValue;
  changed("TicksInterval");
}
void ctl_Slider::letChangeSmall(double pValue) {
  changeSmall_ = pValue;
  changed("ChangeSmall");
}
void ctl_Slider::letChangeLarge(double pValue) {
  changeLarge_ = pValue;
  changed("ChangeLarge");
}

void ctl_Slider::letValueCur(double pValue) {
  double v = pValue;
  if (valueInt_) v = std::trunc(v);
  // Written as a negation so that NaN also lands on the minimum. The upper limit comes second and
  // wins in a reversed range: with 10 to 0, a value of 5 goes to 10 and then to 0.
  if (!(v >= valueMin_)) v = valueMin_;
  if (v > valueMax_) v = valueMax_;
  // v is still NaN here if valueMin_ is NaN. NaN never equals itself, so without the second test
  // every such assignment would report a change and repaint.
  if (v == valueCur_ || (std::isnan(v) && std::isnan(valueCur_))) return;
  valueCur_ = v;
  PropertyChanged("ValueCur");
  thumbRedraw();
}

void ctl_Slider::letValueInt(bool pValue) {
  valueInt_ = pValue;
  PropertyChanged("ValueInt");
  letValueCur(std::trunc(valueCur_));
}

void ctl_Slider::initialise() {
  initialValues();
  changeSmall_ = 1;
  changeLarge_ = 10;
  valueInt_ = true;
  ticksInterval_ = 10;
  ticksDraw_ = true;
  borderOuter_ = true;
  hot_ = false;
  guardedStep([&] {
    if (mdl_Tools::hMemoryMB() < 128) return;
    setMouseIcon(mdl_GlobalExtern::hResource()->ITEM(kSliderHandCursor, 0, true, true).toObject());
  });
}

// ---- the design ---------------------------------------------------------------------------------

void ctl_Slider::readBag(forms::PropertyBagRef& bag) {
  initialise();
  const int32_t surfaceBack = surfaceBackColor();
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    // One guard for each key: a value that fails to convert leaves its field at the default set by
    // initialise(), and the next keys are still read.
    guardedStep([&] { take(bag.ReadProperty(key, def)); });
  };
  read("TicksDraw", true, [&](const Variant& v) { ticksDraw_ = v.toBool(); });
  read("TicksInterval", 10.0, [&](const Variant& v) { ticksInterval_ = v.toDouble(); });
  read("ValueInt", true, [&](const Variant& v) { valueInt_ = v.toBool(); });
  read("BorderWidth", 5, [&](const Variant& v) { borderWidth_ = v.toLong(); });
  read("ChangeSmall", 1.0, [&](const Variant& v) { changeSmall_ = v.toDouble(); });
  read("ChangeLarge", 10.0, [&](const Variant& v) { changeLarge_ = v.toDouble(); });
  readBarKeys(bag, surfaceBack);
}

void ctl_Slider::writeBag(forms::PropertyBagRef& bag) {
  // The keys must match those in readBag, or a saved setting comes back as its default.
  bag.WriteProperty("TicksDraw", ticksDraw_);
  bag.WriteProperty("TicksInterval", ticksInterval_);
  bag.WriteProperty("ValueInt", valueInt_);
  bag.WriteProperty("BorderWidth", borderWidth_);
  bag.WriteProperty("ChangeSmall", changeSmall_);
  bag.WriteProperty("ChangeLarge", changeLarge_);
  writeBarKeys(bag);
}

void ctl_Slider::UserControl_Initialize() {
  guardedStep([&] { setScaleMode(kSliderTwips); });
  guardedStep([&] { letAutoRedraw(true); });
  initialise();
}
void ctl_Slider::UserControl_InitProperties() {
  initialise();
  fullRedraw();
}
void ctl_Slider::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  readBag(PropBag);
  fullRedraw();
}
void ctl_Slider::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }

// ---- painting ---------------------------------------------------------------------------------

void ctl_Slider::thumbRedraw() {
  // While this is set, drawFace skips the full-height tick lines and keeps the recorded ticks. It
  // is cleared afterwards so that the next ordinary paint is a full one.
  thumbOnly_ = true;
  redraw();
  thumbOnly_ = false;
}

void ctl_Slider::drawFace() {
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  const bool full = !thumbOnly_;
  paintFrame(s, full, full);
  if (valueInt_) valueCur_ = std::trunc(valueCur_);
  clampValue();
  if (!borderOuter_) {
    value_.Left += 2;
    value_.Top += 2;
    value_.Width -= 4;
    value_.Height -= 4;
  }
  // value_ is the track up to here and is overwritten with the thumb further down, so the track is
  // copied now.
  const int32_t L = value_.Left, T = value_.Top, W = value_.Width, H = value_.Height;
  // The substitutes are stored: a range of 0 to 50 gives steps of 5 and 0.5, and they stay so if
  // the range changes later.
  if (changeLarge_ == 0) changeLarge_ = (valueMax_ - valueMin_) / 10;
  if (changeSmall_ == 0) changeSmall_ = (valueMax_ - valueMin_) / 100;
  trackLeft_ = L;
  trackRight_ = L + W - 1;
  const double range = valueMax_ - valueMin_;
  double t = W * changeLarge_ / range;
  // At least 10 pixels, and no wider than the track: an empty, reversed or non-numeric range (or
  // a huge ChangeLarge) gives a thumb that can still be drawn.
  if (!(t >= 10) || !std::isfinite(t)) t = 10;
  if (t > std::max(W, 10)) t = std::max(W, 10);
  // The thumb's left edge travels W - t, not W. With W = 200, a range of 100 and ChangeLarge 10, t
  // is 20, this is 1.8, and the value 50 puts the edge 90 pixels in. An empty range makes it
  // infinite or NaN, so the mouse handlers check what they get after dividing.
  pixelsPerUnit_ = (W - t) / range;
  double o = (W - t) * (valueCur_ - valueMin_) / range;
  if (!std::isfinite(o)) o = 0;
  if (full) {
    tickValues_.clear();
    tickColumns_.clear();
  }
  if (ticksDraw_ && ticksInterval_ > 0) guardedStep([&] { drawTicks(s, L, T, W, H, t, range); });

  thumb_.left = mdl_Colors::detail::roundEven(L + o);
  thumb_.width = mdl_Colors::detail::roundEven(t);
  thumb_.height = H - 1;
  thumb_.top = T;
  value_.Left = thumb_.left;
  value_.Top = thumb_.top;
  value_.Width = thumb_.width;
  value_.Height = thumb_.height;
  value_.Style.BorderColor = valueColor_;
  value_.Style.BorderColor2 = valueColor2_;
  value_.Style.BorderFill = valueFill_;
  valueDrawn_ = true;
  guardedStep([&] { mdl_DrawButton::hDrawFace(hDC(), s, value_, hot_, false, false, links_); });
  if (ticksDraw_) {
    guardedStep([&] {
      const double tx = sliderTwipsX(), ty = sliderTwipsY();
      const double g = tx * std::trunc(thumb_.left + thumb_.width / 2.0);
      s.line(g, T * ty, g, (T + thumb_.height - 1) * ty, value_.Style.DarkColor1);
      s.line(g + tx, T * ty, g + tx, (T + thumb_.height - 1) * ty, value_.Style.LightColor1);
    });
  }
}

void ctl_Slider::drawTicks(FaceSurface& s, int32_t L, int32_t T, int32_t W, int32_t H, double t, double range) {
  const double tx = sliderTwipsX(), ty = sliderTwipsY();
  double sh = 0;
  guardedStep([&] { sh = s.scaleHeight(); });
  const double span = W - t;
  // A tick sits where the middle of the thumb would be at that value, hence the half width. With
  // the numbers above and L = 0, the value 10 lands at 18 + 10 = 28.
  auto centreOf = [&](double r) { return L + span * (r - valueMin_) / range + t / 2; };
  double r = valueMin_;
  // NaN differs from every number, so the first tick is drawn whatever its column.
  double lastColumn = std::numeric_limits<double>::quiet_NaN();
  // Every turn either reaches a new pixel column or ends at ValueMax, so the loop is bounded by
  // the track's width whatever the interval.
  for (int guard = 0; guard <= W + 2; ++guard) {
    const double centre = centreOf(r);
    if (!std::isfinite(centre)) break;
    const double column = std::trunc(centre);
    const bool last = !(r < valueMax_);
    if (column != lastColumn || last) {
      const double x = tx * column - tx;
      if (!thumbOnly_) {
        s.line(x, 0, x, sh - 2 * ty, borderColor2_);
        s.line(x + tx, 0, x + tx, sh - 2 * ty, borderColor_);
        tickValues_.push_back(r);
        tickColumns_.push_back(static_cast<int32_t>(column) - 1);
      }
      s.line(x, T * ty, x, (T + H) * ty, frame_.Style.DarkColor2);
      s.line(x + tx, T * ty, x + tx, (T + H) * ty, frame_.Style.LightColor2);
      lastColumn = column;
    }
    if (last) break;
    double next = r + ticksInterval_;
    // Values that would land in the same column are passed over to the first one beyond it.
    if (span > 0) {
      // The value at which the next pixel column begins. For a range of 0 to 100, span 180 and
      // interval 0.1, the first one is 1 / 180 * 100 = 0.556. Rounding up to a multiple of the
      // interval gives 0.6, so the five values before it are skipped.
      const double beyond = valueMin_ + (column + 1 - L - t / 2) / span * range;
      if (beyond > next) next = valueMin_ + std::ceil((beyond - valueMin_) / ticksInterval_) * ticksInterval_;
    } else {
      next = valueMax_;
    }
    if (!(next > r)) next = valueMax_;  // r stopped growing
    // Pulling an overshoot back gives the end its own tick: 0 to 25 by 10 draws 0, 10, 20 and 25.
    if (next > valueMax_) next = valueMax_;
    r = next;
  }
}

// ---- the mouse --------------------------------------------------------------------------------

void ctl_Slider::postHover() {
  guardedStep([&] {
    Ref<stavik::tmp_Callback> me(self(), static_cast<stavik::tmp_Callback*>(this));
    mdl_GlobalExtern::hSharedEvents()->add(me, nullptr, "MOUSEOVER");
  });
}

void ctl_Slider::changeAndClick() {
  // The event passes its argument by reference; the copy keeps a handler from writing into
  // valueCur_.
  double v = valueCur_;
  Change.raise(v);
  Click.raise();
}

void ctl_Slider::UserControl_MouseDown(int16_t /*Button*/, int16_t /*Shift*/, float X, float /*Y*/) {
  const double x = X / sliderTwipsX();
  // hot_ says the pointer is already on the thumb, so the press moves nothing and just notes where
  // a drag starts.
  if (hot_) {
    anchorX_ = sliderWhole(x);
    anchorValue_ = sliderWhole(valueCur_);
    return;
  }
  double p = sliderWhole(x - thumb_.width / 2.0);
  // std::clamp needs its bounds in order, and a track of zero width has trackRight_ one below
  // trackLeft_.
  p = std::clamp(p, static_cast<double>(trackLeft_), static_cast<double>(std::max(trackLeft_, trackRight_)));
  double v = (p - trackLeft_) / pixelsPerUnit_ + valueMin_;
  if (!std::isfinite(v)) v = valueMin_;  // an empty or degenerate track has no place to jump to
  letValueCur(sliderWhole(v));
  // Taken after the jump, so a drag goes on from the new place and a release without a move finds
  // a whole value unchanged and raises nothing more.
  anchorX_ = sliderWhole(x);
  anchorValue_ = sliderWhole(valueCur_);
  hot_ = true;
  // letValueCur paints nothing for an unchanged value, and otherwise painted before hot_ was set,
  // so the hot look needs its own paint.
  thumbRedraw();
  postHover();
  guardedStep([&] { setMousePointer(kSliderCustomPointer); });
  changeAndClick();
}

void ctl_Slider::UserControl_MouseMove(int16_t Button, int16_t /*Shift*/, float X, float Y) {
  const double x = X / sliderTwipsX();
  if (hot_ && Button != 0) {
    // Measured from the press, not from the last move, so rounding doesn't add up. At 1.8 pixels
    // per unit, 20 pixels are 11.1 units: 50 becomes 61 with ValueInt on.
    const double d = sliderWhole(x - anchorX_);
    double v = d / pixelsPerUnit_ + anchorValue_;
    // 0 / 0 arises when there is neither movement nor travel. An infinite v is left to the limits
    // in letValueCur.
    if (std::isnan(v)) v = anchorValue_;
    letValueCur(v);
    double cur = valueCur_;
    Scroll.raise(cur);
    return;
  }
  const double y = Y / sliderTwipsY();
  const bool over = thumb_.left <= x && x < thumb_.left + thumb_.width && thumb_.top <= y &&
                    y < thumb_.top + thumb_.height;
  if (over && !hot_) {
    hot_ = true;
    thumbRedraw();
    postHover();
    guardedStep([&] { setMousePointer(kSliderCustomPointer); });
  } else if (!over && hot_) {
    guardedStep([&] { setMousePointer(0); });
    hot_ = false;
    thumbRedraw();
  }
}

void ctl_Slider::UserControl_MouseUp(int16_t /*Button*/, int16_t /*Shift*/, float /*X*/, float /*Y*/) {
  if (anchorValue_ != valueCur_) changeAndClick();
}

Variant ctl_Slider::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                             const Variant& pData2, const ObjectRef& pDataObjet) {
  if (pTopic == "MOUSEOVER") {
    leaveTest();
    return Variant(false);
  }
  return ControlContract::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
}

void ctl_Slider::leaveTest() {
  // WindowFromPoint returns null when no window lies under the point, which would otherwise count
  // as a match for a control that has no window.
  if (window() == 0) return;
  user::POINT p{};
  user::GetCursorPos(&p);
  if (user::WindowFromPoint(p) == window()) {
    // Asks for another poll while the pointer is inside the control. MouseMove handles leaving the
    // thumb within the window, but it can't be relied on once the pointer is outside.
    mdl_GlobalExtern::hSharedEvents()->REPEAT = true;
    return;
  }
  guardedStep([&] { setMousePointer(0); });
  hot_ = false;
  thumbRedraw();
}

}  // namespace zrv::kavrin
