#!/usr/bin/env bash
# Batch and split rendering, measured side by side.
#   bench/batch.sh throughput BUILD_DIR [SONGS] [SECONDS] [QUALITY]
#     renders SONGS (8) generated songs of SECONDS (30) at QUALITY (2: 1080p)
#     with `quorrel batch` at its default --jobs, then with --jobs 1 (one after
#     another), and prints both times and the throughput ratio.
#   bench/batch.sh split BUILD_DIR [SECONDS] [PARTS] [THEME]
#     renders a SECONDS (300) song at 1080p whole, then as PARTS (4) parts
#     through the running Slurm cluster (scripts/slurm-local start) and the
#     join; prints the times, frame counts, sound, and the mean difference of
#     every frame to the whole render.
set -euo pipefail
mode=${1:?usage: batch.sh throughput|split BUILD_DIR ...}
build=$(cd "${2:?build dir}" && pwd)
q="$build/quorrel"
export QT_QPA_PLATFORM=offscreen QUORREL_RESOURCES="$build/resources"
work=$(mktemp -d "${TMPDIR:-/tmp}/quorrel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QUORREL_HOME="$work/home"
mkdir -p "$QUORREL_HOME"

song() { # FILE SECONDS N: a beat over a chord, different per N
  ffmpeg -v error -y -f lavfi -i "sine=frequency=$((110 + 30 * $3)):duration=$2" \
    -f lavfi -i "sine=frequency=$((220 + 50 * $3)):duration=$2" \
    -filter_complex "[0][1]amix=inputs=2,volume='0.4+0.5*gt(mod(t,0.5),0.25)':eval=frame,aformat=channel_layouts=stereo" \
    -ar 44100 "$1"
}

now() { date +%s.%N; }

case "$mode" in
throughput)
  n=${3:-8} seconds=${4:-30} quality=${5:-2}
  echo "song,theme,output,quality" >"$work/jobs.csv"
  for i in $(seq 1 "$n"); do
    song "$work/song$i.wav" "$seconds" "$i"
    echo "song$i.wav,$(((i - 1) % 12)),out/movie$i.mov,$quality" >>"$work/jobs.csv"
  done
  mkdir -p "$work/out"
  t0=$(now)
  "$q" batch "$work/jobs.csv" 2>"$work/parallel.log" >/dev/null
  t1=$(now)
  head -n 1 "$work/parallel.log"
  rm -rf "$work/out" && mkdir -p "$work/out"
  t2=$(now)
  "$q" batch "$work/jobs.csv" --jobs 1 2>/dev/null >/dev/null
  t3=$(now)
  python3 - "$t0" "$t1" "$t2" "$t3" "$n" "$seconds" <<'EOF'
import sys
t0, t1, t2, t3 = map(float, sys.argv[1:5]); n, s = int(sys.argv[5]), float(sys.argv[6])
par, seq = t1 - t0, t3 - t2
print(f"{n} songs of {s:.0f} s: default --jobs {par:.1f} s, one after another {seq:.1f} s, "
      f"throughput ratio {seq / par:.2f}x")
EOF
  ;;
split)
  seconds=${3:-300} parts=${4:-4} theme=${5:-3}
  song "$work/long.wav" "$seconds" 1
  t0=$(now)
  "$q" render --song "$work/long.wav" --theme "$theme" --quality 2 -o "$work/whole.mov" 2>/dev/null
  t1=$(now)
  echo "song,theme,output,quality" >"$work/jobs.csv"
  echo "long.wav,$theme,joined.mov,2" >>"$work/jobs.csv"
  t2=$(now)
  "$q" batch "$work/jobs.csv" --slurm --wait --split-over 60 --parts "$parts" >"$work/slurm.out"
  t3=$(now)
  cat "$work/slurm.out"
  echo "whole render: $(python3 -c "print(f'{$t1 - $t0:.1f}')") s; split through Slurm, submit to done: $(python3 -c "print(f'{$t3 - $t2:.1f}')") s"
  # Each part's and the join's own time, from the task logs.
  grep -h -E "frames, .* s of song in|frames from" "$work"/.jobs.csv.slurm/slurm-*.out || true
  for f in "$work"/.jobs.csv.slurm/slurm-*.out; do
    echo "$(basename "$f"): $(stat -c '%y' "$f" | cut -c12-19)"
  done
  ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$work/joined.mov" |
    sed "s/^/joined frames: /; s/\$/ (ceil(30 x $seconds) = $((30 * seconds)))/"
  ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 "$work/joined.mov"
  # Per frame, the root mean square difference of the RGB values (an upper
  # bound of the mean absolute difference), from ffmpeg's psnr filter.
  ffmpeg -v error -i "$work/whole.mov" -i "$work/joined.mov" \
    -lavfi "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr=stats_file=$work/psnr.log" -f null -
  awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^mse_avg:/) { split($i, v, ":"); r = sqrt(v[2]); s += r; n++;
         if (r > w) w = r } }
       END { printf "frames compared: %d; RMS difference per frame (of 255): mean %.3f, worst %.3f\n", n, s / n, w }' \
    "$work/psnr.log"
  ;;
*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac
