#!/usr/bin/env python3
"""Makes the cards of the untaken_used_space run in the given folder: FAT volumes whose used
space a restore cannot lay out again, each holding a few files.

s1024-cf.img   8 MB CompactFlash: a FAT16 superfloppy of 1024-byte logical sectors.
s2048-cf.img   16 MB CompactFlash: a partition from sector 64 holding a FAT16 volume of
               2048-byte logical sectors.
total-cf.img   8 MB CompactFlash: a FAT16 superfloppy whose boot sector counts 0xFFFFFFFF sectors.
bps0-cf.img    the same volume with 0 bytes per sector in its boot sector,
bps4096-cf.img and with 4096.
long-cf.img    8 MB CompactFlash holding a FAT16 volume made 63 sectors longer than the card.
"""
import os
import struct
import subprocess
import sys

SECTOR = 512
CARD = 16384


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))


def put_files(image, offset=0):
    target = f"{image}@@{offset * SECTOR}"
    run("mmd", "-i", target, "::DCIM")
    for number, size in enumerate((70000, 513, 9000, 1)):
        path = f"{image}.FILE{number}.BIN"
        with open(path, "wb") as file:
            file.write(bytes((i * 7 + number * 13 + i // 511) & 0xFF for i in range(size)))
        run("mcopy", "-i", target, path, "::DCIM/" if number % 2 else "::")
        os.remove(path)


def superfloppy(image, sectors, *options):
    if os.path.exists(image):
        os.remove(image)
    run("mkfs.fat", "-C", "-F", "16", "-s", "1", "-i", "1234ABCD", *options, image, str(sectors * SECTOR // 1024))
    put_files(image)


def patch(image, offset, fmt, value):
    with open(image, "r+b") as file:
        file.seek(offset)
        file.write(struct.pack(fmt, value))


def partitioned_2048(folder):
    volume = os.path.join(folder, "s2048-volume.img")
    superfloppy(volume, 2 * CARD - 64, "-S", "2048")
    mbr = bytearray(SECTOR)
    mbr[0x1BE + 4] = 0x06
    mbr[0x1BE + 8:0x1BE + 16] = struct.pack("<II", 64, 2 * CARD - 64)
    mbr[510:512] = b"\x55\xaa"
    with open(os.path.join(folder, "s2048-cf.img"), "wb") as card, open(volume, "rb") as source:
        card.write(mbr + bytes(63 * SECTOR) + source.read())
    os.remove(volume)


def damaged(folder):
    for name, offset, fmt, value in (("total", 32, "<I", 0xFFFFFFFF), ("bps0", 11, "<H", 0),
                                     ("bps4096", 11, "<H", 4096)):
        image = os.path.join(folder, f"{name}-cf.img")
        superfloppy(image, CARD)
        if name == "total":
            patch(image, 19, "<H", 0)
        patch(image, offset, fmt, value)
    image = os.path.join(folder, "long-cf.img")
    superfloppy(image, CARD + 64)
    with open(image, "r+b") as file:
        assert struct.unpack("<H", file.read(21)[19:21])[0] == CARD + 64
        file.seek(19)
        file.write(struct.pack("<H", CARD + 63))
        file.truncate(CARD * SECTOR)


if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    superfloppy(os.path.join(folder, "s1024-cf.img"), CARD, "-S", "1024")
    partitioned_2048(folder)
    damaged(folder)
