#!/usr/bin/env bash
# Draws the resource library's own icons with ImageMagick into resources/library/. The results are
# committed, so a build needs no ImageMagick; run this again only to change the pictures.
#   Critical.ico  a red disc with a white cross
#   Abort.ico     a red octagon with a white bar
set -euo pipefail
cd "$(dirname "$0")/.."
signs=resources/library/Core/Ico/32/Computer/Signs
mkdir -p "$signs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Drawn at 4x and reduced, so the edges come out smooth.
convert -size 128x128 xc:none \
  -fill '#B01010' -stroke '#600000' -strokewidth 6 -draw 'circle 64,64 64,6' \
  -stroke white -strokewidth 18 -draw 'stroke-linecap round line 42,42 86,86 line 86,42 42,86' \
  -resize 32x32 "$work/critical.png"
convert -size 128x128 xc:none \
  -fill '#C01818' -stroke '#600000' -strokewidth 6 \
  -draw 'polygon 40,6 88,6 122,40 122,88 88,122 40,122 6,88 6,40' \
  -stroke none -fill white -draw 'roundrectangle 26,54 102,74 6,6' \
  -resize 32x32 "$work/abort.png"
convert "$work/critical.png" -define icon:auto-resize=32 "$signs/Critical.ico"
convert "$work/abort.png" -define icon:auto-resize=32 "$signs/Abort.ico"
ls -l "$signs"
