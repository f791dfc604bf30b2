#include "controls/foundation/mdl_Colors.h"

#include <cmath>
#include <utility>
#include <vector>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/ThreadExit.h"

namespace zrv::kavrin::mdl_Colors {

namespace {

// Pairs (system colour, translation) in the order first asked.
using Cache = std::vector<std::pair<int32_t, int32_t>>;
thread_local ThreadObject<Cache> tCache;

// Half to even; results beyond 32 bits (absurd percentages) stay at the nearest representable
// value, which the joins clamp anyway.
int32_t roundEven(double value) {
  const double r = std::nearbyint(value);
  if (!(r >= -2147483648.0)) return INT32_MIN;
  if (r > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(r);
}

int32_t clampChannel(int32_t c) { return c < 0 ? 0 : (c > 255 ? 255 : c); }

int32_t lightenChannel(int32_t c, double p) {
  return c > 0 ? roundEven(c * (1.0 + p / 100.0)) : roundEven(p * 255.0 / 100.0 + c);
}

int32_t darkenChannel(int32_t c, double p) { return roundEven(c * (1.0 - p / 100.0)); }

constexpr int32_t kSchemes[5][4] = {
    {15525601, 14208193, 11639171, 7233103},  // blue-grey
    {11267839, 6220287, 52479, 3381708},      // gold
    {10531058, 4022499, 78807, 1783720},      // red
    {9291405, 8108923, 2922284, 28928},       // green
    {16768422, 16753520, 13395507, 7079424},  // blue
};

}  // namespace

int32_t hTranslateSystemColor(int32_t pColor) {
  if (pColor >= 0) return pColor;
  Cache& cache = tCache.get();
  for (const auto& [system, real] : cache)
    if (system == pColor) return real;
  const int32_t real = mdl_GlobalExtern::hGraphics()->COLOR()->REAL(pColor) & 0xFFFFFF;
  cache.emplace_back(pColor, real);
  return real;
}

typRGB hSplitColor(int32_t pColor) {
  const int32_t c = hTranslateSystemColor(pColor);
  return typRGB{c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
}

int32_t hJoinColor(typRGB& pRGB) {
  pRGB.Red = clampChannel(pRGB.Red);
  pRGB.Green = clampChannel(pRGB.Green);
  pRGB.Blue = clampChannel(pRGB.Blue);
  return pRGB.Red + 256 * pRGB.Green + 65536 * pRGB.Blue;
}

int32_t hMixColors(int32_t pColor1, int32_t pColor2) {
  const typRGB a = hSplitColor(pColor1);
  const typRGB b = hSplitColor(pColor2);
  // Means of two channels of 0..255 stay within 0..255: no clamping needed.
  return roundEven((a.Red + b.Red) / 2.0) + 256 * roundEven((a.Green + b.Green) / 2.0) +
         65536 * roundEven((a.Blue + b.Blue) / 2.0);
}

typRGB hBlendColors(int32_t pColor1, int32_t pWeight, int32_t pColor2) {
  const typRGB a = hSplitColor(pColor1);
  const typRGB b = hSplitColor(pColor2);
  const double w = pWeight;
  auto mix = [w](int32_t first, int32_t second) { return roundEven(second * w / 256.0 + first * (256.0 - w) / 256.0); };
  return typRGB{mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue)};
}

typRGB hAverageRGB(const typRGB& pRGB1, const typRGB& pRGB2) {
  auto mean = [](int32_t x, int32_t y) { return static_cast<int32_t>((int64_t{x} + y) / 2); };
  return typRGB{mean(pRGB1.Red, pRGB2.Red), mean(pRGB1.Green, pRGB2.Green), mean(pRGB1.Blue, pRGB2.Blue)};
}

typRGB hLightenRGB(const typRGB& pRGB, double pPercent) {
  return typRGB{lightenChannel(pRGB.Red, pPercent), lightenChannel(pRGB.Green, pPercent),
                lightenChannel(pRGB.Blue, pPercent)};
}

typRGB hDarkenRGB(const typRGB& pRGB, double pPercent) {
  return typRGB{darkenChannel(pRGB.Red, pPercent), darkenChannel(pRGB.Green, pPercent),
                darkenChannel(pRGB.Blue, pPercent)};
}

int32_t hLighten(int32_t pColor, double pPercent) {
  typRGB c = hLightenRGB(hSplitColor(pColor), pPercent);
  return hJoinColor(c);
}

int32_t hDarken(int32_t pColor, double pPercent) {
  typRGB c = hDarkenRGB(hSplitColor(pColor), pPercent);
  return hJoinColor(c);
}

Variant hSchemeColor(int32_t pScheme, int32_t pIndex) {
  if (pScheme < 1 || pScheme > 5 || pIndex < -2 || pIndex > 1) return Variant(int32_t{0});
  return Variant(kSchemes[pScheme - 1][pIndex + 2]);
}

int32_t translatedSystemColors() { return static_cast<int32_t>(tCache.get().size()); }

}  // namespace zrv::kavrin::mdl_Colors
