#!/usr/bin/env bash
# The test command: installs what is missing, builds with sanitizers, runs every test, runs each
# fuzz target briefly on its corpus and each benchmark once as a smoke run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh ci

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

jobs=$(nproc)
(cd build/ci && ctest --output-on-failure -j"$jobs")

echo "== fuzz targets"
for f in build/ci/bin/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=fuzz/corpus/$name
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  "$f" -max_total_time="${ZRV_FUZZ_SECONDS:-5}" -rss_limit_mb=2048 -timeout=10 "$work" >"$work.log" 2>&1 \
    || { cat "$work.log"; echo "fuzz target $name failed"; exit 1; }
  echo "$name: $(grep -c . "$work.log" >/dev/null; tail -n 1 "$work.log")"
  rm -rf "$work" "$work.log"
done

echo "== benchmarks (smoke run)"
for b in build/ci/bin/bench_*; do
  [ -x "$b" ] || continue
  "$b" --benchmark_min_time=0.001 >/dev/null || { echo "benchmark $(basename "$b") failed"; exit 1; }
  echo "$(basename "$b"): ok"
done
