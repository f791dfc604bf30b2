// An off-screen drawing surface: a memory device context compatible with the display holding a
// display-compatible bitmap of Width x Height pixels. Drawing code draws into hdc (or copies a
// picture in with CreateFromPicture) and blits from it; the surface grows on demand and is freed
// with the object.
//
// After every member the object is either empty (hdc, Width and Height all 0, nothing owned) or
// holds exactly one surface selected into its context. Failures of the drawing layer show only
// as an empty object: nothing here raises. The one source serves the class, control and dialog
// libraries alike; each keeps its own objects and no surface is handed across libraries.
#pragma once

#include <cstdint>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_HiddenDC : public Object {
  ZRV_OBJECT(cls_HiddenDC)
 public:
  cls_HiddenDC() = default;
  ~cls_HiddenDC() override;
  cls_HiddenDC(const cls_HiddenDC&) = delete;
  cls_HiddenDC& operator=(const cls_HiddenDC&) = delete;

  // A surface of exactly lW x lH pixels (also smaller than the present one). The same size as
  // now keeps the surface, its handle and its content; a size the drawing layer refuses (negative)
  // leaves the object empty. The new pixels are undefined.
  void CREATE(int32_t lW, int32_t lH);
  // Copies the bitmap of a picture object (its Handle) into the top-left corner, growing the
  // surface to the bitmap's size where needed. A picture that holds no bitmap (an icon, a
  // metafile) reads as 0 x 0 and copies nothing. The picture is never changed or freed.
  void CreateFromPicture(const ObjectRef& pPicture);
  int32_t hdc() const { return dc_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Grow only: a larger value recreates the surface with the other side unchanged (the content is
  // lost); a value not above the present one does nothing.
  void setWidth(int32_t pValue);
  void setHeight(int32_t pValue);

 private:
  void release() noexcept;
  int32_t dc_ = 0;
  int32_t bitmap_ = 0;
  int32_t oldBitmap_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace zrv::stavik
