#!/usr/bin/env bash
# Draws the output window's toolbar icons with ImageMagick, 16 x 16 and 32 x 32, from
# one drawing each on a 16-unit grid. They stand in where the desktop's icon theme has
# no icon of that name.
set -euo pipefail
cd "$(dirname "$0")"

outline="#3c4650"

declare -A icons
icons[save]="
  fill #2e6fba stroke $outline stroke-width 1 roundrectangle 1.5,1.5 14.5,14.5 1.5,1.5
  fill white stroke none rectangle 4,2 12,7
  fill #9aa5b1 rectangle 9,3 11,6
  fill #e9edf1 stroke $outline stroke-width 0.75 rectangle 4.5,9.5 11.5,14.5"
icons[print]="
  fill white stroke $outline stroke-width 1 rectangle 4.5,1.5 11.5,6.5
  fill #9aa5b1 stroke $outline stroke-width 1 roundrectangle 1.5,5.5 14.5,11.5 1.5,1.5
  fill #3a9d5d stroke none rectangle 11.5,7 13,8.5
  fill white stroke $outline stroke-width 1 rectangle 4.5,9.5 11.5,14.5
  stroke #9aa5b1 stroke-width 1 line 6,11.5 10,11.5 line 6,13 9,13"
icons[undo]="
  fill none stroke #2e6fba stroke-width 2 stroke-linecap round
  path 'M 4,7 L 10,7 A 3.5,3.5 0 0 1 10,14 L 7,14'
  fill #2e6fba stroke none polygon 0.75,7 5.5,2.5 5.5,11.5"
icons[cut]="
  fill none stroke $outline stroke-width 1.5 stroke-linecap round
  line 4.5,1.5 10.5,10 line 11.5,1.5 5.5,10
  stroke #c0392b stroke-width 1.5 circle 4.5,12 4.5,14.5 circle 11.5,12 11.5,14.5"
icons[copy]="
  fill #e9edf1 stroke $outline stroke-width 1 rectangle 1.5,1.5 9.5,11.5
  fill white stroke $outline stroke-width 1 rectangle 6.5,4.5 14.5,14.5
  stroke #9aa5b1 line 8.5,7.5 12.5,7.5 line 8.5,9.5 12.5,9.5 line 8.5,11.5 11.5,11.5"
icons[paste]="
  fill #c58b4a stroke $outline stroke-width 1 roundrectangle 1.5,2.5 12.5,14.5 1,1
  fill #9aa5b1 stroke $outline stroke-width 1 rectangle 4.5,1.5 9.5,4.5
  fill white stroke $outline stroke-width 1 rectangle 6.5,6.5 14.5,14.5
  stroke #9aa5b1 line 8.5,9 12.5,9 line 8.5,11 12.5,11 line 8.5,13 11.5,13"
icons[help]="
  fill #2e6fba stroke #1f4f87 stroke-width 1 circle 8,8 8,14.5
  fill none stroke white stroke-width 2 stroke-linecap round
  path 'M 5.75,6.25 A 2.25,2.25 0 1 1 9,8.25 Q 8,8.75 8,10'
  fill white stroke none circle 8,12.5 8,13.6"

for name in "${!icons[@]}"; do
  for size in 16 32; do
    scale=$((size / 16))
    convert -size "${size}x${size}" xc:none -draw "scale $scale,$scale ${icons[$name]}" \
      -define png:exclude-chunks=date,time PNG32:"$name-$size.png"
  done
done
