// The markup label's drawing pass on arbitrary markup at arbitrary angles, outlines, alignments,
// smoothing and back styles, then the link hit test at a point and over every link it drew:
// nothing crashes, the pass ends, the link table keeps its entry 0 in front.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TextControlsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  auto& l = fuzzing::textControlsForm().control<kavrin::ctl_Label>("lblFuzz");
  // Bytes 0-7: the angle (a double, any value), then flags, alignment, outline width, smoothing,
  // back style and the hit point; the rest is the markup, at most 4 KiB.
  uint8_t head[14] = {};
  for (size_t i = 0; i < 14 && i < size; ++i) head[i] = data[i];
  double angle = 0;
  std::memcpy(&angle, head, sizeof angle);
  if (!std::isfinite(angle) || std::fabs(angle) > 1e9) angle = static_cast<int8_t>(head[0]);
  const std::string text = size > 14 ? std::string(reinterpret_cast<const char*>(data) + 14, std::min<size_t>(size - 14, 4096))
                                     : std::string();
  l.letTEXT(std::string());  // the settings' own passes on nothing, then one on the text
  l.letAUTOSIZE(false);
  l.letWORDWRAP((head[8] & 1) != 0);
  l.letTEXTBORDER((head[8] & 2) != 0);
  l.letLINKSMASK((head[8] & 4) != 0);
  l.letTEXTALIGN(static_cast<int8_t>(head[9]));
  l.letTEXTBORDERWIDTH(head[10] % 6);
  l.letANTIALIAS(static_cast<int8_t>(head[11]));
  l.letBACKSTYLE(head[8] >> 6);
  l.letANGLE(angle);
  l.letTEXT(text);
  const auto& links = l.links();
  if (links.empty()) std::abort();
  (void)l.linkAt(static_cast<int8_t>(head[12]) * 2.0, static_cast<int8_t>(head[13]) * 2.0);
  for (size_t i = 1; i < links.size(); ++i) {
    const auto& k = links[i];
    (void)l.linkAt((k.minX + k.maxX) / 2, (k.minY + k.maxY) / 2);
  }
  return 0;
}
