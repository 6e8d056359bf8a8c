"""Makes the matrix's cases from a seed: first until every pair of values of two dimensions that
can meet lies in some case (greedy, the best of several candidates each time), then random cases
up to the matrix's size. The same seed gives the same cases in the same order."""
import itertools
import random

from tables import CARDS, EVENTS, FAMILIES, OPERATIONS, READERS, meets

SEED = 42
SIZE = 2100
DIMENSIONS = [("family", FAMILIES), ("reader", sorted(READERS)), ("card", sorted(CARDS)),
              ("operation", OPERATIONS), ("event", EVENTS)]


def pairs_of(case):
    items = sorted(case.items())
    return set(itertools.combinations(items, 2))


def completed(rng, start):
    """The partial case filled dimension by dimension with values that still meet, or None."""
    case = dict(start)
    for name, values in DIMENSIONS:
        if name in case:
            continue
        fitting = [v for v in values if meets({**case, name: v})]
        if not fitting:
            return None
        case[name] = rng.choice(fitting)
    return case if meets(case) else None


def wanted_pairs():
    wanted = set()
    for (a, va), (b, vb) in itertools.combinations(DIMENSIONS, 2):
        for x, y in itertools.product(va, vb):
            if meets({a: x, b: y}):
                wanted.add(tuple(sorted(((a, x), (b, y)))))
    return wanted


QUIET = 0.3  # the share of the random cases that have no event


def generate(seed=SEED, size=SIZE):
    rng = random.Random(seed)
    uncovered = wanted_pairs()
    cases = []
    while uncovered:
        target = min(uncovered)
        candidates = [c for c in (completed(rng, dict(target)) for _ in range(40)) if c]
        best = max(candidates, key=lambda c: len(pairs_of(c) & uncovered), default=None)
        if best is None:
            uncovered.discard(target)
            continue
        cases.append(best)
        uncovered -= pairs_of(best)
    cases += quiet_cases(rng, cases)
    while len(cases) < size:
        case = completed(rng, {"event": "none"} if rng.random() < QUIET else {})
        if case:
            cases.append(case)
    return cases


def quiet_cases(rng, cases):
    """A case with no event for every operation on every kind of card that meets it, where the
    pairs left none."""
    seen = {(CARDS[c["card"]]["kind"], c["operation"]) for c in cases if c["event"] == "none"}
    added = []
    for operation, kind in itertools.product(OPERATIONS, sorted({spec["kind"] for spec in CARDS.values()})):
        if (kind, operation) in seen:
            continue
        fitting = [card for card in sorted(CARDS) if CARDS[card]["kind"] == kind
                   and meets({"card": card, "operation": operation, "event": "none"})]
        case = next(filter(None, (completed(rng, {"card": rng.choice(fitting), "operation": operation,
                                                  "event": "none"}) for _ in range(40 if fitting else 0))), None)
        if case:
            added.append(case)
    return added


def name_of(case):
    return "/".join(case[name] for name, _ in DIMENSIONS)
