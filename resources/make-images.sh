#!/usr/bin/env bash
# Draws Vexmo's logo (143 x 97, 24-bit) and window icon with ImageMagick: a
# randomized 4 x 4 Latin square beside the lines of a listing.
set -euo pipefail
cd "$(dirname "$0")"

colours=("#2E6FBA" "#E07B39" "#3A9D5D" "#8E5BB5")
letters=(A B C D)
square=("0 1 2 3" "2 3 0 1" "1 0 3 2" "3 2 1 0")

cells() { # cell size, gap, margin, with letters (1/0)
  local size=$1 gap=$2 margin=$3 withLetters=$4 draw=()
  for r in 0 1 2 3; do
    read -r -a row <<< "${square[$r]}"
    for c in 0 1 2 3; do
      local s=${row[$c]}
      local x=$((margin + c * (size + gap))) y=$((margin + r * (size + gap)))
      draw+=(-fill "${colours[$s]}" -draw "roundrectangle $x,$y $((x + size - 1)),$((y + size - 1)) 3,3")
      if [ "$withLetters" = 1 ]; then
        draw+=(-fill white -font DejaVu-Sans-Bold -pointsize 13
               -draw "text $((x + size / 2 - 5)),$((y + size / 2 + 5)) '${letters[$s]}'")
      fi
    done
  done
  printf '%s\0' "${draw[@]}"
}

mapfile -d '' logoCells < <(cells 21 2 3 1)
convert -size 143x97 xc:white "${logoCells[@]}" \
  -fill "#9AA5B1" \
  -draw "rectangle 102,14 139,18" -draw "rectangle 102,26 131,30" \
  -draw "rectangle 102,38 139,42" -draw "rectangle 102,50 124,54" \
  -draw "rectangle 102,62 136,66" -draw "rectangle 102,74 128,78" \
  -type TrueColor -define png:color-type=2 PNG24:vexmo-logo.png

mapfile -d '' iconCells < <(cells 14 2 1 0)
convert -size 64x64 xc:none "${iconCells[@]}" PNG32:vexmo-icon.png
