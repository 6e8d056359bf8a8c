#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT), on every Windows family and every reader
# that takes a Memory Stick (the maker's USB readers of each firmware, IDE, PCMCIA): a Memory Stick
# Pro holding a FAT volume made by mkfs.fat and mtools gives back its deleted photograph and its
# visible ones, and the default machine's raw Memory Stick every photograph its volume shows, byte
# for byte, whether the reader shows the card as a disk of sectors or reaches its blocks; every
# card stays as it was.
# Usage: recover_stick_roads.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/../../scripts/card_run.sh"

readers=(
  '"bus": "usb", "maker": true, "firmware": "newer"'
  '"bus": "usb", "maker": true, "firmware": "older"'
  '"bus": "usb", "maker": true, "firmware": "wide"'
  '"bus": "ide", "maker": true'
  '"bus": "pcmcia", "maker": true'
)
failed=()

# Recovers a copy of the card image $2 (described by the JSON members $3) on every road; each
# photograph of the folder $1 must come back byte for byte somewhere in the output folder.
every_road() {
  local truth=$1 image=$2 card_members=$3 sum windows i road card out missing photo
  sum=$(sha256sum < "$image")
  for windows in 95 98 me nt4 2000 xp; do
    for i in "${!readers[@]}"; do
      road="$(basename "$image" .img)-$windows-$i"
      card="$road.img"
      cp "$image" "$card"
      echo "{ \"version\": 1, \"windows\": \"$windows\", \"readers\": [ { ${readers[i]}, \"letter\": \"E\",
        \"card\": { \"image\": \"$card\", $card_members } } ] }" > "machine-$road.json"
      out="$run/out-$road"
      { printf '%s\n' "press 1" "device E:" "tab Recovery"; recover_steps "$out"; echo quit; } > "recover-$road.txt"
      missing=""
      if (tarnlok "$run/data-$road" "recover-$road.txt" "$run/machine-$road.json") 2> /dev/null; then
        for photo in "$truth"/*; do
          find "$out" -type f -exec cmp -s "$photo" {} \; -print -quit | grep -q . || missing+=" $(basename "$photo")"
        done
      else
        missing=" (the run failed)"
      fi
      [ "$(sha256sum < "$card")" = "$sum" ] || missing+=" (the card changed)"
      [ -z "$missing" ] || failed+=("$(basename "$image") on Windows $windows with {${readers[i]}}:$missing")
      [ -n "${TARNLOK_KEEP_RUNS:-}" ] || rm -rf "$card" "$run/data-$road" "$out"
    done
  done
}

# The Memory Stick Pro: a master boot record and a FAT16 volume from sector 63, one photograph
# deleted.
photographs 3 160x120
sectors=65536
start=63
truncate -s $(((sectors - start) * 512)) volume.img
mkfs.fat -F 16 -n PRO -h "$start" volume.img > /dev/null
mcopy -i volume.img photo1.jpg photo2.jpg photo3.jpg ::/
mdel -i volume.img ::/photo2.jpg
partitioned volume.img "$start" pro.img
mkdir pro-truth
mv photo1.jpg photo2.jpg photo3.jpg pro-truth/
every_road pro-truth pro.img "\"kind\": \"mspro\", \"sectors\": $sectors"

# The default machine's raw Memory Stick; its photographs read from its logical view by mtools.
printf '%s\n' "press 1" quit > make.txt
tarnlok "$run/default" make.txt
stick=$(find "$run/default" -path '*/cards/ms.img' | head -n 1)
[ -n "$stick" ] || fail "the default machine made no Memory Stick"
cp "$stick" stick.img
start=$(python3 - stick.img view.img <<'PY'
import struct, sys
from flash_volume import Card
view = Card(sys.argv[1], "ms", 32).view()
open(sys.argv[2], "wb").write(view)
print(struct.unpack_from("<I", view, 454)[0])
PY
)
mkdir stick-truth
mcopy -s -n -i "view.img@@$((start * 512))" ::DCIM stick-dcim
find stick-dcim -iname '*.jpg' -exec mv {} stick-truth/ \;
[ -n "$(ls stick-truth)" ] || fail "the default stick shows no photograph"
every_road stick-truth stick.img '"kind": "ms", "blocks": 4096, "pagesPerBlock": 32'

[ ${#failed[@]} -eq 0 ] || fail "photographs not back or a card changed: $(IFS=';'; echo "${failed[*]}")"
echo "recover_stick_roads: all held"
