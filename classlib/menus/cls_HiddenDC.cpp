#include "classlib/menus/cls_HiddenDC.h"

#include "classlib/Library.h"
#include "platform/draw/Gdi.h"
#include "platform/window/User.h"

namespace zrv::stavik {

ZRV_CLASS(cls_HiddenDC, kLibrary, ClassKind::Creatable, "") {
  c.method("CREATE", &cls_HiddenDC::CREATE, {"lW", "lH"});
  c.get("hdc", &cls_HiddenDC::hdc);
  c.get("Width", &cls_HiddenDC::Width);
  c.get("Height", &cls_HiddenDC::Height);
}

cls_HiddenDC::~cls_HiddenDC() { release(); }

void cls_HiddenDC::release() noexcept {
  if (dc_ != 0) {
    if (oldBitmap_ != 0) gdi::SelectObject(dc_, oldBitmap_);
    gdi::DeleteDC(dc_);
  }
  if (bitmap_ != 0) gdi::DeleteObject(bitmap_);
  dc_ = bitmap_ = oldBitmap_ = 0;
}

void cls_HiddenDC::CREATE(int32_t lW, int32_t lH) {
  if (dc_ != 0 && lW == width_ && lH == height_) return;
  release();
  const gdi::HDC screen = user::GetDC(0);
  dc_ = gdi::CreateCompatibleDC(screen);
  bitmap_ = gdi::CreateCompatibleBitmap(screen, lW, lH);
  user::ReleaseDC(0, screen);
  if (dc_ == 0 || bitmap_ == 0) return;
  oldBitmap_ = gdi::SelectObject(dc_, bitmap_);
  if (oldBitmap_ != 0) {
    width_ = lW;
    height_ = lH;
  }
}

}  // namespace zrv::stavik
