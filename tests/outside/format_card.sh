#!/bin/bash
# An outside program formats a card through the format library in a process where nothing set up
# the machine. The machine is described once in the data folder's machine.json, once in a file
# that TARNLOK_MACHINE names: a maker's USB reader at E: with a 16 MB CompactFlash card whose
# image is all zeros. Each time the program must report success and the card must then hold a FAT
# volume that fsck.fat -n accepts and mtools can read.
# Usage: format_card.sh <format_card program> <library>
set -euo pipefail
program=$1
library=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/format-card-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "format_card: $*" >&2; exit 1; }

# Describes the machine in the given folder with a zeroed card, formats it, judges the card.
format_and_judge() {
  local folder=$1
  shift
  local card="$folder/cf.img"
  mkdir -p "$folder"
  head -c $((32768 * 512)) /dev/zero > "$card"
  cat > "$folder/machine.json" <<'JSON'
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "maker": true, "letter": "E", "card": { "kind": "cf", "image": "cf.img", "sectors": 32768 } } ] }
JSON
  env -u TARNLOK_MACHINE XDG_DATA_HOME="$work/home" "$@" QT_QPA_PLATFORM=offscreen timeout 120 \
    "$program" "$library" E 16 || fail "the format did not succeed ($folder)"
  # The volume starts at the first partition when sector 0 is a master boot record.
  local start=0
  if [ "$(dd if="$card" bs=1 skip=54 count=3 status=none | tr -d '\0')" != "FAT" ]; then
    start=$(od -An -t u4 -j 454 -N 4 "$card" | tr -d ' ')
  fi
  dd if="$card" of="$work/volume.img" bs=512 skip="$start" status=none
  fsck.fat -n "$work/volume.img" || fail "fsck.fat refuses the volume the library wrote ($folder)"
  MTOOLS_SKIP_CHECK=1 mdir -i "$work/volume.img" :: > /dev/null || fail "mtools cannot read the volume ($folder)"
}

format_and_judge "$work/home/tarnlok"
format_and_judge "$work/elsewhere" TARNLOK_MACHINE="$work/elsewhere/machine.json"
echo "format_card: the library formatted the card from an outside program; fsck.fat accepts it"
