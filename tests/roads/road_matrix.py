#!/usr/bin/env python3
"""The road matrix: runs its cases through the real program and judges each by the truth.

Usage: road_matrix.py --program <Tarnlok> --work <folder> [--sample N | --case N[,N...]] [--jobs J]
                      [--report <file>] [--keep]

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
import generate  # noqa: E402
import judges  # noqa: E402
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


def run_case(index, values, work, keep):
    case = Case(index, values, work)
    need = tables.needs(values)
    if need in tables.NOT_YET_TOOLED:
        return index, "skipped", f"needs {need}"
    started = time.monotonic()
    try:
        verdict, reason = judged(case, values)
    except Exception as error:  # a judge that cannot read what the run left is a finding too
        verdict, reason = "fail", f"the judge failed: {error!r}"
    if verdict == "fail":
        listed = tables.listed_reason(tables.LISTED, values)
        # A duplicate the person let Ignore a read is listed when the zeros are its only difference.
        if values["operation"] == "duplicate" and values["event"].startswith("read-fault/Ignore"):
            listed = listed if reason.endswith("ignored") else None
        known = tables.listed_reason(tables.KNOWN_OPEN, values)
        verdict, reason = ("listed", f"{listed}; {reason}") if listed and "wrong result" in reason else (
            ("known", f"{known}; {reason}") if known else (verdict, reason))
    # Cards take room: a case's folder stays only when asked for (a case run alone keeps it).
    if not keep:
        shutil.rmtree(case.folder, ignore_errors=True)
    return index, verdict, f"{reason} ({time.monotonic() - started:.0f} s)"


def judged(case, values):
    images = case.prepare()
    damaged = "image_damage" in tables.CARDS[values["card"]]
    rng = scenario.case_rng(generate.SEED, case.index)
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
    return verdict_of(case, values, images, result, changed)


def refused_verdict(values, changed):
    """A used-space image damaged after its backup is refused ("Invalid Backup file.") with every
    card as it was; an image its backup called complete is never refused."""
    if "image_damage" not in tables.CARDS[values["card"]]:
        return "fail", "the restore refuses an image its backup called complete"
    if changed:
        return "fail", f"the damaged image refused, yet {', '.join(sorted(changed))} changed"
    return "pass", "the damaged image refused, every card as it was"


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
    wrong = [] if values["event"] == "output-pulled" else judges.wrong_under_name(known, files, view, cut=bool(told))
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
    if missing and not told and values["event"] not in STOPPED_BEFORE_READING + ("cancel/Yes",):
        return "fail", f"{missing} not brought back, without a word why"
    return "pass", (f"{len(wanted) - len(missing)} of {len(wanted)} files back"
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


def verdict_of(case, values, images, result, changed):
    messages = result.messages()
    succeeded = any(SUCCESS[case.family] in m for m in messages)
    told = any(not any(a in m for a in ASKING) for m in messages)
    if "bystander" in changed:
        return "fail", "the card in the other reader of the same model was written"
    if values["event"] == "declined":
        written = changed & {"source", "target"}
        return ("fail", f"declined, yet the {', '.join(sorted(written))} card was written") if written else (
            ("fail", "declined, yet success was said") if succeeded else ("pass", "declined, nothing written"))
    if case.family in ("backup", "duplicate") and "source" in changed:
        return "fail", "the card read was written"
    if case.family == "restore" and "image" in changed:
        return "fail", "the backup image was changed"
    if not succeeded:
        if not told:
            return "fail", "failure without a word: " + last_words(result)
        if case.family == "backup" and judges.complete_image(images["image"]):
            return "fail", "failure said, yet an image claims to be complete"
        return "pass", "failure told: " + last_words(result)
    why = right_result(case, values, images)
    return ("fail", f"success said over a wrong result: {why}") if why else ("pass", "success, result right")


def card_view(path, flash, pages, page_bytes=judges.SECTOR):
    """A card's bytes as its reader shows them."""
    return judges.flash_view(path, flash, pages, page_bytes) if flash else judges.read(path)


def right_result(case, values, images):
    card = values["card"]
    flash = tables.kind_of(card) if tables.kind_of(card) in tables.FLASH else None
    pages = scenario.pages(card)
    if case.family == "backup":
        return backup_right(values, images, flash, pages)
    if case.family == "format":
        data = card_view(images["source"], flash, pages, cards.page_bytes(card))
        why = judges.sound_volume(data, len(data))
        if why or not flash:
            return why
        return judges.bad_blocks_kept(images["source"], flash, pages, cards.page_bytes(card),
                                      tables.CARDS[card].get("bad", []))
    if case.family == "duplicate":
        ignored = values["event"].startswith("read-fault/Ignore")
        return judges.same_view(images["source"], images["target"], flash, pages, ignored) if flash else (
            judges.same_card(images["source"], images["target"], ignored))
    return restored(case, values, images, flash, pages)


def backup_right(values, images, flash, pages):
    """The image holds the card; a used-space backup of a volume it cannot walk asks, and on Yes
    copies the whole card."""
    head = judges.header(judges.read(images["image"])[:judges.HEADER]) or {}
    if head.get("backup_kind") == 2:
        ignored = "Ignore" in values["event"]
        return judges.whole_image(images["image"], images["source"], flash, pages, ignored)
    return judges.used_space_image(images["image"], card_view(images["source"], flash, pages))


def restored(case, values, images, flash, pages):
    """A restored card holds what its image holds, as the card's reader shows it."""
    target = images["target_description"]["kind"]
    kind = (judges.header(judges.read(images["image"])[:judges.HEADER]) or {}).get("kind")
    if kind in (2, 8):
        if case.operation != "restore-same":
            return "a raw flash image was written onto a card of another kind or size"
        return judges.checker("check_flash_restore.py", flash, images["source"], images["target"], pages)
    if judges.header(judges.read(images["image"]))["backup_kind"] == 1:
        view = flash if target in tables.FLASH else None
        return judges.same_files(card_view(images["source"], flash, pages), card_view(images["target"], view, pages))
    target_pages = cards.pages_per_block(cards.target_name("sm-32-photos")) if target == "sm" else pages
    return judges.holds_image(images["image"], images["target"], target if target in tables.FLASH else None,
                              target_pages)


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
    parser.add_argument("--report")
    parser.add_argument("--keep", action="store_true", help="keep every case's folder (--case keeps its own)")
    parser.add_argument("--tidy", action="store_true", help="remove the made cards (gigabytes) when done")
    args = parser.parse_args()
    args.keep = args.keep or bool(args.case)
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
    cases = generate.generate()
    numbers = chosen(args, cases)
    rows = []
    with concurrent.futures.ProcessPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(run_case, n, cases[n - 1], work, args.keep) for n in numbers]
        for future in concurrent.futures.as_completed(futures):
            index, verdict, reason = future.result()
            rows.append((index, verdict, reason))
            if verdict == "fail":
                print(f"FAIL {index} {generate.name_of(cases[index - 1])}: {reason}\n"
                      f"  run it alone: scripts/road-matrix --case {index}", flush=True)
    rows.sort()
    counts = {v: sum(1 for r in rows if r[1] == v) for v in ("pass", "fail", "known", "listed", "skipped")}
    summary = (f"{len(rows)} cases of {len(cases)}: " + ", ".join(f"{n} {v}" for v, n in counts.items())
               + f" in {time.monotonic() - started:.0f} s")
    report = "".join(f"{i}\t{generate.name_of(cases[i - 1])}\t{v}\t{r}\n" for i, v, r in rows) + summary + "\n"
    if args.report:
        with open(args.report, "w") as out:
            out.write(report)
    print(summary)
    return 1 if counts["fail"] else 0


if __name__ == "__main__":
    sys.exit(main())
