# Shared by the recovery benches: a whole recovery run of card E: through the program (the
# Recovery page's Recover, headless under TARNLOK_SCRIPT) and PhotoRec over the same image. A
# bench sets $build and $work, sources bench_lib.sh and this file, and describes its card with
# describe_card. The run is timed from its error log's creation, its first step, to the program's
# end (the page given back, the program closed): start-up, the card's selection and the settings
# before the button are left out.
command -v photorec > /dev/null || apt-get install -y testdisk > /dev/null || {
  echo "photorec is missing: install the Debian package testdisk" >&2
  exit 1
}

# The run's script into C:\Found; $1 is check or uncheck for the thumbnail view.
write_recovery_script() {
  cat > "$work/recover-$1.txt" <<SCRIPT
press 1
device E:
tab Recovery
press 1038
text 1115 C:\\Found
check 1120
$1 1122
press 1
press 1036
wait
quit
SCRIPT
}
write_recovery_script uncheck
write_recovery_script check
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
recovery_log="$work/data/tarnlok/drive_c/Program Files/Tarnlok/ERRLOG.log"
recovery_found="$work/data/tarnlok/drive_c/Found"

# Runs the program once over the image $1 with the script recover-$2.txt; prints the run's
# milliseconds. The files found stay in $recovery_found until the next run.
recovery_run_once() {
  rm -rf "$work/data"
  mkdir -p "$work/data"
  cat "$1" > /dev/null
  ( cd "$work" && TARNLOK_MACHINE="$work/machine.json" TARNLOK_SCRIPT="$work/recover-$2.txt" QT_QPA_PLATFORM=offscreen \
      XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" "$program" > "$work/out" 2>&1 )
  end=$(date +%s.%N)
  start=$(stat -c '%.9W' "$recovery_log")
  case "$start" in 0.* | -*) echo "this file system keeps no creation time" >&2; exit 1 ;; esac
  echo "($end - $start) * 1000" | bc
}

# The best of $runs program runs over the image $1 with the script recover-$2.txt, in ms.
recovery_best_ms() {
  for _ in $(seq "$runs"); do recovery_run_once "$1" "$2"; done | sort -g | head -n 1
}

# PhotoRec starts afresh over the image $photorec_image, from the page cache as the program reads it.
prepare_run() {
  rm -rf "$work/photorec"
  mkdir -p "$work/photorec"
  cat "$photorec_image" > /dev/null
}

# The best of $runs PhotoRec runs carving every kind it knows from the image $1, in ms; the files
# it found stay under $work/photorec.
photorec_best_ms() {
  photorec_image=$1
  best_of env -C "$work/photorec" photorec /log /d "$work/photorec/out" /cmd "$1" \
    partition_none,options,paranoid,fileopt,everything,enable,search | awk '{ print $1 * 1000 }'
}
