"""The volume a format must lay down, worked out from the format library's documented rules for the
card's size, its kind and the reader's road: where the volume starts (hidden sectors), its cluster
size, FAT type, root entries, label and total sectors. Written from the rules alone, sharing no
code with the program, so the format judge can tell "this card was formatted now, as laid out".

`layouts(values)` gives the dicts of fields one of which a formatted card's boot sector must hold
(the maker's readers: by the rules of the card's kind or of the other, CompactFlash or MMC/SD,
as the reader's status tells it), or None where the rules leave the layout to the implementer
(Memory Stick Pro, other makers' readers on Windows 9x).
"""
import math

from tables import CARDS, NINE_X, kind_of, reads_raw

SECTOR = 512
# A card above 2048 decimal MB formatted FAT12/16 is taken as this many sectors.
FAT16_MOST_LAST_BLOCK = 3999744
BLANKS = b" " * 11
ZEROS = bytes(11)

# Raw flash cards: media size code by SmartMedia device code, Memory Stick by its page count.
SM_CODES = {0x6E: 1, 0xE8: 1, 0xEC: 1, 0x64: 2, 0xEA: 2, 0x6B: 3, 0xE3: 3, 0xE5: 3, 0xE6: 4, 0x73: 5, 0x75: 6,
            0x76: 7, 0x79: 8, 0x71: 9, 0xDC: 10, 0xD3: 11, 0xD5: 12}
MS_CODES = [(8192, 32), (16384, 33), (32768, 34), (65536, 35), (131072, 36), (262144, 37)]
# Code: sectors per cluster, root entries, total sectors, sectors per FAT, hidden sectors, FAT bits.
# Code 2's hidden sectors are the newer writers' (11); the older ones write 8.
FLASH_VOLUMES = {
    1: (8, 256, 1987, 1, 13, 12), 2: (8, 256, 3989, 2, 11, 12), 3: (16, 256, 7973, 2, 27, 12),
    4: (16, 256, 15975, 3, 25, 12), 5: (32, 256, 31959, 3, 41, 12), 6: (32, 256, 63965, 6, 35, 12),
    7: (32, 256, 127945, 12, 55, 12), 8: (32, 256, 255953, 32, 47, 16), 9: (32, 256, 511953, 64, 47, 16),
    10: (32, 256, 1023051, 125, 53, 16), 11: (32, 256, 2047749, 250, 59, 16), 12: (64, 256, 4095493, 250, 123, 16),
    32: (16, 512, 7845, 2, 27, 12), 33: (16, 512, 15783, 3, 25, 12), 34: (32, 512, 31591, 3, 25, 12),
    35: (32, 512, 63341, 6, 19, 12), 36: (32, 512, 126681, 12, 39, 12), 37: (32, 512, 253407, 31, 33, 16),
}


def layouts(values):
    """The fields the formatted card's volume may carry, by the road the card takes."""
    card, reader, family = values["card"], values["reader"], values["family"]
    kind = kind_of(card)
    if kind in ("sm", "ms") and not reads_raw(family, reader):
        # A reader that shows the card as plain sectors takes it the maker's FAT road.
        _, _, total, _, hidden, _ = FLASH_VOLUMES[flash_code(CARDS[card])]
        return maker_volumes(hidden + total, "mmcsd", reader)
    if kind in ("sm", "ms"):
        return [flash_volume(CARDS[card])]
    if kind in ("floppy", "ls120"):
        return [floppy_volume(CARDS[card]["sectors"], values["operation"] == "format-quick")]
    if kind == "mspro":
        return None
    if reader == "usb-other":
        return None if family in NINE_X else [other_makers_volume(CARDS[card]["sectors"])]
    return maker_volumes(CARDS[card]["sectors"], kind, reader)


def maker_volumes(sectors, kind, reader):
    """The maker's FAT road lays a card out by the rules of the kind the reader's status tells:
    the card's own, or the other of CompactFlash and MMC/SD. On an IDE reader the volume may also
    take the card's last sector, as on the other buses (the program's roads to an IDE reader do
    not all pass its bus to the format)."""
    ides = {reader == "ide", False}
    return [maker_volume(sectors, k, ide=ide) for k in (kind, "cf" if kind == "mmcsd" else "mmcsd") for ide in ides]


def flash_code(spec):
    if spec["kind"] == "sm":
        return SM_CODES[spec["code"]]
    pages = spec["blocks"] * spec["pages"]
    return next(code for bound, code in MS_CODES if pages <= bound)


def flash_volume(spec):
    cluster, root, total, fat_sectors, hidden, bits = FLASH_VOLUMES[flash_code(spec)]
    # A Memory Stick's root directory holds the one entry MEMSTICK.IND.
    return dict(road="raw flash", start=hidden, hidden=hidden, cluster_sectors=cluster, root_entries=root,
                total=total, fat_sectors=fat_sectors, fat_bits=bits, label=ZEROS, reserved=1,
                files=("MEMSTICK.IND",) if spec["kind"] == "ms" else ())


# The volumes floppy disks of the standard sizes are formatted with, as drives have always read
# them: sectors -> sectors per cluster, root entries, sectors per FAT.
STANDARD_FLOPPIES = {1440: (2, 112, 3), 2400: (1, 224, 7), 2880: (1, 224, 9), 5760: (2, 240, 9)}


def floppy_volume(sectors, quick):
    """A floppy or LS-120 disk: no partition table; a quick format keeps the disk's own boot sector
    and clears its FATs and root, a full one writes a standard size's own volume, or else the
    1.44 MB template adapted to the size."""
    if quick:
        return dict(road="floppy quick", start=0, keeps_boot=True)
    if sectors in STANDARD_FLOPPIES:
        cluster, root, fat_sectors = STANDARD_FLOPPIES[sectors]
        return dict(road="floppy full", start=0, hidden=0, cluster_sectors=cluster, reserved=1, root_entries=root,
                    fat_sectors=fat_sectors, label=BLANKS)
    megabytes = sectors * SECTOR >> 20
    cluster = 1 if megabytes <= 32 else next(c for bound, c in ((127, 4), (256, 8), (512, 16), (1024, 32))
                                             if megabytes < bound) if megabytes < 1024 else 64
    return dict(road="floppy full", start=0, hidden=0, cluster_sectors=cluster, reserved=1,
                root_entries=224 if megabytes <= 32 else None, fat_sectors=9 if sectors == 2880 else None,
                label=BLANKS)


def maker_volume(card_sectors, kind, ide):
    """The maker's readers, FAT12/16 forced (the FAT32 box unchecked): the data area aligned on the
    bound unit, the partition start before it."""
    last = card_sectors - 1
    if last * SECTOR // 1000 // 1000 > 2048:
        last = FAT16_MOST_LAST_BLOCK
    mib = last * SECTOR >> 20
    sd = kind == "mmcsd"
    heads, per_track = maker_geometry(mib, sd)
    total = last if ide or last % (heads * per_track) == 0 else last + 1
    if sd:
        cluster = 16 if mib <= 8 else 32 if mib <= 1024 else 64
        bound = 16 if mib <= 8 else 32 if mib <= 64 else 64 if mib <= 256 else 128
        bits = 16 if mib > 64 else 12
    else:
        cluster = 16 if mib <= 8 else 32 if mib <= 16 else 64
        bound = 16 if mib <= 8 else 128 if mib <= 256 else 256
        bits = 16 if mib > 128 else 12
    fat_sectors = math.ceil(total // cluster * bits / 4096)
    system = 2 * fat_sectors + 1 + 32
    start = (system // bound + 1) * bound - system
    start += bound if start != bound else 0
    clusters = (total - start - system) // cluster
    recount = math.ceil((clusters + 1) * bits / 4096)
    if total // (heads * per_track) > 1023:
        total = per_track * heads * 1023
    # The boot record of a CompactFlash card carries 64 sectors a cluster above 16 MiB; at or
    # below, the rules leave its value open.
    boot_cluster = cluster if sd else (64 if mib > 16 else None)
    return dict(road="maker", start=start, hidden=start, cluster_sectors=boot_cluster, root_entries=512,
                total=total - start, fat_sectors=None if recount != fat_sectors else fat_sectors, fat_bits=bits,
                label=BLANKS, reserved=1)


def maker_geometry(mib, sd):
    if sd:
        heads = next(h for bound, h in ((16, 2), (32, 4), (128, 8), (504, 16), (1008, 32), (2016, 64))
                     if mib <= bound) if mib <= 2016 else 128
        return heads, 16 if mib <= 2 else 32 if mib <= 256 else 63
    heads = 2 if mib < 16 else next(h for bound, h in ((32, 4), (128, 8), (512, 16), (1024, 32)) if mib <= bound) \
        if mib <= 1024 else 64
    return heads, 32 if mib <= 256 else 63


def other_makers_volume(card_sectors):
    """Another maker's reader on the NT family: the classic layout, one track in."""
    total = card_sectors - 1
    decimal = total * SECTOR // 1000000
    per_track = 32 if decimal <= 256 else 63
    heads = 2 if decimal <= 16 else 4 if decimal <= 32 else 8 if decimal <= 64 else 16
    heads = 64 if decimal > 512 else 32 if decimal > 500 else heads
    if total // (heads * per_track) > 1023:
        total = heads * per_track * 1023
    mib = total * SECTOR >> 20
    cluster = next(c for bound, c in ((16, 8), (64, 2), (128, 4), (256, 8), (512, 16), (1024, 32)) if mib < bound) \
        if mib < 1024 else 64
    return dict(road="other maker", start=per_track, hidden=per_track, cluster_sectors=cluster, root_entries=512,
                total=total - per_track, label=BLANKS, reserved=1)
