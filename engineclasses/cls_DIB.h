// The private DIB mirror of a picture box: a 24-bit device-independent bitmap section as wide as
// the box rounded up past the next multiple of 4 and one row higher, selected into a memory DC.
// READ takes a picture box whose picture offers no pixel buffer through it.
#pragma once

#include <cstdint>

#include "platform/Object.h"
#include "platform/draw/Gdi.h"

namespace zrv::lomast {

// The picture box's device context, window and the part of it that is mirrored.
struct cls_DIBRect {
  int32_t DC = 0;
  int32_t hwnd = 0;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

class cls_DIB {
 public:
  cls_DIB() = default;
  ~cls_DIB();
  cls_DIB(const cls_DIB&) = delete;
  cls_DIB& operator=(const cls_DIB&) = delete;

  // Builds the mirror of a picture box (anything with hDC, hwnd, ScaleMode, ScaleWidth and
  // ScaleHeight); the box's scale mode becomes pixels. Again on every call, after releasing the
  // previous handles. Raises 6 when the width or height step overflows, before any handle is made.
  void InitDBI(const ObjectRef& pPic);
  // The box's pixels into the section (a source copy from the box's DC).
  void CopyBitmapToArray();
  // Pixel rows in the header's layout onto the box, Width + 1 pixels wide.
  void WriteArrayTohWnd(const void* bits);
  // Releases the DC and the section, once.
  void DESTROY();

  bool created() const { return created_; }
  const cls_DIBRect& rect() const { return rect_; }
  const gdi::BITMAPINFOHEADER& header() const { return info_.bmiHeader; }
  gdi::HDC iDC = 0;
  gdi::HBITMAP iBitmap = 0;

 private:
  bool created_ = false;
  cls_DIBRect rect_;
  gdi::BITMAPINFO info_{};
  gdi::HGDIOBJ previous_ = 0;
};

}  // namespace zrv::lomast
