// Rows of device-independent bitmaps (the layouts callers hand in with a BITMAPINFO) to pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/draw/Gdi.h"
#include "platform/draw/Surface.h"

namespace zrv::draw {

struct DibFormat {
  int width = 0;
  int height = 0;
  bool bottomUp = true;
  int bitCount = 0;
  size_t rowBytes = 0;  // rows are padded to 32 bits
  uint32_t masks[3] = {};
  uint32_t colorCount = 0;
  Pixel palette[256] = {};

  // False for a header this layer does not draw (compressed rows, odd bit counts, absurd sizes).
  bool read(const gdi::BITMAPINFO* info, gdi::UINT usage);
  void decodeRow(const uint8_t* row, Pixel* out) const;
};

// A top-down surface of the bitmap with the scan lines given (counted from the first row in
// memory); other rows stay black. Null for a size the surface refuses.
std::shared_ptr<Surface> decodeDib(const DibFormat& format, const void* bits, gdi::UINT startScan,
                                   gdi::UINT scanLines);

}  // namespace zrv::draw
