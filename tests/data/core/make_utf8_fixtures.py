#!/usr/bin/env python3
"""Writes the UTF-8 fixtures of the encoding tests from Python's own codec,
as a reference from outside the code under test.

utf8_encode.tsv: code point (hex) and its UTF-8 bytes (hex), for the code
points Python's codec knows (up to 0x10FFFF; surrogates with surrogatepass).

utf8_decode.tsv: byte sequences (hex) and the code points (hex) they decode
to when every byte that does not start a valid sequence becomes '#' and
decoding goes on at the next byte. The inputs mix valid characters with
stray bytes, but never lead bytes whose reading differs between Python's
codec and the system's (ED for surrogates, F4 to FD for values above
0x10FFFF and the five- and six-byte forms), so both must agree exactly.

Run it from this folder; the output is deterministic."""

import codecs
import random


def one_byte_at_a_time(error):
    return ("#", error.start + 1)


codecs.register_error("onebyte", one_byte_at_a_time)

rng = random.Random(20240611)

boundaries = [0x1, 0x7F, 0x80, 0x7FF, 0x800, 0xFFF, 0x1000, 0xD7FF, 0xD800,
              0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x3FFFF,
              0x40000, 0xFFFFF, 0x100000, 0x10FFFF, 0x20AC, 0xE9, 0x41]
points = boundaries + [rng.randrange(1, 0x110000) for _ in range(400)]
with open("utf8_encode.tsv", "w") as out:
    out.write("# code point\tUTF-8 bytes (Python codec, surrogatepass)\n")
    for cp in points:
        data = chr(cp).encode("utf-8", "surrogatepass")
        out.write("%X\t%s\n" % (cp, data.hex(" ").upper()))


def random_character():
    while True:
        cp = rng.choice([rng.randrange(1, 0x80), rng.randrange(0x80, 0x800),
                         rng.randrange(0x800, 0x10000), rng.randrange(0x10000, 0x110000)])
        data = chr(cp).encode("utf-8", "surrogatepass")
        if 0xD800 <= cp <= 0xDFFF or data[0] == 0xED or data[0] == 0xF4:
            continue
        return data


stray = [b for b in range(0x80, 0x100) if b != 0xED and not 0xF4 <= b <= 0xFD] + [0x41]

with open("utf8_decode.tsv", "w") as out:
    out.write("# UTF-8 bytes\tcode points ('#' is 23; Python codec, one '#' per refused byte)\n")
    for _ in range(600):
        data = bytearray()
        for _ in range(rng.randrange(1, 9)):
            if rng.random() < 0.5:
                data += random_character()
            else:
                data.append(rng.choice(stray))
        text = bytes(data).decode("utf-8", "onebyte")
        out.write("%s\t%s\n" % (data.hex(" ").upper(), " ".join("%X" % ord(c) for c in text)))
