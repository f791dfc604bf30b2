// The picture service: packs pictures into texts and back, fits pictures into boxes, makes
// rescaled copies, turns a picture box's drawing into a loaded picture and finds a picture from
// one text (an icon path of the icon library, a web address, a file path relative to a base, or
// a packed picture written as hexadecimal digits).
//
// Sizes. A picture's pixel size is its HIMETRIC width and height converted to screen pixels
// (ScaleX/ScaleY from 8 to 3) and rounded to the nearest whole number, halves to even. The fit
// factor of a w x h picture for a W x H box is the smaller of W*100/w and H*100/h (percent; the
// products are 32-bit whole numbers, the quotients doubles); the fitted size is
// round(w*f/100) x round(h*f/100), placed at round((box - fitted)/2) on each axis. Every
// computed whole number rounds halves to even.
//
// The rescaling members draw on the thread's shared surface (frm_ResourceGraphics.pic_Scale) and
// hand back a new picture of its persistent image. They, ASSIGN and GETSCALEDSIZE never raise:
// a step that fails (no picture, a zero size whose ratio cannot be computed, a destination
// without a member, a size the surface cannot take) is skipped and the later steps go on with
// what was computed so far, all of it starting at 0.
//
// Packed pictures are property bag contents (classlib/data/PropertyBag, one property "Picture"),
// one character per byte; the picture value keeps the picture's type, size and file, so an icon
// comes back as an icon. Picture data for RETRIEVE is a packed text with every character written
// as two upper-case hexadecimal digits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_GraphicsBitmap : public Object {
  ZRV_OBJECT(cls_GraphicsBitmap)
 public:
  // The packed text of the picture (a bag with the property "Picture"), as a text value. Errors
  // of the bag (an object that is no picture) reach the caller.
  Variant PACK(const ObjectRef& pPicture);
  // The picture of a packed text, or Nothing for a text that holds none. An empty text raises 9
  // (it cannot be made into bytes).
  ObjectRef UNPACK(const std::string& pBinary);
  // Draws pSource fitted and centred into the destination's scale area (enlarged or reduced),
  // after filling that area with pBackColor when pFill. The destination is reached by member name
  // (ScaleMode, ScaleX, ScaleY, ScaleWidth, ScaleHeight, Line, PaintPicture); its ScaleMode is
  // set to pixels while drawing and restored afterwards.
  void ASSIGN(ObjectRef& pSource, ObjectRef& pDestBox, int32_t pBackColor = 0, bool pFill = true);
  // The fitted size for a pMaxWidth x pMaxHeight box; small pictures are enlarged. 0 x 0 without
  // a picture.
  void GETSCALEDSIZE(ObjectRef& pSource, int32_t pMaxWidth, const Variant& pMaxHeight, int32_t& pcNewWidth,
                     int32_t& pcNewHeight);
  // A new picture of exactly the fitted size (transparent parts black).
  ObjectRef SCALEBYSIZE(ObjectRef& pSource, int32_t pMaxWidth, const Variant& pMaxHeight);
  // Makes the box's drawing its Picture, passed through a saved temporary file: the box is set to
  // pixels and AutoRedraw, a black filled box is drawn over it in its current DrawMode, Picture
  // becomes Image, and that picture is saved and loaded back. Errors reach the caller; the
  // temporary file goes in any case.
  void CONVERTRGB(const ObjectRef& pPictureBox);
  // A new picture of exactly pMaxWidth x pMaxHeight with the source fitted and centred on light
  // magenta (0xFF00FF). Without pAlsoFitSmaller a small picture keeps its size.
  ObjectRef SCALEINBOX(ObjectRef& pSource, int32_t pMaxWidth, const Variant& pMaxHeight, bool pAlsoFitSmaller = true);
  // A new picture of pWidth x pHeight with the whole source stretched over it (aspect not kept).
  ObjectRef SCALETO(ObjectRef& pSource, int32_t pWidth, const Variant& pHeight);
  // SCALEINBOX with a background colour of the caller's.
  ObjectRef SCALEINBOXCOLOR(ObjectRef& pSource, int32_t pMaxWidth, const Variant& pMaxHeight,
                            bool pAlsoFitSmaller = true, int32_t pBackColor = 16711935);
  // The picture one text names. Texts longer than 1000 characters are picture data (hexadecimal
  // digits of a packed text); shorter ones are names: "ICO\..." (any case) an icon of the icon
  // library; a name holding "HTTP://" (any case), or any name with "/" or "\" under a base
  // holding "HTTP://", a web address downloaded into a temporary file; any other name with "/" or
  // "\" a file under pBasePath ("/" taken as "\"); a name without either is nothing. Any failed
  // step fails the whole retrieval; then pRaiseErrors raises 4000 "GRAPHICS.BITMAP.RETRIEVE",
  // else pReturnErrorPic gives the icon "Ico\32\Computer\Signs\Abort.ico", else Nothing. On
  // success pURLOrData holds what was used: the decoded data, the icon path, the full address or
  // the full path.
  ObjectRef RETRIEVE(std::string& pURLOrData, const std::string& pBasePath = "", bool pReturnErrorPic = true,
                     bool pRaiseErrors = false);

  // How RETRIEVE asks the icon library for an item (cls_Resource.ITEM with its name, flags,
  // raise-error and default-icon switches). Unset, it asks the thread's shared resource service by
  // member name; tests put a fake in its place (an empty function restores the service).
  using ResourceLookup = std::function<Variant(const std::string& pFilename, int32_t pFlags, bool pRaiseError,
                                               bool pReturnDefaultIcon)>;
  static void setResourceLookup(ResourceLookup lookup);
};

}  // namespace zrv::stavik
