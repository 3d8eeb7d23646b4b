#!/usr/bin/env bash
# Export speed: the demo song rendered by `quorrel render` (Horizon) and, in
# the same run, by the ffmpeg command with its showwaves filter, at 1280x720
# and 1920x1080 with the same bit rate and audio format (H.264 yuv420p at
# 30 fps, pcm_s16le 44100 Hz stereo in a QuickTime file). ffmpeg runs twice:
# with its default libx264 preset (medium), as the plain command line does,
# and with the renderer's preset (superfast), the like-for-like encoder cost.
# Prints each as a multiple of real time and the ratios ours / ffmpeg.
#
#   bench/export.sh [BUILD_DIR]     (default: build/release; a Release build
#                                    without sanitizers, e.g.
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/release)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$repo/build/release}"
quorrel="$build/quorrel"
resources="$build/resources"
song="$resources/quo.aif"
preset=superfast  # the renderer's libx264 preset

for f in "$quorrel" "$song"; do
  [ -e "$f" ] || { echo "export.sh: missing $f (build first)" >&2; exit 1; }
done
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null ||
  { echo "export.sh: ffmpeg and ffprobe are needed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QUORREL_HOME="$work/home" QUORREL_RESOURCES="$resources" QT_QPA_PLATFORM=offscreen
mkdir -p "$QUORREL_HOME"

length="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$song")"
now() { date +%s.%N; }
multiple() { awk -v l="$length" -v s="$1" -v e="$2" 'BEGIN { printf "%.2f", l / (e - s) }'; }

showwaves() {  # preset size bitrate
  ffmpeg -nostdin -v error -y -i "$song" \
    -filter_complex "[0:a]showwaves=s=$2:rate=30:mode=line,format=yuv420p[v]" \
    -map "[v]" -map 0:a -c:v libx264 -preset "$1" -b:v "$3" -r 30 \
    -c:a pcm_s16le -ar 44100 -ac 2 -movflags +faststart -f mov "$work/ffmpeg.mp4"
}

printf 'song: %s (%.2f s), nproc %s\n' "$song" "$length" "$(nproc)"
printf '%-10s %10s %14s %14s %10s %10s\n' size quorrel "ffmpeg(medium)" "ffmpeg($preset)" "ratio(m)" "ratio(sf)"
for spec in "1 1280x720 6M" "2 1920x1080 12M"; do
  read -r quality size rate <<<"$spec"

  t0=$(now)
  "$quorrel" render --song "$song" --theme 0 --quality "$quality" -o "$work/ours.mp4" >/dev/null 2>"$work/ours.log" ||
    { cat "$work/ours.log" >&2; exit 1; }
  t1=$(now)
  showwaves medium "$size" "$rate"
  t2=$(now)
  showwaves "$preset" "$size" "$rate"
  t3=$(now)

  ours=$(multiple "$t0" "$t1")
  medium=$(multiple "$t1" "$t2")
  same=$(multiple "$t2" "$t3")
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
  printf '%-10s %9sx %13sx %13sx %10s %10s\n' "$size" "$ours" "$medium" "$same" "$(ratio "$ours" "$medium")" \
    "$(ratio "$ours" "$same")"
done
