/*
 * Manages one memory context with its bitmap through the drawing layer. Each change of size goes
 * through CREATE, which frees the old surface with release before it builds a new one, so growing
 * discards the content. CreateFromPicture grows the surface first and copies afterwards.
 */
#include "classlib/menus/cls_HiddenDC.h"

#include "classlib/Library.h"
#include "platform/Dispatch.h"
#include "platform/draw/Gdi.h"

namespace zrv::stavik {

ZRV_CLASS(cls_HiddenDC, kLibrary, ClassKind::Creatable, "") {
  c.method("Create", &cls_HiddenDC::CREATE, {"lW", "lH"});
  c.method("CreateFromPicture", &cls_HiddenDC::CreateFromPicture, {"pPicture"});
  c.get("hdc", &cls_HiddenDC::hdc);
  c.prop("Width", &cls_HiddenDC::Width, &cls_HiddenDC::setWidth);
  c.prop("Height", &cls_HiddenDC::Height, &cls_HiddenDC::setHeight);
}

cls_HiddenDC::~cls_HiddenDC() { release(); }

void cls_HiddenDC::release() noexcept {
  // The bitmap has to leave the context before it can be deleted, so the context's original one is
  // selected back first.
  if (oldBitmap_ != 0) {
    gdi::SelectObject(dc_, oldBitmap_);
    oldBitmap_ = 0;
  }
  if (bitmap_ != 0) {
    gdi::DeleteObject(bitmap_);
    bitmap_ = 0;
  }
  width_ = 0;
  height_ = 0;
  if (dc_ != 0) {
    gdi::DeleteDC(dc_);
    dc_ = 0;
  }
}

void cls_HiddenDC::CREATE(int32_t lW, int32_t lH) {
  if (lW == width_ && lH == height_) return;
  release();
  const gdi::HDC display = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  dc_ = gdi::CreateCompatibleDC(display);
  // Compatible with the screen, not with the memory context's monochrome default bitmap.
  bitmap_ = gdi::CreateCompatibleBitmap(display, lW, lH);
  // A non-zero oldBitmap_ marks complete success. If any step failed it stays 0, and release frees
  // whichever part was made.
  oldBitmap_ = (dc_ != 0 && bitmap_ != 0) ? gdi::SelectObject(dc_, bitmap_) : 0;
  if (oldBitmap_ != 0) {
    width_ = lW;
    height_ = lH;
  } else {
    release();
  }
  if (display != 0) gdi::DeleteDC(display);
}

void cls_HiddenDC::setWidth(int32_t pValue) {
  if (pValue > width_) CREATE(pValue, height_);
}

void cls_HiddenDC::setHeight(int32_t pValue) {
  if (pValue > height_) CREATE(width_, pValue);
}

void cls_HiddenDC::CreateFromPicture(const ObjectRef& pPicture) {
  const auto bitmap = static_cast<gdi::HBITMAP>(dispatch::get(pPicture, "Handle").toLong());
  // Only a bitmap's record is read; any other handle leaves the zero-filled record as it is.
  gdi::BITMAP info;
  if (bitmap != 0 && gdi::GetObjectType(bitmap) == gdi::OBJ_BITMAP) gdi::GetObjectA(bitmap, sizeof(info), &info);
  // On an empty object a 40 x 30 picture asks for 40 x 0 first and for 40 x 30 next, so this
  // relies on CREATE accepting a zero side.
  setWidth(info.bmWidth);
  setHeight(info.bmHeight);
  if (dc_ == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) return;
  const gdi::HDC display = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  const gdi::HDC source = gdi::CreateCompatibleDC(display);
  const gdi::HGDIOBJ kept = gdi::SelectObject(source, bitmap);
  if (kept != 0) {
    gdi::BitBlt(dc_, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, gdi::SRCCOPY);
    // Deselecting hands the bitmap back untouched, so that its owner can select or delete it
    // again.
    gdi::SelectObject(source, kept);
  }
  gdi::DeleteDC(source);
  if (display != 0) gdi::DeleteDC(display);
}

}  // namespace zrv::stavik
