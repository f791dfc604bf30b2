#!/usr/bin/env bash
# Compiler launcher of every build tree: cmake/compile.sh <source root> <compiler> <arguments...>
# Runs the compile through ccache (when installed) so that a fresh clone elsewhere on the machine
# reuses what any earlier build compiled:
# - paths under the checkout are hashed relative to it and the working folder is left out;
# - paths that the compiler receives behind -Xclang (the precompiled header's), which ccache does
#   not rewrite itself, are made relative to the build folder;
# - a precompiled header is built afresh every time, never taken from the cache (it records the
#   absolute paths of its headers, so another clone's copy would point into that clone), and beside
#   it goes "<header>.pch.sum", a digest of the compiler, the arguments and the content of every
#   header it holds. ccache hashes that digest instead of the header for the compiles that use it,
#   so they match across clones while any change to what the header holds still misses.
set -euo pipefail
root=$1
shift

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
export CCACHE_PCH_EXTSUM=${CCACHE_PCH_EXTSUM:-true}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}

args=()
prev=
creating=false
out=
depfile=
for a in "$@"; do
  if [[ $prev == -Xclang && $a == "$PWD"/* ]]; then
    a=${a#"$PWD"/}
  fi
  [[ $prev == -Xclang && $a == -emit-pch ]] && creating=true
  [[ $prev == -o ]] && out=$a
  [[ $prev == -MF ]] && depfile=$a
  args+=("$a")
  prev=$a
done

if ! $creating; then
  if command -v ccache >/dev/null; then
    exec ccache "${args[@]}"
  fi
  exec "${args[@]}"
fi

rm -f "$out.sum"
"${args[@]}"
if [[ -n $depfile && -f $depfile ]]; then
  {
    "${args[0]}" --version
    for a in "${args[@]}"; do printf '%s\n' "${a//"$root"/<root>}"; done
    # The content of the headers the compiler read, in the order it read them.
    sed -e 's/^[^:]*://' -e 's/\\$//' "$depfile" | tr ' ' '\n' | sed '/^$/d' |
      xargs -d '\n' sha256sum -- | cut -c1-64
  } | sha256sum >"$out.sum.tmp"
  mv "$out.sum.tmp" "$out.sum"
fi
