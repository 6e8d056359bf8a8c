"""The cards of the matrix, made once per work folder (and again when their recipe changes): plain cards by mkfs.fat and mtools (with the
default machine's photographs, a file ending on a cluster boundary, a fragmented file and a
deleted one), raw flash cards and the cards restores are written onto by the machine itself, and
Memory Stick Pro cards by the machine, then filled as the plain cards."""
import hashlib
import os
import random
import shutil
import struct
import subprocess

from tables import CARDS, FLASH, NOT_YET_TOOLED
from judges import HEADER, Card, Volume, volume_offset
import camera_files
import other_files
import program

SECTOR = 512
PATTERN = b"\xa5\x5a" * 256  # what a restore's target held before: never a card's own bytes
DELETED_PHOTO = 1  # the photograph a plain card's person deleted, by its place among the photographs
# SmartMedia device code: pages per block (1 and 2 MB cards: 256-byte pages).
SM_PAGES = {0x6E: 16, 0xEA: 16, 0x6B: 16, 0xE3: 16, 0xE5: 16, 0xE6: 16, 0x73: 32, 0x75: 32, 0x76: 32, 0x79: 32,
            0x71: 32, 0xDC: 32, 0xD3: 32, 0xD5: 32}
SMALL_PAGES = {0x6E, 0xEA}
# A boot sector's damaged fields: offset and the bytes written there.
DAMAGE = {"total": [(19, b"\0\0"), (32, b"\xff\xff\xff\xff")], "total-0": [(19, b"\0\0"), (32, bytes(4))],
          "bytes-per-sector": [(11, b"\0\0")], "cluster-sectors": [(13, b"\0")], "fats": [(16, b"\xff")],
          "root-entries": [(17, b"\xff\xff")], "reserved": [(14, b"\xff\xff")], "fat-sectors-0": [(22, b"\0\0")],
          "media": [(21, b"\0")], "root-cluster": [(44, b"\xff\xff\xff\x0f")], "cluster-sectors-3": [(13, b"\3")],
          "hidden": [(28, b"\xff\xff\0\0")]}


def pages_per_block(card):
    spec = spec_of(card)
    return SM_PAGES[spec["code"]] if spec["kind"] == "sm" else spec.get("pages")


def page_bytes(card):
    return 256 if spec_of(card).get("code") in SMALL_PAGES else SECTOR


def mtools(*args):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="0")
    subprocess.run(args, check=True, capture_output=True, env=env)


def fill_volume(volume, photos, cluster, others=None):
    """Files a camera and a person leave, some deleted, one fragmented, one ending on a cluster;
    with `others`, the folder of files of other types, copied after the photographs, two of them
    deleted last."""
    rng = random.Random(7)
    mtools("mmd", "-i", volume, "::DCIM", "::DCIM/100TEST")
    for number, photo in enumerate(photos):
        mtools("mcopy", "-i", volume, photo, f"::DCIM/100TEST/{photo_name(number)}")
    for name in sorted(os.listdir(others)) if others else []:
        mtools("mcopy", "-i", volume, os.path.join(others, name), f"::{name}")
    spare = os.path.join(os.path.dirname(volume), "spare.bin")
    for name, size in (("EVEN.BIN", cluster * 3), ("GAP.BIN", cluster * 2), ("TAIL.BIN", cluster + 1)):
        with open(spare, "wb") as out:
            out.write(rng.randbytes(size))
        mtools("mcopy", "-i", volume, spare, f"::{name}")
    mtools("mdel", "-i", volume, "::GAP.BIN")
    with open(spare, "wb") as out:
        out.write(rng.randbytes(cluster * 5 + 100))
    mtools("mcopy", "-i", volume, spare, "::Fragmented note.txt")
    mtools("mdel", "-i", volume, f"::DCIM/100TEST/{photo_name(DELETED_PHOTO)}")
    os.remove(spare)
    for name in other_files.DELETED if others else []:
        mtools("mdel", "-i", volume, f"::{name}")


def make_plain(path, spec, photos, others):
    sectors, start = spec["sectors"], spec.get("start")
    if spec.get("fat") is None:
        with open(path, "wb") as out:
            out.truncate(sectors * SECTOR)
        return
    offset = (start or 0) * SECTOR
    volume_sectors = sectors - (start or 0) + (63 if spec.get("damage") == "longer" else 0)
    volume = path + ".volume"
    with open(volume, "wb") as out:
        out.truncate(volume_sectors * SECTOR)
    command = ["mkfs.fat", "-F", str(spec["fat"]), "-i", "1234ABCD", "-n", "ROADS"]
    if spec.get("logical"):
        command += ["-S", str(spec["logical"])]
    if spec["fat"] == 32:
        command += ["-s", "1"]
    hidden = spec.get("hidden", start or 0)
    command += ["-h", str(hidden)] if not spec.get("floppy") else []
    subprocess.run(command + [volume], check=True, capture_output=True)
    boot = open(volume, "rb").read(SECTOR)
    cluster = boot[13] * struct.unpack_from("<H", boot, 11)[0]
    fill_volume(volume, photos, cluster, others if spec.get("others") else None)
    if spec.get("camera"):
        fill_camera(volume, os.path.join(os.path.dirname(path), "camera"))
    if spec.get("far"):
        pad(volume, "FAR.PAD", volume_sectors * SECTOR * 3 // 4)
        mtools("mcopy", "-i", volume, os.path.join(os.path.dirname(path), "camera", FAR_PHOTO), f"::{FAR_PHOTO}")
    if spec.get("overwritten"):
        overwrite_deleted_photo(volume, photos, cluster)
    with open(volume, "r+b") as out:
        for at, field in DAMAGE.get(spec.get("damage"), []):
            out.seek(at)
            out.write(field)
        out.truncate((sectors - (start or 0)) * SECTOR)
    with open(volume, "rb") as source, open(path, "wb") as out:
        out.write(master_boot_record(spec, start, sectors) if start else b"")
        out.seek(offset)
        sparse_copy(source, out)
    os.remove(volume)


def sparse_copy(source, out):
    """Copies to the end of the source, leaving its runs of zeros as holes: cards of gigabytes
    stay small."""
    chunk = 1 << 20
    for block in iter(lambda: source.read(chunk), b""):
        if block.count(0) == len(block):
            out.seek(len(block), os.SEEK_CUR)
        else:
            out.write(block)
    out.truncate()


def pad(volume, name, size):
    """A file of zeros that keeps the next files further out on the card."""
    spare = os.path.join(os.path.dirname(volume), "pad.bin")
    with open(spare, "wb") as out:
        out.truncate(size)
    mtools("mcopy", "-i", volume, spare, f"::{name}")
    os.remove(spare)


# The camera's files in the order it took them, with room between them (`pad`: megabytes of a
# file that stays); `deleted`: deleted by the person, `orphan`: deleted and its entry taken by a
# later empty file, as a camera that reuses freed slots leaves it.
CAMERA_ORDER = [("pad", 16), ("DSC_0100.JPG",), ("PROGRESS.JPG",), ("RESTARTS.JPG",), ("pad", 12),
                ("MVI_0101.MOV",), ("FILLED.JPG",), ("APP2FRST.JPG",), ("pad", 8), ("DSC_0102.JPG", "deleted"),
                ("DSC_0103.JPG", "orphan"), ("pad", 16), ("MVI_0104.AVI",), ("pad", 24), ("LAST.BIN", "deleted")]
FAR_PHOTO = "PROGRESS.JPG"
CAMERA_DELETED = [name for name, *how in CAMERA_ORDER if how and how[0] in ("deleted", "orphan")
                  and name.endswith(".JPG")]


def fill_camera(volume, folder):
    """The camera's files spread over the card: the 24 MB photograph deleted past cluster 65,535;
    a photograph in free clusters, no entry left, before the newest deleted file near the end."""
    with open(os.path.join(folder, "LAST.BIN"), "wb") as out:
        out.write(random.Random(9).randbytes(1 << 20))
    for number, (name, *how) in enumerate(CAMERA_ORDER):
        if name == "pad":
            pad(volume, f"PAD{number}.BIN", how[0] << 20)
            continue
        mtools("mcopy", "-i", volume, os.path.join(folder, name), f"::{name}")
    os.remove(os.path.join(folder, "LAST.BIN"))
    for name, *how in CAMERA_ORDER:
        if how and how[0] in ("deleted", "orphan"):
            mtools("mdel", "-i", volume, f"::{name}")
        if how and how[0] == "orphan":
            take_entry(volume, name)


def take_entry(volume, name):
    """The deleted file's directory entry becomes an empty file's: nothing names its clusters."""
    stem, extension = name.split(".")
    deleted = b"\xe5" + f"{stem:<8}{extension:<3}".encode()[1:]
    with open(volume, "r+b") as out:
        data = out.read()
        at = data.find(deleted)
        if at < 0 or at % 32:
            raise RuntimeError(f"no deleted entry of {name}")
        out.seek(at)
        out.write(b"NOTE    TXT\x20" + bytes(20))


def overwrite_deleted_photo(volume, photos, cluster):
    """A file written after the deletion that takes the middle third of the deleted photograph's
    clusters: a placeholder holding the photograph's own start takes the first third, then goes."""
    photo = open(photos[DELETED_PHOTO], "rb").read()
    third = -(-len(photo) // cluster) // 3 * cluster
    spare = os.path.join(os.path.dirname(volume), "spare.bin")
    for name, fill in (("HEAD.TMP", photo[:third]), ("LATER.BIN", random.Random(11).randbytes(third))):
        with open(spare, "wb") as out:
            out.write(fill)
        mtools("mcopy", "-i", volume, spare, f"::{name}")
    mtools("mdel", "-i", volume, "::HEAD.TMP")
    os.remove(spare)


def shuffle_blocks(path, pages):
    """A SmartMedia card's good blocks but the information block moved to other places within
    their zones (a block's address counts within its zone)."""
    card = Card(path, "sm", pages)
    size, image = card.block_bytes, bytearray(open(path, "rb").read())
    rng = random.Random(5)
    for zone in range(0, card.count, 1024):
        movable = [n for n in range(zone, min(zone + 1024, card.count)) if not card.bad(n) and not card.system(n)]
        places = movable[:]
        rng.shuffle(places)
        blocks = [bytes(image[n * size:(n + 1) * size]) for n in movable]
        for place, block in zip(places, blocks):
            image[place * size:(place + 1) * size] = block
    card.image.close()
    with open(path, "wb") as out:
        out.write(image)


def stale_copies(path, pages, pairs):
    """Logical blocks that hold photographs moved to the first block of each pair, and beside each
    an older copy in the pair's second block: the block's first half of pages, the rest erased,
    as a power loss mid-write leaves a camera's card."""
    card = Card(path, "sm", pages)
    size, record = card.block_bytes, card.record
    image = bytearray(open(path, "rb").read())
    used = [(logical, block) for logical, block in sorted(card.carriers().items())
            if photograph_starts(card.data(block))]
    card.image.close()
    for (logical, block), (newer, older) in zip(used, pairs):
        data = bytes(image[block * size:(block + 1) * size])
        image[block * size:(block + 1) * size] = b"\xff" * size
        image[newer * size:(newer + 1) * size] = data
        image[older * size:(older + 1) * size] = data[:pages // 2 * record] + b"\xff" * (size - pages // 2 * record)
    with open(path, "wb") as out:
        out.write(image)


def photograph_starts(data):
    return any(data[at:at + 3] == b"\xff\xd8\xff" for at in range(0, len(data), SECTOR))


def fill_factory_volume(path, photos):
    """A Memory Stick Pro's factory volume (from sector 63) filled as a plain card's."""
    offset = 63 * SECTOR
    with open(path, "rb") as card:
        card.seek(offset)
        boot = card.read(SECTOR)
    fill_volume(f"{path}@@{offset}", photos, boot[13] * struct.unpack_from("<H", boot, 11)[0])


def master_boot_record(spec, start, sectors):
    kind = {12: 0x01, 16: 0x06 if sectors >= 65536 else 0x04, 32: 0x0C}[spec["fat"]]
    record = bytearray(SECTOR)
    record[446:462] = struct.pack("<B3sB3sII", 0, b"\xff\xff\xff", kind, b"\xff\xff\xff", start, sectors - start)
    record[510:512] = b"\x55\xaa"
    return bytes(record)


def description(card, image):
    """The machine's description of the card (docs/machine.md)."""
    spec = spec_of(card)
    kind = {"ls120": "floppy"}.get(spec["kind"], spec["kind"])
    described = {"kind": kind, "image": image}
    if spec["kind"] == "sm":
        described["deviceCode"] = spec["code"]
    elif spec["kind"] == "ms":
        described.update(blocks=spec["blocks"], pagesPerBlock=spec["pages"])
    else:
        described["sectors"] = spec["sectors"]
    if spec.get("bad"):
        described["factoryBadBlocks"] = spec["bad"]
    if spec.get("untold"):
        described["geometryHidden"] = True
    return described


def machine_made(work, names):
    """Cards the machine makes fresh (those of `names`, described as CARDS says) and the default
    machine's cards, made by starting the program once on each."""
    for first in range(0, len(names), 12):
        readers = [{"bus": "usb", "maker": True, "letter": chr(ord("E") + i),
                    "card": description(name, os.path.join(work, name + ".img"))}
                   for i, name in enumerate(names[first:first + 12])]
        program.run_machine(work, "made", {"version": 1, "windows": "xp", "readers": readers}, "press 1\nquit\n")
    program.run_machine(work, "default", None, "press 1\nquit\n")


def target_name(card, operation="restore-same"):
    """The card fresh from the factory that a restore or duplicate writes onto: of the same kind
    and size (with the layout the card's `target` gives), or of the size of a restore onto a
    larger or smaller card."""
    return card + {"restore-larger": "~larger", "restore-smaller": "~smaller"}.get(operation, "~target")


# The fresh raw flash cards restores write onto.
OWN = ("default", "bad", "shuffled", "stale", "target", "larger", "smaller")
TARGETS = {target_name(name): {**{k: v for k, v in spec.items() if k not in OWN}, **spec.get("target", {})}
           for name, spec in CARDS.items() if spec["kind"] in FLASH | {"mspro"} and "only" not in spec}
TARGETS.update({target_name(name, f"restore-{size}"): {**{k: v for k, v in spec.items() if k not in OWN}, **spec[size]}
                for name, spec in CARDS.items() for size in ("larger", "smaller") if size in spec})


def spec_of(card):
    return CARDS.get(card) or TARGETS[card]


def recipe():
    """What the cards are made from: their table, this file and the other files' maker."""
    sources = b"".join(open(path, "rb").read() for path in (other_files.__file__, camera_files.__file__, __file__))
    return hashlib.sha256(repr(CARDS).encode() + sources).hexdigest()


def make_all(work):
    ready = os.path.join(work, "ready")
    if os.path.exists(ready):
        with open(ready) as made:
            if made.read() == recipe():
                return
        shutil.rmtree(work)  # cards of an older recipe: a case must never judge by them
    os.makedirs(work, exist_ok=True)
    flash = [n for n, s in CARDS.items() if s["kind"] in FLASH | {"mspro"} and "default" not in s]
    machine_made(work, flash + sorted(TARGETS))
    default_cards = program.default_cards(os.path.join(work, "default"))
    for name, spec in CARDS.items():
        if "default" in spec:
            shutil.copyfile(os.path.join(default_cards, spec["default"]), os.path.join(work, name + ".img"))
        if spec.get("shuffled"):
            shuffle_blocks(os.path.join(work, name + ".img"), pages_per_block(name))
        if spec.get("stale"):
            stale_copies(os.path.join(work, name + ".img"), pages_per_block(name), spec["stale"])
    photos = default_photos(work, os.path.join(default_cards, "cf.img"))
    other_files.make(os.path.join(work, "others"))
    camera_files.make(os.path.join(work, "camera"))
    for name, spec in CARDS.items():
        if spec["kind"] not in FLASH | {"mspro"} and spec.get("needs") not in NOT_YET_TOOLED:
            make_plain(os.path.join(work, name + ".img"), spec, photos, os.path.join(work, "others"))
        if spec["kind"] == "mspro":
            fill_factory_volume(os.path.join(work, name + ".img"), photos)
    with open(ready, "w") as made:
        made.write(recipe())


def default_photos(work, card):
    folder = os.path.join(work, "photos")
    os.makedirs(folder, exist_ok=True)
    mtools("mcopy", "-n", "-i", f"{card}@@{63 * SECTOR}", "::DCIM/100KESTR/IMG_0001.JPG",
           "::DCIM/100KESTR/IMG_0002.JPG", "::DCIM/100KESTR/IMG_0004.JPG", folder)
    return sorted(os.path.join(folder, f) for f in os.listdir(folder))


def copy_card(source, path):
    """A copy of a card that keeps its runs of zeros as holes: cards of gigabytes stay small."""
    subprocess.run(["cp", "--sparse=always", source, path], check=True)


def pattern_card(path, sectors):
    with open(path, "wb") as out:
        for _ in range(sectors):
            out.write(PATTERN)


def photo_name(number):
    return f"IMG_{number + 1:04d}.JPG"


def photographs(work):
    """The photographs the plain cards were filled with, by their names there."""
    folder = os.path.join(work, "photos")
    return {photo_name(n): open(os.path.join(folder, name), "rb").read()
            for n, name in enumerate(sorted(os.listdir(folder)))}


def wipe_volume(path, offset):
    """The volume's boot sector gone: a card whose file system no longer tells where its files lie."""
    with open(path, "r+b") as out:
        out.seek(offset)
        out.write(bytes(SECTOR))


def known_files(work):
    """The files the matrix filled its cards with, by name: photographs, files of other types and
    the camera's."""
    known = photographs(work)
    known.update(other_files.files(os.path.join(work, "others")))
    known.update(camera_files.files(os.path.join(work, "camera")))
    return known


# The files a card's person deleted, and the photograph a camera left in free clusters: what
# "Recover only Deleted files" brings back.
DELETED_NAMES = [photo_name(DELETED_PHOTO), *other_files.DELETED, *CAMERA_DELETED]


def damage_image(path, card, spec):
    """A used-space image (of the FAT16 card given) damaged as `image_damage` says: a cluster
    record dropped, a chain value past the volume's last cluster or in the reserved range, a
    FAT too small for the volume's clusters, an invalid media byte."""
    data = open(card, "rb").read()
    offset = volume_offset(data)
    v = Volume(data, offset)
    image = bytearray(open(path, "rb").read())
    boot = HEADER + offset
    records = boot + max(v.reserved, 1) * v.unit + v.root_sectors() * v.unit
    size = 8 + v.cluster_sectors * v.unit
    chained = next(at for at in range(records, len(image), size)
                   if 2 < struct.unpack_from("<I", image, at + 4)[0] < 0xFFF0)
    damage = spec["image_damage"]
    if damage == "record-dropped":
        del image[chained:chained + size]
    elif damage.startswith("chain"):
        struct.pack_into("<I", image, chained + 4, 0x7FFF if damage == "chain-past-end" else 0xFFF0)
    elif damage == "fat-too-small":
        struct.pack_into("<H", image, boot + 22, 1)
    else:
        image[boot + 21] = 0
    with open(path, "wb") as out:
        out.write(image)
