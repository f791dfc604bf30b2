/*
 * Paints a horizontal colour band and shifts it a little on each timer tick. The timer calls
 * tick(), which moves offset_ by speed_ and asks for a redraw; drawFace() then corrects the
 * control's height and draws the band from style_ and offset_. Property bags and style files share
 * readBag() and writeBag(), so a stored key has to be handled in both.
 */
#include "controls/buttons/ctl_Fadebar.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "controls/Library.h"
#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/foundation/mdl_Draw.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {
constexpr int16_t kFadePixels = 3;

}  // namespace

ZRV_CLASS(ctl_Fadebar, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("Speed", &ctl_Fadebar::Speed, &ctl_Fadebar::letSpeed);
  c.prop("Animated", &ctl_Fadebar::Animated, &ctl_Fadebar::letAnimated);
  c.prop("Style", &ctl_Fadebar::Style, &ctl_Fadebar::letStyle);
  declareContractIdentity(c);
  c.method("ctrlSaveStyle", &ctl_Fadebar::ctrlSaveStyle, {"pFile"});
  c.method("ctrlLoadStyle", &ctl_Fadebar::ctrlLoadStyle, {"pFile"});
}

// The timer's callback captures this, so the timer must not outlive the control;
// UserControl_Terminate resets it.
ctl_Fadebar::ctl_Fadebar()
    : ControlContract("ctl_Fadebar"), timer_(std::chrono::milliseconds(25), [this] { tick(); }, false) {}

// Needs no redraw: the new speed counts from the next tick.
void ctl_Fadebar::letSpeed(int32_t pValue) {
  speed_ = pValue;
  PropertyChanged("Speed");
}

void ctl_Fadebar::letAnimated(bool pValue) {
  animated_ = pValue;
  PropertyChanged("Animated");
  switchTimer();
}

void ctl_Fadebar::letStyle(int32_t pValue) {
  style_ = pValue;
  PropertyChanged("Style");
  redraw();
}

void ctl_Fadebar::switchTimer() {
  guardedStep([&] { timer_.setEnabled(animated_); });
}

// The remainder keeps its sign, so both directions wrap: with width 200 and speed -4 the offset
// runs 0, -4 ... -196, and -200 % 200 is 0 again.
void ctl_Fadebar::tick() {
  // Kept within one width either way, as the fade drawing wraps it, so that no speed overflows it.
  int64_t next = int64_t{offset_} + speed_;
  int64_t width = 0;
  guardedStep([&] { width = pixelRect().right - pixelRect().left; });
  if (width > 0) next %= width;
  // Matters when the width is 0 or could not be read: the offset then grows unwrapped, and
  // restarts at 0 before the cast could lose bits.
  if (next > INT32_MAX || next < INT32_MIN) next = 0;
  offset_ = static_cast<int32_t>(next);
  redraw();
}

// Each key has its own guard, so a value that cannot be converted leaves its field as it was and
// the others still load. The timer is switched last because it depends on animated_.
void ctl_Fadebar::readBag(forms::PropertyBagRef& bag) {
  guardedStep([&] { style_ = bag.ReadProperty("Style", 4).toLong(); });
  guardedStep([&] { animated_ = bag.ReadProperty("Animated", false).toBool(); });
  guardedStep([&] { speed_ = bag.ReadProperty("Speed", -4).toLong(); });
  switchTimer();
}

// The defaults passed here must equal those in readBag: a value left out because it is the default
// comes back as the reader's default.
void ctl_Fadebar::writeBag(forms::PropertyBagRef& bag) {
  bag.WriteProperty("Style", style_, 4);
  bag.WriteProperty("Animated", animated_, false);
  bag.WriteProperty("Speed", speed_, -4);
}

void ctl_Fadebar::ctrlSaveStyle(const std::string& pFile) {
  saveControlStyle(pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); });
}

void ctl_Fadebar::ctrlLoadStyle(const std::string& pFile) {
  loadControlStyle(
      pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); },
      [this](forms::PropertyBagRef& bag) { readBag(bag); });
  redraw();
  PropertyChanged("Style");
}

void ctl_Fadebar::UserControl_Initialize() {
  guardedStep([&] { setScaleMode(kFadePixels); });
}
void ctl_Fadebar::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) { readBag(PropBag); }
void ctl_Fadebar::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }
void ctl_Fadebar::UserControl_Paint() { redraw(); }
void ctl_Fadebar::UserControl_Terminate() { timer_.reset(); }

std::vector<std::string> ctl_Fadebar::propertyPages() const {
  return {"ZRV_Kavrin.pag_Fadebar", "ZRV_Kavrin.pag_Styles", "ZRV_Kavrin.pag_Info"};
}

void ctl_Fadebar::drawFace() {
  if (style_ < 0 || style_ >= frm_ResourceControls::kFadeCount) return;  // no band: nothing drawn
  guardedStep([&] {
    const double tppy = forms::screenObject()->TwipsPerPixelY();
    const double wanted = frm_ResourceControls::kFadeHeight * tppy;
    Ref<forms::Extender> e = ExtenderObject();
    // The half-twip tolerance absorbs float rounding, so a height that already fits is not written
    // again at every paint.
    if (std::fabs(e->Height() - wanted) >= 0.5) e->setHeight(static_cast<float>(wanted));
  });
  guardedStep([&] {
    ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
    mdl_Draw::hDrawFade(s, style_, offset_);
  });
}

}  // namespace zrv::kavrin
