#!/usr/bin/env python3
"""Leaves a stale copy of a logical block on a SmartMedia card image, as a write cut short by a
power loss does: the first free good block after the block that carries it gets the address of
that logical block over another logical block's data (its pages and their error-correcting code
as that block has them), so the reader, finding the carrier first, goes on showing the right data.

Usage: stale_copy.py <image> <pages per block> <page bytes> <logical block> <carrier>

<carrier> is the block expected to carry the logical block (the card as the machine made it);
another answer fails, so a change of the factory's layout cannot leave the test without its copy.
Prints the block that took the stale copy.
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


def main():
    if len(sys.argv) != 6:
        fail("usage: stale_copy.py <image> <pages per block> <page bytes> <logical block> <carrier>")
    path, pages, page_bytes, logical, carrier = sys.argv[1], *map(int, sys.argv[2:])
    card = Card(path, "sm", pages, page_bytes)
    carriers = card.carriers()
    if carriers.get(logical) != carrier:
        fail(f"logical block {logical} is in block {carriers.get(logical)}, not {carrier}")
    zone_end = min((carrier // 1024 + 1) * 1024, card.count)
    free = next((n for n in range(carrier + 1, zone_end)
                 if not card.bad(n) and not card.system(n) and card.logical(n) is None), None)
    donor = next((number for other, number in sorted(carriers.items())
                  if other != logical and number // 1024 == carrier // 1024
                  and card.data(number) != card.data(carrier)), None)
    if free is None or donor is None:
        fail("no free block or no other data in the zone")
    image = bytearray(card.image)
    card.image.close()
    size = card.block_bytes
    image[free * size:(free + 1) * size] = image[donor * size:(donor + 1) * size]
    for own, copy in zip(redundant_places(card, carrier), redundant_places(card, free)):
        for index, (source, target) in enumerate(zip(own, copy)):
            if index not in ECC:
                image[target] = image[source]
    with open(path, "wb") as out:
        out.write(image)
    print(free)


if __name__ == "__main__":
    main()
