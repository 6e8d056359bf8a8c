#!/usr/bin/env python3
"""Writes the logical sectors that a reader shows of a raw flash card image, for fsck.fat and
mtools to judge (check_fat_card.sh).

Usage: flash_volume.py ms|sm <card image> <pages per block> <logical image>

The image layout is docs/reader-protocol.md's (512-byte pages only). Each logical block is read
from the good block that carries its number (SmartMedia: within its zone of 1024 blocks and 1000
logical ones); a bad, boot or information block carries none, and a logical block that no block
carries reads as 0xFF. Two good blocks carrying one number are refused: a reader would show
whichever it finds first. The logical image ends with the partition that the master boot record
names.
"""
import struct
import sys

PAGE = 512
SPARE = 16
STICK_EXTRA = 4
UNUSED = 0xFFFF


def fail(why):
    sys.exit(f"flash_volume: {why}")


def stick_blocks(image, pages):
    size = STICK_EXTRA + pages * PAGE
    for at in range(0, len(image), size):
        extra = image[at:at + STICK_EXTRA]
        logical = struct.unpack(">H", extra[2:4])[0]
        good = extra[0] & 0x80 and extra[1] & 0x04
        yield (logical if good and logical != UNUSED else None), image[at + STICK_EXTRA:at + size]


def smartmedia_blocks(image, pages):
    record = PAGE + SPARE
    for number, at in enumerate(range(0, len(image), pages * record)):
        first = image[at + PAGE:at + record]
        address = struct.unpack(">H", first[6:8])[0]
        valid = address & 0x1000 and bin(address).count("1") % 2 == 0
        carries = first[5] == 0xFF and address not in (0, UNUSED) and valid and (address >> 1 & 0x3FF) < 1000
        logical = number // 1024 * 1000 + (address >> 1 & 0x3FF) if carries else None
        yield logical, b"".join(image[at + p * record:at + p * record + PAGE] for p in range(pages))


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("ms", "sm"):
        fail("usage: flash_volume.py ms|sm <card image> <pages per block> <logical image>")
    kind, source, pages, target = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    with open(source, "rb") as file:
        image = file.read()
    shown, carriers = {}, {}
    for number, (logical, data) in enumerate((stick_blocks if kind == "ms" else smartmedia_blocks)(image, pages)):
        if logical is None:
            continue
        if logical in carriers:
            fail(f"{source}: blocks {carriers[logical]} and {number} both carry logical block {logical}")
        carriers[logical] = number
        shown[logical] = data
    if 0 not in shown:
        fail(f"{source}: no block carries logical block 0")
    mbr = shown[0][:PAGE]
    if mbr[510:512] != b"\x55\xaa":
        fail(f"{source}: logical sector 0 is no master boot record")
    start, count = struct.unpack_from("<II", mbr, 454)
    blocks = -(-(start + count) // pages)
    volume = b"".join(shown.get(n, b"\xff" * (pages * PAGE)) for n in range(blocks))
    with open(target, "wb") as out:
        out.write(volume[:(start + count) * PAGE])


main()
