/*
 * Mirrors a picture box in a bitmap section that is held by a memory DC. InitDBI has to run first,
 * since it fills the box data, the header and the handles that the copy into the section and the
 * write back to the box both use. A repeated InitDBI and the destructor release through DESTROY,
 * which created_ guards against running twice.
 */
#include "engineclasses/cls_DIB.h"

#include <cmath>
#include <limits>

#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/window/User.h"

namespace zrv::lomast {

cls_DIB::~cls_DIB() { DESTROY(); }

void cls_DIB::InitDBI(const ObjectRef& pPic) {
  if (created_) DESTROY();
  if (!pPic) raise(err::ObjectNotSet);
  cls_DIBRect rect;
  rect.DC = dispatch::get(pPic, "hDC").toLong();
  rect.hwnd = dispatch::get(pPic, "hwnd").toLong();
  // Set before the two reads below, so that ScaleWidth and ScaleHeight come back in pixels.
  dispatch::let(pPic, "ScaleMode", Variant(int16_t{3}));
  rect.Width = Variant(std::nearbyint(dispatch::get(pPic, "ScaleWidth").toDouble())).toLong();
  rect.Height = Variant(std::nearbyint(dispatch::get(pPic, "ScaleHeight").toDouble())).toLong();
  // (W \ 4) x 4 + 4 and H + 1 in 32 bits: the next multiple of 4 above the width, one row more.
  int64_t width = int64_t{rect.Width / 4} * 4 + 4;
  // A box of 101 x 50 gives 104 x 51; a width of 100, already a multiple of 4, also goes up to
  // 104.
  int64_t height = int64_t{rect.Height} + 1;
  if (width > std::numeric_limits<int32_t>::max() || height > std::numeric_limits<int32_t>::max())
    raise(err::Overflow);
  rect_ = rect;
  info_ = gdi::BITMAPINFO{};
  info_.bmiHeader.biWidth = static_cast<int32_t>(width);
  // A positive height makes the section bottom-up: its first row in memory is the lowest one of
  // the picture.
  info_.bmiHeader.biHeight = static_cast<int32_t>(height);
  info_.bmiHeader.biPlanes = 1;
  info_.bmiHeader.biBitCount = 24;
  gdi::HDC windowDC = user::GetDC(rect_.hwnd);
  iDC = gdi::CreateCompatibleDC(windowDC);
  user::ReleaseDC(rect_.hwnd, windowDC);
  int32_t bits = 0;
  iBitmap = gdi::CreateDIBSection(iDC, &info_, gdi::DIB_RGB_COLORS, &bits);
  // The DC's first bitmap is kept because DESTROY has to select it again before the section is
  // deleted.
  previous_ = gdi::SelectObject(iDC, iBitmap);
  created_ = true;
}

void cls_DIB::CopyBitmapToArray() {
  gdi::BitBlt(iDC, 0, 0, info_.bmiHeader.biWidth, info_.bmiHeader.biHeight, rect_.DC, rect_.Left, rect_.Top,
              gdi::SRCCOPY);
}

void cls_DIB::WriteArrayTohWnd(const void* bits) {
  const auto lines = static_cast<gdi::UINT>(info_.bmiHeader.biHeight);
  gdi::SetDIBitsToDevice(rect_.DC, rect_.Left, rect_.Top, static_cast<gdi::DWORD>(rect_.Width + 1), lines, 0, 0, 0,
                         lines, bits, &info_, gdi::DIB_RGB_COLORS);
}

void cls_DIB::DESTROY() {
  if (!created_) return;
  if (previous_) gdi::SelectObject(iDC, previous_);
  gdi::DeleteDC(iDC);
  gdi::DeleteObject(iBitmap);
  iDC = 0;
  iBitmap = 0;
  previous_ = 0;
  created_ = false;
}

}  // namespace zrv::lomast
