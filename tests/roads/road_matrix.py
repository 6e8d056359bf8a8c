#!/usr/bin/env python3
"""The road matrix: runs its cases through the real program and judges each by the truth.

Usage: road_matrix.py --program <Tarnlok> --work <folder> [--sample N | --case N[,N...]] [--jobs J]
                      [--seed S] [--report <file>] [--keep]

Without --sample or --case it runs every case. Each case ends as pass, fail, known (a fault on
the known-open list), listed (an outcome the program is asked to give that the rules call
unsound), or skipped (it needs tooling the machine lacks). The exit status is 1 when a case
fails. README.md says more.
"""
import argparse
import concurrent.futures
import hashlib
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cards  # noqa: E402
import expected  # noqa: E402
import format_layout  # noqa: E402
import generate  # noqa: E402
import judges  # noqa: E402
import lists  # noqa: E402
import program  # noqa: E402
import scenario  # noqa: E402
import tables  # noqa: E402

SUCCESS = {"backup": "Successfully completed the backup", "restore": "Successfully restored",
           "duplicate": "Successfully duplicated", "format": "Format completed successfully"}
# Boxes that ask before a run (or the person's own choice), which tell no failure.
ASKING = ("Please close all", "WARNING: Restore will delete", "Are you certain", "already exists")
RECOVERY_ASKING = ("Do you really want to cancel", "less than 5MB")
NOTHING_FOUND = "Could not find any valid image/file"
SWAP_BOX = "Please insert a new blank writable media"
NO_MEDIA = "Media NOT present"
# A raw flash card's run cancelled in the media type or the block map's dialog.
STOPPED_BEFORE_READING = ("media-size/Cancel", "block-map/Yes")
# The kinds of pass, by the first words of their reason.
PASS_KINDS = ("success right", "failure expected", "recovery", "declined")


def digest(path):
    if not os.path.exists(path):
        return None
    h = hashlib.sha1()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


class Case:
    def __init__(self, index, values, work):
        self.index, self.values = index, values
        self.folder = os.path.join(work, "cases", str(index))
        self.cards = os.path.join(work, "cards")
        self.operation = values["operation"]
        self.family = self.operation.split("-")[0]

    def path(self, name):
        return os.path.join(self.folder, name)

    def prepare(self):
        """Copies the cards into the case's folder; returns what the scenario needs."""
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.path("out"))
        card = self.values["card"]
        cards.copy_card(os.path.join(self.cards, card + ".img"), self.path("source.img"))
        images = {"source": self.path("source.img"), "image": self.path("out/card.FMB")}
        images["image_windows"] = program.windows_path(images["image"])
        images["out_windows"] = program.windows_path(self.path("out"))
        if self.values["event"] == "output-pulled":
            images["output"] = self.path("output.img")
            images["image_windows"] = scenario.OUTPUT + ":\\card.FMB"
            images["out_windows"] = scenario.OUTPUT + ":\\OUT"
        if self.operation.startswith("recover-raw") and tables.plain(card) and "damage" not in tables.CARDS[card]:
            offset = judges.volume_offset(judges.read(self.path("source.img")))
            if offset is not None:
                cards.wipe_volume(self.path("source.img"), offset)
        if self.values["reader"] in tables.TWINS:
            shutil.copyfile(self.path("source.img"), self.path("bystander.img"))
            images["bystander"] = self.path("bystander.img")
        if self.family in ("restore", "duplicate"):
            images["target"] = self.path("target.img")
            images["target_description"] = self.target(images["target"])
        return images

    def target(self, path):
        return scenario.target(self.values, self.cards, path)

    def command(self):
        return f"scripts/road-matrix --case {self.index}"


def run_case(index, values, work, keep, seed):
    case = Case(index, values, work)
    need = tables.needs(values)
    if need in tables.NOT_YET_TOOLED:
        return index, "skipped", f"needs {need}"
    started = time.monotonic()
    try:
        verdict, reason = judged(case, values, seed)
    except Exception as error:  # a judge that cannot read what the run left is a finding too
        verdict, reason = "fail", f"the judge failed: {error!r}"
    if verdict == "fail":
        known = tables.listed_reason(lists.KNOWN_OPEN, values)
        verdict, reason = ("known", f"{known}; {reason}") if known else (verdict, reason)
    # Cards take room: a case's folder stays only when asked for (a case run alone keeps it).
    if not keep:
        shutil.rmtree(case.folder, ignore_errors=True)
    return index, verdict, f"{reason} ({time.monotonic() - started:.0f} s)"


def judged(case, values, seed):
    images = case.prepare()
    damaged = "image_damage" in tables.CARDS[values["card"]]
    rng = scenario.case_rng(seed, case.index)
    machine = scenario.machine(values, images, rng)
    if case.family == "restore":
        before = program.run_machine(case.folder, "backup", {**machine, "readers": clean(machine["readers"])},
                                     scenario.backup_script(values, scenario.letters(values)[0], images["image_windows"])
                                     + "reply OK|Yes\n" * 4 + "wait 500\nclose\nquit\n")
        if not judges.complete_image(images["image"]):
            return "fail", f"the backup the restore needs was not made: {last_words(before)}"
        flash = tables.kind_of(values["card"]) if tables.kind_of(values["card"]) in tables.FLASH else None
        why = backup_right({**values, "event": "none"}, images, flash, scenario.pages(values["card"]))
        if why:
            return "fail", f"the backup the restore reads is wrong: {why}"
        if damaged:
            cards.damage_image(images["image"], images["source"], tables.CARDS[values["card"]])
    if scenario.counting_prompts(values):
        images["boxes_before_swap"] = counted_boxes(case, values, machine)
    kept = {name: digest(path) for name, path in images.items() if name in ("source", "bystander", "target", "image")}
    before = set(os.listdir(case.folder))
    result = program.run_machine(case.folder, "run", machine, scenario.script(values, images))
    outside = set(os.listdir(case.folder)) - before - {"run", "output.img"}
    if outside:
        return "fail", f"written outside the output folder: {sorted(outside)}"
    why = run_fault(result)
    if why:
        return "fail", why
    changed = {name for name, d in kept.items() if digest(images[name]) != d}
    if case.family == "restore" and any("Invalid Backup" in m for m in result.messages()):
        return refused_verdict(values, changed)
    if case.family == "restore" and damaged and any(SUCCESS["restore"] in m for m in result.messages()):
        return "fail", "a damaged image restored as sound: " + last_words(result)
    if values["event"] == "output-pulled":
        images["image"] = output_image(images)
    if case.family == "recover":
        return recovery_verdict(case, values, images, machine, result, changed)
    return verdict_of(case, values, images, machine, result, changed)


def refused_verdict(values, changed):
    """A used-space image damaged after its backup is refused ("Invalid Backup file.") with every
    card as it was; an image its backup called complete is never refused."""
    if "image_damage" not in tables.CARDS[values["card"]]:
        return "fail", "the restore refuses an image its backup called complete"
    if changed:
        return "fail", f"the damaged image refused, yet {', '.join(sorted(changed))} changed"
    return "pass", "failure expected: the damaged image refused, every card as it was"


def counted_boxes(case, values, machine):
    """The boxes before Duplicate's card swap, counted by a run on copies of the cards (it goes on
    to duplicate the card onto itself)."""
    scratch = case.path("count-cards")
    os.makedirs(scratch)
    readers = []
    for reader in machine["readers"]:
        copy = os.path.join(scratch, os.path.basename(reader["card"]["image"]))
        shutil.copyfile(reader["card"]["image"], copy)
        readers.append({**reader, "card": {**reader["card"], "image": copy}})
    script = scenario.counting_script(values)
    counted = program.run_machine(case.folder, "count", {**machine, "readers": readers}, script)
    shutil.rmtree(scratch)
    return scenario.boxes_before(counted.messages(), SWAP_BOX)


def output_image(images):
    """The backup image as the output drive that went away holds it, copied out to the host."""
    for name, data in judges.card_files(judges.read(images["output"])).items():
        if name.lower() == "card.fmb":
            with open(images["image"], "wb") as out:
                out.write(data)
    return images["image"]


def recovery_verdict(case, values, images, machine, result, changed):
    """Every photograph the truth holds comes back byte for byte, or the run tells why; never
    "nothing to recover" over photographs the card holds; the card is not written."""
    if changed & {"source", "bystander"}:
        return "fail", f"the {', '.join(sorted(changed & {'source', 'bystander'}))} card was written"
    known, wanted, view = recoverable(case, values, machine)
    if values["event"] == "output-pulled":
        files = judges.card_files(judges.read(images["output"]))
        stray = [name for name in files if not name.upper().startswith("OUT" + os.sep)]
        if stray:
            return "fail", f"written outside the output folder on the output drive: {stray[:3]}"
    else:
        files = judges.folder_files(case.path("out"))
    missing = judges.not_brought_back(wanted, files)
    messages = result.messages()
    told = [m for m in messages if not any(a in m for a in RECOVERY_ASKING + (NOTHING_FOUND,))]
    # A file being written when the output disk filled up stays as far as it got; what a drive
    # that went away holds is its own.
    full = values["event"] in ("output-full", "low-space/Yes")
    wrong = [] if values["event"] == "output-pulled" else judges.wrong_under_name(known, files, view, cut=full)
    if wrong:
        return "fail", f"a photograph's name holds other bytes: {wrong[:3]}"
    if wanted and any(NOTHING_FOUND in m for m in messages):
        return "fail", f"nothing to recover said over photographs the card holds: {sorted(wanted)}"
    if wanted and values["event"] != "pulled/start" and any(NO_MEDIA in m for m in messages):
        return "fail", f"no media said over a card in the reader that holds {sorted(wanted)}"
    if values["event"] == "output-pulled" and missing and not any(images["out_windows"] in m for m in told):
        return "fail", f"the output drive went away, no word names its folder: {last_words(result)}"
    if values["event"] in STOPPED_BEFORE_READING and files:
        return "fail", f"the run was cancelled before it read the card, yet files came back: {sorted(files)[:3]}"
    if missing and not expected.loss_excused(values):
        return "fail", f"{missing} not brought back" + (f", told: {told[-1][:80]}" if told else "")
    if missing and not told and not expected.own_choice(values):
        return "fail", f"{missing} not brought back, without a word why"
    return "pass", (f"recovery: {len(wanted) - len(missing)} of {len(wanted)} files back"
                    + (f", told: {told[-1][:80]}" if told else ""))


def recoverable(case, values, machine):
    """The photographs and files of other types the card holds by name, the truth: those a carver
    finds whole on the card as it was (deleted entries: those the person deleted), clear of the
    sectors that cannot be read, and the card's view."""
    card = values["card"]
    flash = tables.kind_of(card) if tables.kind_of(card) in tables.FLASH else None
    pages = scenario.pages(card)
    view = card_view(os.path.join(case.cards, card + ".img"), flash, pages)
    known = cards.known_files(case.cards)
    known.update((os.path.basename(name), data) for name, data in judges.card_files(view).items()
                 if name.upper().endswith(".JPG") and data not in known.values())
    truth = known
    if values["operation"].startswith("recover-deleted"):
        truth = {name: known[name] for name in cards.DELETED_NAMES}
    return known, judges.photographs_whole(view, truth, unreadable(case, machine, flash, pages)), view


def unreadable(case, machine, flash, pages):
    """The byte ranges of the card's view that its faults keep from being read."""
    faults = [f for r in machine["readers"] if r["card"]["image"] == case.path("source.img")
              for f in r["card"].get("faults", []) if f["op"] == "read" and f["times"] == "always"]
    if not flash:
        return [(f["sector"] * judges.SECTOR, (f["sector"] + 1) * judges.SECTOR) for f in faults]
    card = judges.Card(case.path("source.img"), flash, pages)
    size = pages * judges.SECTOR
    carried = [card.logical(f["block"]) for f in faults]
    return [(logical * size, (logical + 1) * size) for logical in carried if logical is not None]


def clean(readers):
    """The readers as they are before the case's event: the backup a restore reads is sound."""
    keep = ("faults", "pulledAfterCommands", "writeProtected")
    return [{**r, "card": {k: v for k, v in r["card"].items() if k not in keep}} for r in readers]


def run_fault(result):
    if result.hung:
        return f"no end within {program.TIMEOUT} s"
    if "Sanitizer" in result.error or result.status not in (0, 1):
        return f"crash: status {result.status}: {result.error.strip()[-300:]}"
    if result.status != 0:
        stopped = [line for line in result.error.splitlines() if line.startswith("script:")]
        return f"the run stopped: {(stopped or [result.error.strip()[-300:]])[-1]}"
    return None


def last_words(result):
    messages = result.messages()
    return messages[-1] if messages else (result.error.strip()[-200:] or "no message")


def verdict_of(case, values, images, machine, result, changed):
    """The run's outcome against the one the case's values make right (expected.py), then the
    result: right, or different only as a listed outcome allows."""
    messages = result.messages()
    succeeded = any(SUCCESS[case.family] in m for m in messages)
    told = [m for m in messages if not any(a in m for a in ASKING)]
    want = expected.expected(values, fault_met(case, values, images, machine))
    if "bystander" in changed:
        return "fail", "the card in the other reader of the same model was written"
    if want.outcome == expected.DECLINED:
        written = changed & {"source", "target"}
        return ("fail", f"declined, yet the {', '.join(sorted(written))} card was written") if written else (
            ("fail", "declined, yet success was said") if succeeded else ("pass", "declined, nothing written"))
    if case.family in ("backup", "duplicate") and "source" in changed:
        return "fail", "the card read was written"
    if case.family == "restore" and "image" in changed:
        return "fail", "the backup image was changed"
    if not succeeded:
        return failure_verdict(case, want, images, result, told, changed)
    if want.outcome == expected.FAILURE:
        return "fail", f"success said where failure is right ({want.why}): {last_words(result)}"
    allow = allowance(case, values, images, machine)
    why = right_result(case, values, images, allow)
    if why == judges.IGNORED:
        listed = tables.listed_reason(lists.LISTED, values)
        return ("listed", listed) if listed else ("fail", "success said over a difference no list names")
    return ("fail", f"success said over a wrong result: {why}") if why else ("pass", "success right")


def failure_verdict(case, want, images, result, told, changed):
    """A run that did not say success: right only where the case makes failure right (or may), told
    in the words the case calls for, with no image claiming to be complete and, for a refusal,
    every card as it was."""
    if want.outcome == expected.SUCCESS:
        return "fail", f"a sound card refused ({want.why}): {last_words(result)}"
    if not told:
        return "fail", "failure without a word: " + last_words(result)
    if want.words and not any(want.words in m for m in told):
        return "fail", f"failure told without {want.words!r} ({want.why}): {last_words(result)}"
    if case.family == "backup" and judges.complete_image(images["image"]):
        return "fail", "failure said, yet an image claims to be complete"
    written = changed & {"source", "target"} if want.refusal else set()
    if written:
        return "fail", f"refused ({want.why}), yet the {', '.join(sorted(written))} card was written"
    return "pass", "failure expected: " + last_words(result)


def struck_fault(values, images, machine):
    """The fault the case's event sets, on the card it strikes, or None."""
    struck = images.get("target") if scenario.struck_card(values) == "target" else images["source"]
    return next((f for r in machine["readers"] if r["card"]["image"] == struck for f in r["card"].get("faults", [])),
                None)


def fault_met(case, values, images, machine):
    """Whether the run must touch the faulted sector, where the operation leaves part of the card
    alone (used space copied or restored), or for a format whether it lies in the system area the
    format lays down; None when unknown."""
    fault = struck_fault(values, images, machine)
    if fault is None or "sector" not in fault:
        return None
    sector, operation = fault["sector"], expected.runs_as(values)
    at = sector * judges.SECTOR
    old = judges.read(os.path.join(case.cards, values["card"] + ".img"))
    if operation in ("backup-used", "restore-used"):
        ranges = judges.used_ranges(old)
        return None if ranges is None else any(first <= at < end for first, end in ranges)
    if operation in ("format-quick", "format-full"):
        ends = quick_format_ends(values, old)
        if not ends:
            return None
        return True if sector < min(ends) else (False if sector >= max(ends) else None)
    return None


def quick_format_ends(values, old):
    """The sectors below which a quick format clears the card, by each layout the format rules
    allow, or None when unknown."""
    layouts = format_layout.layouts(values)
    if layouts is None:
        return None
    ends = []
    for layout in layouts:
        if layout.get("keeps_boot"):
            if judges.volume_offset(old) != 0:
                return None
            volume = judges.Volume(old, 0)
            ends.append(1 + volume.root_entries * 32 // volume.unit + volume.fats * volume.fat_sectors)
        elif layout.get("fat_sectors") is None:
            return None
        else:
            ends.append(layout["start"] + 2 * layout["fat_sectors"] + 33)
    return ends


def allowance(case, values, images, machine):
    """The one difference a listed outcome may leave: the unit of the read or write that held the
    fault (plain cards: its sector, the 63-sector block a run moves at once, 1 sector on floppy
    drives, and its cluster; raw flash: the logical block the struck block carries), as zeros
    for a read."""
    kind, _, answer = values["event"].partition("/")
    fault = struck_fault(values, images, machine)
    if not answer.startswith("Ignore") or fault is None:
        return None
    zeros = kind == "read-fault"
    if "block" in fault:
        # The struck block lies on the SmartMedia a plain card is restored onto, else on the source.
        struck = next(r["card"] for r in machine["readers"] if fault in r["card"].get("faults", []))
        card = scenario.struck_flash(struck, values, images["source"])
        pages = card.pages
        logical = card.logical(fault["block"])
        if logical is None:
            return judges.Allowance([], fault["block"], zeros)
        first, end = logical * pages, (logical + 1) * pages
        return judges.Allowance([(first * judges.SECTOR, end * judges.SECTOR),
                                 (first // 63 * 63 * judges.SECTOR, -(-end // 63) * 63 * judges.SECTOR)],
                                fault["block"], zeros)
    sector = fault["sector"]
    unit = 1 if values["reader"] in ("floppy",) else 63
    ranges = [(sector * judges.SECTOR, (sector + 1) * judges.SECTOR),
              (sector // unit * unit * judges.SECTOR, (sector // unit + 1) * unit * judges.SECTOR)]
    return judges.Allowance(ranges + cluster_of(images["source"], sector), None, zeros)


def cluster_of(card, sector):
    """The byte range of the cluster that holds the sector on the card's volume, if it has one."""
    data = judges.read(card)
    layout = judges.used_layout(data)
    at = sector * judges.SECTOR
    if isinstance(layout, str) or at < layout["data_at"] or not layout["cluster"]:
        return []
    first = layout["data_at"] + (at - layout["data_at"]) // layout["cluster"] * layout["cluster"]
    return [(first, first + layout["cluster"])]


def card_view(path, flash, pages, page_bytes=judges.SECTOR):
    """A card's bytes as its reader shows them."""
    return judges.flash_view(path, flash, pages, page_bytes) if flash else judges.read(path)


def right_result(case, values, images, allow):
    card = values["card"]
    flash = tables.kind_of(card) if tables.kind_of(card) in tables.FLASH else None
    pages = scenario.pages(card)
    if case.family == "backup":
        return backup_right(values, images, flash, pages, allow)
    if case.family == "format":
        return formatted_right(case, values, images, flash, pages, allow)
    if case.family == "duplicate":
        return judges.same_view(images["source"], images["target"], flash, pages, allow) if flash else (
            judges.same_card(images["source"], images["target"], allow))
    return restored(case, values, images, flash, pages, allow)


def formatted_right(case, values, images, flash, pages, allow):
    """The card formatted by this run as the format rules lay it out; a raw flash card keeps its
    factory-bad blocks marked. An ignored write may leave its own sector as the card held it."""
    card = values["card"]
    data = card_view(images["source"], flash, pages, cards.page_bytes(card))
    old = card_view(os.path.join(case.cards, card + ".img"), flash, pages, cards.page_bytes(card))
    layouts = format_layout.layouts(values)
    why = judges.formatted_now(data, old, layouts, len(data))
    if why and allow and not flash:
        patched = bytearray(data)
        for first, end in allow.ranges[:1]:
            patched[first:end] = bytes(end - first)
        why = judges.IGNORED if not judges.formatted_now(bytes(patched), old, layouts, len(data)) else why
    if why or not flash:
        return why
    return judges.bad_blocks_kept(images["source"], flash, pages, cards.page_bytes(card),
                                  tables.CARDS[card].get("bad", []))


def backup_right(values, images, flash, pages, allow=None):
    """The image holds the card; a used-space backup of a volume it cannot walk asks, and on Yes
    copies the whole card."""
    head = judges.header(judges.read(images["image"])[:judges.HEADER]) or {}
    if head.get("backup_kind") == 2:
        return judges.whole_image(images["image"], images["source"], flash, pages, allow)
    return judges.used_space_image(images["image"], card_view(images["source"], flash, pages), allow)


def restored(case, values, images, flash, pages, allow):
    """A restored card holds what its image holds, as the card's reader shows it."""
    target = images["target_description"]["kind"]
    kind = (judges.header(judges.read(images["image"])[:judges.HEADER]) or {}).get("kind")
    if kind in (2, 8):
        if case.operation != "restore-same":
            return "a raw flash image was written onto a card of another kind or size"
        why = judges.checker("check_flash_restore.py", flash, images["source"], images["target"], pages)
        return why and (judges.same_view(images["source"], images["target"], flash, pages, allow) if allow else why)
    if judges.header(judges.read(images["image"]))["backup_kind"] == 1:
        view = flash if target in tables.FLASH else None
        source, got = card_view(images["source"], flash, pages), card_view(images["target"], view, pages)
        why = judges.same_files(source, got)
        return why and (used_space_difference(source, got, allow) if allow else why)
    target_pages = cards.pages_per_block(cards.target_name("sm-32-photos")) if target == "sm" else pages
    return judges.holds_image(images["image"], images["target"], target if target in tables.FLASH else None,
                              target_pages, allow)


def used_space_difference(source, target, allow):
    """IGNORED when the restored card differs from the source's used space only in the allowed
    ranges, else where it differs."""
    ranges = judges.used_ranges(source)
    if ranges is None:
        return "the source holds no volume whose used space could be restored"
    for first, end in ranges:
        for at in range(first, end, judges.SECTOR):
            if target[at:at + judges.SECTOR] != source[at:at + judges.SECTOR] and not allow.covers(
                    at, at + judges.SECTOR):
                return f"sector {at // judges.SECTOR} of the used space differs from the source's"
    return judges.IGNORED


def chosen(args, cases):
    if args.case:
        return [int(n) for n in args.case.split(",")]
    numbers = range(1, len(cases) + 1)
    return [n for n in numbers if (n - 1) % args.sample == 0] if args.sample else list(numbers)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--sample", type=int, help="every Nth case only")
    parser.add_argument("--case", help="these cases only (numbers, comma-separated)")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--seed", type=int, default=generate.SEED, help="another seed makes other cases")
    parser.add_argument("--report")
    parser.add_argument("--keep", action="store_true", help="keep every case's folder (one --case keeps its own)")
    parser.add_argument("--tidy", action="store_true", help="remove the made cards (gigabytes) when done")
    args = parser.parse_args()
    # One case run alone keeps its folder for a look; more would keep gigabytes.
    args.keep = args.keep or (bool(args.case) and "," not in args.case)
    program.PROGRAM = os.path.abspath(args.program)
    work = os.path.abspath(args.work)
    started = time.monotonic()
    try:
        return run_cases(args, work, started)
    finally:
        if args.tidy:
            shutil.rmtree(os.path.join(work, "cards"), ignore_errors=True)


def run_cases(args, work, started):
    cards.make_all(os.path.join(work, "cards"))
    cases = generate.generate(args.seed)
    numbers = chosen(args, cases)
    rows = []
    with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(run_case, n, cases[n - 1], work, args.keep, args.seed) for n in numbers]
        for future in concurrent.futures.as_completed(futures):
            index, verdict, reason = future.result()
            rows.append((index, verdict, reason))
            if verdict == "fail":
                print(f"FAIL {index} {generate.name_of(cases[index - 1])}: {reason}\n"
                      f"  run it alone: scripts/road-matrix --case {index} --seed {args.seed}", flush=True)
    rows.sort()
    counts = {v: sum(1 for r in rows if r[1] == v) for v in ("pass", "fail", "known", "listed", "skipped")}
    kinds = {kind: sum(1 for r in rows if r[1] == "pass" and r[2].startswith(kind)) for kind in PASS_KINDS}
    summary = (f"{len(rows)} cases of {len(cases)}: " + ", ".join(f"{n} {v}" for v, n in counts.items())
               + " (passes: " + ", ".join(f"{n} {kind}" for kind, n in kinds.items()) + ")"
               + f" in {time.monotonic() - started:.0f} s")
    report = "".join(f"{i}\t{generate.name_of(cases[i - 1])}\t{v}\t{r}\n" for i, v, r in rows) + summary + "\n"
    if args.report:
        with open(args.report, "w") as out:
            out.write(report)
    print(summary)
    return 1 if counts["fail"] else 0


if __name__ == "__main__":
    sys.exit(main())
