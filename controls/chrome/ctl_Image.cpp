/*
 * Resolves one of two picture sources, a picture object or a resource path, into a single picture,
 * then measures and draws it. The setters keep at most one source by dropping the other, then
 * notify and redraw. Painting and the two size properties all go through shownPicture, so the
 * reported size belongs to the picture that is drawn. A path is loaded when the picture is first
 * needed, and the result is kept until a different path is asked for.
 */
#include "controls/chrome/ctl_Image.h"

#include "classlib/resources/cls_Resource.h"
#include "controls/Library.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin {

namespace {
// An inch is 2540 himetric units or 1440 twips, so a picture 847 units wide at factor 2 reports
// 847 * 1440 / 2540 * 2, about 960 twips.
constexpr double kImageHimetricPerInch = 2540;
constexpr double kImageTwipsPerInch = 1440;
}  // namespace

ZRV_CLASS(ctl_Image, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  declareContractIdentity(c);
  c.prop("PICTUREICON", &ctl_Image::PICTUREICON, &ctl_Image::letPICTUREICON);
  c.propSet("PICTUREICONPIC", &ctl_Image::PICTUREICONPIC, &ctl_Image::setPICTUREICONPIC);
  c.prop("PICTUREICONPIC", &ctl_Image::PICTUREICONPIC, &ctl_Image::setPICTUREICONPIC);
  c.prop("PictureFactor", &ctl_Image::PictureFactor, &ctl_Image::letPictureFactor);
  c.get("PictureWidth", &ctl_Image::PictureWidth);
  c.get("PictureHeight", &ctl_Image::PictureHeight);
  c.event("Click", forms::asEvent<ctl_Image>(&ControlContract::Clicked));
}

ctl_Image::ctl_Image() : ChromeControl("ctl_Image") {}

void ctl_Image::letPICTUREICON(const std::string& pValue) {
  pictureIcon_ = pValue;
  // shownPicture looks at the object first, so one left here would hide the new path. An empty
  // path leaves the object alone.
  if (!pValue.empty()) picture_ = nullptr;
  PropertyChanged("PictureIcon");
  redraw();
}

void ctl_Image::setPICTUREICONPIC(const ObjectRef& pValue) {
  picture_ = pValue;
  // Setting Nothing keeps the path, so a control that shows an icon goes on showing it.
  if (pValue) pictureIcon_.clear();
  PropertyChanged("PictureIconPic");
  redraw();
}

void ctl_Image::letPictureFactor(double pValue) {
  factor_ = pValue;
  PropertyChanged("PictureFactor");
  redraw();
}

ObjectRef ctl_Image::shownPicture() {
  if (picture_) return picture_;
  if (pictureIcon_.empty()) return nullptr;
  // The path is noted before the load, so one that yields nothing is not tried again at each
  // paint; only a different path starts another load.
  if (loadedPath_ != pictureIcon_) {
    loadedPath_ = pictureIcon_;
    loaded_ = nullptr;
    chromeStep([&] { loaded_ = mdl_GlobalExtern::hResource()->ITEM(pictureIcon_, 0, true, true).toObject(); });
  }
  return loaded_;
}

double ctl_Image::PictureWidth() {
  ObjectRef p = shownPicture();
  auto* pic = dynamic_cast<draw::StdPicture*>(p.get());
  // An object that is not a StdPicture also measures 0.
  return pic == nullptr ? 0 : pic->Width() * kImageTwipsPerInch / kImageHimetricPerInch * factor_;
}

double ctl_Image::PictureHeight() {
  ObjectRef p = shownPicture();
  auto* pic = dynamic_cast<draw::StdPicture*>(p.get());
  return pic == nullptr ? 0 : pic->Height() * kImageTwipsPerInch / kImageHimetricPerInch * factor_;
}

void ctl_Image::UserControl_InitProperties() { factor_ = 1; }

void ctl_Image::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  chromeStep([&] { pictureIcon_ = PropBag.ReadProperty("PictureIcon", std::string()).toString(); });
  chromeStep([&] {
    // If the bag holds both sources, both are kept and shownPicture prefers the object.
    const Variant v = PropBag.ReadProperty("PictureIconPic", Variant(ObjectRef()));
    picture_ = v.isObject() ? v.toObject() : nullptr;
  });
  chromeStep([&] { factor_ = PropBag.ReadProperty("PictureFactor", 1.0).toDouble(); });
  // Written as a negation so that NaN is replaced along with zero and negative factors.
  if (!(factor_ > 0)) factor_ = 1;
}

void ctl_Image::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("PictureIcon", pictureIcon_);
  PropBag.WriteProperty("PictureIconPic", Variant(picture_));
  PropBag.WriteProperty("PictureFactor", factor_);
}

void ctl_Image::UserControl_Paint() { redraw(); }
void ctl_Image::UserControl_Resize() { redraw(); }
void ctl_Image::UserControl_Click() { Clicked.raise(); }

void ctl_Image::drawFace() {
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  // Clearing comes before the early return below, so a control that has lost its picture goes
  // blank.
  chromeStep([&] { Cls(); });
  // The width and height read below must be pixels, so the scale mode is set first.
  chromeStep([&] { s.setScaleMode(3); });
  ObjectRef p = shownPicture();
  if (!p) return;
  chromeStep([&] {
    const auto w = static_cast<int32_t>(s.scaleWidth());
    const auto h = static_cast<int32_t>(s.scaleHeight());
    mdl_Draw::hDrawPicture(hDC(), s, 0, 0, Variant(p), factor_, 1, true, w, h);
  });
}

}  // namespace zrv::kavrin
