#!/usr/bin/env bash
# The fuzz targets of the checked build (scripts/build.sh ci). Usage:
#   scripts/fuzz.sh run [target...]    each target briefly on a copy of its corpus, in parallel
#   scripts/fuzz.sh merge [target...]  shrinks fuzz/corpus/<target>/ to the inputs that add coverage
# Without names, every build/ci/bin/fuzz_* program.
#
# run: the phase takes about ZRV_FUZZ_BUDGET seconds (default 60) of wall time on ZRV_FUZZ_JOBS
# parallel targets (default: the number of cores). Each target gets ZRV_FUZZ_SECONDS (default 5),
# lowered when there are too many targets to fit the budget, but never below one second. Copies
# of the corpora, logs and crash inputs go to build/ci/fuzz-run/<target>/, never into the checkout.
#
# A corpus holds hand-written seeds, named for what they show, and inputs the fuzzer found, named
# by the SHA-1 of their content. merge keeps every seed and, of the found inputs, only those that
# reach coverage the seeds and the inputs kept before them do not.
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths: a target may change its own working folder (to a scratch drive, say).
root=$(pwd)
mode=${1:-run}
[ $# -gt 0 ] && shift
bin=$root/build/ci/bin
scratch=$root/build/ci/fuzz-run

targets=()
if [ $# -gt 0 ]; then
  for t in "$@"; do targets+=("$bin/$t"); done
else
  for f in "$bin"/fuzz_*; do
    [ -x "$f" ] && targets+=("$f")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $bin" >&2; exit 1; }

case "$mode" in
  run)
    jobs=${ZRV_FUZZ_JOBS:-$(nproc)}
    budget=${ZRV_FUZZ_BUDGET:-60}
    seconds=${ZRV_FUZZ_SECONDS:-5}
    rounds=$(((${#targets[@]} + jobs - 1) / jobs))
    fit=$((budget / rounds))
    [ "$fit" -lt "$seconds" ] && seconds=$fit
    [ "$seconds" -lt 1 ] && seconds=1
    echo "${#targets[@]} targets, $seconds s each, $jobs at a time"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    export root scratch seconds
    one() {
      local f=$1 name work
      name=$(basename "$f")
      work=$scratch/$name
      mkdir -p "$work/corpus" "$work/crashes"
      if [ -d "$root/fuzz/corpus/$name" ]; then cp -r "$root/fuzz/corpus/$name/." "$work/corpus/"; fi
      if "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
          -artifact_prefix="$work/crashes/" "$work/corpus" >"$work/log" 2>&1; then
        echo "$name: $(tail -n 1 "$work/log")"
      else
        cat "$work/log"
        echo "fuzz target $name failed; its inputs are in $work/crashes/"
        return 1
      fi
    }
    export -f one
    status=0
    printf '%s\n' "${targets[@]}" | xargs -d '\n' -P "$jobs" -I{} bash -c 'one "$1"' _ {} || status=$?
    if [ "$status" -ne 0 ]; then
      echo "fuzzing failed"
      exit 1
    fi
    rm -rf "$scratch"
    ;;
  merge)
    mkdir -p "$scratch"
    for f in "${targets[@]}"; do
      name=$(basename "$f")
      corpus=$root/fuzz/corpus/$name
      merged=$scratch/$name-merged
      rm -rf "$merged"
      mkdir -p "$merged" "$corpus"
      find "$corpus" -maxdepth 1 -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' \
        -exec cp {} "$merged/" \;
      "$f" -merge=1 -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$scratch/$name-" \
        "$merged" "$corpus" >"$scratch/$name-merge.log" 2>&1 \
        || { cat "$scratch/$name-merge.log"; echo "merging $name failed"; exit 1; }
      # The fuzzer may keep a seed a second time under its digest; the named copy is enough.
      for seed in "$merged"/*; do
        [[ $(basename "$seed") =~ ^[0-9a-f]{40}$ ]] && continue
        rm -f "$merged/$(sha1sum <"$seed" | cut -c1-40)"
      done
      before=$(find "$corpus" -type f | wc -l)
      rm -rf "$corpus"
      mv "$merged" "$corpus"
      echo "$name: $before -> $(find "$corpus" -type f | wc -l) inputs"
    done
    ;;
  *) echo "unknown mode: $mode (run or merge)" >&2; exit 2 ;;
esac
