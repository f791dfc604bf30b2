// PNG streams through libpng's simplified interface, which keeps libpng's own error recovery
// inside libpng: nothing jumps across our frames.
#include <png.h>

#include "platform/draw/Image.h"

namespace zrv::draw {

DecodeResult decodePng(Bytes data, const ImageLimits& limits) {
  DecodeResult result;
  result.format = ImageFormat::Png;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) {
    result.failure = std::string("PNG: ") + png.message;
    return result;
  }
  if (!limits.fits(png.width, png.height)) {
    png_image_free(&png);
    result.failure = "PNG image of " + std::to_string(png.width) + " x " + std::to_string(png.height) + " pixels is too large";
    return result;
  }
  png.format = PNG_FORMAT_BGRA;  // the bytes of 0xAARRGGBB in memory
  Image img;
  img.width = static_cast<int32_t>(png.width);
  img.height = static_cast<int32_t>(png.height);
  img.pixels.resize(static_cast<size_t>(png.width) * png.height);
  if (!png_image_finish_read(&png, nullptr, img.pixels.data(), static_cast<png_int_32>(png.width * 4), nullptr)) {
    result.failure = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return result;
  }
  png_image_free(&png);
  img.transparency = Transparency::None;
  for (uint32_t px : img.pixels)
    if ((px >> 24) != 0xFF) {
      img.transparency = Transparency::Alpha;
      break;
    }
  result.images.push_back(std::move(img));
  return result;
}

}  // namespace zrv::draw
