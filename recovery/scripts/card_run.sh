# Shared by the recovery's scripted runs; sourced after setting program (the Tarnlok binary) and
# run (the run folder, made anew). Makes the run folder the current folder and gives fail,
# windows_path, photographs, strip_app0, partitioned, recover_steps, recover_e_then_g, tarnlok and
# has_copy;
# Python run here imports card_bytes (filler bytes, cards with files at chosen sectors) and the
# flash card tools of operations/scripts (raw SmartMedia and Memory Stick volumes).
name=$(basename "$0" .sh)
program=$(realpath "$program")
card_scripts=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
export PYTHONPATH="$card_scripts:$card_scripts/../../operations/scripts${PYTHONPATH:+:$PYTHONPATH}"
rm -rf "$run"
mkdir -p "$run/runtime"
chmod 700 "$run/runtime"
cd "$run"
# A run that brought files back starts the viewer through the program folder's link inside the
# run folder, in a session of its own; on a loaded machine it may still be starting (making its
# runtime folder there) when the script ends. The folder goes once no such viewer runs.
viewers_ended() {
  local tries
  for ((tries = 0; tries < 200; ++tries)); do
    pgrep -f -- "$run/" > /dev/null || return 0
    sleep 0.05
  done
}
# Card images make a run hundreds of megabytes: they go when it ends (TARNLOK_KEEP_RUNS=1 keeps them).
[ -n "${TARNLOK_KEEP_RUNS:-}" ] || trap 'cd / && viewers_ended; rm -rf "$run"' EXIT
fail() { echo "$name: $*" >&2; exit 1; }
# The program's name of a host path: drive Z: is the host's root.
windows_path() { echo "Z:${1//\//\\}"; }

# Photographs photo1.jpg to photo<count>.jpg of the size given (96x64 unless said), noisy
# gradients each of its own, JFIF as ImageMagick writes them.
photographs() {
  local count=$1 size=${2:-96x64} i
  for ((i = 1; i <= count; ++i)); do
    convert -seed "$i" -size "$size" "gradient:#$((i))0a0c0-#30$((i))060" +noise Random -quality 85 "photo$i.jpg"
  done
}

# The JPEG $1 without its first APP segment (ImageMagick's JFIF one) as $2, or in its place: a
# bare start of image.
strip_app0() {
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); n = int.from_bytes(d[4:6], "big")
open(sys.argv[2], "wb").write(d[:2] + d[4 + n:])' "$1" "${2:-$1}"
}

# The card image $3: a master boot record whose one FAT16 partition, from sector $2, is the volume
# image $1, the sectors between them zeros.
partitioned() {
  python3 - "$@" <<'PY'
import os, struct, sys
volume, start, card = sys.argv[1], int(sys.argv[2]), sys.argv[3]
mbr = bytearray(512)
mbr[446:462] = struct.pack("<B3sB3sII", 0, b"\0\0\0", 0x06, b"\0\0\0", start, os.path.getsize(volume) // 512)
mbr[510:512] = b"\x55\xaa"
with open(volume, "rb") as source, open(card, "wb") as out:
    out.write(mbr + bytes((start - 1) * 512) + source.read())
PY
}

# The steps that recover the selected card into a host folder: the settings dialog (1038) with
# that output folder (1115) and, when given, that name prefix (1119), its OK, then Recover (1036)
# until the run ends.
recover_steps() {
  local folder=$1 prefix=${2:-}
  printf '%s\n' "press 1038" "text 1115 $(windows_path "$folder")"
  [ -z "$prefix" ] || echo "text 1119 $prefix"
  printf '%s\n' "press 1" "press 1036" "wait"
}

# A whole script: card E: recovered into $1 (with the name prefix $2 unless empty), then card G:
# into $3.
recover_e_then_g() {
  printf '%s\n' "press 1" "device E:" "tab Recovery"
  recover_steps "$1" "$2"
  echo "device G:"
  recover_steps "$3"
  echo "quit"
}

# Runs the program on a script with a data folder and an optional machine description.
tarnlok() {
  local data=$1 script=$2 machine=${3:-} status=0
  mkdir -p "$data"
  local machineSetting=(--unset=TARNLOK_MACHINE)
  [ -n "$machine" ] && machineSetting=("TARNLOK_MACHINE=$machine")
  env "${machineSetting[@]}" XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$run/runtime" QT_QPA_PLATFORM=offscreen \
    TARNLOK_SCRIPT="$script" "$program" > "$script.out" 2> "$script.err" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$script.out" "$script.err" >&2
    fail "the program failed on $script (exit $status)"
  fi
  if grep -q "script: line" "$script.err"; then cat "$script.err" >&2; fail "a step of $script failed"; fi
}

# True when some file of the folder holds exactly the original's bytes.
has_copy() {
  local original=$1 folder=$2
  for file in "$folder"/*; do
    [ -f "$file" ] && cmp -s "$original" "$file" && return 0
  done
  return 1
}
