/*
 * Draws a one-line text strip that corrects its own docking and height at the start of each
 * drawFace pass, before anything is measured. The amount of memory and RamSensitive then choose
 * between a fade and a plainer face, and the text goes on top. The setters store and redraw
 * without PropertyChanged. Mouse and access key input is passed on as events and changes no state
 * here.
 */
#include "controls/chrome/ctl_StatusBar.h"

#include <cmath>

#include "classlib/resources/mdl_DrawGradient.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIDraw.h"
#include "controls/Library.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

constexpr int32_t kStatusWhite = 0xFFFFFF;
// Colours are stored with blue in the high byte and red in the low one: 87 is 0x57 and 24 is 0x18,
// hence 0x571800.
constexpr int32_t kStatusDarkBlue = 0x571800;   // RGB(0, 24, 87)
constexpr int32_t kStatusBlue = 0xB56A00;       // RGB(0, 106, 181)
constexpr int32_t kSecondLine = 0xD3C5B8;  // RGB(184, 197, 211)
constexpr int32_t kStatusBlack = 0;
constexpr double kHeightWithText = 375;
constexpr double kHeightEmpty = 125;

}  // namespace

ZRV_CLASS(ctl_StatusBar, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  declareContractIdentity(c);
  c.prop("RamSensitive", forms::asMember<ctl_StatusBar>(&ControlContract::RamSensitive),
         &ctl_StatusBar::letRamSensitiveQuiet);
  c.prop("TEXT", &ctl_StatusBar::TEXT, &ctl_StatusBar::letTEXT);
  c.event("DBLCLICK", &ctl_StatusBar::DBLCLICK);
  c.event("Click", forms::asEvent<ctl_StatusBar>(&ControlContract::Clicked));
}

ctl_StatusBar::ctl_StatusBar() : ChromeControl("ctl_StatusBar") {}

void ctl_StatusBar::letTEXT(const std::string& pValue) {
  text_ = pValue;
  redraw();
}

// Registered as the RamSensitive setter in the class table above, so writes by name come through
// here too.
void ctl_StatusBar::letRamSensitiveQuiet(bool pValue) {
  storeRamSensitive(pValue);
  redraw();
}

void ctl_StatusBar::UserControl_Initialize() {
  text_.clear();
  storeRamSensitive(true);
}

void ctl_StatusBar::UserControl_InitProperties() {
  UserControl_Initialize();
  redraw();
}

void ctl_StatusBar::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  // Sets the fallbacks first: a value that fails to convert below leaves an empty text or
  // RamSensitive on.
  UserControl_Initialize();
  // The defaults for a missing key differ from those of a new control: a bag without these keys
  // gives "Noname" and RamSensitive off, a new control has no text and RamSensitive on.
  chromeStep([&] { text_ = PropBag.ReadProperty("Text", "Noname").toString(); });
  chromeStep([&] { storeRamSensitive(PropBag.ReadProperty("RamSensitive", false).toBool()); });
}

void ctl_StatusBar::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("Text", text_);
  PropBag.WriteProperty("RamSensitive", RamSensitive());
}

void ctl_StatusBar::UserControl_Paint() {
  // Set here and not reset; from now on Resize draws too.
  painted_ = true;
  redraw();
}

void ctl_StatusBar::UserControl_Resize() {
  if (painted_) redraw();
}

void ctl_StatusBar::UserControl_Click() { Clicked.raise(); }
void ctl_StatusBar::UserControl_DblClick() { DBLCLICK.raise(); }
void ctl_StatusBar::UserControl_AccessKeyPress(int16_t /*KeyAscii*/) { Clicked.raise(); }

std::vector<std::string> ctl_StatusBar::propertyPages() const { return {"ZRV_Kavrin.pag_Info"}; }

void ctl_StatusBar::drawFace() {
  // Back to the bottom edge on every pass, whatever the form set.
  chromeStep([&] {
    if (!me()) return;
    Ref<forms::Extender> ext = ExtenderObject();
    // Align is written only when it differs, so a strip that is already docked causes no layout
    // work while painting.
    if (ext->Align() != 2) ext->setAlign(2);
  });
  chromeStep([&] {
    // At 15 twips per pixel, a form in pixels gets 375 / 15 = 25 with text and 125 / 15, rounded
    // to 8, without.
    double target = text_.empty() ? kHeightEmpty : kHeightWithText;
    // The heights are twips; a form that measures in pixels gets the same size in its units.
    if (form() != nullptr && form()->ScaleMode() == 3) target = std::round(target / twipsPerPixelY());
    Ref<forms::Extender> ext = ExtenderObject();
    // Compared as float, the type that is written; against the double, a fraction lost in the
    // conversion could look like a change on every pass.
    if (ext->Height() != static_cast<float>(target)) ext->setHeight(static_cast<float>(target));
  });
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  chromeStep([&] { Cls(); });
  // From here to the end of the text all coordinates are pixels; w and h below depend on it.
  chromeStep([&] { s.setScaleMode(3); });
  chromeStep([&] { s.setForeColor(kStatusWhite); });
  chromeStep([&] { s.setBackColor(kStatusDarkBlue); });
  const double w = s.scaleWidth();
  const double h = s.scaleHeight();
  const int32_t memory = mdl_Tools::hMemoryMB();
  // With RamSensitive on, 64 MB gets the fade, 24 MB the frame and the black box, 8 MB the black
  // box alone. With it off, the amount of memory does not matter.
  if (memory >= 32 || !RamSensitive()) {
    chromeStep([&] {
      stavik::mdl_DrawGradient::hGradientTwoBand(hDC(), Variant(self()), 0, 0, static_cast<int32_t>(w) - 1,
                                                 static_cast<int32_t>(h) - 1, kStatusBlue, kStatusDarkBlue);
    });
    // These two lines cover rows 0 and 1 of the fade, so they follow it.
    chromeStep([&] { s.box(0, 0, w, 0, mdl_Colors::hDarken(kStatusDarkBlue, 30), false); });
    chromeStep([&] { s.box(0, 1, w, 1, kSecondLine, false); });
  } else {
    if (memory >= 16)
      chromeStep([&] {
        mdl_GlobalExtern::hAPI()->DRAW()->FRAME(hDC(), -1, 1, static_cast<int32_t>(std::lround(w)),
                                                static_cast<int32_t>(std::lround(h)), 0, 4, 0);
      });
    chromeStep([&] { s.box(-1, 0, w, h, kStatusBlack, false); });
  }
  chromeStep([&] {
    // Starts from the surface's current font and overrides the fields that matter. Tahoma is set
    // last, so it is the font measured and printed with below.
    forms::FontDesc f = s.font();
    f.weight = 700;
    f.italic = false;
    f.name = "Arial";
    f.size = 8;
    f.strikethrough = false;
    f.underline = false;
    s.setFont(f);
    f.name = "Tahoma";
    s.setFont(f);
  });
  chromeStep([&] {
    s.setCurrentX(5);
    // An empty text is measured as "X" to get a normal line height. Halves round to the even
    // number in the default rounding mode: a height of 25 and a text of 12 give 6.5, which becomes
    // 6.
    s.setCurrentY(std::nearbyint((h - s.textHeight(text_.empty() ? std::string_view("X") : text_)) / 2));
  });
  chromeStep([&] { s.print(text_, true); });
  // Back to twips only after printing, because the print position was set in pixels.
  chromeStep([&] { s.setScaleMode(1); });
}

}  // namespace zrv::kavrin
