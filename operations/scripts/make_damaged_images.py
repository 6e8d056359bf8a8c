#!/usr/bin/env python3
"""Makes, in the given folder, a FAT12 floppy (floppy.img, and floppy-before.img, a copy of it)
and used-space backup images of it written by the image format's rules: sound.FMB, and three
damaged ones a restore must refuse: kind.FMB, whose header calls the volume FAT16; self.FMB,
whose first cluster record chains into its own cluster; zeros.FMB, with a record of zeros in
front of the records; huge.FMB, whose header tells a card of 2^31 MB, one sector larger than
the disk.
"""
import os
import shutil
import struct
import subprocess
import sys

SECTOR = 512


def used_space_body(card):
    boot = card[:SECTOR]
    per_cluster, reserved, fats, roots, fat_size = (
        boot[13], *struct.unpack("<H", boot[14:16]), boot[16], *struct.unpack("<H", boot[17:19]),
        *struct.unpack("<H", boot[22:24]))
    total = struct.unpack("<H", boot[19:21])[0]
    # The image stores one root sector more when the entries do not fill whole sectors, as
    # the format counts them; clusters begin after the root's whole sectors.
    stored_root = roots * 32 // SECTOR + (1 if roots % SECTOR else 0)
    root_sectors = (roots * 32 + SECTOR - 1) // SECTOR
    fat_start = reserved * SECTOR
    fat = card[fat_start:fat_start + fat_size * SECTOR]
    data_start = reserved + fats * fat_size + root_sectors
    last = (total - data_start) // per_cluster + 1
    root_start = (reserved + fats * fat_size) * SECTOR
    body = bytearray(boot + bytes(SECTOR) + card[SECTOR:reserved * SECTOR] + fat)
    body += card[root_start:root_start + stored_root * SECTOR]
    records_at = len(body)
    used = 0
    for cluster in range(2, last + 1):
        at = cluster * 3 // 2
        pair = struct.unpack("<H", fat[at:at + 2])[0]
        value = pair >> 4 if cluster % 2 else pair & 0xFFF
        if value:
            first = (data_start + (cluster - 2) * per_cluster) * SECTOR
            body += struct.pack("<II", at, value) + card[first:first + per_cluster * SECTOR]
            used += 1
    return body, records_at, used * per_cluster, total


def header(total, used, file_system=1, megabytes=1):
    return struct.pack("<I16sBIIIBIBBBII2x", 51, b"QUARNWELL", 0, megabytes, 1, total, 1, SECTOR, 1, file_system, 0,
                       0, used)


if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    floppy = os.path.join(folder, "floppy.img")
    here = os.path.dirname(os.path.abspath(__file__))
    subprocess.run([os.path.join(here, "..", "..", "device", "scripts", "make_floppy.sh"), floppy], check=True)
    shutil.copyfile(floppy, os.path.join(folder, "floppy-before.img"))
    with open(floppy, "rb") as file:
        body, records_at, used, total = used_space_body(file.read())
    # The first record is cluster 2's, whose entry lies at byte 3 of the FAT.
    assert struct.unpack("<I", body[records_at:records_at + 4])[0] == 3
    images = {
        "sound": header(total, used) + body,
        "kind": header(total, used, 2) + body,
        "self": header(total, used) + body[:records_at + 4] + struct.pack("<I", 2) + body[records_at + 8:],
        "zeros": header(total, used) + body[:records_at] + bytes(8) + body[records_at:],
        "huge": header(total + 1, used, megabytes=0x80000000) + body,
    }
    for name, image in images.items():
        with open(os.path.join(folder, f"{name}.FMB"), "wb") as file:
            file.write(image)
