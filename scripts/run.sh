#!/usr/bin/env bash
# The main job: builds the optimised tree, runs the example program, then the update program's
# demonstration (scripts/demo.sh), which installs the core into a scratch folder of the tree and
# updates it from a signed update folder, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
build/release/bin/runtime_tour "$@"
bash scripts/demo.sh build/release
