#include "platform/draw/Surface.h"

#include <algorithm>
#include <new>

namespace zrv::draw {

namespace {
// Rows start on cache lines so the row loops of fills and blits run on aligned vectors.
constexpr std::align_val_t kSurfaceAlign{64};
}  // namespace

std::shared_ptr<Surface> Surface::create(int width, int height, bool bottomUp) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      int64_t{width} * height > kMaxPixels)
    return nullptr;
  // The stride stays the plain width * 4 that the platform promises for 32-bit rows: callers of a
  // DIB section compute pixel addresses with it.
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* memory = static_cast<Pixel*>(::operator new(count * sizeof(Pixel), kSurfaceAlign, std::nothrow));
  if (!memory) return nullptr;
  std::fill_n(memory, count, Pixel{0});
  std::shared_ptr<Surface> s(new Surface());
  s->place(memory, width, height, static_cast<ptrdiff_t>(width) * 4, bottomUp);
  s->owned_ = true;
  return s;
}

std::shared_ptr<Surface> Surface::wrap(void* memory, int width, int height, ptrdiff_t strideBytes, bool bottomUp,
                                       std::shared_ptr<void> keepAlive) {
  if (!memory || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      strideBytes < static_cast<ptrdiff_t>(width) * 4 || strideBytes % 4 != 0 ||
      reinterpret_cast<uintptr_t>(memory) % alignof(Pixel) != 0)
    return nullptr;
  std::shared_ptr<Surface> s(new Surface());
  s->place(static_cast<Pixel*>(memory), width, height, strideBytes, bottomUp);
  s->keepAlive_ = std::move(keepAlive);
  return s;
}

Surface::~Surface() {
  if (owned_) ::operator delete(memory_, kSurfaceAlign);
}

void Surface::place(Pixel* memory, int width, int height, ptrdiff_t strideBytes, bool bottomUp) {
  memory_ = memory;
  width_ = width;
  height_ = height;
  strideBytes_ = strideBytes;
  bottomUp_ = bottomUp;
  const ptrdiff_t step = strideBytes / 4;
  pitch_ = bottomUp ? -step : step;
  rowZero_ = bottomUp ? memory + static_cast<ptrdiff_t>(height - 1) * step : memory;
}

void Surface::fill(Pixel p) noexcept {
  for (int y = 0; y < height_; ++y) std::fill_n(row(y), width_, p);
}

}  // namespace zrv::draw
