// JPEG photos (libjpeg): baseline and progressive, grey, colour and CMYK. decodeJpeg is declared
// with the other decoders in Image.h; a truncated or partly corrupt photo decodes as far as its data
// goes, the rest grey, as the platform shows it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/Image.h"

namespace zrv::draw {

// A baseline JPEG file of the image's colours (alpha is dropped) at quality 0-100 (clamped).
// Empty on failure.
std::vector<uint8_t> encodeJpeg(const Image& image, int quality);

}  // namespace zrv::draw
