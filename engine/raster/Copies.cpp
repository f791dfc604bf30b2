// Rectangle copies, the exact quarter turns and mirrors, the resampler and the alpha merge.
// A node given as its own source is copied first, so every member reads a source that its own
// writes cannot change.
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>
#include <cmath>

#include "engine/raster/Combiner.h"

namespace zrv::nerrix {

namespace {

// The source to read from: the node itself, or a copy of it when it is also the target.
class SourceView {
 public:
  SourceView(const RESOURCE& source, const RESOURCE& target) {
    if (&source == &target) copy_.emplace(source);
    node_ = copy_ ? &*copy_ : &source;
  }
  const RESOURCE& operator*() const { return *node_; }
  const RESOURCE* operator->() const { return node_; }

 private:
  std::optional<RESOURCE> copy_;
  const RESOURCE* node_;
};

uint32_t* rowOf(const RESOURCE& image, int64_t y) { return image.longData + y * image.width; }

void clipCopy(RESOURCE& target, int64_t dx1, int64_t dy1, int64_t dx2, int64_t dy2, const RESOURCE& src,
              int64_t sx1, int64_t sy1, int64_t sx2, int64_t sy2, int32_t drawMode, uint32_t keyColour,
              unsigned char transparency, uint32_t silhouetteColour) {
  if (!hasPixels(target) || !hasPixels(src)) return;
  if (sx1 > sx2) std::swap(sx1, sx2);
  if (sy1 > sy2) std::swap(sy1, sy2);
  if (dx1 > dx2) std::swap(dx1, dx2);
  if (dy1 > dy2) std::swap(dy1, dy2);
  const int64_t W = src.width, H = src.height, TW = target.width, TH = target.height;
  if (sx1 >= W || sy1 >= H || sx2 < 0 || sy2 < 0 || dx1 >= TW || dy1 >= TH || dx2 < 0 || dy2 < 0) return;
  sx1 = std::max<int64_t>(sx1, 0);
  sy1 = std::max<int64_t>(sy1, 0);
  sx2 = std::min(sx2, W - 1);
  sy2 = std::min(sy2, H - 1);
  // The target is clipped to the image and the source shrunk in proportion.
  int64_t dw = dx2 - dx1 + 1, dh = dy2 - dy1 + 1, sw = sx2 - sx1 + 1, sh = sy2 - sy1 + 1;
  if (dx1 < 0) {
    sx1 -= dx1 * sw / dw;
    dx1 = 0;
  }
  if (dy1 < 0) {
    sy1 -= dy1 * sh / dh;
    dy1 = 0;
  }
  if (dx2 >= TW) {
    sx2 += (TW - 1 - dx2) * sw / dw;
    dx2 = TW - 1;
  }
  if (dy2 >= TH) {
    sy2 += (TH - 1 - dy2) * sh / dh;
    dy2 = TH - 1;
  }
  if (sx2 < sx1 || sy2 < sy1) return;
  dw = dx2 - dx1 + 1;
  dh = dy2 - dy1 + 1;
  sw = sx2 - sx1 + 1;
  sh = sy2 - sy1 + 1;
  const int64_t stepX = sw * 4096 / dw, stepY = sh * 4096 / dh;
  const bool unscaledRow = sw == dw;
  const bool streaming = static_cast<size_t>(dw * dh) * 4 >= kStreamingBytes;
  for (int64_t j = 0; j < dh; ++j) {
    const uint32_t* from = rowOf(src, (sy1 * 4096 + j * stepY) >> 12) + sx1;
    uint32_t* to = rowOf(target, dy1 + j) + dx1;
    if (unscaledRow && drawMode == 0) {
      if (streaming)
        streamCopyNoFence(to, from, static_cast<size_t>(dw));
      else
        std::memcpy(to, from, static_cast<size_t>(dw) * 4);
      continue;
    }
    // The common modes run their own loops with the combiner's formula inlined.
    auto run = [&](auto op) {
      if (unscaledRow)
        for (int64_t i = 0; i < dw; ++i) to[i] = op(from[i], to[i]);
      else
        for (int64_t i = 0; i < dw; ++i) to[i] = op(from[(i * stepX) >> 12], to[i]);
    };
    switch (drawMode) {
      case 0:
        run([](uint32_t s, uint32_t) { return s; });
        break;
      case 1:
        run([keyColour](uint32_t s, uint32_t d) { return s != keyColour ? s : d; });
        break;
      case kDrawSilhouette:
        run([keyColour, silhouetteColour](uint32_t s, uint32_t d) { return s != keyColour ? silhouetteColour : d; });
        break;
      case 4:
        run([](uint32_t s, uint32_t d) { return mixColour(s, d, s >> 24); });
        break;
      case 8:
        run([](uint32_t s, uint32_t d) { return addColour(s, d); });
        break;
      case 64:
        run([](uint32_t s, uint32_t d) { return lightColour(s, d); });
        break;
      default:
        run([&](uint32_t s, uint32_t d) { return combinePixel(s, d, drawMode, keyColour, transparency); });
        break;
    }
  }
  if (streaming) std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Re-creates the target as an image of w x h and moves source pixel (x, y) to place(x, y).
template <typename Place>
void remap(RESOURCE& target, const RESOURCE& source, int32_t w, int32_t h, Place place) {
  SourceView src(source, target);
  target.CREATE(ID_ResType_Bitmap, "", w, h);
  if (!hasPixels(*src) || !hasPixels(target)) return;
  for (int64_t y = 0; y < src->height; ++y)
    for (int64_t x = 0; x < src->width; ++x) {
      const auto [tx, ty] = place(x, y);
      target.longData[ty * target.width + tx] = src->longData[y * src->width + x];
    }
}

}  // namespace

void RESOURCE::CLIP(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, const RESOURCE& source, int32_t sx1,
                    int32_t sy1, int32_t sx2, int32_t sy2, int32_t drawMode, uint32_t keyColour,
                    unsigned char transparency, uint32_t silhouetteColour) {
  SourceView src(source, *this);
  clipCopy(*this, dx1, dy1, dx2, dy2, *src, sx1, sy1, sx2, sy2, drawMode, keyColour, transparency, silhouetteColour);
}

void RESOURCE::CLIP(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, const RESOURCE& source, int32_t sx1,
                    int32_t sy1, int32_t drawMode, uint32_t keyColour, unsigned char transparency,
                    uint32_t silhouetteColour) {
  SourceView src(source, *this);
  clipCopy(*this, dx1, dy1, dx2, dy2, *src, sx1, sy1, int64_t{src->width} - 1, int64_t{src->height} - 1, drawMode,
           keyColour, transparency, silhouetteColour);
}

void RESOURCE::CLIP(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, const RESOURCE& source, int32_t drawMode,
                    uint32_t keyColour, unsigned char transparency, uint32_t silhouetteColour) {
  SourceView src(source, *this);
  clipCopy(*this, dx1, dy1, dx2, dy2, *src, 0, 0, int64_t{src->width} - 1, int64_t{src->height} - 1, drawMode,
           keyColour, transparency, silhouetteColour);
}

void RESOURCE::CLIP(int32_t dx, int32_t dy, const RESOURCE& source, int32_t sx1, int32_t sy1, int32_t sx2,
                    int32_t sy2, int32_t drawMode, uint32_t keyColour, unsigned char transparency,
                    uint32_t silhouetteColour) {
  SourceView src(source, *this);
  clipCopy(*this, dx, dy, int64_t{dx} + sx2 - sx1, int64_t{dy} + sy2 - sy1, *src, sx1, sy1, sx2, sy2, drawMode,
           keyColour, transparency, silhouetteColour);
}

void RESOURCE::CLIP(const RESOURCE& source, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t drawMode,
                    uint32_t keyColour, unsigned char transparency, uint32_t silhouetteColour) {
  SourceView src(source, *this);
  clipCopy(*this, 0, 0, int64_t{width} - 1, int64_t{height} - 1, *src, sx1, sy1, sx2, sy2, drawMode, keyColour,
           transparency, silhouetteColour);
}

void RESOURCE::CLIP(int32_t dx, int32_t dy, const RESOURCE& source, int32_t sx, int32_t sy, int32_t drawMode,
                    uint32_t keyColour, unsigned char transparency, uint32_t silhouetteColour) {
  SourceView src(source, *this);
  const int64_t w = src->width, h = src->height;
  clipCopy(*this, dx, dy, int64_t{dx} + w - 1 - sx, int64_t{dy} + h - 1 - sy, *src, sx, sy, w - 1, h - 1, drawMode,
           keyColour, transparency, silhouetteColour);
}

void RESOURCE::CLIP(const RESOURCE& source, int32_t sx, int32_t sy, int32_t drawMode, uint32_t keyColour,
                    unsigned char transparency, uint32_t silhouetteColour) {
  SourceView src(source, *this);
  clipCopy(*this, 0, 0, int64_t{width} - 1, int64_t{height} - 1, *src, sx, sy, int64_t{src->width} - 1,
           int64_t{src->height} - 1, drawMode, keyColour, transparency, silhouetteColour);
}

void RESOURCE::CLIP(int32_t dx, int32_t dy, const RESOURCE& source, int32_t drawMode, uint32_t keyColour,
                    unsigned char transparency, uint32_t silhouetteColour) {
  SourceView src(source, *this);
  clipCopy(*this, dx, dy, int64_t{dx} + src->width - 1, int64_t{dy} + src->height - 1, *src, 0, 0,
           int64_t{src->width} - 1, int64_t{src->height} - 1, drawMode, keyColour, transparency, silhouetteColour);
}

void RESOURCE::CLIP(const RESOURCE& source, int32_t drawMode, uint32_t keyColour, unsigned char transparency,
                    uint32_t silhouetteColour) {
  SourceView src(source, *this);
  clipCopy(*this, 0, 0, int64_t{width} - 1, int64_t{height} - 1, *src, 0, 0, int64_t{src->width} - 1,
           int64_t{src->height} - 1, drawMode, keyColour, transparency, silhouetteColour);
}

void RESOURCE::CLIP(const RESOURCE& source) {
  if (&source == this) return;  // a copy of itself changes nothing
  if (source.width == width && source.height == height) {
    if (hasPixels(*this) && hasPixels(source))
      std::memcpy(longData, source.longData, static_cast<size_t>(pixelCount) * 4);
    return;
  }
  clipCopy(*this, 0, 0, int64_t{width} - 1, int64_t{height} - 1, source, 0, 0, int64_t{source.width} - 1,
           int64_t{source.height} - 1, 0, 0, 0, 0);
}

void RESOURCE::TURNRIGHT(const RESOURCE& source) {
  const int64_t h = source.height;
  remap(*this, source, source.height, source.width,
        [h](int64_t x, int64_t y) { return std::pair<int64_t, int64_t>{h - 1 - y, x}; });
}

void RESOURCE::TURNLEFT(const RESOURCE& source) {
  const int64_t w = source.width;
  remap(*this, source, source.height, source.width,
        [w](int64_t x, int64_t y) { return std::pair<int64_t, int64_t>{y, w - 1 - x}; });
}

void RESOURCE::TURN(const RESOURCE& source) {
  const int64_t w = source.width, h = source.height;
  remap(*this, source, source.width, source.height,
        [w, h](int64_t x, int64_t y) { return std::pair<int64_t, int64_t>{w - 1 - x, h - 1 - y}; });
}

void RESOURCE::FLIPX(const RESOURCE& source) {
  const int64_t w = source.width;
  remap(*this, source, source.width, source.height,
        [w](int64_t x, int64_t y) { return std::pair<int64_t, int64_t>{w - 1 - x, y}; });
}

void RESOURCE::FLIPY(const RESOURCE& source) {
  const int64_t h = source.height;
  remap(*this, source, source.width, source.height,
        [h](int64_t x, int64_t y) { return std::pair<int64_t, int64_t>{x, h - 1 - y}; });
}

namespace {

constexpr uint32_t kMissing = 0xFFFFFFFFu;

uint32_t channel(uint32_t c, int shift) { return (c >> shift) & 255; }

// The average of count pixels (missing ones are never added), per channel, truncated. Up to 256
// pixels the sums stay below 2^16, and multiplying by ceil(2^32 / count) then shifting divides
// them exactly, far faster than a division.
uint64_t reciprocal(int64_t count) { return count > 0 && count <= 256 ? ((uint64_t{1} << 32) + count - 1) / count : 0; }
uint32_t average(uint64_t r, uint64_t g, uint64_t b, int64_t count, uint64_t m) {
  if (m) return static_cast<uint32_t>(((r * m) >> 32) << 16 | ((g * m) >> 32) << 8 | ((b * m) >> 32));
  const auto n = static_cast<uint64_t>(count);
  return static_cast<uint32_t>((r / n) << 16 | (g / n) << 8 | b / n);
}

// One axis of the resampler, worked out once per column or row: the nearest source index, and for
// enlarging the neighbour mixed in (before or after) with its weight, for shrinking the range of
// source indices averaged (the ends as the walk over p = trunc((i - 1) * f) .. (i + 1) * f gives).
struct Axis {
  enum Kind { Equal, Enlarge, Shrink } kind = Equal;
  std::vector<int64_t> nearest, lo, hi;
  std::vector<uint32_t> weight;
  std::vector<bool> before;
  std::vector<uint64_t> reciprocals;

  Axis(int64_t sourceSize, int64_t targetSize, double f) {
    kind = sourceSize == targetSize ? Equal : sourceSize < targetSize ? Enlarge : Shrink;
    const auto n = static_cast<size_t>(targetSize);
    nearest.resize(n);
    if (kind == Enlarge) weight.resize(n), before.resize(n);
    if (kind == Shrink) lo.resize(n), hi.resize(n), reciprocals.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const double at = static_cast<double>(i) * f;
      nearest[i] = truncTo64(at);
      if (kind == Enlarge) {
        const double d = (at - static_cast<double>(nearest[i])) * 512 - 255;
        const int64_t w = truncTo64(d * 0.75);
        before[i] = d < 0;
        weight[i] = static_cast<uint32_t>(w < 0 ? -w : w);
      } else if (kind == Shrink) {
        const double end = static_cast<double>(i + 1) * f;
        const int64_t first = truncTo64(static_cast<double>(static_cast<int64_t>(i) - 1) * f);
        lo[i] = std::max<int64_t>(first, 0);
        hi[i] = std::min<int64_t>(end >= static_cast<double>(first) ? truncTo64(std::floor(end)) : first - 1,
                                  sourceSize - 1);
        reciprocals[i] = reciprocal(hi[i] - lo[i] + 1);
      }
    }
  }
};

uint32_t enlargeSample(uint32_t before, uint32_t centre, uint32_t after, uint32_t weight, bool useBefore) {
  if (before == kMissing) before = centre;
  if (after == kMissing) after = centre;
  const uint32_t side = useBefore ? before : after;
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8)
    out |= ((weight * channel(side, shift) + (255 - weight) * channel(centre, shift)) / 255) << shift;
  return out;
}

// Both sides shrinking with every averaged range at most 256 pixels long (the common downscale).
// Sums of up to 256 channel bytes fit 16 bits, so the four channels of a pixel travel as four
// 16-bit lanes in the pixel's own byte order. The row's running totals wrap, yet their difference
// over a range is exact, since the true sum fits its lane. Each quotient is
// trunc(s * (1/n) + 0.5/n), which equals s / n for every s <= 255 n and n <= 256 (the float
// errors stay far below the 1/(2n) margin, with or without a fused multiply-add), and
// (m + 1 + (m >> 8)) >> 8 is m / 255 for every m up to 255 * 255.
using Bytes8 = uint8_t __attribute__((ext_vector_type(8)));
using Bytes16 = uint8_t __attribute__((ext_vector_type(16)));
using Words4 = uint16_t __attribute__((ext_vector_type(4)));
using Words8 = uint16_t __attribute__((ext_vector_type(8)));
using Words16 = uint16_t __attribute__((ext_vector_type(16)));
using Floats16 = float __attribute__((ext_vector_type(16)));
using Ints16 = int32_t __attribute__((ext_vector_type(16)));
using Dwords16 = uint32_t __attribute__((ext_vector_type(16)));

// Where a target column reads, in lanes: its range's running totals and its nearest column.
struct ShrinkColumn {
  uint32_t end, start, nearest;
};

struct ShrinkPlan {
  const uint8_t* source;  // the source's pixels as bytes
  size_t width, targetWidth;
  const Axis* ay;
  const ShrinkColumn* at;
  const float* hScale;  // per target lane: 1/n and 0.5/n of its column's range
  const float* hBias;
  const uint16_t* hMultiplier;  // per target lane: ceil(2^16 / n), when every n is 2..16
  uint16_t* columns;  // per source lane: the sum down the rows summed so far
  uint16_t* totals;   // per source lane, one pixel on: the running total along the nearest row
  int64_t* summedRows;  // the first and last row in columns (none when the last is before the first)
};

inline uint8_t mixShrunkLane(uint16_t horizontal, float hScale, float hBias, uint16_t vertical, float vScale,
                             float vBias) {
  const auto h = static_cast<int32_t>(static_cast<float>(horizontal) * hScale + hBias);
  const auto v = static_cast<int32_t>(static_cast<float>(vertical) * vScale + vBias);
  const int32_t m = (h << 7) + (v << 7) - v;
  return static_cast<uint8_t>((m + 1 + (m >> 8)) >> 8);
}

// With every range 2..16 pixels long, s / n is (s * ceil(2^16 / n)) >> 16 for every s <= 255 n,
// so the whole mix stays in 16-bit lanes.
inline uint8_t mixShrunkLaneNarrow(uint32_t horizontal, uint32_t hMultiplier, uint32_t vertical, uint32_t vMultiplier) {
  const uint32_t h = (horizontal * hMultiplier) >> 16, v = (vertical * vMultiplier) >> 16;
  const uint32_t m = ((h + v) << 7) - v;
  return static_cast<uint8_t>((m + 1 + (m >> 8)) >> 8);
}

// One target row. Compiled twice (plain and with wide vectors), so it is forced inline.
template <bool Narrow>
__attribute__((always_inline)) inline void shrinkRowBody(const ShrinkPlan& p, size_t y, uint8_t* out) {
  const size_t W = p.width, TW = p.targetWidth, sourceLanes = W * 4;
  const Axis& ay = *p.ay;
  uint16_t* __restrict columns = p.columns;
  uint16_t* __restrict totals = p.totals;
  const ShrinkColumn* __restrict at = p.at;
  // The column sums slide down with the row range (both ends only move down): rows leaving it
  // are taken off, rows entering it added; contiguous, so these run in full vectors.
  const int64_t lo = ay.lo[y], hi = ay.hi[y];
  int64_t& summedLo = p.summedRows[0];
  int64_t& summedHi = p.summedRows[1];
  auto rowAt = [&](int64_t q) { return p.source + static_cast<size_t>(q) * sourceLanes; };
  if (lo > summedHi || lo < summedLo || hi < summedHi) {
    const uint8_t* first = rowAt(lo);
    for (size_t k = 0; k < sourceLanes; ++k) columns[k] = first[k];
    summedLo = summedHi = lo;
  }
  for (; summedLo < lo; ++summedLo) {
    const uint8_t* row = rowAt(summedLo);
    for (size_t k = 0; k < sourceLanes; ++k) columns[k] = static_cast<uint16_t>(columns[k] - row[k]);
  }
  while (summedHi < hi) {
    const uint8_t* row = rowAt(++summedHi);
    for (size_t k = 0; k < sourceLanes; ++k) columns[k] = static_cast<uint16_t>(columns[k] + row[k]);
  }
  // Running totals along the nearest row, two pixels a step.
  const uint8_t* row = rowAt(ay.nearest[y]);
  const Words8 zero = {};
  Words8 carry = {};
  size_t x = 0;
  for (; x + 2 <= W; x += 2) {
    Bytes8 pair;
    std::memcpy(&pair, row + x * 4, sizeof pair);
    Words8 v = __builtin_convertvector(pair, Words8);
    v += __builtin_shufflevector(zero, v, 0, 0, 0, 0, 8, 9, 10, 11);
    v += carry;
    std::memcpy(totals + (x + 1) * 4, &v, sizeof v);
    carry = __builtin_shufflevector(v, v, 4, 5, 6, 7, 4, 5, 6, 7);
  }
  for (; x < W; ++x)
    for (size_t c = 0; c < 4; ++c)
      totals[(x + 1) * 4 + c] = static_cast<uint16_t>(totals[x * 4 + c] + row[x * 4 + c]);
  // The averages and their mix, four pixels a step; alpha lanes become 0.
  const auto n = static_cast<float>(hi - lo + 1);
  const float vScale = 1.0f / n, vBias = 0.5f / n;
  const auto vMultiplier = static_cast<uint16_t>((65536 + (hi - lo)) / (hi - lo + 1));
  auto horizontalAt = [&](size_t i) {
    Words4 end, start;
    std::memcpy(&end, totals + at[i].end, sizeof end);
    std::memcpy(&start, totals + at[i].start, sizeof start);
    return end - start;
  };
  auto verticalAt = [&](size_t i) {
    Words4 sum;
    std::memcpy(&sum, columns + at[i].nearest, sizeof sum);
    return sum;
  };
  const Bytes16 keep = {255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0};
  size_t i = 0;
  for (; i + 4 <= TW; i += 4) {
    const Words16 hw = __builtin_shufflevector(
        __builtin_shufflevector(horizontalAt(i), horizontalAt(i + 1), 0, 1, 2, 3, 4, 5, 6, 7),
        __builtin_shufflevector(horizontalAt(i + 2), horizontalAt(i + 3), 0, 1, 2, 3, 4, 5, 6, 7), 0, 1, 2, 3, 4, 5,
        6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const Words16 vw = __builtin_shufflevector(
        __builtin_shufflevector(verticalAt(i), verticalAt(i + 1), 0, 1, 2, 3, 4, 5, 6, 7),
        __builtin_shufflevector(verticalAt(i + 2), verticalAt(i + 3), 0, 1, 2, 3, 4, 5, 6, 7), 0, 1, 2, 3, 4, 5, 6,
        7, 8, 9, 10, 11, 12, 13, 14, 15);
    Bytes16 bytes;
    if constexpr (Narrow) {
      Words16 hMultiplier;
      std::memcpy(&hMultiplier, p.hMultiplier + i * 4, sizeof hMultiplier);
      const Words16 h = __builtin_convertvector(
          (__builtin_convertvector(hw, Dwords16) * __builtin_convertvector(hMultiplier, Dwords16)) >> 16, Words16);
      const Words16 v = __builtin_convertvector((__builtin_convertvector(vw, Dwords16) * vMultiplier) >> 16, Words16);
      const Words16 m = ((h + v) << 7) - v;
      bytes = __builtin_convertvector((m + 1 + (m >> 8)) >> 8, Bytes16);
    } else {
      Floats16 hScale, hBias;
      std::memcpy(&hScale, p.hScale + i * 4, sizeof hScale);
      std::memcpy(&hBias, p.hBias + i * 4, sizeof hBias);
      const Ints16 h = __builtin_convertvector(__builtin_convertvector(hw, Floats16) * hScale + hBias, Ints16);
      const Ints16 v = __builtin_convertvector(__builtin_convertvector(vw, Floats16) * vScale + vBias, Ints16);
      const Ints16 m = (h << 7) + (v << 7) - v;
      bytes = __builtin_convertvector((m + 1 + (m >> 8)) >> 8, Bytes16);
    }
    bytes &= keep;
    std::memcpy(out + i * 4, &bytes, sizeof bytes);
  }
  for (; i < TW; ++i) {
    const Words4 h = horizontalAt(i), v = verticalAt(i);
    for (size_t c = 0; c < 3; ++c)
      out[i * 4 + c] = Narrow ? mixShrunkLaneNarrow(h[c], p.hMultiplier[i * 4], v[c], vMultiplier)
                              : mixShrunkLane(h[c], p.hScale[i * 4], p.hBias[i * 4], v[c], vScale, vBias);
    out[i * 4 + 3] = 0;
  }
}

template <bool Narrow>
void shrinkRow(const ShrinkPlan& p, size_t y, uint8_t* out) {
  shrinkRowBody<Narrow>(p, y, out);
}
#if defined(__x86_64__) && defined(__clang__)
template <bool Narrow>
__attribute__((target("avx2"))) void shrinkRowWide(const ShrinkPlan& p, size_t y, uint8_t* out) {
  shrinkRowBody<Narrow>(p, y, out);
}
#endif

bool fitsShrinkPath(const Axis& a, int64_t sourceSize) {
  if (a.kind != Axis::Shrink || sourceSize > (int64_t{1} << 28)) return false;  // lane offsets in 32 bits
  for (size_t i = 0; i < a.nearest.size(); ++i)
    if (a.reciprocals[i] == 0 || a.nearest[i] < 0 || a.nearest[i] >= sourceSize) return false;
  return true;
}

void shrinkBoth(RESOURCE& target, const RESOURCE& src, const Axis& ax, const Axis& ay) {
  static_assert(std::endian::native == std::endian::little, "pixel lanes follow the bytes in memory");
  const auto W = static_cast<size_t>(src.width), TW = static_cast<size_t>(target.width);
  const size_t lanes = TW * 4;
  auto narrowAxis = [](const Axis& a) {
    for (size_t i = 0; i < a.lo.size(); ++i)
      if (a.hi[i] - a.lo[i] + 1 < 2 || a.hi[i] - a.lo[i] + 1 > 16) return false;
    return true;
  };
  const bool narrow = narrowAxis(ax) && narrowAxis(ay);
  std::vector<float> hScale(narrow ? 0 : lanes), hBias(narrow ? 0 : lanes);
  std::vector<uint16_t> hMultiplier(narrow ? lanes : 0);
  for (size_t x = 0; x < TW; ++x) {
    const int64_t n = ax.hi[x] - ax.lo[x] + 1;
    const auto at = static_cast<ptrdiff_t>(x * 4);
    if (narrow) {
      std::fill_n(hMultiplier.begin() + at, 4, static_cast<uint16_t>((65535 + n) / n));
    } else {
      std::fill_n(hScale.begin() + at, 4, 1.0f / static_cast<float>(n));
      std::fill_n(hBias.begin() + at, 4, 0.5f / static_cast<float>(n));
    }
  }
  std::vector<ShrinkColumn> at(TW);
  for (size_t x = 0; x < TW; ++x)
    at[x] = {static_cast<uint32_t>((ax.hi[x] + 1) * 4), static_cast<uint32_t>(ax.lo[x] * 4),
             static_cast<uint32_t>(ax.nearest[x] * 4)};
  std::vector<uint16_t> columns(W * 4), totals((W + 1) * 4);
  int64_t summedRows[2] = {0, -1};
  const ShrinkPlan plan{reinterpret_cast<const uint8_t*>(src.longData),
                        W,
                        TW,
                        &ay,
                        at.data(),
                        hScale.data(),
                        hBias.data(),
                        hMultiplier.data(),
                        columns.data(),
                        totals.data(),
                        summedRows};
  for (size_t y = 0; y < static_cast<size_t>(target.height); ++y) {
    auto* out = reinterpret_cast<uint8_t*>(target.longData + y * TW);
#if defined(__x86_64__) && defined(__clang__)
    if (useWideVectors) {
      narrow ? shrinkRowWide<true>(plan, y, out) : shrinkRowWide<false>(plan, y, out);
      continue;
    }
#endif
    narrow ? shrinkRow<true>(plan, y, out) : shrinkRow<false>(plan, y, out);
  }
}

}  // namespace

void RESOURCE::SCALE(const RESOURCE& source) {
  SourceView view(source, *this);
  const RESOURCE& src = *view;
  if (!hasPixels(*this) || !hasPixels(src)) return;
  const int64_t W = src.width, H = src.height, TW = width, TH = height;
  if (W == 2 * TW && H == 2 * TH) {
    for (int64_t y = 0; y < TH; ++y)
      for (int64_t x = 0; x < TW; ++x) {
        const uint32_t* a = src.longData + 2 * y * W + 2 * x;
        const uint32_t* b = a + W;
        uint32_t out = 0;
        for (int shift = 16; shift >= 0; shift -= 8)
          out |= ((channel(a[0], shift) + channel(a[1], shift) + channel(b[0], shift) + channel(b[1], shift)) >> 2)
                 << shift;
        longData[y * TW + x] = out;
      }
    return;
  }
  // A target side of 1 takes the source's first column or row.
  const double fx = TW > 1 ? static_cast<double>(W - 1) / static_cast<double>(TW - 1) : 0.0;
  const double fy = TH > 1 ? static_cast<double>(H - 1) / static_cast<double>(TH - 1) : 0.0;
  const Axis ax(W, TW, fx), ay(H, TH, fy);
  if (fitsShrinkPath(ax, W) && fitsShrinkPath(ay, H)) {
    shrinkBoth(*this, src, ax, ay);
    return;
  }
  const uint32_t* px = src.longData;
  auto at = [&](int64_t x, int64_t y) {
    return x < 0 || y < 0 || x >= W || y >= H ? kMissing : px[y * W + x];
  };
  // Shrinking sums come from running totals along the source row (horizontal) and from column
  // totals gathered row by row (vertical), so every source pixel is read in memory order.
  std::vector<uint64_t> rowTotals(ax.kind == Axis::Shrink ? static_cast<size_t>(W + 1) * 3 : 0);
  std::vector<uint64_t> columnSums(ay.kind == Axis::Shrink ? static_cast<size_t>(TW) * 3 : 0);
  for (int64_t y = 0; y < TH; ++y) {
    const auto yi = static_cast<size_t>(y);
    const int64_t iy = ay.nearest[yi];
    const bool rowInside = iy >= 0 && iy < H;
    if (ax.kind == Axis::Shrink && rowInside) {
      const uint32_t* row = px + iy * W;
      for (int64_t p = 0; p < W; ++p) {
        const auto k = static_cast<size_t>(p) * 3;
        rowTotals[k + 3] = rowTotals[k] + channel(row[p], 16);
        rowTotals[k + 4] = rowTotals[k + 1] + channel(row[p], 8);
        rowTotals[k + 5] = rowTotals[k + 2] + channel(row[p], 0);
      }
    }
    if (ay.kind == Axis::Shrink) {
      std::fill(columnSums.begin(), columnSums.end(), 0);
      for (int64_t q = ay.lo[yi]; q <= ay.hi[yi]; ++q) {
        const uint32_t* row = px + q * W;
        for (size_t x = 0; x < static_cast<size_t>(TW); ++x) {
          const int64_t ix = ax.nearest[x];
          if (ix < 0 || ix >= W) continue;
          const uint32_t c = row[ix];
          columnSums[x * 3] += channel(c, 16);
          columnSums[x * 3 + 1] += channel(c, 8);
          columnSums[x * 3 + 2] += channel(c, 0);
        }
      }
    }
    for (int64_t x = 0; x < TW; ++x) {
      const auto xi = static_cast<size_t>(x);
      const int64_t ix = ax.nearest[xi];
      uint32_t hs = 0, vs = 0;
      if (ax.kind == Axis::Equal) {
        hs = at(ix, iy);
      } else if (ax.kind == Axis::Enlarge) {
        hs = enlargeSample(at(ix - 1, iy), at(ix, iy), at(ix + 1, iy), ax.weight[xi], ax.before[xi]);
      } else if (ax.lo[xi] <= ax.hi[xi] && rowInside) {
        const auto a = static_cast<size_t>(ax.lo[xi]) * 3, b = static_cast<size_t>(ax.hi[xi] + 1) * 3;
        hs = average(rowTotals[b] - rowTotals[a], rowTotals[b + 1] - rowTotals[a + 1], rowTotals[b + 2] - rowTotals[a + 2],
                     ax.hi[xi] - ax.lo[xi] + 1, ax.reciprocals[xi]);
      } else {
        hs = at(ix, iy);
      }
      if (ay.kind == Axis::Equal) {
        vs = at(ix, iy);
      } else if (ay.kind == Axis::Enlarge) {
        vs = enlargeSample(at(ix, iy - 1), at(ix, iy), at(ix, iy + 1), ay.weight[yi], ay.before[yi]);
      } else if (ay.lo[yi] <= ay.hi[yi] && ix >= 0 && ix < W) {
        vs = average(columnSums[xi * 3], columnSums[xi * 3 + 1], columnSums[xi * 3 + 2], ay.hi[yi] - ay.lo[yi] + 1,
                     ay.reciprocals[yi]);
      } else {
        vs = at(ix, iy);
      }
      uint32_t out = 0;
      for (int shift = 16; shift >= 0; shift -= 8)
        out |= ((channel(hs, shift) * 128 + channel(vs, shift) * 127) / 255) << shift;
      longData[y * TW + x] = out;
    }
  }
}

enm_ReturnCode RESOURCE::COMBINE(const RESOURCE& bitmap, const RESOURCE& alphaMap) {
  std::optional<RESOURCE> bitmapCopy, alphaCopy;
  if (&bitmap == this) bitmapCopy.emplace(bitmap);
  if (&alphaMap == this) alphaCopy.emplace(alphaMap);
  const RESOURCE& bm = bitmapCopy ? *bitmapCopy : bitmap;
  const RESOURCE& am = alphaCopy ? *alphaCopy : alphaMap;
  CREATE(ID_ResType_Bitmap, "", bm.width, bm.height);
  CLIP(bm);
  if (!hasPixels(*this)) return ID_Return_Done;
  const bool mapOk = hasPixels(am);
  // The map is read with this image's row length, and only inside its own pixels.
  for (int64_t x = 0; x < width; ++x)
    for (int64_t y = 0; y < height; ++y) {
      const int64_t i = y * width + x;
      const uint32_t red = mapOk && i < am.pixelCount ? (am.longData[i] >> 16) & 255 : 0;
      longData[i] = (longData[i] & 0x00FFFFFFu) | red << 24;
    }
  return ID_Return_Done;
}

RESOURCE& RESOURCE::ADD(const char* path, const char* alphaPath, const char* childName) {
  RESOURCE loaded;
  if (alphaPath)
    loaded.IMPORT(path, alphaPath);
  else
    loaded.IMPORT(path);
  return ADD(loaded, childName);
}

}  // namespace zrv::nerrix
