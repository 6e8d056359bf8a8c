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


def whole_image(path, card, flash_kind, pages, ignored=False):
    """A whole-card image holds exactly the card. With `ignored`, sectors the person chose to
    Ignore may be zeros: such a difference answers "ignored" instead."""
    image = read(path)
    head = header(image)
    if flash_kind and head and head["kind"] in (2, 8):
        return checker("check_flash_backup.py", flash_kind, path, card, pages)
    data = flash_view(card, flash_kind, pages) if flash_kind else read(card)
    if not head or head["complete"] != 1 or head["backup_kind"] != 2 or head["size"] != HEADER:
        return f"header {head}"
    body = image[HEADER:]
    if len(body) != len(data):
        return f"the image holds {len(body)} bytes of the card's {len(data)}"
    if body == data:
        return None
    differing = differing_sectors(data, body)
    if ignored and zeros_only(body, differing):
        return "ignored"
    return f"{len(differing)} sectors differ from the card's, the first {differing[0] // SECTOR}"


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


def used_space_image(path, data):
    """A used-space image holds the volume's system area and one record and the data of every
    cluster with a non-zero entry in the first FAT, in FAT order (the card's bytes as its reader
    shows them)."""
    image = read(path)
    head = header(image)
    if not head or head["complete"] != 1 or head["backup_kind"] != 1:
        return f"header {head}"
    offset = volume_offset(data)
    if offset is None:
        return "an image of used space of a card without a FAT volume"
    v = Volume(data, offset)
    u = v.unit
    if offset:
        expected = [data[:offset + u]]
    else:
        expected = [data[:u], bytes(u)]
    if v.reserved > 1:
        expected.append(data[offset + u:offset + v.reserved * u])
    fat_at = offset + max(v.reserved, 1) * u
    fat = data[fat_at:fat_at + v.fat_sectors * u]
    entry_bits = v.entry_bits(len(data) - offset)
    if head["fs"] != {12: 1, 16: 2, 32: 3}[entry_bits]:
        return f"the header says file system {head['fs']} of a FAT{entry_bits} volume"
    root_at = fat_at + v.fats * v.fat_sectors * u
    if entry_bits == 12:
        expected.append(fat)
    if not v.fat32:
        expected.append(data[root_at:root_at + v.root_sectors() * u])
    data_at = root_at + (0 if v.fat32 else v.root_entries * 32 + u - 1) // u * u
    cluster = v.cluster_sectors * u
    for entry_offset, value, number in fat_entries(fat, entry_bits):
        at = data_at + (number - 2) * cluster
        expected.append(struct.pack("<II", entry_offset, value) + data[at:at + cluster].ljust(cluster, b"\0"))
    body = b"".join(expected)
    if image[HEADER:] == body:
        return None
    return f"the image's {len(image) - HEADER} bytes are not the {len(body)} of the volume's used space"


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


def same_card(source, target, ignored=False):
    """A plain card written from the source holds the source's bytes from sector 0. With
    `ignored`, sectors that read as zeros answer "ignored" instead."""
    wanted, got = read(source), read(target)
    if len(got) < len(wanted):
        return f"the card ({len(got)} bytes) is smaller than the source ({len(wanted)})"
    if got[:len(wanted)] == wanted:
        return None
    differing = differing_sectors(wanted, got)
    if ignored and zeros_only(got, differing):
        return "ignored"
    return f"sector {differing[0] // SECTOR} differs from the source"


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


def same_view(source, target, kind, pages, ignored=False):
    """Two raw flash cards show a reader the same logical sectors (`ignored` as same_card's)."""
    wanted, got = flash_view(source, kind, pages), flash_view(target, kind, pages, single=True)
    if wanted == got:
        return None
    if len(wanted) != len(got):
        return f"the cards show {len(wanted)} and {len(got)} bytes"
    differing = differing_sectors(wanted, got)
    if ignored and zeros_only(got, differing):
        return "ignored"
    return f"logical sector {differing[0] // SECTOR} differs from the source's"


def holds_image(image_path, target, kind, pages):
    """A card restored from a whole image of plain sectors holds the image's sectors from 0, as
    the reader shows the card."""
    body = read(image_path)[HEADER:]
    got = flash_view(target, kind, pages, single=True) if kind else read(target)
    if len(got) < len(body):
        return f"the card ({len(got)} bytes) is smaller than the image ({len(body)})"
    if got[:len(body)] == body:
        return None
    first = next(n for n in range(0, len(body), SECTOR) if got[n:n + SECTOR] != body[n:n + SECTOR])
    return f"sector {first // SECTOR} differs from the image's"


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
