/*
 * Draws a progress bar from three nested faces and keeps its settings, with the parts other bar
 * controls can share held in BarControl. The setters store their value unchecked and ask for a
 * redraw, so ranges and sizes are worked out at paint time and not when a property is set. A paint
 * runs through shared records: the frame's geometry and style are rebuilt, copied to the value
 * face, and that copy is then narrowed to the value's share. Most steps run under their own guard,
 * so one that fails leaves its fallback and the rest goes on.
 */
#include "controls/buttons/ctl_Percent.h"

#include <algorithm>
#include <utility>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "controls/Library.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

// The scale mode for twips. Surface sizes therefore arrive in twips, while the face rectangles are
// in pixels, so paintFrame divides by the twips per pixel.
constexpr int16_t kPercentTwips = 1;


}  // namespace

// "BackColor" is bound to the bar's own stored colour, not to the surface's Control::BackColor
// that surfaceBackColor reads. "ctrlType" has a getter only.
ZRV_CLASS(ctl_Percent, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("ValueMin", &ctl_Percent::ValueMin, &ctl_Percent::letValueMin);
  c.prop("ValueMax", &ctl_Percent::ValueMax, &ctl_Percent::letValueMax);
  c.prop("ValueCur", &ctl_Percent::ValueCur, &ctl_Percent::letValueCur);
  c.get("ctrlType", forms::asMember<ctl_Percent>(&ControlContract::ctrlType));
  c.prop("RamSensitive", &ctl_Percent::BarRamSensitive, &ctl_Percent::letBarRamSensitive);
  c.prop("ValueColor", &ctl_Percent::ValueColor, &ctl_Percent::letValueColor);
  c.prop("PictureBack", &ctl_Percent::PictureBack, &ctl_Percent::letPictureBack);
  c.prop("BackColor", &ctl_Percent::BackColorValue, &ctl_Percent::letBackColor);
  c.prop("BorderOuter", &ctl_Percent::BorderOuter, &ctl_Percent::letBorderOuter);
  c.prop("BORDERSTYLE", &ctl_Percent::BORDERSTYLE, &ctl_Percent::letBORDERSTYLE);
  c.prop("BorderShadow", &ctl_Percent::BorderShadow, &ctl_Percent::letBorderShadow);
  c.prop("BorderColor", &ctl_Percent::BorderColor, &ctl_Percent::letBorderColor);
  c.method("REFRESH", &ctl_Percent::REFRESH);
  c.prop("ValueFill", &ctl_Percent::ValueFill, &ctl_Percent::letValueFill);
  c.prop("ValueColor2", &ctl_Percent::ValueColor2, &ctl_Percent::letValueColor2);
  c.prop("BorderColor2", &ctl_Percent::BorderColor2, &ctl_Percent::letBorderColor2);
  c.prop("BorderFill", &ctl_Percent::BorderFill, &ctl_Percent::letBorderFill);
  c.prop("BorderWidth", &ctl_Percent::BorderWidth, &ctl_Percent::letBorderWidth);
}

// ---- the shared bar ---------------------------------------------------------------------------

void BarControl::changed(const char* name) {
  // The setter must have stored its field before calling this, since the redraw reads the fields
  // and not an argument.
  PropertyChanged(name);
  fullRedraw();
}

void BarControl::letValueMin(double pValue) {
  valueMin_ = pValue;
  fullRedraw();
}
// Set the range before the value: a paint in between clamps for good. With 0 to 100, ValueCur 500
// followed by ValueMax 1000 leaves 100 if a paint ran before the new maximum.
void BarControl::letValueMax(double pValue) {
  valueMax_ = pValue;
  fullRedraw();
}
void BarControl::letBarRamSensitive(bool pValue) {
  ramSensitive_ = pValue;
  fullRedraw();
}
void BarControl::letValueColor(int32_t pValue) {
  valueColor_ = pValue;
  changed("ValueColor");
}
void BarControl::letValueColor2(int32_t pValue) {
  valueColor2_ = pValue;
  changed("ValueColor2");
}
void BarControl::letValueFill(int32_t pValue) {
  valueFill_ = pValue;
  changed("ValueFill");
}
void BarControl::letPictureBack(const std::string& pValue) {
  pictureBack_ = pValue;
  changed("PictureBack");
}
void BarControl::letBackColor(int32_t pValue) {
  backColor_ = pValue;
  changed("BackColor");
}
void BarControl::letBorderOuter(bool pValue) {
  borderOuter_ = pValue;
  changed("BorderOuter");
}
void BarControl::letBORDERSTYLE(int32_t pValue) {
  borderStyle_ = pValue;
  // Reported in the spelling of the stored key, which differs from the member's BORDERSTYLE.
  changed("BorderStyle");
}
void BarControl::letBorderShadow(bool pValue) {
  borderShadow_ = pValue;
  changed("BorderShadow");
}
void BarControl::letBorderColor(int32_t pValue) {
  borderColor_ = pValue;
  changed("BorderColor");
}
void BarControl::letBorderColor2(int32_t pValue) {
  borderColor2_ = pValue;
  changed("BorderColor2");
}
void BarControl::letBorderFill(int32_t pValue) {
  borderFill_ = pValue;
  changed("BorderFill");
}
void BarControl::letBorderWidth(int32_t pValue) {
  borderWidth_ = pValue;
  PropertyChanged("BorderWidth");
  // Goes through the virtual resize handler because the width moves the frame. Here that only
  // redraws, but a derived bar that overrides it gets to lay itself out again.
  UserControl_Resize();
}

// Also runs at the start of readBag, so these values are what a key keeps when reading it raises.
// The system colours are fetched under guards: a failed lookup leaves the field as it was.
void BarControl::initialValues() {
  valueMin_ = 0;
  valueMax_ = 100;
  valueCur_ = 50;
  ramSensitive_ = true;
  valueColor_ = mdl_Draw::hColorBlue();
  valueColor2_ = mdl_Draw::hColorDarkBlue();
  valueFill_ = 5;
  pictureBack_.clear();
  guardedStep([&] { backColor_ = mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_WindowBackground); });
  borderOuter_ = true;
  borderStyle_ = 80;
  borderShadow_ = true;
  guardedStep([&] { borderColor_ = mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_ButtonHilight); });
  guardedStep([&] { borderColor2_ = mdl_GlobalExtern::hSystemColor(stavik::ID_SysColor_ButtonShadow); });
  borderFill_ = 5;
  borderWidth_ = 5;
  links_.assign(1, LinkArea{});
}

void BarControl::paintFrame(FaceSurface& s, bool pFill, bool pOuter) {
  // 15 twips per pixel is the 96 dpi value, kept when the screen object cannot be read. Sizes that
  // cannot be read stay 0, which makes the frame too small for any value face at the usual border
  // widths.
  double sw = 0, sh = 0, tx = 15, ty = 15;
  guardedStep([&] { s.setScaleMode(kPercentTwips); });
  guardedStep([&] {
    sw = s.scaleWidth();
    sh = s.scaleHeight();
  });
  guardedStep([&] {
    tx = forms::screenObject()->TwipsPerPixelX();
    ty = forms::screenObject()->TwipsPerPixelY();
  });
  if (pFill) guardedStep([&] { s.box(0, 0, sw - 1, sh - 1, backColor_, true); });
  const int32_t hdc = [&] {
    int32_t h = 0;
    guardedStep([&] { h = hDC(); });
    return h;
  }();
  // Sets what the outer face and the frame have in common; the value face gets it through the copy
  // of the frame. The font is created on the first paint and reused afterwards.
  auto common = [&](FaceStyle& st) {
    st.MouseHand = false;
    st.BorderFocus = false;
    st.BorderStatic = false;
    st.DropButton = false;
    st.DropSeperate = false;
    st.BorderFillAngle = 0;
    st.BorderStyle = borderStyle_;
    st.BorderFill = borderFill_;
    st.BorderColor = borderColor_;
    st.BorderColor2 = borderColor2_;
    st.BorderShadow = borderShadow_;
    st.Enabled = true;
    st.RamSensitive = ramSensitive_;
    if (!font_) font_ = make<draw::StdFont>();
    st.TextFont = font_;
  };
  if (borderOuter_) {
    outer_.RectSet = false;
    common(outer_.Style);
    outer_.Style.BackColor = backColor_;
    outer_.Style.BackStyle = 0;
    outer_.Style.FillColorsAsGiven = false;
    if (pOuter) guardedStep([&] { mdl_DrawButton::hDrawFace(hdc, s, outer_, false, false, false, links_); });
    // The frame is inset by BorderWidth pixels on each side. A surface 3000 twips wide at 15 per
    // pixel with a border of 5 gives 2999 / 15 - 10 = 189.93, so 190 pixels starting at 5.
    frame_.Left = frame_.Top = borderWidth_;
    frame_.Width = mdl_Colors::detail::roundEven((sw - 1) / tx - 2.0 * borderWidth_);
    frame_.Height = mdl_Colors::detail::roundEven((sh - 1) / ty - 2.0 * borderWidth_);
  } else {
    // Without an outer face the frame takes the whole surface and BorderWidth has no effect.
    frame_.Left = frame_.Top = 0;
    frame_.Width = mdl_Colors::detail::roundEven((sw - 1) / tx);
    frame_.Height = mdl_Colors::detail::roundEven((sh - 1) / ty);
  }
  frame_.RectSet = true;
  common(frame_.Style);
  frame_.Style.BackColor = borderColor_;
  frame_.Style.BackStyle = 1;
  frame_.Style.FillColorsAsGiven = true;
  guardedStep([&] { mdl_DrawButton::hDrawFace(hdc, s, frame_, false, true, false, links_); });
  // A fresh copy for each paint, taken after the frame is complete. drawValueFace changes this
  // record in place, so without the copy its inset and narrowing would add up from paint to paint.
  value_ = frame_;
}

int32_t BarControl::surfaceBackColor() {
  // The high bit marks a system colour and the low byte is its index. The literal is unsigned
  // because it does not fit a positive int32_t, hence the cast.
  int32_t surfaceBack = static_cast<int32_t>(0x8000000Fu);
  guardedStep([&] { surfaceBack = Control::BackColor(); });
  return surfaceBack;
}

// The order matters: each second colour takes the first one as its default, so "ValueColor" and
// "BorderColor" must be read before "vValueColor2" and "vBorderColor2". A missing key gives the
// default written here, while a read or conversion that raises leaves the field untouched.
void BarControl::readBarKeys(forms::PropertyBagRef& bag, int32_t surfaceBack) {
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    guardedStep([&] { take(bag.ReadProperty(key, def)); });
  };
  read("BorderColor", surfaceBack, [&](const Variant& v) { borderColor_ = v.toLong(); });
  read("PictureBack", std::string(), [&](const Variant& v) { pictureBack_ = v.toString(); });
  read("RamSensitive", false, [&](const Variant& v) { ramSensitive_ = v.toBool(); });
  read("BackColor", surfaceBack, [&](const Variant& v) { backColor_ = v.toLong(); });
  read("BorderStyle", 60, [&](const Variant& v) { borderStyle_ = v.toLong(); });
  read("BorderShadow", true, [&](const Variant& v) { borderShadow_ = v.toBool(); });
  read("ValueMin", 0.0, [&](const Variant& v) { valueMin_ = v.toDouble(); });
  read("ValueMax", 100.0, [&](const Variant& v) { valueMax_ = v.toDouble(); });
  read("ValueCur", 50.0, [&](const Variant& v) { valueCur_ = v.toDouble(); });
  read("BorderOuter", true, [&](const Variant& v) { borderOuter_ = v.toBool(); });
  read("ValueColor", mdl_Draw::hColorDarkBlue(), [&](const Variant& v) { valueColor_ = v.toLong(); });
  read("vValueColor2", valueColor_, [&](const Variant& v) { valueColor2_ = v.toLong(); });
  read("vValueFill", 0, [&](const Variant& v) { valueFill_ = v.toLong(); });
  read("vBorderColor2", borderColor_, [&](const Variant& v) { borderColor2_ = v.toLong(); });
  read("vBorderFill", 0, [&](const Variant& v) { borderFill_ = v.toLong(); });
}

// Unlike the reads, these writes have no guard: an error from one goes to the caller and the later
// keys are not written. ValueCur is stored as it stands, so already clamped if a paint came first.
void BarControl::writeBarKeys(forms::PropertyBagRef& bag) {
  bag.WriteProperty("BorderColor", borderColor_);
  bag.WriteProperty("PictureBack", pictureBack_);
  bag.WriteProperty("RamSensitive", ramSensitive_);
  bag.WriteProperty("BorderStyle", borderStyle_);
  bag.WriteProperty("BorderShadow", borderShadow_);
  bag.WriteProperty("BackColor", backColor_);
  bag.WriteProperty("ValueMin", valueMin_);
  bag.WriteProperty("ValueMax", valueMax_);
  bag.WriteProperty("ValueCur", valueCur_);
  bag.WriteProperty("BorderOuter", borderOuter_);
  bag.WriteProperty("ValueColor", valueColor_);
  bag.WriteProperty("vValueColor2", valueColor2_);
  bag.WriteProperty("vValueFill", valueFill_);
  bag.WriteProperty("vBorderColor2", borderColor2_);
  bag.WriteProperty("vBorderFill", borderFill_);
}

void BarControl::clampValue() {
  // Written as a negated comparison so that a NaN, for which every comparison is false, also
  // becomes the minimum; a plain "less than" would let it through. The maximum is tested last and
  // so wins if the range is reversed.
  if (!(valueCur_ >= valueMin_)) valueCur_ = valueMin_;
  if (valueCur_ > valueMax_) valueCur_ = valueMax_;
}

void BarControl::drawValueFace(FaceSurface& s) {
  // Cleared first because of the early return below. In that case value_ still holds the frame's
  // rectangle, so valueFace() means something only together with valueDrawn().
  valueDrawn_ = false;
  if (!borderOuter_) {
    value_.Left += 2;
    value_.Top += 2;
    value_.Width -= 4;
    value_.Height -= 4;
  }
  const double width = value_.Width;
  // With a face width of 190 and 25 in a range of 0 to 100 the share is 47.5, which rounds to 48.
  // When minimum and maximum are equal the clamped value makes this 0 / 0, and the negated test
  // below catches the NaN as well as 0.
  const double share = width * (valueCur_ - valueMin_) / (valueMax_ - valueMin_);
  if (!(share > 0)) return;
  // The clamped value keeps the share within the width; only rounding could pass it.
  value_.Width = mdl_Colors::detail::roundEven(std::min(share, std::max(width, 0.0)));
  value_.Style.BorderColor = valueColor_;
  value_.Style.BorderColor2 = valueColor2_;
  value_.Style.BorderFill = valueFill_;
  valueDrawn_ = true;
  guardedStep([&] { mdl_DrawButton::hDrawFace(hDC(), s, value_, false, false, false, links_); });
}

// ---- the percent bar --------------------------------------------------------------------------

ctl_Percent::ctl_Percent() : BarControl("ctl_Percent") { initialValues(); }

void ctl_Percent::letValueCur(double pValue) {
  valueCur_ = pValue;
  fullRedraw();
}

void ctl_Percent::readBag(forms::PropertyBagRef& bag) {
  // Starts from a new bar's values, so nothing of an earlier state survives a key that fails to
  // read.
  initialValues();
  const int32_t surfaceBack = surfaceBackColor();
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    guardedStep([&] { take(bag.ReadProperty(key, def)); });
  };
  read("BorderWidth", 5, [&](const Variant& v) { borderWidth_ = v.toLong(); });
  readBarKeys(bag, surfaceBack);
}

void ctl_Percent::writeBag(forms::PropertyBagRef& bag) {
  bag.WriteProperty("BorderWidth", borderWidth_);
  writeBarKeys(bag);
}

// Draws nothing yet: the handlers for a new bar and for a stored one each redraw once their values
// are in place.
void ctl_Percent::UserControl_Initialize() {
  guardedStep([&] { setScaleMode(kPercentTwips); });
  guardedStep([&] { letAutoRedraw(true); });
  initialValues();
}
void ctl_Percent::UserControl_InitProperties() {
  initialValues();
  fullRedraw();
}
void ctl_Percent::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  readBag(PropBag);
  fullRedraw();
}
void ctl_Percent::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }

std::vector<std::string> ctl_Percent::propertyPages() const {
  return {"ZRV_Kavrin.pag_Percent", "ZRV_Kavrin.pag_Info"};
}

// The order is fixed: paintFrame supplies the record that drawValueFace narrows, and the clamp
// must come before the share is computed, or a value above the maximum would ask for more than the
// frame's width.
void ctl_Percent::drawFace() {
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  paintFrame(s, true, true);
  clampValue();
  drawValueFace(s);
}

}  // namespace zrv::kavrin
