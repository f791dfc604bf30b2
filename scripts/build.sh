#!/usr/bin/env bash
# Configures and builds one tree. Usage: scripts/build.sh [release|ci]
#   release: optimised clang build in build/release (the programs and benchmarks); the same
#            compiler as the checked build, so warnings that are errors there are errors here
#   ci:      clang with AddressSanitizer, UndefinedBehaviorSanitizer, warnings as errors and the
#            fuzz targets, in build/ci
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
# The compiler cache lives outside the checkout; paths under the checkout are hashed relative to it
# and the working folder is left out, so another clone on this machine hits the same entries.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
case "$kind" in
  release)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZRV_WERROR=ON >/dev/null
    cmake --build build/release
    ;;
  ci)
    cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS="-O0 -g" -DCMAKE_C_FLAGS="-O0 -g" \
      -DZRV_WERROR=ON -DZRV_SANITIZE=ON -DZRV_FUZZ=ON -DZRV_UNITY=ON -DZRV_PCH=ON >/dev/null
    cmake --build build/ci
    ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
