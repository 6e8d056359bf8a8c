"""The judges, one per kind of result, written from the documents of the formats (the backup image
file, the raw flash layouts of docs/reader-protocol.md, FAT) and the independent tools (fsck.fat,
mtools, the flash checkers of operations/scripts). Each returns None when the result is right,
else why not."""
import filecmp
import os
import struct
import subprocess
import sys
import tempfile

HEADER = 51
HERE = os.path.dirname(os.path.abspath(__file__))
CHECKERS = os.path.join(HERE, "..", "..", "operations", "scripts")
SECTOR = 512
sys.path.insert(0, CHECKERS)

from flash_volume import Card  # noqa: E402


def read(path):
    with open(path, "rb") as f:
        return f.read()


def header(image):
    if len(image) < HEADER or image[4:13] != b"QUARNWELL":
        return None
    size, = struct.unpack_from("<I", image, 0)
    kind, code, per_block, count = struct.unpack_from("<BIII", image, 20)
    complete, bps, backup_kind, fs, mbr, start, used = struct.unpack_from("<BIBBBII", image, 33)
    return dict(size=size, kind=kind, per_block=per_block, count=count, complete=complete, bps=bps,
                backup_kind=backup_kind, fs=fs, mbr=mbr, start=start)


def complete_image(path):
    """Whether a file claims to be a finished backup."""
    if not os.path.exists(path):
        return False
    head = header(read(path)[:HEADER])
    return bool(head and head["complete"])


IGNORED = "ignored"


class Allowance:
    """The difference a listed outcome may leave, and nothing more: byte ranges of the card's view
    (the read or write unit that held the fault), the raw flash block struck, and whether the
    ranges must read as zeros (a read the person chose to Ignore) or may hold anything (a write)."""

    def __init__(self, ranges, block=None, zeros=True):
        self.ranges, self.block, self.zeros = ranges, block, zeros

    def covers(self, at, end):
        return any(first <= at and end <= last for first, last in self.ranges)


def whole_image(path, card, flash_kind, pages, allow=None):
    """A whole-card image holds exactly the card. With `allow`, a difference that lies wholly in
    the allowed ranges (as zeros, for an ignored read) answers IGNORED instead."""
    image = read(path)
    head = header(image)
    if flash_kind and head and head["kind"] in (2, 8):
        why = checker("check_flash_backup.py", flash_kind, path, card, pages)
        if why and allow and allow.block is not None:
            with tempfile.TemporaryDirectory() as work:
                copy = os.path.join(work, "card.img")
                write_zeroed_block(card, copy, flash_kind, pages, allow.block)
                return IGNORED if not checker("check_flash_backup.py", flash_kind, path, copy, pages) else why
        return why
    data = flash_view(card, flash_kind, pages) if flash_kind else read(card)
    if not head or head["complete"] != 1 or head["backup_kind"] != 2 or head["size"] != HEADER:
        return f"header {head}"
    body = image[HEADER:]
    if len(body) != len(data):
        return f"the image holds {len(body)} bytes of the card's {len(data)}"
    return difference(data, body, allow, "the card's")


def difference(wanted, got, allow, whose):
    """None when equal; IGNORED when every differing sector lies in the allowed ranges (and reads
    as zeros where it must); else where they first differ."""
    if got == wanted:
        return None
    differing = differing_sectors(wanted, got)
    if allow and all(allow.covers(n, n + SECTOR) for n in differing) and (
            not allow.zeros or zeros_only(got, differing)):
        return IGNORED
    return f"{len(differing)} sectors differ from {whose}, the first {differing[0] // SECTOR}"


def write_zeroed_block(card, copy, kind, pages, block):
    """A copy of a raw flash card whose block holds zeros in its pages (its spare bytes kept): what
    an image of the card holds when the person let Ignore the block's read."""
    flash = Card(card, kind, pages)
    image = bytearray(flash.image)
    at = block * flash.block_bytes
    if kind == "ms":
        image[at + 4:at + flash.block_bytes] = bytes(flash.block_bytes - 4)
    else:
        for page in range(pages):
            start = at + page * flash.record
            image[start:start + flash.page_bytes] = bytes(flash.page_bytes)
    with open(copy, "wb") as out:
        out.write(image)


def differing_sectors(wanted, got):
    return [n for n in range(0, len(wanted), SECTOR) if got[n:n + SECTOR] != wanted[n:n + SECTOR]]


def zeros_only(got, differing):
    """Whether every differing sector reads as zeros: what a read the person chose to Ignore
    leaves."""
    return all(got[n:n + SECTOR] == bytes(SECTOR) for n in differing)


def checker(name, *args):
    done = subprocess.run([sys.executable, os.path.join(CHECKERS, name), *map(str, args)], capture_output=True,
                          text=True)
    return None if done.returncode == 0 else (done.stderr or done.stdout).strip().splitlines()[-1]


class Volume:
    """A FAT volume's boot sector fields, at a byte offset of a card."""

    def __init__(self, data, offset):
        boot = data[offset:offset + SECTOR]
        self.offset = offset
        self.unit, = struct.unpack_from("<H", boot, 11)
        self.cluster_sectors = boot[13]
        self.reserved, = struct.unpack_from("<H", boot, 14)
        self.fats = boot[16]
        self.root_entries, = struct.unpack_from("<H", boot, 17)
        fat16, = struct.unpack_from("<H", boot, 22)
        self.fat_sectors = fat16 or struct.unpack_from("<I", boot, 36)[0]
        self.fat32 = fat16 == 0
        total16, = struct.unpack_from("<H", boot, 19)
        self.total = total16 or struct.unpack_from("<I", boot, 32)[0]

    def entry_bits(self, room):
        """FAT12, 16 or 32 by the count of data clusters, as every FAT reader decides."""
        boot_total = self.total or room // self.unit
        root = 0 if self.fat32 else (self.root_entries * 32 + self.unit - 1) // self.unit
        system = self.reserved + self.fats * self.fat_sectors + root
        clusters = (boot_total - system) // max(self.cluster_sectors, 1)
        return 32 if self.fat32 else (12 if clusters < 4085 else 16)

    def root_sectors(self):
        # The image's rule: a partial sector when the entry count is no multiple of the sector size.
        return self.root_entries * 32 // self.unit + (1 if self.root_entries % self.unit else 0)


def volume_offset(data):
    """Where a system finds the volume: a FAT boot sector in sector 0, else the first partition."""
    if len(data) < SECTOR or data[510:512] != b"\x55\xaa":
        return None
    if data[0] in (0xEB, 0xE9) and struct.unpack_from("<H", data, 11)[0] in (512, 1024, 2048, 4096):
        return 0
    start, = struct.unpack_from("<I", data, 454)
    return start * SECTOR if data[450] in (0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E) else None


def used_space_image(path, data, allow=None):
    """A used-space image holds the volume's system area and one record and the data of every
    cluster with a non-zero entry in the first FAT, in FAT order (the card's bytes as its reader
    shows them). With `allow`, an image whose only difference is one allowed range read as zeros
    answers IGNORED."""
    image = read(path)
    head = header(image)
    if not head or head["complete"] != 1 or head["backup_kind"] != 1:
        return f"header {head}"
    layout = used_layout(data)
    if isinstance(layout, str):
        return layout
    if head["fs"] != {12: 1, 16: 2, 32: 3}[layout["bits"]]:
        return f"the header says file system {head['fs']} of a FAT{layout['bits']} volume"
    body = used_space_body(data, layout)
    if image[HEADER:] == body:
        return None
    for first, end in allow.ranges if allow else ():
        if image[HEADER:] == used_space_body(data[:first] + bytes(end - first) + data[end:], layout):
            return IGNORED
    return f"the image's {len(image) - HEADER} bytes are not the {len(body)} of the volume's used space"


def used_layout(data):
    """Where a card's volume keeps its system area, FAT and clusters, or why it has none."""
    offset = volume_offset(data)
    if offset is None:
        return "an image of used space of a card without a FAT volume"
    v = Volume(data, offset)
    u = v.unit
    if not u or not v.cluster_sectors:
        return "a volume whose boot sector gives no sector or cluster size"
    fat_at = offset + max(v.reserved, 1) * u
    root_at = fat_at + v.fats * v.fat_sectors * u
    data_at = root_at + (0 if v.fat32 else v.root_entries * 32 + u - 1) // u * u
    return dict(volume=v, offset=offset, fat_at=fat_at, root_at=root_at, data_at=data_at,
                bits=v.entry_bits(len(data) - offset), cluster=v.cluster_sectors * u)


def used_space_body(data, layout):
    v, offset, u = layout["volume"], layout["offset"], layout["volume"].unit
    expected = [data[:offset + u]] if offset else [data[:u], bytes(u)]
    if v.reserved > 1:
        expected.append(data[offset + u:offset + v.reserved * u])
    fat = data[layout["fat_at"]:layout["fat_at"] + v.fat_sectors * u]
    if layout["bits"] == 12:
        expected.append(fat)
    if not v.fat32:
        expected.append(data[layout["root_at"]:layout["root_at"] + v.root_sectors() * u])
    cluster = layout["cluster"]
    for entry_offset, value, number in fat_entries(fat, layout["bits"]):
        at = layout["data_at"] + (number - 2) * cluster
        expected.append(struct.pack("<II", entry_offset, value) + data[at:at + cluster].ljust(cluster, b"\0"))
    return b"".join(expected)


def used_ranges(data):
    """The byte ranges a used-space copy reads: the sectors before the volume, its boot and
    reserved sectors and first FAT, the root directory and every cluster in use (the second FAT
    is never read), or None when the card holds no volume to walk."""
    layout = used_layout(data)
    if isinstance(layout, str):
        return None
    v, cluster, data_at = layout["volume"], layout["cluster"], layout["data_at"]
    fat_end = layout["fat_at"] + v.fat_sectors * v.unit
    fat = data[layout["fat_at"]:fat_end]
    return [(0, fat_end), (layout["root_at"], data_at)] + [
        (data_at + (n - 2) * cluster, data_at + (n - 1) * cluster) for _, _, n in fat_entries(fat, layout["bits"])]


def fat_entries(fat, bits):
    if bits == 12:
        n = 2
        while n * 3 // 2 + 1 < len(fat):
            word, = struct.unpack_from("<H", fat, n * 3 // 2)
            value = word >> 4 if n % 2 else word & 0xFFF
            if value:
                yield n * 3 // 2, value, n
            n += 1
        return
    width = bits // 8
    for n in range(2, len(fat) // width):
        value = int.from_bytes(fat[n * width:(n + 1) * width], "little")
        if value:
            yield n * width, value, n


def same_card(source, target, allow=None):
    """A plain card written from the source holds the source's bytes from sector 0 (`allow` as
    whole_image's)."""
    wanted, got = read(source), read(target)
    if len(got) < len(wanted):
        return f"the card ({len(got)} bytes) is smaller than the source ({len(wanted)})"
    return difference(wanted, got[:len(wanted)], allow, "the source's")


def flash_view(path, kind, pages, page_bytes=SECTOR, single=False):
    """The logical sectors a reader shows of a raw flash card (docs/reader-protocol.md); `single`
    refuses a card just written that carries a logical block twice."""
    return Card(path, kind, pages, page_bytes).view(single=single)


def bad_blocks_kept(path, kind, pages, page_bytes, factory_bad):
    """A raw flash card keeps the factory's bad blocks marked bad, and a Memory Stick its boot
    block (boot header `00 01`) whose disabled-block list (page 1, big-endian, ended by
    `FF FF`) names them."""
    card = Card(path, kind, pages, page_bytes)
    unmarked = sorted(set(factory_bad) - set(card.bad_blocks()))
    if unmarked:
        return f"the factory-bad blocks {unmarked} are no longer marked bad"
    if kind != "ms":
        return None
    boot = next((n for n in range(card.count) if card.system(n)), None)
    data = card.data(boot) if boot is not None else b""
    if data[:2] != b"\0\1":
        return "the stick has no boot block"
    listed = [struct.unpack_from(">H", data, at)[0] for at in range(SECTOR, 2 * SECTOR, 2)]
    listed = listed[:listed.index(0xFFFF)] if 0xFFFF in listed else listed
    unlisted = sorted(set(factory_bad) - set(listed))
    return f"the boot block's disabled-block list leaves out {unlisted}" if unlisted else None


def same_view(source, target, kind, pages, allow=None):
    """Two raw flash cards show a reader the same logical sectors (`allow` as whole_image's)."""
    wanted, got = flash_view(source, kind, pages), flash_view(target, kind, pages, single=True)
    if len(wanted) != len(got):
        return f"the cards show {len(wanted)} and {len(got)} bytes"
    return difference(wanted, got, allow, "the source's")


def holds_image(image_path, target, kind, pages, allow=None):
    """A card restored from a whole image of plain sectors holds the image's sectors from 0, as
    the reader shows the card."""
    body = read(image_path)[HEADER:]
    got = flash_view(target, kind, pages, single=True) if kind else read(target)
    if len(got) < len(body):
        return f"the card ({len(got)} bytes) is smaller than the image ({len(body)})"
    return difference(body, got[:len(body)], allow, "the image's")


def sound_volume(data, card_bytes):
    """The card's volume, found as a system finds it: fsck.fat -n takes it, mtools lists it, and
    it spans the card."""
    offset = volume_offset(data)
    if offset is None:
        return "no FAT volume where a system looks for one"
    boot = data[offset:offset + SECTOR]
    unit, = struct.unpack_from("<H", boot, 11)
    total = struct.unpack_from("<H", boot, 19)[0] or struct.unpack_from("<I", boot, 32)[0]
    if total * unit > card_bytes - offset or total * unit < (card_bytes - offset) * 0.9:
        return f"the volume of {total * unit} bytes does not fit a card of {card_bytes - offset} from {offset}"
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "volume.img")
        with open(path, "wb") as out:
            out.write(memoryview(data)[offset:offset + total * unit])
        fsck = subprocess.run(["fsck.fat", "-n", path], capture_output=True, text=True)
        if fsck.returncode != 0 and not label_remarks_only(fsck.stdout + fsck.stderr):
            return "fsck.fat: " + " ".join((fsck.stdout + fsck.stderr).split()[-12:])
        listing = subprocess.run(["mdir", "-i", path, "::"], capture_output=True, text=True,
                                 env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
        if listing.returncode != 0:
            return "mtools cannot list the volume: " + listing.stderr.strip()
    return None


# Boot sector fields a format lays down: offset, width.
BOOT_FIELDS = {"hidden": (28, 4), "cluster_sectors": (13, 1), "root_entries": (17, 2), "reserved": (14, 2),
               "fat_sectors": (22, 2)}


# How the system spells an unlabelled volume, which the program writes for the rules' blank or
# zero label (a label of blanks is one fsck.fat would drop).
UNLABELLED = b"NO NAME    "


def formatted_now(data, old, layouts, card_bytes):
    """The card was formatted by this run: a sound volume spanning the card, no file of the card
    left (but a Memory Stick's MEMSTICK.IND), and a boot sector whose fields are those of one of
    the format rules' `layouts` for the card's size and road (format_layout.py; None where the
    rules leave it open), new unless the rules keep the old one (a floppy's quick format)."""
    why = sound_volume(data, card_bytes)
    if why:
        return why
    kept = {name for layout in layouts or () for name in layout.get("files", ())}
    left = sorted(name for name in card_files(data) if name.upper() not in kept)
    if left:
        return f"files of the card are left after the format: {left[:3]}"
    if layouts is None:
        return None
    reasons = [laid_out(data, old, layout, card_bytes) for layout in layouts]
    if None in reasons:
        return None
    # The complaint of a layout that starts where the volume does says most.
    offset = volume_offset(data)
    return next((why for why, layout in zip(reasons, layouts) if layout["start"] * SECTOR == offset), reasons[0])


def laid_out(data, old, layout, card_bytes):
    offset = volume_offset(data)
    if offset != layout["start"] * SECTOR:
        return f"the volume starts at sector {offset // SECTOR}, the rules place it at {layout['start']}"
    boot, old_boot = data[offset:offset + SECTOR], old[offset:offset + SECTOR]
    if layout.get("keeps_boot"):
        return None if boot == old_boot else "a quick format wrote a new boot sector over the disk's own"
    if boot == old_boot and layout["road"] != "raw flash":
        return "the boot sector is the card's old one"
    return boot_fields_differ(boot, layout, Volume(data, offset).entry_bits(card_bytes - offset))


def boot_fields_differ(boot, layout, bits):
    wrong = [f"{name} {int.from_bytes(boot[at:at + width], 'little')} (the rules: {layout[name]})"
             for name, (at, width) in BOOT_FIELDS.items()
             if layout.get(name) is not None and int.from_bytes(boot[at:at + width], "little") != layout[name]]
    total = struct.unpack_from("<H", boot, 19)[0] or struct.unpack_from("<I", boot, 32)[0]
    if layout.get("total") is not None and total != layout["total"]:
        wrong.append(f"total sectors {total} (the rules: {layout['total']})")
    if layout.get("fat_bits") and bits != layout["fat_bits"]:
        wrong.append(f"FAT{bits} (the rules: FAT{layout['fat_bits']})")
    if layout.get("label") is not None and boot[43:54] not in (layout["label"], UNLABELLED):
        wrong.append(f"label {bytes(boot[43:54])!r} (the rules: {layout['label']!r})")
    return "the boot sector's " + ", ".join(wrong) if wrong else None


def label_remarks_only(report):
    """fsck.fat's only remarks are about the volume label, which it would drop: a boot record
    without the extended signature (the raw flash cards' standard boot record) keeps no label."""
    remarks = [line for line in report.splitlines() if line.strip() and not line.startswith(("fsck.fat ", "/"))
               and "Leaving filesystem unchanged" not in line]
    return bool(remarks) and all("label" in line.lower() for line in remarks)


def same_files(source, target):
    """Two cards' volumes (their bytes as the readers show them) hold the same tree, file for file
    byte for byte, and the target's is sound."""
    why = sound_volume(target, len(target))
    if why and "does not fit" not in why:
        return why
    with tempfile.TemporaryDirectory() as work:
        trees = []
        for name, data in (("source", source), ("target", target)):
            path, tree = os.path.join(work, name + ".img"), os.path.join(work, name)
            with open(path, "wb") as out:
                out.write(data)
            os.mkdir(tree)
            subprocess.run(["mcopy", "-s", "-n", "-i", f"{path}@@{volume_offset(data)}", "::*", tree],
                           capture_output=True, env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
            trees.append(tree)
        return first_difference(filecmp.dircmp(*trees))


def first_difference(compared):
    if compared.left_only or compared.right_only:
        return f"files on one card only: {(compared.left_only + compared.right_only)[:3]}"
    _, mismatch, errors = filecmp.cmpfiles(compared.left, compared.right, compared.common_files, shallow=False)
    if mismatch or errors:
        return f"files differ: {(mismatch + errors)[:3]}"
    for sub in compared.subdirs.values():
        why = first_difference(sub)
        if why:
            return why
    return None


def photographs_whole(view, photographs, unreadable=()):
    """The photographs (name: bytes) that lie whole on a card's view, each in one run from the
    start of a sector and clear of the byte ranges that cannot be read: what a carver finds."""
    found = {}
    for name, data in photographs.items():
        at = view.find(data)
        while at >= 0 and at % SECTOR:
            at = view.find(data, at + 1)
        if at >= 0 and not any(first < at + len(data) and at < end for first, end in unreadable):
            found[name] = data
    return found


def card_files(data):
    """Every file of the FAT volume on a card's view, by its path, as mtools reads it."""
    offset = volume_offset(data)
    if offset is None:
        return {}
    with tempfile.TemporaryDirectory() as work:
        path, tree = os.path.join(work, "card.img"), os.path.join(work, "tree")
        with open(path, "wb") as out:
            out.write(data)
        os.mkdir(tree)
        subprocess.run(["mcopy", "-s", "-n", "-i", f"{path}@@{offset}", "::*", tree], capture_output=True,
                       env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
        return folder_files(tree)


def folder_files(folder):
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            files[os.path.relpath(os.path.join(root, name), folder)] = read(os.path.join(root, name))
    return files


def not_brought_back(wanted, files):
    """The names of the wanted photographs that no file holds byte for byte."""
    held = set(files.values())
    return sorted(name for name, data in wanted.items() if data not in held)


def wrong_under_name(photographs, files, view, cut=False):
    """Files brought back under a photograph's name (a deleted entry's first letter may be
    another) whose bytes are not that photograph's (with `cut`, nor its start), nor, for a
    photograph the card no longer holds whole, bytes the card holds in one run."""
    by_name = {name[1:].upper(): data for name, data in photographs.items()}
    return sorted(path for path, data in files.items()
                  if not right_bytes(by_name.get(os.path.basename(path)[1:].upper(), data), data, view, cut))


def right_bytes(wanted, got, view, cut):
    return got == wanted or (cut and wanted.startswith(got)) or (wanted not in view and got in view)
