#!/usr/bin/env bash
# The main job: builds the optimised tree and runs the example program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
build/release/bin/runtime_tour "$@"
