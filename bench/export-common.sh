# Shared set-up of the export benchmarks, sourced after `set -euo pipefail`
# with $quorrel and $resources set. NAME prefixes the messages.
#   export_bench_check NAME: the build and the tools are there.
#   export_bench_setup SECONDS: a temporary home (removed on exit) and the
#     first SONG_SECONDS (default SECONDS) of the demo song in $song, its
#     length in $length.
export_bench_check() {
  local name=$1 f
  for f in "$quorrel" "$resources/quo.aif"; do
    [ -e "$f" ] || { echo "$name: missing $f (build first)" >&2; exit 1; }
  done
  command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null && command -v taskset >/dev/null ||
    { echo "$name: ffmpeg, ffprobe and taskset are needed" >&2; exit 1; }
}

export_bench_setup() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  export QUORREL_HOME="$work/home" QUORREL_RESOURCES="$resources" QT_QPA_PLATFORM=offscreen
  mkdir -p "$QUORREL_HOME"
  song="$work/song.wav"
  ffmpeg -nostdin -v error -y -i "$resources/quo.aif" -t "${SONG_SECONDS:-$1}" -c:a pcm_s16le "$song"
  length="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$song")"
}
