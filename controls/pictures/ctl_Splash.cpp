/*
 * Paints a fixed-size splash picture with a header, a logo and an icon over it, and forwards the
 * control's input as events. Setters store a value, report it by name and, except for the cache
 * switch, ask for a redraw; painting and resizing ask for the same redraw, and drawFace does the
 * work. There the size is corrected first, then the background is drawn, and the other pictures
 * follow so that they lie on top. A design travels through readBag and writeBag, both for the
 * host's property storage and for style files.
 */
#include "controls/pictures/ctl_Splash.h"

#include <cmath>

#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APISystem.h"
#include "controls/Library.h"
#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

constexpr int16_t kSplashPixels = 3;
// The header box is 305 by 113 pixels (395 - 90, 115 - 2). The offsets are added to all four
// edges, so they move it without resizing it.
constexpr int32_t kHeaderLeft = 90, kHeaderTop = 2, kHeaderRight = 395, kHeaderBottom = 115;
constexpr int32_t kIconLeft = 25, kIconTop = 33;
constexpr int32_t kLogoInset = 10;

// A picture value of a bag: an object, or Nothing for an empty or Nothing value; anything else
// does not convert (13) and fails the load.
ObjectRef splashPictureOf(const Variant& v) {
  if (v.isEmpty() || v.isNothing()) return nullptr;
  if (!v.isObject()) raise(err::TypeMismatch);
  return v.toObject();
}

}  // namespace

ZRV_CLASS(ctl_Splash, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("PICTUREICON", &ctl_Splash::PICTUREICON, &ctl_Splash::letPICTUREICON);
  c.prop("PictureFactor", &ctl_Splash::PictureFactor, &ctl_Splash::letPictureFactor);
  c.prop("PictureCache", &ctl_Splash::PictureCache, &ctl_Splash::letPictureCache);
  c.prop("ShowTalvor", &ctl_Splash::ShowTalvor, &ctl_Splash::letShowTalvor);
  c.prop("PictureOffX", &ctl_Splash::PictureOffX, &ctl_Splash::letPictureOffX);
  c.prop("PictureOffY", &ctl_Splash::PictureOffY, &ctl_Splash::letPictureOffY);
  c.prop("PictureAlign", &ctl_Splash::PictureAlign, &ctl_Splash::letPictureAlign);
  c.get("CTRLID", &ctl_Splash::freshCTRLID);
  c.get("ctrlType", forms::asMember<ctl_Splash>(&ControlContract::ctrlType));
  c.propSet("PICTUREICONPIC", &ctl_Splash::PICTUREICONPIC, &ctl_Splash::setPICTUREICONPIC);
  c.prop("PICTUREICONPIC", &ctl_Splash::PICTUREICONPIC, &ctl_Splash::setPICTUREICONPIC);
  c.propSet("PictureHeader", &ctl_Splash::PictureHeader, &ctl_Splash::setPictureHeader);
  c.prop("PictureHeader", &ctl_Splash::PictureHeader, &ctl_Splash::setPictureHeader);
  c.method("ctrlSaveStyle", &ctl_Splash::ctrlSaveStyle, {"pFile"});
  c.method("ctrlLoadStyle", &ctl_Splash::ctrlLoadStyle, {"pFile"});
  c.method("Controls", forms::asMember<ctl_Splash>(&ControlContract::Controls));
  c.method("ControlsAdd", &ctl_Splash::ControlsAdd, {"pClassID", "pControlName"});
  c.event("Click", forms::asEvent<ctl_Splash>(&ControlContract::Clicked));
  c.event("DBLCLICK", &ctl_Splash::DBLCLICK);
  c.event("MOUSEMOVE", &ctl_Splash::MOUSEMOVE, {"Button", "Shift", "x", "y"});
  c.event("MOUSEDOWN", &ctl_Splash::MOUSEDOWN, {"Button", "Shift", "x", "y"});
  c.event("MOUSEUP", &ctl_Splash::MOUSEUP, {"Button", "Shift", "x", "y"});
  c.event("KeyDown", &ctl_Splash::KeyDown, {"KeyCode", "Shift"});
  c.event("KeyPress", &ctl_Splash::KeyPress, {"KeyAscii"});
  c.event("KeyUp", &ctl_Splash::KeyUp, {"KeyCode", "Shift"});
}

ctl_Splash::ctl_Splash() : ChromeControl("ctl_Splash") {}

std::string ctl_Splash::freshCTRLID() {
  return mdl_GlobalExtern::hAPI()->SYSTEM()->GUID(std::string(), stavik::ID_GUIDType_Talvor);
}

void ctl_Splash::changed(const char* key) {
  PropertyChanged(key);
  redraw();
}

// A path and a picture object replace each other, but only when the new value is not empty.
// Clearing the path therefore leaves iconPic_ alone, which lets pag_Splash set a picture and then
// write an empty path without losing it.
void ctl_Splash::letPICTUREICON(const std::string& pValue) {
  if (!pValue.empty()) iconPic_ = nullptr;
  icon_ = pValue;
  changed("PictureIcon");
}
// The mirror case: assigning Nothing removes the picture and keeps the path.
void ctl_Splash::setPICTUREICONPIC(const ObjectRef& pValue) {
  if (pValue) icon_.clear();
  iconPic_ = pValue;
  changed("PictureIconPic");
}
void ctl_Splash::setPictureHeader(const ObjectRef& pValue) {
  header_ = pValue;
  changed("PictureHeader");
}
void ctl_Splash::letPictureFactor(double pValue) {
  factor_ = pValue;
  changed("PictureFactor");
}
// No redraw, as the switch changes nothing on screen; drawFace looks at it the next time it paints
// an icon path.
void ctl_Splash::letPictureCache(bool pValue) {
  cache_ = pValue;
  PropertyChanged("PictureCache");
}
void ctl_Splash::letShowTalvor(bool pValue) {
  showTalvor_ = pValue;
  changed("ShowTalvor");
}
void ctl_Splash::letPictureOffX(int32_t pValue) {
  offX_ = pValue;
  changed("PictureOffX");
}
void ctl_Splash::letPictureOffY(int32_t pValue) {
  offY_ = pValue;
  changed("PictureOffY");
}
void ctl_Splash::letPictureAlign(int32_t pValue) {
  align_ = pValue;
  changed("PictureAlign");
}

// Only the source of an Error is replaced; its number and description are kept, and other
// exceptions pass through unchanged.
ObjectRef ctl_Splash::ControlsAdd(const std::string& pClassID, const std::string& pControlName) {
  try {
    return ControlContract::ControlsAdd(pClassID, pControlName);
  } catch (const Error& e) {
    throw Error(e.number(), typeName() + ".ControlssAdd", e.description());
  }
}

// ---- design -----------------------------------------------------------------------------------

void ctl_Splash::readBag(forms::PropertyBagRef& bag) {
  // Fields are assigned directly, without the setters, so nothing is redrawn or reported from
  // here. A design holding both a path and a picture keeps both, and drawFace then prefers the
  // path.
  icon_ = bag.ReadProperty("PictureIcon", std::string()).toString();
  header_ = splashPictureOf(bag.ReadProperty("PictureHeader", Variant(ObjectRef())));
  iconPic_ = splashPictureOf(bag.ReadProperty("PictureIconPic", Variant(ObjectRef())));
  showTalvor_ = bag.ReadProperty("ShowTalvor", true).toBool();
  align_ = bag.ReadProperty("PictureAlign", 1).toLong();
  offX_ = bag.ReadProperty("PictureOffX", 0).toLong();
  offY_ = bag.ReadProperty("PictureOffY", 0).toLong();
  cache_ = bag.ReadProperty("PictureCache", false).toBool();
  factor_ = bag.ReadProperty("PictureFactor", -1.0).toDouble();
  // A missing key arrives as -1 and becomes 1, as does a stored 0 or negative factor. The negated
  // test also catches NaN, for which factor_ <= 0 would be false.
  if (!(factor_ > 0)) factor_ = 1;
}

void ctl_Splash::writeBag(forms::PropertyBagRef& bag) {
  bag.WriteProperty("PictureIcon", icon_, std::string());
  bag.WriteProperty("PictureFactor", factor_);
  bag.WriteProperty("PictureCache", cache_);
  bag.WriteProperty("ShowTalvor", showTalvor_);
  bag.WriteProperty("PictureHeader", Variant(header_), Variant(ObjectRef()));
  bag.WriteProperty("PictureIconPic", Variant(iconPic_));
  // No default is given here, as the two starting values differ: a new control has 0, while a
  // missing key reads as 1. A 0 left out as a default would come back as 1.
  bag.WriteProperty("PictureAlign", align_);
  // The writer's spelling; the bag finds the keys without regard to case.
  bag.WriteProperty("PictureoffX", offX_);
  bag.WriteProperty("PictureoffY", offY_);
}

void ctl_Splash::ctrlSaveStyle(const std::string& pFile) {
  saveControlStyle(pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); });
}

void ctl_Splash::ctrlLoadStyle(const std::string& pFile) {
  loadControlStyle(
      pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); },
      [this](forms::PropertyBagRef& bag) { readBag(bag); });
  // readBag does not redraw, so this call brings the loaded design onto the screen.
  UserControl_Paint();
  PropertyChanged("ShowIconBorder");
}

// ---- surface ----------------------------------------------------------------------------------

void ctl_Splash::drawFace() {
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  chromeStep([&] { s.setScaleMode(kSplashPixels); });
  int32_t W = 0;
  chromeStep([&] { W = mdl_Colors::detail::roundEven(s.scaleWidth()); });
  chromeStep([&] { Cls(); });
  Ref<frm_ResourceControls> res;
  chromeStep([&] { res = frm_ResourceControls::current(); });
  // The size of the background, in the container's units: the Resize this raises finds the pass
  // running and returns.
  chromeStep([&] {
    forms::Form* f = form();
    // At 15 twips to a pixel the size is set as 6000 x 3705, and as 400 x 247 when the form
    // measures in pixels. Having no form counts as twips.
    const bool pixels = f != nullptr && f->ScaleMode() == kSplashPixels;
    auto ext = ExtenderObject();
    const double ph = frm_ResourceControls::kSplashHeight, pw = frm_ResourceControls::kSplashWidth;
    // Comparing whole pixels keeps a fractional difference from setting the size again at every
    // paint: 247.3 counts as 247.
    if (std::lround(s.scaleHeight()) != std::lround(ph))
      chromeStep([&] { ext->setHeight(static_cast<float>(pixels ? ph : ph * twipsPerPixelY())); });
    if (std::lround(s.scaleWidth()) != std::lround(pw))
      chromeStep([&] { ext->setWidth(static_cast<float>(pixels ? pw : pw * twipsPerPixelX())); });
  });
  // Stretched to the surface's present size rather than to the constants, so the background covers
  // the control even if the new size was not taken over.
  chromeStep([&] { s.paintPicture(res->pic_Splash().Picture(), 0, 0, s.scaleWidth(), s.scaleHeight()); });
  const int32_t dc = hDC();
  if (header_)
    chromeStep([&] {
      // Offsets of 5 and -2 give the box (95, 0)-(400, 113). The header is drawn at scale 1.0;
      // factor_ applies to the icon alone.
      mdl_Draw::hDrawPicture(dc, s, kHeaderLeft + offX_, kHeaderTop + offY_, Variant(header_), 1.0, align_, true,
                             kHeaderRight + offX_, kHeaderBottom + offY_);
    });
  if (showTalvor_)
    chromeStep([&] {
      mdl_Draw::hDrawPicture(dc, s, W - kLogoInset, kLogoInset, Variant(res->pic_Talvor().Picture()), 1.0, 6, false, 0,
                             0);
    });
  if (!icon_.empty() || iconPic_) {
    chromeStep([&] {
      // Only the size of the border box is used here, to find the icon's centre; the border itself
      // is not drawn.
      forms::PictureBox& border = res->pic_IconBorder();
      const int32_t cx = mdl_Colors::detail::roundEven(border.ScaleWidth() / 2 + kIconLeft);
      const int32_t cy = mdl_Colors::detail::roundEven(border.ScaleHeight() / 2 + kIconTop);
      if (!icon_.empty()) {
        // vCachedIcon_ holds just the last path handed over, so repainting the same icon does not
        // cache it again: the paths A, A, B, A make 3 calls. It is set after CACHE returns, so a
        // call that throws is tried again at the next paint.
        if (cache_ && icon_ != vCachedIcon_) {
          mdl_GlobalExtern::hResource()->CACHE(icon_);
          vCachedIcon_ = icon_;
          ++cacheCalls_;
        }
        mdl_Draw::hDrawPicture(dc, s, cx, cy, Variant(icon_), factor_, 1, false, 0, 0);
      } else {
        mdl_Draw::hDrawPicture(dc, s, cx, cy, Variant(iconPic_), factor_, 1, false, 0, 0);
      }
    });
  }
  chromeStep([&] { ExtenderObject()->setTabStop(!containedControls().empty()); });
}

Variant ctl_Splash::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                             const Variant& pData2, const ObjectRef& pDataObjet) {
  if (pTopic != "D" && pTopic != "DRAWALL") return Variant();
  return ChromeControl::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
}

void ctl_Splash::UserControl_Initialize() {
  chromeStep([&] { setScaleMode(kSplashPixels); });
}

void ctl_Splash::UserControl_InitProperties() {
  icon_.clear();
  iconPic_ = nullptr;
  header_ = nullptr;
  factor_ = 1;
  cache_ = false;
  showTalvor_ = true;
  align_ = 0;
  offX_ = 0;
  offY_ = 0;
}

void ctl_Splash::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) { readBag(PropBag); }
void ctl_Splash::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }
void ctl_Splash::UserControl_Paint() { redraw(); }
void ctl_Splash::UserControl_Resize() { redraw(); }

void ctl_Splash::UserControl_GotFocus() {
  chromeStep([&] { ExtenderObject()->setTabStop(false); });
}

void ctl_Splash::UserControl_Click() { Clicked.raise(); }
void ctl_Splash::UserControl_DblClick() { DBLCLICK.raise(); }

// Handlers receive references to these local copies, so a change they make does not reach the
// caller. The same holds for the other mouse events.
void ctl_Splash::controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEMOVE.raise(Button, Shift, X, Y);
}
void ctl_Splash::UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEDOWN.raise(Button, Shift, X, Y);
}
void ctl_Splash::UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  MOUSEUP.raise(Button, Shift, X, Y);
}
// KeyCode is itself a reference, so a handler's change to it reaches the caller; Shift is a copy
// and its changes end here.
void ctl_Splash::UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) { KeyDown.raise(KeyCode, Shift); }
void ctl_Splash::UserControl_KeyPress(int16_t& KeyAscii) { KeyPress.raise(KeyAscii); }
void ctl_Splash::UserControl_KeyUp(int16_t& KeyCode, int16_t Shift) { KeyUp.raise(KeyCode, Shift); }

std::vector<std::string> ctl_Splash::propertyPages() const {
  return {"ZRV_Kavrin.pag_Splash", "ZRV_Kavrin.pag_Styles", "ZRV_Kavrin.pag_Info"};
}

}  // namespace zrv::kavrin
