#!/usr/bin/env python3
"""The logical sectors a reader shows of a raw flash card image: the one reader of that view for
the checks of operations/scripts and the road matrix's judges. Run as a script, it writes them
for fsck.fat and mtools to judge (check_fat_card.sh).

Usage: flash_volume.py ms|sm <card image> <pages per block> <logical image> [<page bytes>]

The image layout is docs/reader-protocol.md's: each SmartMedia page followed by its spare bytes
(16 after a 512-byte page, 8 after a 256-byte one; in the first page's spare of a block: byte 5
0xFF on a good block, bytes 6-7 the block address `0001 0LLL LLLL LLLP` within a zone of 1024
blocks and 1000 logical ones, 0 on the card information block), each Memory Stick block's 4
bytes of extra data (byte 0 bit 7 good, byte 1 bit 2 clear on a boot block, bytes 2-3 the
logical block, 0xFFFF unused) followed by its pages. A bad, boot or information block carries
no logical block, and a logical block that no block carries reads as 0xFF. Of two good blocks
carrying one number (a copy a write cut short left behind), the reader shows the first in block
order, the other not at all. The view ends with the partition that the master boot record names.
"""
import mmap
import struct
import sys

SECTOR = 512
STICK_EXTRA = 4
UNUSED = 0xFFFF


class Refused(Exception):
    pass


class Card:
    """A raw flash card image, read in place."""

    def __init__(self, path, kind, pages, page_bytes=SECTOR):
        if kind not in ("ms", "sm"):
            raise Refused(f"{kind} is no raw flash card kind")
        self.kind, self.pages, self.page_bytes = kind, pages, page_bytes
        with open(path, "rb") as file:
            self.image = mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) if file.seek(0, 2) else b""
        spare = page_bytes // 32
        self.record = page_bytes + spare
        self.block_bytes = STICK_EXTRA + pages * page_bytes if kind == "ms" else pages * self.record
        self.count = len(self.image) // self.block_bytes

    def head(self, number):
        """The block's extra data (Memory Stick) or its first page's spare bytes (SmartMedia)."""
        at = number * self.block_bytes
        return self.image[at:at + STICK_EXTRA] if self.kind == "ms" else self.image[at + self.page_bytes:at + self.record]

    def data(self, number):
        at = number * self.block_bytes
        if self.kind == "ms":
            return self.image[at + STICK_EXTRA:at + self.block_bytes]
        return b"".join(self.image[at + p * self.record:at + p * self.record + self.page_bytes] for p in range(self.pages))

    def bad(self, number):
        head = self.head(number)
        return not head[0] & 0x80 if self.kind == "ms" else head[5] != 0xFF

    def logical(self, number):
        """The logical block the block carries, or None."""
        head = self.head(number)
        if self.bad(number):
            return None
        if self.kind == "ms":
            logical, = struct.unpack(">H", head[2:4])
            return logical if head[1] & 0x04 and logical != UNUSED else None
        address, = struct.unpack(">H", head[6:8])
        valid = address & 0x1000 and bin(address).count("1") % 2 == 0 and (address >> 1 & 0x3FF) < 1000
        return number // 1024 * 1000 + (address >> 1 & 0x3FF) if valid and address != UNUSED else None

    def system(self, number):
        """Whether the block is a Memory Stick boot block or the SmartMedia information block."""
        head = self.head(number)
        if self.bad(number):
            return False
        return not head[1] & 0x04 if self.kind == "ms" else struct.unpack(">H", head[6:8])[0] == 0

    def bad_blocks(self):
        return [n for n in range(self.count) if self.bad(n)]

    def carriers(self, below=None, single=False):
        """Logical block: the block the reader shows it from, the first that carries it (those
        below `below` only). With `single`, a second block carrying a number is refused: a card
        just written should hold each logical block once."""
        found = {}
        for number in range(self.count):
            logical = self.logical(number)
            if logical is None or (below is not None and logical >= below):
                continue
            if logical in found:
                if single:
                    raise Refused(f"blocks {found[logical]} and {number} both carry logical block {logical}")
                continue
            found[logical] = number
        return found

    def capacity(self):
        """The logical blocks the card can carry: SmartMedia 1000 a zone of 1024 blocks (250 and
        500 on cards of 256 and 512 blocks), Memory Stick 496 a segment of 512 but for the two
        boot blocks."""
        if self.kind == "ms":
            return self.count // 512 * 496 - 2
        return self.count // 1024 * 1000 if self.count >= 1024 else self.count * 250 // 256

    def view(self, blocks=None, single=False):
        """The logical sectors: of the first `blocks` logical blocks, else up to the partition's
        end (or the last logical block carried when sector 0 holds no master boot record), no
        further than the card can carry. `single` as carriers' (a card just written)."""
        found = self.carriers(blocks, single)
        blank = b"\xff" * (self.pages * self.page_bytes)
        if blocks is None:
            first = self.data(found[0])[:SECTOR] if 0 in found else b""
            per_block = self.pages * self.page_bytes // SECTOR
            ends = struct.unpack_from("<II", first, 454) if first[510:512] == b"\x55\xaa" else (0, 0)
            # A volume's own boot sector in sector 0 (no partition table) names no partition.
            blocks = min(-(-sum(ends) // per_block) if sum(ends) else (max(found) + 1 if found else 0), self.capacity())
        view = b"".join(self.data(found[n]) if n in found else blank for n in range(blocks))
        return view[:partition_end(view)] if partition_end(view) else view


def partition_end(view):
    """The byte where the master boot record's first partition ends, or None."""
    if view[510:512] != b"\x55\xaa":
        return None
    start, count = struct.unpack_from("<II", view, 454)
    return (start + count) * SECTOR if (start + count) * SECTOR <= len(view) else None


def main():
    if len(sys.argv) not in (5, 6) or sys.argv[1] not in ("ms", "sm"):
        sys.exit("flash_volume: usage: flash_volume.py ms|sm <card image> <pages per block> <logical image> "
                 "[<page bytes>]")
    kind, source, pages, target = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    try:
        view = Card(source, kind, pages, int(sys.argv[5]) if len(sys.argv) == 6 else SECTOR).view()
    except Refused as why:
        sys.exit(f"flash_volume: {source}: {why}")
    if partition_end(view) is None:
        sys.exit(f"flash_volume: {source}: logical sector 0 is no master boot record")
    with open(target, "wb") as out:
        out.write(view)


if __name__ == "__main__":
    main()
