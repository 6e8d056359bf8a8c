#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT): TIFF pages of 1-bit palette, 2-bit palette
# and 2-bit grey samples, and an icon whose 256 x 256 image is a PNG file, come back from a card
# made by mkfs.fat and mtools, and the results list shows each as the picture it is. Each row's
# thumbnail is judged against an independent decode (tiff2rgba, ImageMagick) placed and sampled as
# the list's 80 x 80 cell is.
# Usage: recover_narrow_pictures.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
scripts=$(dirname "$(realpath "$0")")
. "$scripts/../../scripts/card_run.sh"

# Stripes and checks a few pixels wide, never aligned with the samples' bytes: samples copied
# packed, or grey levels left at 0..3, are far from them everywhere.
python3 "$scripts/narrow_pictures.py" pattern two 64 48 two.ppm
python3 "$scripts/narrow_pictures.py" pattern four 70 50 four.ppm
python3 "$scripts/narrow_pictures.py" pattern grey 60 44 grey.ppm
python3 "$scripts/narrow_pictures.py" pattern bands 256 256 bands.ppm
convert two.ppm -type Palette -define tiff:bits-per-sample=1 -compress none PAL1.TIF
convert four.ppm -type Palette -define tiff:bits-per-sample=2 -compress none PAL2.TIF
convert grey.ppm -type Grayscale -depth 2 -compress none GREY2.TIF
convert bands.ppm -alpha off BANDS.ICO

# The files are what the run is about: the samples' widths and kinds, and a PNG inside the icon.
is_tiff() {
  local info
  info=$(tiffinfo "$1" 2> /dev/null)
  if ! grep -q "Bits/Sample: $2$" <<< "$info" || ! grep -q "Photometric Interpretation: $3" <<< "$info"; then
    fail "$1 is not a $2-bit $3 TIFF"
  fi
}
is_tiff PAL1.TIF 1 "palette color"
is_tiff PAL2.TIF 2 "palette color"
is_tiff GREY2.TIF 2 "min-is-black"
python3 "$scripts/narrow_pictures.py" png-icon BANDS.ICO || fail "BANDS.ICO holds no 256 x 256 PNG image"

# The CompactFlash card: one FAT16 partition from sector 64 holding the four pictures.
sectors=65536
start=64
mkfs.fat -F 16 -n CARD -C volume.img $(((sectors - start) / 2)) > /dev/null
mcopy -i volume.img PAL1.TIF PAL2.TIF GREY2.TIF BANDS.ICO ::/
partitioned volume.img "$start" cf.img
rm volume.img

cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "letter": "E", "card": { "kind": "cf", "image": "cf.img", "sectors": $sectors } } ] }
JSON

count=4
{
  printf '%s\n' "press 1" "device E:" "tab Recovery"
  recover_steps "$run/out"
  echo "rows 1199 $count"
  for ((row = 0; row < count; ++row)); do echo "thumbnail 1199 $row $run/row$row.png"; done
  echo "quit"
} > thumbnails.txt
tarnlok "$run/data" thumbnails.txt "$run/machine.json"

# The independent decodes, as 8-bit RGB.
for page in PAL1 PAL2 GREY2; do
  tiff2rgba "$page.TIF" "$page.rgba.tif"
  convert "$page.rgba.tif" -depth 8 "rgb:$page.rgb"
done
convert BANDS.ICO -depth 8 rgb:BANDS.rgb
for ((row = 0; row < count; ++row)); do convert "row$row.png" -depth 8 "rgb:row$row.rgb"; done

python3 "$scripts/narrow_pictures.py" judge "$count" PAL1 64 48 PAL2 70 50 GREY2 60 44 BANDS 256 256 ||
  fail "the results list does not show the pictures"
echo "recover_narrow_pictures: all held"
