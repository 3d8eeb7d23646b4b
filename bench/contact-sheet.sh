#!/usr/bin/env bash
# A contact sheet of every theme in every movie shape: `quorrel frame` draws
# each theme on the demo song at 16:9, 1:1, 4:5 and 9:16 (the youtube,
# instagram, instagram-portrait and reels targets, at half their size), and
# ffmpeg sets the four side by side on grey, one row per theme.
#
#   bench/contact-sheet.sh BUILD_DIR OUT_DIR [SECONDS]   (default: 12 s into the song)
# Writes OUT_DIR/themeN.png (one row) and OUT_DIR/sheet.png (all twelve rows).
set -euo pipefail
build=$(cd "${1:?usage: contact-sheet.sh BUILD_DIR OUT_DIR [SECONDS]}" && pwd)
out=$(mkdir -p "${2:?out dir}" && cd "$2" && pwd)
at=${3:-12}
export QT_QPA_PLATFORM=offscreen QUORREL_RESOURCES="$build/resources"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export QUORREL_HOME="$home"

shapes=(960x540 540x540 540x675 540x960)
cell=480  # every picture is fitted into a cell this high
rows=()
for theme in $(seq 0 11); do
  for shape in "${shapes[@]}"; do
    "$build/quorrel" frame --theme "$theme" --size "$shape" --at "$at" -o "$home/t${theme}_$shape.png" >/dev/null &
  done
  wait
  inputs=() filters="" labels=""
  for i in "${!shapes[@]}"; do
    inputs+=(-i "$home/t${theme}_${shapes[$i]}.png")
    filters+="[$i:v]scale=-2:$cell,pad=iw+16:ih+16:8:8:color=gray[c$i];"
    labels+="[c$i]"
  done
  ffmpeg -nostdin -v error -y "${inputs[@]}" -filter_complex "${filters}${labels}hstack=inputs=${#shapes[@]}" \
    "$out/theme$theme.png"
  rows+=(-i "$out/theme$theme.png")
done
ffmpeg -nostdin -v error -y "${rows[@]}" -filter_complex "vstack=inputs=12,scale=iw/2:-2" "$out/sheet.png"
echo "contact sheet: $out/sheet.png (rows: $out/theme0.png ... theme11.png)"
