// Windows bitmaps: ".bmp" files and the device-independent bitmaps (DIBs) that icons, cursors and
// program resources hold without a file header.
//
// Read: the core (OS/2 1.x), OS/2 2.x, info, V2 to V5 headers; 1, 4, 8, 16, 24 and 32 bits per
// pixel; RLE4 and RLE8; bit-field masks (16 and 32 bits, with or without alpha); bottom-up and
// top-down rows. Colour indices past the palette read as black; run-length codes that reach past a
// row or past the last row are clipped, and pixels they skip stay black, like a freshly created
// bitmap. Embedded JPEG and PNG (compressions 4 and 5) and OS/2's Huffman and RLE24 are refused.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/draw/Image.h"

namespace zrv::draw {

// A DIB inside a larger block (a bitmap file or an icon file), read from headerOffset. pixelOffset
// is where the pixel rows start when a file header says so; without it (and when it lies outside
// the block or inside the headers) they follow the palette. An icon entry's header counts the
// XOR image and the AND mask in its height; the mask follows the pixel rows.
DecodeResult decodeDib(Bytes data, uint64_t headerOffset, std::optional<uint64_t> pixelOffset, bool iconEntry,
                       const ImageLimits& limits = {});

// A bitmap file of the image: 24 bits when it is opaque, else 32 bits with an alpha mask (a V4
// header, which every reader of alpha bitmaps understands); bitsPerPixel 24 or 32 chooses.
std::vector<uint8_t> encodeBmp(const Image& image, int bitsPerPixel = 0);

// The DIB of an icon or cursor entry: a 32-bit info header with doubled height, the colour rows
// (alpha kept) and the AND mask (the image's mask, or one made from alpha 0 when it has none).
std::vector<uint8_t> encodeIconDib(const Image& image);

}  // namespace zrv::draw
