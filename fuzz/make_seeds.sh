#!/usr/bin/env bash
# Refreshes the seed corpora in fuzz/corpus: builds and runs make_seeds (frames, replies and
# settings files from the station's own builders and formats) in the fuzzing build folder, and
# copies the small test pictures. Run after scripts/fuzz has configured build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build/fuzz -j2 --target make_seeds
build/fuzz/fuzz/make_seeds fuzz/corpus
mkdir -p fuzz/corpus/picture
for f in pattern_32x8.bmp pattern_32x8.gif pattern_32x8.png ramp_64x48.jpg transparent_16x4.png \
         icon_32.ico truncated.gif huge_header.png; do
  cp tests/picture/data/$f fuzz/corpus/picture/
done
