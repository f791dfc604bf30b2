// Sizes of the benchmarks' large inputs.
//
// The optimised build measures at the sizes the benchmarks state. The sanitizer build only runs
// each benchmark once, to show that it runs clean, and there unoptimised, instrumented code makes
// the large inputs cost minutes; bench/CMakeLists.txt compiles that build's programs with
// ZRV_BENCH_SMOKE, and every large size then shrinks to a hundredth. A floor keeps the shrunk
// inputs large enough to take the same code paths as the full ones (the lists build their indexes
// from 16 entries on, the event queue grows in steps of 20).
#pragma once

#include <type_traits>

namespace zrv {

#ifdef ZRV_BENCH_SMOKE
inline constexpr bool kBenchSmokeRun = true;
#else
inline constexpr bool kBenchSmokeRun = false;
#endif

// `full` in the optimised build; in the smoke run a hundredth of it, but at least `floor` (and
// never more than `full`).
template <class T>
constexpr T benchSize(T full, std::type_identity_t<T> floor = 64) {
  if (!kBenchSmokeRun) return full;
  const T small = full / 100;
  if (small >= floor) return small;
  return full < floor ? full : floor;
}

}  // namespace zrv
