#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT): the names recovered files come back
# under. A deleted short name takes its lost first letter only from its own long name, never from
# the volume label or another file's long name; a Kodak file's mark names that file alone.
# Usage: recover_names.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/../../scripts/card_run.sh"

# The volume label first in the root, a file with a short name only, one with a long name that
# stays, a short one behind it, and one with a long name of its own; all but the second deleted.
for i in 1 2 3; do
  convert -seed "$i" -size 160x120 "gradient:#$((i))0a0c0-#30$((i))060" +noise Random -quality 90 "photo$i.jpg"
done
cp photo1.jpg PHOTO1.JPG
cp photo2.jpg IMG_0003.JPG
cp photo3.jpg holiday-photo.jpg
echo "A day by the sea" > "Trip notes.txt"
mkfs.fat -F 16 -n CARD -C names.img 16384 > /dev/null
for file in PHOTO1.JPG "Trip notes.txt" IMG_0003.JPG holiday-photo.jpg; do mcopy -i names.img "$file" ::/; done
mdel -i names.img ::/PHOTO1.JPG ::/IMG_0003.JPG ::/holiday-photo.jpg

# A card without a file system: a Kodak DC camera's file (big-endian, "Kodak DC" at byte 470)
# and after it a little-endian Kodak file without the mark.
python3 - <<'PY'
import struct

def kodak(order, seed, mark):
    # IFD0 at 8: uncompressed, Make "KODAK", one strip of 2000 bytes after the make.
    make_at = 8 + 2 + 4 * 12 + 4
    strip_at = make_at + 6
    entries = [(259, 3, 1, 1), (271, 2, 6, make_at), (273, 4, 1, strip_at), (279, 4, 1, 2000)]
    head = (b"MM" if order == ">" else b"II") + struct.pack(order + "HI", 42, 8)
    ifd = struct.pack(order + "H", len(entries))
    for tag, kind, count, value in entries:
        field = struct.pack(order + "H", value) + b"\0\0" if kind == 3 else struct.pack(order + "I", value)
        ifd += struct.pack(order + "HHI", tag, kind, count) + field
    data = bytearray(head + ifd + struct.pack(order + "I", 0) + b"KODAK\0")
    data += bytes((seed * 31 + i * 7 + (i >> 5)) & 0xFF for i in range(2000))
    if mark:
        data[470:478] = b"Kodak DC"
    return bytes(data)

kdc, dcr = kodak(">", 8, True), kodak("<", 9, False)
open("camera.kdc", "wb").write(kdc)
open("camera.dcr", "wb").write(dcr)
card = bytearray(4096 * 512)
card[10 * 512:10 * 512 + len(kdc)] = kdc
card[30 * 512:30 * 512 + len(dcr)] = dcr
open("kodak.img", "wb").write(card)
PY

cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "letter": "E", "card": { "kind": "cf", "image": "names.img", "sectors": 32768 } },
  { "bus": "usb", "letter": "G", "card": { "kind": "cf", "image": "kodak.img", "sectors": 4096 } } ] }
JSON

out_names="$run/out-names"
out_kodak="$run/out-kodak"
recover_e_then_g "$out_names" "" "$out_kodak" > names.txt
tarnlok "$run/data" names.txt "$run/machine.json"

# Each deleted file under the name its own entries give, byte for byte.
named() {
  if ! cmp -s "$1" "$out_names/$2"; then
    ls "$out_names" >&2
    fail "$1 did not come back as $2"
  fi
}
named photo1.jpg _HOTO1.JPG
named photo2.jpg _MG_0003.JPG
named photo3.jpg hOLIDA~1.JPG

# The original among the folder's files of that extension, byte for byte.
copy_as() {
  local original=$1 extension=$2 file
  for file in "$out_kodak"/*."$extension"; do
    [ -f "$file" ] && cmp -s "$original" "$file" && return 0
  done
  ls "$out_kodak" >&2
  return 1
}
copy_as camera.kdc KDC || fail "the Kodak DC camera's file did not come back as KDC"
copy_as camera.dcr DCR || fail "the Kodak file without the mark after it did not come back as DCR"
echo "recover_names: all held"
