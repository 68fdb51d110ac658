#!/bin/sh
# Makes the picture fixtures of the picture tests (run once; the files are kept in the tree).
# Needs python3 and ImageMagick's convert.
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert
[ -x "$IM" ] || IM=convert

python3 - <<'PY'
import struct, zlib

def bmp24(path, w, h, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b) with y = 0 the top row."""
    stride = (w * 3 + 3) // 4 * 4
    rows = b""
    for y in range(h - 1, -1, -1):
        row = b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(w)))
        rows += row + b"\0" * (stride - len(row))
    head = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    open(path, "wb").write(head + info + rows)

# 32 x 8, every pixel a gray level known to the tests: (x * 8 + y * 37) % 256.
bmp24("pattern_32x8.bmp", 32, 8, lambda x, y: ((x * 8 + y * 37) % 256,) * 3)
# 64 x 48 photo-like ramp, for the JPEG.
bmp24("ramp_64x48.bmp", 64, 48, lambda x, y: (x * 4, y * 5, (x + y) * 2))

# A header that claims 100000 x 100000 pixels (24 bits) and holds no pixel data.
open("huge_header.bmp", "wb").write(
    struct.pack("<2sIHHI", b"BM", 54, 0, 0, 54) + struct.pack("<IiiHHIIiiII", 40, 100000, 100000, 1, 24, 0, 0, 2835, 2835, 0, 0))

# A PNG whose header claims 100000 x 100000 pixels.
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
open("huge_header.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 100000, 8, 0, 0, 0, 0))
                                    + chunk(b"IEND", b""))

open("empty.bmp", "wb").write(b"")
open("not_a_picture.jpg", "wb").write("这不是图片，只是一段文字。\r\n".encode("gbk"))
PY

"$IM" pattern_32x8.bmp +dither pattern_32x8.gif
"$IM" pattern_32x8.bmp pattern_32x8.png
"$IM" ramp_64x48.bmp -quality 90 ramp_64x48.jpg
# 1000 x 200 and 160 x 120 pictures of plain areas, for the drawn sizes of real files.
"$IM" -size 1000x200 xc:black -fill white -draw "rectangle 500,0 999,199" wide_1000x200.gif
"$IM" -size 160x120 gradient:white-black -quality 85 gradient_160x120.jpg
# Transparent parts: a 16 x 4 PNG with a transparent left half and a black right half; an icon.
"$IM" -size 16x4 xc:black -alpha set -region 8x4+0+0 -alpha transparent transparent_16x4.png
"$IM" -size 32x32 xc:none -fill black -draw "rectangle 0,0 15,31" icon_32.ico

# Damaged files: cut short, or with the JPEG's tables overwritten.
head -c 200 ramp_64x48.jpg > truncated.jpg
head -c 500 pattern_32x8.bmp > truncated.bmp
head -c 400 wide_1000x200.gif > truncated.gif
head -c 60 pattern_32x8.png > truncated.png
python3 - <<'PY'
data = bytearray(open("ramp_64x48.jpg", "rb").read())
# Overwrite everything after the first 20 bytes up to the last 40 with a fixed junk pattern,
# keeping the start-of-image, a marker-like start and the end marker: no decoder can use it.
for i in range(20, len(data) - 40):
    data[i] = (i * 7 + 3) % 251
open("corrupt.jpg", "wb").write(bytes(data))
PY
ls -l
