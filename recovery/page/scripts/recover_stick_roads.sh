#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT): the default machine's Memory Stick, in
# every reader that takes it on every Windows family, gives back every photograph its volume
# shows, byte for byte, and stays as it was; readers that show the stick as a disk of sectors (the
# wide firmware) and those that reach its blocks alike.
# Usage: recover_stick_roads.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
here=$(dirname "$(realpath "$0")")
. "$here/../../scripts/card_run.sh"
export PYTHONPATH="$here/../../../operations/scripts:$PYTHONPATH"

printf '%s\n' "press 1" quit > make.txt
tarnlok "$run/default" make.txt
stick=$(find "$run/default" -path '*/cards/ms.img' | head -n 1)
[ -n "$stick" ] || fail "the default machine made no Memory Stick"
# The truth: the photographs of the stick's volume, read from its logical view by mtools.
start=$(python3 - "$stick" view.img <<'PY'
import struct, sys
from flash_volume import Card
view = Card(sys.argv[1], "ms", 32).view()
open(sys.argv[2], "wb").write(view)
print(struct.unpack_from("<I", view, 454)[0])
PY
)
mkdir truth
mcopy -s -n -i "view.img@@$((start * 512))" ::DCIM truth/
photos=$(find truth -iname '*.jpg')
[ -n "$photos" ] || fail "the default stick shows no photograph"
sum=$(sha256sum < "$stick")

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
    card="ms-$road.img"
    cp "$stick" "$card"
    echo "{ \"version\": 1, \"windows\": \"$windows\", \"readers\": [ { ${readers[i]}, \"letter\": \"E\",
      \"card\": { \"kind\": \"ms\", \"image\": \"$card\", \"blocks\": 4096, \"pagesPerBlock\": 32 } } ] }" > "machine-$road.json"
    out="$run/out-$road"
    { printf '%s\n' "press 1" "device E:" "tab Recovery"; recover_steps "$out"; echo quit; } > "recover-$road.txt"
    missing=""
    if (tarnlok "$run/data-$road" "recover-$road.txt" "$run/machine-$road.json") 2> /dev/null; then
      for photo in $photos; do
        find "$out" -type f -exec cmp -s "$photo" {} \; -print -quit | grep -q . || missing+=" $(basename "$photo")"
      done
    else
      missing=" (the run failed)"
    fi
    [ "$(sha256sum < "$card")" = "$sum" ] || missing+=" (the card changed)"
    [ -z "$missing" ] || failed+=("Windows $windows with {${readers[i]}}:$missing")
  done
done
[ ${#failed[@]} -eq 0 ] || fail "photographs not back or a card changed on: $(IFS=';'; echo "${failed[*]}")"
echo "recover_stick_roads: all held"
