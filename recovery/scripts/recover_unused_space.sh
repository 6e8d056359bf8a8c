#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT): where on a card the raw scan reads.
# Card E: photographs in free clusters whose directory slots a camera gave to later files, which
# lie further out and are deleted too. Card F: a photograph in the sectors before the partition.
# Card G: a 64 MB card whose boot sector places its FATs and data area past the photographs
# (65,535 reserved sectors; fsck.fat refuses it). Card H: a FAT32 card with deleted photographs
# beyond cluster 65,535 and a visible photograph after them. Each file is judged byte for byte.
# Usage: recover_unused_space.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/card_run.sh"
export MTOOLS_SKIP_CHECK=1

photographs 8 320x240
for i in 1 2 3 4 5 6 7 8; do cp "photo$i.jpg" "DSC0000$i.JPG"; done

# Card E: four photographs copied and deleted; the last two's entries then take the first two's
# slots, as a camera reusing freed slots writes them, so the first two have none.
mkfs.fat -F 16 -s 2 -C reused.img 8192 > /dev/null
mcopy -i reused.img DSC00001.JPG DSC00002.JPG DSC00003.JPG DSC00004.JPG ::/
mdel -i reused.img ::/DSC0000?.JPG
python3 - reused.img <<'PY'
import struct, sys
path = sys.argv[1]
image = bytearray(open(path, "rb").read())
bps, spc, reserved, fats, roots = struct.unpack_from("<HBHBH", image, 11)
per_fat = struct.unpack_from("<H", image, 22)[0]
root = (reserved + fats * per_fat) * bps
slot = {bytes(image[root + k * 32 + 1:root + k * 32 + 11]): root + k * 32 for k in range(roots)}
first, second, third, fourth = (slot[b"SC0000%dJPG" % i] for i in (1, 2, 3, 4))
image[first:first + 32] = image[third:third + 32]
image[second:second + 32] = image[fourth:fourth + 32]
image[third:third + 32] = bytes(32)
image[fourth:fourth + 32] = bytes(32)
open(path, "wb").write(image)
PY

# Card F: a FAT16 volume from sector 2048 behind a master boot record; a photograph at sector 64.
mkfs.fat -F 16 -s 1 -C volume.img 4096 > /dev/null
partitioned volume.img 2048 gap.img
python3 - gap.img photo5.jpg <<'PY'
import sys
with open(sys.argv[1], "r+b") as card:
    card.seek(64 * 512)
    card.write(open(sys.argv[2], "rb").read())
PY

# Card G: six photographs copied and deleted on a 64 MB FAT16 volume; then the boot sector's
# reserved sectors become 65,535, which puts the FATs in the empty middle of the card.
truncate -s 64M damaged.img
mkfs.fat -F 16 damaged.img > /dev/null
mcopy -i damaged.img DSC00001.JPG DSC00002.JPG DSC00003.JPG DSC00004.JPG DSC00005.JPG DSC00006.JPG ::/
mdel -i damaged.img ::/DSC0000?.JPG
printf '\xff\xff' | dd of=damaged.img bs=1 seek=14 conv=notrunc status=none
! fsck.fat -n damaged.img > /dev/null 2>&1 || fail "fsck.fat takes the damaged boot sector"

# Card H: FAT32 of 512-byte clusters. A visible file of zeros takes clusters 3 to 66,002 (written
# into the FAT, so that the image stays sparse); two photographs are copied after it and
# deleted, a third stays visible.
truncate -s 40M fat32.img
mkfs.fat -F 32 -s 1 fat32.img > /dev/null
python3 - fat32.img <<'PY'
import struct, sys
last = 66002
with open(sys.argv[1], "r+b") as card:
    boot = card.read(512)
    reserved, fats = struct.unpack_from("<HB", boot, 14)
    per_fat, root_cluster = struct.unpack_from("<I4xI", boot, 36)
    chain = b"".join(struct.pack("<I", c + 1) for c in range(3, last)) + struct.pack("<I", 0x0FFFFFFF)
    for k in range(fats):
        card.seek((reserved + k * per_fat) * 512 + 3 * 4)
        card.write(chain)
    entry = b"FILLER  DAT" + bytes([0x20]) + bytes(8) + struct.pack("<H", 0) + bytes(4)
    entry += struct.pack("<HI", 3, (last - 2) * 512)
    card.seek((reserved + fats * per_fat + root_cluster - 2) * 512)
    assert card.read(1) == b"\0", "the root directory's first slot is taken"
    card.seek(-1, 1)
    card.write(entry)
    # The free count and the next free cluster become unknown, as the FAT changed under them.
    card.seek(512 + 488)
    card.write(b"\xff" * 8)
PY
mcopy -i fat32.img DSC00007.JPG DSC00008.JPG DSC00001.JPG ::/
mdel -i fat32.img ::/DSC00007.JPG ::/DSC00008.JPG
fsck.fat -n fat32.img > /dev/null || fail "the FAT32 card is no sound volume"
mdir -i fat32.img -a ::/ | grep -q "DSC00001 JPG" || fail "the visible photograph was not written"
python3 - fat32.img <<'PY' || fail "the deleted photographs do not lie beyond cluster 65,535"
import struct, sys
card = open(sys.argv[1], "rb").read()
reserved, fats = struct.unpack_from("<HB", card, 14)
per_fat = struct.unpack_from("<I", card, 36)[0]
first_data = reserved + fats * per_fat
for name in ["photo7.jpg", "photo8.jpg"]:
    at = card.find(open(name, "rb").read())
    assert at > 0 and at // 512 - first_data + 2 > 65535, name
PY

cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "maker": true, "firmware": "newer", "letter": "E",
    "card": { "kind": "cf", "image": "reused.img", "sectors": 16384 } },
  { "bus": "usb", "letter": "F", "card": { "kind": "cf", "image": "gap.img", "sectors": 10240 } },
  { "bus": "usb", "maker": true, "firmware": "newer", "letter": "G",
    "card": { "kind": "cf", "image": "damaged.img", "sectors": 131072 } },
  { "bus": "usb", "maker": true, "firmware": "newer", "letter": "H",
    "card": { "kind": "cf", "image": "fat32.img", "sectors": 81920 } } ] }
JSON

# Recovers the deleted files of a drive's card into a folder, with "Always start from 0th
# Sector" checked (check) or not (uncheck); a reply given answers the box at the end.
recover_deleted() {
  local letter=$1 folder=$2 sector_zero=$3
  shift 3
  printf '%s\n' "device $letter:" "press 1038" "text 1115 $(windows_path "$folder")" "text 1119 REC" "check 1120" \
    "$sector_zero 1123" "press 1" "press 1036" "$@" "wait"
}
nothing="Could not find any valid image/file in the media to recover"
{
  printf '%s\n' "press 1" "device E:" "tab Recovery"
  recover_deleted E "$run/out-e" uncheck
  recover_deleted F "$run/out-f" uncheck "reply OK $nothing"
  recover_deleted F "$run/out-f0" check
  recover_deleted G "$run/out-g" uncheck
  recover_deleted G "$run/out-g0" check
  recover_deleted H "$run/out-h" uncheck
  echo quit
} > recover.txt
tarnlok "$run/data" recover.txt "$run/machine.json"

# Exactly these files in the folder, each holding the original's bytes.
holds_exactly() {
  local folder=$1 what=$2
  shift 2
  local expected=$# actual
  actual=$(find "$folder" -type f | wc -l)
  [ "$actual" -eq "$expected" ] || fail "$what: $expected files expected, $actual came back: $(ls "$folder")"
  for original in "$@"; do has_copy "$original" "$folder" || fail "$what: $original did not come back whole"; done
}
# Card E: the two later photographs by name, the two without an entry carved.
cmp -s photo3.jpg "$run/out-e/_SC00003.JPG" || fail "the deleted DSC00003.JPG did not come back by name"
cmp -s photo4.jpg "$run/out-e/_SC00004.JPG" || fail "the deleted DSC00004.JPG did not come back by name"
holds_exactly "$run/out-e" "the photographs before the newest deleted one" photo1.jpg photo2.jpg photo3.jpg photo4.jpg
# Card F: the photograph before the partition only when the scan starts at sector 0.
[ -z "$(ls "$run/out-f")" ] || fail "the scan read the sectors before the volume unasked: $(ls "$run/out-f")"
holds_exactly "$run/out-f0" "the scan from sector 0" photo5.jpg
# Card G: all six photographs, with the option and without.
holds_exactly "$run/out-g" "the card whose boot sector places no FAT" photo1.jpg photo2.jpg photo3.jpg photo4.jpg \
  photo5.jpg photo6.jpg
holds_exactly "$run/out-g0" "the same card scanned from sector 0" photo1.jpg photo2.jpg photo3.jpg photo4.jpg \
  photo5.jpg photo6.jpg
# Card H: the deleted photographs once each, by name; the visible one not carved.
cmp -s photo7.jpg "$run/out-h/_SC00007.JPG" || fail "the deleted DSC00007.JPG did not come back by name"
cmp -s photo8.jpg "$run/out-h/_SC00008.JPG" || fail "the deleted DSC00008.JPG did not come back by name"
holds_exactly "$run/out-h" "the FAT32 card" photo7.jpg photo8.jpg
echo "recover_unused_space: all held"
