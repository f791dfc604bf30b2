// The control library's small drawing procedures: the outlines that round a face's corners pixel
// by pixel, the caption print with its access key, the scrolling fade band and a free-standing
// picture. They set single lines and pixels through the typed face surface, in its current units
// (pixels while a face is painted), and trap no errors: a failing surface call reaches the caller,
// which decides whether the rest of the face part is left out.
//
// Lines leave out their end point and boxes cover both corners, as the surface draws them; so the
// outlines' lines stop one pixel short of the corners named, and the corner pixels close them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "controls/foundation/mdl_Colors.h"
#include "platform/Declare.h"

namespace zrv::kavrin {

class FaceSurface;

namespace mdl_Draw {

// Corners cut over four pixels, all in pColor.
void hDrawRound4(FaceSurface& pSurface, int32_t L, int32_t T, int32_t R, int32_t B, int32_t pColor);
// Corners cut over three pixels: top and left in pLight, bottom and right in pDark.
void hDrawRound3(FaceSurface& pSurface, int32_t L, int32_t T, int32_t R, int32_t B, int32_t pLight, int32_t pDark);
// The top and left of hDrawRound3 only (a pressed round button).
void hDrawRound3Half(FaceSurface& pSurface, int32_t L, int32_t T, int32_t R, int32_t B, int32_t pColor);
// The bottom-right shadow of a round button.
void hDrawRoundShadow(FaceSurface& pSurface, int32_t L, int32_t T, int32_t R, int32_t B, int32_t pColor);
// Corners cut over five pixels: top and left in pLight, bottom and right in pDark.
void hDrawRound5(FaceSurface& pSurface, int32_t L, int32_t T, int32_t R, int32_t B, int32_t pLight, int32_t pDark);
// A square frame inside (L, T)-(R, B): top and left in pTopLeft, right and bottom in pBottomRight,
// one pixel in from the right and bottom edges.
void hDrawEdgeFrame(FaceSurface& pSurface, int32_t L, int32_t T, int32_t R, int32_t B, int32_t pTopLeft,
                    int32_t pBottomRight);

// Prints pText character by character at the current position, the first single "&" (not
// doubled, not last) left out and the character after it underlined; every other "&" is printed.
// Ends with a line end. The surface's underline setting is what it was before.
void hPrintAccelText(FaceSurface& pSurface, std::string_view pText);

// Paints fade band pIndex (0-5) along the bottom of the surface, stretched over its width and
// shifted by rOffset, in two copies when shifted, so that stepping the offset scrolls it without
// a seam. rOffset is wrapped into -width..width in place. An index outside 0-5 raises 9.
void hDrawFade(FaceSurface& pSurface, int32_t pIndex, int32_t& rOffset);

// Draws a picture (a resource path as a String, or a picture object) at an anchor or, with
// pInRect, at the anchor that pAlign picks in (pX, pY)-(pX2, pY2). Alignment codes: low two bits
// 0 left, 1 centre, 2 right; 0-2 middle, 4-6 top, 8-10 bottom. Bitmaps are copied with magenta
// left out; pictures that cannot be copied are painted as they are. Every statement goes on after
// an error.
void hDrawPicture(int32_t pHDC, FaceSurface& pSurface, int32_t pX, int32_t pY, const Variant& pPicture,
                  double pFactor, int32_t pAlign, bool pInRect, int32_t pX2, int32_t pY2);

}  // namespace mdl_Draw
}  // namespace zrv::kavrin
