// Icon and cursor files (".ico", ".cur"): a directory of images of several sizes and colour
// depths, each a DIB with an AND mask or a PNG stream. Cursors keep a hot spot per image.
//
// The sizes in the directory are only hints: each image's own header decides its size, as it
// does when the platform draws it. Entries that cannot be decoded are left out; a file none of
// whose entries decodes is no picture.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/draw/Image.h"

namespace zrv::draw {

// One entry's data (a DIB with mask, or a PNG stream) as icon and program resources hold it.
DecodeResult decodeIconEntry(Bytes entry, const ImageLimits& limits = {});

// An icon file (or, with cursor set, a cursor file with each image's hot spot) holding the images
// in the order given: 32-bit DIBs with their AND masks. Images wider or higher than 256 pixels, or
// empty ones, are left out.
std::vector<uint8_t> encodeIco(std::span<const Image> images, bool cursor = false);

}  // namespace zrv::draw
