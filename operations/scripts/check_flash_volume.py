#!/usr/bin/env python3
"""Judges the volume a low-level format left on a SmartMedia card image by fsck.fat.

Usage: check_flash_volume.py <image> <page bytes> <pages per block> <clusters> <bytes per cluster>

The image holds each page followed by its spare bytes (16 after a 512-byte page, 8 after a
256-byte one; in the first page's spare of a block: byte 5 0xFF on a good block,
bytes 6-7 the block address `0001 0LLL LLLL LLLP` within a zone of 1024 blocks and 1000 logical
ones, 0 on the card information block). The first logical blocks (the master boot record and
the volume's system area) are put together into a sparse copy of the volume, whose fsck.fat -v
report must accept it and count the clusters and cluster size given: the figures a summary of
the format shows.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

SECTOR = 512
SYSTEM_BLOCKS = 64  # logical blocks read: past the system area of every card size


def fail(why):
    sys.exit(f"check_flash_volume: {why}")


def logical_blocks(path, page_bytes, pages):
    spare_bytes = page_bytes // 32
    step = page_bytes + spare_bytes
    record = pages * step
    found = {}
    with open(path, "rb") as card:
        blocks = os.fstat(card.fileno()).st_size // record
        for number in range(blocks):
            card.seek(number * record + page_bytes)
            spare = card.read(spare_bytes)
            address = struct.unpack(">H", spare[6:8])[0]
            if spare[5] != 0xFF or address in (0, 0xFFFF) or not address & 0x1000:
                continue
            logical = number // 1024 * 1000 + (address >> 1 & 0x3FF)
            if logical >= SYSTEM_BLOCKS:
                continue
            if logical in found:
                fail(f"logical block {logical} in two blocks")
            data = b""
            for page in range(pages):
                card.seek(number * record + page * step)
                data += card.read(page_bytes)
            found[logical] = data
    return found


def main():
    if len(sys.argv) != 6:
        fail("usage: check_flash_volume.py <image> <page bytes> <pages per block> <clusters> <bytes per cluster>")
    path, page_bytes, pages, clusters, unit = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
    found = logical_blocks(path, page_bytes, pages)
    if 0 not in found:
        fail("no logical block 0")
    blank = b"\xff" * (pages * page_bytes)
    head = b"".join(found.get(n, blank) for n in range(SYSTEM_BLOCKS))
    if head[510:512] != b"\x55\xaa":
        fail("no master boot record")
    start, count = struct.unpack_from("<II", head, 454)
    with tempfile.TemporaryDirectory() as work:
        volume = os.path.join(work, "volume.img")
        boot = bytearray(head[start * SECTOR:])
        # fsck.fat 4.2 takes the label field of a boot record without the extended boot signature
        # (SmartMedia's DOS 3.31 parameter block) for an invalid label: the copy carries one.
        boot[38] = 0x29
        with open(volume, "wb") as out:
            out.write(boot)
            out.truncate(count * SECTOR)
        fsck = subprocess.run(["fsck.fat", "-n", "-v", volume], capture_output=True, text=True)
    report = fsck.stdout + fsck.stderr
    if fsck.returncode != 0:
        fail(f"fsck.fat refuses the volume:\n{report}")
    got = re.search(r"(\d+) bytes per cluster", report), re.search(r"(\d+) data clusters", report)
    if not all(got) or (got[1].group(1), got[0].group(1)) != (clusters, unit):
        fail(f"fsck.fat counts other clusters than {clusters} of {unit} bytes:\n{report}")
    print(f"check_flash_volume: {path}: {clusters} clusters of {unit} bytes")


main()
