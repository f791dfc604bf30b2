// A surface: a rectangle of 32-bit pixels in memory, the one pixel format of the drawing layer.
//
// A pixel is the 32-bit word of a 32-bit device-independent bitmap: bytes blue, green, red and an
// unused fourth in memory, so 0x00RRGGBB as a number. Colours of the drawing interface (COLORREF,
// 0x00BBGGRR) swap red and blue on the way in and out. Rows may lie top-down or bottom-up in
// memory (a bitmap header with a positive height stores the bottom row first); row(y) hides that,
// y = 0 is always the top row. A surface owns its memory or wraps memory that someone else keeps
// (a window's frame buffer); either way the pixels are reached directly, with no copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zrv::draw {

using Pixel = uint32_t;

constexpr Pixel pixelFromColor(uint32_t colorRef) {
  return ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) | ((colorRef >> 16) & 0xFFu);
}
constexpr uint32_t colorFromPixel(Pixel p) {
  return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

class Surface {
 public:
  // The largest side and pixel count a surface accepts (beyond them creation fails).
  static constexpr int kMaxSide = 32767;
  static constexpr int64_t kMaxPixels = int64_t{1} << 27;  // 512 MiB of pixels

  // A zero-filled surface of its own; null for a size that is not positive or too large.
  static std::shared_ptr<Surface> create(int width, int height, bool bottomUp = false);
  // A surface over memory it does not own: rows of strideBytes bytes (at least width * 4), the
  // first row in memory the bottom one when bottomUp. keepAlive, when given, is held as long as
  // the surface. Null when the geometry does not make sense.
  static std::shared_ptr<Surface> wrap(void* memory, int width, int height, ptrdiff_t strideBytes, bool bottomUp,
                                       std::shared_ptr<void> keepAlive = {});

  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface();

  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }
  bool bottomUp() const noexcept { return bottomUp_; }
  // The first pixel in memory and the size of the whole block.
  Pixel* memory() noexcept { return memory_; }
  const Pixel* memory() const noexcept { return memory_; }
  size_t byteSize() const noexcept { return static_cast<size_t>(strideBytes_) * static_cast<size_t>(height_); }
  ptrdiff_t strideBytes() const noexcept { return strideBytes_; }

  // Row y counted from the top (0 <= y < height: not checked here).
  Pixel* row(int y) noexcept { return rowZero_ + static_cast<ptrdiff_t>(y) * pitch_; }
  const Pixel* row(int y) const noexcept { return rowZero_ + static_cast<ptrdiff_t>(y) * pitch_; }
  // Pixels from one row to the next (negative for bottom-up memory).
  ptrdiff_t pitch() const noexcept { return pitch_; }

  bool contains(int x, int y) const noexcept { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  Pixel pixel(int x, int y) const noexcept { return contains(x, y) ? row(y)[x] : 0; }
  void setPixel(int x, int y, Pixel p) noexcept {
    if (contains(x, y)) row(y)[x] = p;
  }
  void fill(Pixel p) noexcept;

 private:
  Surface() = default;
  void place(Pixel* memory, int width, int height, ptrdiff_t strideBytes, bool bottomUp);

  int width_ = 0;
  int height_ = 0;
  bool bottomUp_ = false;
  ptrdiff_t strideBytes_ = 0;
  ptrdiff_t pitch_ = 0;
  Pixel* memory_ = nullptr;
  Pixel* rowZero_ = nullptr;
  bool owned_ = false;
  std::shared_ptr<void> keepAlive_;
};

}  // namespace zrv::draw
