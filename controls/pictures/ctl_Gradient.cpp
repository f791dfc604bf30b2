/*
 * Fills the control with an angled blend of two colours, handing size, colours, angle and stripe
 * settings to hGradientAngle. The let members store a value, after clamping it where it has
 * limits, and then report it and ask for a redraw through changed. Paint, resize and the queue's
 * two redraw topics lead to a redraw as well, and drawFace does the painting from the stored
 * fields.
 */
#include "controls/pictures/ctl_Gradient.h"

#include <algorithm>
#include <cmath>

#include "classlib/resources/mdl_DrawGradient.h"
#include "controls/Library.h"
#include "controls/chrome/ChromeFrame.h"
#include "controls/foundation/FaceSurface.h"

namespace zrv::kavrin {

namespace {

constexpr int16_t kGradientPixels = 3;
constexpr int32_t kGradientWhite = 0xFFFFFF;

// Values out of range move to the nearest limit instead of being refused: 1 stripe becomes 2 and
// 5000 become 1024, just as a distance of 0 becomes 1.
int32_t limitStripes(int32_t v) { return std::clamp(v, ctl_Gradient::kMinStripes, ctl_Gradient::kMaxStripes); }
int32_t limitDistance(int32_t v) { return std::clamp(v, ctl_Gradient::kMinDistance, ctl_Gradient::kMaxDistance); }

}  // namespace

ZRV_CLASS(ctl_Gradient, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("STRIPEMINDIST", &ctl_Gradient::STRIPEMINDIST, &ctl_Gradient::letSTRIPEMINDIST);
  c.prop("STRIPES", &ctl_Gradient::STRIPES, &ctl_Gradient::letSTRIPES);
  c.prop("COLOR1", &ctl_Gradient::COLOR1, &ctl_Gradient::letCOLOR1);
  c.prop("COLOR2", &ctl_Gradient::COLOR2, &ctl_Gradient::letCOLOR2);
  c.prop("ANGLE", &ctl_Gradient::ANGLE, &ctl_Gradient::letANGLE);
}

ctl_Gradient::ctl_Gradient() : ControlContract("ctl_Gradient") {}

// Called after the field is stored, so the report and the redraw see the new value.
void ctl_Gradient::changed(const char* name) {
  PropertyChanged(name);
  redraw();
}

int32_t ctl_Gradient::STRIPEMINDIST() {
  // The limit is written back into the field, which is why this getter is not const. The let
  // member and the design reader clamp too, so the value normally comes back unchanged.
  minDist_ = limitDistance(minDist_);
  return minDist_;
}
void ctl_Gradient::letSTRIPEMINDIST(int32_t pValue) {
  minDist_ = limitDistance(pValue);
  changed("STRIPEMINDIST");
}
int32_t ctl_Gradient::STRIPES() {
  stripes_ = limitStripes(stripes_);
  return stripes_;
}
void ctl_Gradient::letSTRIPES(int32_t pValue) {
  stripes_ = limitStripes(pValue);
  changed("STRIPES");
}
void ctl_Gradient::letCOLOR1(int32_t pValue) {
  color1_ = pValue;
  changed("COLOR1");
}
void ctl_Gradient::letCOLOR2(int32_t pValue) {
  color2_ = pValue;
  changed("COLOR2");
}
void ctl_Gradient::letANGLE(double pValue) {
  // Taken as it is, with no reduction to one turn: 450 stays 450 for the getter, the stored design
  // and the fill.
  angle_ = pValue;
  changed("ANGLE");
}

void ctl_Gradient::UserControl_Initialize() {
  chromeStep([&] { setScaleMode(kGradientPixels); });
  color1_ = 0;
  color2_ = 0x0000FF;
  angle_ = 0;
  stripes_ = 256;
  minDist_ = 3;
}

// Each value a stored design brings is kept to the member's limits; a value that cannot be read
// leaves the one before.
void ctl_Gradient::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  // Goes straight to the field: a let member would report a change and redraw for each value read.
  chromeStep([&] { color1_ = PropBag.ReadProperty("COLOR1", 0).toLong(); });
  chromeStep([&] { color2_ = PropBag.ReadProperty("COLOR2", kGradientWhite).toLong(); });
  chromeStep([&] { angle_ = PropBag.ReadProperty("ANGLE", 0.0).toDouble(); });
  chromeStep([&] { stripes_ = limitStripes(PropBag.ReadProperty("STRIPES", 256).toLong()); });
  // The key is spelled differently from the property, and the writer below uses the same spelling.
  // Changing one alone would make stored distances come back as the default 3.
  chromeStep([&] { minDist_ = limitDistance(PropBag.ReadProperty("STRIPESMINDIST", 3).toLong()); });
}

void ctl_Gradient::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("COLOR1", color1_);
  PropBag.WriteProperty("COLOR2", color2_);
  PropBag.WriteProperty("ANGLE", angle_);
  PropBag.WriteProperty("STRIPES", stripes_);
  PropBag.WriteProperty("STRIPESMINDIST", minDist_);
}

void ctl_Gradient::drawFace() {
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  chromeStep([&] { s.setScaleMode(kGradientPixels); });
  chromeStep([&] {
    // Rounded to whole pixels, a half going to the even neighbour under the usual rounding mode:
    // 120.5 gives 120 and 121.5 gives 122.
    const auto w = static_cast<int32_t>(std::nearbyint(s.scaleWidth()));
    const auto h = static_cast<int32_t>(std::nearbyint(s.scaleHeight()));
    stavik::mdl_DrawGradient::hGradientAngle(hDC(), Variant(s.device()), 0, 0, w, h, angle_, color1_, color2_,
                                             stripes_, Variant(minDist_),
                                             stavik::mdl_DrawGradient::GradientBinding::Controls);
  });
}

// The contract's redraw keeps the queue's entry in step (one pending entry per control).
Variant ctl_Gradient::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                               const Variant& pData2, const ObjectRef& pDataObjet) {
  // The contract's answer is dropped, so the caller gets Empty for handled and ignored topics
  // alike.
  if (pTopic == "D" || pTopic == "DRAWALL") ControlContract::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
  return Variant();
}

void ctl_Gradient::UserControl_Paint() { redraw(); }
void ctl_Gradient::UserControl_Resize() { redraw(); }

}  // namespace zrv::kavrin
