#!/bin/sh
# A whole recovery run of a 512 MiB CompactFlash card mostly of camera photographs of a few MB,
# other kinds of files among them, through the program (the Recovery page's Recover, headless under TARNLOK_SCRIPT)
# against the engine's own raw scan of the same image (recovery_scan_bench, which builds the
# image) and against PhotoRec (Debian package testdisk, installed here when missing) carving
# every kind it knows from the same image (the run timed as recovery_run_lib.sh says). Each figure
# is the best of a few runs: one run of a second on a shared machine is mostly the machine's load.
#   bench/recovery_bench.sh [build folder] [runs]     (default build/default, 3)
set -eu
build=$(cd "${1:-build/default}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnlok-recovery-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/bench_lib.sh"
. "$(dirname "$0")/recovery_run_lib.sh"
runs="${2:-$runs}"

scan_ms=$("$build/bench/recovery_scan_bench" --benchmark_format=csv --benchmark_repetitions="$runs" 2> /dev/null |
  grep '^"RawScanOfMixedImage' | grep -v '_mean\|_median\|_stddev\|_cv' | cut -d, -f3 | sort -g | head -n 1)
test -n "$scan_ms" || { echo "the raw-scan benchmark failed: run $build/bench/recovery_scan_bench" >&2; exit 1; }
image="${TMPDIR:-/tmp}/tarnlok-recovery-bench/card.img"
test -f "$image" || { echo "the raw-scan benchmark left no image" >&2; exit 1; }
sectors=$(($(stat -c %s "$image") / 512))

# Recovery only reads the card: the image itself serves when it can be linked.
ln "$image" "$work/cf.img" 2> /dev/null || cp "$image" "$work/cf.img"
describe_card cf cf.img $sectors
program_ms=$(recovery_best_ms "$work/cf.img" uncheck)
found=$(find "$recovery_found" -type f | wc -l)
# As a person runs it: the thumbnails of the recovered pictures shown.
shown_ms=$(recovery_best_ms "$work/cf.img" check)
shown_found=$(find "$recovery_found" -type f | wc -l)
photorec_ms=$(photorec_best_ms "$work/cf.img")
photorec_found=$(find "$work/photorec" -path '*/out.*' -type f | wc -l)
echo "engine raw scan:      ${scan_ms} ms"
echo "whole recovery run:   ${program_ms} ms, ${found} files (no thumbnails)"
echo "with thumbnails:      ${shown_ms} ms, ${shown_found} files"
echo "PhotoRec:             ${photorec_ms} ms, ${photorec_found} files"
awk -v run="$program_ms" -v scan="$scan_ms" -v shown="$shown_ms" -v photorec="$photorec_ms" 'BEGIN {
  printf "run / raw scan:       %.2f (target at most 1.3)\n", run / scan
  printf "thumbnails / PhotoRec: %.2f (target at most 0.8)\n", shown / photorec
  met = run / scan <= 1.3 && shown / photorec <= 0.8
  print met ? "targets met" : "targets MISSED"
  exit !met }'
