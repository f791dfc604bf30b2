// The 3D frame buffer: creation, clearing, the frame counter, light spots and the final render
// into an ordinary image.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/data/Resource.h"
#include "engine/data/Vector.h"
#include "engine/x3d/Layers.h"

namespace zrv::nerrix {

using x3d::interleavedWords;

// The fields are cut back to the frame size, so the block holds twice as many words as they
// suggest; interleavedWords checks for that factor of 2. X3DCLEAR has to follow before drawing,
// since it sets the depth shift in param1 that textureSpan reads.
void RESOURCE::X3DCREATE(int32_t w, int32_t h) {
  // The image holds two words per pixel; the fields then describe the logical frame.
  int64_t doubled = static_cast<int64_t>(w) * 2;
  CREATE(ID_ResType_Bitmap, "X3D Buffer", static_cast<intptr_t>(doubled), h);
  if (!longData) return;
  width = w;
  height = h;
  pixelCount = w * h;
}

// Finds the shift that brings zMax down to a byte: 4000 halves to 250 in 4 steps, so param1
// becomes 4. Each colour word carries depth in its top byte, set here to 255, the farthest value,
// which X3DRENDER treats as background.
void RESOURCE::X3DCLEAR(uint32_t color, uint32_t lightColor, uint32_t zMax) {
  uint32_t shift = 0;
  while (zMax > 255) {
    zMax >>= 1;
    ++shift;
  }
  param1 = shift;
  param2 = 1;
  uint32_t* words = interleavedWords(*this);
  if (!words) return;
  uint32_t colourWord = (color & 0xFFFFFFu) | 0xFF000000u;
  uint32_t lightWord = lightColor & 0xFFFFFFu;
  int64_t n = static_cast<int64_t>(width) * height;
  for (int64_t i = 0; i < n; ++i) {
    words[2 * i] = colourWord;
    words[2 * i + 1] = lightWord;
  }
}

void RESOURCE::X3DCLEARZ() {
  uint32_t* words = interleavedWords(*this);
  if (!words) return;
  int64_t n = static_cast<int64_t>(width) * height;
  // 255 is all ones, so OR resets the depth byte and keeps the colour below it; the light words
  // are not touched.
  for (int64_t i = 0; i < n; ++i) words[2 * i] |= 0xFF000000u;
}

// X3DTEXTURE3SKIN raises the same counter on each call, its own recursive ones included, so param2
// is more than a count of X3DNEXT calls.
void RESOURCE::X3DNEXT() { ++param2; }

namespace {

// Shifting by 8 stands in for dividing by 255, so full light dims slightly: 255 under 255 gives
// 254.
inline uint32_t modulate(uint32_t c, uint32_t l) {
  uint32_t r = (((c >> 16) & 255) * ((l >> 16) & 255)) >> 8;
  uint32_t g = (((c >> 8) & 255) * ((l >> 8) & 255)) >> 8;
  uint32_t b = ((c & 255) * (l & 255)) >> 8;
  return (r << 16) | (g << 8) | b;
}

// Fog amount for a depth byte: the depth scaled up by the divider, less the offset, as a byte.
inline uint32_t fogOf(uint32_t depth, int32_t fadeDivide, int32_t fadeOffset) {
  // Depth 100 with a divider of 1 and an offset of 50 gives 200 - 50 = 150. A negative result
  // becomes 0, no fog, and the mask keeps the shift count valid.
  int64_t f = (static_cast<int64_t>(depth) << (fadeDivide & 31)) - fadeOffset;
  return static_cast<uint32_t>(std::clamp<int64_t>(f, 0, 255));
}

inline uint32_t fadeToBlack(uint32_t c, uint32_t l, uint32_t g) {
  uint32_t out = 0;
  for (int sh = 0; sh <= 16; sh += 8) {
    uint32_t ch = (((((c >> sh) & 255) * g) >> 8) * ((l >> sh) & 255)) >> 8;
    out |= ch << sh;
  }
  return out;
}

inline uint32_t fadeToWhite(uint32_t c, uint32_t l, uint32_t f, uint32_t g) {
  uint32_t out = 0;
  for (int sh = 0; sh <= 16; sh += 8) {
    // Fog is added before the light is applied, so it is lit too. With fog 150 a channel of 200
    // becomes 200 * 105 >> 8 = 82, plus 150 is 232, which ends as 231 under full light and 0 under
    // none.
    uint32_t ch = (((((c >> sh) & 255) * g) >> 8) + f) * ((l >> sh) & 255) >> 8;
    out |= std::min<uint32_t>(ch, 255) << sh;
  }
  return out;
}

}  // namespace

void RESOURCE::X3DRENDER(RESOURCE& target, int32_t renderMode, int32_t fadeDivide, int32_t fadeOffset,
                         uint32_t /*fadeColor*/) {
  const uint32_t* words = interleavedWords(*this);
  if (!words) return;
  if (target.width != width || target.height != height) {
    // A target of another size gets a uniform grey so the mistake shows on screen.
    target.FILL(0x323232u, 0, 0, 0);
    return;
  }
  int64_t n = static_cast<int64_t>(width) * height;
  if (n > x3d::blockWords(target)) return;
  uint32_t* out = target.longData;
  switch (renderMode) {
    case 1:
      for (int64_t i = 0; i < n; ++i) {
        uint32_t c = words[2 * i], l = words[2 * i + 1], d = c >> 24;
        // A depth byte of 255 is background that nothing was drawn on, so it gets light but no
        // fog.
        if (d == 255) {
          out[i] = modulate(c, l);
        } else {
          out[i] = fadeToBlack(c, l, 255 - fogOf(d, fadeDivide, fadeOffset));
        }
      }
      break;
    case 2:
      for (int64_t i = 0; i < n; ++i) {
        uint32_t c = words[2 * i], l = words[2 * i + 1], d = c >> 24;
        if (d == 255) {
          out[i] = modulate(c, l);
        } else {
          uint32_t f = fogOf(d, fadeDivide, fadeOffset);
          out[i] = fadeToWhite(c, l, f, 255 - f);
        }
      }
      break;
    case 3:
      for (int64_t i = 0; i < n; ++i) out[i] = (words[2 * i] >> 24) * 0x010101u;
      break;
    default:
      for (int64_t i = 0; i < n; ++i) out[i] = modulate(words[2 * i], words[2 * i + 1]);
      break;
  }
}

namespace {

// Square root by Newton's iteration, stopping once a step changes the estimate by under a half.
double newtonRoot(int64_t q) {
  if (q <= 0) return 0;
  double qd = static_cast<double>(q);
  double s = qd / 2;
  for (int guard = 0; guard < 200; ++guard) {
    // For 25 the estimates run 12.5, 7.25, 5.35, 5.01 and stop there, as the last change is under
    // 0.5; the result sits slightly above the true root.
    double next = (qd / s + s) / 2;
    double change = next - s;
    s = next;
    if (change > -0.5 && change < 0.5) break;
  }
  return s;
}

// Level 255 adds the whole light colour, because this divides by 255 rather than shifting. Old 100
// plus 200 at level 128 gives 100 + 100; sums stop at 255, so overlapping spots build up to white
// at most.
inline uint32_t addLight(uint32_t old, uint32_t lightColor, int64_t level) {
  uint32_t lv = static_cast<uint32_t>(level) & 255;
  uint32_t out = 0;
  for (int sh = 0; sh <= 16; sh += 8) {
    uint32_t ch = ((old >> sh) & 255) + (((lightColor >> sh) & 255) * lv) / 255;
    out |= std::min<uint32_t>(ch, 255) << sh;
  }
  return out;
}

// A round spot on the light layer of a layered target; with a depth layer, only surfaces near the
// spot's depth receive light.
void lightSpot(RESOURCE& node, const VECTOR& pos, double radius, uint32_t lightColor, bool useDepth) {
  const RESOURCE* sizeNode = x3d::childAt(node, 0);
  const RESOURCE* lightNode = x3d::childAt(node, 1);
  const RESOURCE* depthNode = x3d::childAt(node, 2);
  if (!sizeNode || !lightNode || !depthNode) return;
  x3d::Layer light = x3d::layerOf(*lightNode);
  x3d::Layer depth = x3d::layerOf(*depthNode);
  if (!light.words || (useDepth && !depth.words)) return;
  const int64_t W = sizeNode->width, H = sizeNode->height;
  if (W < 1 || H < 1) return;
  if (!x3d::finite3(pos.x, pos.y, pos.z) || !std::isfinite(radius) || pos.z <= 0) return;
  constexpr int64_t kLimit = int64_t{1} << 40;
  const int64_t cy = x3d::truncClamp(pos.y * 256 / pos.z + static_cast<double>(H / 2), kLimit);
  const int64_t cx = x3d::truncClamp(pos.x * 256 / pos.z + static_cast<double>(W / 2), kLimit);
  const int64_t r = x3d::truncClamp(radius * 256 / pos.z, int64_t{1} << 30);
  if (r < 1) return;
  if (cy + r < 0 || cy - r >= H) return;
  const int64_t yFirst = std::max<int64_t>(cy - r, 0), yLast = std::min<int64_t>(cy + r, H - 1);
  const double rd = static_cast<double>(r);
  for (int64_t yy = yFirst; yy <= yLast; ++yy) {
    const int64_t dy = cy - yy;
    // dy never exceeds r here, so asin stays in its domain; the product is the half width of the
    // circle on this row, about 8 for r 10 and dy 6.
    const int64_t hw = std::llabs(static_cast<int64_t>(std::cos(std::asin(static_cast<double>(dy) / rd)) * rd));
    const int64_t xFirst = std::max<int64_t>(cx - hw, 0), xLast = std::min<int64_t>(cx + hw, W - 1);
    for (int64_t xx = xFirst; xx <= xLast; ++xx) {
      const int64_t dx = xx - cx;
      const int64_t i = yy * W + xx;
      if (i >= light.count) continue;
      const double s = newtonRoot(dx * dx + dy * dy);
      const int64_t k = static_cast<int64_t>(rd - s);
      int64_t level;
      if (useDepth) {
        if (i >= depth.count) continue;
        const double d = static_cast<double>(static_cast<int32_t>(depth.words[i]));
        const double kd = static_cast<double>(k);
        // The spot lights surfaces in a window around its depth that narrows toward the rim.
        if (d < pos.z - kd || d > pos.z + kd || std::fabs(pos.z - d) >= radius) continue;
        const int64_t m = std::llabs(x3d::truncClamp(pos.z - d, kLimit));
        // Light falls off with depth distance as well as toward the rim. With radius and r both
        // 50, k 40 and a surface 10 away in depth give 40 * 40 / 50 = 32 and a level of 163;
        // without depth the level would be 204.
        const int64_t nl = std::llabs(x3d::truncClamp(kd * (radius - static_cast<double>(m)) / radius, kLimit));
        level = (nl * 255) / r;
      } else {
        level = (k * 255) / r;
      }
      light.words[i] = addLight(light.words[i], lightColor, level);
    }
  }
}

}  // namespace

void RESOURCE::X3DLIGHT(VECTOR pos, double radius, uint32_t lightColor) {
  lightSpot(*this, pos, radius, lightColor, true);
}

// Child 2 has to exist here as well, although its words are not read: lightSpot returns early when
// it is absent.
void RESOURCE::X3DFLASHLIGHT(VECTOR pos, double radius, uint32_t lightColor) {
  lightSpot(*this, pos, radius, lightColor, false);
}

}  // namespace zrv::nerrix
