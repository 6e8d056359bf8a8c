#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT) on cards made here, for what the engine
# must get right at the edges: a boot sector claiming 0xFFFFFFFF sectors, deleted short names
# beside a volume label and another file's long name, a picture in the volume's last data
# cluster, MIDI and QuickTime files that end in a sector's last bytes, and photographs behind
# camera files whose end never comes, and an Exif photograph whose thumbnail starts on a sector.
# Each file is compared byte for byte with its original.
# Usage: recover_engine_faults.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/card_run.sh"
export MTOOLS_SKIP_CHECK=1

# Photographs: JFIF as ImageMagick writes them, Exif (APP1 first) and bare (no APP segment).
photographs 8
strip_app0 photo7.jpg bare.jpg
strip_app0 photo7.jpg exif.jpg
strip_app0 photo2.jpg bare2.jpg
exiftool -q -overwrite_original -Make=Kestro exif.jpg
# An Exif photograph whose thumbnail (bare, as cameras write them) starts on a sector: the
# description's length moves it there.
convert -size 40x30 xc:orange thumbnail.jpg
strip_app0 thumbnail.jpg
python3 - <<'PY'
import shutil, subprocess
length = 10
for _ in range(4):
    shutil.copy("photo1.jpg", "thumbed.jpg")
    subprocess.run(["exiftool", "-q", "-overwrite_original", "-JFIF:all=", "-Make=Kestro",
                    "-ImageDescription=" + "d" * length, "-ThumbnailImage<=thumbnail.jpg", "thumbed.jpg"], check=True)
    at = open("thumbed.jpg", "rb").read().find(b"\xff\xd8", 2)
    if at % 512 == 0:
        break
    length += 512 - at % 512
else:
    raise SystemExit("the thumbnail could not be put on a sector start")
PY
convert -size 8x8 xc:orange BMP3:tiny.bmp

# Card E: a FAT16 volume whose boot sector claims 0xFFFFFFFF sectors. The volume label, a file
# with a short name only, one with a long name that stays, a short one behind it and one with
# a long name of its own; three are deleted. A small picture lies in the last data cluster.
mkfs.fat -F 16 -s 1 -n CARD -C huge.img 4096 > /dev/null
cp photo1.jpg PHOTO1.JPG; cp photo2.jpg "Test long name.jpg"; cp photo3.jpg IMG_0003.JPG
cp photo4.jpg holiday-photo.jpg
mcopy -i huge.img PHOTO1.JPG "Test long name.jpg" IMG_0003.JPG holiday-photo.jpg ::
mdel -i huge.img ::PHOTO1.JPG ::IMG_0003.JPG ::holiday-photo.jpg
python3 - huge.img tiny.bmp <<'PY'
import struct, sys
image = bytearray(open(sys.argv[1], "rb").read())
bps, spc, reserved, fats, roots, total16 = struct.unpack_from("<HBHBHH", image, 11)
per_fat = struct.unpack_from("<H", image, 22)[0]
total = total16 or struct.unpack_from("<I", image, 32)[0]
first_data = reserved + fats * per_fat + (roots * 32 + bps - 1) // bps
clusters = (total - first_data) // spc
last = first_data + (clusters - 1) * spc
tiny = open(sys.argv[2], "rb").read()
image[last * bps:last * bps + len(tiny)] = tiny
struct.pack_into("<H", image, 19, 0)
struct.pack_into("<I", image, 32, 0xFFFFFFFF)
open(sys.argv[1], "wb").write(image)
PY

# Card G: no boot sector; files at chosen sectors. A MIDI file of 1020 bytes and a QuickTime
# file of 1024 bytes, each followed at once by a photograph; a Canon file cut short, then a JFIF
# and an Exif photograph; a Sigma file cut short, then a bare photograph. Every type is chosen,
# so that the Sigma file is opened too.
python3 - <<'PY'
import struct
from card_bytes import Card, filler, read
midi = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96)
midi += b"MTrk" + struct.pack(">I", 1020 - 22) + filler(1020 - 22, 1)
mov = struct.pack(">I", 1024) + b"mdat" + filler(1024 - 8, 2)
crw = b"II" + struct.pack("<I", 26) + b"HEAPCCDR" + filler(3000, 3)
x3f = b"FOVb" + filler(1500, 4)
open("song.mid", "wb").write(midi)
open("clip.mov", "wb").write(mov)
card = Card(2048)
put = card.put
put(100, midi); put(102, read("photo5.jpg"))
put(200, mov); put(202, read("photo6.jpg"))
put(300, crw); put(310, read("photo8.jpg")); put(600, read("exif.jpg"))
put(900, read("bare.jpg"))
put(1200, x3f); put(1210, read("bare2.jpg"))
put(1500, read("thumbed.jpg"))
card.save("bare.img")
PY

cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "maker": true, "firmware": "newer", "letter": "E",
    "card": { "kind": "cf", "image": "huge.img", "sectors": 8192 } },
  { "bus": "usb", "letter": "G", "card": { "kind": "cf", "image": "bare.img", "sectors": 2048 } } ] }
JSON

out_e="$run/out-e"
out_g="$run/out-g"
cat > recover.txt <<SCRIPT
press 1
device E:
tab Recovery
$(recover_steps "$out_e")
device G:
press 1038
text 1115 $(windows_path "$out_g")
press 3
press 1
press 1036
wait
quit
SCRIPT
tarnlok "$run/data" recover.txt "$run/machine.json"

# Card E: the deleted files under their names, their first letter only from their own long name.
cmp -s photo1.jpg "$out_e/_HOTO1.JPG" || fail "PHOTO1.JPG did not come back as _HOTO1.JPG: $(ls "$out_e")"
cmp -s photo3.jpg "$out_e/_MG_0003.JPG" || fail "IMG_0003.JPG did not come back as _MG_0003.JPG: $(ls "$out_e")"
cmp -s photo4.jpg "$out_e/hOLIDA~1.JPG" || fail "holiday-photo.jpg did not come back as hOLIDA~1.JPG"
has_copy tiny.bmp "$out_e" || fail "the picture in the last data cluster was not found"
# Card G: every file whole.
for original in song.mid clip.mov photo5.jpg photo6.jpg photo8.jpg exif.jpg bare.jpg bare2.jpg thumbed.jpg; do
  has_copy "$original" "$out_g" || fail "$original was not recovered from the card without a boot sector"
done
echo "recover_engine_faults: all held"
