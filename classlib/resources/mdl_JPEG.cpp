/*
 * Turns a bottom-up 24-bit bitmap into a top-down 32-bit image and encodes it in memory before the
 * target path is touched, so a failed encoding leaves an existing file as it was.
 */
#include "classlib/resources/mdl_JPEG.h"

#include <cstring>
#include <exception>
#include <vector>

#include "platform/draw/Image.h"
#include "platform/draw/Jpeg.h"

namespace zrv::stavik::mdl_JPEG {

bool hSaveJPEG(const Ref<cls_GraphicsDIB>& dib, const std::string& path, int32_t quality) {
  try {
    if (!dib) return false;
    const uint8_t* rows = dib->pixels();
    const int32_t width = dib->Width();
    const int32_t height = dib->Height();
    if (!rows || width <= 0 || height <= 0) return false;
    // Rows are stepped by the bitmap's own row size because DIB rows are padded to four bytes: 5
    // pixels take 16 bytes, not 15.
    const size_t stride = static_cast<size_t>(dib->BytesPerScanLine());
    draw::Image image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = 24;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
      // The last row in memory is the top line of the picture.
      const uint8_t* src = rows + static_cast<size_t>(height - 1 - y) * stride;
      uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
      // Pixels lie in memory as blue, green, red; the bytes 10, 20, 30 (hex) become the opaque
      // value FF302010.
      for (int32_t x = 0; x < width; ++x, src += 3)
        out[x] = 0xFF000000u | static_cast<uint32_t>(src[2]) << 16 | static_cast<uint32_t>(src[1]) << 8 | src[0];
    }
    const std::vector<uint8_t> bytes = draw::encodeJpeg(image, quality);
    if (bytes.empty()) return false;
    draw::writeFileBytes(path, bytes);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zrv::stavik::mdl_JPEG
