# Shared by the shell benches: the program run headless on a described machine and dd, each timed
# (wall clock, CPU time) and run $BENCH_RUNS times (default 3), the best wall time kept. A bench
# sets $build (the build folder) and $work (a scratch folder), sources this file, and defines
# prepare_run, which lays out $work afresh before every timed run of either side.
#
# The program is timed between two lines it writes on standard output (the message boxes of its
# run, docs/scripting.md): the one answered just before the operation starts and the one answered
# when it has ended, so its start-up and close are left out of the run itself, whatever the load.

program="$build/bin/Tarnlok"
runs=${BENCH_RUNS:-3}

# Prints "wall user system peak-KiB" of the command "$@", its output kept in $work/out.
timed() {
  start=$(date +%s.%N)
  /usr/bin/time -f "%U %S %M" -o "$work/cpu" "$@" > "$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc) $(cat "$work/cpu")"
}

# Writes back what the runs before left dirty, so that no run pays for another's writeback.
settle() { sync; }

# True where a virtio balloon hands the memory this machine frees back to its host (free page
# reporting, feature bit 5): the first touch of such memory then waits for the host.
host_takes_freed_memory() {
  for features in /sys/bus/virtio/drivers/virtio_balloon/virtio*/features; do
    test -r "$features" && test "$(cut -c6 "$features")" = 1 && return 0
  done
  return 1
}

if host_takes_freed_memory; then
  echo "note: this machine hands freed memory back to its host; a run that touches memory freed" \
    "seconds before waits for the host, so single runs of either side can take several times their best"
fi

# The best of $runs runs of the command "$@", each after prepare_run.
best_of() {
  for _ in $(seq "$runs"); do
    prepare_run
    settle
    timed "$@"
  done | sort -n | head -n 1
}

# Copies standard input to standard output, each line after the wall clock and the CPU seconds
# (user and system) that the program whose id is in $work/pid had used when the line came; once
# it has ended, those that /usr/bin/time wrote into $work/cpu.
stamp() {
  while IFS= read -r line; do
    cpu=$(awk -v tick="$(getconf CLK_TCK)" '{ print ($14 + $15) / tick }' "/proc/$(cat "$work/pid")/stat" 2> /dev/null ||
      awk '{ print $1 + $2 }' "$work/cpu")
    printf '%s %s %s\n' "$(date +%s.%N)" "$cpu" "$line"
  done
}

# Runs the program once on $work/machine.json with the script $1, from $work, its output lines
# stamped into $work/out and a last line "exit <status>"; "user system peak-KiB" in $work/cpu.
stamped_run() {
  rm -f "$work/pid" "$work/cpu"
  {
    /usr/bin/time -f "%U %S %M" -o "$work/cpu" sh -c 'echo $$ > "$0" && exec "$@"' "$work/pid" \
      env -C "$work" TARNLOK_MACHINE="$work/machine.json" TARNLOK_SCRIPT="$1" QT_QPA_PLATFORM=offscreen \
      XDG_DATA_HOME="$work/data" stdbuf -oL "$program" 2>&1
    echo "exit $?"
  } | stamp > "$work/out"
  grep -q ' exit 0$' "$work/out" || { cat "$work/out" >&2; exit 1; }
}

# Prints "wall cpu peak-KiB" of one program run with the script $1, from the first line holding
# the text $2 to the last holding $3 ("exit 0" for the program's end).
program_span() {
  stamped_run "$1"
  first=$(grep -F -m 1 -- "$2" "$work/out" | cut -d' ' -f1,2)
  last=$(grep -F -- "$3" "$work/out" | tail -n 1 | cut -d' ' -f1,2)
  test -n "$first" || { echo "the run wrote no line with: $2" >&2; exit 1; }
  test -n "$last" || { echo "the run wrote no line with: $3" >&2; exit 1; }
  echo "$first $last $(cut -d' ' -f3 "$work/cpu")" | awk '{ printf "%.6f %.2f %s\n", $3 - $1, $4 - $2, $5 }'
}

# The best of $runs program runs with the script $1 timed from the line with $2 to that with $3.
best_program_span() {
  for _ in $(seq "$runs"); do
    prepare_run
    settle
    program_span "$@"
  done | sort -n | head -n 1
}

# Prints the bench's line and fails when the ratio misses its target: $1 what was measured, $2
# the program's "wall cpu peak-KiB" (best_program_span), $3 the other side's "wall user system
# peak-KiB" (best_of), $4 the target ratio, $5 the other side's name (dd unless given), $6 the
# program's wall seconds that meet the target whatever the ratio (none unless given).
report() {
  echo "$2 $3" | awk -v name="$1" -v target="$4" -v other="${5:-dd}" -v enough="${6:-}" '{
    ratio = $1 / $4
    met = $1 > 0 && (ratio <= target || (enough != "" && $1 <= enough))
    printf "%s: program %.3f s wall, %.2f s CPU (its run alone); %s %.3f s wall, %.2f s CPU; ratio %.2f (target <= %s%s): %s\n",
           name, $1, $2, other, $4, $5 + $6, ratio, target, enough == "" ? "" : ", or " enough " s of the program",
           met ? "met" : "MISSED"
    exit !met }'
}

# Prints a side measured for comparison only, without a target: $1 what it is, $2 its "wall user
# system peak-KiB" (best_of).
inform() {
  echo "$2" | awk -v name="$1" '{ printf "%s: %.3f s wall, %.2f s CPU\n", name, $1, $2 + $3 }'
}

# A card image of $1 MiB of random bytes at $work/card.img, read once so that both sides read it
# from the page cache, and a machine with that CompactFlash card in drive E:.
make_card() {
  head -c $(($1 * 1048576)) /dev/urandom > "$work/card.img"
  cat "$work/card.img" > /dev/null
  describe_card cf card.img $(($1 * 2048))
}

# The machine: one maker's USB reader at E: with a card of kind $1, image $2, $3 sectors.
describe_card() {
  cat > "$work/machine.json" <<JSON
{ "version": 1, "windows": "xp", "readers": [ { "bus": "usb", "maker": true, "letter": "E",
  "card": { "kind": "$1", "image": "$2", "sectors": $3 } } ] }
JSON
}

# The script of a whole-card backup of drive E: into C:\card.FMB, at $work/backup.txt.
write_backup_script() {
  cat > "$work/backup.txt" <<SCRIPT
press 1
device E:
tab Tools
press 1171
text 1039 C:\\card.FMB
check 1097
press 1052
reply OK Please close all the application(s)
reply OK Successfully completed the backup.
wait
close
quit
SCRIPT
}
