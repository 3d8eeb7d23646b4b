#!/usr/bin/env bash
# How close each theme's export comes to the encoder's own speed.
#
# Per theme, `quorrel render` of the first SONG_SECONDS of the demo song at
# 1920x1080 (the master at quality 2: libx264 superfast, 12 Mbit/s, PCM audio)
# is timed beside
#   - libx264 alone on the same frames: the movie just made is decoded to raw
#     YUV 4:2:0 (not timed) and encoded again with the same preset, bit rate
#     and frame rate (ffmpeg, no audio);
#   - FFmpeg's showwaves on the same song at the same size, preset, bit rate,
#     frame rate and audio format;
# once on all the cores the shell may use and once on two (taskset -c 0,1),
# all in one run. Prints, per column, the render's multiple of real time, its
# ratio to the encoder alone (1.00: the theme costs nothing beyond encoding)
# and to showwaves (above 1: slower than showwaves), the render's processor
# time (user + system) as a multiple of the encoder alone's (what the theme
# adds to the work, which other programs on a shared machine disturb less
# than the wall-clock times), the share of the render's time its encoder
# waited for a painted frame (near 0 %: the frames were ready before the
# encoder wanted them, so what is left of the gap is the processor time the
# painting takes from libx264) and the render's peak resident memory (from
# /usr/bin/time -v).
#
#   bench/export-limit.sh [BUILD_DIR]          (default build/rel, a Release build)
#   THEMES="5 6" bench/export-limit.sh         only some themes
#   SONG_SECONDS=10 bench/export-limit.sh      a shorter cut of the song (default 20)
#   TWO_CORES=2,3 bench/export-limit.sh        other cores for the two-core columns
#   ONLY=all|two bench/export-limit.sh         only one of the two columns
#   TARGET=youtube-4k bench/export-limit.sh    3840x2160 (MP4, AAC, 48 Mbit/s) instead
#
# The load of the machine (uptime) is printed before and after: on a shared
# machine compare the ratios, which are measured side by side.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/export-common.sh"
export_bench_init export-limit.sh build/rel "${1:-}"

case "${TARGET:-master}" in
  master) size=1920x1080 rate=12M options=(--quality 2) audio=(-c:a pcm_s16le -f mov) ext=mov ;;
  youtube-4k)
    size=3840x2160 rate=48M options=(--for youtube-4k) ext=mp4
    audio=(-c:a aac -b:a 256k -profile:v high -f mp4) ;;
  *) echo "export-limit.sh: TARGET is master or youtube-4k" >&2; exit 2 ;;
esac
preset=superfast

export_bench_setup 20

now() { date +%s.%N; }
# run CORES COMMAND...: CORES "all" or a taskset CPU list.
run() {
  local cores=$1
  shift
  if [ "$cores" = all ]; then "$@"; else taskset -c "$cores" "$@"; fi
}
# timed KEY CORES COMMAND...: the seconds COMMAND takes, in seconds[KEY].
declare -A seconds memory cpu late
# quorrel render reports how long its encoder waited for painted frames.
export QUORREL_PIPELINE_WAITS=1
# cpu_of LOG: user + system seconds from a /usr/bin/time -v log.
cpu_of() { awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' "$1"; }
timed() {
  local key=$1 t0 t1
  shift
  t0=$(now)
  run "$@"
  t1=$(now)
  seconds[$key]=$(awk -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f", e - s }')
}

two=${TWO_CORES:-0,1}
case "${ONLY:-}" in
  all) columns=(all) ;;
  two) columns=("$two") ;;
  *) columns=(all "$two") ;;
esac

load_before=$(uptime)
for cores in "${columns[@]}"; do
  timed "sw|$cores" "$cores" ffmpeg -nostdin -v error -y -i "$song" \
    -filter_complex "[0:a]showwaves=s=$size:rate=30:mode=line,format=yuv420p[v]" \
    -map "[v]" -map 0:a -c:v libx264 -preset "$preset" -b:v "$rate" -r 30 \
    -ar 44100 -ac 2 "${audio[@]}" "$work/showwaves.$ext"
done
for theme in "${themes[@]}"; do
  for cores in "${columns[@]}"; do
    timed "$theme|$cores" "$cores" /usr/bin/time -v -o "$work/time.log" \
      "$quorrel" render --song "$song" --theme "$theme" "${options[@]}" -o "$work/ours.$ext" \
      >/dev/null 2>"$work/ours.log" || { cat "$work/ours.log" >&2; exit 1; }
    memory["$theme|$cores"]=$(awk '/Maximum resident set size/ { printf "%d", $NF / 1024 }' "$work/time.log")
    cpu["$theme|$cores"]=$(cpu_of "$work/time.log")
    late["$theme|$cores"]=$(awk '/^pipeline waits:/ { print $6 }' "$work/ours.log")
    # The same frames for the encoder alone (decoding is not timed).
    ffmpeg -nostdin -v error -y -i "$work/ours.$ext" -f rawvideo -pix_fmt yuv420p "$work/frames.yuv"
    timed "x264|$theme|$cores" "$cores" /usr/bin/time -v -o "$work/time.log" \
      ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt yuv420p \
      -s "$size" -r 30 -i "$work/frames.yuv" -c:v libx264 -preset "$preset" -b:v "$rate" -f mp4 \
      "$work/again.mp4"
    cpu["x264|$theme|$cores"]=$(cpu_of "$work/time.log")
    rm -f "$work/frames.yuv"
    echo "export-limit: theme $theme, cores $cores: ${seconds["$theme|$cores"]} s," \
      "encoder alone ${seconds["x264|$theme|$cores"]} s, ${memory["$theme|$cores"]} MB" >&2
  done
done
load_after=$(uptime)

printf 'song %.2f s at %s (%s, %s, %s); all = %s cores, two = taskset -c %s\n' \
  "$length" "$size" "$preset" "$rate" "${TARGET:-master}" "$(nproc)" "$two"
printf 'load before: %s\nload after:  %s\n' "$load_before" "$load_after"
printf 'per column: multiple of real time | render / encoder alone | render / showwaves |'
printf ' processor time / encoder alone | encoder waiting for frames | peak RSS\n'
printf '%-22s' ""
for cores in "${columns[@]}"; do
  [ "$cores" = all ] && label="all cores" || label="2 cores ($cores)"
  printf '%54s' "$label"
done
printf '\n%-22s' "showwaves"
for cores in "${columns[@]}"; do
  printf '%54s' "$(awk -v l="$length" -v s="${seconds["sw|$cores"]}" 'BEGIN { printf "%.2fx", l / s }')"
done
printf '\n'
for theme in "${themes[@]}"; do
  printf '%-22s' "$theme ${theme_names[$theme]:-}"
  for cores in "${columns[@]}"; do
    printf '%54s' "$(awk -v l="$length" -v s="${seconds["$theme|$cores"]}" -v x="${seconds["x264|$theme|$cores"]}" \
      -v w="${seconds["sw|$cores"]}" -v m="${memory["$theme|$cores"]}" -v c="${cpu["$theme|$cores"]}" \
      -v e="${cpu["x264|$theme|$cores"]}" -v late="${late["$theme|$cores"]:-0}" \
      'BEGIN { printf "%.2fx | %.2f | %.2f | %.2f | %.0f %% | %d MB", l / s, s / x, s / w, c / e, 100 * late / s, m }')"
  done
  printf '\n'
done
