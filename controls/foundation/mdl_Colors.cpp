#include "controls/foundation/mdl_Colors.h"

#include <utility>
#include <vector>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/ThreadExit.h"

namespace zrv::kavrin::mdl_Colors {

namespace {

// Pairs (system colour, translation) in the order first asked: every colour translated, those
// of the table included, so the count is theirs.
using Cache = std::vector<std::pair<int32_t, int32_t>>;
thread_local ThreadObject<Cache> tCache;

constexpr int32_t kSchemes[5][4] = {
    {15525601, 14208193, 11639171, 7233103},  // blue-grey
    {11267839, 6220287, 52479, 3381708},      // gold
    {10531058, 4022499, 78807, 1783720},      // red
    {9291405, 8108923, 2922284, 28928},       // green
    {16768422, 16753520, 13395507, 7079424},  // blue
};

}  // namespace

constinit thread_local int32_t detail::tSystemColors[256] = {};

int32_t detail::translateSystemColor(int32_t pColor) {
  Cache& cache = tCache.get();
  for (const auto& [system, real] : cache)
    if (system == pColor) return real;
  const int32_t real = mdl_GlobalExtern::hGraphics()->COLOR()->REAL(pColor) & 0xFFFFFF;
  cache.emplace_back(pColor, real);
  if (inSystemTable(pColor)) tSystemColors[pColor & 0xFF] = real | kTranslated;
  return real;
}

Variant hSchemeColor(int32_t pScheme, int32_t pIndex) {
  if (pScheme < 1 || pScheme > 5 || pIndex < -2 || pIndex > 1) return Variant(int32_t{0});
  return Variant(kSchemes[pScheme - 1][pIndex + 2]);
}

int32_t translatedSystemColors() { return static_cast<int32_t>(tCache.get().size()); }

}  // namespace zrv::kavrin::mdl_Colors
