/*
 * Shows a picture scaled by a factor and makes the control take the picture's size and shape. The
 * picture is either an object set directly or one looked up by its icon name, and the resolved one
 * is kept in vPicture_; whatever changes the source has to clear that field, or the old picture
 * stays. Changes go through hRedraw, which lets measure resolve the picture and size the control
 * before it asks for the paint, and drawFace then builds the image and its mask. vDrawing_ stops
 * the resize caused by measure from starting the round again.
 */
#include "controls/pictures/ctl_Image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>

#include "classlib/resources/cls_Resource.h"
#include "controls/Library.h"
#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/DrawSurface.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/Surface.h"

namespace zrv::kavrin {

namespace {

constexpr int32_t kImageLowMemoryMB = 32;
constexpr int16_t kImagePixels = 3;

// A picture value of a bag: an object, Nothing for an empty or Nothing value; anything else does
// not convert (13), so the reader keeps the field.
ObjectRef imagePictureOf(const Variant& v) {
  if (v.isEmpty() || v.isNothing()) return nullptr;
  if (!v.isObject()) raise(err::TypeMismatch);
  return v.toObject();
}

}  // namespace

ZRV_CLASS(ctl_Image, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("PictureTransparent", &ctl_Image::PictureTransparent, &ctl_Image::letPictureTransparent);
  c.propSet("PICTUREICONPIC", &ctl_Image::PICTUREICONPIC, &ctl_Image::setPICTUREICONPIC);
  c.prop("PICTUREICONPIC", &ctl_Image::PICTUREICONPIC, &ctl_Image::setPICTUREICONPIC);
  c.prop("PictureCache", &ctl_Image::PictureCache, &ctl_Image::letPictureCache);
  c.prop("RamSensitive", forms::asMember<ctl_Image>(&ControlContract::RamSensitive), &ctl_Image::letRamSensitive);
  declareContractIdentity(c);
  c.prop("PICTUREICON", &ctl_Image::PICTUREICON, &ctl_Image::letPICTUREICON);
  c.prop("PictureFactor", &ctl_Image::PictureFactor, &ctl_Image::letPictureFactor);
  c.method("ctrlSaveStyle", &ctl_Image::ctrlSaveStyle, {"pFile"});
  c.method("ctrlLoadStyle", &ctl_Image::ctrlLoadStyle, {"pFile"});
  c.prop("PictureWidth", &ctl_Image::PictureWidth, &ctl_Image::letPictureWidth);
  c.prop("PictureHeight", &ctl_Image::PictureHeight, &ctl_Image::letPictureHeight);
  c.event("Click", forms::asEvent<ctl_Image>(&ControlContract::Clicked));
}

ctl_Image::ctl_Image() : ChromeControl("ctl_Image") { storeRamSensitive(false); }

ctl_Image::~ctl_Image() {
  // The brush is a GDI handle that the control owns and keeps between paints; 0 means that none
  // was made.
  if (keyBrush_ != 0) gdi::DeleteObject(keyBrush_);
}

void ctl_Image::changed(const char* key) {
  PropertyChanged(key);
  hRedraw();
}

void ctl_Image::letPictureTransparent(int32_t pValue) {
  transparent_ = pValue;
  changed("PictureTransparent");
}

void ctl_Image::letPICTUREICON(const std::string& pValue) {
  // Forgets the resolved picture so that the next measure looks it up anew. A name that is not
  // empty also drops the picture object, which would otherwise win over it; an empty name leaves
  // the object in place.
  vPicture_ = nullptr;
  if (!pValue.empty()) iconPic_ = nullptr;
  icon_ = pValue;
  changed("PictureIcon");
}

void ctl_Image::setPICTUREICONPIC(const ObjectRef& pValue) {
  vPicture_ = nullptr;
  // An object replaces the name, while Nothing keeps it, so clearing the object goes back to the
  // named icon if there is one.
  if (pValue) icon_.clear();
  PropertyChanged("PictureIconPic");
  iconPic_ = pValue;
  hRedraw();
}

void ctl_Image::letPictureFactor(double pValue) {
  factor_ = pValue;
  changed("PictureFactor");
}

void ctl_Image::letRamSensitive(bool pValue) {
  storeRamSensitive(pValue);
  changed("RamSensitive");
}

void ctl_Image::letPictureCache(bool pValue) {
  // Reported without a redraw, since the setting changes how the icon is fetched and not how it
  // looks.
  cache_ = pValue;
  PropertyChanged("PictureCache");
}

// ---- design -----------------------------------------------------------------------------------

void ctl_Image::writeBag(forms::PropertyBagRef& bag) {
  bag.WriteProperty("PictureTransparent", transparent_);
  bag.WriteProperty("PictureIcon", icon_);
  bag.WriteProperty("PictureFactor", factor_);
  bag.WriteProperty("PictureCache", cache_);
  bag.WriteProperty("RamSensitive", RamSensitive());
  bag.WriteProperty("PictureIconPic", Variant(iconPic_));
}

void ctl_Image::readBag(forms::PropertyBagRef& bag) {
  // Remembered for the comparison at the end, which decides whether the resolved picture can stay.
  const std::string iconBefore = icon_;
  const ObjectRef picBefore = iconPic_;
  chromeStep([&] { transparent_ = bag.ReadProperty("PictureTransparent", kMagenta).toLong(); });
  chromeStep([&] { icon_ = bag.ReadProperty("PictureIcon", kDefaultIcon).toString(); });
  chromeStep([&] { cache_ = bag.ReadProperty("PictureCache", false).toBool(); });
  chromeStep([&] { factor_ = bag.ReadProperty("PictureFactor", -1.0).toDouble(); });
  chromeStep([&] { storeRamSensitive(bag.ReadProperty("RamSensitive", false).toBool()); });
  chromeStep([&] { iconPic_ = imagePictureOf(bag.ReadProperty("PictureIconPic", Variant(ObjectRef()))); });
  // Written as a negation so that NaN is caught along with 0 and negative values. A design without
  // a factor reads -1 and ends up at 1 here too.
  if (!(factor_ > 0)) factor_ = 1;
  // A design that names another picture shows its own, not the one resolved before.
  if (icon_ != iconBefore || iconPic_ != picBefore) vPicture_ = nullptr;
}

void ctl_Image::ctrlSaveStyle(const std::string& pFile) {
  saveControlStyle(pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); });
}

void ctl_Image::ctrlLoadStyle(const std::string& pFile) {
  loadControlStyle(
      pFile, [this](forms::PropertyBagRef& bag) { writeBag(bag); },
      [this](forms::PropertyBagRef& bag) {
        readBag(bag);
        hRedraw();
      });
  hRedraw();
  PropertyChanged("BorderStyle");
}

// ---- redraw -----------------------------------------------------------------------------------

bool ctl_Image::lowMemory() {
  // Memory is asked for only when RamSensitive is on, and an answer that cannot be had counts as
  // enough. 31 MB is low, 32 MB is not.
  bool low = false;
  chromeStep([&] { low = RamSensitive() && mdl_Tools::hMemoryMB() < kImageLowMemoryMB; });
  return low;
}

void ctl_Image::measure() {
  if (cache_ && icon_ != vCachedIcon_) {
    chromeStep([&] {
      mdl_GlobalExtern::hResource()->CACHE(icon_);
      ++cacheCalls_;
    });
    // Keeps later redraws from caching the same name again; another icon name triggers a new call.
    vCachedIcon_ = icon_;
  }
  // Every size below is in the parent's units.
  chromeStep([&] {
    const auto mode = static_cast<int16_t>(dispatch::get(ExtenderObject()->Parent(), "ScaleMode").toLong());
    if (mode != ScaleMode()) setScaleMode(mode);
  });
  if (!vPicture_) {
    chromeStep([&] {
      // The picture object goes before the name, and lookups_ counts just the searches by name.
      // The result stays in vPicture_, so later redraws skip this step.
      if (iconPic_) {
        vPicture_ = iconPic_;
      } else {
        ++lookups_;
        vPicture_ = mdl_GlobalExtern::hResource()->ITEM(icon_, 0, true, true).toObject();
      }
    });
  }
  // Zeroed first, so a missing picture or one of another type gives size 0, and the tests further
  // down then leave the control's size alone.
  drawnWidth_ = 0;
  drawnHeight_ = 0;
  chromeStep([&] {
    const auto* pic = dynamic_cast<const draw::StdPicture*>(vPicture_.get());
    if (pic == nullptr) return;
    const int16_t mode = ScaleMode();
    // Converted from pixels to the scale in use and then multiplied: 40 pixels at factor 1.5 give
    // 60 when the scale is pixels.
    drawnWidth_ = scaleSpaceOf().convertX(pic->picture().pixelWidth(), kImagePixels, mode) * factor_;
    drawnHeight_ = scaleSpaceOf().convertY(pic->picture().pixelHeight(), kImagePixels, mode) * factor_;
  });
  // The rounded values are kept apart from the drawn ones, which hold their fraction for sizing
  // and painting.
  pictureWidth_ = mdl_Colors::detail::roundEven(drawnWidth_);
  pictureHeight_ = mdl_Colors::detail::roundEven(drawnHeight_);
  // The resize this brings calls the redraw again, which the guard turns away.
  chromeStep([&] {
    const ObjectRef entry = me();
    if (!entry) return;
    // A size the control has already is not set again: that would move its window for nothing.
    const Ref<forms::Extender> ext = ExtenderObject();
    auto differs = [&](const char* side, double value) {
      const float now = side[0] == 'W' ? ext->Width() : ext->Height();
      // Half a unit of tolerance: a control 60 wide stays as it is for a picture of 60.4 but is
      // set anew for one of 61.
      return std::abs(now - value) >= 0.5;
    };
    if (drawnWidth_ > 0 && differs("Width", drawnWidth_))
      chromeStep([&] { dispatch::let(entry, "Width", Variant(drawnWidth_)); });
    if (drawnHeight_ > 0 && differs("Height", drawnHeight_))
      chromeStep([&] { dispatch::let(entry, "Height", Variant(drawnHeight_)); });
  });
}

void ctl_Image::hRedraw() {
  // The flag stays up until this function ends, the redraw call included, and Done lowers it even
  // when an exception leaves early.
  if (vDrawing_) return;
  vDrawing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{vDrawing_};
  // When memory is short the picture is neither looked up nor measured, and the control keeps its
  // size.
  if (!lowMemory()) measure();
  // A control on no form (one that another control keeps for its picture and size) has nothing to
  // paint on and never will: its paint is not queued.
  if (form() == nullptr && window() == 0) return;
  redraw();
}

void ctl_Image::drawFace() {
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  ++paints_;
  // The low-memory face is just the key colour over the whole area, with no picture painted. The
  // persistent image is switched on for the fill and off again after it.
  if (lowMemory()) {
    chromeStep([&] { letAutoRedraw(true); });
    chromeStep([&] { setMaskColor(transparent_); });
    chromeStep([&] { s.box(0, 0, s.scaleWidth(), s.scaleHeight(), transparent_, true); });
    chromeStep([&] { letAutoRedraw(false); });
    return;
  }
  chromeStep([&] {
    if (!AutoRedraw()) letAutoRedraw(true);
  });
  chromeStep([&] {
    if (MaskColor() != transparent_) setMaskColor(transparent_);
  });
  chromeStep([&] {
    // The key-colour fill straight into the persistent image with a brush kept for the colour; the
    // picture painted next goes through the surface, which then shows the image anew.
    const gdi::COLORREF key = forms::DrawSurface::translateColor(transparent_);
    // A new brush is made only when the colour differs from the last one. The old handle is
    // deleted first, or each colour change would leak one.
    if (keyBrush_ == 0 || keyBrushColor_ != key) {
      if (keyBrush_ != 0) gdi::DeleteObject(keyBrush_);
      keyBrush_ = gdi::CreateSolidBrush(key);
      keyBrushColor_ = key;
    }
    // GDI counts in pixels whatever the scale mode, so the drawn size is converted back. FillRect
    // leaves out the right and bottom edges: a width of 60 fills columns 0 to 59.
    const int16_t mode = ScaleMode();
    const gdi::RECT box{0, 0, static_cast<int32_t>(std::lround(scaleSpaceOf().convertX(drawnWidth_, mode, kImagePixels))),
                        static_cast<int32_t>(std::lround(scaleSpaceOf().convertY(drawnHeight_, mode, kImagePixels)))};
    gdi::FillRect(hDC(), &box, keyBrush_);
  });
  if (vPicture_) chromeStep([&] { s.paintPicture(vPicture_, 0, 0, drawnWidth_, drawnHeight_); });
  chromeStep([&] {
    // The drawn image is the control's picture and its shape: key-colour pixels are not part of it.
    // The same pixels as last time leave both as they are (the shape is worked out anew otherwise).
    const draw::Surface* pixels = drawSurface().imagePixels();
    // Without a mask picture the image is taken even if the pixels are unchanged, because the
    // control would otherwise have no shape.
    if (pixels != nullptr && MaskPicture() && sameAsLastFace(*pixels)) return;
    Ref<draw::StdPicture> image = Image();
    drawSurface().setBackgroundPicture(image->picture());
    setMaskPicture(image);
  });
}

bool ctl_Image::sameAsLastFace(const draw::Surface& pixels) {
  const auto w = static_cast<size_t>(pixels.width()), h = static_cast<size_t>(pixels.height());
  // The width is compared as well as the count, since 60 x 40 and 40 x 60 both hold 2400 pixels;
  // together they settle the height.
  bool same = lastFaceWidth_ == pixels.width() && lastFace_.size() == w * h;
  if (same)
    for (size_t y = 0; y < h && same; ++y)
      same = std::equal(pixels.row(static_cast<int>(y)), pixels.row(static_cast<int>(y)) + w, lastFace_.begin() + static_cast<ptrdiff_t>(y * w));
  if (same) return true;
  // A difference also stores the new pixels as the next reference, so this is more than a test: a
  // second call with the same image would answer true.
  lastFace_.resize(w * h);
  for (size_t y = 0; y < h; ++y)
    std::copy(pixels.row(static_cast<int>(y)), pixels.row(static_cast<int>(y)) + w, lastFace_.begin() + static_cast<ptrdiff_t>(y * w));
  lastFaceWidth_ = pixels.width();
  return false;
}

Variant ctl_Image::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                            const Variant& pData2, const ObjectRef& pDataObjet) {
  if (pTopic != "D" && pTopic != "DRAWALL") return Variant();
  if (!lowMemory()) {
    // Guards measure as hRedraw does, but by hand, because the redraw itself is left to the
    // inherited callback below.
    vDrawing_ = true;
    measure();
    vDrawing_ = false;
  }
  return ChromeControl::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
}

// ---- platform events --------------------------------------------------------------------------

void ctl_Image::UserControl_Initialize() {
  chromeStep([&] { setBackStyle(forms::vbTransparent); });
  chromeStep([&] { setMaskColor(kMagenta); });
}

void ctl_Image::UserControl_InitProperties() {
  // Set directly and without reports, as these are a new control's starting values and not changes
  // to it.
  transparent_ = kMagenta;
  icon_ = kDefaultIcon;
  iconPic_ = nullptr;
  factor_ = 1;
  cache_ = false;
  storeRamSensitive(false);
  chromeStep([&] { setBackColor(0); });
}

void ctl_Image::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  // All values are read before the one redraw, so measure works with the complete design.
  readBag(PropBag);
  hRedraw();
}

void ctl_Image::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }
// A size given from outside does not last: measure compares it with the picture's size and sets
// that again.
void ctl_Image::UserControl_Resize() { hRedraw(); }
void ctl_Image::UserControl_Click() { Clicked.raise(); }

std::vector<std::string> ctl_Image::propertyPages() const {
  return {"ZRV_Kavrin.pag_Image", "ZRV_Kavrin.pag_Styles", "ZRV_Kavrin.pag_Info"};
}

}  // namespace zrv::kavrin
