// The zoom pad's pictures, drawn by the project from the pad's fixed geometry: the mask "hot" (the
// seven zone colours on magenta), the face at rest "bit", the faces with one button pressed "d03"
// to "d13", and the hand pointer "Hand". Faces and mask are 200 x 200 pixels and share one layout,
// so the zones follow the face exactly; the faces are magenta (the key colour) wherever the mask
// is.
//
// Layout (picture pixels, centred on (99.5, 113.5)): a red disc of radius 18; a magenta gap; the
// inner ring from 21 to 50, cyan at top and bottom and yellow at left and right; the outer ring
// from 50 to 71, blue at top and bottom and green at left and right; thin magenta lines along the
// diagonals between the quadrants; below, beyond radius 73, a black piece at the bottom left
// (x 28-99, y 132-199) and a white one at the bottom right (x 104-171, y 132-199).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Object.h"
#include "platform/draw/Image.h"

namespace zrv::kavrin::DollyArt {

inline constexpr int32_t kFaceSize = 200;
inline constexpr int32_t kPointerSize = 32;

// The zone colour (0x00BBGGRR) of the mask at a picture pixel; magenta outside every zone.
int32_t maskColorAt(int32_t x, int32_t y);

// The pictures as images (ARGB): "hot", "bit", "d03" ... "d13"; an unknown key gives "bit".
draw::Image face(std::string_view key);
draw::Image pointer();

// The calling thread's picture objects, drawn once: faces and mask as bitmaps, the pointer as a
// cursor. An unknown key gives Nothing.
ObjectRef picture(std::string_view key);

}  // namespace zrv::kavrin::DollyArt
