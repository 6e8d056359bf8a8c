#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT): raw flash cards at the edges of the sizes
# recovery takes. A blank 128 MB SmartMedia, the largest size code, is recovered (and found
# empty), not refused as no media; a 32 MB Memory Stick whose reader does not tell its size,
# recovered at the size picked in the dialog's 32 MB row, gives back a photograph from its first
# logical blocks and one from its last, byte for byte.
# Usage: recover_flash_sizes.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/../../scripts/card_run.sh"

cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "maker": true, "letter": "F", "card": { "kind": "sm", "image": "sm128.img", "deviceCode": 121 } },
  { "bus": "usb", "maker": true, "letter": "H",
    "card": { "kind": "ms", "image": "ms32.img", "blocks": 2048, "pagesPerBlock": 32, "geometryHidden": true } } ] }
JSON
# The program makes both cards fresh, as from the factory.
printf '%s\n' "press 1" quit > make.txt
tarnlok "$run/data" make.txt "$run/machine.json"
[ -s sm128.img ] && [ -s ms32.img ] || fail "the fresh cards were not made"

# Two photographs in erased blocks that are given logical blocks of the stick's free space, as a
# camera writes them: one in the first segment, one in the last.
photographs 2
python3 - ms32.img photo1.jpg photo2.jpg <<'PY'
import struct, sys
from flash_volume import Card, STICK_EXTRA
card = Card(sys.argv[1], "ms", 32)
taken = set(card.carriers().values())
places = {(100, 8): sys.argv[2], (2000, 1900): sys.argv[3]}
assert not any(block in taken or card.bad(block) or card.system(block) for block, _ in places), "a block is in use"
card.image.close()
with open(sys.argv[1], "r+b") as image:
    for (block, logical), name in places.items():
        image.seek(block * card.block_bytes)
        image.write(bytes([0xFF, 0xFF]) + struct.pack(">H", logical))
        image.seek(block * card.block_bytes + STICK_EXTRA)
        image.write(open(name, "rb").read())
PY

nothing="Could not find any valid image/file in the media to recover"
{
  printf '%s\n' "press 1" "device F:" "tab Recovery"
  recover_steps "$run/out-sm" | sed '$d'
  printf '%s\n' "reply OK $nothing" wait "device H:" "press 1038" "text 1115 $(windows_path "$run/out-ms")" "press 1" \
    "press 1036" "select 1127 3" "press 1" wait quit
} > recover.txt
tarnlok "$run/data" recover.txt "$run/machine.json"
! grep -q "Media NOT present" recover.txt.out || fail "a sound 128 MB SmartMedia was refused as no media"
grep -q "message: $nothing" recover.txt.out || fail "the blank 128 MB SmartMedia was not scanned to its end"
for photo in photo1.jpg photo2.jpg; do
  has_copy "$photo" "$run/out-ms" || fail "$photo did not come back from the 32 MB stick: $(ls "$run/out-ms")"
done
echo "recover_flash_sizes: all held"
