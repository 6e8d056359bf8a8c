#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT): the output disk fills during a recovery
# (the script's freespace step). The person is told, the file being written stays on the disk as
# far as it got, and nothing cut short is counted or shown: once while the deleted photographs
# of a FAT card are copied under their names, once while photographs are carved from a card
# without a file system, once while the still-visible photographs of a card are copied.
# Usage: recover_full_disk.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/../../scripts/card_run.sh"
export MTOOLS_SKIP_CHECK=1
mebibyte=1048576
size() { stat -c %s "$1"; }

# Small photographs and one past the copy's 1 MiB of buffered output, so that part of it is
# written before the disk fills.
for i in 1 2 3 4 5; do
  convert -seed "$i" -size 160x120 "gradient:#$((i))0a0c0-#30$((i))060" +noise Random -quality 85 "small$i.jpg"
done
convert -seed 9 -size 960x720 "gradient:#a0a0c0-#304060" +noise Random -quality 95 big.jpg
[ "$(size big.jpg)" -gt $((mebibyte + 200000)) ] || fail "the large photograph is too small: $(size big.jpg)"

# Card E: a FAT16 volume whose deleted photographs are, in directory order, a small one, the
# large one and another small one.
cp small1.jpg DSC001.JPG; cp big.jpg DSC002.JPG; cp small2.jpg DSC003.JPG
mkfs.fat -F 16 -s 2 -n CARD -C fat.img 8192 > /dev/null
mcopy -i fat.img DSC001.JPG DSC002.JPG DSC003.JPG ::/
mdel -i fat.img ::/DSC001.JPG ::/DSC002.JPG ::/DSC003.JPG

# Card G: no file system; three small photographs, the large one, then another small one.
python3 - <<'PY'
card = bytearray(8192 * 512)
sector = 100
for name in ["small3.jpg", "small4.jpg", "small5.jpg", "big.jpg", "small1.jpg"]:
    data = open(name, "rb").read()
    card[sector * 512:sector * 512 + len(data)] = data
    sector += (len(data) + 511) // 512 + 16
open("bare.img", "wb").write(card)
PY

# Card H: the same photographs as on card E, still visible.
mkfs.fat -F 16 -s 2 -n CARD -C visible.img 8192 > /dev/null
mcopy -i visible.img DSC001.JPG DSC002.JPG DSC003.JPG ::/

cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "maker": true, "firmware": "newer", "letter": "E",
    "card": { "kind": "cf", "image": "fat.img", "sectors": 16384 } },
  { "bus": "usb", "letter": "G", "card": { "kind": "cf", "image": "bare.img", "sectors": 8192 } },
  { "bus": "usb", "maker": true, "firmware": "newer", "letter": "H",
    "card": { "kind": "cf", "image": "visible.img", "sectors": 16384 } } ] }
JSON

# Room for the first photograph and the large one's first MiB, not for the rest of it; and on
# the second card for three photographs and the large one's first MiB. Whatever else the run
# writes (its log) fits in the margin.
out_fat="$run/out-fat"
out_bare="$run/out-bare"
out_visible="$run/out-visible"
room_fat=$(($(size small1.jpg) + mebibyte + 150000))
room_bare=$(($(size small3.jpg) + $(size small4.jpg) + $(size small5.jpg) + mebibyte + 150000))
full="No Free Space available to store recover files in"
log="$run/data/tarnlok/drive_c/Program Files/Tarnlok/ERRLOG.log"
# Recovers the card of a drive into a folder with that many bytes free, only its deleted files
# (1120) or all (1121); the steps given follow.
recover_until_full() {
  local script=$1 letter=$2 folder=$3 room=$4 files=$5
  shift 5
  printf '%s\n' "press 1" "device $letter:" "tab Recovery" "press 1038" "text 1115 $(windows_path "$folder")" \
    "text 1119 REC" "check $files" "press 1" "freespace $room" "press 1036" "reply OK $full" "wait" "$@" \
    "freespace off" "quit" > "$script.txt"
  tarnlok "$run/data" "$script.txt" "$run/machine.json"
  grep -qxF "message: $full $(windows_path "$folder")\\ -> OK" "$script.txt.out" ||
    { cat "$script.txt.out" >&2; fail "the full disk was not told on $letter:"; }
}

# Every file in the folder is an original byte for byte, except the one cut short, which holds
# the original's first MiB.
check_folder() {
  local folder=$1 short=$2 original=$3 file
  [ "$(size "$folder/$short")" -eq "$mebibyte" ] ||
    fail "$short was not left on the disk as far as it was written: $(size "$folder/$short" 2> /dev/null || echo missing)"
  cmp -s -n "$mebibyte" "$folder/$short" "$original" || fail "$short does not hold the start of $original"
  for file in "$folder"/*; do
    [ "$(basename "$file")" = "$short" ] && continue
    has_copy "$file" "$run" || fail "$(basename "$file") in $folder is no whole photograph"
  done
}

recover_until_full fat E "$out_fat" "$room_fat" 1120
# Card E: the first photograph came back whole, the large one stopped the copy, the last was
# never begun, and no scan followed.
cmp -s small1.jpg "$out_fat/_SC001.JPG" || fail "the photograph copied before the disk filled is not whole"
check_folder "$out_fat" _SC002.JPG big.jpg
[ ! -e "$out_fat/_SC003.JPG" ] || fail "the copy went on after the disk was full"
[ -z "$(ls "$out_fat" | grep -v '^_SC00[12].JPG$')" ] || fail "more was written after the disk was full: $(ls "$out_fat")"
grep -aPzq "_SC002\\.JPG\\r\\nError Message :" "$log" || fail "ERRLOG.log does not name the photograph the full disk cut short"

# Only the three photographs written whole are shown.
recover_until_full bare G "$out_bare" "$room_bare" 1120 "rows 1199 3"
# Card G: three carved photographs whole, the fourth cut short and not counted, no fifth.
cmp -s small3.jpg "$out_bare/REC00001.JPG" || fail "REC00001.JPG is not the first photograph"
cmp -s small4.jpg "$out_bare/REC00002.JPG" || fail "REC00002.JPG is not the second photograph"
cmp -s small5.jpg "$out_bare/REC00003.JPG" || fail "REC00003.JPG is not the third photograph"
check_folder "$out_bare" REC00004.JPG big.jpg
[ "$(ls "$out_bare" | wc -l)" -eq 4 ] || fail "more was carved after the disk was full: $(ls "$out_bare")"
# Card H: room for the first photograph only. It comes back and is shown; the copy stops at the
# large one, which is neither counted nor shown, and the last is never begun.
recover_until_full visible H "$out_visible" $(($(size small1.jpg) + 150000)) 1121 "rows 1199 1"
cmp -s small1.jpg "$out_visible/DSC001.JPG" || fail "the visible photograph copied before the disk filled is not whole"
[ ! -e "$out_visible/DSC003.JPG" ] || fail "the copy of the visible files went on after the disk was full"
grep -aPzq "DSC002\\.JPG\\r\\nError Message :" "$log" ||
  fail "ERRLOG.log does not name the visible photograph the full disk cut short"
echo "recover_full_disk: all held"
