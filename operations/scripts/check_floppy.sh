#!/bin/bash
# Judges a floppy image that the program formatted: the disk keeps its size, its boot record
# lays the volume out as mformat does for a disk of that kind (cluster size, root directory,
# FAT size, media byte, tracks), and check_fat_card.sh (fsck.fat and mtools) accepts its volume
# as covering the whole disk.
# Usage: check_floppy.sh <image> <kilobytes: 720, 1200, 1440 or 2880>
set -euo pipefail
image=$1
kilobytes=$2
fail() { echo "check_floppy: $image: $*" >&2; exit 1; }
[ "$(stat -c %s "$image")" = $((kilobytes * 1024)) ] || fail "$(stat -c %s "$image") bytes, not a $kilobytes KB disk"
work=$(mktemp -d "${TMPDIR:-/tmp}/check-floppy-XXXXXX")
trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1
mformat -C -i "$work/standard.img" -f "$kilobytes" :: || fail "mformat cannot make a $kilobytes KB disk"
layout() {
  minfo -i "$1" :: | sed -n '/bootsector information/,$p' |
    grep -E '^(cluster size|max available root directory slots|small size|media descriptor byte|sectors per fat|sectors per track|heads):'
}
written=$(layout "$image") || fail "minfo cannot read the disk"
standard=$(layout "$work/standard.img")
[ "$written" = "$standard" ] || fail "the layout differs from a $kilobytes KB disk's: $(diff <(echo "$standard") <(echo "$written") || true)"
"$(dirname "$0")/check_fat_card.sh" "$image"
