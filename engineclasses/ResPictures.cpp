// Picture transfer of cls_GERes: STORE writes the image into the picture a picture box shows,
// READ takes a picture box's picture into the image, and IMPORT of a file that is no BMP loads it
// through the hidden form's loading box. The pixels are copied by the bridge on the picture's own
// bitmap buffer; this side finds the buffer, checks it and reports what it cannot use.
#include "engineclasses/cls_DIB.h"
#include "engineclasses/cls_GERes.h"
#include "engineclasses/frm_Resource.h"
#include "engineclasses/mdl_Vessik.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/MessageBox.h"

namespace zrv::lomast {

using namespace mdl_Vessik;

namespace {

// The bitmap record of what the "Picture" of an object holds (its handle, or the handle itself).
gdi::BITMAP pictureBitmap(const ObjectRef& picImage) {
  if (!picImage) raise(err::ObjectNotSet);
  Variant picture = dispatch::get(picImage, "Picture");
  int32_t handle = picture.isObject() ? (picture.toObject() ? dispatch::get(picture.toObject(), "Handle").toLong() : 0)
                                      : picture.toLong();
  gdi::BITMAP bm;
  gdi::GetObjectA(handle, sizeof bm, &bm);
  return bm;
}

bool usableDepth(const gdi::BITMAP& bm) { return bm.bmBitsPixel == 24 || bm.bmBitsPixel == 32; }

void depthMessage() {
  forms::MsgBox("Only 24 bit or 32 bit bitmaps are supported.", forms::vbCritical, Variant("ZURIZOR Failure"));
}

}  // namespace

void cls_GERes::STORE(const ObjectRef& picImage, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2,
                      bool pAutoRefresh) {
  gdi::BITMAP bm = pictureBitmap(picImage);
  if (bm.bmWidth == x() && bm.bmHeight == y()) {
    if (!usableDepth(bm)) {
      depthMessage();
      return;
    }
    if (bm.bmBits == 0) {
      forms::MsgBox("Could not get bitmap pointer!", forms::vbOKOnly);
      return;
    }
    if (pX1 == -1 && pY1 == -1 && pX2 == -1 && pY2 == -1)
      GE_Resource_ToPicture(ID, bm.bmBits, bm.bmBitsPixel, bm.bmWidth, bm.bmWidthBytes, bm.bmHeight);
    else
      GE_Resource_ToPictureAdv(ID, bm.bmBits, bm.bmBitsPixel, bm.bmWidth, bm.bmWidthBytes, bm.bmHeight, pX1, pY1, pX2,
                               pY2);
    if (pAutoRefresh) dispatch::invoke(picImage, "Refresh");
    return;
  }
  if (bm.bmWidth > 0 && bm.bmHeight > 0) {
    // Another size: the image resampled to the picture's, and the rectangle read in that one.
    auto temp = make<cls_GERes>();
    temp->CREATE(ID_ResType_Bitmap, "", bm.bmWidth, bm.bmHeight, 0);
    temp->SAMPLE(std::static_pointer_cast<cls_GERes>(self()));
    temp->STORE(picImage, pX1, pY1, pX2, pY2, pAutoRefresh);
  }
}

void cls_GERes::READ(const ObjectRef& picImage) {
  gdi::BITMAP bm = pictureBitmap(picImage);
  if (!usableDepth(bm)) {
    depthMessage();
    return;
  }
  std::unique_ptr<cls_DIB> dib;
  if (bm.bmBits == 0) {
    // No buffer of its own (a device bitmap): the box's image through a 24-bit mirror instead.
    Variant image = dispatch::get(picImage, "Image");
    dispatch::set(picImage, "Picture", image.toObject());
    dib = std::make_unique<cls_DIB>();
    dib->InitDBI(picImage);
    dib->CopyBitmapToArray();
    gdi::GetObjectA(dib->iBitmap, sizeof bm, &bm);
  }
  GE_Resource_FromPicture(ID, bm.bmBits, bm.bmBitsPixel, bm.bmWidth, bm.bmWidthBytes, bm.bmHeight);
  if (dib) dib->DESTROY();
}

int32_t cls_GERes::importPicture(const std::string& pFile) {
  // Every failure of the loader (a missing file, an unknown format) is the code, never an error.
  try {
    auto form = frm_Resource::current();
    forms::PictureBox& box = form->pic_LoadBuffer();
    ObjectRef boxRef = box.self();
    try {
      dispatch::set(boxRef, "Picture", draw::LoadPicture(pFile));
    } catch (const Error&) {
      return ID_RetCode_Fail;
    }
    if (!(dispatch::get(boxRef, "ScaleWidth").toDouble() > 0) || !(dispatch::get(boxRef, "ScaleHeight").toDouble() > 0))
      return ID_RetCode_Fail;
    try {
      READ(boxRef);
    } catch (const Error&) {
    }
    return ID_RetCode_OK;
  } catch (const Error&) {
    return ID_RetCode_Fail;
  }
}

}  // namespace zrv::lomast
