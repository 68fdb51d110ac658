#!/usr/bin/env bash
# Speed and peak memory of `captionctl convert` beside the fastest commands of its peers that do
# the same job: reduce a picture to 96 rows (aspect kept), reduce it to one channel, threshold it
# to 1 bit and write it packed (binary PBM).
#   - ImageMagick: its JPEG size hint (-define jpeg:size=, so libjpeg decodes at 1/8), the blue
#     channel alone (-channel B -separate: the colour number the devices' threshold reads is
#     dominated by blue), -resize, -threshold, the bits written packed;
#   - Pillow: draft() for the JPEG (decoded at 1/8, gray), convert("L"), a box reduction, 1 bit;
#   - djpeg -scale 1/8 on the JPEG: the decoder alone, the floor for any tool that reads every
#     coefficient of it.
# Whole processes, timed by hyperfine: the median of RUNS runs after WARMUP runs, per file (a
# 4000 x 3000 JPEG, a 1920 x 1080 BMP, a 640 x 480 GIF), side by side in one run. Peak resident
# memory from /usr/bin/time -v. The start-up is `captionctl convert` on a 16 x 16 JPEG.
# Not a test: it prints the figures and the ratios. The machine should be quiet (see uptime).
#
# Usage: bench/picture_convert.sh [CAPTIONCTL]   (default: build/release/src/tools/captionctl)
# Pillow and the figures run on Debian's /usr/bin/python3.
# Environment: BENCH_DIR (inputs and outputs, default /tmp/caption-bench), RUNS (default 9),
# WARMUP (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."

captionctl=$(realpath "${1:-build/release/src/tools/captionctl}")
work=${BENCH_DIR:-/tmp/caption-bench}
runs=${RUNS:-9}
warmup=${WARMUP:-2}
[ -x "$captionctl" ] || { echo "no captionctl at $captionctl (build it, or name it)" >&2; exit 2; }

# The peers come from Debian's packages, installed here when missing.
peers=(hyperfine imagemagick libjpeg-turbo-progs python3-pil time)
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
magick=/usr/bin/convert
mkdir -p "$work"

# ---- inputs ----
[ -f "$work/photo_4000x3000.jpg" ] ||
  "$magick" -size 4000x3000 gradient:white-black -attenuate 0.6 +noise Gaussian -quality 90 "$work/photo_4000x3000.jpg"
[ -f "$work/screen_1920x1080.bmp" ] ||
  "$magick" -size 1920x1080 gradient:white-black -swirl 180 -type TrueColor BMP3:"$work/screen_1920x1080.bmp"
[ -f "$work/drawing_640x480.gif" ] ||
  "$magick" -size 640x480 xc:white -fill black -draw "circle 320,240 320,90" -fill gray50 \
    -draw "rectangle 20,20 220,140" "$work/drawing_640x480.gif"
[ -f "$work/tiny_16x16.jpg" ] || "$magick" -size 16x16 gradient:white-black "$work/tiny_16x16.jpg"

cat > "$work/pillow_convert.py" <<'PY'
import sys
from PIL import Image
src, dst = sys.argv[1], sys.argv[2]
im = Image.open(src)
w0, h0 = im.size
h = min(96, h0)
w = max(1, round(w0 * h / h0))
w16 = (w + 15) // 16 * 16
if im.format == "JPEG":
    im.draft("L", (w, h))
im = im.convert("L").resize((w16, h), Image.BOX)
im.point(lambda v: 255 if v > 216 else 0).convert("1").save(dst, "PPM")
PY

# Median milliseconds (one decimal) of each command, in order, from one hyperfine run.
medians() {
  local json="$work/hyperfine.json"
  hyperfine -N --style none --warmup "$warmup" --runs "$runs" --export-json "$json" "$@" >/dev/null
  /usr/bin/python3 -c 'import json, sys
for r in json.load(open(sys.argv[1]))["results"]: print("%.1f" % (r["median"] * 1000))' "$json"
}
# Peak resident memory of one run, in MB (one decimal).
peak_mb() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ { printf "%.1f", $2 / 1024 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); median of $runs runs after $warmup warm-up runs"
printf '%-22s %-12s %10s %12s %12s\n' file tool "median" "ours/tool" "peak RSS"
for file in photo_4000x3000.jpg screen_1920x1080.bmp drawing_640x480.gif; do
  in="$work/$file"
  read -r w0 h0 < <(identify -format '%w %h\n' "$in")
  tw=$(((w0 * 96 + h0 / 2) / h0))
  hint=()
  case "$file" in *.jpg) hint=(-define "jpeg:size=${tw}x96") ;; esac
  ours=("$captionctl" convert --height 96 --out "$work/ours.pbm" "$in")
  # The packed 1-bit rows as raw bits (-depth 1 gray:): its PBM writer quantizes the picture
  # again, which alone costs about a second and 140 MB here.
  im=("$magick" "${hint[@]}" "$in" -channel B -separate +channel -resize "${tw}x96!" -threshold 85% -depth 1 "gray:$work/im.bits")
  pil=(/usr/bin/python3 "$work/pillow_convert.py" "$in" "$work/pillow.pbm")
  floor=(djpeg -scale 1/8 -outfile "$work/floor.ppm" "$in")
  names=(captionctl imagemagick pillow)
  commands=("${ours[*]}" "${im[*]}" "${pil[*]}")
  case "$file" in *.jpg) names+=(djpeg-1/8); commands+=("${floor[*]}") ;; esac
  mapfile -t times < <(medians "${commands[@]}")
  for i in "${!names[@]}"; do
    # shellcheck disable=SC2086  # the commands hold no spaces inside their words
    rss=$(peak_mb ${commands[$i]})
    printf '%-22s %-12s %7s ms %12s %9s MB\n' "$file" "${names[$i]}" "${times[$i]}" "$(ratio "${times[0]}" "${times[$i]}")" "$rss"
  done
done
mapfile -t start < <(medians "$captionctl convert --height 96 --out $work/tiny.pbm $work/tiny_16x16.jpg" "$captionctl --help")
echo "start-up: captionctl convert on a 16 x 16 JPEG ${start[0]} ms, captionctl --help ${start[1]} ms"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "(ours/tool below 1.00: captionctl is faster)"
