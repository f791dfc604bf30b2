// Checks the picture fuzz targets share: decoded images are whole (as many pixels as their size
// says, a mask of the same size or none), and what our writers make of them decodes to the same
// pixels. Limits are lowered so that each input decodes in milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/draw/Bmp.h"
#include "platform/draw/Icon.h"
#include "platform/draw/Image.h"

namespace zrv::fuzzing {

inline draw::ImageLimits imageFuzzLimits() {
  draw::ImageLimits limits;
  limits.maxSide = 2048;
  limits.maxPixels = int64_t{1} << 18;
  return limits;
}

inline void checkImages(const draw::DecodeResult& r) {
  if (r.ok() != (r.failure.empty() && !r.images.empty())) __builtin_trap();
  for (const draw::Image& img : r.images) {
    if (img.empty()) __builtin_trap();
    const size_t n = static_cast<size_t>(img.width) * static_cast<size_t>(img.height);
    if (img.pixels.size() != n) __builtin_trap();
    if (!img.mask.empty() && img.mask.size() != n) __builtin_trap();
    if (img.hotspotX < 0 || img.hotspotY < 0 || img.hotspotX >= img.width || img.hotspotY >= img.height) __builtin_trap();
  }
}

// A bitmap file of the image reads back pixel for pixel.
inline void checkBmpRoundTrip(const draw::Image& img) {
  draw::DecodeResult again = draw::decodeBmp(draw::encodeBmp(img), imageFuzzLimits());
  if (!again.ok() || again.images[0].pixels.size() != img.pixels.size()) __builtin_trap();
  for (size_t k = 0; k < img.pixels.size(); ++k) {
    uint32_t want = img.transparency == draw::Transparency::None ? (img.pixels[k] | 0xFF000000u) : img.pixels[k];
    if (again.images[0].pixels[k] != want) __builtin_trap();
  }
}

}  // namespace zrv::fuzzing
