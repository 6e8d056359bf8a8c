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
from judges import Card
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
          "root-entries": [(17, b"\xff\xff")]}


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
    if spec.get("overwritten"):
        overwrite_deleted_photo(volume, photos, cluster)
    with open(volume, "r+b") as out:
        for at, field in DAMAGE.get(spec.get("damage"), []):
            out.seek(at)
            out.write(field)
        out.truncate((sectors - (start or 0)) * SECTOR)
    with open(volume, "rb") as source, open(path, "wb") as out:
        out.write(master_boot_record(spec, start, sectors) if start else b"")
        out.write(b"\0" * (offset - out.tell()) if start else b"")
        shutil.copyfileobj(source, out)
    os.remove(volume)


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


def target_name(card):
    """The card of the same kind and size, fresh from the factory, that a restore writes onto."""
    return card + "~target"


# The fresh raw flash cards restores write onto.
TARGETS = {target_name(name): {k: v for k, v in spec.items() if k not in ("default", "bad", "shuffled")}
           for name, spec in CARDS.items() if spec["kind"] in FLASH | {"mspro"} and "only" not in spec}


def spec_of(card):
    return CARDS.get(card) or TARGETS[card]


def recipe():
    """What the cards are made from: their table, this file and the other files' maker."""
    sources = b"".join(open(path, "rb").read() for path in (other_files.__file__, __file__))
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
    photos = default_photos(work, os.path.join(default_cards, "cf.img"))
    other_files.make(os.path.join(work, "others"))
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
