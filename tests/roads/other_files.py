"""Files of types other than photographs that the recovery knows, made once per work folder by
ImageMagick and by hand after their formats: a GIF, a PNG, an uncompressed TIFF, a BMP, a WAV,
a RIFF AVI of one frame and a PDF of one page. Some cards hold them, two of them deleted."""
import os
import random
import struct
import subprocess
import wave

DELETED = ("SOUND.WAV", "PAGE.PDF")
PICTURES = {"PICTURE.GIF": [], "PICTURE.PNG": [], "SCAN.TIF": ["-compress", "none"], "SCAN.BMP": []}


def make(folder):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(3)
    for seed, (name, options) in enumerate(PICTURES.items(), 4):
        subprocess.run(["convert", "-seed", str(seed), "-size", "120x90", "plasma:", *options,
                        os.path.join(folder, name)], check=True, capture_output=True)
    with wave.open(os.path.join(folder, "SOUND.WAV"), "wb") as sound:
        sound.setnchannels(1)
        sound.setsampwidth(2)
        sound.setframerate(8000)
        sound.writeframes(rng.randbytes(24000))
    with open(os.path.join(folder, "CLIP.AVI"), "wb") as out:
        out.write(avi([rng.randbytes(7000)]))
    with open(os.path.join(folder, "PAGE.PDF"), "wb") as out:
        out.write(pdf(rng))


def avi(frames):
    """A RIFF AVI: its header list and a movie list of a chunk per frame."""
    movie = b"movi" + b"".join(b"00dc" + struct.pack("<I", len(frame)) + frame for frame in frames)
    headers = b"hdrlavih" + struct.pack("<I", 56) + bytes(56)
    body = b"AVI LIST" + struct.pack("<I", len(headers)) + headers + b"LIST" + struct.pack("<I", len(movie)) + movie
    return b"RIFF" + struct.pack("<I", len(body)) + body


def pdf(rng):
    """A PDF of one page whose content stream draws lines, with its cross-reference table."""
    stream = "".join(f"{rng.randrange(600)} {rng.randrange(800)} m {rng.randrange(600)} {rng.randrange(800)} l S\n"
                     for _ in range(400)).encode()
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
               b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"endstream"]
    out, offsets = bytearray(b"%PDF-1.4\n"), []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    table = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, table)
    return bytes(out)


def files(folder):
    """The files by name (empty before they are made)."""
    if not os.path.isdir(folder):
        return {}
    return {name: open(os.path.join(folder, name), "rb").read() for name in sorted(os.listdir(folder))}
