// DrawText's layout on arbitrary text, flags and rectangles: never fails, and every line fits the
// rules that hold whatever the text: lines stack by the line height, the bounds hold every line,
// an ellipsis line is no wider than the rectangle unless "..." alone is, and a prefix underline
// lies within its line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/draw/TextLayout.h"

namespace {

class FuzzMeasure final : public zrv::draw::TextMeasure {
 public:
  int32_t advance(unsigned char c) const override { return c % 13; }  // zero widths too
  int32_t lineHeight() const override { return 13; }
  int32_t externalLeading() const override { return 2; }
  int32_t aveCharWidth() const override { return 5; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::draw;
  if (size < 8) return 0;
  uint32_t format;
  int16_t width, height;
  std::memcpy(&format, data, 4);
  std::memcpy(&width, data + 4, 2);
  std::memcpy(&height, data + 6, 2);
  const std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);
  const LayoutRect rect{-7, 3, -7 + width, 3 + height};
  FuzzMeasure m;
  const TextLayout l = layoutText(text, rect, format, m);
  const uint32_t flags = (format & DT_TABSTOP) ? format & ~0xFF00u : format;
  const int32_t step = 13 + ((flags & DT_EXTERNALLEADING) ? 2 : 0);
  for (size_t i = 0; i < l.lines.size(); ++i) {
    const LayoutLine& line = l.lines[i];
    if (i > 0 && line.y != l.lines[i - 1].y + step) __builtin_trap();
    if (line.width < 0 || line.width > l.bounds.right - l.bounds.left) __builtin_trap();
    if (line.underlineWidth < 0) __builtin_trap();
    if (line.underlineWidth > 0 && (line.underlineX < line.x || line.underlineX + line.underlineWidth > line.x + line.width)) {
      __builtin_trap();
    }
    if ((flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) && !(flags & DT_PATH_ELLIPSIS) && width >= 0 &&
        line.width > width && line.width > m.advance('.') * 3) {
      __builtin_trap();
    }
  }
  if (l.bounds.bottom - l.bounds.top != static_cast<int32_t>(l.lines.size()) * step) __builtin_trap();
  return 0;
}
