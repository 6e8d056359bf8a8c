"""One case as a machine description and a script: which cards sit in which readers, which card
the event strikes, and the steps of the operation. Boxes are answered by role (reply A|B|C):
the error prompt with the case's answer, a message box with OK, else Yes; a declined case
answers the first box (the confirmation) with Cancel or No."""
import os
import random

from tables import (CARDS, FLASH, OTHER_KIND_SECTORS, PULLED_AFTER, READERS, TWINS, kind_of, other_kind, other_size,
                    plain, reads_raw)
from cards import SECTOR, SM_PAGES, copy_card, description, page_bytes, pages_per_block, pattern_card, target_name
from judges import Card

SOURCE, TARGET, OTHER = "E", "G", "F"
# The drive of the output folder that goes away: a fresh card that leaves after so many writes,
# as the output folder's first file is being written.
OUTPUT, OUTPUT_SECTORS, OUTPUT_WRITES = "H", 65536, 8
LOW_SPACE = 4 << 20  # below what the recovery's Options call enough
OUTPUT_FREE = 30000  # room for a recovery's first photograph, not for all of them
REPLIES = 40  # boxes a run may show after its start (Ignore asks again for each page)


def reader(name, letter, card, product=None):
    described = {**READERS[name][0], "letter": letter, "card": card}
    if product:
        described["product"] = product
    return described


def letters(case):
    """The letters of the case's card and of the card written (restore and duplicate targets)."""
    bus = READERS[case["reader"]][0]["bus"]
    if bus in ("floppy", "ls120"):
        return "A", "B"
    return (OTHER if case["reader"] == "twin-second" else SOURCE), TARGET


def struck_card(case):
    """Which card the event strikes: the card written by restores, formats and duplicate's writes,
    else the card read."""
    operation, event = case["operation"], case["event"]
    if operation.startswith(("restore", "format")):
        return "target" if operation.startswith("restore") else "source"
    return "target" if event.startswith(("write", "erase")) or event == "write-protected" else "source"


def apply_event(card, case, source, rng):
    """The event on the card it strikes: a fault on a sector of the first 3000 (read by every
    whole copy) or on the first block that holds data, once when the answer goes on. Duplicate's
    read faults strike the last sector that holds data or the block of the last logical block:
    the reads before the run (the volume's system area) must not take a fault that happens
    once, as the prompts before the card swap are counted."""
    event = case["event"]
    kind = event.split("/")[0]
    if kind in ("read-fault", "write-fault", "erase-fault"):
        op = kind.split("-")[0]
        times = 1 if event.endswith("Retry") else "always"
        late = case["operation"] == "duplicate" and op == "read"
        if card["kind"] not in FLASH:
            span = CARDS[case["card"]].get("sectors", 4000)
            sector = last_data_sector(source) if late else rng.randrange(0, min(span, 3000))
            card["faults"] = [{"op": op, "sector": sector, "times": times}]
        else:
            carriers = struck_flash(card, case, source).carriers()
            block = carriers[max(carriers)] if late else min(carriers.values())
            card["faults"] = [{"op": op, "block": block, "times": times}]
    elif kind == "pulled":
        card["pulledAfterCommands"] = PULLED_AFTER[event.split("/")[1]]
    elif event == "write-protected":
        card["writeProtected"] = True


def struck_flash(card, case, source):
    """The raw flash card whose blocks place a fault: the source's (a fresh target's blocks lie
    where the source's do), or the SmartMedia a plain card is restored onto."""
    if plain(case["card"]):
        return Card(card["image"], card["kind"], SM_PAGES[card["deviceCode"]])
    return Card(source, kind_of(case["card"]), pages(case["card"]), page_bytes(case["card"]))


def last_data_sector(path):
    with open(path, "rb") as card:
        return max(len(card.read().rstrip(b"\0")) - 1, 0) // SECTOR


def machine(case, images, rng):
    """The description: the case's card, its twin's bystander, the target reader."""
    source_letter, target_letter = letters(case)
    source = description(case["card"], images["source"])
    target = images.get("target_description")
    apply_event(target if struck_card(case) == "target" and target else source, case, images["source"], rng)
    readers = [reader(case["reader"], source_letter, source)]
    if case["reader"] in TWINS:
        other = OTHER if source_letter == SOURCE else SOURCE
        readers.append(reader(case["reader"], other, description(case["card"], images["bystander"])))
    if target:
        readers.append(reader(case["reader"], target_letter, target, product="Second Reader"))
    if case["event"] == "output-pulled":
        card = {"kind": "cf", "image": images["output"], "sectors": OUTPUT_SECTORS, "pulledAfterWrites": OUTPUT_WRITES}
        readers.append({"bus": "usb", "letter": OUTPUT, "card": card})
    readers.sort(key=lambda r: r["letter"])
    return {"version": 1, "windows": case["family"], "readers": readers}


def answers(case, count):
    """The replies to the run's boxes: a fault's answer goes to the first two (the prompt comes
    after at most one question); Retry stops there, so a box that keeps asking ends."""
    event = case["event"]
    # A full format erases the factory's bad blocks too, and asks: a person goes on past them.
    unfaulted = "Ignore" if event == "none" and case["operation"] in ("format-full", "format-low-level") else "Abort"
    prompt = event.split("/")[1] if "fault" in event else unfaulted
    later = "Abort" if prompt == "Retry" else prompt
    return "".join(f"reply {prompt if n < 2 else later}|OK|Yes|Cancel\n" for n in range(count))


def backup_script(case, letter, image, free_bytes=None):
    """The Backup page's steps up to the start. Raw flash cards keep the page's own choice: some
    readers show them as plain sectors (the choice is offered, used space first), the others
    copy them whole, block by block (no choice)."""
    steps = f"press 1\ndevice {letter}:\ntab Tools\npress 1171\ntext 1039 {image}\n"
    if plain(case["card"]):
        steps += f"check {1096 if case['operation'].endswith('used') else 1097}\n"
    if free_bytes is not None:
        steps += f"freespace {free_bytes}\n"
    return steps + "press 1052\n"


def script(case, images):
    """The steps of the operation the case runs (restores read an image made before)."""
    operation, event = case["operation"], case["event"]
    source_letter, target_letter = letters(case)
    more = answers(case, REPLIES) + "wait 500\nclose\nquit\n"
    first = "reply Cancel|No\n" if event == "declined" else ""
    if operation.startswith("recover"):
        return recovery_script(case, source_letter, images["out_windows"]) + answers(case, REPLIES) + "wait 500\nquit\n"
    if operation.startswith("backup"):
        free = card_bytes(case["card"]) // 2 if event == "output-full" else None
        return backup_script(case, source_letter, images["image_windows"], free) + more
    if operation.startswith("restore"):
        return (f"press 1\ndevice {target_letter}:\ntab Tools\npress 1169\ntext 1058 {images['image_windows']}\n"
                f"press 1067\n{first}" + more)
    if operation == "duplicate":
        boxes = images.get("boxes_before_swap", 1)
        return (f"{duplicate_start(source_letter)}{answers(case, boxes)}wait 500\n"
                f"card swap {source_letter}: {target_letter}:\n" + more)
    choice = 1082 if operation == "format-quick" else 1083
    panoramic = "check 1278\n" if operation == "format-low-level" and offers_panoramic(case) else ""
    return (f"press 1\ndevice {source_letter}:\ntab Tools\npress 1172\ncheck {choice}\n{panoramic}uncheck 1085\n"
            f"press 1089\n{first}" + more)


def duplicate_start(letter):
    return f"press 1\ndevice {letter}:\ntab Tools\npress 1170\npress 1068\n"


def counting_prompts(case):
    """Whether Duplicate's read prompts before the card swap come in a number only a run tells: on
    raw flash cards Ignore is asked per page or per run of sectors, and on some roads the reads
    before the run (a volume's system area) take a fault that happens once. A reply meant for a
    prompt that never came would answer the swap's box before the card is swapped."""
    return case["operation"] == "duplicate" and case["event"].startswith("read-fault")


def counting_script(case):
    """A Duplicate that answers every read prompt as the case does and every box OK: its boxes
    before the card swap's are the count the case's run answers."""
    answer = case["event"].split("/")[1]
    return duplicate_start(letters(case)[0]) + f"reply {answer}|OK|Yes\n" * 600 + "wait 500\nquit\n"


def boxes_before(messages, text):
    """How many boxes came before the one that shows the text (all of them when none does)."""
    return next((n for n, message in enumerate(messages) if text in message), len(messages))


def offers_panoramic(case):
    """The Format page offers panoramic mode for a SmartMedia card its reader reads page by page."""
    return kind_of(case["card"]) == "sm" and reads_raw(case["family"], case["reader"])


def recovery_script(case, letter, folder):
    """The Recovery page's steps: Options (the output folder; deleted files only, or all files
    where a reader may show a raw flash card as plain sectors and the run walk its volume) and
    Recover, with the case's question answered where the run asks it."""
    event = case["event"]
    answer = event.split("/")[1] if "/" in event else None
    files = 1120 if case["operation"].startswith("recover-deleted") else 1121
    steps = f"press 1\ndevice {letter}:\ntab Recovery\npress 1038\ntext 1115 {folder}\ntext 1119 REC\ncheck {files}\n"
    steps += "check 1123\n" if case["operation"].endswith("sector0") else ""
    if event.startswith("low-space"):
        # No leaves the Options open: OK again once the disk has room.
        steps += f"freespace {LOW_SPACE}\nreply {answer}\npress 1\n"
        steps += "freespace off\npress 1\n" if answer == "No" else ""
    else:
        steps += "press 1\n"
    if event == "output-full":
        steps += f"freespace {OUTPUT_FREE}\n"
    steps += "press 1036\n" + media_size(case)
    if event.startswith("block-map/"):
        return steps + f"press 2\nreply {answer}\n"
    return steps + (f"press 1037\nreply {answer}\n" if event.startswith("cancel") else "")


def media_size(case):
    """The media type dialog's answer, where the run asks for the size of a stick read page by
    page (a stick pulled at the start has left before): Cancel, or the row of its size (4 MB first,
    each row twice the one before)."""
    spec = CARDS[case["card"]]
    if not (spec.get("untold") and reads_raw(case["family"], case["reader"])) or case["event"] == "pulled/start":
        return ""
    if case["event"] == "media-size/Cancel":
        return "press 2\n"
    megabytes = spec["blocks"] * spec["pages"] * SECTOR >> 20
    return f"select 1127 {(megabytes // 4).bit_length() - 1}\npress 1\n"


def card_bytes(card):
    spec = CARDS[card]
    if spec["kind"] == "sm":
        return 1 << 20  # a rough size is enough for a disk that fills half way
    if spec["kind"] == "ms":
        return spec["blocks"] * spec["pages"] * SECTOR
    return spec["sectors"] * SECTOR


def target(case, cards_folder, path):
    """The card a restore or duplicate writes onto, made at `path`, and its description: a raw
    flash card fresh from the factory (of the size of a restore onto a larger or smaller card),
    SmartMedia or the other plain kind for a plain card's restore onto another kind (CompactFlash
    for a raw flash card's), else a plain card of the pattern (floppies of a real size)."""
    operation, card = case["operation"], case["card"]
    other = other_kind(card, case["reader"]) if operation == "restore-other" else None
    if other == "sm" or not (other or plain(card)):
        name = target_name("sm-32-photos") if other else target_name(card, operation)
        copy_card(os.path.join(cards_folder, name + ".img"), path)
        return description(name, path)
    sectors = OTHER_KIND_SECTORS if other else CARDS[card]["sectors"]
    if operation in ("restore-larger", "restore-smaller"):
        sectors = other_size(card, operation)
    pattern_card(path, sectors)
    return {"kind": other or {"ls120": "floppy"}.get(kind_of(card), kind_of(card)), "image": path, "sectors": sectors}


def case_rng(seed, index):
    return random.Random(seed * 1000003 + index)


def pages(card):
    return pages_per_block(card) if kind_of(card) in ("sm", "ms") else None
