#!/usr/bin/env bash
# Draws the PNG sizes of io.github.vexmo.vexmo.svg with ImageMagick (which cannot read
# SVG on Debian without extra delegates), from the same shapes at four times the size.
set -euo pipefail
cd "$(dirname "$0")"
cell() { # column row colour
  local x=$((64 + $1 * 136)) y=$((64 + $2 * 136))
  echo "-fill $3 -draw roundrectangle_${x},${y}_$((x + 111)),$((y + 111))_20,20"
}
args=(-size 512x512 xc:none -fill '#2f5d8a' -draw 'roundrectangle 32,32 479,479 80,80')
colours=('#f2c14e' '#e4572e' '#76b041')
for row in 0 1 2; do
  for column in 0 1 2; do
    colour=${colours[$(((column - row + 3) % 3))]}
    for part in $(cell "$column" "$row" "$colour"); do args+=("${part//_/ }"); done
  done
done
for size in 48 128; do
  convert "${args[@]}" -resize "${size}x${size}" "PNG32:io.github.vexmo.vexmo-${size}.png"
done
