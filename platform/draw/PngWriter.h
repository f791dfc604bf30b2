// Surfaces to PNG files, for people to look at what was drawn (test galleries, screenshots of the
// headless screen). Opaque 8-bit RGB; the unused fourth byte of the pixels is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "platform/draw/Surface.h"

namespace zrv::draw {

// Writes the surface to a PNG file at path (a host path, UTF-8); false when it cannot be written.
bool writePng(const Surface& surface, const std::string& path);
// A PNG file of the image in memory: 8-bit RGBA when the image has transparency, else RGB; empty
// when it cannot be made.
std::vector<uint8_t> encodePng(const Image& image);

}  // namespace zrv::draw
