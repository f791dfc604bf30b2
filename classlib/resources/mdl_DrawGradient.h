// Two-colour gradient fills for the drawing tools: smooth horizontal and vertical fills through
// the drawing layer's GradientFill, and a fill at any angle built from solid stripes (the engine
// of the drawing front's GRADIENT). Coordinates are device pixels; colours are Windows colour
// values (a negative value is a system colour).
//
// The angled fill keeps no state between calls and may run on any thread that owns its surface.
//
// One module serves the three component libraries, each through its binding:
//   ClassLibrary  inclusive corners: (x1, y1)-(x2, y2) fills x1..x2 x y1..y2;
//   Controls      the same, and the two-band fill (hGradientTwoBand);
//   Dialogs       the second corner exclusive: (x1, y1)-(x2, y2) fills x1..x2-1 x y1..y2-1, so the
//                 smooth fill under an angled one at 0, 90, 180 and 270 degrees stops one column
//                 and one row short of the stripes; coordinates that leave the 32-bit range raise
//                 overflow (6).
// No binding wraps around: the others keep such coordinates at the ends of the 32-bit range.
#pragma once

#include <cstdint>

#include "platform/Declare.h"

namespace zrv::stavik::mdl_DrawGradient {

enum class GradientBinding : uint8_t { ClassLibrary, Controls, Dialogs };

// Fills the rectangle (x1, y1)-(x2, y2) of pHDC, second corner as the binding has it, from
// pColor1 along the top row to pColor2 along the bottom row. pDevice is passed along for the callers' sake and not used.
void hGradientVertical(int32_t pHDC, const Variant& pDevice, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t pColor1, int32_t pColor2, GradientBinding pBinding = GradientBinding::ClassLibrary);
// The same from pColor1 in the left column to pColor2 in the right column.
void hGradientHorizontal(int32_t pHDC, const Variant& pDevice, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t pColor1, int32_t pColor2, GradientBinding pBinding = GradientBinding::ClassLibrary);
// The control library's two-band fill of the inclusive rectangle: rows y1..mid from pColor1 to the
// mean colour, then rows mid..y2 from pColor2 to the mean colour, mid = (y1 + y2) / 2 rounded half
// to even; row mid is painted by the second band, so the middle shows a sharp step.
void hGradientTwoBand(int32_t pHDC, const Variant& pDevice, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t pColor1, int32_t pColor2);

// Fills pW x pH pixels at (pX, pY) with a gradient running at pR degrees (0 left to right, 90 top
// to bottom, y growing downward) as pStripes solid stripes, fewer when a stripe would be narrower
// than pStripeMinDist pixels, never fewer than 2. The stripes go to the device's own context
// (its hdc); at exactly 0, 90, 180 and 270 degrees a smooth fill on pHDC lies beneath them.
// pDevice is a surface object (form, picture box, user control) whose FillStyle, FillColor,
// DrawStyle and ScaleMode are changed for the call and restored on every way out, also when a
// member of the device or the stripe division fails; that error (a pStripeMinDist of 0 is
// division by zero, 11) still reaches the caller. A Null pStripeMinDist leaves the count at
// pStripes. The binding chooses the smooth fill beneath (see above); the stripes are the same.
void hGradientAngle(int32_t pHDC, const Variant& pDevice, int32_t pX, int32_t pY, int32_t pW, int32_t pH, double pR,
                    int32_t pColor1, int32_t pColor2, int32_t pStripes, const Variant& pStripeMinDist,
                    GradientBinding pBinding = GradientBinding::ClassLibrary);

// A colour byte as a 16-bit vertex channel: the byte in the high half.
uint16_t hChannel(int32_t pByte);

}  // namespace zrv::stavik::mdl_DrawGradient
