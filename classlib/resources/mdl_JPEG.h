// Saving a 24-bit bitmap as a JPEG file: what the picture saver uses for ".jpg" targets. It reads
// the bitmap's size, row size and pixel rows (bottom row first in memory) and writes the image
// upright through libjpeg.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/resources/cls_GraphicsDIB.h"

namespace zrv::stavik::mdl_JPEG {

// Writes dib to the file named by a Windows path at quality 0-100 (libjpeg's scale; values
// outside are taken as their nearest end). True when the file was written; raises nothing, and a
// bitmap without pixels, a failing encoder or a file that cannot be written give False.
bool hSaveJPEG(const Ref<cls_GraphicsDIB>& dib, const std::string& path, int32_t quality);

}  // namespace zrv::stavik::mdl_JPEG
