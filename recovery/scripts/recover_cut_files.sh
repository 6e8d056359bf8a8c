#!/bin/bash
# End to end through the real program (TARNLOK_SCRIPT) on a card without a boot sector, files at
# chosen sectors: camera files cut short inside the length their headers claim, each followed by
# photographs; a whole Nikon file whose JPEG preview starts a sector; a movie whose index starts
# the sector behind its data; PDFs ending as writers end them, one updated by exiftool. Each file
# is compared byte for byte with its original.
# Usage: recover_cut_files.sh <Tarnlok> <run folder>
set -euo pipefail
program=$1
run=$2
. "$(dirname "$(realpath "$0")")/card_run.sh"

# Photographs: JFIF as ImageMagick writes them; Exif ones without that APP0, tagged by exiftool.
photographs 8
for i in 2 4 6; do
  strip_app0 "photo$i.jpg"
  exiftool -q -overwrite_original -Make=Kestro "photo$i.jpg"
done
convert -seed 9 -size 160x120 "gradient:#a04010-#1040a0" +noise Random -quality 80 preview.jpg

# A small PDF, and the same after exiftool has appended an update with a second "%%EOF".
python3 - <<'PY'
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"]
text = b"BT /F1 12 Tf 20 100 Td (" + b"A page kept on the card. " * 60 + b") Tj ET"
objects.append(b"<< /Length %d >>\nstream\n" % len(text) + text + b"\nendstream")
pdf = bytearray(b"%PDF-1.4\n")
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(pdf))
    pdf += b"%d 0 obj\n" % number + body + b"\nendobj\n"
xref = len(pdf)
pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for offset in offsets:
    pdf += b"%010d 00000 n \n" % offset
pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open("doc.pdf", "wb").write(pdf)
open("crlf.pdf", "wb").write(pdf.replace(b"\n", b"\r\n"))
PY
exiftool -q -Title="Card notes" -o updated.pdf doc.pdf
[ "$(grep -ac '%%EOF' updated.pdf)" = 2 ] || fail "exiftool did not append an update"

python3 - <<'PY'
import struct
from card_bytes import Card, filler, read

# A Fuji file claiming 1 MiB: its header's directory places the Exif preview at 148.
preview = read("photo2.jpg")
raf = bytearray(b"FUJIFILMCCD-RAW 0201FF383501" + filler(148 - 28, 1))
struct.pack_into(">II", raf, 84, 148, len(preview))
struct.pack_into(">II", raf, 140, (1 << 20) - 4096, 4096)
raf += preview
# A Minolta file of a 2000 x 3000 16-bit sensor: 12 MB.
mrw = b"\0MRM" + struct.pack(">IIIHHHHB", 1600 - 8, 0, 16, 2000, 3000, 1900, 2900, 16)
# A Nikon file: IFD0 with a thumbnail strip and two sub-images, the JPEG preview at 1536, the
# raw data behind it.
def ifd(entries):
    return struct.pack("<H", len(entries)) + b"".join(struct.pack("<HHII", *e) for e in entries) + b"\0\0\0\0"
def nikon(preview_jpeg, raw_bytes):
    raw_at = 1536 + len(preview_jpeg)
    nef = bytearray(1536)
    nef[0:8] = b"II*\0" + struct.pack("<I", 8)
    head = ifd([(259, 3, 1, 1), (271, 2, 18, 100), (273, 4, 1, 240), (279, 4, 1, 200), (330, 4, 2, 120)])
    nef[8:8 + len(head)] = head
    nef[100:118] = b"NIKON CORPORATION\0"
    nef[120:128] = struct.pack("<II", 130, 180)
    sub0 = ifd([(259, 3, 1, 6), (513, 4, 1, 1536), (514, 4, 1, len(preview_jpeg))])
    sub1 = ifd([(259, 3, 1, 1), (273, 4, 1, raw_at), (279, 4, 1, raw_bytes)])
    nef[130:130 + len(sub0)] = sub0
    nef[180:180 + len(sub1)] = sub1
    nef[240:1536] = filler(1296, 2)
    return bytes(nef) + preview_jpeg + filler(raw_bytes, 3)
nef = nikon(read("preview.jpg"), 60000)
open("whole.nef", "wb").write(nef)
# A movie whose data fills four sectors, its index on the fifth.
mov = struct.pack(">I", 2048) + b"mdat" + filler(2040, 4) + struct.pack(">I", 144) + b"moov" + filler(136, 5)
open("clip.mov", "wb").write(mov)

card = Card(1024)
put = card.put
put(100, raf[:20 * 512]); put(120, read("photo1.jpg")); put(140, read("photo2.jpg"))
put(200, (mrw + filler(10 * 512, 6))[:10 * 512]); put(210, read("photo3.jpg")); put(230, read("photo4.jpg"))
put(300, nikon(read("preview.jpg"), 200000)[:40 * 512]); put(340, read("photo5.jpg")); put(360, read("photo6.jpg"))
put(400, nef); put(600, read("photo7.jpg"))
put(700, mov)
put(720, read("updated.pdf")); put(760, read("doc.pdf")); put(800, read("crlf.pdf")); put(840, read("photo8.jpg"))
card.save("cut.img")
PY

cat > machine.json <<JSON
{ "version": 1, "windows": "xp", "readers": [
  { "bus": "usb", "letter": "G", "card": { "kind": "cf", "image": "cut.img", "sectors": 1024 } } ] }
JSON
out="$run/out"
printf '%s\n' "press 1" "device G:" "tab Recovery" "$(recover_steps "$out")" "quit" > recover.txt
tarnlok "$run/data" recover.txt "$run/machine.json"

for original in photo1.jpg photo2.jpg photo3.jpg photo4.jpg photo5.jpg photo6.jpg photo7.jpg photo8.jpg \
  whole.nef clip.mov updated.pdf doc.pdf crlf.pdf; do
  has_copy "$original" "$out" || fail "$original was not recovered whole: $(ls -l "$out")"
done
echo "recover_cut_files: all held"
