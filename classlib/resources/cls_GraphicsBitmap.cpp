/*
 * Packs, scales, paints and retrieves pictures. The members that return a scaled picture share one
 * path: scaleSurface fetches the picture box of a shared form, the source is measured in pixels,
 * prepareSurface clears and resizes the box, paintWhole stretches the picture onto it and
 * surfaceImage hands back the result. ASSIGN does similar sums on the caller's own box by member
 * name. These steps run in scaleStep, so a failure leaves a default behind and the work goes on.
 * CONVERTRGB lets errors through instead, and RETRIEVE gathers them in one flag.
 */
#include "classlib/resources/cls_GraphicsBitmap.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/data/PropertyBag.h"
#include "classlib/resources/frm_ResourceGraphics.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringCode.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"

namespace zrv::stavik {

ZRV_CLASS(cls_GraphicsBitmap, kLibrary, ClassKind::Creatable, "") {
  c.method("PACK", &cls_GraphicsBitmap::PACK, {"pPicture"});
  c.method("UNPACK", &cls_GraphicsBitmap::UNPACK, {"pBinary"});
  c.method("ASSIGN", &cls_GraphicsBitmap::ASSIGN, {"pSource", "pDestBox", opt("pBackColor", 0), opt("pFill", true)});
  c.method("GETSCALEDSIZE", &cls_GraphicsBitmap::GETSCALEDSIZE,
           {"pSource", "pMaxWidth", "pMaxHeight", "pcNewWidth", "pcNewHeight"});
  c.method("SCALEBYSIZE", &cls_GraphicsBitmap::SCALEBYSIZE, {"pSource", "pMaxWidth", "pMaxHeight"});
  c.method("CONVERTRGB", &cls_GraphicsBitmap::CONVERTRGB, {"pPictureBox"});
  c.method("SCALEINBOX", &cls_GraphicsBitmap::SCALEINBOX,
           {"pSource", "pMaxWidth", "pMaxHeight", opt("pAlsoFitSmaller", true)});
  c.method("SCALETO", &cls_GraphicsBitmap::SCALETO, {"pSource", "pWidth", "pHeight"});
  // The default 16711935 equals kScaleLightMagenta, so a call by name without a colour gives the
  // same background as SCALEINBOX.
  c.method("SCALEINBOXCOLOR", &cls_GraphicsBitmap::SCALEINBOXCOLOR,
           {"pSource", "pMaxWidth", "pMaxHeight", opt("pAlsoFitSmaller", true), opt("pBackColor", 16711935)});
  c.method("RETRIEVE", &cls_GraphicsBitmap::RETRIEVE,
           {"pURLOrData", opt("pBasePath", ""), opt("pReturnErrorPic", true), opt("pRaiseErrors", false)});
}

namespace {

constexpr int32_t kScaleLightMagenta = 0xFF00FF;
constexpr int16_t kScaleHimetric = 8;
constexpr int16_t kScalePixels = 3;
// Longer texts are picture data, shorter ones names.
constexpr size_t kRetrieveNameLimit = 1000;
constexpr const char* kRetrieveSource = "GRAPHICS.BITMAP.RETRIEVE";
constexpr const char* kRetrieveErrorIcon = "Ico\\32\\Computer\\Signs\\Abort.ico";
// cls_Resource.ITEM's flag that keeps a miss quiet.
constexpr int32_t kResourceNoError = 4;

// One step of a member that goes on after a failure: whether it ran through. Errors of the run
// time and of the drawing layer (memory for a surface too large) count as failures.
template <class F>
bool scaleStep(F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The nearest whole number, halves to even; what a Long cannot hold overflows.
int32_t scaleRound(double v) {
  // The upper bound is exclusive because 2147483647.5 would round to the even 2147483648, while
  // -2147483648.5 still rounds to the lowest Long. Written as a negation, the test also catches
  // NaN, for which both comparisons are false.
  if (!(v >= -2147483648.5 && v < 2147483647.5)) raise(err::Overflow);
  return static_cast<int32_t>(std::rint(v));
}

int32_t scaleTimes100(int32_t v) {
  int32_t out = 0;
  // The product must fit a Long: 21474836 gives 2147483600, while 21474837 overflows.
  if (__builtin_mul_overflow(v, 100, &out)) raise(err::Overflow);
  return out;
}

// The fit factor in percent of a w x h picture for a W x H box.
double bitmapFitFactor(int32_t w, int32_t h, int32_t boxW, int32_t boxH) {
  if (w == 0 || h == 0) raise(err::DivisionByZero);
  const double byWidth = static_cast<double>(scaleTimes100(boxW)) / w;
  const double byHeight = static_cast<double>(scaleTimes100(boxH)) / h;
  // The smaller factor wins so that both sides fit: 400 x 200 in a box of 100 x 100 gives 25 by
  // width and 50 by height, so 25 percent and a fitted size of 100 x 50.
  return byWidth < byHeight ? byWidth : byHeight;
}

// A picture's HIMETRIC width or height: the drawing layer's pictures directly, other picture
// objects by member name.
double bitmapHimetricOf(const ObjectRef& picture, bool width) {
  if (!picture) raise(err::ObjectNotSet);
  if (auto* p = dynamic_cast<const draw::StdPicture*>(picture.get())) return width ? p->Width() : p->Height();
  return dispatch::get(picture, width ? "Width" : "Height").toDouble();
}

struct BitmapFit {
  int32_t w = 0, h = 0;          // the source's pixel size
  int32_t newW = 0, newH = 0;    // the fitted size
};

// The source's pixel size on the shared surface; a failed step leaves its value at 0.
void pixelSizeOnSurface(forms::PictureBox& box, const ObjectRef& source, BitmapFit& r) {
  scaleStep([&] {
    // HIMETRIC counts hundredths of a millimetre, so the pixel size depends on the resolution of
    // the box that converts it. Width and height are separate steps; one can fail and leave the
    // other usable.
    r.w = scaleRound(box.ScaleX(bitmapHimetricOf(source, true), Variant(kScaleHimetric), Variant(kScalePixels)));
  });
  scaleStep([&] {
    r.h = scaleRound(box.ScaleY(bitmapHimetricOf(source, false), Variant(kScaleHimetric), Variant(kScalePixels)));
  });
}

// The pixel size and the fitted size for the box; without cap small pictures are enlarged.
BitmapFit fitOnSurface(forms::PictureBox& box, const ObjectRef& source, int32_t boxW, const Variant& boxH, bool cap) {
  BitmapFit r;
  pixelSizeOnSurface(box, source, r);
  double f = 0;
  // A size of 0 from a failed measurement raises here, f stays 0 and both fitted sizes become 0.
  // The height is converted inside the step, so a value that is no number is treated the same way.
  scaleStep([&] { f = bitmapFitFactor(r.w, r.h, boxW, boxH.toLong()); });
  // With cap, a 50 x 50 picture in a box of 100 x 100 has its factor of 200 cut to 100 and keeps
  // its size.
  if (cap && f > 100) f = 100;
  scaleStep([&] { r.newW = scaleRound(r.w * f / 100); });
  scaleStep([&] { r.newH = scaleRound(r.h * f / 100); });
  return r;
}

// The form comes back through the parameter so that the caller's reference lasts as long as the
// plain box pointer is in use. Null means that the form or its box could not be had.
forms::PictureBox* scaleSurface(Ref<frm_ResourceGraphics>& form) {
  forms::PictureBox* box = nullptr;
  scaleStep([&] {
    form = frm_ResourceGraphics::current();
    box = &form->pic_Scale();
  });
  return box;
}

// Persistent image on, cleared, and sized (in the form's pixels).
void prepareSurface(forms::PictureBox& box, const Variant& width, const Variant& height) {
  scaleStep([&] { box.drawSurface().setAutoRedraw(true); });
  scaleStep([&] { box.drawSurface().cls(); });
  // The conversion belongs to the step, so a width or height that is no number skips only its own
  // setting.
  scaleStep([&] { box.setWidth(width.toSingle()); });
  scaleStep([&] { box.setHeight(height.toSingle()); });
}

void paintWhole(forms::PictureBox& box, const ObjectRef& source, double x, double y, double width, double height,
                int32_t w, int32_t h) {
  scaleStep([&] {
    // The source rectangle starts at 0, 0 and spans the whole picture, w x h pixels, so the
    // drawing is stretched to width x height. The last argument, the raster operation, is left
    // out.
    box.PaintPicture(source, x, y, Variant(width), Variant(height), Variant(0.0), Variant(0.0),
                     Variant(static_cast<double>(w)), Variant(static_cast<double>(h)), Variant::missing());
  });
}

// Gives null when the image cannot be taken, which the scaling members pass on as their result.
ObjectRef surfaceImage(forms::PictureBox& box) {
  ObjectRef out;
  scaleStep([&] { out = box.Image(); });
  return out;
}

std::mutex gResourceLookupLock;
cls_GraphicsBitmap::ResourceLookup gResourceLookup;

Variant retrieveResourceItem(const std::string& name, int32_t flags, bool raiseError, bool defaultIcon) {
  cls_GraphicsBitmap::ResourceLookup lookup;
  {
    // The lookup is copied under the lock and called after it is released. A lookup that calls
    // setResourceLookup would otherwise wait for itself, and a slow one would hold up other
    // threads.
    std::lock_guard<std::mutex> g(gResourceLookupLock);
    lookup = gResourceLookup;
  }
  if (lookup) return lookup(name, flags, raiseError, defaultIcon);
  return dispatch::invoke(Services::get("RESOURCE"), "ITEM", name, flags, raiseError, defaultIcon);
}

// What a lookup gave, as a picture object; anything else is no picture (424).
ObjectRef retrievePictureOf(const Variant& v) {
  if (!v.isObject()) raise(err::ObjectRequired);
  return v.objectRef();
}

// Only text is put in upper case, so what must already be given in upper case to match.
bool retrieveContainsNoCase(const std::string& text, std::string_view what) { return upper(text).find(what) != std::string::npos; }

void retrieveReplaceChar(std::string& s, char from, char to) { std::replace(s.begin(), s.end(), from, to); }

}  // namespace

// An empty lookup sends later requests to the RESOURCE service again. A request that has already
// copied the former lookup still finishes with it.
void cls_GraphicsBitmap::setResourceLookup(ResourceLookup lookup) {
  std::lock_guard<std::mutex> g(gResourceLookupLock);
  gResourceLookup = std::move(lookup);
}

// ---- packing ---------------------------------------------------------------------------------

Variant cls_GraphicsBitmap::PACK(const ObjectRef& pPicture) {
  auto bag = make<PropertyBag>();
  // UNPACK reads the picture back under this same property name, so the two must change together.
  // Errors here reach the caller.
  bag->WriteProperty("Picture", Variant(pPicture));
  return Variant(bag->contents());
}

ObjectRef cls_GraphicsBitmap::UNPACK(const std::string& pBinary) {
  // An empty text makes no byte array (its bounds would be 0 to -1).
  if (pBinary.empty()) raise(err::Subscript);
  try {
    auto bag = make<PropertyBag>();
    bag->setContents(pBinary);
    const Variant v = bag->ReadProperty("Picture");
    if (!v.isObject()) return nullptr;
    // Contents that cannot be read, a value that is no object and an object that is no StdPicture
    // all give null; only the empty text above raises.
    return std::dynamic_pointer_cast<draw::StdPicture>(v.objectRef());
  } catch (const std::exception&) {
    return nullptr;
  }
}

// ---- fitting and rescaling ---------------------------------------------------------------------

void cls_GraphicsBitmap::GETSCALEDSIZE(ObjectRef& pSource, int32_t pMaxWidth, const Variant& pMaxHeight,
                                       int32_t& pcNewWidth, int32_t& pcNewHeight) {
  Ref<frm_ResourceGraphics> form;
  BitmapFit r;
  // Without a surface r keeps its zeros, so the caller gets 0 x 0 and no error. Small pictures are
  // enlarged, as cap is false.
  if (forms::PictureBox* box = scaleSurface(form)) r = fitOnSurface(*box, pSource, pMaxWidth, pMaxHeight, false);
  pcNewWidth = r.newW;
  pcNewHeight = r.newH;
}

ObjectRef cls_GraphicsBitmap::SCALEBYSIZE(ObjectRef& pSource, int32_t pMaxWidth, const Variant& pMaxHeight) {
  Ref<frm_ResourceGraphics> form;
  forms::PictureBox* box = scaleSurface(form);
  if (!box) return nullptr;
  scaleStep([&] { box->setScaleMode(kScalePixels); });
  const BitmapFit r = fitOnSurface(*box, pSource, pMaxWidth, pMaxHeight, false);
  // The surface takes the fitted size, so the result has no margin, unlike that of
  // SCALEINBOXCOLOR.
  prepareSurface(*box, Variant(r.newW), Variant(r.newH));
  paintWhole(*box, pSource, 0, 0, r.newW, r.newH, r.w, r.h);
  return surfaceImage(*box);
}

ObjectRef cls_GraphicsBitmap::SCALEINBOX(ObjectRef& pSource, int32_t pMaxWidth, const Variant& pMaxHeight,
                                         bool pAlsoFitSmaller) {
  return SCALEINBOXCOLOR(pSource, pMaxWidth, pMaxHeight, pAlsoFitSmaller, kScaleLightMagenta);
}

ObjectRef cls_GraphicsBitmap::SCALEINBOXCOLOR(ObjectRef& pSource, int32_t pMaxWidth, const Variant& pMaxHeight,
                                              bool pAlsoFitSmaller, int32_t pBackColor) {
  Ref<frm_ResourceGraphics> form;
  forms::PictureBox* box = scaleSurface(form);
  if (!box) return nullptr;
  scaleStep([&] { box->setScaleMode(kScalePixels); });
  // The flag is turned round: not fitting smaller pictures means capping the factor at 100
  // percent.
  const BitmapFit r = fitOnSurface(*box, pSource, pMaxWidth, pMaxHeight, !pAlsoFitSmaller);
  // The surface takes the size of the whole box, and the picture is centred in it below.
  prepareSurface(*box, Variant(pMaxWidth), pMaxHeight);
  int32_t x = 0, y = 0;
  // Half the space left over goes before the picture: 100 - 50 gives 25. An odd rest is rounded to
  // even, so 101 - 50 gives 25.5 and then 26.
  scaleStep([&] { x = scaleRound((static_cast<double>(box->Width()) - r.newW) / 2); });
  scaleStep([&] { y = scaleRound((static_cast<double>(box->Height()) - r.newH) / 2); });
  // The background must come before the picture, which would be covered otherwise; what the
  // picture leaves free keeps this colour.
  scaleStep([&] { box->drawSurface().line(0, 0, box->ScaleWidth(), box->ScaleHeight(), pBackColor, "BF"); });
  paintWhole(*box, pSource, x, y, r.newW, r.newH, r.w, r.h);
  return surfaceImage(*box);
}

// Stretches to exactly the given size without keeping the proportions, so only the source's pixel
// size is measured and no fit factor is needed.
ObjectRef cls_GraphicsBitmap::SCALETO(ObjectRef& pSource, int32_t pWidth, const Variant& pHeight) {
  Ref<frm_ResourceGraphics> form;
  forms::PictureBox* box = scaleSurface(form);
  if (!box) return nullptr;
  scaleStep([&] { box->setScaleMode(kScalePixels); });
  BitmapFit r;
  pixelSizeOnSurface(*box, pSource, r);
  prepareSurface(*box, Variant(pWidth), pHeight);
  int32_t height = 0;
  // Converted in its own step for the painting; prepareSurface has already done its own conversion
  // for the box. A height that does not convert stays 0.
  scaleStep([&] { height = pHeight.toLong(); });
  paintWhole(*box, pSource, 0, 0, pWidth, height, r.w, r.h);
  return surfaceImage(*box);
}

void cls_GraphicsBitmap::ASSIGN(ObjectRef& pSource, ObjectRef& pDestBox, int32_t pBackColor, bool pFill) {
  // Holds the caller's scale mode until the last step puts it back; 0 is used if it cannot be
  // read.
  Variant mode(int16_t{0});
  scaleStep([&] { mode = dispatch::get(pDestBox, "ScaleMode"); });
  // Pixels must be set before the box is measured and painted, since the sizes and the position
  // below are all in pixels.
  scaleStep([&] { dispatch::let(pDestBox, "ScaleMode", Variant(kScalePixels)); });
  int32_t w = 0, h = 0, boxW = 0, boxH = 0;
  scaleStep([&] {
    w = scaleRound(dispatch::invoke(pDestBox, "ScaleX", bitmapHimetricOf(pSource, true), kScaleHimetric, kScalePixels).toDouble());
  });
  scaleStep([&] {
    h = scaleRound(dispatch::invoke(pDestBox, "ScaleY", bitmapHimetricOf(pSource, false), kScaleHimetric, kScalePixels).toDouble());
  });
  scaleStep([&] { boxW = dispatch::get(pDestBox, "ScaleWidth").toLong(); });
  scaleStep([&] { boxH = dispatch::get(pDestBox, "ScaleHeight").toLong(); });
  double f = 0;
  int32_t newW = 0, newH = 0, x = 0, y = 0;
  // There is no cap here, so a picture smaller than the box is enlarged. If a size is 0 the factor
  // stays 0, and so do newW and newH.
  scaleStep([&] { f = bitmapFitFactor(w, h, boxW, boxH); });
  scaleStep([&] { newW = scaleRound(w * f / 100); });
  scaleStep([&] { newH = scaleRound(h * f / 100); });
  // Dividing by 2.0 keeps the half for scaleRound: a rest of 7 gives 3.5 and then 4, where
  // whole-number division would give 3.
  scaleStep([&] { x = scaleRound((boxW - newW) / 2.0); });
  scaleStep([&] { y = scaleRound((boxH - newH) / 2.0); });
  // Without the fill, whatever the box showed before stays visible around the picture.
  if (pFill) {
    scaleStep([&] {
      const Variant right = dispatch::get(pDestBox, "ScaleWidth");
      const Variant bottom = dispatch::get(pDestBox, "ScaleHeight");
      dispatch::invoke(pDestBox, "Line", 0.0, 0.0, right, bottom, pBackColor, std::string("BF"));
    });
  }
  scaleStep([&] {
    dispatch::invoke(pDestBox, "PaintPicture", pSource, x, y, newW, newH, 0, 0, w, h);
  });
  scaleStep([&] { dispatch::let(pDestBox, "ScaleMode", mode); });
}

// ---- a picture box's drawing as its picture ---------------------------------------------------------

void cls_GraphicsBitmap::CONVERTRGB(const ObjectRef& pPictureBox) {
  // No step is guarded in this member: an error stops it and reaches the caller, and the scale
  // mode and AutoRedraw set here are not put back.
  dispatch::let(pPictureBox, "ScaleMode", Variant(kScalePixels));
  dispatch::let(pPictureBox, "AutoRedraw", Variant(true));
  // Pixels count from 0, so a box 100 wide has its last column at 99.
  const double right = dispatch::get(pPictureBox, "ScaleWidth").toDouble() - 1;
  const double bottom = dispatch::get(pPictureBox, "ScaleHeight").toDouble() - 1;
  dispatch::invoke(pPictureBox, "Line", 0.0, 0.0, right, bottom, 0, std::string("BF"));
  dispatch::set(pPictureBox, "Picture", dispatch::get(pPictureBox, "Image").toObject());
  auto files = Services::get<cls_FileTool>("FILE");
  const std::string temporary = files->TEMPORARY("zrv-temp");
  // The file goes whether saving and loading worked or not; their errors still reach the caller.
  struct Remove {
    // References are enough because remove is declared after files and temporary and is therefore
    // destroyed before them.
    Ref<cls_FileTool>& files;
    const std::string& name;
    ~Remove() { files->DELETE(name, false); }
  } remove{files, temporary};
  auto picture = std::dynamic_pointer_cast<draw::StdPicture>(dispatch::get(pPictureBox, "Picture").toObject());
  // The picture makes a round trip through the file, so the box ends up with one read back from
  // disk in place of the one taken from its image.
  draw::SavePicture(picture, temporary);
  dispatch::set(pPictureBox, "Picture", draw::LoadPicture(temporary));
}

// ---- retrieval ---------------------------------------------------------------------------------

ObjectRef cls_GraphicsBitmap::RETRIEVE(std::string& pURLOrData, const std::string& pBasePath, bool pReturnErrorPic,
                                       bool pRaiseErrors) {
  bool failed = false;
  ObjectRef picture;
  // The flag is never reset, so one failed step is enough to give up the result, even if a picture
  // was loaded. Later steps still run unless they test a condition themselves.
  auto run = [&](auto&& f) {
    if (!scaleStep(f)) failed = true;
  };
  if (pURLOrData.size() > kRetrieveNameLimit) {
    run([&] { pURLOrData = cls_StringCode::unhex(pURLOrData); });
    // Decoding must have worked first; otherwise UNPACK would be given the hex text itself.
    if (!failed) run([&] { picture = UNPACK(pURLOrData); });
  } else if (upper(std::string_view(pURLOrData).substr(0, 4)) == "ICO\\") {
    run([&] { picture = retrievePictureOf(retrieveResourceItem(pURLOrData, kResourceNoError, false, false)); });
  } else if (pURLOrData.find_first_of("/\\") == std::string::npos) {
    // A bare name names nothing.
  } else if (retrieveContainsNoCase(pURLOrData, "HTTP://") || retrieveContainsNoCase(pBasePath, "HTTP://")) {
    if (!retrieveContainsNoCase(pURLOrData, "HTTP://")) {
      retrieveReplaceChar(pURLOrData, '\\', '/');
      pURLOrData = !pBasePath.empty() && pBasePath.back() == '/' ? pBasePath + pURLOrData : pBasePath + "/" + pURLOrData;
    }
    // Declared outside the steps because the download, the loading and the deletion all need them.
    Ref<cls_FileTool> files;
    std::string temporary;
    bool downloaded = false;
    run([&] {
      files = Services::get<cls_FileTool>("FILE");
      temporary = files->TEMPORARY("zrv-temp");
    });
    run([&] {
      downloaded = dispatch::invoke(Services::get("INTERNET.HTTP"), "DOWNLOAD", pURLOrData, temporary, std::string(),
                                    std::string(), false)
                       .toBool();
    });
    // A download that reports false raises nothing; the picture stays null and the ending below
    // treats that like a failure.
    if (downloaded) run([&] { picture = draw::LoadPicture(temporary); });
    run([&] {
      // Runs after a failed download or load as well, so the temporary file does not stay behind.
      // files is null if the service could not be had, and then there is nothing to delete.
      if (files) files->DELETE(temporary, false);
    });
  } else {
    retrieveReplaceChar(pURLOrData, '/', '\\');
    // Slashes are made uniform first, and a separator is added only if the base lacks one: a/b.bmp
    // with the base C:\Pics gives C:\Pics\a\b.bmp.
    pURLOrData = !pBasePath.empty() && pBasePath.back() == '\\' ? pBasePath + pURLOrData : pBasePath + "\\" + pURLOrData;
    run([&] { picture = draw::LoadPicture(pURLOrData); });
  }
  if (!failed && picture) return picture;
  // Raising takes precedence over the error picture when both are asked for.
  if (pRaiseErrors) raise(err::Framework, kRetrieveSource, "Can't retrieve bitmap!");
  if (!pReturnErrorPic) return nullptr;
  ObjectRef errorIcon;
  // Looking up the error icon is guarded too, so if that fails as well the caller gets null and no
  // error.
  scaleStep([&] { errorIcon = retrievePictureOf(retrieveResourceItem(kRetrieveErrorIcon, 0, true, true)); });
  return errorIcon;
}

}  // namespace zrv::stavik
