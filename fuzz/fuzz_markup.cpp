// The markup renderer on a headless picture box with arbitrary text, angle, frame and options:
// nothing crashes, every closed link has one to three regions, and the results are finite numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "MarkupFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::stavik::mdl_DrawMultiText;
  zrv::fuzzing::MarkupInput in = zrv::fuzzing::readMarkupInput(data, size);
  const zrv::ObjectRef surface = zrv::fuzzing::markupSurface();
  zrv::fuzzing::resetMarkupSurface(surface);
  std::vector<tMultiTextLink> links(1);
  try {
    hDrawMultiText(zrv::Variant(surface), in.x1, in.y1, in.x2, in.y2, in.text, links, in.options);
  } catch (const zrv::Error&) {
    return 0;  // only the frame's angle conversion may raise, and a 16-bit angle never does
  }
  for (size_t i = 1; i < links.size(); ++i)
    if (links[i].regionCount < 0 || links[i].regionCount > 3) std::abort();  // 0: a link never closed
  if (!std::isfinite(vTextHeight()) || vLastWidth() < 0) std::abort();
  return 0;
}
