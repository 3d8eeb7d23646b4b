# Shared set-up of the export benchmarks, sourced after `set -euo pipefail`.
# NAME prefixes the messages.
#   export_bench_init NAME DEFAULT_BUILD [BUILD_DIR]: $repo, $build (BUILD_DIR,
#     else DEFAULT_BUILD under the repository), $quorrel and $resources, then
#     export_bench_check and export_bench_themes.
#   export_bench_check NAME: the build and the tools are there.
#   export_bench_themes NAME: the themes to run in $themes (THEMES, else every
#     theme: the highest number is the one quorrel's range check names) and
#     their names in $theme_names.
#   export_bench_setup SECONDS: a temporary home (removed on exit) and the
#     first SONG_SECONDS (default SECONDS) of the demo song in $song, its
#     length in $length.
export_bench_init() {
  repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  build="$(cd "${3:-$repo/$2}" && pwd)"
  quorrel="$build/quorrel"
  resources="$build/resources"
  export_bench_check "$1"
  export_bench_themes "$1"
}

export_bench_themes() {
  local last
  last=$(QT_QPA_PLATFORM=offscreen "$quorrel" frame --theme -1 --at 0 -o /dev/null 2>&1 |
    sed -n 's/.*from 0 to \([0-9]*\).*/\1/p' || true)
  themes=(${THEMES:-$(seq 0 "${last:?$1: could not read the theme count}")})
  theme_names=("Horizon" "Cover 1" "Cover 2" "Snow" "Goniometer" "The Ring" "Electro Flare" "Slideshow Lite" "Bulger"
    "Manic Cake Slicer" "Kaleidoscope" "Breaking News")
}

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
