#!/bin/sh
# Whole-media restore of a 1 GiB CompactFlash card through the program's own run (the Restore
# page writing a backup image made by the program onto a fresh card, headless under
# TARNLOK_SCRIPT) against dd bs=1M conv=notrunc of the same bytes onto a fresh card image.
#   bench/restore_bench.sh [build folder]     (default build/default; BENCH_RUNS runs, best kept)
set -eu
build=$(cd "${1:-build/default}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnlok-restore-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/bench_lib.sh"
mib=1024

make_card $mib
mkdir -p "$work/data"
write_backup_script
stamped_run "$work/backup.txt"
image=$(find "$work/data" -iname card.fmb | head -n 1)

# The card the image is written onto, fresh before every run; the original is kept to compare.
mv "$work/card.img" "$work/original.img"
prepare_run() { rm -f "$work/card.img" && truncate -s $((mib * 1048576)) "$work/card.img"; }
cat > "$work/restore.txt" <<SCRIPT
press 1
device E:
tab Tools
press 1169
text 1058 C:\\card.FMB
press 1067
reply OK WARNING: Restore will delete all the contents
reply OK Successfully restored the media.
wait
close
quit
SCRIPT
program_line=$(best_program_span "$work/restore.txt" "WARNING: Restore will delete all the contents" "Successfully restored the media.")
cmp -s "$work/card.img" "$work/original.img" || { echo "the restored card differs from the original" >&2; exit 1; }
cat "$image" > /dev/null  # dd reads the same bytes from the page cache
dd_line=$(best_of dd if="$image" of="$work/card.img" bs=1M skip=51 iflag=skip_bytes conv=notrunc status=none)
# The same copy in the reader's transfer (63 sectors a command, as the program writes): on a
# fresh, sparse card image most of what the program takes beyond dd bs=1M is the host file
# system's cost of many small first writes.
transfer_line=$(best_of dd if="$image" of="$work/card.img" bs=32256 skip=51 iflag=skip_bytes conv=notrunc status=none)
inform "  dd in the program's transfer (bs=32256)" "$transfer_line"
report "1 GiB whole-media restore" "$program_line" "$dd_line" 2
