#!/bin/bash
# Makes a FAT12 floppy image (1.44 MB unless a size in kilobytes is given) holding a folder, two
# files and the deleted DRAFT.TXT, whose directory entry recovery can still name: written last,
# it is the first free entry of the root, the one a new file would take (mkfs.fat and mtools).
# Usage: make_floppy.sh <image> [kilobytes]
set -euo pipefail
image=$1
kilobytes=${2:-1440}
rm -f "$image"
mkfs.fat -C -F 12 -n NT4DISK "$image" "$kilobytes" > /dev/null
export MTOOLS_SKIP_CHECK=1
work=$(mktemp -d "${TMPDIR:-/tmp}/make-floppy-XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'Notes kept on the floppy.\r\n' > "$work/NOTES.TXT"
printf 'A draft deleted later.\r\n' > "$work/DRAFT.TXT"
head -c 40000 /dev/urandom > "$work/DATA.BIN"
mmd -i "$image" ::DOCS
mcopy -i "$image" "$work/NOTES.TXT" ::DOCS/NOTES.TXT
mcopy -i "$image" "$work/DATA.BIN" ::DATA.BIN
mcopy -i "$image" "$work/DRAFT.TXT" ::DRAFT.TXT
mdel -i "$image" ::DRAFT.TXT
