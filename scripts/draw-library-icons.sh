#!/usr/bin/env bash
# Draws the resource library's own icons with ImageMagick into resources/library/. The results are
# committed, so a build needs no ImageMagick; run this again only to change the pictures.
#   Critical.ico  a red disc with a white cross
#   Abort.ico     a red octagon with a white bar
# and the help viewer's pictures further down.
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

# The help viewer's pictures:
#   Help.ico     a blue disc with a white question mark (a heading of the index)
#   Generic.ico  a yellow folder (a sub-heading of the index)
#   Sheet.ico    a white sheet with text lines (a page of the index)
#   Hand Up.ico, Hand Closed.ico  the pointer over a link, open and pressed
folders=resources/library/Core/Ico/32/Computer/Folders
papers=resources/library/Core/Ico/32/Writing/Papers
cursors=resources/library/Core/cur
mkdir -p "$folders" "$papers" "$cursors"
convert -size 128x128 xc:none \
  -fill '#1C5FC8' -stroke '#0B2F6E' -strokewidth 6 -draw 'circle 64,64 64,6' \
  -stroke none -fill white -font DejaVu-Sans-Bold -pointsize 96 -gravity center -annotate +0+4 '?' \
  -resize 32x32 "$work/help.png"
convert -size 128x128 xc:none \
  -fill '#E8B830' -stroke '#8A6410' -strokewidth 5 \
  -draw 'polygon 8,30 50,30 60,42 120,42 120,112 8,112' \
  -fill '#F6D465' -draw 'polygon 8,54 120,54 120,112 8,112' \
  -resize 32x32 "$work/folder.png"
convert -size 128x128 xc:none \
  -fill white -stroke '#404040' -strokewidth 5 -draw 'polygon 22,6 86,6 110,30 110,122 22,122' \
  -fill '#D0D0D0' -draw 'polygon 86,6 86,30 110,30' \
  -stroke '#5078B0' -strokewidth 6 -draw 'line 36,50 96,50 line 36,68 96,68 line 36,86 96,86 line 36,104 80,104' \
  -resize 32x32 "$work/sheet.png"
# The hands: a palm with a raised index finger, and the same closed to a fist.
convert -size 128x128 xc:none \
  -fill white -stroke black -strokewidth 6 \
  -draw 'roundrectangle 44,6 64,70 10,10' \
  -draw 'roundrectangle 30,56 104,118 18,18' \
  -draw 'line 66,62 66,80 line 82,62 82,80' \
  -resize 32x32 "$work/handup.png"
convert -size 128x128 xc:none \
  -fill white -stroke black -strokewidth 6 \
  -draw 'roundrectangle 30,40 104,118 18,18' \
  -draw 'line 48,40 48,62 line 66,40 66,62 line 84,40 84,62' \
  -resize 32x32 "$work/handclosed.png"
convert "$work/help.png" -define icon:auto-resize=32 "$signs/Help.ico"
convert "$work/folder.png" -define icon:auto-resize=32 "$folders/Generic.ico"
convert "$work/sheet.png" -define icon:auto-resize=32 "$papers/Sheet.ico"
convert "$work/handup.png" -define icon:auto-resize=32 "$cursors/Hand Up.ico"
convert "$work/handclosed.png" -define icon:auto-resize=32 "$cursors/Hand Closed.ico"
ls -l "$folders" "$papers" "$cursors"
