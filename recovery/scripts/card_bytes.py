"""Bytes for the cards of the recovery's scripted runs: filler text and files put at sectors."""


def filler(n, seed):
    """n printable bytes, the same for the same seed."""
    out = bytearray()
    x = seed
    while len(out) < n:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(0x20 + (x >> 16) % 90)
    return bytes(out)


def read(name):
    with open(name, "rb") as file:
        return file.read()


class Card:
    """A card image of 512-byte sectors, zeroed, with files put at chosen sectors."""

    def __init__(self, sectors):
        self.data = bytearray(sectors * 512)

    def put(self, sector, data):
        self.data[sector * 512:sector * 512 + len(data)] = data

    def save(self, name):
        with open(name, "wb") as file:
            file.write(self.data)
