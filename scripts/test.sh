#!/usr/bin/env bash
# The test command: installs what is missing, builds with sanitizers, runs every test, runs the fuzz
# targets briefly on their corpora (scripts/fuzz.sh) and each benchmark once as a smoke run. Every
# phase uses all cores.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh ci

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/scripts/lsan.supp}

jobs=$(nproc)
(cd build/ci && ctest --output-on-failure -j"$jobs")

echo "== fuzz targets"
bash scripts/fuzz.sh run

echo "== benchmarks (smoke run: one iteration of each, on inputs shrunk by bench/BenchSize.h)"
smoke() {
  if "$1" --benchmark_min_time=0 >/dev/null 2>"$1.log"; then
    echo "$(basename "$1"): ok"
    rm -f "$1.log"
  else
    cat "$1.log"
    echo "benchmark $(basename "$1") failed"
    return 1
  fi
}
export -f smoke
find build/ci/bin -maxdepth 1 -name 'bench_*' -type f -perm -u+x -print0 | sort -z |
  xargs -0 -P "$jobs" -I{} bash -c 'smoke "$1"' _ {} || { echo "benchmarks failed"; exit 1; }
