/*
 * Draws a two-pixel sunken line along the longer side of the control and, depending on the stored
 * version, shrinks the control to fit it. Painting goes through redraw(), and drawFace() measures
 * in pixels, draws, then corrects the size through the extender, which is why the resize comes
 * last.
 */
#include "controls/foundation/ctl_Seperator.h"

#include <cmath>

#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIDraw.h"
#include "controls/Library.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

constexpr int32_t kSepSunkenOuter = 2;  // the edge type of the line
constexpr int16_t kSepPixels = 3;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int32_t sepRoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

ZRV_CLASS(ctl_Seperator, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  declareContractIdentity(c);
  c.id("ctrlType", 0x68030000);
  c.id("CTRLID", 0x68030001);
}

ctl_Seperator::ctl_Seperator() : ControlContract("ctl_Seperator") {}

void ctl_Seperator::UserControl_InitProperties() { version_ = "2.0"; }

void ctl_Seperator::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  // If the read fails, the field keeps its initial "2.0".
  try {
    version_ = PropBag.ReadProperty("Version", std::string("1.0")).toString();
  } catch (const std::exception&) {
  }
}

void ctl_Seperator::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("Version", version_, std::string("2.0"));
}

void ctl_Seperator::UserControl_Paint() { redraw(); }

void ctl_Seperator::drawFace() {
  try {
    setScaleMode(kSepPixels);
    const auto screen = forms::screenObject();
    const int32_t w = sepRoundEven(Width() / screen->TwipsPerPixelX());
    const int32_t h = sepRoundEven(Height() / screen->TwipsPerPixelY());
    // A square control counts as upright.
    const bool across = h < w;
    const auto draw = mdl_GlobalExtern::hAPI()->DRAW();
    if (across) {
      // A height of 30 twips at 15 per pixel is 2 pixels, so mid is 1 and the edge fills rows 0
      // and 1.
      const int32_t mid = sepRoundEven(h / 2.0);
      draw->FRAME(hDC(), -10, mid - 1, w + 10, mid + 1, stavik::ID_APIFrame_Edge, kSepSunkenOuter);
    } else {
      const int32_t mid = sepRoundEven(w / 2.0);
      draw->FRAME(hDC(), mid - 1, -10, mid + 1, h + 10, stavik::ID_APIFrame_Edge, kSepSunkenOuter);
    }
    if (version_ == "1.0" || !me()) return;
    const Ref<forms::Extender> ext = ExtenderObject();
    if (across) {
      const float thick = 2 * screen->TwipsPerPixelY();
      // Sets the height only when it differs, so that a paint following the resize does not resize
      // again.
      if (ext->Height() != thick) ext->setHeight(thick);
    } else {
      const float thick = 2 * screen->TwipsPerPixelX();
      if (ext->Width() != thick) ext->setWidth(thick);
    }
  } catch (const std::exception&) {
  }
}

}  // namespace zrv::kavrin
