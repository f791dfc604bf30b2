// The face caption on a headless picture box with arbitrary text, alignment, rectangle, press
// offset and outline, then the link hit test on the list it left and on a list of arbitrary links,
// and tag stripping: nothing crashes or hangs, no error leaves the caption, and the link list keeps
// its placeholder in front.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "MarkupFuzz.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/StdFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  using namespace zrv::kavrin;
  const ObjectRef surface = fuzzing::markupSurface();
  fuzzing::resetMarkupSurface(surface);
  auto& box = dynamic_cast<forms::PictureBox&>(*surface);
  static std::unique_ptr<ControlFaceSurface> face =
      std::make_unique<ControlFaceSurface>(box, box.drawSurface(), box.scaleSpaceOf());

  // Bytes 0-15: alignment, flags, rectangle (four signed bytes around a 120 x 80 box), two links
  // (each start x, start y, end x, end y), the point; the rest is the text, at most 4 KiB.
  uint8_t head[16] = {};
  for (size_t i = 0; i < 16 && i < size; ++i) head[i] = data[i];
  const std::string text = size > 16 ? std::string(reinterpret_cast<const char*>(data) + 16, std::min<size_t>(size - 16, 4096))
                                     : std::string();
  FaceStyle st;
  st.TextAlign = static_cast<int8_t>(head[0]);
  st.PressOffset = head[1] & 1;
  st.TextBorder = (head[1] & 2) != 0;
  st.TextBorderColor = 0x808080;
  st.TextColor = 0x102030;
  st.TextFont = make<draw::StdFont>();
  const int32_t x1 = 10 + static_cast<int8_t>(head[2]), y1 = 10 + static_cast<int8_t>(head[3]);
  const int32_t x2 = 130 + static_cast<int8_t>(head[4]), y2 = 90 + static_cast<int8_t>(head[5]);
  std::vector<LinkArea> links(1);
  mdl_DrawButton::hDrawCaption(links, box.hDC(), *face, st, x1, y1, x2, y2, (head[1] & 4) != 0 ? text : "");
  if (links.empty() || !links[0].Target.empty()) std::abort();
  const bool twips = (head[1] & 8) != 0;
  const int32_t px = static_cast<int8_t>(head[14]) * (twips ? 15 : 1), py = static_cast<int8_t>(head[15]) * (twips ? 15 : 1);
  (void)mdl_DrawButton::hLinkAtPoint(links, px, py, twips);
  std::vector<LinkArea> made(1);
  for (int i = 0; i < 2; ++i) {
    const uint8_t* l = head + 6 + 4 * i;
    made.push_back({"t" + std::to_string(i), static_cast<int8_t>(l[0]), static_cast<int8_t>(l[1]),
                    static_cast<int8_t>(l[2]), static_cast<int8_t>(l[3]), head[1] >> 4});
  }
  (void)mdl_DrawButton::hLinkAtPoint(made, px, py, twips);
  (void)mdl_DrawButton::hStripTags(text);
  return 0;
}
