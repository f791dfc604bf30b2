// An off-screen drawing buffer: a memory device context compatible with the display holding a
// bitmap of the last size asked for. Asking for the same size again keeps the buffer; the last
// reference gone frees bitmap and device context.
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

  void CREATE(int32_t lW, int32_t lH);
  int32_t hdc() const { return dc_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 private:
  void release() noexcept;
  int32_t dc_ = 0;
  int32_t bitmap_ = 0;
  int32_t oldBitmap_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace zrv::stavik
