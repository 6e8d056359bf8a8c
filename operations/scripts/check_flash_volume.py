#!/usr/bin/env python3
"""Judges the volume a low-level format left on a SmartMedia card image by fsck.fat.

Usage: check_flash_volume.py <image> <page bytes> <pages per block> <clusters> <bytes per cluster>

The first logical blocks as a reader shows them (flash_volume.py: the master boot record and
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

from flash_volume import Card, Refused

SECTOR = 512
SYSTEM_BLOCKS = 64  # logical blocks read: past the system area of every card size


def fail(why):
    sys.exit(f"check_flash_volume: {why}")


def main():
    if len(sys.argv) != 6:
        fail("usage: check_flash_volume.py <image> <page bytes> <pages per block> <clusters> <bytes per cluster>")
    path, page_bytes, pages, clusters, unit = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
    try:
        head = Card(path, "sm", pages, page_bytes).view(SYSTEM_BLOCKS)
    except Refused as why:
        fail(why)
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
