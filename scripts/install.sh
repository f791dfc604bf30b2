#!/usr/bin/env bash
# Installs a built tree into a folder: scripts/install.sh <folder> [build tree, default build/release]
#
# The CMake install rules put every program and library into <folder>/core/ (run path $ORIGIN) and
# the resource packages into <folder>/core/Resource/. Then the machine hive (the registry that
# ZRV_REGISTRY_* or the user's default names) learns where the core lies ("Path" and
# "PathResources" under Software\Talvor\Core, in Windows form with a final "\"), and every
# component library is registered; a library without registration entry points (regsvr32's exit
# code 4) is no error.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/install.sh <folder> [build tree]}
tree=${2:-build/release}
mkdir -p "$target"
target=$(cd "$target" && pwd)
cmake --install "$tree" --prefix "$target" >/dev/null
core="$target/core"

# A host path in Windows form (the drive C: stands for the host's root), ending with "\".
windows_folder() { printf 'C:%s\\' "$(printf '%s' "$1" | tr '/' '\\')"; }

"$core/regset" HKLM 'Software\Talvor\Core' Path REG_SZ "$(windows_folder "$core")"
"$core/regset" HKLM 'Software\Talvor\Core' PathResources REG_SZ "$(windows_folder "$core/Resource")"
for library in "$core"/lib*.so; do
  code=0
  "$core/regsvr32" /s "$library" || code=$?
  if [ "$code" -ne 0 ] && [ "$code" -ne 4 ]; then
    echo "install: registering $(basename "$library") failed ($code)" >&2
    exit 1
  fi
done
