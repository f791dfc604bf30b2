#!/usr/bin/env bash
# Configures and builds one tree. Usage: scripts/build.sh [release|ci]
#   release: optimised clang build in build/release (the programs and benchmarks); the same
#            compiler as the checked build, so warnings that are errors there are errors here.
#            Each file is compiled on its own (no unity batches). ZRV_FAST_TESTS=ON compiles the
#            test programs unoptimised (CI does, since it runs the tests of the checked tree)
#   ci:      clang with AddressSanitizer, UndefinedBehaviorSanitizer, warnings as errors and the
#            fuzz targets, in build/ci. Built for compile speed: unoptimised, line tables only
#            (all a sanitizer report needs), unity batches, precompiled headers. CI builds exactly
#            this, so it finds what this tree compiled in the cache.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
# Compiles go through ccache by way of cmake/compile.sh, which sets the cache up so that another
# clone on this machine hits the same entries. CMAKE_BUILD_PARALLEL_LEVEL limits the parallel jobs.
case "$kind" in
  release)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZRV_WERROR=ON \
      -DZRV_FAST_TESTS="${ZRV_FAST_TESTS:-OFF}" >/dev/null
    cmake --build build/release
    ;;
  ci)
    cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS="" -DCMAKE_C_FLAGS="" \
      -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O0 -gline-tables-only" \
      -DZRV_WERROR=ON -DZRV_SANITIZE=ON -DZRV_FUZZ=ON -DZRV_UNITY=ON -DZRV_PCH=ON >/dev/null
    cmake --build build/ci
    ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
