#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT): more photographs come back than the
# results list shows at once. The list holds a thumbnail for each, and each can be scrolled into
# the list's view and clicked, the first after the run left the view at the last and the last
# after that.
# Usage: recover_results_scroll.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/../../scripts/card_run.sh"

# Eight photographs at chosen sectors of a card without a file system.
count=8
for i in $(seq 1 $count); do
  convert -seed "$i" -size 120x90 "gradient:#$((i))0a0c0-#30$((i))060" +noise Random -quality 85 "photo$i.jpg"
done
python3 - "$count" <<'PY'
import sys
card = bytearray(4096 * 512)
for i in range(1, int(sys.argv[1]) + 1):
    data = open(f"photo{i}.jpg", "rb").read()
    card[i * 200 * 512:i * 200 * 512 + len(data)] = data
open("bare.img", "wb").write(card)
PY

cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "letter": "E", "card": { "kind": "cf", "image": "bare.img", "sectors": 4096 } } ] }
JSON

out="$run/out"
{
  echo "press 1"
  echo "device E:"
  echo "tab Recovery"
  recover_steps "$out"
  echo "rows 1199 $count"
  # Each row is scrolled into view (as the arrow keys do) and clicked there.
  for row in $(seq 0 $((count - 1))); do echo "select 1199 $row"; done
  echo "select 1199 0"
  echo "quit"
} > results.txt
tarnlok "$run/data" results.txt "$run/machine.json"

for i in $(seq 1 $count); do
  has_copy "photo$i.jpg" "$out" || fail "photo$i.jpg was not recovered"
done
echo "recover_results_scroll: all held"
