#!/bin/sh
# A whole recovery run with thumbnails shown against PhotoRec (Debian package testdisk) over two
# quick-reformatted cards made by mkfs.fat and mtools, as a camera and a computer leave them: a
# 2 GiB FAT32 card of photographs of 3 to 13 MB (Exif with thumbnails, JFIF, progressive), and a
# 512 MiB FAT32 card where photographs lie among files of every other kind the engine carves
# (films and movies of random data, pictures, sound, documents, archives). Prints each side's time
# (the program's run timed as recovery_run_lib.sh says, PhotoRec's whole process), the ratio
# against its target of 0.8, and how many of the card's files each side brought back byte for byte.
#   bench/recovery_cards_bench.sh [build folder] [runs] [cards]
# (default build/default, 3, "photos mixed": cards names the cards to measure)
set -eu
build=$(cd "${1:-build/default}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnlok-recovery-cards-XXXXXX")
trap 'rm -rf "$work"' EXIT
bench=$(cd "$(dirname "$0")" && pwd)
. "$bench/bench_lib.sh"
. "$bench/recovery_run_lib.sh"
runs="${2:-$runs}"
cards="${3:-photos mixed}"
export MTOOLS_SKIP_CHECK=1

# Photographs: random pictures of several sizes as cameras write them.
make_photographs() {
  mkdir -p "$work/files"
  cd "$work/files"
  convert -size 160x120 xc:orange -quality 70 thumbnail.jpg
  for size in 1600x1200 2400x1800 3200x2400 4000x3000; do
    python3 -c 'import random, sys
w, h = map(int, sys.argv[1].split("x"))
sys.stdout.buffer.write(b"P6 %d %d 255\n" % (w, h) + random.Random(w).randbytes(w * h * 3))' "$size" > noise.ppm
    convert noise.ppm -quality 85 -sampling-factor 2x1 "exif$size.jpg"
    exiftool -q -overwrite_original -JFIF:all= -Make=Kestro '-ThumbnailImage<=thumbnail.jpg' "exif$size.jpg"
    cjpeg -progressive -quality 80 noise.ppm > "progressive$size.jpg"
  done
  rm noise.ppm thumbnail.jpg
  cd "$work"
}

# The other kinds: a movie and a film of random data, pictures, sound, documents, an archive.
make_other_files() {
  cd "$work/files"
  convert -seed 1 -size 1200x900 plasma:fractal -colors 200 picture.gif
  convert -seed 2 -size 1200x900 plasma:fractal -define png:exclude-chunks=date,time picture.png
  convert -seed 3 -size 800x600 plasma:fractal BMP3:picture.bmp
  convert -seed 4 -size 800x600 plasma:fractal -compress none picture.tif
  ROADS="$bench/../tests/roads" python3 - <<'PY'
import os, random, struct, sys
sys.path.insert(0, os.environ["ROADS"])
import other_files
r = random.Random(7)
mdat = 12 << 20
open("clip.mov", "wb").write(struct.pack(">I", 8) + b"wide" + struct.pack(">I", mdat + 8) + b"mdat" + r.randbytes(mdat)
                             + struct.pack(">I", 4000) + b"moov" + r.randbytes(3992))
body = r.randbytes(8 << 20)
open("film.avi", "wb").write(b"RIFF" + struct.pack("<I", len(body) + 8) + b"AVI LIST" + body)
sound = r.randbytes(2 << 20)
open("sound.wav", "wb").write(b"RIFF" + struct.pack("<I", len(sound) + 36) + b"WAVEfmt " +
                              struct.pack("<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) + b"data" +
                              struct.pack("<I", len(sound)) + sound)
frames = b"".join(b"\xff\xfb\x90\x64" + r.randbytes(413) for _ in range(4000))
open("song.mp3", "wb").write(b"ID3\x03\x00\x00\x00\x00\x00\x00" + frames + b"TAG" + b"Song title".ljust(125, b"\0"))
track = bytes(x % 128 for x in r.randbytes(30000))
open("tune.mid", "wb").write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track)
words = [b"card", b"photograph", b"recovery", b"cluster", b"sector", b"camera", b"film", b"picture"]
text = b" ".join(r.choice(words) for _ in range(60000))
open("notes.rtf", "wb").write(b"{\\rtf1\\ansi " + text + b"\\par }}")
open("notes.txt", "wb").write(text)
open("document.pdf", "wb").write(other_files.pdf(r))
PY
  zip -q -X archive.zip notes.txt picture.bmp
  rm notes.txt
  cd "$work"
}

# A card image $1 of $2 MiB, FAT32, filled with copies of the files matching $3 in turn while
# at most $4 MiB are written, then formatted again (quick): every file lies in free space.
make_card() {
  mkfs.fat -F 32 -s 8 -n CARD -C "$work/$1" $(($2 * 1024)) > /dev/null
  written=0
  copy=0
  full=false
  until $full; do
    for file in $3; do
      size=$(stat -c %s "$file")
      if [ $((written + size)) -gt $(($4 * 1048576)) ]; then
        full=true
        break
      fi
      copy=$((copy + 1))
      mcopy -i "$work/$1" "$file" "::$(printf '%05d' $copy)_$(basename "$file")"
      written=$((written + size))
    done
  done
  mkfs.fat -F 32 -s 8 -n CARD "$work/$1" > /dev/null
}

# How many distinct files of $work/files the folder $1 holds byte for byte.
whole_files() {
  ( cd "$work/files" && sha256sum -- * ) | awk '{ print $1 }' | sort -u > "$work/wanted"
  find "$1" -type f -exec sha256sum {} + | awk '{ print $1 }' | sort -u | comm -12 "$work/wanted" - | wc -l
}

# Times both sides over the card image $1 and prints the lines of card $2.
measure_card() {
  describe_card cf "$1" $(($(stat -c %s "$work/$1") / 512))
  shown_ms=$(recovery_best_ms "$work/$1" check)
  shown_whole=$(whole_files "$recovery_found")
  shown_found=$(find "$recovery_found" -type f | wc -l)
  photorec_ms=$(photorec_best_ms "$work/$1")
  photorec_whole=$(whole_files "$work/photorec")
  photorec_found=$(find "$work/photorec" -path '*/out.*' -type f | wc -l)
  wanted=$(wc -l < "$work/wanted")
  echo "$2: program ${shown_ms} ms (${shown_found} files, ${shown_whole} of ${wanted} kinds whole)," \
    "PhotoRec ${photorec_ms} ms (${photorec_found} files, ${photorec_whole} whole)"
  awk -v shown="$shown_ms" -v photorec="$photorec_ms" -v card="$2" 'BEGIN {
    printf "%s: program / PhotoRec %.2f (target at most 0.8)\n", card, shown / photorec }'
  echo "$shown_ms $photorec_ms" >> "$work/ratios"
  rm -rf "$work/data" "$work/photorec" "$work/$1"
}

make_photographs
case " $cards " in *" photos "*)
  make_card photos.img 2048 "$work/files/*.jpg" 1900
  measure_card photos.img "2 GiB card of photographs" ;;
esac
case " $cards " in *" mixed "*)
  make_other_files
  make_card mixed.img 512 "$work/files/*" 470
  measure_card mixed.img "512 MiB card of mixed kinds" ;;
esac
awk '{ if ($1 / $2 > 0.8) missed = 1 } END { print missed ? "targets MISSED" : "targets met"; exit missed }' "$work/ratios"
