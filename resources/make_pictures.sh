#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick: the nine 16 x 16 tool-bar icons (transparent
# PNG), the help picture (75 x 100) and the light grey background of the main window (JPEG).
# No pixel is painted in fuchsia (255, 0, 255). Run it from anywhere; the results are kept in
# the repository.
set -euo pipefail
cd "$(dirname "$0")"

BLANK=(-size 16x16 xc:none -strokewidth 1)
PAGE=(-fill white -stroke '#404040' -draw 'polygon 2.5,0.5 10.5,0.5 13.5,3.5 13.5,15.5 2.5,15.5'
      -fill '#d0d0d0' -draw 'polygon 10.5,0.5 10.5,3.5 13.5,3.5')
NOTE=(-fill '#fff6c0' -stroke '#505050' -draw 'rectangle 1.5,0.5 12.5,15.5'
      -stroke '#8080a0' -draw 'line 3,4 11,4' -draw 'line 3,7 11,7' -draw 'line 3,10 9,10')
FLOPPY=(-fill '#2a4a8a' -stroke '#102040' -draw 'polygon 0.5,0.5 13.5,0.5 15.5,2.5 15.5,15.5 0.5,15.5'
        -fill white -stroke none -draw 'rectangle 3,1 12,7'
        -fill '#c0c0c0' -draw 'rectangle 4,10 11,15' -fill '#2a4a8a' -draw 'rectangle 9,11 10,14')
RED_QUESTION=(-fill '#e00000' -stroke none -font DejaVu-Sans-Bold -pointsize 13 -draw "text 8,14 '?'")

convert "${BLANK[@]}" "${PAGE[@]}" new.png
convert "${BLANK[@]}" \
  -fill '#e8b830' -stroke '#806010' -draw 'polygon 0.5,3.5 5.5,3.5 6.5,5.5 12.5,5.5 12.5,14.5 0.5,14.5' \
  -fill '#f8d868' -draw 'polygon 3.5,8.5 15.5,8.5 12.5,14.5 0.5,14.5' open.png
convert "${BLANK[@]}" "${FLOPPY[@]}" save.png
convert "${BLANK[@]}" "${FLOPPY[@]}" -fill white -stroke none -draw 'rectangle 7,3 15,15' \
  "${RED_QUESTION[@]}" saveas.png
convert "${BLANK[@]}" "${NOTE[@]}" \
  -stroke '#303030' -strokewidth 3 -draw 'line 7,13 14,5' \
  -stroke '#f0a000' -strokewidth 1 -draw 'line 7,13 14,5' \
  -fill '#303030' -stroke none -draw 'polygon 5,15 6,12 8,14' edit.png
convert "${BLANK[@]}" -stroke black -strokewidth 3 -draw 'line 3,3 12,12' -draw 'line 12,3 3,12' \
  delete.png
convert "${BLANK[@]}" -stroke black -strokewidth 3 -draw 'line 1,3 9,11' -draw 'line 9,3 1,11' \
  -fill '#e00000' -stroke none -draw 'rectangle 12,1 14,10' -draw 'rectangle 12,13 14,15' \
  deleteall.png
convert "${BLANK[@]}" "${NOTE[@]}" \
  -stroke '#e00000' -strokewidth 2 -draw 'line 6,7 14,15' -draw 'line 14,7 6,15' clear.png
convert "${BLANK[@]}" "${NOTE[@]}" \
  -fill '#1040c0' -stroke none -font DejaVu-Sans-Bold -pointsize 12 -draw "text 4,13 '?'" help.png

# The help picture: an upright book with a question mark.
convert -size 75x100 xc:none \
  -fill '#3060a0' -stroke '#203050' -strokewidth 2 -draw 'roundrectangle 8,4 68,95 4,4' \
  -fill '#f4f0e0' -stroke '#a09070' -strokewidth 1 -draw 'rectangle 16,10 64,90' \
  -fill '#c02020' -stroke none -font DejaVu-Sans-Bold -pointsize 48 -draw "text 24,70 '?'" \
  help_picture.png

# The background: a soft light grey abstract picture.
convert -seed 42 -size 418x422 plasma:grey86-grey98 -colorspace Gray -blur 0x10 \
  -quality 90 background.jpg
