// The term editor's drawing pass on arbitrary terms, also wrapped in deep bracket nesting, with an
// arbitrary selection, then the hit test and the caret keys: nothing crashes, the pass ends, every
// glyph stands for a text position of the term, and the hit test answers a caret position.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TextControlsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  auto& t = fuzzing::textControlsForm().control<kavrin::ctl_TermEdit>("trmFuzz");
  // Bytes 0-3: nesting depth (0 to 1023, the term put inside that many brackets), selection start
  // and length, hit test x; the rest is the term, at most 2 KiB.
  uint8_t head[4] = {};
  for (size_t i = 0; i < 4 && i < size; ++i) head[i] = data[i];
  std::string term = size > 4 ? std::string(reinterpret_cast<const char*>(data) + 4, std::min<size_t>(size - 4, 2048))
                              : std::string();
  const size_t depth = (head[0] & 0x03) * 256u + (head[0] & 0xFC);
  if (depth > 0) term = std::string(depth, (head[1] & 1) ? '[' : '(') + term + std::string(depth / 2, ')');
  t.letTERM(term);
  const int32_t length = static_cast<int32_t>(term.size());
  t.letSELSTART(std::min<int32_t>(head[1], length));
  t.letSELLENGTH(head[2] % 8);
  t.hDraw();
  for (size_t i = 1; i < t.glyphs().size(); ++i) {
    const int32_t p = t.glyphs()[i].position;
    if (p < 0 || p > length + 1) std::abort();
  }
  const int32_t hit = t.HITTEST(static_cast<int8_t>(head[3]) * 4, 0);
  if (hit < 0 || hit > length) std::abort();
  for (int16_t code : {static_cast<int16_t>((head[3] & 1) ? 37 : 39), static_cast<int16_t>((head[3] & 2) ? 8 : 46)}) {
    t.UserControl_KeyDown(code, 0);
    t.UserControl_KeyUp(code, 0);
  }
  if (t.SELSTART() < 0 || t.SELSTART() > static_cast<int32_t>(t.TERM().size())) std::abort();
  return 0;
}
