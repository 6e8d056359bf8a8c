#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT): a Memory Stick Pro holds a FAT volume made
# by mkfs.fat and mtools, some of its photographs deleted. On every Windows family and every
# reader that takes the Pro (the maker's USB readers of each firmware, IDE, PCMCIA) the recovery
# brings the deleted photographs and the visible ones back byte for byte, and leaves the card as
# it was.
# Usage: recover_mspro.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/../../scripts/card_run.sh"

photographs 3 160x120
sectors=65536
start=63
truncate -s $(((sectors - start) * 512)) volume.img
mkfs.fat -F 16 -n PRO -h "$start" volume.img > /dev/null
mcopy -i volume.img photo1.jpg photo2.jpg photo3.jpg ::/
mdel -i volume.img ::/photo2.jpg
python3 - "$start" "$((sectors - start))" > mbr.bin <<'PY'
import struct, sys
start, count = int(sys.argv[1]), int(sys.argv[2])
mbr = bytearray(512)
mbr[446:462] = struct.pack("<B3sB3sII", 0, b"\0\0\0", 0x06, b"\0\0\0", start, count)
mbr[510:512] = b"\x55\xaa"
sys.stdout.buffer.write(mbr)
PY
{ cat mbr.bin; head -c $(((start - 1) * 512)) /dev/zero; cat volume.img; } > pro.img
sum=$(sha256sum < pro.img)

readers=(
  '"bus": "usb", "maker": true, "firmware": "newer"'
  '"bus": "usb", "maker": true, "firmware": "older"'
  '"bus": "usb", "maker": true, "firmware": "wide"'
  '"bus": "ide", "maker": true'
  '"bus": "pcmcia", "maker": true'
)
failed=()
for windows in 95 98 me nt4 2000 xp; do
  for i in "${!readers[@]}"; do
    road="$windows-$i"
    card="pro-$road.img"
    cp pro.img "$card"
    echo "{ \"version\": 1, \"windows\": \"$windows\", \"readers\": [ { ${readers[i]}, \"letter\": \"E\",
      \"card\": { \"kind\": \"mspro\", \"image\": \"$card\", \"sectors\": $sectors } } ] }" > "machine-$road.json"
    out="$run/out-$road"
    { printf '%s\n' "press 1" "device E:" "tab Recovery"; recover_steps "$out"; echo quit; } > "recover-$road.txt"
    # Every road is run: a failed one is named among the others (its own complaint in the .err file).
    if ! (tarnlok "$run/data-$road" "recover-$road.txt" "$run/machine-$road.json") 2> /dev/null ||
      ! has_copy photo2.jpg "$out" || ! cmp -s photo1.jpg "$out/photo1.jpg" || ! cmp -s photo3.jpg "$out/photo3.jpg" ||
      [ "$(sha256sum < "$card")" != "$sum" ]; then
      failed+=("Windows $windows with {${readers[i]}}")
    fi
  done
done
[ ${#failed[@]} -eq 0 ] || fail "a run failed, a photograph did not come back or the card changed on: $(IFS=';'; echo "${failed[*]}")"
echo "recover_mspro: all held"
