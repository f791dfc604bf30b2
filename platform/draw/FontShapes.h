// Glyph shapes the font engine draws without a font file.
#pragma once

#include <vector>

#include "platform/draw/Font.h"

namespace zrv::draw {

// The outline of Marlett's glyph for a byte as closed polygons in em units, x to the right and y
// up from the baseline (the face's whole em lies above the baseline). Polygons wound the other
// way cut holes. Returns false for bytes that have no glyph (they advance but draw nothing).
bool marlettShape(unsigned char c, std::vector<std::vector<PointD>>& contours);

}  // namespace zrv::draw
