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

# The control library's button presets (20 pixels) and the property pages' icon choice (32 pixels):
#   OK / Ok       a green disc with a white tick        Abort      the red octagon with a bar
#   Help          the blue disc with a question mark    Question   a green disc with a question mark
#   Next/Previous a blue disc with a white arrow        Attention  a yellow triangle with "!"
#   New           a sheet with a green plus             Information a blue disc with an "i"
#   Copy          two sheets                            Paste      a clipboard with a sheet
#   export/Import a sheet with an arrow out of it / into it
signs20=resources/library/Core/Ico/20/Computer/Signs
mkdir -p "$signs20"
disc() {  # disc <fill> <stroke> <out.png> <extra -draw arguments...>
  local fill=$1 stroke=$2 out=$3
  shift 3
  convert -size 128x128 xc:none -fill "$fill" -stroke "$stroke" -strokewidth 6 -draw 'circle 64,64 64,6' \
    -stroke none "$@" "$out"
}
sheet() {  # sheet <out.png> <extra arguments...>
  local out=$1
  shift
  convert -size 128x128 xc:none -fill white -stroke '#404040' -strokewidth 5 \
    -draw 'polygon 22,6 86,6 110,30 110,122 22,122' -fill '#D0D0D0' -draw 'polygon 86,6 86,30 110,30' "$@" "$out"
}
disc '#2E9E3E' '#145A1E' "$work/ok.png" -fill none -stroke white -strokewidth 16 -draw 'polyline 34,66 56,88 96,42'
disc '#1C5FC8' '#0B2F6E' "$work/next.png" -fill white -draw 'polygon 46,34 94,64 46,94'
disc '#1C5FC8' '#0B2F6E' "$work/previous.png" -fill white -draw 'polygon 82,34 34,64 82,94'
disc '#2E9E3E' '#145A1E' "$work/question.png" -fill white -font DejaVu-Sans-Bold -pointsize 96 -gravity center \
  -annotate +0+4 '?'
disc '#1C5FC8' '#0B2F6E' "$work/information.png" -fill white -font DejaVu-Serif-Bold -pointsize 96 \
  -gravity center -annotate +0+4 'i'
convert -size 128x128 xc:none -fill '#F2C418' -stroke '#7A5A00' -strokewidth 6 \
  -draw 'polygon 64,8 122,118 6,118' -stroke none -fill black -font DejaVu-Sans-Bold -pointsize 80 \
  -gravity center -annotate +0+14 '!' "$work/attention.png"
sheet "$work/new.png" -stroke '#1E8A2E' -strokewidth 16 -draw 'line 66,48 66,104 line 38,76 94,76'
convert -size 128x128 xc:none -fill white -stroke '#404040' -strokewidth 5 \
  -draw 'rectangle 10,8 74,88' -draw 'rectangle 50,38 116,120' "$work/copy.png"
convert -size 128x128 xc:none -fill '#A0703A' -stroke '#5A3A10' -strokewidth 5 \
  -draw 'roundrectangle 14,14 100,122 8,8' -fill '#C8C8C8' -draw 'rectangle 38,6 76,24' \
  -fill white -stroke '#404040' -draw 'rectangle 48,44 118,122' "$work/paste.png"
sheet "$work/export.png" -fill '#1E8A2E' -stroke none -draw 'polygon 50,62 86,62 86,46 124,76 86,106 86,90 50,90'
sheet "$work/import.png" -fill '#1C5FC8' -stroke none -draw 'polygon 4,62 40,62 40,46 78,76 40,106 40,90 4,90'
icon() {  # icon <png> <size> <file>
  convert "$1" -resize "$2x$2" -define icon:auto-resize="$2" "$3"
}
icon "$work/ok.png" 20 "$signs20/OK.ico"
icon "$work/abort.png" 20 "$signs20/Abort.ico"
icon "$work/help.png" 20 "$signs20/Help.ico"
icon "$work/next.png" 20 "$signs20/Next.ico"
icon "$work/previous.png" 20 "$signs20/Previous.ico"
icon "$work/new.png" 20 "$signs20/New.ico"
icon "$work/paste.png" 20 "$signs20/Paste.ico"
icon "$work/copy.png" 20 "$signs20/Copy.ico"
icon "$work/export.png" 20 "$signs20/export.ico"
icon "$work/import.png" 20 "$signs20/Import.ico"
icon "$work/ok.png" 32 "$signs/Ok.ico"
icon "$work/question.png" 32 "$signs/Question.ico"
icon "$work/attention.png" 32 "$signs/Attention.ico"
icon "$work/information.png" 32 "$signs/Information.ico"
ls -l "$signs20" "$signs"

# The common dialogs' buttons (20 pixels) and the details message (32 pixels):
#   retry   a blue disc with a white circular arrow     ignore  a grey disc with a white arrow over a bar
#   no      a red disc with a white cross               undo    a blue disc with a white arrow turning back
#   Search  a magnifying glass
disc '#1C5FC8' '#0B2F6E' "$work/retry.png" -fill none -stroke white -strokewidth 14 -draw 'arc 34,34 94,94 200,110' \
  -stroke none -fill white -draw 'polygon 30,50 56,50 40,76'
disc '#7A7A7A' '#3A3A3A' "$work/ignore.png" -fill none -stroke white -strokewidth 12 -draw 'arc 30,40 98,108 200,340' \
  -stroke none -fill white -draw 'polygon 88,54 108,78 80,80' -draw 'rectangle 30,92 98,102'
disc '#C01818' '#600000' "$work/no.png" -stroke white -strokewidth 18 \
  -draw 'stroke-linecap round line 42,42 86,86 line 86,42 42,86'
disc '#1C5FC8' '#0B2F6E' "$work/undo.png" -fill none -stroke white -strokewidth 14 -draw 'arc 38,40 98,100 180,60' \
  -stroke none -fill white -draw 'polygon 24,70 52,70 38,44'
convert -size 128x128 xc:none -fill '#E8F0FF' -stroke '#2050A0' -strokewidth 10 -draw 'circle 52,52 52,14' \
  -stroke '#604020' -strokewidth 18 -draw 'stroke-linecap round line 82,82 116,116' "$work/search.png"
icon "$work/retry.png" 20 "$signs20/retry.ico"
icon "$work/ignore.png" 20 "$signs20/ignore.ico"
icon "$work/no.png" 20 "$signs20/no.ico"
icon "$work/undo.png" 20 "$signs20/undo.ico"
icon "$work/search.png" 32 "$signs/Search.ico"

# The resource picker's and the file dialogs' pictures:
#   Ico\16\...\Folders\Generic.ico  the yellow folder, small
#   Name.ico    a yellow star (the favourites)      Filter.ico  a funnel
#   Search.ico  the magnifying glass, small         New.ico, Delete.ico  the new sheet and the red cross, small
#   Ico\32\Computer\Files\<type>.ico  a sheet with the type's letters on a coloured band, New.ico the new sheet
#   About.ico   the blue disc with an "i" (other filters)
folders16=resources/library/Core/Ico/16/Computer/Folders
signs16=resources/library/Core/Ico/16/Computer/Signs
files32=resources/library/Core/Ico/32/Computer/Files
mkdir -p "$folders16" "$signs16" "$files32"
convert -size 128x128 xc:none -fill '#F2C418' -stroke '#7A5A00' -strokewidth 6 \
  -draw 'polygon 64,6 80,46 122,48 88,74 100,118 64,92 28,118 40,74 6,48 48,46' "$work/star.png"
convert -size 128x128 xc:none -fill '#5A8AD0' -stroke '#1C3F78' -strokewidth 6 \
  -draw 'polygon 8,14 120,14 76,66 76,114 52,100 52,66' "$work/funnel.png"
icon "$work/folder.png" 16 "$folders16/Generic.ico"
icon "$work/star.png" 16 "$signs16/Name.ico"
icon "$work/funnel.png" 16 "$signs16/Filter.ico"
icon "$work/search.png" 16 "$signs16/Search.ico"
icon "$work/new.png" 16 "$signs16/New.ico"
icon "$work/no.png" 16 "$signs16/Delete.ico"
icon "$work/new.png" 32 "$files32/New.ico"
icon "$work/information.png" 32 "$signs/About.ico"
filetype() {  # filetype <name> <band colour>
  sheet "$work/type-$1.png" -stroke none -fill "$2" -draw 'rectangle 22,62 110,104' \
    -fill white -font DejaVu-Sans-Bold -pointsize 34 -gravity center -annotate +0+20 "$(echo "$1" | tr a-z A-Z)"
  icon "$work/type-$1.png" 32 "$files32/$1.ico"
}
filetype wav '#8A3AB0'
filetype bmp '#2E9E3E'
filetype bin '#606060'
filetype ini '#A0703A'
filetype avi '#C04020'
filetype tht '#1C5FC8'
filetype inf '#2090A0'
filetype pak '#B08A10'
filetype c '#3050A0'
filetype txt '#505050'
ls -l "$folders16" "$signs16" "$files32"

# The rights windows' pictures: 24-bit bitmaps on a magenta ground that their image lists make
# transparent (Pic/Rights/20 for the container, element, user and special lists, Pic/Rights/16 for
# the rights list), and the 32-pixel icons their questions show (Name, Delete).
rights20=resources/library/Core/Pic/Rights/20
rights16=resources/library/Core/Pic/Rights/16
mkdir -p "$rights20" "$rights16"
bitmap() {  # bitmap <png> <size> <file>: alpha cut at a half, magenta behind, 24 bits
  convert "$1" -resize "$2x$2" -channel A -threshold 50% +channel -background '#FF00FF' -flatten \
    -type TrueColor BMP3:"$3"
}
person() {  # person <shirt> <out.png>: head and shoulders
  convert -size 128x128 xc:none -fill '#F0C8A0' -stroke '#805030' -strokewidth 5 -draw 'circle 64,38 64,10' \
    -fill "$1" -draw 'roundrectangle 20,72 108,124 30,30' "$2"
}
person '#2050B0' "$work/male.png"
person '#C03070' "$work/female.png"
convert "$work/female.png" -fill '#704020' -stroke none -draw 'polygon 34,30 44,8 84,8 94,30 90,56 38,56' \
  -fill '#F0C8A0' -stroke '#805030' -strokewidth 5 -draw 'circle 64,38 64,16' "$work/female.png"
convert -size 128x128 xc:none -fill '#F0C8A0' -stroke '#805030' -strokewidth 5 -draw 'circle 40,40 40,16' \
  -draw 'circle 88,40 88,16' -fill '#2E9E3E' -draw 'roundrectangle 6,70 74,124 24,24' \
  -fill '#2050B0' -draw 'roundrectangle 54,70 122,124 24,24' "$work/group.png"
cp "$work/male.png" "$work/user.png"
cp "$work/group.png" "$work/users.png"
convert -size 128x128 xc:none -fill '#A0A0A0' -stroke '#404040' -strokewidth 6 -draw 'rectangle 14,14 114,84' \
  -fill '#2E6ED8' -draw 'rectangle 26,26 102,72' -fill '#808080' -draw 'rectangle 40,96 88,118' \
  "$work/workstation.png"
convert "$work/workstation.png" -fill '#F8F8F8' -draw 'rectangle 26,26 102,72' "$work/desktop.png"
convert -size 128x128 xc:none -fill '#2E9E3E' -stroke '#145A1E' -strokewidth 6 -draw 'circle 64,64 64,10' \
  -fill none -stroke '#D8F0D8' -strokewidth 5 -draw 'ellipse 64,64 24,54 0,360' -draw 'line 10,64 118,64' \
  -draw 'line 20,38 108,38 line 20,90 108,90' "$work/internet.png"
convert -size 128x128 xc:none -fill '#A0A0A0' -stroke '#404040' -strokewidth 6 -draw 'rectangle 8,10 58,56' \
  -draw 'rectangle 70,10 120,56' -draw 'rectangle 40,76 88,118' -fill none -stroke '#2050B0' -strokewidth 8 \
  -draw 'line 33,56 64,76 line 95,56 64,76' "$work/nethood.png"
convert -size 128x128 xc:none -fill white -stroke '#404040' -strokewidth 5 -draw 'rectangle 20,6 108,122' \
  -fill none -stroke '#2E9E3E' -strokewidth 10 -draw 'polyline 30,36 40,46 56,26 polyline 30,74 40,84 56,64' \
  -stroke '#404040' -strokewidth 6 -draw 'line 66,36 98,36 line 66,74 98,74 line 66,104 98,104' "$work/checklist.png"
convert -size 128x128 xc:none -fill '#B0B8C8' -stroke '#404858' -strokewidth 6 -draw 'rectangle 14,20 70,122' \
  -draw 'rectangle 70,54 114,122' -fill '#F8E070' -stroke none \
  -draw 'rectangle 26,34 38,46 rectangle 46,34 58,46 rectangle 26,62 38,74 rectangle 46,62 58,74 rectangle 82,70 102,82' \
  "$work/company.png"
convert -size 128x128 xc:none -fill none -stroke '#606060' -strokewidth 14 -draw 'arc 34,8 94,68 180,360' \
  -fill '#E8B830' -stroke '#8A6410' -strokewidth 6 -draw 'roundrectangle 18,50 110,122 10,10' \
  -fill '#404040' -stroke none -draw 'circle 64,80 64,70' -draw 'rectangle 60,80 68,104' "$work/lock.png"
disc '#2E9E3E' '#145A1E' "$work/okdisc.png" -fill none -stroke white -strokewidth 16 -draw 'polyline 34,66 56,88 96,42'
convert -size 128x128 xc:none -fill '#909090' -stroke '#404040' -strokewidth 6 \
  -draw 'polygon 26,30 102,30 92,122 36,122' -draw 'rectangle 16,18 112,30' -draw 'rectangle 50,6 78,18' \
  -draw 'line 50,44 52,108 line 64,44 64,108 line 78,44 76,108' "$work/trash.png"
convert -size 128x128 xc:none -fill '#8090A8' -stroke '#303848' -strokewidth 6 -draw 'circle 64,64 64,14' \
  -fill none -stroke '#8090A8' -strokewidth 20 -draw 'line 64,0 64,128 line 0,64 128,64 line 18,18 110,110 line 110,18 18,110' \
  -fill white -stroke '#303848' -strokewidth 6 -draw 'circle 64,64 64,46' "$work/options.png"
convert -size 128x128 xc:none -fill white -stroke '#404040' -strokewidth 5 -draw 'rectangle 34,6 94,50' \
  -fill '#A0A0A0' -draw 'roundrectangle 8,44 120,100 8,8' -fill white -draw 'rectangle 34,84 94,122' \
  "$work/printer.png"
convert -size 128x128 xc:none -fill '#2050B0' -stroke '#0B2F6E' -strokewidth 6 -draw 'rectangle 10,10 118,118' \
  -fill white -draw 'rectangle 30,10 98,54' -fill '#404040' -draw 'rectangle 38,80 90,118' "$work/save.png"
convert -size 128x128 xc:none -fill '#E8F0FF' -stroke '#2050A0' -strokewidth 10 -draw 'circle 52,52 52,14' \
  -stroke '#604020' -strokewidth 18 -draw 'stroke-linecap round line 82,82 116,116' "$work/searchglass.png"
convert -size 128x128 xc:none -fill '#E8B830' -stroke '#8A6410' -strokewidth 5 \
  -draw 'polygon 8,30 50,30 60,42 120,42 120,112 8,112' -fill '#F6D465' -draw 'polygon 8,54 120,54 120,112 8,112' \
  "$work/folder.png"
convert -size 128x128 xc:none -fill '#70A040' -stroke '#304818' -strokewidth 6 \
  -draw 'polygon 20,40 64,16 108,40 108,92 64,116 20,92' -fill '#90C060' -draw 'polygon 20,40 64,64 108,40 64,16' \
  -draw 'line 64,64 64,116' "$work/module.png"
convert -size 128x128 xc:none -fill '#8090A8' -stroke '#303848' -strokewidth 6 -draw 'circle 64,64 64,16' \
  -fill none -stroke '#8090A8' -strokewidth 18 -draw 'line 64,4 64,124 line 4,64 124,64 line 22,22 106,106 line 106,22 22,106' \
  -fill '#F8E070' -stroke '#303848' -strokewidth 6 -draw 'circle 64,64 64,40' "$work/service.png"
convert -size 128x128 xc:none -fill '#404858' -stroke '#101820' -strokewidth 6 -draw 'rectangle 30,6 98,122' \
  -fill '#60E060' -stroke none -draw 'rectangle 42,20 86,28 rectangle 42,38 86,46' -fill '#E04040' \
  -draw 'circle 64,96 64,88' "$work/system.png"
for k in folder workstation nethood user users checklist company internet lock trash options printer save desktop \
    group male female module system service; do
  bitmap "$work/$k.png" 20 "$rights20/$k.bmp"
done
bitmap "$work/okdisc.png" 20 "$rights20/ok.bmp"
bitmap "$work/searchglass.png" 20 "$rights20/search.bmp"
# The rights list: a set right (a green tick), an unset one (a red cross), one inherited (a grey
# arrow down), and a folder of rights.
disc '#2E9E3E' '#145A1E' "$work/set.png" -fill none -stroke white -strokewidth 16 -draw 'polyline 34,66 56,88 96,42'
disc '#C01818' '#600000' "$work/unset.png" -stroke white -strokewidth 18 \
  -draw 'stroke-linecap round line 42,42 86,86 line 86,42 42,86'
disc '#8A8A8A' '#404040' "$work/inherit.png" -fill white -draw 'polygon 50,28 78,28 78,64 96,64 64,100 32,64 50,64'
for k in set unset inherit folder; do bitmap "$work/$k.png" 16 "$rights16/$k.bmp"; done
# The questions' icons: a name tag, and a sheet with a red cross for deleting.
convert -size 128x128 xc:none -fill '#F8F0D0' -stroke '#806020' -strokewidth 6 \
  -draw 'roundrectangle 6,30 122,98 14,14' -fill '#C01818' -stroke none -draw 'roundrectangle 6,30 122,50 14,14' \
  -fill '#404040' -draw 'rectangle 22,64 106,72 rectangle 22,80 84,86' "$work/name.png"
sheet "$work/delete.png" -stroke '#C01818' -strokewidth 16 -draw 'stroke-linecap round line 44,50 88,94 line 88,50 44,94'
icon "$work/name.png" 32 "$signs/Name.ico"
icon "$work/delete.png" 32 "$signs/Delete.ico"
ls -l "$rights20" "$rights16"

# The transfer dialogs' pictures:
#   Internet.ico (20)   a blue globe                     download.ico (32)  a globe over a green arrow down
#   App update.ico (32) a window with a green arrow      Update.ico (20)    two green arrows in a circle
#   Quorvel.ico (20)    a grey cog                       Data.ico (20)      a yellow cylinder
#   module.ico (20)     a blue cube                      Filter.ico (20)    a grey funnel
#   Checked.ico (20)    a ticked box                     Information.ico (20) the information disc
#   Package Open.ico (20), Package Closed.ico (32)       a brown box, open and closed
#   overlay (20/32): search a magnifier, new a yellow star, clock a clock face, denied a red bar,
#   ok a green tick, each in the lower right quarter of a see-through square
internet20=resources/library/Core/Ico/20/Computer/Internet
internet32=resources/library/Core/Ico/32/Computer/Internet
install20=resources/library/Core/Ico/20/Computer/Install
install32=resources/library/Core/Ico/32/Computer/Install
software20=resources/library/Core/Ico/20/Computer/Software
overlay20=resources/library/Core/Ico/20/overlay
overlay32=resources/library/Core/Ico/32/Overlay
mkdir -p "$internet20" "$internet32" "$install20" "$install32" "$software20" "$overlay20" "$overlay32"
globe=(-fill '#2A7FD4' -stroke '#0B2F6E' -strokewidth 6 -draw 'circle 64,64 64,8'
  -fill none -stroke '#BFE0FF' -strokewidth 5 -draw 'ellipse 64,64 24,56 0,360' -draw 'line 10,64 118,64'
  -draw 'line 18,36 110,36' -draw 'line 18,92 110,92')
convert -size 128x128 xc:none "${globe[@]}" "$work/internet.png"
convert -size 128x128 xc:none "${globe[@]}" -stroke '#0E5A0E' -strokewidth 5 -fill '#2EA02E' \
  -draw 'polygon 48,60 80,60 80,88 100,88 64,124 28,88 48,88' "$work/download.png"
convert -size 128x128 xc:none -fill white -stroke '#303030' -strokewidth 6 -draw 'rectangle 8,14 112,100' \
  -fill '#1C3FA8' -draw 'rectangle 8,14 112,32' \
  -stroke '#0E5A0E' -strokewidth 5 -fill '#2EA02E' -draw 'polygon 64,40 100,76 80,76 80,120 48,120 48,76 28,76' \
  "$work/appupdate.png"
convert -size 128x128 xc:none -fill none -stroke '#2EA02E' -strokewidth 16 -draw 'arc 20,20 108,108 200,340' \
  -draw 'arc 20,20 108,108 20,160' -stroke none -fill '#2EA02E' -draw 'polygon 96,14 120,52 82,52' \
  -draw 'polygon 32,114 8,76 46,76' "$work/update.png"
convert -size 128x128 xc:none -fill '#8A8A8A' -stroke '#404040' -strokewidth 6 \
  -draw 'polygon 54,6 74,6 78,26 96,16 112,32 102,50 122,54 122,74 102,78 112,96 96,112 78,102 74,122 54,122 50,102 32,112 16,96 26,78 6,74 6,54 26,50 16,32 32,16 50,26' \
  -fill white -draw 'circle 64,64 64,44' "$work/cog.png"
convert -size 128x128 xc:none -fill '#E8B830' -stroke '#8A6410' -strokewidth 6 -draw 'rectangle 20,28 108,100' \
  -draw 'ellipse 64,100 44,16 0,180' -fill '#F6D465' -draw 'ellipse 64,28 44,16 0,360' "$work/data.png"
convert -size 128x128 xc:none -stroke '#0B2F6E' -strokewidth 5 -fill '#3C7FE0' -draw 'polygon 16,40 64,16 112,40 64,64' \
  -fill '#1C5FC8' -draw 'polygon 16,40 64,64 64,120 16,96' -fill '#0E3F98' -draw 'polygon 112,40 64,64 64,120 112,96' \
  "$work/module.png"
convert -size 128x128 xc:none -fill '#9A9A9A' -stroke '#404040' -strokewidth 6 \
  -draw 'polygon 8,14 120,14 76,64 76,112 52,122 52,64' "$work/filter.png"
convert -size 128x128 xc:none -fill white -stroke '#404040' -strokewidth 8 -draw 'rectangle 14,14 114,114' \
  -fill none -stroke '#1E8C1E' -strokewidth 16 -draw 'polyline 34,64 58,90 98,38' "$work/checked.png"
box=(-stroke '#5A3A10' -strokewidth 5 -fill '#C89050' -draw 'polygon 14,48 64,70 64,122 14,100'
  -fill '#A87030' -draw 'polygon 114,48 64,70 64,122 114,100')
convert -size 128x128 xc:none "${box[@]}" -fill '#E0B070' -draw 'polygon 14,48 64,26 114,48 64,70' "$work/closed.png"
convert -size 128x128 xc:none "${box[@]}" -fill '#E0B070' -draw 'polygon 14,48 0,20 50,0 64,26' \
  -draw 'polygon 114,48 128,20 78,0 64,26' "$work/open.png"
quarter() {  # quarter <out.png> <draw arguments...>: drawn in the lower right quarter
  local out=$1
  shift
  convert -size 64x64 xc:none "$@" "$work/q.png"
  convert -size 128x128 xc:none "$work/q.png" -geometry +64+64 -composite "$out"
}
quarter "$work/ov-search.png" -fill '#E8F0FF' -stroke '#2050A0' -strokewidth 6 -draw 'circle 26,26 26,6' \
  -stroke '#604020' -strokewidth 9 -draw 'stroke-linecap round line 42,42 60,60'
quarter "$work/ov-new.png" -fill '#F6D020' -stroke '#8A6410' -strokewidth 4 \
  -draw 'polygon 32,2 40,22 62,22 44,36 52,60 32,46 12,60 20,36 2,22 24,22'
quarter "$work/ov-clock.png" -fill white -stroke '#303030' -strokewidth 5 -draw 'circle 32,32 32,4' \
  -stroke '#303030' -strokewidth 5 -draw 'line 32,32 32,12 line 32,32 46,40'
quarter "$work/ov-denied.png" -fill '#C01818' -stroke '#600000' -strokewidth 4 -draw 'circle 32,32 32,4' \
  -stroke none -fill white -draw 'rectangle 14,26 50,38'
quarter "$work/ov-ok.png" -fill '#1E8C1E' -stroke '#0E4A0E' -strokewidth 4 -draw 'circle 32,32 32,4' \
  -fill none -stroke white -strokewidth 8 -draw 'polyline 18,32 28,44 46,20'
icon "$work/internet.png" 20 "$internet20/Internet.ico"
icon "$work/download.png" 32 "$internet32/download.ico"
icon "$work/appupdate.png" 32 "$install32/App update.ico"
icon "$work/open.png" 20 "$install20/Package Open.ico"
icon "$work/closed.png" 32 "$install32/Package Closed.ico"
icon "$work/open.png" 32 "$install32/Package Open.ico"
icon "$work/update.png" 20 "$signs20/Update.ico"
icon "$work/cog.png" 20 "$software20/Quorvel.ico"
icon "$work/module.png" 20 "$software20/module.ico"
icon "$work/data.png" 20 "$signs20/Data.ico"
icon "$work/filter.png" 20 "$signs20/Filter.ico"
icon "$work/checked.png" 20 "$signs20/Checked.ico"
icon "$work/information.png" 20 "$signs20/Information.ico"
icon "$work/ov-search.png" 20 "$overlay20/search.ico"
for o in new clock denied ok; do icon "$work/ov-$o.png" 32 "$overlay32/$o.ico"; done

# The file dialogs' location and drive pictures, 16 and 32 pixels each:
#   Folders: Closed (the yellow folder), Open (its lid up), Desktop (a blue screen on the folder),
#            User / Users (one or two heads), Checklist (ticks), Favorite (a star on the folder)
#   Hardware: Workstation (a screen on its foot), Nethood (a globe), Drive (a grey box with a
#            lamp), Drive CD Ready / Drive Disc Ready (a disc / a diskette on the box),
#            Drive Net (the box on a cable), Drive RAM (a chip), Drive Removable (a box with a slot)
#   Signs: Favorite (the star) and Question at 16; Software\Generic (a window); Writing\Papers\Sheet at 16
hardware16=resources/library/Core/Ico/16/Computer/Hardware
hardware32=resources/library/Core/Ico/32/Computer/Hardware
software16=resources/library/Core/Ico/16/Computer/Software
software32=resources/library/Core/Ico/32/Computer/Software
papers16=resources/library/Core/Ico/16/Writing/Papers
mkdir -p "$hardware16" "$hardware32" "$software16" "$software32" "$papers16"
folder128() {  # folder128 <out.png> <extra arguments...>
  local out=$1
  shift
  convert -size 128x128 xc:none -fill '#E8B830' -stroke '#8A6410' -strokewidth 5 \
    -draw 'polygon 8,30 50,30 60,42 120,42 120,112 8,112' -fill '#F6D465' -draw 'polygon 8,54 120,54 120,112 8,112' \
    "$@" "$out"
}
box128() {  # box128 <out.png> <extra arguments...>
  local out=$1
  shift
  convert -size 128x128 xc:none -fill '#B8B8B8' -stroke '#404040' -strokewidth 5 \
    -draw 'roundrectangle 6,58 122,110 8,8' -fill '#30C030' -stroke none -draw 'rectangle 96,92 110,100' "$@" "$out"
}
both() {  # both <png> <file name below Ico\NN\>
  icon "$1" 16 "resources/library/Core/Ico/16/$2"
  icon "$1" 32 "resources/library/Core/Ico/32/$2"
}
folder128 "$work/fd-closed.png"
folder128 "$work/fd-open.png" -fill '#FBE7A0' -draw 'polygon 20,66 126,66 108,112 8,112'
folder128 "$work/fd-desktop.png" -fill '#2E6FD0' -stroke '#0B2F6E' -draw 'rectangle 34,62 94,100'
folder128 "$work/fd-user.png" -fill '#D07A50' -stroke '#6A3010' -draw 'circle 64,70 64,58' -draw 'ellipse 64,106 26,16 180,360'
folder128 "$work/fd-users.png" -fill '#D07A50' -stroke '#6A3010' -draw 'circle 46,70 46,60' -draw 'ellipse 46,104 20,14 180,360' \
  -draw 'circle 84,70 84,60' -draw 'ellipse 84,104 20,14 180,360'
folder128 "$work/fd-checklist.png" -fill none -stroke '#1E8A2E' -strokewidth 10 -draw 'polyline 30,80 46,96 70,66' \
  -stroke '#404040' -strokewidth 6 -draw 'line 78,80 104,80 line 78,96 104,96'
folder128 "$work/fd-favorite.png" -fill '#F2C418' -stroke '#7A5A00' -strokewidth 4 \
  -draw 'polygon 64,56 72,76 94,77 77,90 83,110 64,98 45,110 51,90 34,77 56,76'
both "$work/fd-closed.png" "Computer/Folders/Closed.ico"
both "$work/fd-open.png" "Computer/Folders/Open.ico"
both "$work/fd-desktop.png" "Computer/Folders/Desktop.ico"
both "$work/fd-user.png" "Computer/Folders/User.ico"
both "$work/fd-users.png" "Computer/Folders/Users.ico"
both "$work/fd-checklist.png" "Computer/Folders/Checklist.ico"
both "$work/fd-favorite.png" "Computer/Folders/Favorite.ico"
icon "$work/star.png" 16 "$signs16/Favorite.ico"
icon "$work/question.png" 16 "$signs16/Question.ico"
convert -size 128x128 xc:none -fill '#D8D8D8' -stroke '#404040' -strokewidth 5 -draw 'roundrectangle 8,10 120,88 6,6' \
  -fill '#2E6FD0' -draw 'rectangle 20,22 108,76' -fill '#B8B8B8' -draw 'polygon 52,88 76,88 84,110 44,110' \
  -draw 'rectangle 30,110 98,120' "$work/hw-workstation.png"
convert -size 128x128 xc:none -fill '#3A8AD8' -stroke '#0B2F6E' -strokewidth 5 -draw 'circle 64,64 64,8' \
  -fill '#3EA040' -stroke none -draw 'polygon 30,34 60,28 66,52 44,70 28,56' -draw 'polygon 72,70 100,64 104,90 80,104' \
  -fill none -stroke '#0B2F6E' -strokewidth 3 -draw 'ellipse 64,64 26,56 0,360 line 8,64 120,64' "$work/hw-nethood.png"
box128 "$work/hw-drive.png"
box128 "$work/hw-cd.png" -fill '#E0E0F0' -stroke '#505070' -strokewidth 4 -draw 'circle 64,40 64,6' \
  -fill '#B8B8B8' -draw 'circle 64,40 64,30'
box128 "$work/hw-disc.png" -fill '#3050A0' -stroke '#10204A' -strokewidth 4 -draw 'rectangle 36,6 92,56' \
  -fill '#E0E0E0' -draw 'rectangle 48,6 80,24'
box128 "$work/hw-net.png" -fill none -stroke '#1C5FC8' -strokewidth 8 -draw 'line 64,58 64,20 line 24,20 104,20' \
  -fill '#1C5FC8' -stroke none -draw 'rectangle 14,10 34,30 rectangle 94,10 114,30'
convert -size 128x128 xc:none -fill '#2A7A3A' -stroke '#0E3A16' -strokewidth 5 -draw 'rectangle 10,40 118,88' \
  -fill '#202020' -stroke none -draw 'rectangle 24,50 104,78' -fill '#D8B030' \
  -draw 'rectangle 14,92 22,108 rectangle 34,92 42,108 rectangle 54,92 62,108 rectangle 74,92 82,108 rectangle 94,92 102,108' \
  "$work/hw-ram.png"
box128 "$work/hw-removable.png" -fill '#202020' -stroke none -draw 'rectangle 20,76 80,84'
both "$work/hw-workstation.png" "Computer/Hardware/Workstation.ico"
both "$work/hw-nethood.png" "Computer/Hardware/Nethood.ico"
both "$work/hw-drive.png" "Computer/Hardware/Drive.ico"
both "$work/hw-cd.png" "Computer/Hardware/Drive CD Ready.ico"
both "$work/hw-disc.png" "Computer/Hardware/Drive Disc Ready.ico"
both "$work/hw-net.png" "Computer/Hardware/Drive Net.ico"
both "$work/hw-ram.png" "Computer/Hardware/Drive RAM.ico"
both "$work/hw-removable.png" "Computer/Hardware/Drive Removable.ico"
convert -size 128x128 xc:none -fill white -stroke '#404040' -strokewidth 5 -draw 'rectangle 8,16 120,112' \
  -fill '#1C5FC8' -draw 'rectangle 8,16 120,38' -fill '#D0D0D0' -stroke none -draw 'rectangle 20,50 108,100' \
  "$work/sw-generic.png"
both "$work/sw-generic.png" "Computer/Software/Generic.ico"
sheet "$work/paper-sheet.png" -stroke '#5078B0' -strokewidth 8 -draw 'line 36,50 96,50 line 36,72 96,72 line 36,94 80,94'
icon "$work/paper-sheet.png" 16 "$papers16/Sheet.ico"
ls -l "$hardware16" "$hardware32" "$software16" "$software32" "$papers16"

# The folder chooser's pictures: its "&Anlegen" entry (the open folder, 20 pixels) and the question
# for the new folder's name (the new sheet, 32 pixels).
folders20=resources/library/Core/Ico/20/Computer/Folders
mkdir -p "$folders20"
icon "$work/fd-open.png" 20 "$folders20/Open.ico"
icon "$work/new.png" 32 "$signs/New.ico"
ls -l "$folders20"
# The rights windows' pictures, 20 pixels:
#   Folders: Generic (the yellow folder), options (the folder with a grey cog)
#   Signs: Options (the grey cog), Tip (a yellow bulb on a grey screw)
#   Abstract\Security: Lock - Closed (a brass padlock)
#   Admin: User Male (a head over blue shoulders), Users (two of them)
#   overlay: new (the yellow star), delete (a red cross), in the lower right quarter
folders20=resources/library/Core/Ico/20/Computer/Folders
security20=resources/library/Core/Ico/20/Abstract/Security
admin20=resources/library/Core/Ico/20/Computer/Admin
mkdir -p "$folders20" "$security20" "$admin20"
convert "$work/fd-closed.png" \( "$work/cog.png" -resize 64x64 \) -geometry +60+56 -composite "$work/fd-options.png"
convert -size 128x128 xc:none -fill '#FFE45A' -stroke '#8A6410' -strokewidth 6 -draw 'circle 64,50 64,8' \
  -fill '#FFF6B0' -stroke none -draw 'circle 50,38 50,26' \
  -fill '#A0A0A0' -stroke '#404040' -strokewidth 5 -draw 'rectangle 44,86 84,118' \
  -stroke '#404040' -strokewidth 4 -draw 'line 44,96 84,96 line 44,106 84,106' "$work/tip.png"
convert -size 128x128 xc:none -fill none -stroke '#606060' -strokewidth 14 -draw 'arc 32,8 96,72 180,360' \
  -draw 'line 32,40 32,60 line 96,40 96,60' \
  -fill '#D8A830' -stroke '#7A5A10' -strokewidth 5 -draw 'roundrectangle 18,56 110,120 8,8' \
  -fill '#3A2A08' -stroke none -draw 'circle 64,82 64,72' -draw 'rectangle 59,82 69,104' "$work/lock.png"
person=(-fill '#2E6FD0' -stroke '#0B2F6E' -strokewidth 5 -draw 'ellipse 64,118 44,40 180,360'
  -fill '#E8B890' -stroke '#7A4A20' -draw 'circle 64,44 64,16')
convert -size 128x128 xc:none "${person[@]}" "$work/user.png"
convert -size 128x128 xc:none \( "$work/user.png" -resize 96x96 \) -geometry +0+32 -composite \
  \( "$work/user.png" -resize 96x96 \) -geometry +32+8 -compose DstOver -composite "$work/users.png"
quarter "$work/ov-delete.png" -fill none -stroke '#C01818' -strokewidth 12 \
  -draw 'stroke-linecap round line 12,12 52,52 line 52,12 12,52'
icon "$work/fd-closed.png" 20 "$folders20/Generic.ico"
icon "$work/fd-options.png" 20 "$folders20/options.ico"
icon "$work/cog.png" 20 "$signs20/Options.ico"
icon "$work/tip.png" 20 "$signs20/Tip.ico"
icon "$work/lock.png" 20 "$security20/Lock - Closed.ico"
icon "$work/user.png" 20 "$admin20/User Male.ico"
icon "$work/users.png" 20 "$admin20/Users.ico"
icon "$work/ov-new.png" 20 "$overlay20/new.ico"
icon "$work/ov-delete.png" 20 "$overlay20/delete.ico"
ls -l "$folders20" "$security20" "$admin20" "$overlay20"
# The file dialogs' tools: the location bar and the tool menu at 20 pixels, the network dialogs.
#   Folders: Nethood (a globe on the folder, 16/20/32), ok (a tick on the folder), save (a diskette
#            on the folder) and the 20-pixel Closed, Desktop, User, Users, Favorite
#   Hardware: the 20-pixel Workstation and Nethood;  Signs: the 20-pixel Favorite and Delete, the
#            16-pixel Abort;  overlay: remove (a red bar) at 20, new at 20, search at 32
folders20=resources/library/Core/Ico/20/Computer/Folders
mkdir -p "$folders20" resources/library/Core/Ico/20/Computer/Hardware
folder128 "$work/fd-nethood.png" -fill '#3A8AD8' -stroke '#0B2F6E' -strokewidth 4 -draw 'circle 64,84 64,58' \
  -fill none -stroke '#BFE0FF' -strokewidth 3 -draw 'ellipse 64,84 12,26 0,360 line 38,84 90,84'
folder128 "$work/fd-ok.png" -fill none -stroke '#1E8A2E' -strokewidth 12 -draw 'polyline 40,82 58,100 92,64'
folder128 "$work/fd-save.png" -fill '#3050A0' -stroke '#10204A' -strokewidth 4 -draw 'rectangle 40,60 90,108' \
  -fill '#E0E0E0' -draw 'rectangle 50,60 80,76'
quarter "$work/ov-remove.png" -fill '#C01818' -stroke '#600000' -strokewidth 4 -draw 'circle 32,32 32,4' \
  -stroke none -fill white -draw 'rectangle 14,26 50,38'
for size in 16 20 32; do icon "$work/fd-nethood.png" $size "resources/library/Core/Ico/$size/Computer/Folders/Nethood.ico"; done
icon "$work/fd-ok.png" 20 "$folders20/ok.ico"
icon "$work/fd-save.png" 20 "$folders20/save.ico"
icon "$work/fd-closed.png" 20 "$folders20/Closed.ico"
icon "$work/fd-desktop.png" 20 "$folders20/Desktop.ico"
icon "$work/fd-user.png" 20 "$folders20/user.ico"
icon "$work/fd-users.png" 20 "$folders20/users.ico"
icon "$work/fd-favorite.png" 20 "$folders20/Favorite.ico"
icon "$work/hw-workstation.png" 20 "resources/library/Core/Ico/20/Computer/Hardware/Workstation.ico"
icon "$work/hw-nethood.png" 20 "resources/library/Core/Ico/20/Computer/Hardware/Nethood.ico"
icon "$work/star.png" 20 "$signs20/Favorite.ico"
icon "$work/no.png" 20 "$signs20/Delete.ico"
icon "$work/abort.png" 16 "$signs16/Abort.ico"
icon "$work/ov-remove.png" 20 "$overlay20/remove.ico"
icon "$work/ov-new.png" 20 "$overlay20/new.ico"
icon "$work/ov-search.png" 32 "$overlay32/search.ico"

# The file window's own buttons, frames and window icons:
#   Signs 16: Previous / Next (the blue discs with arrows), Load (a sheet with an arrow into it),
#            Save (a diskette)
#   Windows\Program Group (a window with four tiles), overlay\new (the star of the 32-pixel one),
#   abstract\arrows\black compact up (a black arrow up, 20 pixels), Tools\Generic (a spanner,
#   20), Folders\Open and Signs\Search at 20
windows16=resources/library/Core/Ico/16/Computer/Windows
overlay16=resources/library/Core/Ico/16/overlay
arrows20=resources/library/Core/Ico/20/abstract/arrows
tools20=resources/library/Core/Ico/20/Tools
folders20=resources/library/Core/Ico/20/Computer/Folders
mkdir -p "$windows16" "$overlay16" "$arrows20" "$tools20" "$folders20"
icon "$work/previous.png" 16 "$signs16/Previous.ico"
icon "$work/next.png" 16 "$signs16/Next.ico"
icon "$work/import.png" 16 "$signs16/Load.ico"
convert -size 128x128 xc:none -fill '#2E4FA0' -stroke '#10204A' -strokewidth 6 \
  -draw 'polygon 10,10 104,10 118,24 118,118 10,118' -fill '#E8E8E8' -stroke none -draw 'rectangle 30,10 90,50' \
  -fill '#10204A' -draw 'rectangle 70,16 82,44' -fill white -draw 'rectangle 26,70 102,118' "$work/fd-save.png"
icon "$work/fd-save.png" 16 "$signs16/Save.ico"
convert -size 128x128 xc:none -fill white -stroke '#404040' -strokewidth 5 -draw 'rectangle 6,12 122,116' \
  -fill '#1C5FC8' -draw 'rectangle 6,12 122,34' -fill '#E8B830' -stroke '#8A6410' -strokewidth 4 \
  -draw 'rectangle 20,46 58,74 rectangle 70,46 108,74 rectangle 20,84 58,108 rectangle 70,84 108,108' \
  "$work/fd-group.png"
icon "$work/fd-group.png" 16 "$windows16/Program Group.ico"
icon "$work/ov-new.png" 16 "$overlay16/new.ico"
convert -size 128x128 xc:none -fill black -stroke none \
  -draw 'polygon 64,14 112,70 82,70 82,116 46,116 46,70 16,70' "$work/fd-up.png"
icon "$work/fd-up.png" 20 "$arrows20/black compact up.ico"
convert -size 128x128 xc:none -fill '#8A8A9A' -stroke '#303040' -strokewidth 5 \
  -draw 'polygon 26,116 12,102 74,40 88,54' -draw 'circle 90,38 90,10' \
  -fill none -stroke none -draw 'rectangle 0,0 0,0' -fill '#FFFFFF' -stroke '#303040' -strokewidth 4 \
  -draw 'polygon 90,38 104,10 118,24' "$work/fd-tool.png"
icon "$work/fd-tool.png" 20 "$tools20/Generic.ico"
icon "$work/fd-open.png" 20 "$folders20/Open.ico"
icon "$work/search.png" 20 "$signs20/Search.ico"
ls -l "$windows16" "$overlay16" "$arrows20" "$tools20" "$folders20"

# The rights windows' further pictures:
#   Abstract\Security: Lock - Open (the brass padlock with its shackle lifted, 20), Key - gold (32)
#   Abstract\Time: Calendar (a page with a red band on two rings, 20), which the validity buttons
#            compose with the overlays add (a green plus) and edit (a pencil), lower right quarter
#   Communication: Handshake (two hands clasped, 20)
security20=resources/library/Core/Ico/20/Abstract/Security
security32=resources/library/Core/Ico/32/Abstract/Security
time20=resources/library/Core/Ico/20/Abstract/Time
communication20=resources/library/Core/Ico/20/Communication
overlay20=resources/library/Core/Ico/20/overlay
mkdir -p "$security20" "$security32" "$time20" "$communication20" "$overlay20"
# The closed lock's shackle, lifted well clear, its left leg free above a lower body.
convert -size 128x128 xc:none -fill none -stroke '#606060' -strokewidth 12 -draw 'arc 34,6 94,66 180,360' \
  -draw 'line 34,36 34,42 line 94,36 94,74' \
  -fill '#D8A830' -stroke '#7A5A10' -strokewidth 5 -draw 'roundrectangle 18,70 110,124 8,8' \
  -fill '#3A2A08' -stroke none -draw 'circle 64,90 64,80' -draw 'rectangle 59,90 69,112' "$work/lock-open.png"
convert -size 128x128 xc:none -fill white -stroke '#404040' -strokewidth 5 -draw 'roundrectangle 10,18 118,122 6,6' \
  -fill '#C82828' -stroke '#404040' -draw 'rectangle 10,18 118,46' \
  -fill '#505050' -stroke none \
  -draw 'rectangle 20,58 36,70 rectangle 44,58 60,70 rectangle 68,58 84,70 rectangle 92,58 108,70' \
  -draw 'rectangle 20,80 36,92 rectangle 44,80 60,92 rectangle 68,80 84,92 rectangle 92,80 108,92' \
  -draw 'rectangle 20,102 36,112 rectangle 44,102 60,112' \
  -fill '#D0D0D0' -stroke '#303030' -strokewidth 4 -draw 'roundrectangle 30,4 44,32 6,6 roundrectangle 84,4 98,32 6,6' \
  "$work/calendar.png"
quarter "$work/ov-add.png" -fill '#2EA02E' -stroke '#0E4A0E' -strokewidth 4 \
  -draw 'polygon 22,4 42,4 42,22 60,22 60,42 42,42 42,60 22,60 22,42 4,42 4,22 22,22'
quarter "$work/ov-edit.png" -stroke '#303030' -strokewidth 3 \
  -fill '#F2C418' -draw 'polygon 56,24 40,8 10,38 26,54' \
  -fill '#E89090' -draw 'polygon 56,24 40,8 46,2 62,18' \
  -fill '#F0D0A0' -draw 'polygon 10,38 26,54 4,60' -fill '#303030' -draw 'polygon 7,50 14,57 4,60'
# Two sleeves from either side, the lighter right hand clasping the darker left one from above.
convert -size 128x128 xc:none -stroke '#0B2F6E' -strokewidth 5 \
  -fill '#2E6FD0' -draw 'polygon 2,36 28,28 38,92 2,100' \
  -fill '#3A8A3A' -stroke '#14461A' -draw 'polygon 126,36 100,28 90,92 126,100' \
  -fill '#D89A70' -stroke '#6A3A10' -draw 'polygon 26,32 62,26 100,50 96,76 62,100 34,92' \
  -fill '#F6D2AA' -draw 'polygon 102,32 70,30 28,58 34,78 70,104 96,92' \
  -fill none -stroke '#6A3A10' -strokewidth 6 -draw 'line 44,62 64,86 line 58,52 78,76' "$work/handshake.png"
# A gold key: the ring with a hole cut through, the shaft and two teeth.
convert -size 128x128 xc:none -fill '#E8B830' -stroke '#7A5A10' -strokewidth 5 \
  -draw 'rectangle 56,54 122,72 rectangle 92,70 104,94 rectangle 110,70 122,88' -draw 'circle 36,64 36,30' \
  \( -size 128x128 xc:none -fill white -draw 'circle 28,64 28,52' \) -compose DstOut -composite -compose Over \
  -fill none -stroke '#7A5A10' -strokewidth 5 -draw 'circle 28,64 28,52' \
  -stroke '#FFE890' -strokewidth 4 -draw 'line 62,60 118,60' -draw 'arc 10,38 62,90 200,280' "$work/key.png"
icon "$work/lock-open.png" 20 "$security20/Lock - Open.ico"
icon "$work/calendar.png" 20 "$time20/Calendar.ico"
icon "$work/ov-add.png" 20 "$overlay20/add.ico"
icon "$work/ov-edit.png" 20 "$overlay20/edit.ico"
icon "$work/handshake.png" 20 "$communication20/Handshake.ico"
icon "$work/key.png" 32 "$security32/Key - gold.ico"
ls -l "$security20" "$security32" "$time20" "$communication20" "$overlay20"
