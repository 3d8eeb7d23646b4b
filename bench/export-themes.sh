#!/usr/bin/env bash
# Export speed of every theme: `quorrel render` of a 30 s song with each
# theme at 1280x720 and 1920x1080 (the master, QuickTime + PCM),
# once with all the cores the shell may use and once on two cores
# (taskset -c 0,1), and at 3840x2160 on all cores (the youtube-4k target,
# MP4 + AAC, 48 Mbit/s); in the same run FFmpeg renders the same song with
# its showwaves filter under the same conditions (same size, bit rate, frame
# rate and audio format; libx264 with the renderer's preset, superfast, and
# with FFmpeg's default, medium). Prints each render as a multiple of real
# time and, for the themes, the ratio to showwaves (superfast) of the same
# column; for the 4K column also each theme's peak memory (maximum resident
# set size, from /usr/bin/time -v).
#
#   bench/export-themes.sh [BUILD_DIR]   (default build/release, a Release build)
#   THEMES="8 9 10" bench/export-themes.sh    only some themes
#   SONG_SECONDS=10 bench/export-themes.sh      a shorter cut of the song (quicker)
#   TWO_CORES=2,3 bench/export-themes.sh        other cores for the two-core columns
#   ONLY=two bench/export-themes.sh             only the two-core columns (ONLY=all: only all cores,
#                                               ONLY=4k: only the 4K column; FOURK=0: no 4K column)
#   QUORREL_ENCODER_CORES=N is passed on to quorrel (VideoRenderer::setEncoderCores).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/export-common.sh"
export_bench_init export-themes.sh build/release "${1:-}"

export_bench_setup 30

now() { date +%s.%N; }
multiple() { awk -v l="$length" -v s="$1" -v e="$2" 'BEGIN { printf "%.2f", l / (e - s) }'; }

# run CORES COMMAND...: CORES "all" or a taskset CPU list.
run() {
  local cores=$1
  shift
  if [ "$cores" = all ]; then "$@"; else taskset -c "$cores" "$@"; fi
}

showwaves() {  # cores preset size bitrate key
  local audio=(-c:a pcm_s16le -f mov)
  [ "$5" = 4k ] && audio=(-c:a aac -b:a 256k -profile:v high -f mp4)
  run "$1" ffmpeg -nostdin -v error -y -i "$song" \
    -filter_complex "[0:a]showwaves=s=$3:rate=30:mode=line,format=yuv420p[v]" \
    -map "[v]" -map 0:a -c:v libx264 -preset "$2" -b:v "$4" -r 30 \
    -ar 44100 -ac 2 -movflags +faststart "${audio[@]}" "$work/ffmpeg.out"
}

# The render options of a column's key: a quality of the master, or 4k.
target() {
  if [ "$1" = 4k ]; then echo "--for youtube-4k"; else echo "--quality $1"; fi
}


two=${TWO_CORES:-0,1}
fourk=("4k 3840x2160 48M all")
[ "${FOURK:-1}" = 0 ] && fourk=()
case "${ONLY:-}" in
  two) columns=("1 1280x720 6M $two" "2 1920x1080 12M $two") ;;
  all) columns=("1 1280x720 6M all" "2 1920x1080 12M all" "${fourk[@]}") ;;
  4k) columns=("4k 3840x2160 48M all") ;;
  *) columns=("1 1280x720 6M all" "1 1280x720 6M $two" "2 1920x1080 12M all" "2 1920x1080 12M $two" "${fourk[@]}") ;;
esac
declare -A result memory
for column in "${columns[@]}"; do
  read -r quality size rate cores <<<"$column"
  t0=$(now); showwaves "$cores" superfast "$size" "$rate" "$quality"; t1=$(now)
  result["sw-sf|$column"]=$(multiple "$t0" "$t1")
  t0=$(now); showwaves "$cores" medium "$size" "$rate" "$quality"; t1=$(now)
  result["sw-med|$column"]=$(multiple "$t0" "$t1")
  for theme in "${themes[@]}"; do
    t0=$(now)
    # shellcheck disable=SC2046
    run "$cores" /usr/bin/time -v -o "$work/time.log" "$quorrel" render --song "$song" --theme "$theme" \
      $(target "$quality") -o "$work/ours.mov" >/dev/null 2>"$work/ours.log" || { cat "$work/ours.log" >&2; exit 1; }
    t1=$(now)
    result["$theme|$column"]=$(multiple "$t0" "$t1")
    memory["$theme|$column"]=$(awk '/Maximum resident set size/ { printf "%d", $NF / 1024 }' "$work/time.log")
    echo "export-themes: theme $theme, $column: ${result["$theme|$column"]}x, ${memory["$theme|$column"]} MB" >&2
  done
done

# The themes' names as the render help lists them: "0 Horizon, 1 Cover 1, ...".
declare -A names
while read -r number name; do names[$number]=$name; done < <(
  "$quorrel" render --help 2>&1 | sed -n '/--theme N/,/--state/p' | sed '$d' | tr -s ' \n' ' ' |
    grep -oE '[0-9]+ [A-Z][^,]*')
printf "song: %.2f s, cores: all = %s, two = taskset -c $two; multiples of real time (ratio to showwaves superfast)\n" \
  "$length" "$(nproc)"
printf '%-22s' ""
for column in "${columns[@]}"; do
  read -r quality size rate cores <<<"$column"
  [ "$cores" = all ] && label="$size all" || label="$size 2 cores"
  printf '%22s' "$label"
done
printf '\n'
row() {  # key label
  printf '%-22s' "$2"
  for column in "${columns[@]}"; do
    local v=${result["$1|$column"]} base=${result["sw-sf|$column"]}
    if [ "${1:0:3}" = sw- ]; then
      printf '%22s' "${v}x"
    else
      local cell
      cell="$(awk -v a="$v" -v b="$base" 'BEGIN { printf "%.2fx (%.2f)", a, a / b }')"
      [ "${column%% *}" = 4k ] && cell="$cell ${memory["$1|$column"]}MB"
      printf '%22s' "$cell"
    fi
  done
  printf '\n'
}
row sw-sf "showwaves superfast"
row sw-med "showwaves medium"
for theme in "${themes[@]}"; do row "$theme" "$theme ${names[$theme]}"; done
