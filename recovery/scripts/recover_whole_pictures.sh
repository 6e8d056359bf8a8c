#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT) on a quick-reformatted FAT16 card made by
# mkfs.fat and mtools, holding what today's cameras leave: an Exif photograph and a GIF larger
# than 10 MiB; a movie, a film and a deleted PNG whose data holds FF D8 FF and a marker at sector
# starts; photographs progressive, with restart markers, with fill bytes before their markers, with
# a preview stored behind them; and an Exif photograph with a thumbnail written over the clusters of a larger, older one. Every
# file must come back byte for byte, and no part of another file as a photograph.
# Usage: recover_whole_pictures.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/card_run.sh"
export MTOOLS_SKIP_CHECK=1

# The photographs: a 4000 x 3000 Exif one with a thumbnail, progressive and restart variants, one
# with fill bytes, an older one and the newer Exif one written over it.
python3 -c 'import random, sys
r = random.Random(1)
sys.stdout.buffer.write(b"P6 4000 3000 255\n" + r.randbytes(4000 * 3000 * 3))' > noise.ppm
convert noise.ppm -quality 88 -sampling-factor 2x1 big.jpg
convert -size 160x120 xc:orange -quality 70 thumbnail.jpg
convert -seed 7 -size 300x200 plasma:fractal -define png:exclude-chunks=date,time small.png
exiftool -q -overwrite_original -JFIF:all= -Make=Kestro '-ThumbnailImage<=thumbnail.jpg' big.jpg
convert -seed 2 -size 800x600 plasma:fractal -quality 90 base.ppm
cjpeg -progressive -restart 1 -quality 90 base.ppm > progressive.jpg
cjpeg -optimize -restart 3 -quality 80 base.ppm > restart.jpg
convert -seed 3 -size 1600x1200 plasma:fractal +noise Gaussian -quality 90 older.jpg
convert -seed 4 -size 640x480 plasma:fractal -quality 85 newer.jpg
exiftool -q -overwrite_original -JFIF:all= -Make=Kestro '-ThumbnailImage<=thumbnail.jpg' newer.jpg
# A GIF of random grey levels, larger than 10 MiB.
python3 -c 'import random, sys
r = random.Random(5)
sys.stdout.buffer.write(b"P5 3400 3400 255\n" + r.randbytes(3400 * 3400))' > grey.pgm
convert grey.pgm big.gif
rm grey.pgm base.ppm noise.ppm

python3 - <<'PY'
import random, struct, zlib
from card_bytes import read
rng = random.Random(6)
starts = [b"\xff\xd8\xff\xe0\x00\x10", b"\xff\xd8\xff\xdb\x00\x43", b"\xff\xd8\xff\xe1\x2f\xfe", b"\xff\xd8\xff\xc4\x01\xa2"]
def payload(size, file_offset):
    """Random bytes whose sectors (counted in the file) often start as a photograph does."""
    data = bytearray(rng.randbytes(size))
    k = 0
    for at in range((-file_offset) % 512, size - 6, 512 * 5):
        data[at:at + 6] = starts[k % 4]
        k += 1
    return bytes(data)
# A QuickTime movie: wide, mdat, moov.
mdat = 8 * 1024 * 1024
mov = struct.pack(">I", 8) + b"wide" + struct.pack(">I", mdat + 8) + b"mdat" + payload(mdat, 16)
mov += struct.pack(">I", 4000) + b"moov" + rng.randbytes(3992)
open("clip.mov", "wb").write(mov)
# An AVI of RIFF size.
body = payload(5 * 1024 * 1024, 16)
open("film.avi", "wb").write(b"RIFF" + struct.pack("<I", len(body) + 8) + b"AVI LIST" + body)
# A PNG of ImageMagick's with a private chunk of such bytes in front of its image data.
png = read("small.png")
at = 8 + 25
data = payload(1600 * 1024, at + 8)
chunk = struct.pack(">I", len(data)) + b"prVt" + data + struct.pack(">I", zlib.crc32(b"prVt" + data))
open("chunked.png", "wb").write(png[:at] + chunk + png[at:])
# Fill bytes FF before each marker behind the JFIF segment up to the scan, and before the end of
# image.
jpeg = read("restart.jpg")
out, at = bytearray(jpeg[:2]), 2
while True:
    length = int.from_bytes(jpeg[at + 2:at + 4], "big")
    out += (b"\xff" if at > 2 else b"") + jpeg[at:at + 2 + length]
    scan = jpeg[at + 1] == 0xDA
    at += 2 + length
    if scan:
        break
out += jpeg[at:-2] + b"\xff\xff\xff\xd9"
open("fill.jpg", "wb").write(out)
# A camera's multi-picture file: an APP2 index announces the preview stored behind the photograph.
index = b"\xff\xe2\x00\x1aMPF\x00" + bytes(20)
open("multi.jpg", "wb").write(jpeg[:2] + index + jpeg[2:] + read("progressive.jpg"))
PY
djpeg fill.jpg > /dev/null || fail "djpeg refuses the photograph with fill bytes"
[ "$(stat -c %s big.jpg)" -gt 10485760 ] && [ "$(stat -c %s big.gif)" -gt 10485760 ] || fail "the large pictures are too small"

# The card: 64 MB FAT16 of 4 KiB clusters. The older photograph and the PNG are deleted, the newer
# photograph written over the older one's first clusters; then the card is formatted again (quick).
mkfs.fat -F 16 -s 8 -n CARD -C card.img 65536 > /dev/null
mcopy -i card.img big.jpg big.gif clip.mov film.avi chunked.png progressive.jpg restart.jpg fill.jpg multi.jpg \
  older.jpg ::
mdel -i card.img ::older.jpg ::chunked.png
# The camera writes the newer photograph into the older one's freed clusters, from their start.
python3 - <<'PY'
from card_bytes import read
card, newer, older = bytearray(read("card.img")), read("newer.jpg"), read("older.jpg")
at = card.find(older)
assert at >= 0 and at % 512 == 0 and len(newer) + 4096 < len(older), "the older photograph is not on the card"
card[at:at + len(newer)] = newer
open("card.img", "wb").write(card)
PY
mkfs.fat -F 16 -s 8 -n CARD card.img > /dev/null

cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "letter": "G", "card": { "kind": "cf", "image": "card.img", "sectors": 131072 } } ] }
JSON
out="$run/out"
printf '%s\n' "press 1" "device G:" "tab Recovery" "$(recover_steps "$out")" "quit" > recover.txt
tarnlok "$run/data" recover.txt "$run/machine.json"

for original in big.jpg big.gif clip.mov film.avi chunked.png progressive.jpg restart.jpg fill.jpg multi.jpg newer.jpg; do
  has_copy "$original" "$out" || fail "$original was not recovered whole: $(ls -l "$out")"
done
for file in "$out"/*; do
  [ "$(stat -c %s "$file")" != 10485760 ] || fail "$(basename "$file") was cut at 10 MiB"
done
jpgs=$(find "$out" -iname '*.jpg' | wc -l)
[ "$jpgs" = 6 ] || fail "$jpgs photographs came back, not 6: $(ls -l "$out")"
echo "recover_whole_pictures: all held"
