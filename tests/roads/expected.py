"""What each case must end in, worked out from its values alone, never from the run: success where
the card is sound and the event is none or one the program overcomes (a Retry that succeeds, an
Ignore the run goes on after, a question answered so the run goes on); failure, with the words
that tell it, where the event or the card makes failure right (pulled, write-protected, declined,
Abort, a card too small, an image of another kind, a road the program does not serve).

A case's expectation is `Expected(outcome, words, refusal, why)`: `outcome` success, failure,
either (the values cannot tell whether the event meets the run: a card pulled late, a fault on a
sector the run may not touch) or declined; `words` a text the failure's message holds; `refusal`
when the failure comes before anything is written (every card and the image stay as they were).
"""
from collections import namedtuple

import format_layout
from tables import CARDS, FLASH, NINE_X, OTHER_KIND_SECTORS, kind_of, plain, reads_raw

SUCCESS, FAILURE, EITHER, DECLINED = "success", "failure", "either", "declined"
Expected = namedtuple("Expected", "outcome words refusal why")

WRITE_PROTECTED = "write protected"
UNWRITTEN = "Unable to write the data."
SMALLER = "smaller than the source"
OTHER_MEDIA = "different type of media"
NOT_FORMATTED = "cannot do a Quick Format"
FORMAT_FAILED = "Unable to complete the format operation."
# Operations that copy every sector or block: a fault anywhere on the card meets them.
WHOLE = ("backup-whole", "duplicate", "restore-same", "restore-larger", "format-full", "format-low-level")


def expected(values, fault_met=None):
    """The case's expectation; `fault_met` tells, for a fault on a part of the card the operation
    may leave alone (used space, a format's system area), whether the run touches it: for a
    format, whether the fault lies in the system area it lays down."""
    operation, event = values["operation"], values["event"]
    if event == "declined":
        return Expected(DECLINED, None, True, "the confirmation declined")
    refusal = road_refusal(values)
    if refusal:
        words, why = refusal
        # A card pulled at once may be missed before the road is refused: any told failure.
        return Expected(FAILURE, None if event.startswith("pulled") else words, True, why)
    found = outcome_of_event(values, fault_met)
    if found.outcome == SUCCESS and unsettled(values):
        return Expected(EITHER, None, False, unsettled(values))
    return found


def outcome_of_event(values, fault_met):
    """The outcome the event makes right on a road that takes the card."""
    operation, event, card = values["operation"], values["event"], values["card"]
    kind, _, answer = event.partition("/")
    if kind in ("read-fault", "write-fault", "erase-fault"):
        if kind != "read-fault" and operation.startswith("format") and kind_of(card) in FLASH:
            # The low-level format marks a block that will not erase or take its data bad and
            # goes on, or stops where the block held its own structures: either may be right.
            return Expected(EITHER, None, False, f"a {kind} the raw flash format may pass over")
        met = True if runs_as(values) in WHOLE else fault_met
        if kind != "read-fault" and shown_plain(values) and operation.startswith(("restore", "duplicate")):
            # Written as plain sectors, the card is never erased by the run, and which block
            # takes a sector is the reader's to choose.
            if kind == "erase-fault":
                return Expected(SUCCESS, None, False, "an erase fault on a card the run writes as plain sectors")
            met = None
        if kind != "read-fault" and CARDS[card].get("target", {}).get("bad") and operation.startswith(
                ("restore", "duplicate")):
            met = None  # a target with its own bad blocks takes the data where the run finds room
        if kind == "read-fault" and operation == "backup-whole" and shown_plain(values):
            met = None  # backed up by the page's own choice: maybe its used space only
        if met is None:
            return Expected(EITHER, None, False, f"a {kind} the run may not meet")
        if not met:
            # A used-space copy may read more than the clusters in use (its reads need not end
            # where a cluster does): a fault past them may still be met.
            if operation.endswith("-used"):
                return Expected(EITHER, None, False, f"a {kind} past the used space")
            return Expected(SUCCESS, None, False, "a fault the run does not meet")
        if answer == "Abort":
            return Expected(FAILURE, None, False, f"the {kind} answered Abort")
        unasked = unprompted(values, kind)
        if unasked is None:
            return Expected(EITHER, None, False, f"a {kind} on a road whose prompt the values cannot tell")
        if unasked and answer == "Retry":
            # A fault that happens once may be taken by the reads before the run (the volume's
            # system area).
            return Expected(EITHER, None, False, f"a {kind} once, on a road that fails it without the error prompt")
        if unasked:
            return Expected(FAILURE, None, False, f"a {kind} on a road that fails it without the error prompt")
        if kind == "write-fault" and answer.startswith("Ignore") and operation.startswith("format"):
            # A sector of the volume's own structures left unwritten leaves no volume to speak of.
            if fault_met is None:
                return Expected(EITHER, None, False, "an ignored write the values cannot place")
            if fault_met:
                return Expected(FAILURE, None, False, "an ignored write of the volume's system area")
        return Expected(SUCCESS, None, False, f"the {kind} answered {answer}")
    if kind == "pulled":
        # Few writes: a disk's quick format, the used space of a raw flash card its reader shows as
        # plain sectors.
        if answer == "tenth" and ((operation == "format-quick" and kind_of(card) in ("floppy", "ls120"))
                                  or (operation.startswith("restore") and shown_plain(values))):
            return Expected(EITHER, None, False, "a run of few writes may end before the card goes")
        if answer in ("start", "tenth"):
            return Expected(FAILURE, None, False, f"the card pulled at the {answer}")
        return Expected(EITHER, None, False, f"the card pulled {answer}: the run may end before")
    if event == "write-protected":
        return Expected(SUCCESS, None, False, "a write-protected card only read")
    if event == "output-full":
        if operation == "backup-whole" and plain(card):
            return Expected(FAILURE, None, False, "the output disk fills up")
        return Expected(EITHER, None, False, "what is copied may fit in the room left")
    if event == "output-pulled":
        return Expected(FAILURE, None, False, "the output drive pulled")
    return Expected(SUCCESS, None, False, "a sound card" + ("" if event == "none" else f", {event}"))


def unprompted(values, fault):
    """Whether the road fails at the fault without the error prompt (None: the values cannot
    tell): the used-space backup's reads and the used-space restore's writes on a volume it walks,
    a floppy drive's restore, the duplicate and format of floppy and LS-120 drives, and the format
    of other makers' readers (plain sector transfers)."""
    operation, reader, card = values["operation"], values["reader"], values["card"]
    spec = CARDS[card]
    walks = spec.get("fat") is not None
    if operation.endswith("-used") and walks and "damage" in spec:
        return None
    if fault == "read-fault":
        # A raw flash card its reader shows as plain sectors is backed up by the page's own
        # choice, its used space where it walks the volume: which reads it makes is not known.
        if operation == "backup-whole" and shown_plain(values):
            return None
        return operation == "backup-used" and walks
    if fault != "write-fault":
        return False
    if operation == "restore-used" and walks:
        return True
    if operation.startswith("format"):
        return reader in ("floppy", "ls120", "usb-other")
    if operation == "duplicate":
        # An LS-120 drive's duplicate fails some write faults at once and asks at others.
        return True if reader == "floppy" else (None if reader == "ls120" else False)
    return reader == "floppy" and operation.startswith("restore")


def runs_as(values):
    """The operation the program runs: Windows 9x formats a card in another maker's reader quick,
    whatever the person chose."""
    operation = values["operation"]
    if operation == "format-full" and values["reader"] == "usb-other" and values["family"] in NINE_X:
        return "format-quick"
    return operation


def shown_plain(values):
    """Whether the card is a raw flash card its reader shows as plain sectors."""
    return not plain(values["card"]) and not reads_raw(values["family"], values["reader"])


def road_refusal(values):
    """The refusals the program is asked for, before it writes anything: (words, why) or None."""
    family, reader, card = values["family"], values["reader"], values["card"]
    operation, event = values["operation"], values["event"]
    writes = operation.startswith(("restore", "format", "duplicate"))
    if event == "write-protected" and writes:
        # A floppy drive tells no protection: only the write test's file on the disk finds it, and
        # a blank disk has no file system to hold one ("not formatted" lets the run go on). The
        # first write is refused and ends the run, after a restore's size check.
        if reader == "floppy" and operation == "restore-smaller":
            return SMALLER, "the card is smaller than the image"
        if reader == "floppy" and operation.startswith(("restore", "duplicate")):
            return UNWRITTEN, "a write-protected blank floppy, which its write test cannot tell"
        if reader == "floppy" and operation.startswith("format") and CARDS[card].get("fat") is None:
            if operation == "format-quick":
                return NOT_FORMATTED, "a quick format of a disk never formatted"
            return FORMAT_FAILED, "a write-protected blank floppy, which its write test cannot tell"
        return WRITE_PROTECTED, "the card written is write-protected"
    if operation in ("restore-smaller", "restore-larger", "restore-other") and not plain(card) and reads_raw(
            family, reader):
        return OTHER_MEDIA, "a raw flash image onto a card of another kind or size"
    if operation == "restore-smaller" or (operation == "restore-other" and shown_plain(values) and min(
            shown_sectors(card)) > OTHER_KIND_SECTORS):
        return SMALLER, "the card is smaller than the image"
    if operation == "format-quick" and kind_of(card) in ("floppy", "ls120") and CARDS[card].get("fat") is None:
        return NOT_FORMATTED, "a quick format of a disk never formatted"
    return None


def unsettled(values):
    """Roads whose outcome the program's documents leave to its makers: no expectation of success
    or failure, the result judged when success is said."""
    operation, card = values["operation"], values["card"]
    if kind_of(card) == "mspro" and operation in ("format-quick", "format-full"):
        return "the maker's FAT format of a Memory Stick Pro card"
    if values["reader"] == "usb-other" and values["family"] in NINE_X and operation.startswith("format"):
        return "the format for other makers' readers on Windows 9x"
    if operation == "restore-other" and plain(card):
        return "a plain image onto a SmartMedia card that may be large enough"
    if operation == "restore-other" and shown_plain(values) and max(shown_sectors(card)) > OTHER_KIND_SECTORS:
        return "a raw flash card's image, of the size its reader tells, onto a card that may be large enough"
    return None


def shown_sectors(card):
    """The sizes a reader that shows a raw flash card as plain sectors may tell: its volume's, or
    the whole card's."""
    spec = CARDS[card]
    code = format_layout.flash_code(spec)
    _, _, total, _, hidden, _ = format_layout.FLASH_VOLUMES[code]
    whole = spec["blocks"] * spec["pages"] if spec["kind"] == "ms" else (1 << (code - 1)) * 2048
    return hidden + total, whole


def loss_excused(values):
    """Whether a recovery may bring back fewer files than the truth holds: the case itself takes
    them away (the run aborted, cancelled or declined, the card pulled, the output full or gone)."""
    event = values["event"]
    return event in ("read-fault/Abort", "output-full", "output-pulled", "cancel/Yes", "media-size/Cancel",
                     "block-map/Yes", "low-space/Yes") or event.startswith("pulled/")


def own_choice(values):
    """A loss the person chose (a cancel), which needs no word of why."""
    return values["event"] in ("cancel/Yes", "media-size/Cancel", "block-map/Yes")
