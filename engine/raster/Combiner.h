// The pixel combiner: every drawing member of an image hands the colour it computed, the pixel's
// present colour and the call's draw parameters to combinePixel and stores what it returns, so a
// draw mode means the same thing for a line, a copy, a filter or a stamp.
//
// The draw mode is a bit set. The operation bits (2, 4, 8, 16, 32, 64, 128, 16384, 32768, 65536)
// select at most one operation; the key bit 1, Red2Alpha 8192, Mask 256 and the four channel blocks
// 512-4096 act before or after it. Arithmetic is unsigned per channel and divides by 255, truncating.
// The HSV conversions here are the engine's own: pure red has hue 360, greys hue 0.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/data/Resource.h"

namespace zrv::nerrix {

inline constexpr int32_t kDrawSilhouette = 131072;

uint32_t combinePixel(uint32_t colour, uint32_t destination, int32_t drawMode, uint32_t keyColour,
                      unsigned char transparency);

// hue in degrees (0, 360], saturation 0..1, value 0..255 (the largest channel).
void rgbToHsv(int32_t red, int32_t green, int32_t blue, double& hue, double& saturation, double& value);
// Components truncated toward zero; a negative or undefined hue gives black.
void hsvToRgb(double hue, double saturation, double value, int32_t& red, int32_t& green, int32_t& blue);

// Per red, green, blue: (a * p + (255 - a) * q) / 255; alpha 0.
inline uint32_t mixColour(uint32_t p, uint32_t q, uint32_t a) {
  const uint32_t na = 255 - a;
  const uint32_t r = (a * ((p >> 16) & 255) + na * ((q >> 16) & 255)) / 255;
  const uint32_t g = (a * ((p >> 8) & 255) + na * ((q >> 8) & 255)) / 255;
  const uint32_t b = (a * (p & 255) + na * (q & 255)) / 255;
  return r << 16 | g << 8 | b;
}

// Add: per channel min(destination + colour, 255); alpha 0.
inline uint32_t addColour(uint32_t c, uint32_t d) {
  const uint32_t r = std::min<uint32_t>(((c >> 16) & 255) + ((d >> 16) & 255), 255);
  const uint32_t g = std::min<uint32_t>(((c >> 8) & 255) + ((d >> 8) & 255), 255);
  const uint32_t b = std::min<uint32_t>((c & 255) + (d & 255), 255);
  return r << 16 | g << 8 | b;
}

// Light: per channel destination * colour / 255; alpha 0.
inline uint32_t lightColour(uint32_t c, uint32_t d) {
  const uint32_t r = ((c >> 16) & 255) * ((d >> 16) & 255) / 255;
  const uint32_t g = ((c >> 8) & 255) * ((d >> 8) & 255) / 255;
  const uint32_t b = (c & 255) * (d & 255) / 255;
  return r << 16 | g << 8 | b;
}

// Rows that have a second build for wide vectors (AVX2) take it while this is true. It starts as
// what the processor offers; tests clear it to hold the plain build to the same results.
extern bool useWideVectors;

// Blocks larger than this are written with stores that bypass the caches: a picture that does
// not fit them would only push out what is there, and the stores need not read the lines first.
inline constexpr size_t kStreamingBytes = size_t{4} << 20;

// Fills or copies n words with non-temporal stores of 16 aligned bytes, whole cache lines at a
// time (plain stores for the words before the first line boundary and after the last full one);
// the fence makes them visible in order.
using PixelQuad = uint32_t __attribute__((ext_vector_type(4)));
// The words before p's next cache-line boundary (at most n): written with plain stores, so the
// streaming stores that follow fill whole lines and the write-combining buffers never send halves.
inline size_t wordsToLine(const uint32_t* p, size_t n) {
  const size_t misaligned = (reinterpret_cast<uintptr_t>(p) & 63) / 4;
  return std::min(n, misaligned ? 16 - misaligned : 0);
}
// A cache line a step: one loop turn per line keeps the stores, not the loop, the limit.
inline void streamFill(uint32_t* to, size_t n, uint32_t value) {
  size_t i = wordsToLine(to, n);
  std::fill_n(to, i, value);
  const PixelQuad quad = {value, value, value, value};
  for (; i + 16 <= n; i += 16)
    for (size_t j = i; j < i + 16; j += 4)
      __builtin_nontemporal_store(quad, static_cast<PixelQuad*>(static_cast<void*>(to + j)));
  for (; i + 4 <= n; i += 4) __builtin_nontemporal_store(quad, static_cast<PixelQuad*>(static_cast<void*>(to + i)));
  std::fill(to + i, to + n, value);
  std::atomic_thread_fence(std::memory_order_seq_cst);
}
// The copy moves a cache line a step and asks for the source a kilobyte ahead (a hint that never
// faults), so the loads overlap the stores instead of waiting for the hardware's prefetcher.
inline void streamCopyNoFence(uint32_t* to, const uint32_t* from, size_t n) {
  size_t i = wordsToLine(to, n);
  std::copy_n(from, i, to);
  for (; i + 16 <= n; i += 16) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(from + i) + 1024), 0, 0);
    for (size_t j = i; j < i + 16; j += 4) {
      PixelQuad quad;
      std::memcpy(&quad, from + j, sizeof quad);
      __builtin_nontemporal_store(quad, static_cast<PixelQuad*>(static_cast<void*>(to + j)));
    }
  }
  for (; i + 4 <= n; i += 4) {
    PixelQuad quad;
    std::memcpy(&quad, from + i, sizeof quad);
    __builtin_nontemporal_store(quad, static_cast<PixelQuad*>(static_cast<void*>(to + i)));
  }
  std::copy(from + i, from + n, to + i);
}

// An image whose pixel block can be read and written: sides and block size agree.
inline bool hasPixels(const RESOURCE& image) {
  return image.longData && image.width > 0 && image.height > 0 &&
         int64_t{image.width} * image.height == image.pixelCount &&
         int64_t{image.dataSize} >= int64_t{image.pixelCount} * 4;
}

// Doubles become integers only through these: NaN gives 0, everything else is truncated toward
// zero and held inside the range, so no argument makes the conversion undefined.
inline int64_t truncTo64(double v, int64_t limit = int64_t{1} << 52) {
  if (!(v == v)) return 0;
  if (v > static_cast<double>(limit)) return limit;
  if (v < -static_cast<double>(limit)) return -limit;
  return static_cast<int64_t>(v);
}
inline int32_t truncTo32(double v) { return static_cast<int32_t>(truncTo64(v, INT32_MAX)); }

}  // namespace zrv::nerrix
