#!/usr/bin/env python3
"""Judges a whole-card backup image of a raw flash card against the card it was read from.

Usage: check_flash_backup.py ms|sm <backup image> <card image> <pages per block>

The image's 51-byte header names the device kind (8 Memory Stick, 2 SmartMedia), the pages per
block and the block count, which must be the card's. Its body holds, for every block of the card,
the block's extra data (Memory Stick, 4 bytes) or the spare areas of its pages (SmartMedia, 16
bytes a page), then the block's pages where the block holds a logical block; nothing may follow
the last block. Each record must be what the card holds, so the image holds the whole card.
"""
import struct
import sys

PAGE = 512
SPARE = 16
STICK_EXTRA = 4
HEADER = 51
KINDS = {"ms": 8, "sm": 2}


def fail(why):
    sys.exit(f"check_flash_backup: {why}")


def card_blocks(kind, card, pages):
    """Per block of the card image: its extra or spare bytes, and a function that gives its data."""
    if kind == "ms":
        size = STICK_EXTRA + pages * PAGE
        for at in range(0, len(card), size):
            yield card[at:at + STICK_EXTRA], lambda at=at: card[at + STICK_EXTRA:at + size]
        return
    record = PAGE + SPARE
    for at in range(0, len(card), pages * record):
        starts = range(at, at + pages * record, record)
        yield (b"".join(card[p + PAGE:p + record] for p in starts),
               lambda starts=starts: b"".join(card[p:p + PAGE] for p in starts))


def holds_data(kind, head):
    if kind == "ms":
        return head[0] & 0x80 and head[2:4] != b"\xff\xff"
    return head[5] == 0xFF and head[6:8] != b"\xff\xff"


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in KINDS:
        fail(__doc__)
    kind, pages = sys.argv[1], int(sys.argv[4])
    with open(sys.argv[2], "rb") as f:
        image = memoryview(f.read())
    with open(sys.argv[3], "rb") as f:
        card = memoryview(f.read())
    if len(image) < HEADER or image[4:13] != b"QUARNWELL":
        fail("no backup header")
    device, _code, per_block, count = struct.unpack_from("<BIII", image, 20)
    complete, _bytes_per_sector, backup_kind = struct.unpack_from("<BIB", image, 33)
    blocks = list(card_blocks(kind, card, pages))
    if (device, per_block, count, complete, backup_kind) != (KINDS[kind], pages, len(blocks), 1, 2):
        fail(f"header: kind {device}, {per_block} pages per block, {count} blocks, complete {complete}, "
             f"backup kind {backup_kind}; the card has {len(blocks)} blocks of {pages} pages")
    at = struct.unpack_from("<I", image, 0)[0]
    head_bytes = STICK_EXTRA if kind == "ms" else pages * SPARE
    for number, (head, data_of) in enumerate(blocks):
        if image[at:at + head_bytes] != head:
            fail(f"block {number}: its extra or spare bytes differ from the card's (at {at})")
        at += head_bytes
        if holds_data(kind, head):
            data = data_of()
            if image[at:at + len(data)] != data:
                fail(f"block {number}: its data differ from the card's")
            at += len(data)
    if at != len(image):
        fail(f"the image holds {len(image)} bytes, its blocks end at {at}")


main()
