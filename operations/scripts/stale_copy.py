#!/usr/bin/env python3
"""Leaves a second copy of a logical block on a SmartMedia card image, as a write cut short by a
power loss does. With `after`, the first free good block after the block that carries it gets
the address of that logical block over another logical block's data (its pages and their
error-correcting code as that block has them): the reader, finding the carrier first, goes on
showing the right data. With `before`, the last free good block before the carrier takes the
logical block whole, and the carrier the other data under its address: the reader shows the
copy, with the right data.

Usage: stale_copy.py <image> <pages per block> <page bytes> <logical block> <carrier> after|before

<carrier> is the block expected to carry the logical block (the card as the machine made it);
another answer fails, so a change of the factory's layout cannot leave the test without its copy.
leave_copy() does the same from Python (the road matrix's cards) and tells where the copy went.
Prints the block that took the copy.
"""
import sys

from flash_volume import Card

UNIT = 512
REDUNDANT = 16
ECC = set(range(8, 11)) | set(range(13, 16))


def fail(why):
    sys.exit(f"stale_copy: {why}")


def redundant_places(card, block):
    """Where each byte of each 512-byte unit's redundant data lies in the image."""
    first = block * card.block_bytes
    spare = card.record - card.page_bytes
    pages_per_unit = UNIT // card.page_bytes
    places = []
    for unit in range(card.pages // pages_per_unit):
        page = unit * pages_per_unit
        places.append([first + (page + i // spare) * card.record + card.page_bytes + i % spare for i in range(REDUNDANT)])
    return places


def leave_copy(path, pages, page_bytes, logical, order):
    """Leaves the copy (order "after" or "before" the carrier); returns the carrier and the free
    block that took a copy."""
    card = Card(path, "sm", pages, page_bytes)
    carrier = card.carriers().get(logical)
    if carrier is None:
        fail(f"no block carries logical block {logical}")
    zone = range(carrier // 1024 * 1024, min((carrier // 1024 + 1) * 1024, card.count))
    free = [n for n in zone if not card.bad(n) and not card.system(n) and card.logical(n) is None]
    place = next((n for n in free if n > carrier), None) if order == "after" else \
        next((n for n in reversed(free) if n < carrier), None)
    donor = next((number for other, number in sorted(card.carriers().items())
                  if other != logical and number in zone and card.data(number) != card.data(carrier)), None)
    if place is None or donor is None:
        fail(f"no free block {order} block {carrier}, or no other data in its zone")
    image = bytearray(card.image)
    card.image.close()
    size = card.block_bytes
    # The shown copy keeps the logical block's data; the one the reader passes over gets the other data.
    shown, stale = (carrier, place) if order == "after" else (place, carrier)
    image[shown * size:(shown + 1) * size] = image[carrier * size:(carrier + 1) * size]
    image[stale * size:(stale + 1) * size] = image[donor * size:(donor + 1) * size]
    for own, copy in zip(redundant_places(card, shown), redundant_places(card, stale)):
        for index, (source, target) in enumerate(zip(own, copy)):
            if index not in ECC:
                image[target] = image[source]
    with open(path, "wb") as out:
        out.write(image)
    return carrier, place


def main():
    if len(sys.argv) != 7 or sys.argv[6] not in ("after", "before"):
        fail("usage: stale_copy.py <image> <pages per block> <page bytes> <logical block> <carrier> after|before")
    path, pages, page_bytes, logical, carrier = sys.argv[1], *map(int, sys.argv[2:6])
    found = Card(path, "sm", pages, page_bytes).carriers().get(logical)
    if found != carrier:
        fail(f"logical block {logical} is in block {found}, not {carrier}")
    print(leave_copy(path, pages, page_bytes, logical, sys.argv[6])[1])


if __name__ == "__main__":
    main()
