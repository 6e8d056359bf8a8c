#!/usr/bin/env python3
"""Makes, in the given folder, a FAT12 floppy (floppy.img, and floppy-before.img, a copy of it)
and used-space backup images of it written by the image format's rules: sound.FMB, and three
damaged ones a restore must refuse: kind.FMB, whose header calls the volume FAT16; self.FMB,
whose first cluster record chains into its own cluster; zeros.FMB, with a record of zeros in
front of the records; huge.FMB, whose header tells a card of 2^31 MB, one sector larger than
the disk.

Also a 16 MB CompactFlash card (cf.img, and cf-before.img) whose FAT16 volume of 2048-byte
clusters has a label and holds PHOTO.JPG of 23,456 bytes and a folder DCIM with a file of a long
name, an empty file and the entry of a deleted photograph, with cf-sound.FMB, its used-space
image, and seven damaged ones whose volume fsck.fat would refuse: cf-dropped.FMB, without the
record of the photograph's second cluster; cf-first.FMB and cf-folder.FMB, without the record of
the photograph's first cluster and of the folder's, which no chain leads to; cf-past.FMB and
cf-reserved.FMB, whose first cluster of the photograph leads to 0x7FFF, past the last cluster,
and to the reserved 0xFFF0; cf-smallfat.FMB, whose boot sector gives a FAT half the size its
clusters need; cf-media.FMB, whose media byte is 0x12.
"""
import os
import shutil
import struct
import subprocess
import sys

SECTOR = 512


def used_space_body(card, fat_bits=12):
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
    # FAT16 stores no FAT: the restore rebuilds it from the records.
    body = bytearray(boot + bytes(SECTOR) + card[SECTOR:reserved * SECTOR] + (fat if fat_bits == 12 else b""))
    body += card[root_start:root_start + stored_root * SECTOR]
    records_at = len(body)
    used = 0
    for cluster in range(2, last + 1):
        at = cluster * 3 // 2 if fat_bits == 12 else cluster * 2
        pair = struct.unpack("<H", fat[at:at + 2])[0]
        value = (pair >> 4 if cluster % 2 else pair & 0xFFF) if fat_bits == 12 else pair
        if value:
            first = (data_start + (cluster - 2) * per_cluster) * SECTOR
            body += struct.pack("<II", at, value) + card[first:first + per_cluster * SECTOR]
            used += 1
    return body, records_at, used * per_cluster, total


def header(total, used, file_system=1, megabytes=1):
    return struct.pack("<I16sBIIIBIBBBII2x", 51, b"QUARNWELL", 0, megabytes, 1, total, 1, SECTOR, 1, file_system, 0,
                       0, used)


def records_of(body, records_at, cluster_bytes):
    """Each record's place in the body, cluster and value (FAT16 offsets)."""
    records = []
    for at in range(records_at, len(body), 8 + cluster_bytes):
        offset, value = struct.unpack("<II", body[at:at + 8])
        records.append((at, offset // 2, value))
    return records


def compact_flash_images(folder):
    card = os.path.join(folder, "cf.img")
    sectors = 32768
    if os.path.exists(card):
        os.remove(card)
    subprocess.run(["mkfs.fat", "-C", "-F", "16", "-s", "4", "-n", "HOLIDAYS", "-i", "1234ABCD", card, str(sectors // 2)],
                   check=True, stdout=subprocess.DEVNULL)
    tools = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    photo = os.path.join(folder, "PHOTO.JPG")
    with open(photo, "wb") as file:
        file.write(bytes((i * 31 + i // 253) & 0xFF for i in range(23456)))
    subprocess.run(["mcopy", "-i", card, photo, "::PHOTO.JPG"], check=True, env=tools)
    subprocess.run(["mmd", "-i", card, "::DCIM"], check=True, env=tools)
    subprocess.run(["mcopy", "-i", card, photo, "::DCIM/A photograph with a long name.jpg"], check=True, env=tools)
    empty = os.path.join(folder, "EMPTY.TXT")
    open(empty, "wb").close()
    subprocess.run(["mcopy", "-i", card, empty, "::DCIM/EMPTY.TXT"], check=True, env=tools)
    # A deleted entry keeps its first cluster, now free and so without a record.
    subprocess.run(["mcopy", "-i", card, photo, "::DCIM/GONE.JPG"], check=True, env=tools)
    subprocess.run(["mdel", "-i", card, "::DCIM/GONE.JPG"], check=True, env=tools)
    os.remove(photo)
    os.remove(empty)
    shutil.copyfile(card, os.path.join(folder, "cf-before.img"))
    with open(card, "rb") as file:
        body, records_at, used, total = used_space_body(file.read(), 16)
    cluster_bytes = 4 * SECTOR
    records = records_of(body, records_at, cluster_bytes)
    # The photograph's chain: the first record whose value leads on to another cluster.
    first = next(r for r in records if 2 <= r[2] < 0xFFF0)
    second = next(r for r in records if r[1] == first[2])
    # The folder's one cluster follows the photograph's chain.
    folder = next(r for r in records if r[1] > first[1] and all(o[2] != r[1] for o in records))

    def without(record):
        return body[:record[0]] + body[record[0] + 8 + cluster_bytes:]

    def with_value(value):
        return body[:first[0] + 4] + struct.pack("<I", value) + body[first[0] + 8:]

    def with_boot(at, data):
        return body[:at] + data + body[at + len(data):]

    fat_sectors = struct.unpack("<H", body[22:24])[0]
    fs16 = dict(file_system=2, megabytes=16)
    return {
        "cf-sound": header(total, used, **fs16) + body,
        "cf-dropped": header(total, used, **fs16) + without(second),
        "cf-first": header(total, used, **fs16) + without(first),
        "cf-folder": header(total, used, **fs16) + without(folder),
        "cf-past": header(total, used, **fs16) + with_value(0x7FFF),
        "cf-reserved": header(total, used, **fs16) + with_value(0xFFF0),
        "cf-smallfat": header(total, used, **fs16) + with_boot(22, struct.pack("<H", fat_sectors // 2)),
        "cf-media": header(total, used, **fs16) + with_boot(21, b"\x12"),
    }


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
    images.update(compact_flash_images(folder))
    for name, image in images.items():
        with open(os.path.join(folder, f"{name}.FMB"), "wb") as file:
            file.write(image)
