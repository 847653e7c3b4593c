#!/usr/bin/env bash
# Draws the program's icon and the two result pictures as multi-size .ico
# files in resources/. Run it again after changing a drawing and commit the
# .ico files it writes; the build uses the committed files.
set -euo pipefail

# ImageMagick's own convert: another "convert" may come first on PATH.
readonly CONVERT=/usr/bin/convert
readonly SIZES=64,48,32,24,16

resources="$(cd "$(dirname "${BASH_SOURCE[0]}")/../resources" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Each picture is drawn once at 256 pixels and scaled down for every size.
draw() {
  local name=$1
  shift
  "$CONVERT" -size 256x256 xc:none "$@" "$scratch/$name.png"
  "$CONVERT" "$scratch/$name.png" -define icon:auto-resize="$SIZES" "$resources/$name"
}

# The program: a dark green card with three answer choices, the middle one
# picked and ticked.
draw pokopen.ico \
  -fill 'rgb(0,64,0)' -stroke white -strokewidth 10 -draw 'roundrectangle 10,10 246,246 40,40' \
  -stroke none -fill white \
  -draw 'circle 58,70 58,88' -draw 'roundrectangle 92,60 170,80 10,10' \
  -draw 'circle 58,186 58,204' -draw 'roundrectangle 92,176 170,196 10,10' \
  -fill 'rgb(255,210,0)' -draw 'circle 58,128 58,146' -draw 'roundrectangle 92,118 170,138 10,10' \
  -fill none -stroke 'rgb(255,80,80)' -strokewidth 18 \
  -draw 'stroke-linejoin round stroke-linecap round polyline 180,128 198,150 230,104'

# A right answer: a smiling face.
draw FACE02.ICO \
  -fill 'rgb(255,214,0)' -stroke 'rgb(90,60,0)' -strokewidth 10 -draw 'circle 128,128 128,12' \
  -stroke none -fill 'rgb(60,40,0)' \
  -draw 'ellipse 88,98 14,22 0,360' -draw 'ellipse 168,98 14,22 0,360' \
  -fill none -stroke 'rgb(60,40,0)' -strokewidth 14 \
  -draw "stroke-linecap round path 'M 70,150 Q 128,214 186,150'"

# A wrong answer: a red cross on a white disc.
draw MISC20.ICO \
  -fill white -stroke 'rgb(192,0,0)' -strokewidth 12 -draw 'circle 128,128 128,14' \
  -stroke 'rgb(192,0,0)' -strokewidth 34 -draw 'line 76,76 180,180' -draw 'line 180,76 76,180'
