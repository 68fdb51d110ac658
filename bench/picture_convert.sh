#!/usr/bin/env bash
# Speed of `captionctl convert` beside ImageMagick and Pillow doing the same job: reduce a picture
# to 96 rows (aspect kept), threshold it to 1 bit and write it packed (binary PBM). Each tool runs
# as a whole process; the time is the median of five runs after one warm-up run, per file:
# a 4000 x 3000 JPEG, a 1920 x 1080 BMP and a 640 x 480 GIF (made once with ImageMagick).
# ImageMagick gets its JPEG size hint (-define jpeg:size=...), Pillow its draft mode, so all three
# decode the JPEG at a reduced size. Not a test: it prints a table and the ratios.
#
# Usage: bench/picture_convert.sh [CAPTIONCTL]   (default: build/release/src/tools/captionctl)
# Environment: BENCH_DIR (inputs and outputs, default /tmp/caption-bench), RUNS (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."

captionctl=${1:-build/release/src/tools/captionctl}
work=${BENCH_DIR:-/tmp/caption-bench}
runs=${RUNS:-5}
[ -x "$captionctl" ] || { echo "no captionctl at $captionctl (build it, or name it)" >&2; exit 2; }
magick=/usr/bin/convert
[ -x "$magick" ] || magick=$(command -v convert || true)
[ -n "$magick" ] || { echo "ImageMagick's convert is missing" >&2; exit 2; }
pillow_python=
for py in /usr/bin/python3 python3; do
  if "$py" -c 'import PIL' 2>/dev/null; then pillow_python=$py; break; fi
done
mkdir -p "$work"

# ---- inputs ----
[ -f "$work/photo_4000x3000.jpg" ] ||
  "$magick" -size 4000x3000 gradient:white-black -attenuate 0.6 +noise Gaussian -quality 90 "$work/photo_4000x3000.jpg"
[ -f "$work/screen_1920x1080.bmp" ] ||
  "$magick" -size 1920x1080 gradient:white-black -swirl 180 -type TrueColor BMP3:"$work/screen_1920x1080.bmp"
[ -f "$work/drawing_640x480.gif" ] ||
  "$magick" -size 640x480 xc:white -fill black -draw "circle 320,240 320,90" -fill gray50 \
    -draw "rectangle 20,20 220,140" "$work/drawing_640x480.gif"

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
    im.draft("RGB", (w * 2, h * 2))
im = im.convert("L").resize((w16, h), Image.BOX)
im.point(lambda v: 255 if v > 216 else 0).convert("1").save(dst, "PPM")
PY

# Milliseconds (one decimal) of the median of $runs runs of the command, after a warm-up.
median_ms() {
  "$@" >/dev/null 2>&1
  local times=() t0 t1 i
  for ((i = 0; i < runs; i++)); do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" '{ a[NR] = $1 } END { printf "%.1f", a[int((n + 1) / 2)] / 1000 }'
}

printf '%-22s %12s %14s %12s %12s %12s\n' file captionctl imagemagick pillow "ours/IM" "ours/Pillow"
for file in photo_4000x3000.jpg screen_1920x1080.bmp drawing_640x480.gif; do
  in="$work/$file"
  read -r w0 h0 < <("$magick" identify -format '%w %h\n' "$in" 2>/dev/null || identify -format '%w %h\n' "$in")
  tw=$(((w0 * 96 + h0 / 2) / h0))
  hint=()
  case "$file" in *.jpg) hint=(-define "jpeg:size=$((tw * 2))x192") ;; esac
  ours=$(median_ms "$captionctl" convert --height 96 --out "$work/ours.pbm" "$in")
  im=$(median_ms "$magick" "${hint[@]}" "$in" -resize x96 -colorspace Gray -threshold 85% "$work/im.pbm")
  if [ -n "$pillow_python" ]; then
    pil=$(median_ms "$pillow_python" "$work/pillow_convert.py" "$in" "$work/pillow.pbm")
  else
    pil=n/a
  fi
  ratio_im=$(awk -v a="$ours" -v b="$im" 'BEGIN { printf "%.2f", a / b }')
  ratio_pil=n/a
  [ "$pil" = n/a ] || ratio_pil=$(awk -v a="$ours" -v b="$pil" 'BEGIN { printf "%.2f", a / b }')
  printf '%-22s %10s ms %12s ms %10s ms %12s %12s\n' "$file" "$ours" "$im" "$pil" "$ratio_im" "$ratio_pil"
done
echo "(ratios below 1.00: captionctl is faster; the goal is at most 1.00 against ImageMagick on every file)"
