#!/usr/bin/env bash
# What each export target really writes: `quorrel render --for NAME` of the
# first 10 s of the demo song (and youtube at 60 fps), then ffprobe reads back
# the video codec, profile, size, frame rate and colour tags, the audio codec,
# rate and channels, and the order of the file's top-level boxes (the index,
# moov, before the media, mdat: "faststart"); ffmpeg decodes every frame and
# every error it reports is counted; the video and audio durations are
# compared with one frame's length. Prints one row per target and exits
# non-zero when a movie fails a check.
#
#   bench/targets-check.sh [BUILD_DIR] [THEME]   (default build/rel, theme 0)
#   SONG_SECONDS=5 bench/targets-check.sh        a shorter cut of the song
#   KEEP=DIR bench/targets-check.sh              keep the movies in DIR
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$repo/build/rel}" && pwd)"
theme=${2:-0}
quorrel="$build/quorrel"
for f in "$quorrel" "$build/resources/quo.aif"; do
  [ -e "$f" ] || { echo "targets-check.sh: missing $f (build first)" >&2; exit 1; }
done
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null ||
  { echo "targets-check.sh: ffmpeg and ffprobe are needed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QUORREL_HOME="$work/home" QUORREL_RESOURCES="$build/resources" QT_QPA_PLATFORM=offscreen
mkdir -p "$QUORREL_HOME"
out="${KEEP:-$work}"
mkdir -p "$out"

song="$work/song.wav"
ffmpeg -nostdin -v error -y -i "$build/resources/quo.aif" -t "${SONG_SECONDS:-10}" -c:a pcm_s16le "$song"

# name|render options|file extension
runs=(
  "youtube|--for youtube|mp4"
  "youtube-4k|--for youtube-4k|mp4"
  "instagram|--for instagram|mp4"
  "instagram-portrait|--for instagram-portrait|mp4"
  "reels|--for reels|mp4"
  "tiktok|--for tiktok|mp4"
  "shorts|--for shorts|mp4"
  "master|--for master|mov"
  "youtube@60|--for youtube --fps 60|mp4"
)

# One stream's field (v:0 or a:0), "-" when absent.
field() {
  local v
  v=$(ffprobe -v error -select_streams "$2" -show_entries "stream=$3" -of default=nw=1:nk=1 "$1" | head -1)
  echo "${v:-"-"}"
}

# The top-level boxes in file order, e.g. "ftyp moov mdat".
boxes() {
  ffprobe -v trace "$1" 2>&1 | sed -n "s/.*type:'\([a-z0-9 ]*\)' parent:'root'.*/\1/p" | tr '\n' ' ' | sed 's/ $//'
}

failed=0
printf '%-19s %-6s %-8s %-10s %-4s %-8s %-8s %-28s %-9s %-8s %-8s %-6s %-14s %s\n' \
  target video profile size fps "v kbit/s" pixfmt "colour (prim/trc/mat/range)" audio "rate/ch" "a kbit/s" index \
  "v-a duration" "decoding errors"
for entry in "${runs[@]}"; do
  IFS='|' read -r name options ext <<<"$entry"
  movie="$out/$name.$ext"
  # shellcheck disable=SC2086
  "$quorrel" render --song "$song" --theme "$theme" $options -o "$movie" >/dev/null 2>"$work/render.log" ||
    { echo "targets-check.sh: render $name failed:" >&2; cat "$work/render.log" >&2; failed=1; continue; }

  vcodec=$(field "$movie" v:0 codec_name)
  profile=$(field "$movie" v:0 profile)
  size="$(field "$movie" v:0 width)x$(field "$movie" v:0 height)"
  rate=$(field "$movie" v:0 avg_frame_rate)
  fps=$(awk -v r="$rate" 'BEGIN { split(r, p, "/"); printf "%g", p[2] ? p[1] / p[2] : 0 }')
  pixfmt=$(field "$movie" v:0 pix_fmt)
  vbits=$(field "$movie" v:0 bit_rate)
  [ "$vbits" != "-" ] && vbits=$((vbits / 1000))
  colour="$(field "$movie" v:0 color_primaries)/$(field "$movie" v:0 color_transfer)/$(field "$movie" v:0 color_space)/$(field "$movie" v:0 color_range)"
  acodec="$(field "$movie" a:0 codec_name)"
  aprofile=$(field "$movie" a:0 profile)
  [ "$aprofile" != "-" ] && [ "$aprofile" != unknown ] && acodec="$acodec $aprofile"
  arate="$(field "$movie" a:0 sample_rate)/$(field "$movie" a:0 channels)"
  abits=$(field "$movie" a:0 bit_rate)
  [ "$abits" != "-" ] && abits=$((abits / 1000))
  order=$(boxes "$movie")
  # moov before mdat: a player can start before the whole file has arrived.
  case " $order " in
    *" moov "*" mdat "*) index="first" ;;
    *) index="LAST" ;;
  esac
  vdur=$(field "$movie" v:0 duration)
  adur=$(field "$movie" a:0 duration)
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of default=nw=1:nk=1 "$movie")
  # Decode every frame and sample; count the lines ffmpeg reports as errors.
  errors=$(ffmpeg -nostdin -v error -i "$movie" -f null - 2>&1 | wc -l)
  gap=$(awk -v v="$vdur" -v a="$adur" -v f="$fps" 'BEGIN {
    d = v - a; if (d < 0) d = -d
    printf "%.3f s %s", d, (f > 0 && d <= 1 / f + 1e-6) ? "ok" : "OVER" }')

  printf '%-19s %-6s %-8s %-10s %-4s %-8s %-8s %-28s %-9s %-8s %-8s %-6s %-14s %s\n' \
    "$name" "$vcodec" "$profile" "$size" "$fps" "$vbits" "$pixfmt" "$colour" "$acodec" "$arate" "$abits" "$index" \
    "$gap" "$errors ($frames frames)"

  # The checks the table shows: H.264 High yuv420p with BT.709 tags for
  # every target; AAC-LC stereo 44.1 kHz and the index first for MP4, 16-bit
  # PCM for the master; no decoding error; durations within a frame.
  problems=()
  [ "$vcodec" = h264 ] || problems+=("video $vcodec")
  [ "$pixfmt" = yuv420p ] || problems+=("pixels $pixfmt")
  [ "$colour" = "bt709/bt709/bt709/tv" ] || problems+=("colour $colour")
  if [ "$ext" = mp4 ]; then
    [ "$profile" = High ] || problems+=("profile $profile")
    [ "$acodec" = "aac LC" ] || problems+=("audio $acodec")
    [ "$index" = first ] || problems+=("index after the media")
  else
    [ "$acodec" = pcm_s16le ] || problems+=("audio $acodec")
  fi
  [ "$arate" = 44100/2 ] || problems+=("audio rate $arate")
  [ "$errors" = 0 ] || problems+=("$errors decoding errors")
  [ "${gap##* }" = ok ] || problems+=("durations $vdur vs $adur")
  if [ ${#problems[@]} -gt 0 ]; then
    echo "  $name: ${problems[*]} (boxes: $order)"
    failed=1
  fi
done
exit $failed
