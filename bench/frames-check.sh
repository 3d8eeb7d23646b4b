#!/usr/bin/env bash
# Guards refactors and speed work against visible changes.
#   bench/frames-check.sh snapshot BUILD_DIR OUT_DIR
#     draws every theme on the demo song at 1, 12 and 30 s (1280x720) with
#     `quorrel frame`, the first 90 frames of a 720p export of Horizon and
#     Kaleidoscope, and every fourth frame of a 720p export of every theme on
#     the first 4 s of the demo song (the export paints its frames several at
#     a time; the movies are decoded back to PNG with ffmpeg), into OUT_DIR.
#   bench/frames-check.sh compare BUILD_DIR DIR_A DIR_B
#     compares every PNG of DIR_A with the one of the same name in DIR_B and
#     prints, per picture, the share of pixels whose channels all lie within
#     1/255; exits non-zero when any picture has under 99.9 %.
set -euo pipefail
mode=${1:?usage: frames-check.sh snapshot|compare BUILD_DIR ...}
build=$(cd "${2:?build dir}" && pwd)
export QT_QPA_PLATFORM=offscreen QUORREL_RESOURCES="$build/resources"
case "$mode" in
snapshot)
  out=$(mkdir -p "${3:?out dir}" && cd "$3" && pwd)
  home=$(mktemp -d); trap 'rm -rf "$home"' EXIT
  export QUORREL_HOME="$home"
  # The highest theme number is the one the range check names.
  last=$("$build/quorrel" frame --theme -1 --at 0 -o /dev/null 2>&1 | sed -n 's/.*from 0 to \([0-9]*\).*/\1/p' || true)
  for theme in $(seq 0 "${last:?frames-check: could not read the theme count}"); do
    for at in 1 12 30; do
      "$build/quorrel" frame --theme "$theme" --size 1280x720 --at "$at" \
        -o "$out/theme${theme}_${at}s.png" >/dev/null &
    done
    wait
  done
  for theme in 0 10; do
    "$build/quorrel" render --theme "$theme" --quality 1 -o "$home/movie$theme.mov" 2>/dev/null
    ffmpeg -v error -i "$home/movie$theme.mov" -frames:v 90 "$out/export${theme}_%03d.png"
  done
  ffmpeg -nostdin -v error -y -i "$build/resources/quo.aif" -t 4 -c:a pcm_s16le "$home/cut.wav"
  for theme in $(seq 0 "$last"); do
    "$build/quorrel" render --song "$home/cut.wav" --theme "$theme" --quality 1 -o "$home/cut$theme.mov" 2>/dev/null
    ffmpeg -v error -i "$home/cut$theme.mov" -vf 'select=not(mod(n\,4))' -fps_mode passthrough \
      "$out/cut${theme}_%03d.png"
  done
  echo "frames-check: $(ls "$out" | wc -l) pictures in $out"
  ;;
compare)
  "$build/bench/frames_compare" "${3:?dir a}" "${4:?dir b}"
  ;;
*) echo "frames-check.sh: unknown mode $mode" >&2; exit 2 ;;
esac
