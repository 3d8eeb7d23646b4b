#!/usr/bin/env bash
# Where an export's processor time goes, per theme: `quorrel render` of the
# first SONG_SECONDS of the demo song at 1920x1080 (the master at quality 2)
# under `perf record`, each sample put to the code it was taken in:
#   encoder      libx264
#   backdrop     the covering layers' one-pass composition (pictures zoomed
#                over the frame, veils)
#   filters      the kaleidoscope, cake slicer and lens kernels
#   yuv          the frame's conversion to YUV 4:2:0
#   blur         the blurred copies at start-up
#   qt           Qt's painting (strokes, text, pictures drawn by QPainter,
#                clears)
#   kernel       the operating system (page faults, scheduling)
#   other        the rest (our other drawing, FFmpeg's muxing, the C library)
# Prints each as a share of all samples, the render's processor time (user +
# system) and, from the same run, the milliseconds of processor time per
# frame that are not the encoder's. (Wall time is left out: sampling slows
# the render; bench/export-limit.sh measures it.)
#
#   bench/export-where.sh [BUILD_DIR]       (default build/rel, a Release build)
#   THEMES="5 6" bench/export-where.sh      only some themes
#   SONG_SECONDS=10 bench/export-where.sh   a shorter cut (default 20)
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/export-common.sh"
export_bench_init export-where.sh build/rel "${1:-}"
command -v perf >/dev/null || { echo "export-where.sh: perf is needed" >&2; exit 1; }

export_bench_setup 20
frames=$(awk -v s="$length" 'BEGIN { n = int(s * 30); if (n / 30 < s) n++; print n }')

printf 'song %.2f s at 1920x1080 (master, superfast, 12 Mbit/s), %s frames, %s cores\n' "$length" "$frames" "$(nproc)"
printf '%-20s %8s %8s %8s %8s %8s %8s %8s %8s %8s %14s\n' theme encoder backdrop filters yuv blur qt kernel \
  other cpu "not-encoder/f"
for theme in "${themes[@]}"; do
  /usr/bin/time -f '%e %U %S' -o "$work/time" perf record -q -F 999 -o "$work/perf.data" \
    "$quorrel" render --song "$song" --theme "$theme" --quality 2 -o "$work/out.mov" >/dev/null 2>"$work/log" ||
    { cat "$work/log" >&2; exit 1; }
  read -r _ user sys <"$work/time"
  perf report -i "$work/perf.data" --sort dso,sym --stdio --percent-limit 0 2>/dev/null |
    awk -v name="${theme_names[$theme]:-theme $theme}" -v cpu="$(echo "$user + $sys" | bc)" \
      -v frames="$frames" '
      /^#/ || NF < 3 { next }
      {
        share = $1; sub(/%/, "", share)
        line = $0
        if (line ~ /libx264/) k = "encoder"
        else if (line ~ /ComposeRowImpl|N_[A-Z0-9]*::Vertical|composeCoveringLayers/) k = "backdrop"
        else if (line ~ /MirrorRow|WedgeRow|BulgeRow/) k = "filters"
        else if (line ~ /Rgb32ToYuv420/) k = "yuv"
        else if (line ~ /blurLines|gaussianBlur/) k = "blur"
        else if (line ~ /libQt6Gui/) k = "qt"
        else if (line ~ /\[kernel/) k = "kernel"
        else k = "other"
        s[k] += share
      }
      END {
        notEncoder = cpu * (100 - s["encoder"]) / 100 / frames * 1000
        printf "%-20s %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1f%% %7.1fs %11.1f ms\n",
          name, s["encoder"], s["backdrop"], s["filters"], s["yuv"], s["blur"], s["qt"], s["kernel"], s["other"],
          cpu, notEncoder
      }'
done
