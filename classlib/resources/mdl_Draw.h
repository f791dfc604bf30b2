// The tagged-text renderer of captions and text blocks: the markup language and line forming of
// the markup renderer (mdl_DrawMultiText), but every word goes through the surface's own text
// output (PrintOn, or Print where a surface has no PrintOn), so the surface's whole font shows,
// underline and strike-through included (captions turn access keys into "<U>x</U>"). No rotation.
//
// Links are recorded as LinkArea entries from 1 on (entry 0 is a placeholder). With the border
// flag each word is first printed at the eight positions one unit around it in the border
// colour. The surface's errors are not trapped: they reach the caller.
//
// Results per thread: the widest line and the block height (the surface's CurrentY after the
// block minus y1). The current position ends at the start of the line below the last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik::mdl_Draw {

struct LinkArea {
  std::string Target;
  int32_t StartX = 0;
  int32_t StartY = 0;
  int32_t EndX = 0;
  int32_t EndY = 0;
  int32_t LineHeight = 0;
};

void hDrawTaggedText(const Variant& pDevice, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& pText,
                     std::vector<LinkArea>& rLinks, int32_t pTextAlign, bool pHighlight, int32_t pHighlightColor,
                     bool pWordWrap, bool pTextBorder, int32_t pTextBorderColor, bool pResetLinks);

// The last block's widest line and height on this thread (0 until the first block).
int32_t vLastWidth();
int32_t vLastHeight();

}  // namespace zrv::stavik::mdl_Draw
