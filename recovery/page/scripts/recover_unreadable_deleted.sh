#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT): some deleted photographs of a FAT card
# lie on sectors the card cannot read, or the card is pulled while they are copied. The copy
# under their names writes nothing for them (no stand-in of other bytes), ERRLOG.log names each,
# and the other deleted photographs come back byte for byte.
# Usage: recover_unreadable_deleted.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/../../scripts/card_run.sh"
export MTOOLS_SKIP_CHECK=1

for i in 1 2 3 4 5; do
  convert -seed "$i" -size 200x150 "gradient:#$((i))0a0c0-#30$((i))060" +noise Random -quality 85 "IMG_000$i.JPG"
done
mkfs.fat -F 16 -s 2 -n CARD -C card.img 8192 > /dev/null
mcopy -i card.img IMG_000?.JPG ::/
mdel -i card.img ::/IMG_000?.JPG
cp card.img pulled.img

# A sector inside the second and the fourth photograph cannot be read, however often it is tried.
faults=$(python3 - <<'PY'
import json
card = open("card.img", "rb").read()
faults = []
for name in ["IMG_0002.JPG", "IMG_0004.JPG"]:
    at = card.find(open(name, "rb").read())
    assert at >= 0 and at % 512 == 0, name
    faults.append({"op": "read", "sector": at // 512 + 3, "times": "always"})
print(json.dumps(faults))
PY
)
cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "maker": true, "firmware": "newer", "letter": "E",
    "card": { "kind": "cf", "image": "card.img", "sectors": 16384, "faults": $faults } },
  { "bus": "usb", "maker": true, "firmware": "newer", "letter": "G",
    "card": { "kind": "cf", "image": "pulled.img", "sectors": 16384, "pulledAfterCommands": 276 } } ] }
JSON

out="$run/out"
out_pulled="$run/out-pulled"
cat > recover.txt <<SCRIPT
press 1
device E:
tab Recovery
$(recover_steps "$out" REC)
quit
SCRIPT
tarnlok "$run/data" recover.txt "$run/machine.json"

log="$run/data/tarnlok/drive_c/Program Files/Tarnlok/ERRLOG.log"
for lost in 2 4; do
  [ ! -e "$out/_MG_000$lost.JPG" ] || fail "a stand-in was written for the unreadable IMG_000$lost.JPG"
  grep -aPzq "_MG_000$lost\\.JPG\\r\\nError Message :Unable to read from the drive\\." "$log" ||
    fail "ERRLOG.log does not name the unreadable IMG_000$lost.JPG"
done
for kept in 1 3 5; do
  [ "$(sha256sum < "$out/_MG_000$kept.JPG")" = "$(sha256sum < "IMG_000$kept.JPG")" ] ||
    fail "IMG_000$kept.JPG did not come back byte for byte"
done
# Nothing the copy wrote under a photograph's name differs from that photograph.
for file in "$out"/_MG_*.JPG; do
  original="I${file##*/_}"
  cmp -s "$file" "$original" || fail "$(basename "$file") is not $original"
done
# Card G leaves the reader while its deleted photographs are copied; the scan that follows
# cannot read it and is ended at the prompt. Those copied before the card left are whole, the
# others are named in the log and nothing stands under their names.
cat > pulled.txt <<SCRIPT
press 1
device G:
tab Recovery
press 1038
text 1115 $(windows_path "$out_pulled")
press 1
press 1036
reply Abort Unable to read from the drive.
wait
quit
SCRIPT
tarnlok "$run/data-pulled" pulled.txt "$run/machine.json"
log="$run/data-pulled/tarnlok/drive_c/Program Files/Tarnlok/ERRLOG.log"
whole=0
unread=0
for i in 1 2 3 4 5; do
  if [ -e "$out_pulled/_MG_000$i.JPG" ]; then
    cmp -s "$out_pulled/_MG_000$i.JPG" "IMG_000$i.JPG" || fail "_MG_000$i.JPG from the pulled card is not IMG_000$i.JPG"
    whole=$((whole + 1))
  else
    grep -aPzq "_MG_000$i\\.JPG\\r\\nError Message :Unable to read from the drive\\." "$log" ||
      fail "ERRLOG.log does not name IMG_000$i.JPG, which did not come back from the pulled card"
    unread=$((unread + 1))
  fi
done
# The card must leave during the copy: some photographs before it, some after.
[ "$whole" -ge 1 ] && [ "$unread" -ge 1 ] ||
  fail "the card did not leave during the copy ($whole whole, $unread unread): pulledAfterCommands needs another count"
echo "recover_unreadable_deleted: all held"
