#!/usr/bin/env python3
"""The card information structure of a SmartMedia card image (512-byte pages, each followed by
its 16 spare bytes): its first page is the first whose data begin with the structure's
signature.

cis_bit.py fall <image> <copy>   copies the image, its structure's page kept aside in <copy>.page,
                                 then clears one set bit of the page's data in the copy; the
                                 page's error-correcting code still puts it right
cis_bit.py check <image> <copy>  the structure's page of the image is the page kept aside
"""
import sys

PAGE = 512
SPARE = 16
SIGNATURE = bytes((0x01, 0x03, 0xD9, 0x01, 0xFF, 0x18, 0x02, 0xDF, 0x01, 0x20, 0x04))
FALLEN = 0x0F


def fail(why):
    sys.exit(f"cis_bit: {why}")


def structure_at(image):
    for at in range(0, len(image), PAGE + SPARE):
        if image[at:at + len(SIGNATURE)] == SIGNATURE:
            return at
    fail("no card information structure on the card")


def fall(source, copy):
    with open(source, "rb") as file:
        image = bytearray(file.read())
    at = structure_at(image)
    with open(copy + ".page", "wb") as file:
        file.write(image[at:at + PAGE])
    if image[at + FALLEN] & 0x01 == 0:
        fail("the structure's bit is clear already")
    image[at + FALLEN] &= 0xFE
    with open(copy, "wb") as file:
        file.write(image)


def check(image_path, copy):
    with open(image_path, "rb") as file:
        image = file.read()
    with open(copy + ".page", "rb") as file:
        kept = file.read()
    at = structure_at(image)
    if image[at:at + PAGE] != kept:
        wrong = [hex(i) for i in range(PAGE) if image[at + i] != kept[i]]
        fail(f"the structure's page differs from the sound one at {', '.join(wrong)}")
    print(f"cis_bit: {image_path} holds the sound structure at page {at // (PAGE + SPARE)}")


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("fall", "check"):
        fail("usage: cis_bit.py fall|check <image> <copy>")
    (fall if sys.argv[1] == "fall" else check)(sys.argv[2], sys.argv[3])
