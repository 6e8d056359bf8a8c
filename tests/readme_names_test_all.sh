#!/bin/sh
# The README says what scripts/test-all does: each script that test-all runs is named in the
# README's "Test it" section, with the time and disk it takes, and the README says where to read
# how to make a card large enough for FAT32.
set -eu
cd "$1"
section=$(sed -n '/^## Test it/,/^## /p' README.md)
status=0
for step in $(grep -o 'scripts/[a-z-]*' scripts/test-all | sort -u); do
  if [ "$step" = scripts/install-deps ]; then continue; fi
  printf '%s' "$section" | grep -q "$step" || { echo "README does not say that test-all runs $step"; status=1; }
done
printf '%s' "$section" | grep -q 'minutes' || { echo "README does not say how long test-all takes"; status=1; }
printf '%s' "$section" | grep -q 'GB of free disk' || { echo "README does not say the disk test-all needs"; status=1; }
printf '%s' "$section" | grep -q 'FAT32' && printf '%s' "$section" | grep -q 'docs/machine.md' ||
  { echo "README does not say where to read how to make a card for FAT32"; status=1; }
exit $status
