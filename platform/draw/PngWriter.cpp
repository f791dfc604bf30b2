/*
 * Packs 32-bit pixels into tight byte rows and passes them to libpng's simplified write API, one
 * function writing a surface to a file and the other encoding an image into a byte vector.
 */
#include "platform/draw/PngWriter.h"

#include <png.h>

#include <vector>

namespace zrv::draw {

bool writePng(const Surface& surface, const std::string& path) {
  const int w = surface.width(), h = surface.height();
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    const Pixel* row = surface.row(y);
    uint8_t* out = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
    for (int x = 0; x < w; ++x) {
      // The channels sit in the pixel as 0xRRGGBB, so 0x336699 is stored as the bytes 33, 66, 99,
      // the order PNG_FORMAT_RGB expects.
      out[x * 3] = static_cast<uint8_t>(row[x] >> 16);
      out[x * 3 + 1] = static_cast<uint8_t>(row[x] >> 8);
      out[x * 3 + 2] = static_cast<uint8_t>(row[x]);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  // The row stride is w * 3 because the rows are packed without padding.
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), w * 3, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

std::vector<uint8_t> encodePng(const Image& image) {
  // The pixel count must match the dimensions, since libpng reads height rows of stride bytes from
  // the buffer built below.
  if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    return {};
  const bool alpha = image.transparency != Transparency::None;
  const size_t channels = alpha ? 4 : 3;
  std::vector<uint8_t> rows(image.pixels.size() * channels);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t p = image.pixels[i];
    uint8_t* out = rows.data() + i * channels;
    out[0] = static_cast<uint8_t>(p >> 16);
    out[1] = static_cast<uint8_t>(p >> 8);
    out[2] = static_cast<uint8_t>(p);
    // Alpha comes from the top byte; the colour bytes are copied as they are, not scaled by it.
    if (alpha) out[3] = static_cast<uint8_t>(p >> 24);
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const auto stride = static_cast<png_int_32>(static_cast<size_t>(image.width) * channels);
  png_alloc_size_t size = 0;
  std::vector<uint8_t> out;
  // A first call without memory measures.
  if (png_image_write_to_memory(&png, nullptr, &size, 0, rows.data(), stride, nullptr) != 0 && size > 0) {
    out.resize(size);
    // The second call sets size to the bytes it wrote, and the final resize trims the vector to
    // that.
    if (png_image_write_to_memory(&png, out.data(), &size, 0, rows.data(), stride, nullptr) == 0) out.clear();
    else out.resize(size);
  }
  png_image_free(&png);
  return out;
}

}  // namespace zrv::draw
