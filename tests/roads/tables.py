"""The road matrix's dimensions, the rules that say which values meet, and its two lists.

A value that names `needs` waits for test tooling the machine lacks; its cases are made (so the
case numbers stay put) and reported as skipped until the name leaves NOT_YET_TOOLED.
"""

FAMILIES = ["95", "98", "me", "nt4", "2000", "xp"]
NINE_X = {"95", "98", "me"}

# Tooling the machine does not have yet: remove a name when it lands.
NOT_YET_TOOLED = set()

# Reader: its description, the card kinds it takes.
READERS = {
    "usb-newer": ({"bus": "usb", "maker": True, "firmware": "newer"}, {"cf", "sm", "ms", "mspro"}),
    "usb-older": ({"bus": "usb", "maker": True, "firmware": "older"}, {"cf", "sm", "ms"}),
    "usb-wide": ({"bus": "usb", "maker": True, "firmware": "wide"}, {"cf", "sm", "ms", "mspro"}),
    "usb-other": ({"bus": "usb"}, {"cf", "mmcsd"}),
    "ide": ({"bus": "ide", "maker": True}, {"cf", "sm", "ms", "mspro"}),
    "pcmcia": ({"bus": "pcmcia", "maker": True}, {"cf", "sm", "ms", "mspro"}),
    "floppy": ({"bus": "floppy"}, {"floppy"}),
    "ls120": ({"bus": "ls120"}, {"ls120"}),
    # Two readers of one model side by side, the case's card in the first or the second.
    "twin-first": ({"bus": "usb", "maker": True, "firmware": "newer"}, {"cf", "sm", "ms", "mspro"}),
    "twin-second": ({"bus": "usb", "maker": True, "firmware": "newer"}, {"cf", "sm", "ms", "mspro"}),
}
TWINS = {"twin-first", "twin-second"}

# Card: kind, how it is made (cards.py), size, whether it holds a FAT volume, tooling needed.
#   plain cards: sectors, and `layout` for mkfs.fat: fat type, partition start (None: no
#   partition table), logical sector size, hidden sectors written (None: as mkfs.fat writes),
#   and `damage` of the boot sector after filling.
CARDS = {
    # `others`: files of other types than photographs too (other_files.py); `far`: a photograph
    # three quarters into the volume.
    "cf-fat16-mbr": dict(kind="cf", sectors=65536, fat=16, start=63, others=True),
    "cf-fat12-at2048": dict(kind="cf", sectors=16384, fat=12, start=2048, others=True),
    "cf-fat32-bare": dict(kind="cf", sectors=139264, fat=32, start=None, far=True),
    "sd-fat16-mbr": dict(kind="mmcsd", sectors=65536, fat=16, start=63, far=True),
    "sd-fat32-at8192": dict(kind="mmcsd", sectors=139264, fat=32, start=8192, others=True),
    "cf-hidden-wrong": dict(kind="cf", sectors=32768, fat=16, start=63, hidden=0),
    "cf-sector1024": dict(kind="cf", sectors=65536, fat=16, start=63, logical=1024),
    "cf-sector2048-bare": dict(kind="cf", sectors=65536, fat=16, start=None, logical=2048),
    "cf-total-ffffffff": dict(kind="cf", sectors=32768, fat=16, start=63, damage="total"),
    "cf-longer-volume": dict(kind="cf", sectors=32768, fat=16, start=63, damage="longer"),
    "cf-bytes-per-sector-0": dict(kind="cf", sectors=32768, fat=16, start=63, damage="bytes-per-sector"),
    "cf-cluster-sectors-0": dict(kind="cf", sectors=32768, fat=16, start=63, damage="cluster-sectors"),
    "cf-fats-255": dict(kind="cf", sectors=32768, fat=16, start=63, damage="fats"),
    "cf-total-0": dict(kind="cf", sectors=32768, fat=16, start=63, damage="total-0"),
    "cf-root-ffff": dict(kind="cf", sectors=32768, fat=16, start=63, damage="root-entries"),
    # The deleted photograph's middle taken by a file written after its deletion.
    "cf-photo-overwritten": dict(kind="cf", sectors=32768, fat=16, start=63, overwritten=True),
    "cf-blank": dict(kind="cf", sectors=32768, fat=None),
    # A card under a million bytes: its capacity in decimal megabytes is 0.
    "cf-tiny": dict(kind="cf", sectors=1900, fat=12, start=None),
    "floppy-1440": dict(kind="floppy", sectors=2880, fat=12, start=None, floppy=True, others=True),
    "floppy-1440-blank": dict(kind="floppy", sectors=2880, fat=None),
    "floppy-720": dict(kind="floppy", sectors=1440, fat=12, start=None, floppy=True, needs="floppy-geometries"),
    "floppy-1200": dict(kind="floppy", sectors=2400, fat=12, start=None, floppy=True, needs="floppy-geometries"),
    "floppy-2880": dict(kind="floppy", sectors=5760, fat=12, start=None, floppy=True, needs="floppy-geometries"),
    "ls120": dict(kind="ls120", sectors=245760, fat=16, start=None),
    # Raw flash cards as the machine makes them (the default machine's hold photographs).
    "sm-32-photos": dict(kind="sm", code=0x75, default="sm.img"),
    # The same card with its blocks moved within their zones, as a camera's writes leave them.
    "sm-32-shuffled": dict(kind="sm", code=0x75, default="sm.img", shuffled=True),
    "sm-4": dict(kind="sm", code=0xE5),
    "sm-8": dict(kind="sm", code=0xE6),
    "sm-16-bad0": dict(kind="sm", code=0x73, bad=[0, 77]),
    "sm-64": dict(kind="sm", code=0x76),
    "sm-128-bad": dict(kind="sm", code=0x79, bad=[5, 1500]),
    "ms-64-photos": dict(kind="ms", blocks=4096, pages=32, default="ms.img"),
    "ms-16": dict(kind="ms", blocks=2048, pages=16),
    "ms-16-bad0": dict(kind="ms", blocks=2048, pages=16, bad=[0]),
    "ms-32-bad": dict(kind="ms", blocks=2048, pages=32, bad=[300]),
    "mspro-32": dict(kind="mspro", sectors=65536, fat=16),
}
FLASH = {"sm", "ms"}

OPERATIONS = ["backup-whole", "backup-used", "restore-same", "restore-used", "restore-larger",
              "restore-smaller", "restore-other", "duplicate", "format-quick", "format-full"]

# Event: what happens to which card; a fault's answer is the error prompt's.
EVENTS = ["none", "read-fault/Abort", "read-fault/Retry", "read-fault/Ignore", "read-fault/IgnoreAll",
          "write-fault/Abort", "write-fault/Retry", "write-fault/Ignore", "write-fault/IgnoreAll", "erase-fault/Abort",
          "erase-fault/Retry", "erase-fault/Ignore", "erase-fault/IgnoreAll",
          "pulled/start", "pulled/tenth", "pulled/half", "pulled/late", "write-protected", "declined",
          "output-full"]

# Commands after which a pulled card leaves, by moment.
PULLED_AFTER = {"start": 3, "tenth": 25, "half": 120, "late": 600}


def kind_of(card):
    return CARDS[card]["kind"]


def plain(card):
    return kind_of(card) not in FLASH


def reads(operation):
    return operation.startswith(("backup", "duplicate", "recover"))


def writes(operation):
    return operation.startswith(("restore", "duplicate", "format"))


def meets(case):
    """Whether the values of a (partial) case can meet on one road."""
    family, reader, card = case.get("family"), case.get("reader"), case.get("card")
    operation, event = case.get("operation"), case.get("event")
    if reader and card and kind_of(card) not in READERS[reader][1]:
        return False
    if card and operation:
        if operation in ("backup-used", "restore-used") and not plain(card):
            return False
        if operation in ("restore-larger", "restore-smaller") and other_size(card, operation) is None:
            return False
        if operation == "restore-other" and kind_of(card) in ("floppy", "ls120"):
            return False
        if reader and operation == "restore-other" and other_kind(card, reader) is None:
            return False
    if operation and event:
        fault = event.split("/")[0]
        if fault == "read-fault" and not reads(operation):
            return False
        if fault in ("write-fault", "declined") and not writes(operation):
            return False
        if fault == "declined" and operation == "duplicate":
            return False
        if fault == "erase-fault" and not writes(operation):
            return False
        if event == "output-full" and not operation.startswith(("backup", "recover")):
            return False
        # The format's erase prompt has no Retry.
        if event in ("write-fault/Retry", "erase-fault/Retry") and operation.startswith("format"):
            return False
    # A plain card meets an erase fault only on its way onto a raw flash card.
    if card and event and event.startswith("erase-fault") and plain(card) and operation not in (None, "restore-other"):
        return False
    return sizes_meet(case) and duplicate_prompts_known(case)


def needs(case):
    """The tooling a case waits for, or None."""
    if "needs" in CARDS[case["card"]]:
        return CARDS[case["card"]]["needs"]
    if case["reader"] in TWINS and case["family"] in NINE_X:
        return "twin-readers-9x"
    return None


# Faults of today's program that other work mends; a case that matches (every key given equal,
# a value ending in "*" as a prefix, a tuple any of its values) is reported "known" instead of
# "fail". Shrink as the mends land.
KNOWN_OPEN = [
    (dict(family="nt4", reader="usb-other", card="cf-sector2048-bare", operation="format-*", event="write-protected"),
     "on Windows NT4 a write-protected card in another maker's reader, its volume of 2048-byte sectors, is not told "
     "write protected: the format fails at its first write, nothing written"),
]

def matches(pattern, case):
    return all(any(value_matches(w, case[key]) for w in (want if isinstance(want, tuple) else (want,)))
               for key, want in pattern.items())


def value_matches(want, value):
    return value.startswith(want[:-1]) if want.endswith("*") else value == want


def listed_reason(table, case):
    return next((reason for pattern, reason in table if matches(pattern, case)), None)


# SmartMedia of the other size codes and Memory Stick of the other sizes, and the low-level
# format: the Format page's raw flash road, full, in panoramic mode where the card takes it,
# judged by the formatted card's volume and its factory-bad blocks still marked.
CARDS.update({
    "sm-1-bad0": dict(kind="sm", code=0x6E, bad=[0, 200], only="format"),
    "sm-2": dict(kind="sm", code=0xEA, only="format"),
    "sm-256-bad": dict(kind="sm", code=0x71, bad=[2, 9000], only="format"),
    "sm-512": dict(kind="sm", code=0xDC, only="format"),
    "sm-1g-bad": dict(kind="sm", code=0xD3, bad=[1024], only="format-quick"),
    "sm-2g-bad0": dict(kind="sm", code=0xD5, bad=[0, 131071], only="format-quick"),
    "ms-4": dict(kind="ms", blocks=512, pages=16),
    "ms-8-bad": dict(kind="ms", blocks=1024, pages=16, bad=[1, 700]),
    "ms-128-bad0": dict(kind="ms", blocks=8192, pages=32, bad=[0, 5000]),
})
OPERATIONS.append("format-low-level")


def sizes_meet(case):
    """A card meets the operations its `only` begins: cards of 256-byte pages (their backups'
    checkers read 512-byte pages) and of hundreds of megabytes (a copy per case) the formats,
    those of gigabytes the quick one (a full format takes minutes); the low-level format takes
    the cards of the maker's raw flash commands."""
    card, operation = case.get("card"), case.get("operation")
    if card and operation and not operation.startswith(CARDS[card].get("only", "")):
        return False
    return not (card and operation == "format-low-level" and kind_of(card) not in FLASH | {"mspro"})


def duplicate_prompts_known(case):
    """Before Duplicate asks for the other card its read prompts must come in a known number. On a
    raw flash card Ignore asks for each page or for each run of sectors, as the reader's road
    reads the card: a run of its own counts them first (scenario.counted_prompts). A fault that
    happens once on a fresh card's system area, or on the first sector of a blank card (its only
    place to strike), is taken by the reads before the run."""
    card, operation, event = case.get("card"), case.get("operation"), case.get("event")
    if not (card and operation == "duplicate" and event in ("read-fault/Ignore", "read-fault/Retry")):
        return True
    if plain(card):
        return CARDS[card].get("fat", "") is not None
    return event == "read-fault/Ignore" or "default" in CARDS[card]


# Recovery: over the deleted entries of a card's file system, and over its raw sectors (a plain
# card whose volume's boot sector the case wipes, a raw flash card read through its block map).
# Its events: the output drive pulled during the run, and the answers of the questions a
# recovery asks (the page's Cancel, the Options' low free space).
OPERATIONS += ["recover-deleted", "recover-raw"]
EVENTS += ["output-pulled", "cancel/Yes", "cancel/No", "low-space/Yes", "low-space/No"]
RECOVERY_ONLY = ("cancel/", "low-space/")


def recovery_meets(case):
    card, operation, event = case.get("card"), case.get("operation"), case.get("event")
    if card and operation and operation.startswith("recover-deleted") and not plain(card):
        return False
    # The page's Cancel is pressed as the run starts: on raw flash cards the block map's own
    # dialog holds the run then.
    if card and event and event.startswith("cancel/") and kind_of(card) in FLASH:
        return False
    if operation and event:
        if event.startswith(RECOVERY_ONLY) and not operation.startswith("recover"):
            return False
        if event == "output-pulled" and not operation.startswith(("backup", "recover")):
            return False
    return True


_meets_before_recovery = meets


def meets(case):  # noqa: F811 (the recovery's rules on top of the other roads')
    return _meets_before_recovery(case) and recovery_meets(case)


def reads_raw(family, reader):
    """Whether the reader reads a raw flash card page by page (else it shows the card as plain
    sectors): not through the wide firmware, on NT4, nor through the older firmware on 2000 and
    XP."""
    return reader != "usb-wide" and family != "nt4" and not (family in ("2000", "xp") and reader == "usb-older")


# A Memory Stick whose reader does not tell its size: read page by page, the recovery asks for
# it in the media type dialog, answered with the stick's size or Cancel.
CARDS["ms-64-untold"] = dict(kind="ms", blocks=4096, pages=32, default="ms.img", untold=True, only="recover")
# The block map's dialog, shown while a raw flash card read page by page is mapped: its Cancel
# pressed, and the question that follows answered Yes or No.
EVENTS += ["media-size/Cancel", "block-map/Yes", "block-map/No"]


def raw_dialogs_meet(case):
    family, reader, card = case.get("family"), case.get("reader"), case.get("card")
    operation, event = case.get("operation"), case.get("event")
    if not (event or "").startswith(("media-size/", "block-map/")):
        return True
    if card and not (CARDS[card].get("untold") if event.startswith("media-size/") else kind_of(card) in FLASH):
        return False
    if reader and not READERS[reader][1] & FLASH:
        return False
    if operation and not operation.startswith("recover-raw"):
        return False
    return reads_raw(family, reader)


_meets_before_raw_dialogs = meets


def meets(case):  # noqa: F811 (the raw flash dialogs' rules on top)
    return _meets_before_raw_dialogs(case) and raw_dialogs_meet(case)


# Targets of a layout of their own (`target`: the changes made to the card a restore or
# duplicate writes onto), raw flash cards of another size (`larger`, `smaller`: the target's
# changes for those restores), floppies restored onto the floppy of the next real size.
FLOPPY_SIZES = [1440, 2400, 2880, 5760]


def other_size(card, operation):
    """The target of a restore onto a larger or smaller card: its sectors (plain cards) or its
    spec's changes (raw flash cards); None when there is no such card."""
    spec, larger = CARDS[card], operation == "restore-larger"
    if spec["kind"] in FLASH:
        return spec.get("larger" if larger else "smaller")
    if spec["kind"] in ("floppy", "ls120"):
        sizes = [s for s in FLOPPY_SIZES if (s > spec["sectors"] if larger else s < spec["sectors"])]
        return (min(sizes) if larger else max(sizes)) if sizes else None
    return spec["sectors"] + (8192 if larger else -1024)


# The card of another kind a restore-other writes onto is a 32 MB one.
OTHER_KIND_SECTORS = 65536


def other_kind(card, reader):
    """The kind a restore-other writes onto: a plain card onto SmartMedia where its reader takes
    it, else onto the other plain kind the reader takes; a raw flash card onto CompactFlash."""
    if not plain(card):
        return "cf"
    if "sm" in READERS[reader][1]:
        return "sm"
    return next(iter(READERS[reader][1] & {"cf", "mmcsd"} - {kind_of(card)}), None)


# A stale older copy of a logical block beside the newer one, as a power loss mid-write leaves
# it: (block that carries the data, block of the older copy, its first pages only). The first
# pair's older copy lies after the data's, the second's before.
STALE = [(900, 910), (930, 920)]
# Used-space images damaged after their backup: a restore must refuse them, the card untouched.
IMAGE_DAMAGE = ("record-dropped", "chain-past-end", "chain-reserved", "fat-too-small", "media-byte")

CARDS["sm-32-photos"].update(larger=dict(code=0x76), smaller=dict(code=0x73))
CARDS["ms-64-photos"].update(larger=dict(blocks=8192), smaller=dict(blocks=2048))
CARDS.update({
    "sm-32-onto-bad0": dict(kind="sm", code=0x75, default="sm.img", target=dict(bad=[0, 3, 700])),
    "ms-64-onto-moved-boot": dict(kind="ms", blocks=4096, pages=32, default="ms.img", target=dict(bad=[0])),
    "sm-32-stale": dict(kind="sm", code=0x75, default="sm.img", stale=STALE),
    "sm-32-stale-onto-bad": dict(kind="sm", code=0x75, default="sm.img", stale=STALE,
                                 target=dict(bad=[STALE[0][0]])),
    # A camera's card: large Exif photographs, films, JPEGs of every build, spread over the card;
    # a photograph in free clusters before the newest deleted entry, deleted ones past cluster
    # 65,535 (camera_files.py).
    "cf-fat32-camera": dict(kind="cf", sectors=393216, fat=32, start=63, camera=True),
    # Boot sectors whose fields describe no volume, on cards of 64 MB to 2 GB.
    "cf-64-reserved-ffff": dict(kind="cf", sectors=131072, fat=16, start=63, damage="reserved", only="recover"),
    "cf-64-fat-sectors-0": dict(kind="cf", sectors=131072, fat=16, start=63, damage="fat-sectors-0",
                                only="recover"),
    "cf-64-media-0-bare": dict(kind="cf", sectors=131072, fat=16, start=None, damage="media", only="recover"),
    "cf-256-root-cluster": dict(kind="cf", sectors=524288, fat=32, start=63, damage="root-cluster",
                                only="recover", far=True),
    "cf-256-cluster-sectors-3": dict(kind="cf", sectors=524288, fat=32, start=None, damage="cluster-sectors-3",
                                     only="recover"),
    "sd-2g-hidden-ffff": dict(kind="mmcsd", sectors=4194304, fat=32, start=8192, damage="hidden", only="recover"),
    "cf-2g-reserved-ffff": dict(kind="cf", sectors=4194304, fat=32, start=63, damage="reserved", only="recover"),
})
CARDS.update({f"cf-used-{damage}": dict(kind="cf", sectors=32768, fat=16, start=63, image_damage=damage,
                                        only="restore-used") for damage in IMAGE_DAMAGE})
# "Always start from 0th Sector" checked (unchecked on a fresh machine, as the other cases run).
OPERATIONS += ["recover-deleted-sector0", "recover-raw-sector0"]
