/*
 * Draws a block of tagged text inside an upright rectangle by filling in a renderer's frame and
 * options, running it once and keeping the block's size for the thread. The two size functions
 * read what the last completed run left behind.
 */
#include "classlib/resources/mdl_Draw.h"

#include <algorithm>

#include "classlib/resources/MarkupEngine.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

namespace zrv::stavik::mdl_Draw {

namespace {

struct TaggedResults {
  int32_t width = 0;
  int32_t height = 0;
};
thread_local TaggedResults tTaggedResults;

}  // namespace

void hDrawTaggedText(const Variant& pDevice, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& pText,
                     std::vector<LinkArea>& rLinks, int32_t pTextAlign, bool pHighlight, int32_t pHighlightColor,
                     bool pWordWrap, bool pTextBorder, int32_t pTextBorderColor, bool pResetLinks) {
  // Comes before the device check, so the old links are gone even when the call raises.
  if (pResetLinks) rLinks.assign(1, LinkArea{});
  if (!pDevice.isObject()) raise(err::ObjectRequired);
  markup::Device dev(pDevice.objectRef(), false);
  markup::Render render(dev, markup::Kind::Tagged);
  mdl_DrawMultiText::Frame& f = render.frame;
  f.x1 = std::min(x1, x2);
  f.y1 = std::min(y1, y2);
  f.x2 = std::max(x1, x2);
  f.y2 = std::max(y1, y2);
  f.w = f.x2 - f.x1;
  f.h = f.y2 - f.y1;
  // Cosine 1 and sine 0 give an unrotated text direction.
  f.c = 1;
  f.s = 0;
  render.options.alignment = pTextAlign;
  render.options.wordWrap = pWordWrap;
  render.options.highlightLinks = pHighlight;
  render.options.linkBackColor = pHighlightColor;
  render.border = pTextBorder;
  render.borderColor = pTextBorderColor;
  render.taggedLinks = &rLinks;
  // A run that reports false leaves the position and the thread's earlier sizes unchanged.
  if (!render.run(pText)) return;
  dev.let("CurrentX", Variant(f.x1));
  dev.let("CurrentY", Variant(render.endY));
  int32_t width = 0, height = 0;
  markup::toWhole(render.lastWidth, width);
  // Read back from the surface: y1 = 10 and a final CurrentY of 58 give 48.
  markup::toWhole(dev.get("CurrentY").toDouble() - f.y1, height);
  tTaggedResults.width = width;
  tTaggedResults.height = height;
}

int32_t vLastWidth() { return tTaggedResults.width; }
int32_t vLastHeight() { return tTaggedResults.height; }

}  // namespace zrv::stavik::mdl_Draw
