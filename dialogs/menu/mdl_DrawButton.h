// The dialog library's build of the control library's drawing core: the same procedures
// (kavrin::mdl_DrawButton), bound to this library's gradient revision (the second corner of a
// smooth fill left out), its service accessors, its own hidden resource form
// (frm_ResourceControls with pic_Icon2Pic and img_Convert), the tagged-text renderer and a pair
// of highlight tints of its own per thread. Rectangles whose edges would leave the 32-bit range
// raise overflow (6).
//
// The library's forms derive the colours of a style record and draw it themselves; the face
// procedure of the control library is not part of this build.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/mdl_DrawButton.h"

namespace zrv::kavrin {
class FaceSurface;
}

namespace zrv::gorvan::mdl_DrawButton {

using kavrin::FaceStyle;
using kavrin::LinkArea;

// The binding the two procedures below draw with.
const kavrin::mdl_DrawButton::DrawBinding& binding();

// Fills the derived colours of rStyle for the look (hover, pressed).
void hComputeColors(kavrin::FaceSurface& pSurface, FaceStyle& rStyle, bool pHover, bool pPressed);
// Draws rStyle over (x1, y1)-(x2, y2): fill, focus, icon, border and caption by its border style.
void hDrawItem(int32_t pHDC, kavrin::FaceSurface& pSurface, FaceStyle& rStyle, bool pHover, bool pPressed, int32_t x1,
               int32_t y1, int32_t x2, int32_t y2, std::vector<LinkArea>& rLinks);
// Forgets the calling thread's tints of this library.
void forgetHighlight();

}  // namespace zrv::gorvan::mdl_DrawButton
