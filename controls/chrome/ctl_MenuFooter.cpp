/*
 * Docks the strip, then measures and paints it, in that order within a single drawFace pass.
 * POSITION can also be called from outside, and positioning_ keeps a placement from starting
 * another one inside itself. The setters, Paint and Resize only store what they are given and ask
 * for a redraw. Defaults live in ReadProperties alone, which a new control runs against an empty
 * bag.
 */
#include "controls/chrome/ctl_MenuFooter.h"

#include <cmath>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/mdl_DrawGradient.h"
#include "controls/Library.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_GlobalExtern.h"

namespace zrv::kavrin {

namespace {

// Indices for hSystemColor; 4, 5 and 22 are the numbers Windows gives its menu, window and 3-D
// light colours.
constexpr int32_t kMenuColor = 4;
constexpr int32_t kWindowColor = 5;
constexpr int32_t k3DLight = 22;
constexpr int32_t kFooterPixels = 12;


}  // namespace

ZRV_CLASS(ctl_MenuFooter, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  declareContractIdentity(c);
  c.prop("FixedHeight", &ctl_MenuFooter::FixedHeight, &ctl_MenuFooter::letFixedHeight);
  c.prop("BorderColor", &ctl_MenuFooter::BorderColor, &ctl_MenuFooter::letBorderColor);
  c.prop("BackColor", &ctl_MenuFooter::BackColorValue, &ctl_MenuFooter::letBackColor);
  c.method("POSITION", &ctl_MenuFooter::POSITION);
}

ctl_MenuFooter::ctl_MenuFooter() : ChromeControl("ctl_MenuFooter") {}

void ctl_MenuFooter::letFixedHeight(bool pValue) {
  fixedHeight_ = pValue;
  PropertyChanged("FixedHeight");
  redraw();
}
void ctl_MenuFooter::letBorderColor(int32_t pValue) {
  borderColor_ = pValue;
  PropertyChanged("BorderColor");
  redraw();
}
void ctl_MenuFooter::letBackColor(int32_t pValue) {
  backColor_ = pValue;
  PropertyChanged("BackColor");
  redraw();
}

void ctl_MenuFooter::POSITION() {
  // If the placement resizes the strip, Resize asks for a redraw and drawFace comes back here; the
  // flag ends that loop at once.
  if (positioning_) return;
  positioning_ = true;
  if (placeInFreeArea(fixedHeight_ ? kFooterPixels : 0, 0)) ++moves_;
  positioning_ = false;
}

void ctl_MenuFooter::UserControl_InitProperties() {
  // With nothing in the bag every read falls back to its default, so new and loaded controls share
  // one set of defaults.
  forms::PropertyBagRef empty = forms::PropertyBagRef::create();
  UserControl_ReadProperties(empty);
}

void ctl_MenuFooter::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  borderColor_ = PropBag.ReadProperty("BorderColor", mdl_GlobalExtern::hSystemColor(kMenuColor)).toLong();
  backColor_ = PropBag.ReadProperty("BackColor", mdl_GlobalExtern::hSystemColor(kWindowColor)).toLong();
  fixedHeight_ = PropBag.ReadProperty("FixedHeight", true).toBool();
}

void ctl_MenuFooter::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("BackColor", backColor_);
  PropBag.WriteProperty("BorderColor", borderColor_);
  PropBag.WriteProperty("FixedHeight", fixedHeight_);
}

void ctl_MenuFooter::UserControl_Paint() { redraw(); }
void ctl_MenuFooter::UserControl_Resize() { UserControl_Paint(); }

void ctl_MenuFooter::drawFace() {
  // Must run before the surface is measured, or the fade would be drawn for the size the strip had
  // before docking.
  chromeStep([&] { POSITION(); });
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  chromeStep([&] { s.setScaleMode(1); });
  const double tpx = twipsPerPixelX();
  const double tpy = twipsPerPixelY();
  chromeStep([&] {
    // The surface measures in twips here while the gradient takes pixels: at 15 twips per pixel a
    // height of 180 gives 12, and the fade runs from row 0 to row 11.
    const auto w = static_cast<int32_t>(std::lround(s.scaleWidth() / tpx));
    const auto h = static_cast<int32_t>(std::lround(s.scaleHeight() / tpy));
    stavik::mdl_DrawGradient::hGradientVertical(hDC(), Variant(self()), 0, 0, w - 1, h - 1, borderColor_, backColor_,
                                                stavik::mdl_DrawGradient::GradientBinding::Controls);
  });
  chromeStep([&] {
    // One pixel up from the bottom edge, 180 - 15 = 165 in the same example. It lies on the last
    // row of the fade, so it has to be drawn after it.
    const double y = s.scaleHeight() - tpy;
    s.line(0, y, s.scaleWidth() - tpx, y, mdl_GlobalExtern::hSystemColor(k3DLight));
  });
}

}  // namespace zrv::kavrin
