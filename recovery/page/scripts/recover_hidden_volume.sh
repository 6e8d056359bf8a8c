#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT): "Recover All files" over CompactFlash
# cards made by mkfs.fat and mtools whose boot sector describes a volume the drive letter does not
# show (total sectors 0, bytes per sector 0, a volume longer than the card) brings back every
# photograph, those the card still lists and the deleted one, byte for byte and once; on the same
# card undamaged the listed ones come back under their names through the drive letter, once too.
# Usage: recover_hidden_volume.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/../../scripts/card_run.sh"

photographs 4 320x240
sectors=65536
start=64

# The card image $1 from a FAT16 volume of $2 sectors: photo1 to photo4 in DCIM, photo4 deleted.
card() {
  local image=$1 volumeSectors=$2
  rm -f volume.img
  mkfs.fat -F 16 -s 4 -n CARD -C volume.img $((volumeSectors / 2)) > /dev/null
  mmd -i volume.img ::/DCIM
  mcopy -i volume.img photo1.jpg photo2.jpg photo3.jpg photo4.jpg ::/DCIM/
  mdel -i volume.img ::/DCIM/photo4.jpg
  partitioned volume.img "$start" "$image"
  truncate -s $((sectors * 512)) "$image"
}

# Writes the bytes given as hexadecimal pairs $3 at byte $2 of the volume's boot sector in $1.
damage() {
  xxd -r -p <<< "$3" | dd of="$1" bs=1 seek=$((start * 512 + $2)) conv=notrunc status=none
}

card total0.img $((sectors - start))
damage total0.img 19 0000
damage total0.img 32 00000000
card bps0.img $((sectors - start))
damage bps0.img 11 0000
card longer.img $((sectors - start + 64))
card sound.img $((sectors - start))

reader() { echo "{ \"bus\": \"usb\", \"maker\": true, \"firmware\": \"newer\", \"letter\": \"$1\",
  \"card\": { \"kind\": \"cf\", \"image\": \"$2\", \"sectors\": $sectors } }"; }
cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [ $(reader E total0.img), $(reader G bps0.img),
  $(reader H longer.img), $(reader I sound.img) ] }
JSON

cat > recover.txt <<SCRIPT
press 1
tab Recovery
$(for letter in E G H I; do echo "device $letter:"; recover_steps "$run/out-$letter"; done)
quit
SCRIPT
tarnlok "$run/data" recover.txt "$run/machine.json"

# How many files of the folder, its subfolders included, hold exactly the original's bytes.
copies() {
  local original=$1 folder=$2 count=0 file
  while IFS= read -r -d '' file; do
    cmp -s "$original" "$file" && count=$((count + 1))
  done < <(find "$folder" -type f -print0)
  echo "$count"
}

for letter in E G H I; do
  for photo in photo1.jpg photo2.jpg photo3.jpg photo4.jpg; do
    found=$(copies "$photo" "$run/out-$letter")
    [ "$found" -eq 1 ] || fail "$photo came back $found times from card $letter:"
  done
done
for photo in photo1.jpg photo2.jpg photo3.jpg; do
  cmp -s "$photo" "$run/out-I/DCIM/$photo" || fail "$photo the sound card lists was not copied under its name"
done
echo "recover_hidden_volume: all held"
