#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT): carved photographs whose output fails.
# A write error costs only the photograph it hit; a disk full at the first photograph stops the
# run and says so; an output card pulled during the run is told as files not saved, never as
# "nothing to recover"; a photograph cut short is not kept as its own thumbnail. What comes back
# is judged against the originals with cmp.
# Usage: recover_output_failures.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/../../scripts/card_run.sh"
size() { stat -c %s "$1"; }

# Exif photographs from exiftool, each with a thumbnail in its Exif segment, and a GIF.
for i in 1 2 3 4; do
  convert -seed "$i" -size 320x240 plasma:fractal -quality 90 "photo$i.jpg"
  convert "photo$i.jpg" -resize 80x60 "thumb$i.jpg"
  exiftool -q -overwrite_original -JFIF:all= "-ThumbnailImage<=thumb$i.jpg" -Make=Tarnlok "photo$i.jpg"
done
convert -seed 5 -size 100x80 plasma:fractal -colors 64 picture.gif

# Card G: no file system; the four photographs and the GIF. Card J: the first half of a
# photograph (its Exif segment and thumbnail whole), then a whole one.
python3 - <<'PY'
def card(parts, name):
    image = bytearray(8192 * 512)
    sector = 100
    for data in parts:
        image[sector * 512:sector * 512 + len(data)] = data
        sector += (len(data) + 511) // 512 + 16
    open(name, "wb").write(image)
read = lambda name: open(name, "rb").read()
card([read(f"photo{i}.jpg") for i in (1, 2, 3, 4)] + [read("picture.gif")], "photos.img")
cut = read("photo1.jpg")
card([cut[:len(cut) // 2], read("photo2.jpg")], "cut.img")
PY

# Card K: two deleted photographs and a visible one.
cp photo1.jpg DSC00001.JPG; cp photo2.jpg DSC00002.JPG; cp photo3.jpg DSC00003.JPG
mkfs.fat -F 16 -s 2 -C copies.img 8192 > /dev/null
MTOOLS_SKIP_CHECK=1 mcopy -i copies.img DSC00001.JPG DSC00002.JPG DSC00003.JPG ::/
MTOOLS_SKIP_CHECK=1 mdel -i copies.img ::/DSC00001.JPG ::/DSC00002.JPG

cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "letter": "G", "card": { "kind": "cf", "image": "photos.img", "sectors": 8192 } },
  { "bus": "usb", "letter": "H", "card": { "kind": "cf", "image": "output.img", "sectors": 16384 } },
  { "bus": "usb", "letter": "J", "card": { "kind": "cf", "image": "cut.img", "sectors": 8192 } },
  { "bus": "usb", "letter": "K", "card": { "kind": "cf", "image": "copies.img", "sectors": 16384 } } ] }
JSON
log="$run/data/tarnlok/drive_c/Program Files/Tarnlok/ERRLOG.log"
not_saved="file(s) found on the media could not be saved in"
full="No Free Space available to store recover files in"

# Recovers the card of a drive into a folder (a Windows path) with the name prefix REC; the steps
# given run after Recover is pressed.
recover() {
  local script=$1 letter=$2 folder=$3
  shift 3
  printf '%s\n' "press 1" "device $letter:" "tab Recovery" "press 1038" "text 1115 $folder" "text 1119 REC" \
    "press 1" "$@" "wait" "quit" > "$script.txt"
  tarnlok "$run/data" "$script.txt" "$run/machine.json"
}
told() { grep -qF "message: $1" "$2.txt.out" || { cat "$2.txt.out" >&2; fail "$3"; }; }

# The first write of the run, the first photograph's, fails: it is logged and left empty, and the
# other photographs take their own numbers and come back whole.
out="$run/out-error"
recover error G "$(windows_path "$out")" "writefail 1" "press 1036" "reply OK $not_saved"
[ ! -e "$out/REC00001.JPG" ] || fail "the photograph whose write failed left a file: $(ls -l "$out/REC00001.JPG")"
for i in 2 3 4; do
  cmp -s "photo$i.jpg" "$out/REC0000$i.JPG" || fail "photograph $i did not come back whole as REC0000$i.JPG"
done
cmp -s picture.gif "$out/REC00001.GIF" || fail "the GIF did not come back whole"
grep -aPzq "REC00001\\.JPG\\r\\nError Message :" "$log" || fail "ERRLOG.log does not name the failed photograph"
told "1 $not_saved $(windows_path "$out")\\" error "the failed photograph was not told"

# The output disk fills at the first photograph: the run stops there and says so.
out="$run/out-full"
room=$(($(size photo1.jpg) / 2))
recover full G "$(windows_path "$out")" "freespace $room" "press 1036" "reply OK $full" "wait" "freespace off"
told "$full $(windows_path "$out")\\ -> OK" full "the full disk was not told"
# The disk took nothing of the photograph: no empty file stands under its name, and none follows.
[ -z "$(ls "$out")" ] || fail "the full disk left files: $(ls -l "$out")"

# The output card is pulled as the run begins: the photographs the card holds are not "nothing".
recover pulled G 'H:\OUT' "press 1036" "card remove H:" "reply OK $not_saved"
told "5 $not_saved H:\\OUT\\" pulled "the files not saved were not told with their folder"
! grep -q "Could not find any valid image" pulled.txt.out || fail "a card of photographs was told to hold nothing"

# A photograph cut short is not kept (as its thumbnail or otherwise); the whole one after it is.
out="$run/out-cut"
recover cut J "$(windows_path "$out")" "press 1036"
[ "$(ls "$out")" = REC00001.JPG ] || fail "the cut photograph left a file: $(ls -l "$out")"
cmp -s photo2.jpg "$out/REC00001.JPG" || fail "the whole photograph after the cut one did not come back"
# Card K: the first write of the run, the copy of the first deleted photograph, fails; then the
# disk has room for the first deleted photograph only. No file the copy could not write stays.
out="$run/out-copy-error"
recover copy-error K "$(windows_path "$out")" "press 1038" "check 1120" "press 1" "writefail 1" \
  "press 1036" "reply OK $not_saved"
[ "$(ls "$out")" = _SC00002.JPG ] || fail "the failed copy left a file, or the next one did not come: $(ls -l "$out")"
cmp -s photo2.jpg "$out/_SC00002.JPG" || fail "the deleted photograph after the failed one did not come back whole"
out="$run/out-copy-full"
room=$(($(size photo1.jpg) + $(size photo2.jpg) / 2))
# The run deletes the last run's log first, which would give its bytes back to the free space.
rm -f "$log"
recover copy-full K "$(windows_path "$out")" "freespace $room" "press 1036" "reply OK $full" "wait" "freespace off"
told "$full $(windows_path "$out")\\ -> OK" copy-full "the full disk was not told in the copy"
[ "$(ls "$out")" = _SC00001.JPG ] || fail "the copy the full disk refused left a file: $(ls -l "$out")"
cmp -s photo1.jpg "$out/_SC00001.JPG" || fail "the deleted photograph did not come back whole before the disk was full"
echo "recover_output_failures: all held"
