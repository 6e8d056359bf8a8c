"""The files of a camera's card, made once per work folder: large Exif photographs with thumbnails
(in both byte orders, APP1 first as cameras write them), JPEGs of the other builds a decoder
meets (progressive, restart markers, fill bytes before markers, APP2 first), and films (a
QuickTime MOV and a RIFF AVI) whose random payloads hold FF D8 FF at some sector starts. The
photographs' pixels are random, so their sizes follow their dimensions; djpeg decodes each."""
import os
import random
import struct
import subprocess

import other_files

SECTOR = 512
# Name: width, height, quality, Exif byte order (None: no Exif), cjpeg's options, the change after.
PHOTOS = {
    "DSC_0100.JPG": (3000, 2250, 92, "II", [], None),
    "DSC_0102.JPG": (4000, 3000, 99, "MM", [], None),
    "DSC_0103.JPG": (2800, 2100, 93, "II", [], None),
    "PROGRESS.JPG": (1200, 900, 85, None, ["-progressive"], None),
    "RESTARTS.JPG": (1200, 900, 85, "MM", ["-restart", "2"], None),
    "FILLED.JPG": (1000, 750, 85, None, [], "fill"),
    "APP2FRST.JPG": (1000, 750, 85, "II", [], "app2"),
}
FILMS = {"MVI_0101.MOV": 20 << 20, "MVI_0104.AVI": 30 << 20}
HEADERS_INSIDE = 6  # FF D8 FF at so many sector starts of a film's payload


def make(folder):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(54)
    for name, (width, height, quality, order, options, change) in PHOTOS.items():
        path = os.path.join(folder, name)
        photograph(path, rng, width, height, quality, options)
        if order:
            with_exif(path, order)
        if change:
            data = open(path, "rb").read()
            with open(path, "wb") as out:
                out.write(fill_bytes(data) if change == "fill" else app2_first(data))
    for name, size in FILMS.items():
        payload = rng.randbytes(size)
        with open(os.path.join(folder, name), "wb") as out:
            out.write(headers_inside(bytearray(mov(payload) if name.endswith(".MOV") else avi(payload)), rng))


def photograph(path, rng, width, height, quality, options):
    pixels = path + ".ppm"
    with open(pixels, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (width, height) + rng.randbytes(width * height * 3))
    subprocess.run(["cjpeg", "-quality", str(quality), *options, "-outfile", path, pixels], check=True)
    os.remove(pixels)


def with_exif(path, order):
    """An Exif block with a thumbnail of the picture, in the byte order given, first after SOI."""
    thumbnail = path + ".thumb.jpg"
    small = subprocess.run(["djpeg", "-scale", "1/8", path], check=True, capture_output=True).stdout
    with open(thumbnail, "wb") as out:
        out.write(subprocess.run(["cjpeg", "-quality", "75"], input=small, check=True, capture_output=True).stdout)
    subprocess.run(["exiftool", "-q", "-overwrite_original", f"-ExifByteOrder={order}", "-Make=Tarnlok",
                    "-Model=Road camera", f"-ThumbnailImage<={thumbnail}", path], check=True, capture_output=True)
    os.remove(thumbnail)
    data = open(path, "rb").read()
    with open(path, "wb") as out:
        out.write(b"\xff\xd8" + b"".join(s for s in segments(data) if s[:2] != b"\xff\xe0") + rest(data))


def segments(data):
    """The marker segments between SOI and the scan's data (SOS included), each whole."""
    at, found = 2, []
    while at + 4 <= len(data):
        marker = data[at + 1]
        length, = struct.unpack_from(">H", data, at + 2)
        found.append(data[at:at + 2 + length])
        at += 2 + length
        if marker == 0xDA:
            return found
    raise ValueError("no scan in the JPEG")


def rest(data):
    """The bytes after the first scan's header: its entropy-coded data to the end."""
    return data[2 + sum(map(len, segments(data))):]


def fill_bytes(data):
    """Fill bytes (FF) before every marker up to the scan, as the JPEG standard allows."""
    return b"\xff\xd8" + b"".join(b"\xff\xff" + s for s in segments(data)) + rest(data)


def app2_first(data):
    """An APP2 segment (an ICC profile's chunk) before every other segment."""
    body = b"ICC_PROFILE\0\1\1" + bytes(128)
    return b"\xff\xd8\xff\xe2" + struct.pack(">H", len(body) + 2) + body + data[2:]


def headers_inside(film, rng):
    """FF D8 FF at sector starts of the film's payload, clear of its own structure's headers."""
    sectors = [n for n in rng.sample(range(2, len(film) // SECTOR - 2), HEADERS_INSIDE * 2)
               if b"00dc" not in film[n * SECTOR - 8:n * SECTOR + 12]][:HEADERS_INSIDE]
    for sector in sectors:
        film[sector * SECTOR:sector * SECTOR + 4] = b"\xff\xd8\xff" + bytes([rng.choice((0xE0, 0xE1, 0xDB))])
    return bytes(film)


def atom(kind, body):
    return struct.pack(">I", len(body) + 8) + kind + body


def mov(payload):
    """A QuickTime film: ftyp, the media data from the file's second sector, a movie header."""
    header = struct.pack(">B3xIIII", 0, 0, 0, 600, len(payload) // 4096) + bytes(80)
    head = atom(b"ftyp", b"qt  \0\0\2\0qt  ") + atom(b"free", bytes(SECTOR - 20 - 8 - 8))
    return head + atom(b"mdat", payload) + atom(b"moov", atom(b"mvhd", header))


def avi(payload):
    """A RIFF AVI whose movie list holds the payload in chunks of 64 KB."""
    return other_files.avi([payload[at:at + (64 << 10)] for at in range(0, len(payload), 64 << 10)])


def files(folder):
    return other_files.files(folder)
