#!/bin/bash
# Judges a disk a refused run left alone: still the empty FAT volume it was made with, accepted
# by fsck.fat -n, on which mtools finds no file at all.
# Usage: check_disk_empty.sh <image>
set -euo pipefail
image=$1
fail() { echo "check_disk_empty: $image: $*" >&2; exit 1; }
[ -f "$image" ] || fail "no such image"
export MTOOLS_SKIP_CHECK=1
fsck.fat -n "$image" >/dev/null 2>&1 || fail "fsck.fat refuses the volume"
listing=$(mdir -a -i "$image" :: 2>&1) || fail "mtools cannot list it: $listing"
grep -q "No files" <<<"$listing" || fail "it holds files: $listing"
echo "check_disk_empty: $image holds an empty volume"
