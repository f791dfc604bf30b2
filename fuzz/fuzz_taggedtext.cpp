// The tagged-text renderer on a headless picture box with arbitrary text, frame and options: the
// surface's errors may reach the caller, nothing crashes, and the link list keeps its empty
// placeholder in front.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "MarkupFuzz.h"
#include "classlib/resources/mdl_Draw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::stavik;
  zrv::fuzzing::MarkupInput in = zrv::fuzzing::readMarkupInput(data, size);
  const zrv::ObjectRef surface = zrv::fuzzing::markupSurface();
  zrv::fuzzing::resetMarkupSurface(surface);
  std::vector<mdl_Draw::LinkArea> links;
  const auto x1 = static_cast<int32_t>(in.x1), y1 = static_cast<int32_t>(in.y1);
  const auto x2 = static_cast<int32_t>(in.x2), y2 = static_cast<int32_t>(in.y2);
  try {
    mdl_Draw::hDrawTaggedText(zrv::Variant(surface), x1, y1, x2, y2, in.text, links, in.options.alignment,
                              in.options.highlightLinks, 0xFFFF80, in.options.wordWrap, in.options.outline, 0x808080,
                              true);
  } catch (const zrv::Error&) {
    return 0;
  }
  if (links.empty() || !links[0].Target.empty()) std::abort();
  return 0;
}
